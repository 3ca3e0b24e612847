#pragma once

#include "records/records.h"

#include <QList>
#include <QString>

/// What the detail pane shows for one entry: every text, figure and visibility rule of its
/// head, file check, running cost, related entries, source section and action bar.
namespace lanthorn::detail_texts {

// Head and registration notice.

/// The line under the title: the source, "  ·  ", then the state word.
[[nodiscard]] QString subtitle(const Entry& entry);
/// True when the registration no longer matches its task (check review or missing): the head
/// then carries the orange notice instead of the purpose.
[[nodiscard]] bool stale(const Entry& entry);
/// The purpose shown under the head; empty when the notice is shown or there is none.
[[nodiscard]] QString purposeNote(const Entry& entry);

// Source and effect.

/// "待核对" for a stale registration, else the effect as stored.
[[nodiscard]] QString effect(const Entry& entry);
/// The process id in plain digits, or empty without a process.
[[nodiscard]] QString pidText(const Job& job);
/// The last component of the working folder, or empty without one.
[[nodiscard]] QString folderName(const Job& job);
/// A launch agent's last exit in words; empty for Codex or without a reported status.
[[nodiscard]] QString lastExit(const Job& job);
/// The calendar the task's next run follows: empty when it is known not to run (a paused or
/// ended automation, an agent that is not loaded; a disabled agent has no calendar at all).
[[nodiscard]] QList<text::CalendarRule> runningCalendar(const Job& job);
/// When the task runs next after sampled: as its source says where it says so, else from
/// its calendar; nothing for a task that will not fire.
[[nodiscard]] std::optional<Date> nextRunTime(const Job& job, const Date& sampled,
                                              const text::Calendar& cal);
/// When its source last started it ("01/03 08:30"), or empty.
[[nodiscard]] QString lastRun(const Job& job, const text::Calendar& cal);
/// When the task's calendar fires next after the scan, in cal: "今天 15:00", "明天 08:30",
/// otherwise "12月28日 周一 10:00"; empty when the files do not say or it will not run.
[[nodiscard]] QString nextRun(const Job& job, const Date& sampled,
                              const text::Calendar& cal = text::Calendar::current());
/// Why the task's program cannot start ("文件不存在", ...), or empty.
[[nodiscard]] QString programProblem(const Job& job);
/// "程序无法启动：" and the reason, or empty when nothing is known against the program.
[[nodiscard]] QString programNote(const Job& job);
/// What the second action button does and does not do; empty in demonstration mode and for a
/// task without a definition file.
[[nodiscard]] QString sourceNote(const Entry& entry, bool demo);

// Action bar.

/// True for the two demonstration entries whose button pauses the Sunday resend.
[[nodiscard]] bool pausesResend(const Entry& entry);
/// The first demonstration button's title.
[[nodiscard]] QString demoButton(const Entry& entry, bool paused);
/// Whether "登记与文件检查…" can be pressed: the task has a definition file or a registration
/// worth keeping.
[[nodiscard]] bool canEdit(const Entry& entry);
/// Whether the manage button is shown (outside demonstration mode).
[[nodiscard]] bool showsManage(const Entry& entry);
[[nodiscard]] QString manageTitle(const Entry& entry);

// File check.

[[nodiscard]] bool showsOutcome(const Entry& entry);
/// "每天 HH:MM" for minutes after midnight.
[[nodiscard]] QString deadline(qint64 minute);
/// The last component of a path.
[[nodiscard]] QString fileName(const QString& path);
/// The demonstration button that flips the sample file between updated and overdue.
[[nodiscard]] QString simulateTitle(bool fileUpdated);

// Running cost.

/// The CPU share with one decimal and a percent sign, or "—".
[[nodiscard]] QString cpuText(const Job& job);
/// The registered token threshold with locale grouping, or empty without one.
[[nodiscard]] QString thresholdText(const Entry& entry);

/// What stands under the threshold pair.
enum class Threshold {
    none,      ///< no threshold registered: no pair at all
    over,      ///< the over-threshold label
    counted,   ///< the latest record has a count: nothing more
    uncounted, ///< the note that no reliable count exists
};
[[nodiscard]] Threshold threshold(const Entry& entry);

/// One row of the run-record list.
struct RecordRow {
    QString day;     ///< the record's date as day and time
    double fraction; ///< the bar's share of the track, 0 to 1
    bool strong;     ///< the first (latest) record is drawn strongly
    QString count;   ///< grouped count or "未知"
    /// "用量异常" for a count above three times the median of the counted records (with at
    /// least three of them), else empty.
    QString flag = {};
};
/// The bar share of record i: its count over the largest count. 0 without a count; the
/// divisor is 1 when no record has one; never below 0 or above 1, and 0 instead of NaN.
[[nodiscard]] double barFraction(const QList<Receipt>& records, qsizetype i);
[[nodiscard]] QList<RecordRow> recordRows(const QList<Receipt>& records);
/// The note under the records: the latest conversation update when known, then the caveat.
[[nodiscard]] QString recordsNote(const QList<Receipt>& records);

/// What a Codex entry without records offers.
enum class NoRecords {
    none, ///< it has records, or is not a Codex entry
    note, ///< the note that nothing matched (reading allowed, or demonstration)
    link, ///< the link that opens the reading settings
};
[[nodiscard]] NoRecords noRecords(const Entry& entry, bool demo, bool showUsage);
/// The launch agent's note on what the process figures mean; empty for Codex.
[[nodiscard]] QString processNote(const Job& job);

// Other entries of the same project.

/// How many of the others may keep running: every one not known to be unloaded.
[[nodiscard]] qsizetype running(const QList<Entry>& others);
/// The counting note above the related rows.
[[nodiscard]] QString relatedNote(const QList<Entry>& others);
/// The note when there are no others.
[[nodiscard]] QString emptyRelatedNote(const Entry& entry);
/// The second line of a related row.
[[nodiscard]] QString relatedSubtitle(const Entry& other);

} // namespace lanthorn::detail_texts
