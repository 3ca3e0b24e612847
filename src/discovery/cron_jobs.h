#pragma once

#include "discovery/source_reading.h"

#include <QString>

namespace lanthorn::inventory {

/// The entries of the user's crontab as tasks, read with the crontab program through
/// command; each with its next run by cron's rules in its table's zone.
[[nodiscard]] SourceReading readCrontab(const CommandRunner& command, const QString& program);

} // namespace lanthorn::inventory
