#pragma once

#include "records/records.h"

#include <QString>
#include <functional>

namespace lanthorn::inventory {

/// What one discovery returns: jobs sorted by title (ties by id) and sorted distinct warnings.
struct Result {
    QList<Job> jobs;
    QStringList warnings;
    /// Definition files left out: the launch agents', then the automations', each in folder
    /// order.
    QList<RefusedFile> refused;
};

/// Threads reading each folder's files by default. The two folders are read at the same time,
/// so this is fewer than FilePool's default: six file threads in all keep four cores busy
/// without crowding out the children and the run records.
inline constexpr int kWorkers = 3;

/// What the caller may start from the Codex automations before the scan ends, on the threads
/// that read them, while the launch agents may still be read or sampled.
struct CodexHooks {
    /// Each automation as soon as its file is read, in no particular order.
    std::function<void(const Job&)> listed;
    /// All of them, in folder order, once they are read; called once.
    std::function<void(const QList<Job>&)> read;
};

/// Reads both definition folders under home, samples the launch agents' processes through
/// command, and returns every task found. Never fails. workers: threads reading each folder's
/// files (1 reads them one after another, both folders on the calling thread; the result is
/// the same). The hooks are called before scan returns.
[[nodiscard]] Result scan(const QString& home, const CommandRunner& command, int workers = kWorkers,
                          const CodexHooks& hooks = {});

} // namespace lanthorn::inventory
