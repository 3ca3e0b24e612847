#pragma once

#include "text/next_run.h"

#include <QDateTime>
#include <QList>
#include <chrono>
#include <optional>

namespace lanthorn::text {

/// How a schedule's recent fire times compare with the runs on record.
struct RunHealth {
    int expected = 0;        ///< fire times in the window whose grace period has ended
    int observed = 0;        ///< runs created in the window
    QList<QDateTime> missed; ///< expected times no run met, newest first, at most five
    int streak = 0;          ///< how many of the newest expected times in a row were missed
    bool operator==(const RunHealth&) const = default;
};

/// How long after its fire time a run still meets it: a run is created when its automation
/// starts, and a Mac asleep at the hour runs the missed schedule once it wakes.
inline constexpr std::chrono::minutes kRunGrace{30};

/// Every time in [from, to] at which any of the rules fires in cal, oldest first, with the
/// wall-time rules of nextRun (a skipped time at the next valid one, a repeated one once).
[[nodiscard]] QList<QDateTime> fireTimes(const QList<CalendarRule>& rules, const QDateTime& from,
                                         const QDateTime& to, const Calendar& cal);

/// The last `days` days of a daily or weekly schedule (every rule sets an hour) against the
/// creation times of the runs on record: the window starts at the later of `days` before now
/// and the first run on record, so a schedule is not blamed for days before it existed. An
/// expected time is met by the first unused run created within kRunGrace after it; one whose
/// grace period has not ended yet is neither expected nor missed. Nothing for a schedule that
/// is not daily or weekly, or has no rules.
[[nodiscard]] std::optional<RunHealth> runHealth(const QList<CalendarRule>& rules,
                                                 QList<QDateTime> runs,
                                                 const std::optional<QDateTime>& firstRun,
                                                 const QDateTime& now, const Calendar& cal,
                                                 int days = 7);

} // namespace lanthorn::text
