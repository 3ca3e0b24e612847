#pragma once

#include "discovery/codex_automations.h"
#include "records/records.h"

#include <QString>

namespace lanthorn::inventory {

/// What one discovery returns: jobs sorted by title (ties by id) and the warnings met.
struct Result {
    QList<Job> jobs;
    Warnings warnings;
    QList<RefusedFile> refused; ///< files left out: each source's in folder order, sources in order
};

/// Threads reading each folder's files by default. The folders are read at the same time,
/// so this is fewer than FilePool's default: six file threads in all keep four cores busy
/// without crowding out the children and the run records.
inline constexpr int kWorkers = 3;

/// Reads every source under home (each on a thread of its own), samples what runs through
/// command, and returns every task found. Never fails. workers: threads reading each folder's
/// files (1 reads them one after another, every source on the calling thread; the result is
/// the same). The hooks are called before scan returns.
[[nodiscard]] Result scan(const QString& home, const CommandRunner& command, int workers = kWorkers,
                          const CodexHooks& hooks = {});

} // namespace lanthorn::inventory
