/*
 * Judges one reading of a task and maps verdicts to the names they are stored under. The judgement
 * is a chain of early returns: first the checks that fit the job's source, then overdue and over
 * threshold, which are shared by all sources, so the first match wins.
 */
#include "alerts/verdict.h"

#include "presentation/entry_texts.h"

#include <array>
#include <utility>

namespace lanthorn::alerts {

using namespace Qt::StringLiterals;

namespace {

// fromName compares these exactly, so renaming one makes decode read verdicts stored under the old
// name as none.
constexpr std::array<std::pair<Verdict, const char16_t*>, 6> kNames = {{
    {Verdict::cannotStart, u"cannotStart"},
    {Verdict::failed, u"failed"},
    {Verdict::stopped, u"stopped"},
    {Verdict::missedRun, u"missedRun"},
    {Verdict::overdue, u"overdue"},
    {Verdict::overThreshold, u"overThreshold"},
}};

} // namespace

QString name(Verdict verdict) {
    for (const auto& [v, n] : kNames)
        if (v == verdict)
            return QString::fromUtf16(n);
    return {};
}

std::optional<Verdict> fromName(const QString& name) {
    for (const auto& [v, n] : kNames)
        if (name == QStringView(n))
            return v;
    return std::nullopt;
}

std::optional<Verdict> verdict(const Entry& entry) {
    if (entry.check.is(Check::Case::missing))
        return std::nullopt;
    const Job& job = entry.job;
    switch (job.source) {
    case Source::launchAgent:
        // Tested before the ending, so a job whose program has a problem gives cannotStart even
        // when it also ended badly.
        if (job.programProblem != platform::ProgramProblem::none)
            return Verdict::cannotStart;
        if (entry_texts::endedBadly(job))
            return Verdict::failed;
        // Loaded and meant to run, yet without a process: it stopped or keeps failing.
        if (job.keptAlive && job.active == true && !job.pid)
            return Verdict::stopped;
        break;
    case Source::systemd:
        if (job.programProblem != platform::ProgramProblem::none)
            return Verdict::cannotStart;
        if (job.failed || entry_texts::endedBadly(job))
            return Verdict::failed;
        break;
    case Source::codex:
        if (entry_texts::lastRunMissed(entry))
            return Verdict::missedRun;
        break;
    // Cron has no check of its own and goes straight to the shared ones below.
    case Source::cron:
        break;
    }
    if (entry.check.is(Check::Case::overdue))
        return Verdict::overdue;
    if (entry_texts::overThreshold(entry))
        return Verdict::overThreshold;
    return std::nullopt;
}

} // namespace lanthorn::alerts
