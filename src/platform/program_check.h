#pragma once

#include <QString>
#include <optional>

namespace lanthorn::platform {

/// Why launchd could not start a program, judged from the path and its metadata only.
enum class ProgramProblem {
    none,          ///< nothing found against it
    unspecified,   ///< no program named
    relative,      ///< not an absolute path
    tilde,         ///< starts with "~", which launchd does not expand
    missing,       ///< no item at the path
    notExecutable, ///< the user may not execute it (or it is not a file)
};

/// Judges the program a launch agent names. `searched` says the name came from the argument
/// list, where launchd looks a bare name (one without "/") up in the job's search path, which
/// is not known here, so such a name is never held against it. The item is only looked at
/// (stat, access), never opened; a symbolic link to a program is fine.
[[nodiscard]] ProgramProblem checkProgram(const std::optional<QString>& program, bool searched);

} // namespace lanthorn::platform
