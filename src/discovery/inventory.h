#pragma once

#include "discovery/codex_automations.h"
#include "records/records.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace lanthorn::platform {
class UserManagerBus;
}

namespace lanthorn::inventory {

/// The sources this machine has beyond the home folder's files: they belong to the user,
/// not to a folder, so a reading of another folder (and every test) goes without them.
struct Machine {
    /// Connects to the user's service manager (nothing: none runs); unset: the user's
    /// systemd units are not read at all.
    std::function<std::unique_ptr<platform::UserManagerBus>()> userManager;
    /// The crontab program; unset: the crontab is not read.
    std::optional<QString> crontab;
    /// Whether launch agents can exist: false where there is no launchd to load them.
    bool launchd = true;

    /// This machine as it is: the user's manager where the build has D-Bus, the crontab
    /// program where there is one, launch agents on macOS or wherever launchctl is.
    [[nodiscard]] static Machine current();
};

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
                          const CodexHooks& hooks = {}, const Machine& machine = {});

} // namespace lanthorn::inventory
