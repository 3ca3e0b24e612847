#include "platform/nofollow_open.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#if defined(SYS_openat2)
#define LANTHORN_HAVE_OPENAT2 1
#endif
#endif

namespace lanthorn::platform {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

int Descriptor::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

namespace {

// Flags of the final open for each purpose (without any link rule).
int finalFlags(OpenPurpose purpose) {
    switch (purpose) {
    case OpenPurpose::readFile:
        return O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    case OpenPurpose::readDirectory:
        return O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
    case OpenPurpose::watchDirectory:
#if defined(__APPLE__)
        return O_EVTONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_PATH)
        // O_PATH takes no other access flags; openat2 refuses them with EINVAL.
        return O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
        return O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC;
#endif
    }
    return O_RDONLY | O_CLOEXEC;
}

// Flags for the folders passed through on the way down: search access is enough.
constexpr int kStepFlags =
#if defined(O_PATH)
    O_PATH | O_CLOEXEC | O_NOFOLLOW;
#elif defined(O_SEARCH)
    O_SEARCH | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
#else
    O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW;
#endif

int retryingOpenat(int dirfd, const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::openat(dirfd, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

OpenResult failure(int error) {
    OpenResult r;
    r.error = error;
    return r;
}

// An O_PATH | O_NOFOLLOW open succeeds on a link itself, so each step is checked.
int kindError(int fd, bool mustBeDirectory) {
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (mustBeDirectory && !S_ISDIR(st.st_mode))
        return ENOTDIR;
    return 0;
}

#if defined(LANTHORN_HAVE_OPENAT2)
// Set once the kernel has said it has no openat2; the walk is used from then on.
std::atomic<bool> g_noOpenat2{false};

// openat2 with resolve; nothing when the kernel cannot do it and the walk must.
std::optional<OpenResult> openat2(int folder, const QByteArray& native, int flags, __u64 resolve) {
    if (g_noOpenat2.load(std::memory_order_relaxed))
        return std::nullopt;
    open_how how{};
    how.flags = static_cast<__u64>(flags);
    how.resolve = resolve;
    long fd = -1;
    do {
        fd = ::syscall(SYS_openat2, folder, native.constData(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0)
        return OpenResult{Descriptor(static_cast<int>(fd)), 0};
    const int e = errno;
    if (e == ENOSYS)
        g_noOpenat2.store(true, std::memory_order_relaxed);
    // Some sandboxes answer an unknown system call with EPERM; the walk is just as strict.
    if (e == ENOSYS || e == EPERM)
        return std::nullopt;
    return failure(e);
}
#endif

} // namespace

namespace {

// Walks names down from start, refusing a link at every step, and opens the last with flags.
OpenResult walkFrom(Descriptor current, const QList<QByteArray>& names, int flags) {
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        Descriptor next(retryingOpenat(current.get(), names[i].constData(), kStepFlags));
        if (!next)
            return failure(errno);
        if (const int e = kindError(next.get(), true))
            return failure(e);
        current = std::move(next);
    }
    Descriptor last(retryingOpenat(current.get(), names.last().constData(), flags | O_NOFOLLOW));
    if (!last) {
        const int e = errno;
        // A link opened with O_DIRECTORY | O_NOFOLLOW reports ENOTDIR; call it a link.
        struct stat st = {};
        if (e == ENOTDIR &&
            ::fstatat(current.get(), names.last().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISLNK(st.st_mode))
            return failure(ELOOP);
        return failure(e);
    }
    if (const int e = kindError(last.get(), (flags & O_DIRECTORY) != 0))
        return failure(e);
    return {std::move(last), 0};
}

} // namespace

OpenResult openByWalk(const QString& path, OpenPurpose purpose) {
    if (!path.startsWith(u'/'))
        return failure(EINVAL);
    const QByteArray native = QFile::encodeName(path);
    if (native.contains('\0'))
        return failure(EINVAL);
    const QList<QByteArray> pieces = native.split('/');
    QList<QByteArray> names;
    for (const QByteArray& p : pieces) {
        if (!p.isEmpty())
            names.append(p);
    }
    const int flags = finalFlags(purpose);
    if (names.isEmpty()) {
        // The root folder itself cannot be a link.
        const int fd = retryingOpenat(AT_FDCWD, "/", flags);
        if (fd < 0)
            return failure(errno);
        return {Descriptor(fd), 0};
    }

    Descriptor root(retryingOpenat(AT_FDCWD, "/", kStepFlags | O_DIRECTORY));
    if (!root)
        return failure(errno);
    return walkFrom(std::move(root), names, flags);
}

namespace {

// The names of a relative path beneath a folder, or nothing when it is not one.
std::optional<QList<QByteArray>> beneathNames(const Descriptor& folder, const QByteArray& native) {
    if (!folder || native.isEmpty() || native.contains('\0'))
        return std::nullopt;
    QList<QByteArray> names = native.split('/');
    for (const QByteArray& n : names) {
        if (n.isEmpty() || n == "." || n == "..")
            return std::nullopt;
    }
    return names;
}

} // namespace

OpenResult openBeneathByWalk(const Descriptor& folder, const QString& relative,
                             OpenPurpose purpose) {
    const auto names = beneathNames(folder, QFile::encodeName(relative));
    if (!names)
        return failure(EINVAL);
    Descriptor start(retryingOpenat(folder.get(), ".", kStepFlags | O_DIRECTORY));
    if (!start)
        return failure(errno);
    return walkFrom(std::move(start), *names, finalFlags(purpose));
}

OpenResult openBeneath(const Descriptor& folder, const QString& relative, OpenPurpose purpose) {
    const QByteArray native = QFile::encodeName(relative);
    if (!beneathNames(folder, native))
        return failure(EINVAL);
#if defined(__APPLE__) && defined(O_NOFOLLOW_ANY)
    const int fd =
        retryingOpenat(folder.get(), native.constData(), finalFlags(purpose) | O_NOFOLLOW_ANY);
    if (fd < 0)
        return failure(errno);
    return {Descriptor(fd), 0};
#else
#if defined(LANTHORN_HAVE_OPENAT2)
    if (auto opened = openat2(folder.get(), native, finalFlags(purpose),
                              RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH))
        return std::move(*opened);
#endif
    return openBeneathByWalk(folder, relative, purpose);
#endif
}

OpenResult openWithoutLinks(const QString& path, OpenPurpose purpose) {
    if (!path.startsWith(u'/'))
        return failure(EINVAL);
    const QByteArray native = QFile::encodeName(path);
    if (native.contains('\0'))
        return failure(EINVAL);
    const int flags = finalFlags(purpose);

#if defined(__APPLE__) && defined(O_NOFOLLOW_ANY)
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags | O_NOFOLLOW_ANY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failure(errno);
    return {Descriptor(fd), 0};
#elif defined(LANTHORN_HAVE_OPENAT2)
    if (auto opened = openat2(AT_FDCWD, native, flags, RESOLVE_NO_SYMLINKS))
        return std::move(*opened);
    return openByWalk(path, purpose);
#else
    return openByWalk(path, purpose);
#endif
}

OpenResult openRegularFile(const QString& path) {
    OpenResult opened = openWithoutLinks(path, OpenPurpose::readFile);
    if (!opened.fd)
        return opened;
    struct stat st = {};
    if (::fstat(opened.fd.get(), &st) != 0)
        return failure(errno);
    if (!S_ISREG(st.st_mode))
        return failure(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return opened;
}

SmallFile readSmallFile(const QString& path, qint64 limit, Links links) {
    Descriptor fd;
    if (links == Links::refuse) {
        OpenResult opened = openRegularFile(path);
        if (!opened.fd)
            return {opened.error == ENOENT || opened.error == ENOTDIR ? SmallFile::State::absent
                                                                      : SmallFile::State::refused,
                    {}};
        fd = std::move(opened.fd);
    } else {
        const QByteArray name = QFile::encodeName(path);
        fd = Descriptor(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (!fd)
            return {errno == ENOENT || errno == ENOTDIR ? SmallFile::State::absent
                                                        : SmallFile::State::refused,
                    {}};
    }
    struct stat st = {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit)
        return {SmallFile::State::refused, {}};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return {SmallFile::State::read, std::move(bytes)};
}

} // namespace lanthorn::platform
