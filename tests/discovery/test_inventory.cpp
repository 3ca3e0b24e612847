/*
 * Runs inventory::scan on temporary home folders filled with launch agent property lists and Codex
 * automation files, and checks the jobs, warnings and refused files it returns. Scripted output
 * takes the place of launchctl and ps, so no test depends on what runs on the machine. Tests write
 * their files first, then script the commands, then scan. When there are agents to sample, a scan
 * asks for a listing, then ps, then a second listing, which is why scripts hold two listings.
 * Helpers build the inputs and flatten jobs into text for comparison.
 */
#include "discovery/inventory.h"

#include "sampling/scripted_commands.h"
#include "support/fact_names.h"
#include "support/temp_home.h"
#include "text/locale_text.h"

#include <QtTest>

#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// Both folders are relative to the home folder and end in a slash, so that a file name can be
// appended directly.
const QString kAgents = u"Library/LaunchAgents/"_s;
const QString kCodex = u".codex/automations/"_s;

const Warning kListingMissing = Warning::listingMissing;
const Warning kChanged = Warning::stateChanged;
const Warning kDuplicate = Warning::agentDuplicate;
const Warning kAgentUnreadable = Warning::agentUnreadable;
const Warning kCodexUnreadable = Warning::codexUnreadable;
const Warning kBadName = Warning::badEntryName;

// Expected last column of describe(), in the spelling of test::noteName().
const QString kPending = u"pending"_s;
const QString kConflictNote = u"conflict"_s;
const QString kMeasured = u"measured"_s;
const QString kIdle = u"idle"_s;
const QString kUnloaded = u"unloaded"_s;

// Both arguments go in as they are: the label must need no XML escaping, and extra must be
// complete key and value elements for the top-level dict.
QByteArray plist(const QString& label, const QByteArray& extra = {}) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>Label</key><string>" +
           label.toUtf8() + "</string>" + extra + "</dict></plist>\n";
}

// The smallest automation these tests expect to be accepted. Other tests get refused ones by
// changing the status or writing another version. Id and name are not escaped, so they must hold
// no quotes or backslashes.
QByteArray automation(const QString& id, const QString& name) {
    return "version = 1\nid = \"" + id.toUtf8() + "\"\nname = \"" + name.toUtf8() +
           "\"\nstatus = \"ACTIVE\"\nrrule = \"FREQ=DAILY;BYHOUR=9;BYMINUTE=30\"\n";
}

// Rows are written with spaces for legibility and each space becomes a tab: "42 0 local.a" gives
// three columns. A label containing a space would be split, so such labels need a listing built by
// hand.
QString listing(const QStringList& rows) {
    QString out = u"PID\tStatus\tLabel\n"_s;
    for (const QString& row : rows)
        out += QString(row).replace(u' ', u'\t') + u'\n';
    return out;
}

// A missing value shows as "-", which keeps "unknown" apart from "no" and from 0. The choice is
// made at compile time because QString::number() does not accept a QString. Doubles use its
// default format, so 1.0 shows as "1".
template <typename T> QString shown(const std::optional<T>& value) {
    if (!value)
        return u"-"_s;
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, bool>)
        return *value ? u"yes"_s : u"no"_s;
    else
        return QString::number(*value);
}

/// One line per job, in result order, with every field; paths relative to home.
QStringList describe(const QList<Job>& jobs, const QString& home) {
    QStringList out;
    for (const Job& j : jobs) {
        // Works on a copy and swaps the home path for "~", as the temporary folder has a different
        // name on each run.
        const auto relative = [&](const std::optional<QString>& p) {
            return p ? QString(*p).replace(home + u'/', u"~/"_s) : u"-"_s;
        };
        out.append(QStringList{j.id, j.title, sourceName(j.source), shown(j.active), shown(j.pid),
                               shown(j.cpu), shown(j.rssBytes), j.schedule, relative(j.file),
                               relative(j.folder), test::noteName(j.note)}
                       .join(u" | "_s));
    }
    return out;
}

QStringList ids(const QList<Job>& jobs) {
    QStringList out;
    for (const Job& j : jobs)
        out.append(j.id);
    return out;
}

// The second column of the scripted ps rows, asked for at run time because the tests may run under
// any account.
QString uid() {
    return QString::number(::getuid());
}

} // namespace

