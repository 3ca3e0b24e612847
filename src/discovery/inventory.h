#pragma once

#include "records/records.h"

#include <QString>
#include <functional>

namespace lanthorn::inventory {

/// What one discovery returns: jobs sorted by title (ties by id) and sorted distinct warnings.
struct Result {
    QList<Job> jobs;
    QStringList warnings;
    QList<RefusedFile> refused; ///< launch agent files left out, in folder order
};

/// Threads reading each folder's files by default. The two folders are read at the same time,
/// so this is fewer than FilePool's default: six file threads in all keep four cores busy
/// without crowding out the children and the run records.
inline constexpr int kWorkers = 3;

/// Receives the Codex automations, in folder order, as soon as they are read: on the thread
/// that read them, while the launch agents may still be read or sampled.
using CodexRead = std::function<void(const QList<Job>&)>;

/// Reads both definition folders under home, samples the launch agents' processes through
/// command, and returns every task found. Never fails. workers: threads reading each folder's
/// files (1 reads them one after another, both folders on the calling thread; the result is
/// the same). codexRead, when given, is called once, before scan returns.
[[nodiscard]] Result scan(const QString& home, const CommandRunner& command, int workers = kWorkers,
                          const CodexRead& codexRead = {});

} // namespace lanthorn::inventory
