#include "sampling/command_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

/// Where each script writes its own process id, so the test can check it is gone.
constexpr auto kPidFile = "child.pid";
/// Where a script writes the process id of what it started in the background.
constexpr auto kGrandchildFile = "grandchild.pid";

} // namespace

class TestCommandRunner : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString script(const QString& name, const QByteArray& body) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write("#!/bin/sh\necho $$ > '" +
                QFile::encodeName(m_dir.filePath(QLatin1StringView(kPidFile))) + "'\n" + body +
                '\n');
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    /// The process id the last script wrote, or 0.
    qint64 lastChild(const char* file = kPidFile) const {
        QFile f(m_dir.filePath(QLatin1StringView(file)));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        return f.readAll().trimmed().toLongLong();
    }

    /// No child of this process is left, not even a zombie, and the script's process is gone.
    void verifyNoChildLeft() {
        errno = 0;
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
        if (const qint64 pid = lastChild(); pid > 0) {
            errno = 0;
            QCOMPARE(::kill(static_cast<pid_t>(pid), 0), -1);
            QCOMPARE(errno, ESRCH);
        }
    }

    /// What the script started in the background is gone too: no such process, or one that
    /// has ended and only waits for its new parent, init, to reap it.
    void verifyNoGrandchildLeft() {
        const qint64 pid = lastChild(kGrandchildFile);
        QVERIFY(pid > 0);
        const auto ended = [pid] {
            if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                return true;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 1000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init() {
        QFile::remove(m_dir.filePath(QLatin1StringView(kPidFile)));
        QFile::remove(m_dir.filePath(QLatin1StringView(kGrandchildFile)));
    }

    void outcomes_data() {
        QTest::addColumn<QByteArray>("body"); // empty: the executable does not exist
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("a missing executable gives nothing")
            << QByteArray() << QStringList() << false << QByteArray();
        QTest::newRow("output then status 1 gives nothing")
            << QByteArray("echo complete; exit 1") << QStringList() << false << QByteArray();
        QTest::newRow("output then killed by a signal gives nothing")
            << QByteArray("echo complete; kill -9 $$") << QStringList() << false << QByteArray();
        QTest::newRow("no output and status 0 gives the empty text")
            << QByteArray("exit 0") << QStringList() << true << QByteArray();
        QTest::newRow("output and status 0 gives the text unchanged")
            << QByteArray("printf 'PID\\tStatus\\tLabel\\n-\\t0\\t\\342\\231\\252\\n'")
            << QStringList() << true << QByteArray("PID\tStatus\tLabel\n-\t0\t\xe2\x99\xaa\n");
        QTest::newRow("a byte-order mark at the start is kept as text")
            << QByteArray("printf '\\357\\273\\277PID'") << QStringList() << true
            << QByteArray("\xEF\xBB\xBFPID");
        QTest::newRow("arguments reach the child unchanged, never through a shell")
            << QByteArray("for a in \"$@\"; do printf '[%s]' \"$a\"; done")
            << QStringList{QStringLiteral("a b"), QStringLiteral("$HOME"), QStringLiteral("*"),
                           QString()}
            << true << QByteArray("[a b][$HOME][*][]");
        QTest::newRow("standard error is not part of the output")
            << QByteArray("echo out; echo err >&2") << QStringList() << true << QByteArray("out\n");
        QTest::newRow("exactly 4 MiB is accepted")
            << QByteArray("exec head -c 4194304 /dev/zero") << QStringList() << true
            << QByteArray(4194304, '\0');
        QTest::newRow("5 MiB gives nothing") << QByteArray("exec head -c 5242880 /dev/zero")
                                             << QStringList() << false << QByteArray();
        QTest::newRow("a byte that never starts UTF-8 gives nothing")
            << QByteArray("printf 'ok\\377'") << QStringList() << false << QByteArray();
        QTest::newRow("a truncated UTF-8 sequence at the end gives nothing")
            << QByteArray("printf 'ok\\342\\231'") << QStringList() << false << QByteArray();
        QTest::newRow("an encoded surrogate gives nothing")
            << QByteArray("printf '\\355\\240\\200'") << QStringList() << false << QByteArray();
    }

    void outcomes() {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, arguments);
        QFETCH(bool, hasText);
        QFETCH(QByteArray, expected);

        const QString executable =
            body.isEmpty() ? m_dir.filePath(QStringLiteral("absent")) : script(u"tool"_s, body);
        const std::optional<QString> out = readSnapshot(executable, arguments);
        QCOMPARE(out.has_value(), hasText);
        if (hasText)
            QCOMPARE(out->toUtf8(), expected);
        verifyNoChildLeft();
    }

    void refusesPathsThatAreNotAbsolute() {
        QVERIFY(!readSnapshot(u"sh"_s, {u"-c"_s, u"echo x"_s}).has_value());
        QVERIFY(!readSnapshot(QString(), {}).has_value());
        verifyNoChildLeft();
    }

    // Both take the full time limit: the child outlives it and must be killed.
    void deadline_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a child sleeping ten seconds") << QByteArray("exec sleep 10");
        QTest::newRow("a child closing its output and going on")
            << QByteArray("exec >&-\nexec sleep 10");
        QTest::newRow("a child writing slowly for ten seconds")
            << QByteArray("i=0; while [ $i -lt 100 ]; do echo $i; sleep 0.1; i=$((i+1)); done");
    }

    void deadline() {
        QFETCH(QByteArray, body);
        const QString tool = script(u"slow"_s, body);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!readSnapshot(tool, {}).has_value());
        const qint64 spent = clock.elapsed();
        QVERIFY2(spent >= 1900, qPrintable(QString::number(spent)));
        QVERIFY2(spent < 2900, qPrintable(QString::number(spent)));
        verifyNoChildLeft();
    }

    // A sleeper started in the background, in a subshell so that init adopts it at once.
    void descendants_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<int>("atLeast");
        QTest::addColumn<int>("below");
        const QByteArray pidFile =
            QFile::encodeName(m_dir.filePath(QLatin1StringView(kGrandchildFile)));
        const QByteArray quiet = "(sleep 100 >/dev/null & echo $! > '" + pidFile + "')\n";
        const QByteArray holding = "(sleep 100 & echo $! > '" + pidFile + "')\n";

        QTest::newRow("left behind by a child that ends normally")
            << quiet + "echo done" << true << 0 << 1000;
        QTest::newRow("holding the output open after the child ended")
            << holding + "echo done" << true << 0 << 1000;
        QTest::newRow("still running when the child is killed at the deadline")
            << holding + "exec sleep 10" << false << 1900 << 2900;
    }

    void descendants() {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasText);
        QFETCH(int, atLeast);
        QFETCH(int, below);
        const QString tool = script(u"parent"_s, body);
        QElapsedTimer clock;
        clock.start();
        const std::optional<QString> out = readSnapshot(tool, {});
        const qint64 spent = clock.elapsed();
        QCOMPARE(out.has_value(), hasText);
        if (hasText)
            QCOMPARE(*out, u"done\n"_s);
        QVERIFY2(spent >= atLeast && spent < below, qPrintable(QString::number(spent)));
        verifyNoChildLeft();
        verifyNoGrandchildLeft();
    }

    void childSeesOnlyTheTwoVariables() {
        qputenv("LANTHORN_SECRET", "must not reach the child");
        const std::optional<QString> out = readSnapshot(u"/usr/bin/env"_s, {});
        qunsetenv("LANTHORN_SECRET");
        QVERIFY(out.has_value());
        QStringList lines = out->split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        QCOMPARE(lines, (QStringList{u"LC_ALL=C"_s, u"PATH=/bin:/usr/bin"_s}));
        verifyNoChildLeft();
    }

    void childHasNullStandardInputAndError() {
        if (!QDir(u"/proc/self/fd"_s).exists())
            QSKIP("no /proc on this system");
        const QString tool = script(u"fds"_s, "exec readlink /proc/self/fd/0 /proc/self/fd/2");
        QCOMPARE(readSnapshot(tool, {}), std::optional<QString>(u"/dev/null\n/dev/null\n"_s));
        verifyNoChildLeft();
    }

    void descriptorsOfThisProcessDoNotReachTheChild() {
        // /dev/fd lists the asking process's own descriptors on Linux and on macOS alike.
        if (!QDir(u"/dev/fd"_s).exists())
            QSKIP("no /dev/fd on this system");
        // An inheritable descriptor, as a careless library might leave one.
        const int plain = ::open("/dev/null", O_RDONLY);
        QVERIFY(plain >= 0);
        const int high = ::fcntl(plain, F_DUPFD, 57);
        ::close(plain);
        QVERIFY(high >= 57);
        const QByteArray probe = "/dev/fd/" + QByteArray::number(high);
        const QString tool =
            script(u"leak"_s, "if [ -e " + probe + " ]; then echo leaked; else echo closed; fi");
        const std::optional<QString> out = readSnapshot(tool, {});
        ::close(high);
        QCOMPARE(out, std::optional<QString>(u"closed\n"_s));
        verifyNoChildLeft();
    }
};

QTEST_GUILESS_MAIN(TestCommandRunner)
#include "test_command_runner.moc"
