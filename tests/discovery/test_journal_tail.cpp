// A systemd unit's last journal lines: which names are handed to journalctl, the arguments,
// what of its output is shown, and what an empty, failed or oversized answer gives.
#include "discovery/journal_tail.h"
#include "sampling/command_runner.h"
#include "support/user_manager.h"

#include <QUuid>
#include <QtTest>
#include <memory>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

const QString kJournalctl = u"/usr/bin/journalctl"_s;

// Answers every call with a real child's output: `sh -c script`, whatever was asked; the
// calls are kept.
struct StandIn {
    // Held by shared pointer because runner() returns a closure with its own copies: the closure's
    // copy of the pointer still fills the list the test looks at, where a copied list would leave
    // it empty.
    std::shared_ptr<QList<QStringList>> calls = std::make_shared<QList<QStringList>>();
    QString script;

    [[nodiscard]] CommandRunner runner() const {
        return [calls = calls, script = script](const QString& executable,
                                                const QStringList& arguments) {
            // Recorded before the child starts, so a call whose answer is refused is counted too.
            // The executable comes first, then the arguments, which is the form
            // asksForTheUnitsLastLines() compares.
            calls->append(QStringList{executable} + arguments);
            return readSnapshot(u"/bin/sh"_s, {u"-c"_s, script});
        };
    }
};

} // namespace

