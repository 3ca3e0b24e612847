/*
 * Reads time through a replaceable clock function, or the system uptime while none is set.
 */
#include "codexdb/database_clock.h"

#include "platform/file_paths.h"

#include <atomic>

namespace lanthorn::database_clock {

namespace {

std::atomic<Clock> g_clock{nullptr};

} // namespace

quint64 now() {
    // Loaded once, so the null test and the call see the same pointer.
    const Clock clock = g_clock.load(std::memory_order_acquire);
    return clock ? clock() : platform::uptimeNanoseconds();
}

void set(Clock clock) {
    g_clock.store(clock, std::memory_order_release);
}

} // namespace lanthorn::database_clock
