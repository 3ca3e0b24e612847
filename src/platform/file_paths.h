#pragma once

#include <QString>
#include <optional>

namespace lanthorn::platform {

/// The path with "." and ".." components removed lexically (no link is resolved) and
/// repeated or trailing slashes dropped. Relative paths stay relative.
[[nodiscard]] QString standardizedPath(const QString& path);

/// The path with every symbolic link resolved (realpath); nothing when it cannot be resolved.
[[nodiscard]] std::optional<QString> resolvedPath(const QString& path);

/// True when the absolute path reaches its item without any symbolic link: the standardized
/// path equals the link-resolved path.
[[nodiscard]] bool reachedWithoutLinks(const QString& path);

/// Metadata of the item itself (never following a link at the path).
struct ItemInfo {
    bool regularFile = false;
    bool directory = false;
    bool symbolicLink = false;
    qint64 size = 0;
    double modifiedSeconds = 0; ///< content modification time, seconds since 1970 (ns precision)
    qint64 modifiedMSecs = 0;   ///< the same in milliseconds
};

/// One metadata request (lstat); nothing when the request fails.
[[nodiscard]] std::optional<ItemInfo> itemInfo(const QString& path);

/// The current user's home folder: $HOME when it is absolute (not on macOS), else the
/// password database.
[[nodiscard]] QString homeFolder();

/// Monotonic uptime in nanoseconds.
[[nodiscard]] quint64 uptimeNanoseconds();

} // namespace lanthorn::platform