// QtTest runs the slots in the order declared and pairs a slot X with the table filled by
// X_data(), once per row. The class has no members, so no test leans on what another left behind.
class TestJournalTail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unitNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("service") << u"backup.service"_s << true;
        QTest::newRow("timer") << u"backup.timer"_s << true;
        QTest::newRow("instance") << u"sync@work.service"_s << true;
        QTest::newRow("escaped") << u"home-me\\x2ddocs.service"_s << true;
        QTest::newRow("root slice") << u"-.slice"_s << true;
        // The piece between "@" and the type is empty here, and the piece before "@" is empty in
        // the next row; a name with "@" needs both.
        QTest::newRow("template") << u"sync@.service"_s << false;
        QTest::newRow("no instance name") << u"@work.service"_s << false;
        QTest::newRow("two at signs") << u"a@b@c.service"_s << false;
        QTest::newRow("no type") << u"backup"_s << false;
        QTest::newRow("unknown type") << u"backup.job"_s << false;
        QTest::newRow("type alone") << u".service"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("option") << u"--all"_s << false;
        QTest::newRow("path") << u"../x.service"_s << false;
        QTest::newRow("space") << u"a b.service"_s << false;
        QTest::newRow("glob") << u"*.service"_s << false;
        QTest::newRow("line break") << u"a\n.service"_s << false;
        QTest::newRow("not ASCII") << u"备份.service"_s << false;
        // 247 letters and the 8 characters of ".service" make 255, the longest name accepted; one
        // letter more in the next row gives 256 and is refused.
        QTest::newRow("255 characters") << QString(247, u'a') + u".service"_s << true;
        QTest::newRow("256 characters") << QString(248, u'a') + u".service"_s << false;
    }
    void unitNames() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(journal::isUnitName(name), accepted);
        // A name that is refused never reaches a command.
        StandIn standIn{.script = u"echo line"_s};
        // The script prints a line for whatever is asked, so only the name can turn the outcome
        // from lines to refused.
        const journal::Tail tail = journal::read(standIn.runner(), kJournalctl, name);
        QCOMPARE(standIn.calls->size(), accepted ? 1 : 0);
        QCOMPARE(tail.outcome,
                 accepted ? journal::Tail::Outcome::lines : journal::Tail::Outcome::refused);
    }

    void asksForTheUnitsLastLines() {
        StandIn standIn{.script = u"echo line"_s};
        QVERIFY(journal::read(standIn.runner(), kJournalctl, u"backup.service"_s).outcome ==
                journal::Tail::Outcome::lines);
        // The whole argument list is compared, order included: the unit is an argument of its own
        // right after "--user-unit", and "-n 20" asks for as many lines as journal::lines() keeps.
        const QStringList call{kJournalctl, u"--user-unit"_s, u"backup.service"_s, u"-n"_s,
                               u"20"_s,     u"-o"_s,          u"short-iso"_s};
        QCOMPARE(*standIn.calls, QList<QStringList>{call});
        // Without journalctl nothing is run.
        QCOMPARE(journal::read(standIn.runner(), std::nullopt, u"backup.service"_s).outcome,
                 journal::Tail::Outcome::refused);
        QCOMPARE(standIn.calls->size(), 1);
    }

    void output_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no entries") << u"-- No entries --\n"_s << QStringList();
        QTest::newRow("nothing") << QString() << QStringList();
        QTest::newRow("entries across a boot")
            << u"2027-01-03T08:30:00+0000 vm systemd[812]: Starting backup.service - Backup...\n"
               "-- Boot 3f9c2d0e5b8a4c1f9e7d6b5a4c3b2a19 --\n"
               "2027-01-04T08:30:00+0000 vm backup[901]: copied 12 files\n"_s
            << QStringList{
                   u"2027-01-03T08:30:00+0000 vm systemd[812]: Starting backup.service - Backup..."_s,
                   u"2027-01-04T08:30:00+0000 vm backup[901]: copied 12 files"_s};
        QTest::newRow("older releases' remark")
            << u"-- Logs begin at Mon 2027-01-04 08:00:00 UTC, end at Mon 2027-01-04 09:00:00 "
               "UTC. --\n2027-01-04T08:30:00+0000 vm backup[901]: done\n"_s
            << QStringList{u"2027-01-04T08:30:00+0000 vm backup[901]: done"_s};
        // A message of several lines goes on indented; a dash inside a line is the message's.
        QTest::newRow("continued message")
            << u"2027-01-04T08:30:00+0000 vm backup[901]: first\n"
               "                                            -- second --\r\n"_s
            << QStringList{u"2027-01-04T08:30:00+0000 vm backup[901]: first"_s,
                           u"                                            -- second --"_s};
        // Carriage returns a line ends in are not the message's: a remark stays a remark.
        QTest::newRow("remark ending in two carriage returns")
            << u"-- Boot 3f9c2d0e5b8a4c1f9e7d6b5a4c3b2a19 --\r\r\n2027-01-04T08:30:00+0000 vm x[1]: a\n"_s
            << QStringList{u"2027-01-04T08:30:00+0000 vm x[1]: a"_s};
        QTest::newRow("controls shown")
            << u"2027-01-04T08:30:00+0000 vm backup[901]: \x1b[31mred\x1b[0m \u202eevil\n"_s
            << QStringList{
                   u"2027-01-04T08:30:00+0000 vm backup[901]: ^[[31mred^[[0m <U+202E>evil"_s};
    }
    void output() {
        QFETCH(QString, output);
        QFETCH(QStringList, shown);
        QCOMPARE(journal::lines(output), shown);
    }

    void keepsTheLastLinesCut() {
        QString output;
        for (int i = 1; i <= 30; ++i)
            output +=
                u"2027-01-04T08:%1:00+0000 vm backup[901]: line %2\n"_s.arg(i, 2, 10, QChar(u'0'))
                    .arg(i);
        output += u"2027-01-04T09:00:00+0000 vm backup[901]: "_s + QString(2000, u'x') + u'\n';
        const QStringList shown = journal::lines(output);
        QCOMPARE(shown.size(), 20);
        QVERIFY(shown.first().endsWith(u"line 12"));
        QCOMPARE(shown.last().size(), 501);
        QVERIFY(shown.last().endsWith(u'…'));
    }

    // Real children through the command runner: its output cap and its exit check hold for
    // the journal too.
    void answers_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<journal::Tail::Outcome>("outcome");
        QTest::addColumn<int>("lines");
        // The shell's printf repeats its format for each argument, giving three lines; the boot
        // remark goes and two are left.
        QTest::newRow("lines") << u"printf '%s\\n' '-- Boot 1 --' 'a' 'b'"_s
                               << journal::Tail::Outcome::lines << 2;
        QTest::newRow("no entries")
            << u"echo '-- No entries --'"_s << journal::Tail::Outcome::empty << 0;
        QTest::newRow("failed") << u"echo 'Failed to open journal' ; exit 1"_s
                                << journal::Tail::Outcome::refused << 0;
        // The zero bytes become letters so that size is the only thing wrong with the output. It
        // is refused whole rather than shown cut.
        QTest::newRow("more than the cap") << u"head -c 6000000 /dev/zero | tr '\\0' 'x'"_s
                                           << journal::Tail::Outcome::refused << 0;
        // Octal 377 is the byte 0xFF, which UTF-8 never contains; that one byte refuses the whole
        // answer.
        QTest::newRow("not text") << u"printf 'a\\377b\\n'"_s << journal::Tail::Outcome::refused
                                  << 0;
    }
    void answers() {
        QFETCH(QString, script);
        QFETCH(journal::Tail::Outcome, outcome);
        QFETCH(int, lines);
        StandIn standIn{.script = script};
        const journal::Tail tail = journal::read(standIn.runner(), kJournalctl, u"a.service"_s);
        QCOMPARE(tail.outcome, outcome);
        QCOMPARE(tail.lines.size(), lines);
    }

    // A real journal: a user manager of the test's own logs to a journald of its own, and
    // the real journalctl reads it from inside their namespace.
    void realJournalOfAFailedRun() {
        const std::optional<QString> program = journal::program();
        if (!program)
            QSKIP("journalctl is not installed");
        test::UserManager m({.journal = true});
        m.writeUnit(u"backup.service"_s,
                    "[Unit]\nDescription=Nightly backup\n"
                    "[Service]\nType=oneshot\nExecStart=/bin/sh -c 'exit 3'\n");
        m.writeUnit(u"idle.service"_s, "[Service]\nExecStart=/bin/true\n");
        if (!m.start())
            QSKIP(qPrintable(m.why()));
        // The start itself fails because the command exits with 3; its result is left aside and
        // the unit's state is awaited instead.
        m.systemctl({u"start"_s, u"backup.service"_s});
        QVERIFY(m.waitFor(u"backup.service"_s, u"ActiveState"_s, u"failed"_s));
        // Holds the manager by reference, so it must not outlive m.
        const CommandRunner inside = [&m](const QString& executable, const QStringList& arguments) {
            return readSnapshot(u"/usr/bin/nsenter"_s, m.inside(executable, arguments));
        };
        journal::Tail tail;
        // journald may store the last line after the unit has already turned failed, so the
        // journal is read again until it appears, for up to 10 seconds. The comma expression
        // assigns tail on each try, which leaves the successful reading for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(
            (tail = journal::read(inside, program, u"backup.service"_s),
             tail.lines.join(u'\n').contains(u"Failed with result 'exit-code'")),
            10000);
        QCOMPARE(tail.outcome, journal::Tail::Outcome::lines);
        QVERIFY(tail.lines.size() <= 20);
        QVERIFY(tail.lines.join(u'\n').contains(u"status=3"));
        for (const QString& line : tail.lines)
            QVERIFY2(!line.startsWith(u"-- "), qPrintable(line));
        // A unit that never ran has nothing in it.
        QCOMPARE(journal::read(inside, program, u"idle.service"_s).outcome,
                 journal::Tail::Outcome::empty);
    }

    // This machine's own journalctl, asked through the system's command runner for a unit
    // no one has: it accepts the arguments and says there is nothing.
    void realJournalctlForAUnitWithoutEntries() {
        const std::optional<QString> program = journal::program();
        if (!program)
            QSKIP("journalctl is not installed");
        // Id128 writes the identifier as 32 hexadecimal digits without braces or dashes, so the
        // name is 14 + 32 + 8 = 54 characters and passes isUnitName(); a refused name would give
        // refused, not empty.
        const QString unit =
            u"lanthorn-test-"_s + QUuid::createUuid().toString(QUuid::Id128) + u".service"_s;
        const journal::Tail tail = journal::read(&readSnapshot, program, unit);
        QCOMPARE(tail.outcome, journal::Tail::Outcome::empty);
    }
};

QTEST_GUILESS_MAIN(TestJournalTail)
#include "test_journal_tail.moc"
