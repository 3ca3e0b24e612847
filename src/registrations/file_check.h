#pragma once

#include "records/records.h"
#include "text/dates.h"

namespace lanthorn::registrations {

/// Judges the registration's daily file at the evaluation time in the given calendar. Never
/// returns review or missing: those are the scan's to give.
[[nodiscard]] Check evaluate(const Registration& registration, const Date& at,
                             const text::Calendar& calendar);

} // namespace lanthorn::registrations
