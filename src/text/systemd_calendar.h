#pragma once

#include "text/next_run.h"

#include <QList>
#include <QStringView>
#include <optional>

namespace lanthorn::text {

/// A systemd calendar expression in the normalized form the manager reports
/// ("Mon..Fri *-*-* 09:00:00"), when it is one of the forms that can be said in a few words:
/// any year, one month or any, one day of the month or any, whole minutes.
struct SystemdCalendar {
    std::optional<QList<int>> weekdays; ///< Sunday 0 to Saturday 6, ascending; none: any day
    std::optional<int> month;           ///< 1 to 12
    std::optional<int> day;             ///< 1 to 31
    std::optional<QList<int>> hours;    ///< ascending; none: every hour
    std::optional<QList<int>> minutes;  ///< ascending; none: every minute
    /// The hours or minutes were written as a repetition from 0 ("00/15"): the step.
    int hourStep = 0;
    int minuteStep = 0;
    bool operator==(const SystemdCalendar&) const = default;
};

/// Nothing for every other expression: years, ranges of days, the last days of a month
/// ("~"), seconds other than 0, a time zone, anything systemd would not have normalized so.
[[nodiscard]] std::optional<SystemdCalendar> parseSystemdCalendar(QStringView normalized);

/// The same times as calendar rules, for the next run; empty when a day of the month and a
/// weekday are both set (systemd wants both to match, the rules either).
[[nodiscard]] QList<CalendarRule> calendarRules(const SystemdCalendar& calendar);

} // namespace lanthorn::text
