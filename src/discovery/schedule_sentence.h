#pragma once

#include "discovery/property_list.h"
#include "text/next_run.h"

#include <QList>
#include <QString>
#include <optional>

/// Short Chinese sentences that say what starts a task, and the integer reading they need.
namespace lanthorn::schedule {

/// An exact integer from a property-list number: an integer, or a real without fraction that
/// fits in 64 bits. Booleans, texts, dates, data, lists and dictionaries give nothing.
[[nodiscard]] std::optional<qint64> integer(const PlistValue* value);

/// The trigger sentence of a launch agent definition (a dictionary): up to five parts in a
/// fixed order joined by " · ", or "触发方式待核对" when there is none.
[[nodiscard]] QString trigger(const PlistValue* definition);

/// The calendar of "StartCalendarInterval" (a dictionary or a list of dictionaries); empty
/// when it is absent, or when any interval holds anything but in-range integers under
/// "Month", "Day", "Weekday", "Hour" and "Minute".
[[nodiscard]] QList<text::CalendarRule> calendar(const PlistValue* definition);

/// A Codex automation's RRULE text, read once.
struct CodexSchedule {
    /// "按 Codex 计划" for every rule the sentence does not describe exactly.
    QString sentence;
    /// The rule written as a daily or weekly time of day; empty for every other rule (an
    /// hourly rule or a weekly one without days depends on when the automation started, which
    /// the file does not say).
    QList<text::CalendarRule> calendar;
};
[[nodiscard]] CodexSchedule codex(const std::optional<QString>& rule);

} // namespace lanthorn::schedule
