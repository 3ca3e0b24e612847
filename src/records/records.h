#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "platform/program_check.h"
#include "text/canonical_text.h"
#include "text/dates.h"
#include "text/next_run.h"
#include "text/run_health.h"

namespace lanthorn {

using Date = QDateTime;

/// Where a task is defined. Code that treats sources differently switches over it without a
/// default, so adding a source makes the compiler name every place that must answer for it.
enum class Source { launchAgent, codex, systemd, cron };

/// What a task's definition says of its own run, beyond whether it is switched on.
enum class Status {
    none,
    ended, ///< an automation its configuration marks as finished
};

/// A remark a reader or sampler made on one task; presentation/ says it in words.
enum class Note {
    none,
    demo,          ///< a task of the demonstration
    automation,    ///< a Codex automation: its state is its configuration's, its cost shared
    labelConflict, ///< an agent label found in several files: no reading is assigned
    loadPending,   ///< the load state could not be established this time
    notLoaded,     ///< not in the current user's launchd list
    noProcess,     ///< loaded, without a main process now
    sharedProcess, ///< its process is also other agents' main process
    measured,      ///< its main process's usage was measured
    unmeasured,    ///< its main process was listed but its usage could not be read
    notRead,       ///< a registration whose task was not read this time
    cronEntry,     ///< a crontab entry: cron keeps no record of its runs
    calendarPlan,  ///< a calendar its sentence cannot say: `calendarText` holds it as written
    unitFileOnly,  ///< a systemd unit read from its file, without a manager to ask
};

/// Every source, in the order their tasks' refused files and readings are joined.
inline constexpr std::array kSources{Source::launchAgent, Source::codex, Source::systemd,
                                     Source::cron};

/// The name a source is reported and searched under: "LaunchAgent", "Codex", "systemd",
/// "cron".
[[nodiscard]] QString sourceName(Source source);
/// What its tasks' ids and registration keys begin with: "launch:", "codex:", "systemd:",
/// "cron:".
[[nodiscard]] QString idPrefix(Source source);
/// The source a stored registration key names by its prefix; a key with no known prefix
/// counts as a launch agent's, as such keys always have.
[[nodiscard]] Source sourceOfKey(const QString& key);
/// Whether its tasks' runs are recorded with token counts (the Codex databases): only such
/// tasks take a token threshold and show run records.
[[nodiscard]] bool countsTokens(Source source);

/// One discovered background task. Its names and paths compare by canonical equivalence.
struct Job {
    text::CanonicalText id;
    text::CanonicalText title;
    Source source = Source::launchAgent;
    std::optional<bool> active;
    std::optional<qint64> pid;
    std::optional<double> cpu;
    std::optional<qint64> rssBytes;
    text::CanonicalText schedule;
    std::optional<text::CanonicalText> file;   ///< absolute path of the definition file
    std::optional<text::CanonicalText> folder; ///< absolute path of the project folder
    Note note = Note::none;
    Status status = Status::none;
    std::optional<qint64> lastExit; ///< launchd's last exit status (-N: ended by signal N)
    /// The calendar its next run follows; empty when the next run cannot be known.
    QList<text::CalendarRule> calendar;
    /// Why its program could not be started, as far as the path shows.
    platform::ProgramProblem programProblem = platform::ProgramProblem::none;
    /// Where launchd writes the agent's standard error and output, as its definition names
    /// them ("StandardErrorPath", "StandardOutPath"); read only when the user looks.
    std::optional<text::CanonicalText> errorLog;
    std::optional<text::CanonicalText> outputLog;
    /// Its definition asks for it to run at all times (a launch agent's unconditional KeepAlive).
    bool keptAlive = false;
    /// When it runs next as its source says (a systemd timer's elapse, cron's rules in the
    /// table's zone); when set, it is the next run instead of `calendar`.
    std::optional<Date> nextRunAt;
    std::optional<Date> lastRunAt; ///< when its source last started it
    bool failed = false;           ///< its source holds it failed (a systemd unit)
    QString result; ///< how its last run ended in its source's own word ("exit-code", ...)
    /// What defines the task where its file alone does not (the manager's properties, the
    /// crontab line); empty: the definition file does.
    QString fingerprint;
    /// The calendar expressions its schedule sentence could not say, as its source writes them.
    QString calendarText;
    /// The systemd unit whose journal holds its runs (a timer's service); empty elsewhere.
    QString journalUnit;

