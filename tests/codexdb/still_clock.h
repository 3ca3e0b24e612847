#pragma once

#include "codexdb/database_clock.h"
#include "platform/file_paths.h"

#include <atomic>

namespace lanthorn::test {

/// While one lives, the database readers' clock stands at the uptime it was made at and moves
/// only when told to: a lifetime or a budget passes exactly when the test says so.
class StillClock {
public:
    StillClock() {
        s_now = platform::uptimeNanoseconds();
        database_clock::set(&read);
    }
    ~StillClock() { database_clock::set(nullptr); }
    StillClock(const StillClock&) = delete;
    StillClock& operator=(const StillClock&) = delete;

    /// Moves the clock on; from any thread.
    void advance(quint64 nanoseconds) { s_now += nanoseconds; }

private:
    static quint64 read() { return s_now.load(); }
    static inline std::atomic<quint64> s_now{0};
};

} // namespace lanthorn::test
