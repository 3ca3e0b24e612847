#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct stat;

namespace lanthorn::platform {

/// Why launchd could not start a program, judged from the path and its metadata only.
enum class ProgramProblem {
    none,          ///< nothing found against it (or nothing could be found in time)
    unspecified,   ///< no program named
    relative,      ///< not an absolute path, and no working folder to take it from
    tilde,         ///< starts with "~", which launchd does not expand
    missing,       ///< no item at the path
    notFile,       ///< a folder, pipe, device or socket rather than a file
    notExecutable, ///< the user may not execute it
};

/// The program a launch agent names, as its definition gives it.
struct ProgramQuery {
    std::optional<QString> program;
    /// The name came from the argument list, where launchd looks a bare name (one without
    /// "/") up in the job's search path, which is not known here, so such a name is never
    /// held against it.
    bool searched = false;
    /// "WorkingDirectory": launchd changes to it before starting the program, so a relative
    /// path is taken from there.
    std::optional<QString> workingDirectory;
};

/// How an item's metadata is asked for: ::stat, or a stand-in for tests.
using StatFunction = std::function<int(const char* path, struct stat* st)>;

/// Judges the program a launch agent names. The item is only looked at (stat, access), never
/// opened; a symbolic link to a program is fine.
[[nodiscard]] ProgramProblem checkProgram(const ProgramQuery& query, const StatFunction& stat = {});

/// How long checkProgramWithin waits for one answer by default.
inline constexpr std::chrono::milliseconds kProgramCheckBound{250};

/// checkProgram on a thread of its own, waited for at most `bound`: a path on a mount that
/// does not answer gives none rather than holding the caller. While one check is stuck, every
/// other check gives none at once, so at most one thread is ever held by a dead mount.
[[nodiscard]] ProgramProblem
checkProgramWithin(const ProgramQuery& query, std::chrono::milliseconds bound = kProgramCheckBound,
                   const StatFunction& stat = {});

struct PendingProgramCheck;

/// checkProgramWithin in two steps, for a caller with many programs to judge: each check is
/// handed to the checking thread when made and its answer taken later, so the thread works
/// through them while the caller goes on, and is woken once for a run of checks rather than
/// once for each.
class ProgramCheck {
public:
    explicit ProgramCheck(const ProgramQuery& query, const StatFunction& stat = {});
    /// The answer, waited for at most `bound` from now; none at once while the thread is held.
    [[nodiscard]] ProgramProblem answer(std::chrono::milliseconds bound = kProgramCheckBound) const;

private:
    ProgramProblem m_known = ProgramProblem::none;
    bool m_tilde = false;
    std::shared_ptr<PendingProgramCheck> m_pending;
};

} // namespace lanthorn::platform
