#pragma once

#include <QtGlobal>

namespace lanthorn::database_clock {

/// Uptime in nanoseconds as the database readers count their connections' lifetimes, their
/// waits and their budgets: the system's monotonic uptime, unless another clock was set.
[[nodiscard]] quint64 now();

/// A clock to read instead; null gives the system's back. Tests set one to see a lifetime or a
/// budget pass without waiting it out. Set it while no reader runs.
using Clock = quint64 (*)();
void set(Clock clock);

} // namespace lanthorn::database_clock
