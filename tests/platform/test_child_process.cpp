// A real child stopped by a signal and continued again.
#include "platform/child_process.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace lanthorn::platform;

namespace {

// Whether the child is stopped, asked without taking the report from anyone.
bool stopped(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid && info.si_code == CLD_STOPPED;
}

} // namespace

class TestChildProcess : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A stopped child has not exited: it is neither reaped nor its group ended, and once
    // continued it finishes and counts as a clean exit.
    void stoppedChildIsNotAnExit() {
        const auto child = ChildProcess::start(
            QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("kill -STOP $$; echo resumed")},
            {QStringLiteral("PATH=/usr/bin:/bin")});
        QVERIFY(child);
        QTRY_VERIFY_WITH_TIMEOUT(stopped(child->pid()), 10000);
        QVERIFY(!child->reap());
        QCOMPARE(::kill(child->pid(), 0), 0);

        QCOMPARE(::kill(child->pid(), SIGCONT), 0);
        QTRY_VERIFY_WITH_TIMEOUT(child->reap(), 10000);
        QVERIFY(child->exitedCleanly());
        char out[16] = {};
        QCOMPARE(::read(child->output(), out, sizeof out), qsizetype(8));
        QCOMPARE(QByteArray(out), QByteArray("resumed\n"));
    }
};

QTEST_GUILESS_MAIN(TestChildProcess)
#include "test_child_process.moc"
