#pragma once

#include "discovery/property_list.h"
#include <QString>
#include <optional>

/// Short Chinese sentences that say what starts a task, and the integer reading they need.
namespace lanthorn::Schedule {

/// An exact integer from a property-list number: an integer, or a real without fraction that
/// fits in 64 bits. Booleans, texts, dates, data, lists and dictionaries give nothing.
[[nodiscard]] std::optional<qint64> integer(const PlistValue* value);

/// The trigger sentence of a launch agent definition (a dictionary): up to five parts in a
/// fixed order joined by " · ", or "触发方式待核对" when there is none.
[[nodiscard]] QString trigger(const PlistValue* definition);

/// The sentence for a Codex automation's RRULE text; "按 Codex 计划" for every rule it does
/// not describe exactly.
[[nodiscard]] QString codex(const std::optional<QString>& rule);

} // namespace lanthorn::Schedule
