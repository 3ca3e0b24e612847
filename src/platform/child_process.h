#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace lanthorn::platform {

/// One program started directly (posix_spawn, no shell) with exactly the given environment,
/// the null device as standard input and error, and standard output on a close-on-exec pipe,
/// in a process group of its own. Owning the child: the destructor sends SIGKILL to the group
/// of a child not yet reaped, reaps it and closes the pipe, so no way out leaves a zombie, a
/// descendant or a descriptor behind.
class ChildProcess {
public:
    /// Bounds of one capture.
    struct Limits {
        std::chrono::milliseconds deadline{2000}; ///< from just after launch, monotonic
        std::chrono::milliseconds pollWait{50};
        qsizetype readBuffer = 32768;
        qsizetype maxOutput = 4194304;
    };

    /// Runs executable (an absolute path) with arguments and environment ("NAME=value"
    /// lines, nothing inherited) and returns its whole standard output when it exits with
    /// status 0 before the deadline without writing more than maxOutput bytes; nothing on
    /// any other outcome. Blocks for at most about the deadline plus the time to kill.
    [[nodiscard]] static std::optional<QByteArray> capture(const QString& executable,
                                                           const QStringList& arguments,
                                                           const QStringList& environment,
                                                           const Limits& limits);

    /// Starts the child; nothing when it cannot be started.
    [[nodiscard]] static std::unique_ptr<ChildProcess>
    start(const QString& executable, const QStringList& arguments, const QStringList& environment);

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    [[nodiscard]] pid_t pid() const { return m_pid; }
    /// Read end of the child's standard output (owned by this object).
    [[nodiscard]] int output() const { return m_output; }

    /// Reaps the child if it has exited, ending first whatever is left in its process group.
    /// Returns true once it is gone; exitedCleanly() then tells whether it exited normally
    /// with status 0.
    [[nodiscard]] bool reap();
    [[nodiscard]] bool exitedCleanly() const { return m_reaped && m_cleanExit; }

private:
    ChildProcess(pid_t pid, int output)
        : m_pid(pid)
        , m_output(output) {}

    pid_t m_pid;
    int m_output;
    bool m_reaped = false;
    bool m_cleanExit = false;
};

} // namespace lanthorn::platform
