#pragma once

#include "text/dates.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

namespace lanthorn::text {

/// One calendar interval as launchd reads it: every unset field matches every value.
/// `weekday` counts from Sunday (0 or 7) to Saturday (6).
struct CalendarRule {
    std::optional<int> month;   ///< 1 to 12
    std::optional<int> day;     ///< 1 to 31
    std::optional<int> weekday; ///< 0 to 7
    std::optional<int> hour;    ///< 0 to 23
    std::optional<int> minute;  ///< 0 to 59

    /// Every set field within its range.
    [[nodiscard]] bool valid() const;
    bool operator==(const CalendarRule&) const = default;
};

[[nodiscard]] size_t qHash(const CalendarRule& r, size_t seed = 0);

/// The first wall-clock time strictly after `after` at which any of the rules fires in cal,
/// or nothing when there are no rules, one is invalid, or none fires within eight years.
/// A skipped local time fires at the next valid time, a repeated one at its first occurrence.
/// When both a day and a weekday are set, either one matching is enough, as in cron.
[[nodiscard]] std::optional<QDateTime> nextRun(const QList<CalendarRule>& rules,
                                               const QDateTime& after, const Calendar& cal);

/// nextRun after one instant in one calendar for many schedules. A report asks it of every
/// entry, and most entries share a handful of schedules: each distinct one is worked out once.
class NextRuns {
public:
    NextRuns(const QDateTime& after, const Calendar& cal);

    [[nodiscard]] std::optional<QDateTime> of(const QList<CalendarRule>& rules);

private:
    QDateTime m_after;
    Calendar m_cal;
    QHash<QList<CalendarRule>, std::optional<QDateTime>> m_known;
};

} // namespace lanthorn::text
