#include "platform/program_check.h"
#include "support/temp_home.h"

#include <QtTest>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

using namespace lanthorn;
using namespace lanthorn::platform;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(lanthorn::platform::ProgramProblem)

namespace {

// A stat that does not return until it is let go, as on a network mount that stopped
// answering. Its state is shared with the checking thread, which may wake after this is gone.
class StuckMount {
public:
    StatFunction stat() const {
        return [state = m_state](const char*, struct stat*) {
            std::unique_lock<std::mutex> held(state->lock);
            state->changed.wait(held, [&] { return state->released; });
            errno = ENOENT;
            return -1;
        };
    }
    ~StuckMount() {
        const std::lock_guard<std::mutex> held(m_state->lock);
        m_state->released = true;
        m_state->changed.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool released = false;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

class TestProgramCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reasons_data() {
        QTest::addColumn<QString>("program"); // "@" stands for the temporary home
        QTest::addColumn<bool>("absent");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("folder"); // WorkingDirectory; empty for none
        QTest::addColumn<ProgramProblem>("problem");
        using P = ProgramProblem;
        const QString none;
        QTest::newRow("no program") << QString() << true << false << none << P::unspecified;
        QTest::newRow("empty text") << QString() << false << false << none << P::unspecified;
        QTest::newRow("relative Program") << u"bin/tool"_s << false << false << none << P::relative;
        QTest::newRow("bare Program") << u"tool"_s << false << false << none << P::relative;
        QTest::newRow("relative argument with a slash")
            << u"./tool"_s << false << true << none << P::relative;
        QTest::newRow("bare argument is looked up by launchd")
            << u"python3"_s << false << true << none << P::none;
        QTest::newRow("tilde") << u"~/bin/tool"_s << false << false << none << P::tilde;
        QTest::newRow("tilde as an argument")
            << u"~/bin/tool"_s << false << true << none << P::tilde;
        QTest::newRow("missing") << u"@/bin/absent"_s << false << false << none << P::missing;
        QTest::newRow("under a file")
            << u"@/bin/plain/tool"_s << false << false << none << P::missing;
        QTest::newRow("not executable")
            << u"@/bin/plain"_s << false << false << none << P::notExecutable;
        QTest::newRow("a folder") << u"@/bin"_s << false << false << none << P::notFile;
        QTest::newRow("a pipe") << u"@/bin/pipe"_s << false << false << none << P::notFile;
        QTest::newRow("executable") << u"@/bin/tool"_s << false << false << none << P::none;
        QTest::newRow("link to a program") << u"@/bin/link"_s << false << false << none << P::none;
        QTest::newRow("dangling link")
            << u"@/bin/dangling"_s << false << false << none << P::missing;
        // launchd changes to the working folder first.
        QTest::newRow("relative argument from the working folder")
            << u"bin/tool"_s << false << true << u"@"_s << P::none;
        QTest::newRow("relative Program from the working folder")
            << u"tool"_s << false << false << u"@/bin"_s << P::none;
        QTest::newRow("relative path missing from the working folder")
            << u"bin/absent"_s << false << true << u"@"_s << P::missing;
        QTest::newRow("relative path to a folder from the working folder")
            << u"bin"_s << false << false << u"@"_s << P::notFile;
        QTest::newRow("working folder that is not a full path")
            << u"bin/tool"_s << false << false << u"projects"_s << P::none;
        QTest::newRow("absolute path ignores the working folder")
            << u"@/bin/absent"_s << false << false << u"@"_s << P::missing;
        QTest::newRow("tilde is not expanded in the working folder either")
            << u"~/bin/tool"_s << false << false << u"@"_s << P::tilde;
    }

    void reasons() {
        QFETCH(QString, program);
        QFETCH(bool, absent);
        QFETCH(bool, searched);
        QFETCH(QString, folder);
        QFETCH(ProgramProblem, problem);
        test::TempHome home;
        const QString tool = home.write(u"bin/tool"_s, "#!/bin/sh\n");
        QCOMPARE(::chmod(tool.toUtf8().constData(), 0755), 0);
        const QString plain = home.write(u"bin/plain"_s, "data");
        QCOMPARE(::chmod(plain.toUtf8().constData(), 0644), 0);
        home.symlink(tool, u"bin/link"_s);
        home.symlink(home.file(u"bin/gone"_s), u"bin/dangling"_s);
        home.fifo(u"bin/pipe"_s);
        program.replace(u"@"_s, home.path());
        folder.replace(u"@"_s, home.path());
        ProgramQuery query;
        query.program = absent ? std::nullopt : std::optional(program);
        query.searched = searched;
        if (!folder.isEmpty())
            query.workingDirectory = folder;
        QCOMPARE(checkProgram(query), problem);
        // The bounded check gives the same answers when the disk answers in time, asked for
        // at once or after the check was started.
        QCOMPARE(checkProgramWithin(query, std::chrono::seconds(30)), problem);
        const ProgramCheck started(query);
        QCOMPARE(started.answer(std::chrono::seconds(30)), problem);
    }

    // A mount that stops answering holds neither this check nor the ones after it; once it
    // answers again, checks are made again.
    void deadMountSaysNothing() {
        test::TempHome home;
        ProgramQuery query;
        query.program = home.file(u"absent"_s);
        {
            StuckMount mount;
            QCOMPARE(checkProgramWithin(query, std::chrono::milliseconds(50), mount.stat()),
                     ProgramProblem::none);
            // The thread is still held: the next check neither waits for it nor queues behind
            // it (were it to, this would not return before the mount does).
            QCOMPARE(checkProgramWithin(query, std::chrono::hours(1)), ProgramProblem::none);
            // A check that needs no disk still answers.
            ProgramQuery relative;
            relative.program = u"bin/tool"_s;
            QCOMPARE(checkProgramWithin(relative, std::chrono::seconds(30)),
                     ProgramProblem::relative);
        }
        QTRY_COMPARE(checkProgramWithin(query, std::chrono::seconds(30)), ProgramProblem::missing);
    }

    // Checks started one after another behind one the mount holds: the first answer waits for
    // its bound, the others then give none at once instead of each waiting.
    void checksStartedBehindADeadMount() {
        test::TempHome home;
        ProgramQuery query;
        query.program = home.file(u"absent"_s);
        {
            StuckMount mount;
            const ProgramCheck held(query, mount.stat());
            std::vector<ProgramCheck> after;
            for (int i = 0; i < 5; ++i)
                after.emplace_back(query);
            QCOMPARE(held.answer(std::chrono::milliseconds(50)), ProgramProblem::none);
            for (const ProgramCheck& check : after)
                QCOMPARE(check.answer(std::chrono::hours(1)), ProgramProblem::none);
        }
        QTRY_COMPARE(checkProgramWithin(query, std::chrono::seconds(30)), ProgramProblem::missing);
    }
};

QTEST_GUILESS_MAIN(TestProgramCheck)
#include "test_program_check.moc"
