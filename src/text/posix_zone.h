#pragma once

#include <QByteArrayView>
#include <optional>

namespace lanthorn::text {

/// A time zone written as a POSIX TZ rule ("CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30"), in
/// the C library's reading. Offsets are seconds east of Greenwich (the text counts west).
struct PosixZone {
    /// A change of offset: the weekday of a week of a month ("Mm.w.d"), or a fixed day of the
    /// year without February 29 ("Jn"), at a local time of day.
    struct Change {
        int month = 0;   ///< 1 to 12
        int week = 0;    ///< 1 to 5, 5 the last; 0 when day is a day of the month
        int weekday = 0; ///< 0 Sunday to 6 Saturday
        int day = 0;     ///< day of the month when week is 0
        int seconds = 0; ///< local time of day of the change, 0 to 24 hours
        bool operator==(const Change&) const = default;
    };
    int standardOffset = 0;
    /// Daylight time, when the rule has one.
    struct Daylight {
        int offset = 0;
        Change start;
        Change end;
        bool operator==(const Daylight&) const = default;
    };
    std::optional<Daylight> daylight;
    bool operator==(const PosixZone&) const = default;
};

/// The rule, or nothing when text is not one whole rule of that form. A rule whose change falls
/// outside 0 to 24 hours of its day, or on a zero-based day of the year ("n"), is not read.
[[nodiscard]] std::optional<PosixZone> parsePosixZone(QByteArrayView text);

} // namespace lanthorn::text
