#pragma once

#include <QString>

/// The words for a launch agent's last exit status as `launchctl list` reports it.
namespace lanthorn::exit_status {

/// 0 is a normal exit; a positive value is the program's exit code, named where the
/// convention is known; a negative value -N means the process was ended by signal N
/// (numbered as on macOS).
[[nodiscard]] QString text(qint64 status);

} // namespace lanthorn::exit_status
