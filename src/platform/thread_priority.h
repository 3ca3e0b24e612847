#pragma once

namespace lanthorn::platform {

/// Runs the calling thread at background priority while it exists: a nice value of at least
/// kBackgroundNice for this thread alone on Linux, the utility class on macOS. The thread's
/// own priority is put back afterwards where the system allows raising it again.
class BackgroundPriority {
public:
    static constexpr int kBackgroundNice = 10;
    BackgroundPriority();
    ~BackgroundPriority();
    BackgroundPriority(const BackgroundPriority&) = delete;
    BackgroundPriority& operator=(const BackgroundPriority&) = delete;

private:
    // Linux puts the thread's own nice value back; macOS returns to the default class.
    [[maybe_unused]] int m_before = 0;
    bool m_lowered = false;
};

/// The calling thread's nice value (0 where threads have none of their own).
[[nodiscard]] int threadNice();

} // namespace lanthorn::platform
