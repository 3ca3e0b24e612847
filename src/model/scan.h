#pragma once

#include "discovery/inventory.h"
#include "records/records.h"

#include <QString>

namespace lanthorn::snapshot {

/// One complete reading of this machine for the current user: its home folder, its service
/// manager and crontab, and launchctl and ps through the system's own command runner.
[[nodiscard]] Snapshot scan(const Registrations& registered, bool showUsage);

/// The same reading of the given home folder through the given command runner. Every
/// verdict is judged at the snapshot's sampled time; a registration whose task was not found
/// stays as a placeholder entry.
[[nodiscard]] Snapshot scan(const Registrations& registered, bool showUsage, const QString& home,
                            const CommandRunner& command, const inventory::Machine& machine = {});

} // namespace lanthorn::snapshot
