#pragma once

#include <thread>

namespace lanthorn::inventory {

/// A thread joined on every way out of its scope.
struct Joined {
    std::thread thread;
    Joined() = default;
    Joined(const Joined&) = delete;
    Joined& operator=(const Joined&) = delete;
    ~Joined() {
        if (thread.joinable())
            thread.join();
    }
};

} // namespace lanthorn::inventory