    bool operator==(const Job& other) const = default;
};

/// A problem met while reading that did not stop the reading; presentation/ says it in words.
enum class Warning {
    folderUnreachable,    ///< a definition folder could not be opened
    folderUnreadable,     ///< a definition folder could not be listed
    folderInterrupted,    ///< listing a folder stopped part way
    badEntryName,         ///< a file name that is not valid text was skipped
    tooManyEntries,       ///< a folder past the listing cap
    agentUnreadable,      ///< a launch agent file left out
    agentDuplicate,       ///< a label used by several agent files
    codexUnreadable,      ///< an automation file left out
    codexStatus,          ///< an automation status that is not known
    listingMissing,       ///< launchd's list could not be read
    usageMissing,         ///< ps gave no usage
    secondListingMissing, ///< the closing launchd list could not be read
    stateChanged,         ///< an agent's state changed while it was sampled
    userManagerMissing,   ///< no systemd user manager answered: its units have no state
};

inline size_t qHash(Warning w, size_t seed = 0) {
    return ::qHash(static_cast<int>(w), seed);
}

/// The scan-wide set of warnings (each at most once).
using Warnings = QSet<Warning>;

/// Runs an executable with arguments (never through a shell) and returns its whole
/// standard output, or nothing on any failure.
using CommandRunner =
    std::function<std::optional<QString>(const QString& executable, const QStringList& arguments)>;

/// What the user recorded about one task; fresh values as a default-constructed value.
struct Registration {
    text::CanonicalText project;
    text::CanonicalText purpose;
    text::CanonicalText effect = QStringLiteral("待核对");
    text::CanonicalText path;
    qint64 minute = 540;
    text::CanonicalText revision;
    std::optional<qint64> threshold;

    /// True when it holds anything besides minute and revision.
    [[nodiscard]] bool configured() const;

    /// The four effects the editor offers, in order.
    [[nodiscard]] static const QStringList& effects();

    bool operator==(const Registration& other) const = default;
    /// Every field the same code unit for code unit: what an editor shows, not what the
    /// text rules call equal.
    [[nodiscard]] bool identical(const Registration& other) const;
};

using Registrations = QHash<QString, Registration>;

/// The verdict on a task's daily file; the order of the cases is significant.
class Check {
public:
    enum class Case { changed, none, waiting, overdue, unavailable, review, missing };

    Check() = default;
    static Check changed(const Date& modified) { return Check(Case::changed, modified); }
    static Check of(Case c) { return Check(c, {}); }

    [[nodiscard]] Case kind() const { return m_case; }
    [[nodiscard]] const Date& date() const { return m_date; }
    [[nodiscard]] bool is(Case c) const { return m_case == c; }
    /// The case name as written in the record (changed, none, ...).
    [[nodiscard]] QString name() const;

    bool operator==(const Check& other) const;

private:
    Check(Case c, Date d)
        : m_case(c)
        , m_date(std::move(d)) {}
    Case m_case = Case::none;
    Date m_date;
};

/// One run of a Codex automation.
struct Receipt {
    Date date;
    std::optional<Date> updated;
    std::optional<qint64> tokens;
    bool operator==(const Receipt& other) const = default;
};

/// One row of the model: a task with its registration, verdict and receipts.
struct Entry {
    Job job;
    Registration registration;
    Check check;
    QList<Receipt> receipts; ///< newest first
    /// A daily or weekly automation's last seven days against its runs; only while run
    /// records are read, and never for a paused or ended one.
    std::optional<text::RunHealth> runs;

    [[nodiscard]] const QString& id() const { return job.id; }
    bool operator==(const Entry& other) const = default;
};

/// Why a definition file was left out of the inventory: one of a fixed set.
enum class Refusal {
    symbolicLink,   ///< reached through a symbolic link
    notRegular,     ///< a folder, pipe, socket or a file with more than one hard link
    tooLarge,       ///< over 512 KiB
    budgetSpent,    ///< the folder's read budget did not cover it
    unparsable,     ///< not a property list with a dictionary at the top (an empty file too)
    noLabel,        ///< no "Label" text that can be shown
    duplicateLabel, ///< its label is used by another file
    unsupported,    ///< read, but its fields do not make a task this system can list
    unreadable,     ///< permission or I/O
};

/// A definition file discovery left out, and why.
struct RefusedFile {
    QString file; ///< the name in its folder ("name/automation.toml" for an automation)
    Refusal reason = Refusal::unreadable;
    bool operator==(const RefusedFile&) const = default;
};

/// One complete reading of the machine.
struct Snapshot {
    QList<Entry> entries;
    QStringList warnings;
    QList<RefusedFile> refused; ///< launch agents, then automations, in folder order
    Date sampled;
};

} // namespace lanthorn
