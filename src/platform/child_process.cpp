#include "platform/child_process.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lanthorn::platform {

namespace {

using Clock = std::chrono::steady_clock;

/// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

class FileActions {
public:
    FileActions() { m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0; }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() {
        if (m_ok)
            ::posix_spawn_file_actions_destroy(&m_actions);
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
    bool m_ok = false;
};

class SpawnAttributes {
public:
    SpawnAttributes() { m_ok = ::posix_spawnattr_init(&m_attr) == 0; }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    ~SpawnAttributes() {
        if (m_ok)
            ::posix_spawnattr_destroy(&m_attr);
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] posix_spawnattr_t* get() { return &m_attr; }

private:
    posix_spawnattr_t m_attr{};
    bool m_ok = false;
};

/// A pipe whose two ends are close-on-exec from the moment they exist where the system allows.
bool openPipe(Descriptor& readEnd, Descriptor& writeEnd) {
    int fds[2] = {-1, -1};
#if defined(__APPLE__)
    if (::pipe(fds) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    if (::fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(fds[1], F_SETFD, FD_CLOEXEC) != 0)
        return false;
#else
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
#endif
    // With standard descriptors closed in this process the write end could land on 0..2,
    // where the child's own redirections would clobber it before the dup.
    if (writeEnd.get() < 3) {
        const int moved = ::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, 3);
        if (moved < 0)
            return false;
        writeEnd.reset(moved);
    }
    return true;
}

/// NUL-terminated copies of the texts plus the pointer array exec wants.
class CStrings {
public:
    explicit CStrings(const QStringList& texts) {
        m_bytes.reserve(texts.size());
        for (const QString& t : texts) {
            QByteArray b = QFile::encodeName(t);
            if (b.contains('\0'))
                m_ok = false;
            m_bytes.append(std::move(b));
        }
        for (QByteArray& b : m_bytes)
            m_pointers.push_back(b.data());
        m_pointers.push_back(nullptr);
    }
    [[nodiscard]] bool ok() const { return m_ok; }
    [[nodiscard]] char* const* get() const { return m_pointers.data(); }

private:
    QList<QByteArray> m_bytes;
    std::vector<char*> m_pointers;
    bool m_ok = true;
};

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::start(const QString& executable,
                                                  const QStringList& arguments,
                                                  const QStringList& environment) {
    if (!executable.startsWith(u'/'))
        return nullptr;
    const CStrings argv(QStringList{executable} + arguments);
    const CStrings envp(environment);
    if (!argv.ok() || !envp.ok())
        return nullptr;
    const QByteArray path = QFile::encodeName(executable);

    Descriptor readEnd;
    Descriptor writeEnd;
    if (!openPipe(readEnd, writeEnd))
        return nullptr;

    FileActions actions;
    if (!actions.ok())
        return nullptr;
    // Standard output first: the write end is at 3 or above, so the null-device opens
    // below cannot disturb it.
    if (::posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO) != 0 ||
        ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY,
                                           0) != 0)
        return nullptr;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors opened elsewhere without close-on-exec must not reach the child either.
    if (::posix_spawn_file_actions_addclosefrom_np(actions.get(), 3) != 0)
        return nullptr;
#endif

    SpawnAttributes attributes;
    if (!attributes.ok())
        return nullptr;
    // The child starts with no blocked signals and default dispositions, whatever this
    // process has set up for itself.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    // Its own process group, so that whatever it starts is ended with it.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
#if defined(__APPLE__)
    flags |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#endif
    if (::posix_spawnattr_setpgroup(attributes.get(), 0) != 0 ||
        ::posix_spawnattr_setsigmask(attributes.get(), &none) != 0 ||
        ::posix_spawnattr_setsigdefault(attributes.get(), &all) != 0 ||
        ::posix_spawnattr_setflags(attributes.get(), flags) != 0)
        return nullptr;

    pid_t pid = -1;
    if (::posix_spawn(&pid, path.constData(), actions.get(), attributes.get(), argv.get(),
                      envp.get()) != 0)
        return nullptr;
    // From here the object owns the child: every return path kills and reaps it.
    std::unique_ptr<ChildProcess> child(new ChildProcess(pid, readEnd.release()));
    writeEnd.reset();
    return child;
}

ChildProcess::~ChildProcess() {
    if (!m_reaped) {
        // Killing a child that already exited but is not yet reaped is harmless; its group
        // id stays reserved until it is reaped.
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_output >= 0)
        ::close(m_output);
}

bool ChildProcess::reap() {
    if (m_reaped)
        return true;
    // Looked at without reaping: while the exited child is not reaped, its process group id
    // cannot name anyone else's group, so what it left running can be ended safely.
    siginfo_t info{};
    int r = -1;
    do {
        r = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    if (r == 0 && info.si_pid == 0)
        return false;
    // macOS also reports a stopped or continued child here, WEXITED or not: it is still there.
    if (r == 0 && info.si_code != CLD_EXITED && info.si_code != CLD_KILLED &&
        info.si_code != CLD_DUMPED)
        return false;
    if (r == 0)
        ::kill(-m_pid, SIGKILL);
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(m_pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    m_reaped = true;
    // Reaped elsewhere: its status is unknown, so it does not count as clean.
    m_cleanExit = reaped == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return true;
}

std::optional<QByteArray> ChildProcess::capture(const QString& executable,
                                                const QStringList& arguments,
                                                const QStringList& environment,
                                                const Limits& limits) {
    const std::unique_ptr<ChildProcess> child = start(executable, arguments, environment);
    if (!child)
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + limits.deadline;

    const qsizetype bufferSize = std::max<qsizetype>(1, limits.readBuffer);
    QByteArray buffer(bufferSize, Qt::Uninitialized);
    QByteArray collected;

    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        const int wait = static_cast<int>(std::min(limits.pollWait, left).count());
        pollfd ready{child->output(), POLLIN | POLLHUP, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // Once the child has ended, so has everything it started, and with it any hold on the
        // output: the end of output follows.
        (void)child->reap();
        if (polled == 0)
            continue;
        const ssize_t n = ::read(child->output(), buffer.data(), static_cast<size_t>(bufferSize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (collected.size() + n > limits.maxOutput)
            return std::nullopt;
        if (n == 0) {
            // End of output; the child may still be finishing (or may keep running after
            // closing its output), so its exit is awaited only until the same deadline.
            auto pause = std::chrono::microseconds(100);
            while (!child->reap()) {
                const Clock::time_point at = Clock::now();
                if (at >= deadline)
                    return std::nullopt;
                std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - at));
                pause = std::min(pause * 2, std::chrono::microseconds(5000));
            }
            if (!child->exitedCleanly())
                return std::nullopt;
            return collected;
        }
        collected.append(buffer.constData(), n);
    }
    return std::nullopt;
}

} // namespace lanthorn::platform
