/*
 * Builds the task list for the user's systemd units. readSystemdUnits first asks the manager and
 * falls back to the unit files when there is no connection or the manager gives no list; both ways
 * yield the same Unit type, which job turns into a Job. Usage the manager did not report is then
 * filled in from a single ps run, so the units are walked twice: once to collect process ids, once
 * to build the jobs.
 */
#include "discovery/systemd_jobs.h"

#include "discovery/user_units.h"
#include "platform/program_check.h"
#include "platform/user_manager_bus.h"
#include "presentation/schedule_texts.h"
#include "sampling/process_snapshot.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace lanthorn::inventory {

namespace {

using Unit = user_units::Unit;

// Calendar triggers come first, then monotonic ones. A calendar expression without a sentence
// still leaves the fallback text, whereas a monotonic setting without one is left out.
QString schedule(const Unit& u) {
    QStringList parts;
    for (const auto& [setting, expression] : u.calendar)
        parts.append(
            schedule_texts::calendar(expression).value_or(schedule_texts::calendarFallback()));
    for (const auto& [setting, span] : u.monotonic) {
        if (const auto sentence = schedule_texts::monotonic(setting, span))
            parts.append(*sentence);
    }
    // Two calendar expressions that cannot be put into words both give the fallback text, which
    // should appear once.
    parts.removeDuplicates();
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" · "));
    // A timer with no part left still gets the calendar fallback; only a service is described by
    // whether it starts at login.
    if (u.timer)
        return schedule_texts::calendarFallback();
    return schedule_texts::service(u.atLogin);
}

// Calendar expressions the sentence could not say, as written by the manager.
QString unsaid(const Unit& u) {
    QStringList raw;
    for (const auto& [setting, expression] : u.calendar) {
        if (!schedule_texts::calendar(expression))
            raw.append(setting + u'=' + expression);
    }
    return raw.join(QStringLiteral("; "));
}

platform::ProgramProblem programProblem(const QString& program) {
    // The manager looks a bare name up in its own fixed search path; it does not expand "~"
    // either, but it refuses such a line itself, so only what is on disk is held against it.
    platform::ProgramQuery query;
    if (!program.isEmpty())
        query.program = program;
    // Any slash makes the program a path: "backup" is searched for, "/usr/bin/backup" is not.
    query.searched = !program.contains(u'/');
    switch (const auto problem = platform::checkProgramWithin(query)) {
    // Listing the values without a default lets the compiler point out a new problem kind that has
    // not been sorted into either group.
    case platform::ProgramProblem::missing:
    case platform::ProgramProblem::notFile:
    case platform::ProgramProblem::notExecutable:
        return problem;
    case platform::ProgramProblem::none:
    case platform::ProgramProblem::unspecified:
    case platform::ProgramProblem::relative:
    case platform::ProgramProblem::tilde:
        break;
    }
    return platform::ProgramProblem::none;
}

std::optional<QDateTime> instant(const std::optional<qint64>& usec) {
    if (!usec)
        return std::nullopt;
    // Microseconds to milliseconds, dropping the remainder: 1500999 becomes 1500.
    return QDateTime::fromMSecsSinceEpoch(*usec / 1000, Qt::UTC);
}

Job job(const Unit& u) {
    Job j;
    j.id = idPrefix(Source::systemd) + u.id;
    j.source = Source::systemd;
    j.title = u.title;
    j.schedule = schedule(u);
    j.file = u.file;
    j.pid = u.pid;
    j.cpu = u.cpu;
    j.rssBytes = u.memory;
    j.failed = u.state == Unit::State::failed;
    switch (u.state) {
    case Unit::State::running:
    case Unit::State::waiting:
    case Unit::State::loaded:
        j.active = true;
        break;
    case Unit::State::failed:
        // A failed timer no longer fires; a failed service still may.
        j.active = !u.timer || u.nextRun.has_value();
        break;
    case Unit::State::stopped:
    case Unit::State::notLoaded:
        j.active = false;
        break;
    // Units read from files have no state, so active keeps the value a new Job starts with.
    case Unit::State::unknown:
        break;
    }
    j.nextRunAt = instant(u.nextRun);
    j.lastRunAt = instant(u.lastRun);
    j.result = u.result;
    // One number carries both endings: exit code 3 is stored as 3, a kill by signal 9 as -9. With
    // neither known, lastExit is left untouched.
    if (u.exitCode)
        j.lastExit = *u.exitCode;
    else if (u.signal)
        j.lastExit = -static_cast<qint64>(*u.signal);
    j.programProblem = programProblem(u.program);
    j.calendarText = unsaid(u);
    // There is room for one note, and the unsaid calendar text goes before the remark that only
    // the file was read.
    if (!j.calendarText.isEmpty())
        j.note = Note::calendarPlan;
    else if (u.state == Unit::State::unknown)
        j.note = Note::unitFileOnly;
    j.fingerprint = u.fingerprint;
    j.journalUnit = u.service;
    return j;
}

} // namespace

SourceReading
readSystemdUnits(const QString& home, const CommandRunner& command,
                 const std::function<std::unique_ptr<platform::UserManagerBus>()>& connect) {
    SourceReading reading;
    const QStringList folders = user_units::folders(home);
    std::optional<QList<Unit>> units;
    // Times from the manager are in microseconds, so the current time is scaled to match;
    // fromManager subtracts the start time from it to work out the CPU share.
    if (const auto bus = connect())
        units = user_units::fromManager(*bus, folders, QDateTime::currentMSecsSinceEpoch() * 1000);
    if (!units) {
        QList<user_units::Refused> refused;
        units = user_units::fromFiles(folders, reading.warnings, &refused);
        for (const auto& r : refused)
            reading.refused.append(RefusedFile{r.file, r.reason});
        // Only where a manager belongs: a system booted with systemd, or the user's own units.
        if (!units->isEmpty() || !refused.isEmpty() ||
            QFileInfo::exists(QStringLiteral("/run/systemd/system")))
            reading.warnings.insert(Warning::userManagerMissing);
    }

    // What the manager does not count (no accounting), ps does, as for agents.
    QSet<qint64> uncounted;
    // One missing figure is enough to sample the process, but a unit without a process id has
    // nothing to sample.
    for (const Unit& u : *units) {
        if (u.pid && (!u.cpu || !u.memory))
            uncounted.insert(*u.pid);
    }
    ProcessSnapshot::UsageTable usage;
    if (!uncounted.isEmpty()) {
        const qint64 uid = static_cast<qint64>(getuid());
        // The trailing "=" after each column name suppresses the header line. If the command gives
        // nothing, usage stays empty and the figures stay unset.
        if (const auto out =
                command(QStringLiteral("/bin/ps"),
                        {QStringLiteral("-U"), QString::number(uid), QStringLiteral("-o"),
                         QStringLiteral("pid=,uid=,pcpu=,rss=")}))
            usage = ProcessSnapshot::parseUsage(*out, uncounted, uid);
    }
    reading.jobs.reserve(units->size());
    for (const Unit& u : *units) {
        Job j = job(u);
        if (j.pid) {
            const auto found = usage.constFind(*j.pid);
            // A process may have ended before ps ran, so its row can be absent. Figures from the
            // manager are kept and ps fills only the gaps.
            if (found != usage.cend()) {
                if (!j.cpu)
                    j.cpu = found->cpu;
                if (!j.rssBytes)
                    j.rssBytes = found->rssBytes;
            }
        }
        reading.jobs.append(std::move(j));
    }
    return reading;
}

} // namespace lanthorn::inventory
