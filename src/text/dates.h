#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

namespace lanthorn::text {

/// A calendar: the Gregorian calendar in one time zone (an IANA/ICU zone id).
struct Calendar {
    QByteArray zone;

    /// The user's current calendar: the zone the system uses now (TZ, else /etc/localtime),
    /// unless setDefaultZone overrides it.
    [[nodiscard]] static Calendar current();
    bool operator==(const Calendar&) const = default;
};

/// Overrides the default time zone for this process (tests set it explicitly).
void setDefaultZone(const QByteArray& zone);

/// The wall time h:m:s on the day of t in cal. A skipped wall time (daylight-saving gap)
/// takes the next valid time; a repeated one the first occurrence. Nullopt when the date
/// cannot be formed.
[[nodiscard]] std::optional<QDateTime> dayAt(const QDateTime& t, int hour, int minute, int second,
                                             const Calendar& cal);

/// Every instant on the day of t in cal at which the clock shows hour:minute:00, earliest
/// first: none when the clocks skip that time, two when they show it twice.
[[nodiscard]] QList<QDateTime> wallTimes(const QDateTime& t, int hour, int minute,
                                         const Calendar& cal);

/// The wall date and time of t in cal: month 1 to 12, day of the month, weekday from Sunday (0)
/// to Saturday, hour 0 to 23, minute.
struct WallDay {
    int month = 0;
    int day = 0;
    int weekday = 0;
    int hour = 0;
    int minute = 0;
};
[[nodiscard]] std::optional<WallDay> wallDay(const QDateTime& t, const Calendar& cal);

/// Start of the day of t in cal.
[[nodiscard]] std::optional<QDateTime> startOfDay(const QDateTime& t, const Calendar& cal);

/// Whether a and b fall on the same calendar day in cal.
[[nodiscard]] bool sameDay(const QDateTime& a, const QDateTime& b, const Calendar& cal);

/// Time of day, two-digit 24-hour hour and minute, user's locale and calendar (09:30).
[[nodiscard]] QString hourText(const QDateTime& t, const Calendar& cal = Calendar::current());

/// Two-digit month, day, hour and minute in the fixed locale zh_CN (12/22 09:30).
[[nodiscard]] QString dayHourText(const QDateTime& t, const Calendar& cal = Calendar::current());

/// Seconds since 1970 as the shortest decimal text that reads back to the same double,
/// always with a fractional part (1700000000.0).
[[nodiscard]] QString shortestSeconds(double seconds);

} // namespace lanthorn::text
