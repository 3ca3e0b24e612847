#pragma once

#include "discovery/source_reading.h"

#include <QString>

namespace lanthorn::inventory {

/// The launch agents under home as tasks: their definitions, with what launchd and ps say of
/// each through command. A label found in more than one file is one task with no reading.
/// workers as for FilePool::each; above 1 the children run on a thread of their own.
[[nodiscard]] SourceReading readLaunchAgents(const QString& home, const CommandRunner& command,
                                             int workers);

} // namespace lanthorn::inventory
