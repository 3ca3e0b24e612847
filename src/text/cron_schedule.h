#pragma once

#include "text/dates.h"

#include <QDateTime>
#include <QStringView>
#include <bitset>
#include <optional>

namespace lanthorn::text {

/// The five time fields of one crontab entry as the sets of values they match, or one of the
/// "@" forms.
struct CronSchedule {
    enum class Kind { times, reboot };
    Kind kind = Kind::times;
    std::bitset<60> minutes;
    std::bitset<24> hours;
    std::bitset<32> days;    ///< 1 to 31
    std::bitset<13> months;  ///< 1 to 12
    std::bitset<7> weekdays; ///< Sunday 0 to Saturday 6 (7 is read as 0)
    /// The day or the weekday field was written starting with "*": cron then requires both
    /// fields to match instead of either.
    bool dayStar = false;
    bool weekdayStar = false;

    bool operator==(const CronSchedule&) const = default;
};

/// Reads the schedule at the start of an entry: five fields ("*/5 8-18 * * mon-fri") or an
/// "@" word (@reboot, @yearly, @annually, @monthly, @weekly, @daily, @midnight, @hourly).
/// `rest` receives what follows the schedule, with its leading blanks removed. Nothing when
/// the text is not a schedule cron would accept.
[[nodiscard]] std::optional<CronSchedule> parseCronSchedule(QStringView line,
                                                            QStringView* rest = nullptr);

/// The first minute strictly after `after` at which cron starts the entry, in cal; nothing
/// for @reboot and for a schedule that matches no date within eight years (30 February).
/// A skipped wall time fires at the next valid time, a repeated one at its first occurrence.
[[nodiscard]] std::optional<QDateTime> nextCronRun(const CronSchedule& schedule,
                                                   const QDateTime& after, const Calendar& cal);

} // namespace lanthorn::text
