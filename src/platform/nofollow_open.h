#pragma once

#include <QByteArray>
#include <QString>

namespace lanthorn::platform {

/// An owned file descriptor, closed when the owner goes away.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept
        : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor();

    [[nodiscard]] int get() const { return m_fd; }
    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    explicit operator bool() const { return valid(); }
    /// Gives up ownership (for a call that takes the descriptor over, such as fdopendir).
    [[nodiscard]] int release();

private:
    int m_fd = -1;
};

/// What a no-link open is for.
enum class OpenPurpose {
    readFile,       ///< read-only, non-blocking (a FIFO never stalls the caller)
    readDirectory,  ///< read-only directory, for listing its entries
    watchDirectory, ///< a directory held for its identity only: no read permission on it needed
};

/// The result of a no-link open: a descriptor, or the errno of the failure.
struct OpenResult {
    Descriptor fd;
    int error = 0;
};

/// Opens an absolute path, refusing a symbolic link in any of its components (ELOOP).
/// Every descriptor is close-on-exec. A relative path is refused with EINVAL, because the
/// components leading to the working folder could not be checked.
[[nodiscard]] OpenResult openWithoutLinks(const QString& path, OpenPurpose purpose);

/// A regular file opened for reading as by openWithoutLinks (never blocking, never through a
/// link), checked with fstat on the very descriptor returned; EINVAL for any other kind of item.
[[nodiscard]] OpenResult openRegularFile(const QString& path);

/// Opens relative (plain names joined by single slashes, no "." or ".." and no leading
/// slash) beneath the open folder, refusing a symbolic link in any of its components, like
/// openWithoutLinks of the folder's own path followed by relative, without walking that
/// path again. Anything else as relative is refused with EINVAL.
[[nodiscard]] OpenResult openBeneath(const Descriptor& folder, const QString& relative,
                                     OpenPurpose purpose);

/// The walk that stands in for openBeneath where the kernel has no openat2.
[[nodiscard]] OpenResult openBeneathByWalk(const Descriptor& folder, const QString& relative,
                                           OpenPurpose purpose);

/// The component-by-component walk that stands in on kernels without openat2; exposed so
/// that it is tested on machines where openat2 exists.
[[nodiscard]] OpenResult openByWalk(const QString& path, OpenPurpose purpose);

/// Whether a path may pass through symbolic links.
enum class Links { follow, refuse };

/// A small outside file read whole: absent, read, or refused because it is not a regular file
/// or is larger than limit (or, refusing links, is reached through one). Opened without
/// blocking, so a FIFO in its place costs nothing.
struct SmallFile {
    enum class State { absent, read, refused };
    State state = State::absent;
    QByteArray bytes;
};
[[nodiscard]] SmallFile readSmallFile(const QString& path, qint64 limit,
                                      Links links = Links::follow);

} // namespace lanthorn::platform
