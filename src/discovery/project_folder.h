#pragma once

#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace lanthorn::inventory {

/// Project folders already opened during one folder scan: many definitions name the same
/// folder, and one open proves it for all of them. Safe to share between threads.
class ProjectFolders {
public:
    /// Whether path opens as a folder without any link, opening it at most once.
    [[nodiscard]] bool reachable(const QString& path);

private:
    std::mutex m_lock;
    QHash<QString, bool> m_known;
};

/// A verified project folder inside home for a working-directory path, or nothing. With
/// folders, a folder already verified in this scan is not opened again.
[[nodiscard]] std::optional<QString>
project(const std::optional<QString>& path, const QString& home, ProjectFolders* folders = nullptr);

} // namespace lanthorn::inventory
