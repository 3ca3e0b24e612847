#pragma once

#include "discovery/source_reading.h"

#include <QString>
#include <functional>
#include <memory>

namespace lanthorn::platform {
class UserManagerBus;
}

namespace lanthorn::inventory {

/// The user's systemd timers, own services and failed units as tasks, from the manager
/// `connect` reaches; without one, from the unit files in the user's folders under home, in
/// no state, and a warning that says so. What the manager does not count of a running
/// service is sampled with ps through command.
[[nodiscard]] SourceReading
readSystemdUnits(const QString& home, const CommandRunner& command,
                 const std::function<std::unique_ptr<platform::UserManagerBus>()>& connect);

} // namespace lanthorn::inventory
