#pragma once

#include "records/records.h"

#include <QString>
#include <optional>

namespace lanthorn::Inventory {

/// What one discovery returns: jobs sorted by title (ties by id) and sorted distinct warnings.
struct Result {
    QList<Job> jobs;
    QStringList warnings;
};

/// Reads both definition folders under home, samples the launch agents' processes through
/// command, and returns every task found. Never fails. workers: threads reading each folder's
/// files (1 reads them one after another; the result is the same).
[[nodiscard]] Result scan(const QString& home, const CommandRunner& command, int workers = 4);

/// A verified project folder inside home for a working-directory path, or nothing.
[[nodiscard]] std::optional<QString> project(const std::optional<QString>& path,
                                             const QString& home);

} // namespace lanthorn::Inventory
