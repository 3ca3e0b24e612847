/*
 * Checks crontab reading at three levels: the parser on text alone, the call made through a
 * command runner, and the real crontab program. The first two work on strings and a lambda, so
 * they run anywhere. The last installs a table with a wrapper script and reads it back through the
 * same script, so both steps see one temporary spool. It skips itself where the needed rights or
 * programs are missing.
 */
#include "discovery/crontab.h"
#include "sampling/command_runner.h"
#include "support/temp_home.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// A crontab program that works on a spool folder of its own: the real one, run inside a
// private mount namespace with the temporary folder bound over the system's spool.
QString isolatedCrontab(const test::TempHome& home, const QString& spool) {
    // The inner shell takes the first word after its command string as $0 and the rest as "$@", so
    // the spool path arrives as $0 and crontab gets just the caller's arguments. The path goes in
    // unquoted and must hold no spaces or shell characters. Each exec replaces its shell, so the
    // exit code and error text the test reads are those of the last program.
    const QString script =
        u"#!/bin/sh\nexec /usr/bin/unshare -m --propagation private /bin/sh -c "
        "'/bin/mount --bind \"$0\" /var/spool/cron/crontabs && exec /usr/bin/crontab \"$@\"' "_s +
        spool + u" \"$@\"\n"_s;
    const QString path = home.write(u"bin/crontab"_s, script.toUtf8());
    // QProcess starts the script directly, so it needs the execute bit.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestCrontab : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEntriesTitlesAndZones() {
        // Holds five entries among lines that give none: assignments, comments, a blank line and
        // plain words. Order matters, since titles and zones come from the lines above an entry.
        const QString table = u"# m h dom mon dow command\n"
                              "MAILTO=\"me@example.org\"\n"
                              "SHELL = /bin/bash\n"
                              "\n"
                              "# Nightly backup\n"
                              "30 2 * * * /usr/local/bin/backup --all > /dev/null 2>&1\n"
                              "#0 3 * * * /old/job\n"
                              "*/5 * * * * poll % input \\% kept\n"
                              "# not above the next one\n"
                              "\n"
                              "@reboot   start-thing\r\n"
                              "CRON_TZ=Europe/Berlin\n"
                              "TZ=:America/New_York\n"
                              "0 9 * * mon-fri  standup\n"
                              "this is not an entry\n"
                              "  \t# indented comment\n"
                              "\t15 * * * * indented"_s;
        const QList<crontab::Entry> entries = crontab::parse(table);
        QCOMPARE(entries.size(), 5);

        QCOMPARE(entries[0].line, u"30 2 * * * /usr/local/bin/backup --all > /dev/null 2>&1");
        QCOMPARE(entries[0].label, u"Nightly backup"_s);
        QCOMPARE(entries[0].command, u"/usr/local/bin/backup --all > /dev/null 2>&1");
        // Line numbers count from 1 and include comments, assignments and blank lines.
        QCOMPARE(entries[0].lineNumber, 6);
        // CRON_TZ stands further down the table, and an assignment reaches only the entries below
        // it.
        QVERIFY(entries[0].zone.isEmpty());

        // The entry put out of use above it is no title; "%" starts the input.
        QVERIFY(!entries[1].label);
        // The cut is at the first bare "%", and the space before it goes too.
        QCOMPARE(entries[1].command, u"poll");

        // The carriage return is dropped, while the run of spaces inside the line stays.
        QCOMPARE(entries[2].line, u"@reboot   start-thing");
        // A blank line between comment and entry keeps the comment from becoming a title.
        QVERIFY(!entries[2].label);
        QCOMPARE(entries[2].schedule.kind, text::CronSchedule::Kind::reboot);

        // CRON_TZ wins over TZ.
        QCOMPARE(entries[3].zone, QByteArray("Europe/Berlin"));
        QCOMPARE(entries[3].command, u"standup");
        QCOMPARE(entries[4].label, u"indented comment"_s);
        // The line keeps its leading tab, although the entry is still recognised.
        QCOMPARE(entries[4].line, u"\t15 * * * * indented");

        // With no CRON_TZ, TZ gives the zone, less its leading colon. value(0) turns an empty
        // result into a failed comparison instead of an access out of range.
        const auto tzOnly = crontab::parse(u"TZ=:Asia/Tokyo\n0 0 * * * x\n"_s);
        QCOMPARE(tzOnly.value(0).zone, QByteArray("Asia/Tokyo"));
    }

    void commandRunnerSeam_data() {
        QTest::addColumn<bool>("program");
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<int>("entries"); // -1: no table
        // The output here is a valid table, so a result of -1 shows that it was not used.
        QTest::newRow("no crontab program")
            << false << std::optional<QString>(u"* * * * * x"_s) << -1;
        QTest::newRow("no table for the user") << true << std::optional<QString>() << -1;
        // A table without entries is an empty list, which is different from no table at all.
        QTest::newRow("only environment and comments")
            << true << std::optional<QString>(u"# x\nA=b\n"_s) << 0;
        QTest::newRow("two entries")
            << true << std::optional<QString>(u"* * * * * a\n@daily b\n"_s) << 2;
    }
    void commandRunnerSeam() {
        QFETCH(bool, program);
        QFETCH(std::optional<QString>, output);
        QFETCH(int, entries);
        QList<QStringList> calls;
        // Records program and arguments as one list and returns the row's output; an empty
        // optional stands for a failed command.
        const CommandRunner runner = [&](const QString& exe, const QStringList& args) {
            calls.append(QStringList{exe} + args);
            return output;
        };
        const auto exe = program ? std::optional<QString>(u"/usr/bin/crontab"_s) : std::nullopt;
        const auto table = crontab::read(runner, exe);
        QCOMPARE(table ? int(table->size()) : -1, entries);
        QCOMPARE(calls.size(), program ? 1 : 0);
        if (program)
            QCOMPARE(calls.first(), (QStringList{u"/usr/bin/crontab"_s, u"-l"_s}));
    }

    // Debian's own crontab, on a spool folder of the test's own.
    void realCrontab() {
        if (geteuid() != 0 || !QFile::exists(u"/usr/bin/crontab"_s) ||
            !QFile::exists(u"/usr/bin/unshare"_s) || !QFile::exists(u"/var/spool/cron/crontabs"_s))
            QSKIP("needs root, /usr/bin/crontab, unshare and the cron spool folder");
        const test::TempHome home;
        const QString spool = home.mkdir(u"spool"_s);
        const QString exe = isolatedCrontab(home, spool);

        // A trial run comes first, so that a system refusing the mount leads to a skip and not to
        // a failure further down.
        QProcess probe;
        probe.start(exe, {u"-l"_s});
        QVERIFY(probe.waitForFinished(10000));
        // Inside a chroot "/" is no mount point, and unshare cannot make the namespace private.
        const QByteArray refused = probe.readAllStandardError();
        if (refused.contains("mount") || refused.startsWith("unshare:"))
            QSKIP("no private mount namespace here");
        // An empty spool: "no crontab for", which is no table and no failure to report.
        QVERIFY(!crontab::read(readSnapshot, exe));

        const QByteArray table = "CRON_TZ=Asia/Shanghai\n"
                                 "# Say hello\n"
                                 "30 8 * * 1-5 echo hello\n"
                                 "@reboot echo up\n";
        const QString file = home.write(u"table"_s, table);
        QProcess install;
        install.start(exe, {file});
        QVERIFY(install.waitForFinished(10000));
        QCOMPARE(install.exitCode(), 0);
        // The file is named after the user, who is root by the check at the top. Seeing it from
        // outside the namespace shows that the table landed in the temporary folder.
        QVERIFY(QFile::exists(spool + u"/root"_s));

        const auto entries = crontab::read(readSnapshot, exe);
        // Must pass before the lines below dereference the optional.
        QVERIFY(entries);
        QCOMPARE(entries->size(), 2);
        QCOMPARE(entries->at(0).label, u"Say hello"_s);
        QCOMPARE(entries->at(0).line, u"30 8 * * 1-5 echo hello");
        QCOMPARE(entries->at(0).zone, QByteArray("Asia/Shanghai"));
        QCOMPARE(entries->at(1).schedule.kind, text::CronSchedule::Kind::reboot);
    }
};

QTEST_GUILESS_MAIN(TestCrontab)
#include "test_crontab.moc"
