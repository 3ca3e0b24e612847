#pragma once

#include "records/records.h"

namespace lanthorn::snapshot {

/// The built-in demonstration reading, sampled at 09:30 of now's day: paused shows the Sunday
/// resend as paused, updated gives the daily report's file today's change.
[[nodiscard]] Snapshot demo(const Date& now, bool paused, bool updated);

} // namespace lanthorn::snapshot
