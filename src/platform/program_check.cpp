#include "platform/program_check.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace lanthorn::platform {

namespace {

ProgramProblem checkPath(const QString& program, const StatFunction& statOf) {
    const QByteArray path = program.toUtf8();
    if (path.contains('\0'))
        return ProgramProblem::missing;
    struct stat st = {};
    errno = 0;
    const int status = statOf ? statOf(path.constData(), &st) : ::stat(path.constData(), &st);
    if (status != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return ProgramProblem::missing;
        // A folder on the way we may not search: nothing can be said either way.
        return ProgramProblem::none;
    }
    if (!S_ISREG(st.st_mode))
        return ProgramProblem::notFile;
    if (::access(path.constData(), X_OK) != 0)
        return ProgramProblem::notExecutable;
    return ProgramProblem::none;
}

} // namespace

// One check handed to the checking thread; shared, so that a caller that stopped waiting
// leaves it to the thread alone.
struct PendingProgramCheck {
    QString path;
    StatFunction stat;
    ProgramProblem answer = ProgramProblem::none;
    bool done = false;
};

namespace {

using Pending = PendingProgramCheck;

// The one thread that looks at programs for every caller. It is never stopped and its state
// is never freed: a thread stuck on a dead mount may outlive everything else in the process.
class Checker {
public:
    static Checker& instance() {
        static Checker* const checker = new Checker;
        return *checker;
    }

    // The check handed to the thread, or null where it cannot be made (none is then the answer).
    std::shared_ptr<Pending> submit(const QString& path, const StatFunction& stat) {
        std::unique_lock<std::mutex> held(m_lock);
        if (m_stuck)
            return nullptr;
        if (!m_started) {
            try {
                std::thread([this] { run(); }).detach();
            } catch (const std::system_error&) {
                return nullptr;
            }
            m_started = true;
        }
        auto pending = std::make_shared<Pending>(Pending{path, stat});
        m_queue.push_back(pending);
        // Woken only from its wait: a busy thread finds the check in the queue itself.
        if (m_idle)
            m_work.notify_one();
        return pending;
    }

    ProgramProblem await(const Pending& pending, std::chrono::milliseconds bound) {
        std::unique_lock<std::mutex> held(m_lock);
        if (pending.done)
            return pending.answer;
        if (m_stuck)
            return ProgramProblem::none;
        ++m_awaiting;
        const bool answered = m_answered.wait_for(held, bound, [&] { return pending.done; });
        --m_awaiting;
        if (answered)
            return pending.answer;
        // Still waiting on this check or on one before it: the thread is held somewhere.
        m_stuck = true;
        return ProgramProblem::none;
    }

private:
    Checker() = default;

    void run() {
        std::unique_lock<std::mutex> held(m_lock);
        for (;;) {
            m_idle = true;
            m_work.wait(held, [&] { return !m_queue.empty(); });
            m_idle = false;
            const std::shared_ptr<Pending> pending = m_queue.front();
            m_queue.pop_front();
            held.unlock();
            const ProgramProblem answer = checkPath(pending->path, pending->stat);
            held.lock();
            pending->answer = answer;
            pending->done = true;
            // A check that returns at last frees the thread for the callers after it.
            if (m_queue.empty())
                m_stuck = false;
            if (m_awaiting > 0)
                m_answered.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_work;
    std::condition_variable m_answered;
    std::deque<std::shared_ptr<Pending>> m_queue;
    int m_awaiting = 0;
    bool m_idle = false;
    bool m_started = false;
    bool m_stuck = false;
};

// The path launchd would start, or what is known against the program without looking.
struct Resolved {
    std::optional<QString> path;
    ProgramProblem problem = ProgramProblem::none;
    bool tilde = false; ///< the path keeps a "~" that launchd leaves as it stands
};

Resolved resolve(const ProgramQuery& query) {
    const std::optional<QString>& program = query.program;
    if (!program || program->isEmpty())
        return {std::nullopt, ProgramProblem::unspecified};
    if (program->startsWith(u'/'))
        return {*program};
    const bool tilde = program->startsWith(u'~');
    if (query.searched && !program->contains(u'/') && !tilde)
        return {};
    const std::optional<QString>& folder = query.workingDirectory;
    if (!folder || folder->isEmpty())
        return {std::nullopt, tilde ? ProgramProblem::tilde : ProgramProblem::relative};
    // A working folder that is not a full path is no fault of the program's.
    if (!folder->startsWith(u'/'))
        return {};
    return {*folder + u'/' + *program, ProgramProblem::none, tilde};
}

ProgramProblem judged(const Resolved& r, ProgramProblem found) {
    return found != ProgramProblem::none && r.tilde ? ProgramProblem::tilde : found;
}

} // namespace

ProgramProblem checkProgram(const ProgramQuery& query, const StatFunction& stat) {
    const Resolved r = resolve(query);
    return r.path ? judged(r, checkPath(*r.path, stat)) : r.problem;
}

ProgramProblem checkProgramWithin(const ProgramQuery& query, std::chrono::milliseconds bound,
                                  const StatFunction& stat) {
    return ProgramCheck(query, stat).answer(bound);
}

ProgramCheck::ProgramCheck(const ProgramQuery& query, const StatFunction& stat) {
    const Resolved r = resolve(query);
    m_known = r.problem;
    m_tilde = r.tilde;
    if (r.path)
        m_pending = Checker::instance().submit(*r.path, stat);
}

ProgramProblem ProgramCheck::answer(std::chrono::milliseconds bound) const {
    if (!m_pending)
        return m_known;
    Resolved r;
    r.tilde = m_tilde;
    return judged(r, Checker::instance().await(*m_pending, bound));
}

} // namespace lanthorn::platform