class TestInventory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test. Fixing the locale keeps results that depend
    // on it the same on every machine.
    void initTestCase() { text::setUserLocale("en_US"); }

    void neitherFolderExists() {
        test::TempHome home;
        test::ScriptedCommands commands;
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QVERIFY(result.jobs.isEmpty());
        // A missing folder is an ordinary state and not worth a warning.
        QVERIFY(result.warnings.isEmpty());
        QVERIFY(commands.calls().isEmpty());
    }

    void onlyCodexRunsNoCommand() {
        test::TempHome home;
        home.write(kCodex + u"daily/automation.toml"_s, automation(u"daily"_s, u"Daily"_s));
        // The agents folder exists but is empty: it takes an agent to sample, not just the folder,
        // before launchctl is run.
        home.mkdir(u"Library/LaunchAgents"_s);
        test::ScriptedCommands commands;
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QCOMPARE(ids(result.jobs), QStringList{u"codex:daily"_s});
        QCOMPARE(result.jobs.first().source, Source::codex);
        QVERIFY(result.warnings.isEmpty());
        QVERIFY(commands.calls().isEmpty());
    }

    void launchAgentsJoinTheirSampling() {
        test::TempHome home;
        home.mkdir(u"Projects/site"_s);
        home.write(kAgents + u"a.plist"_s,
                   plist(u"local.a"_s, "<key>StartInterval</key><integer>300</integer>"
                                       "<key>WorkingDirectory</key><string>" +
                                           home.file(u"Projects/site"_s).toUtf8() + "</string>"));
        home.write(kAgents + u"b.plist"_s, plist(u"local.b"_s));
        home.write(kAgents + u"c.plist"_s, plist(u"local.c"_s));
        home.write(kAgents + u"d.plist"_s, plist(u"local.d"_s));
        // d restarts during the sampling; c is not loaded.
        test::ScriptedCommands commands(
            {listing({u"42 0 local.a"_s, u"- 0 local.b"_s, u"50 0 local.d"_s}),
             listing({u"42 0 local.a"_s, u"- 0 local.b"_s, u"51 0 local.d"_s})},
            u"42 "_s + uid() + u" 2.5 2048\n"_s);

        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        const QString prefix = u"~/Library/LaunchAgents/"_s;
        // For a, 300 seconds become 5 minutes and the 2048 from ps, times 1024, becomes 2097152
        // bytes. b is listed with "-" as its process, so it is active but idle, with no readings.
        // c is in neither listing and counts as not active. d changes from process 50 to 51, so
        // even its active state is left open.
        QCOMPARE(
            describe(result.jobs, home.path()),
            (QStringList{
                u"launch:local.a | local.a | LaunchAgent | yes | 42 | 2.5 | 2097152 | "
                "每 5 分钟 | "_s +
                    prefix + u"a.plist | ~/Projects/site | "_s + kMeasured,
                u"launch:local.b | local.b | LaunchAgent | yes | - | - | - | 触发方式待核对 | "_s +
                    prefix + u"b.plist | - | "_s + kIdle,
                u"launch:local.c | local.c | LaunchAgent | no | - | - | - | 触发方式待核对 | "_s +
                    prefix + u"c.plist | - | "_s + kUnloaded,
                u"launch:local.d | local.d | LaunchAgent | - | - | - | - | 触发方式待核对 | "_s +
                    prefix + u"d.plist | - | "_s + kPending,
            }));
        QCOMPARE(result.warnings, Warnings{kChanged});
        // The listings must enclose ps: only by comparing the process numbers before and after can
        // the scan tell that a reading may belong to a process that has gone.
        QCOMPARE(commands.programs(), (QStringList{u"launchctl"_s, u"ps"_s, u"launchctl"_s}));
    }

    void firstListingFailingLeavesEveryAgentPending() {
        test::TempHome home;
        home.write(kAgents + u"a.plist"_s, plist(u"local.a"_s));
        home.write(kAgents + u"b.plist"_s, plist(u"local.b"_s));
        // An empty optional makes the first listing fail.
        test::ScriptedCommands commands({std::nullopt});
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QCOMPARE(result.jobs.size(), 2);
        for (const Job& job : result.jobs) {
            // Unknown, not false: without a listing nothing can be said about whether the agent is
            // loaded.
            QCOMPARE(job.active, std::nullopt);
            QCOMPARE(job.pid, std::nullopt);
            QCOMPARE(job.note, Note::loadPending);
        }
        QCOMPARE(result.warnings, Warnings{kListingMissing});
        // After the failed listing, neither ps nor a second listing is tried.
        QCOMPARE(commands.programs(), QStringList{u"launchctl"_s});
    }

    void duplicatedLabelsAreOneConflictAndNotSampled() {
        test::TempHome home;
        home.mkdir(u"Projects/site"_s);
        // Two of the three twins share this folder, yet the merged job must show none.
        const QByteArray folder = "<key>WorkingDirectory</key><string>" +
                                  home.file(u"Projects/site"_s).toUtf8() + "</string>";
        home.write(kAgents + u"one.plist"_s, plist(u"local.twin"_s, folder));
        home.write(kAgents + u"two.plist"_s, plist(u"local.twin"_s, folder));
        home.write(kAgents + u"three.plist"_s, plist(u"local.twin"_s));
        home.write(kAgents + u"z.plist"_s, plist(u"local.single"_s));
        // The twin even has a process of its own: it must still get no reading.
        const QString both = listing({u"42 0 local.twin"_s, u"43 0 local.single"_s});
        test::ScriptedCommands commands({both, both},
                                        u"42 "_s + uid() + u" 9 9\n43 "_s + uid() + u" 1 1\n"_s);
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        // Three files with one label collapse into a single job, with no file, folder, state or
        // reading, since none of the three can be preferred. The single agent is sampled as usual:
        // its 1 from ps becomes 1024 bytes.
        QCOMPARE(
            describe(result.jobs, home.path()),
            (QStringList{
                u"launch:local.single | local.single | LaunchAgent | yes | 43 | 1 | 1024 | "
                "触发方式待核对 | ~/Library/LaunchAgents/z.plist | - | "_s +
                    kMeasured,
                u"launch:local.twin | local.twin | LaunchAgent | - | - | - | - | 配置冲突 | - | "
                "- | "_s +
                    kConflictNote,
            }));
        // One warning covers all three files.
        QCOMPARE(result.warnings, Warnings{kDuplicate});
        QCOMPARE(commands.calls().at(1).first(), u"/bin/ps"_s);
    }

    void everyLabelDuplicatedRunsNothing() {
        test::TempHome home;
        home.write(kAgents + u"one.plist"_s, plist(u"local.twin"_s));
        home.write(kAgents + u"two.plist"_s, plist(u"local.twin"_s));
        // Nothing is scripted, because with every label in conflict no agent is left to sample.
        // The conflict still shows up as a job.
        test::ScriptedCommands commands;
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QCOMPARE(ids(result.jobs), QStringList{u"launch:local.twin"_s});
        QCOMPARE(result.jobs.first().schedule, u"配置冲突"_s);
        QVERIFY(commands.calls().isEmpty());
    }

    void order_data() {
        QTest::addColumn<QStringList>("codex");  // automation names (ids c0, c1, ...)
        QTest::addColumn<QStringList>("agents"); // labels
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("same title in both sources: Codex first")
            << QStringList{u"Sync"_s} << QStringList{u"Sync"_s}
            << QStringList{u"codex:c0"_s, u"launch:Sync"_s};
        // Digits compare as numbers. Compared by character, "backup 10" would come first, and so
        // it would if Codex jobs were simply put before agents.
        QTest::newRow("9 before 10") << QStringList{u"backup 10"_s} << QStringList{u"backup 9"_s}
                                     << QStringList{u"launch:backup 9"_s, u"codex:c0"_s};
        // By character code "B" (66) would come before "a" (97).
        QTest::newRow("lower-case a before upper-case B")
            << QStringList{u"Beta"_s} << QStringList{u"alpha"_s}
            << QStringList{u"launch:alpha"_s, u"codex:c0"_s};
        // The jobs form one sorted list, not one block for each source. The agents are also given
        // out of order, so the order of their files cannot produce the expected result.
        QTest::newRow("both sources interleaved")
            << QStringList{u"b 2"_s, u"d 4"_s} << QStringList{u"c 3"_s, u"a 1"_s, u"e 5"_s}
            << QStringList{u"launch:a 1"_s, u"codex:c0"_s, u"launch:c 3"_s, u"codex:c1"_s,
                           u"launch:e 5"_s};
        // With case ignored the two titles are equal, and c0 comes before c1.
        QTest::newRow("titles equal but for case are ordered by id")
            << QStringList{u"Report"_s, u"report"_s} << QStringList()
            << QStringList{u"codex:c0"_s, u"codex:c1"_s};
    }

    void order() {
        QFETCH(QStringList, codex);
        QFETCH(QStringList, agents);
        QFETCH(QStringList, expected);

        test::TempHome home;
        for (qsizetype i = 0; i < codex.size(); ++i) {
            // The position in the row gives the id, which is how "codex:c1" in the expected column
            // refers to the second name.
            const QString id = u"c"_s + QString::number(i);
            home.write(kCodex + id + u"/automation.toml"_s, automation(id, codex[i]));
        }
        for (qsizetype i = 0; i < agents.size(); ++i)
            home.write(kAgents + u"agent"_s + QString::number(i) + u".plist"_s, plist(agents[i]));
        // Built by hand because the labels contain spaces, which listing() would turn into tabs.
        QString out = u"PID\tStatus\tLabel\n"_s;
        for (const QString& label : agents)
            out += u"-\t0\t"_s + label + u'\n';
        // The same listing twice, so that no agent seems to change during the sampling.
        test::ScriptedCommands commands({out, out});
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QCOMPARE(ids(result.jobs), expected);
    }

    void warningsAreDistinct() {
        test::TempHome home;
        // The same bad name in both folders, plus one unreadable file in each.
        home.write(kCodex + u"bad\u0001name"_s, "x");
        // Apart from its name this is a valid agent, so the empty job list shows that the name
        // alone keeps it out.
        home.write(kAgents + u"bad\u0001name.plist"_s, plist(u"x"_s));
        home.write(kCodex + u"broken/automation.toml"_s, "version = 2\n");
        home.write(kAgents + u"broken.plist"_s, "not a property list");
        test::ScriptedCommands commands;
        const inventory::Result result = inventory::scan(home.path(), commands.runner());
        QVERIFY(result.jobs.isEmpty());
        // The bad name occurs in both folders but is warned about once.
        QCOMPARE(result.warnings, (Warnings{kBadName, kAgentUnreadable, kCodexUnreadable}));
        // Both files are named, the agents' first, so the banner offers them.
        QCOMPARE(result.refused,
                 (QList<RefusedFile>{{u"broken.plist"_s, Refusal::unparsable},
                                     {u"broken/automation.toml"_s, Refusal::unsupported}}));
    }

    // Files read side by side give the same scan as one after another: every field of every
    // job, and the warnings. The folders hold refusals of every kind, canonically equal labels
    // (the first spelling wins) and more large files than the budget takes, so a file charged
    // out of listing order would change which ones are read.
    void parallelReadingMatchesOneAfterAnother() {
        test::TempHome home;
        const auto padded = [](int bytes) { return QByteArray(bytes, 'x'); };
        for (int i = 0; i < 60; ++i) {
            const QString name = kAgents + u"agent%1.plist"_s.arg(i, 2, 10, QChar(u'0'));
            const QString label = u"com.test.agent%1"_s.arg(i);
            // This test comes first, so 10 and 40 are broken files although they also match the
            // next one. That leaves 18 large files, from 1 to 58.
            if (i % 10 == 0) {
                home.write(name, "not a property list");
            } else if (i % 3 == 1) {
                // Padding grows with the index, from 451,000 bytes for file 1 to 508,000 for file
                // 58, and adds up to 8,640,000. The files stay valid, so only their size can keep
                // them out.
                const QByteArray pad =
                    "<key>Comment</key><string>" + padded(450'000 + i * 1'000) + "</string>";
                home.write(name, plist(label, pad));
            } else {
                const QByteArray dir = "<key>WorkingDirectory</key><string>" +
                                       home.file(u"projects/p%1"_s.arg(i % 4)).toUtf8() +
                                       "</string><key>StartInterval</key><integer>" +
                                       QByteArray::number(60 * i) + "</integer>";
                home.write(name, plist(label, dir));
            }
        }
        // Agents point at p0 to p3 but just these two exist, so the comparison covers working
        // folders that are there and ones that are missing.
        home.mkdir(u"projects/p0"_s);
        home.mkdir(u"projects/p2"_s);
        // Replaces two files from the loop. The labels look alike but differ in code points: one
        // has a single accented letter, the other an "e" followed by a combining accent.
        home.write(kAgents + u"agent11.plist"_s, plist(u"dup.caf\u00e9"_s));
        home.write(kAgents + u"agent12.plist"_s, plist(u"dup.cafe\u0301"_s));
        // Three entries that are not a plain file of their own: a pipe, a symbolic link and a
        // second hard link. Opening a pipe for reading normally blocks until a writer appears, and
        // none ever does here.
        home.fifo(kAgents + u"agent05x.plist"_s);
        home.symlink(home.file(kAgents + u"agent02.plist"_s), kAgents + u"agent07x.plist"_s);
        home.hardlink(kAgents + u"agent08.plist"_s, kAgents + u"agent08x.plist"_s);
        for (int i = 0; i < 40; ++i) {
            const QString id = u"auto-%1"_s.arg(i, 2, 10, QChar(u'0'));
            const QString file = kCodex + id + u"/automation.toml"_s;
            // The order of the tests decides where they overlap: 21 gets the unsupported version
            // although it also divides by 3, and 15 is a large file although it also divides by 5.
            // The unknown status is left to 5, 10, 20 and 25.
            if (i % 7 == 0)
                home.write(file, "version = 2\n");
            else if (i % 3 == 0)
                home.write(file, padded(400'000 + i * 2'000));
            else if (i % 5 == 0)
                home.write(
                    file,
                    QByteArray(automation(id, u"任务 "_s + id)).replace("ACTIVE", "SOMETIMES"));
            else
                home.write(file, automation(id, u"任务 "_s + id));
        }
        // Covers an agent without a process, one with a process that ps also reports, and a label
        // that is in conflict.
        const QString listed = listing(
            {u"- 0 com.test.agent2"_s, u"412 0 com.test.agent3"_s, u"- 78 dup.caf\u00e9"_s});
        const QString ps = u"412 "_s + uid() + u" 1.5 2048\n"_s;

        // Each scan gets a script of its own with the same content, so that both start from the
        // first listing.
        test::ScriptedCommands first({listed, listed}, ps);
        // The last argument is the number of workers; the run with one is the reference for the
        // run with four.
        const inventory::Result alone = inventory::scan(home.path(), first.runner(), 1);
        test::ScriptedCommands second({listed, listed}, ps);
        const inventory::Result shared = inventory::scan(home.path(), second.runner(), 4);

        QCOMPARE(describe(shared.jobs, home.path()), describe(alone.jobs, home.path()));
        QCOMPARE(shared.warnings, alone.warnings);
        // The sizes must match before the loop uses one index for both lists. Order counts as well
        // as content.
        QCOMPARE(shared.refused.size(), alone.refused.size());
        for (qsizetype i = 0; i < alone.refused.size(); ++i) {
            QCOMPARE(shared.refused[i].file, alone.refused[i].file);
            QCOMPARE(shared.refused[i].reason, alone.refused[i].reason);
        }
        // The layout did what it is for: the budget ran out and refusals were met.
        QVERIFY(alone.warnings.contains(kAgentUnreadable));
        QVERIFY(alone.warnings.contains(kCodexUnreadable));
        QVERIFY(alone.warnings.contains(kDuplicate));
        QVERIFY(ids(alone.jobs).contains(u"launch:com.test.agent1"_s));
        // Files up to 55 hold 8,132,000 bytes of padding and still fit. What is then left is too
        // little for 58, but enough for the small file 59, so one file refused for its size does
        // not end the reading.
        QVERIFY(ids(alone.jobs).contains(u"launch:com.test.agent55"_s));
        QVERIFY(!ids(alone.jobs).contains(u"launch:com.test.agent58"_s));
        QVERIFY(ids(alone.jobs).contains(u"launch:com.test.agent59"_s));
    }
};

QTEST_GUILESS_MAIN(TestInventory)
#include "test_inventory.moc"
