#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn::inventory {

/// What the end of one log file holds.
struct LogTail {
    enum class Outcome {
        lines,   ///< read: `lines` holds its last lines
        missing, ///< no such file
        refused, ///< not absolute, a link on the way, not a regular file, or unreadable
        empty,   ///< a regular file of zero bytes
    };
    Outcome outcome = Outcome::refused;
    QStringList lines;
    std::optional<qint64> modifiedMSecs; ///< content modification time, ms since 1970
    qint64 bytesRead = 0;

    bool operator==(const LogTail&) const = default;
};

/// The largest part of a log read from its end.
inline constexpr qint64 kLogTailBytes = 64 * 1024;

/// Reads the last lines of the log at path: an absolute path (launchd expands no "~") reached
/// without a link in any component, a regular file opened without blocking, of which only
/// the last `limit` bytes are read. Never writes, truncates or waits on the file.
[[nodiscard]] LogTail readLogTail(const QString& path, qsizetype lines = 20,
                                  qint64 limit = kLogTailBytes);

} // namespace lanthorn::inventory
