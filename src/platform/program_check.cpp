#include "platform/program_check.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::platform {

ProgramProblem checkProgram(const std::optional<QString>& program, bool searched) {
    if (!program || program->isEmpty())
        return ProgramProblem::unspecified;
    if (program->startsWith(u'~'))
        return ProgramProblem::tilde;
    if (!program->startsWith(u'/')) {
        if (searched && !program->contains(u'/'))
            return ProgramProblem::none;
        return ProgramProblem::relative;
    }
    const QByteArray path = program->toUtf8();
    if (path.contains('\0'))
        return ProgramProblem::missing;
    struct stat st = {};
    if (::stat(path.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ProgramProblem::missing;
        // A folder on the way we may not search: nothing can be said either way.
        return ProgramProblem::none;
    }
    if (!S_ISREG(st.st_mode) || ::access(path.constData(), X_OK) != 0)
        return ProgramProblem::notExecutable;
    return ProgramProblem::none;
}

} // namespace lanthorn::platform
