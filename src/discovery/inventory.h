#pragma once

#include "records/records.h"

#include <QString>

namespace lanthorn::inventory {

/// What one discovery returns: jobs sorted by title (ties by id) and sorted distinct warnings.
struct Result {
    QList<Job> jobs;
    QStringList warnings;
    QList<RefusedFile> refused; ///< launch agent files left out, in folder order
};

/// Reads both definition folders under home, samples the launch agents' processes through
/// command, and returns every task found. Never fails. workers: threads reading each folder's
/// files (1 reads them one after another; the result is the same).
[[nodiscard]] Result scan(const QString& home, const CommandRunner& command, int workers = 4);

} // namespace lanthorn::inventory
