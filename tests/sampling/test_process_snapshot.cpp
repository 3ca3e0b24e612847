#include "sampling/process_snapshot.h"

#include "sampling/command_runner.h"
#include "sampling/scripted_commands.h"
#include "support/fact_names.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

using Answer = std::optional<QString>;

const QString kListingMissing = test::warningName(Warning::listingMissing);
const QString kUsageMissing = test::warningName(Warning::usageMissing);
const QString kSecondMissing = test::warningName(Warning::secondListingMissing);
const QString kChanged = test::warningName(Warning::stateChanged);

/// One line per entry, sorted: "label loaded|unloaded pid=… cpu=… rss=… note".
QStringList describe(const ProcessSnapshot& snapshot) {
    QStringList out;
    for (auto it = snapshot.entries.cbegin(); it != snapshot.entries.cend(); ++it) {
        const ProcessSnapshot::Entry& e = it.value();
        QString line = it.key() + (e.loaded ? u" loaded"_s : u" unloaded"_s);
        if (e.pid)
            line += u" pid="_s + QString::number(*e.pid);
        if (e.cpu)
            line += u" cpu="_s + QString::number(*e.cpu);
        if (e.rss)
            line += u" rss="_s + QString::number(*e.rss);
        line += u' ' + test::noteName(e.note);
        out.append(line);
    }
    out.sort();
    return out;
}

QStringList sorted(const Warnings& warnings) {
    QStringList out;
    for (const Warning w : warnings)
        out.append(test::warningName(w));
    out.sort();
    return out;
}

/// A listing from "pid status label" rows joined by tabs, under the real header.
QString listing(const QStringList& rows) {
    QString out = u"PID\tStatus\tLabel\n"_s;
    for (const QString& row : rows)
        out += QString(row).replace(u' ', u'\t') + u'\n';
    return out;
}

QString uid() {
    return QString::number(::getuid());
}

QSet<QString> labelSet(const QStringList& labels) {
    return {labels.cbegin(), labels.cend()};
}

} // namespace

class TestProcessSnapshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseListing_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qsizetype>("size");

        QTest::newRow("header only") << u"PID\tStatus\tLabel\n"_s << true << qsizetype(0);
        QTest::newRow("blank lines are dropped")
            << u"\n\nPID\tStatus\tLabel\n\n-\t0\ta\n\n42\t-9\tb"_s << true << qsizetype(2);
        QTest::newRow("signed status")
            << listing({u"- +3 a"_s, u"- -15 b"_s}) << true << qsizetype(2);
        QTest::newRow("empty output") << QString() << false << qsizetype(0);
        QTest::newRow("header with spaces")
            << u"PID Status Label\n-\t0\ta\n"_s << false << qsizetype(0);
        QTest::newRow("header with a carriage return")
            << u"PID\tStatus\tLabel\r\n-\t0\ta\r\n"_s << false << qsizetype(0);
        QTest::newRow("header missing") << u"-\t0\ta\n"_s << false << qsizetype(0);
        QTest::newRow("a line of two fields")
            << listing({u"- 0 a"_s, u"- b"_s}) << false << qsizetype(0);
        QTest::newRow("a line of four fields") << listing({u"- 0 a x"_s}) << false << qsizetype(0);
        QTest::newRow("an empty status")
            << u"PID\tStatus\tLabel\n-\t\ta\n"_s << false << qsizetype(0);
        QTest::newRow("a status that is not a number")
            << listing({u"- x a"_s}) << false << qsizetype(0);
        QTest::newRow("a status with a space")
            << u"PID\tStatus\tLabel\n-\t 0\ta\n"_s << false << qsizetype(0);
        QTest::newRow("a status beyond 64 bits")
            << listing({u"- 9223372036854775808 a"_s}) << false << qsizetype(0);
        QTest::newRow("an empty label")
            << u"PID\tStatus\tLabel\n-\t0\t\n"_s << false << qsizetype(0);
        QTest::newRow("a repeated label")
            << listing({u"- 0 a"_s, u"42 0 a"_s}) << false << qsizetype(0);
        QTest::newRow("a label repeated in another normal form")
            << listing({u"- 0 caf\u00e9"_s, u"- 0 cafe\u0301"_s}) << false << qsizetype(0);
        QTest::newRow("pid zero") << listing({u"0 0 a"_s}) << false << qsizetype(0);
        QTest::newRow("negative pid") << listing({u"-5 0 a"_s}) << false << qsizetype(0);
        // Only the status may carry a sign.
        QTest::newRow("pid with a plus sign") << listing({u"+5368 0 a"_s}) << false << qsizetype(0);
        QTest::newRow("a byte-order mark before the header")
            << u"\uFEFFPID\tStatus\tLabel\n"_s << false << qsizetype(0);
        QTest::newRow("empty pid") << u"PID\tStatus\tLabel\n\t0\ta\n"_s << false << qsizetype(0);
        QTest::newRow("pid in hexadecimal") << listing({u"0x2a 0 a"_s}) << false << qsizetype(0);
        QTest::newRow("pid in other digits")
            << listing({u"\u0664\u0662 0 a"_s}) << false << qsizetype(0);
    }

    void parseListing() {
        QFETCH(QString, output);
        QFETCH(bool, accepted);
        QFETCH(qsizetype, size);
        const auto parsed = ProcessSnapshot::parseListing(output);
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(parsed->size(), size);
    }

    void parsesARealCaptureWhole() {
        const QString shared = test::sharedFixtures();
        if (shared.isEmpty())
            QSKIP("LANTHORN_SHARED is not set");
        const QDir folder(shared + u"/launchctl"_s);
        const QStringList files = folder.entryList({u"*.txt"_s}, QDir::Files);
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            QFile f(folder.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            const auto parsed = ProcessSnapshot::parseListing(text);
            QVERIFY2(parsed.has_value(), qPrintable(name));
            QCOMPARE(parsed->size(), text.count(u'\n') - 1);
        }

        QFile f(folder.filePath(u"jarvis08_TIL__LaunchAgents.md__launchctl-list-macos.txt"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString capture = QString::fromUtf8(f.readAll());
        const auto parsed = ProcessSnapshot::parseListing(capture);
        QVERIFY(parsed.has_value());
        QCOMPARE(parsed->value(u"com.apple.trustd.agent"_s), 330);
        QCOMPARE(parsed->value(u"com.apple.MailServiceAgent"_s, -1), 0);

        test::ScriptedCommands commands({capture, capture}, u"330 "_s + uid() + u" 1.5 4096\n"_s);
        Warnings warnings;
        const ProcessSnapshot snapshot(
            {u"com.apple.trustd.agent"_s, u"com.apple.MailServiceAgent"_s, u"local.mine"_s},
            commands.runner(), warnings);
        QCOMPARE(
            describe(snapshot),
            (QStringList{u"com.apple.MailServiceAgent loaded idle"_s,
                         u"com.apple.trustd.agent loaded pid=330 cpu=1.5 rss=4194304 measured"_s,
                         u"local.mine unloaded unloaded"_s}));
        QVERIFY(warnings.isEmpty());
        QCOMPARE(commands.programs(), (QStringList{u"launchctl"_s, u"ps"_s, u"launchctl"_s}));
    }

    void lastExit_data() {
        QTest::addColumn<Answer>("first");
        QTest::addColumn<Answer>("second");
        QTest::addColumn<QString>("exits"); // "label=status" or "label=none", sorted
        const QString me = uid();
        QTest::newRow("idle, a normal exit and a signal")
            << Answer(listing({u"- 0 a"_s, u"- -9 b"_s, u"- 78 c"_s})) << Answer()
            << u"a=0 b=-9 c=78"_s;
        QTest::newRow("running: the closing listing's status")
            << Answer(listing({u"42 1 a"_s})) << Answer(listing({u"42 -15 a"_s})) << u"a=-15"_s;
        QTest::newRow("explicit plus sign")
            << Answer(listing({u"- +2 a"_s})) << Answer() << u"a=2"_s;
        QTest::newRow("not loaded: no status")
            << Answer(listing({u"- 1 other"_s})) << Answer() << u"a=none"_s;
    }

    void lastExit() {
        QFETCH(Answer, first);
        QFETCH(Answer, second);
        QFETCH(QString, exits);
        test::ScriptedCommands commands({first, second.value_or(first.value_or(QString()))},
                                        u"42 "_s + uid() + u" 1 1\n"_s);
        Warnings warnings;
        QSet<QString> labels;
        for (const QStringView pair : QStringView(exits).tokenize(u' '))
            labels.insert(pair.first(pair.indexOf(u'=')).toString());
        const ProcessSnapshot snapshot(labels, commands.runner(), warnings);
        QVERIFY(warnings.isEmpty());
        QStringList got;
        for (auto it = snapshot.entries.cbegin(); it != snapshot.entries.cend(); ++it)
            got.append(it.key() + u'=' +
                       (it->lastExit ? QString::number(*it->lastExit) : u"none"_s));
        got.sort();
        QCOMPARE(got.join(u' '), exits);
    }

    void sampling_data() {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<Answer>("first");
        QTest::addColumn<Answer>("ps");
        QTest::addColumn<Answer>("second");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QStringList>("programs");

        const QStringList listed{u"launchctl"_s};
        const QStringList all{u"launchctl"_s, u"ps"_s, u"launchctl"_s};
        const QString me = uid();
        const QString other = QString::number(::getuid() + 1);
        const Answer withA42 = listing({u"42 0 a"_s});

        QTest::newRow("no labels: nothing is run")
            << QStringList() << withA42 << Answer(u""_s) << withA42 << QStringList()
            << QStringList() << QStringList();
        QTest::newRow("first listing missing")
            << QStringList{u"a"_s} << Answer() << Answer() << Answer() << QStringList()
            << QStringList{kListingMissing} << listed;
        QTest::newRow("header with spaces refuses the listing")
            << QStringList{u"a"_s} << Answer(u"PID Status Label\n42\t0\ta\n"_s) << Answer()
            << Answer() << QStringList() << QStringList{kListingMissing} << listed;
        QTest::newRow("a two-field line refuses the listing")
            << QStringList{u"a"_s} << Answer(listing({u"42 0 a"_s, u"- b"_s})) << Answer()
            << Answer() << QStringList() << QStringList{kListingMissing} << listed;
        QTest::newRow("dash in both listings without ps")
            << QStringList{u"a"_s} << Answer(listing({u"- 0 a"_s})) << Answer() << Answer()
            << QStringList{u"a loaded idle"_s} << QStringList() << listed;
        QTest::newRow("dash in both listings with ps for another label")
            << QStringList{u"a"_s, u"b"_s} << Answer(listing({u"- 0 a"_s, u"7 0 b"_s}))
            << Answer(u"7 "_s + me + u" 0.0 100\n"_s) << Answer(listing({u"- 0 a"_s, u"7 0 b"_s}))
            << QStringList{u"a loaded idle"_s, u"b loaded pid=7 cpu=0 rss=102400 measured"_s}
            << QStringList() << all;
        QTest::newRow("a process outside the label set does not start ps")
            << QStringList{u"a"_s} << Answer(listing({u"- 0 a"_s, u"9 0 other"_s})) << Answer()
            << Answer() << QStringList{u"a loaded idle"_s} << QStringList() << listed;
        QTest::newRow("not listed at all")
            << QStringList{u"a"_s} << Answer(listing({u"9 0 other"_s})) << Answer() << Answer()
            << QStringList{u"a unloaded unloaded"_s} << QStringList() << listed;
        QTest::newRow("measured: rss 2048 KiB is 2,097,152 bytes")
            << QStringList{u"a"_s} << withA42 << Answer(u"  42 "_s + me + u"   3.5  2048\n"_s)
            << withA42 << QStringList{u"a loaded pid=42 cpu=3.5 rss=2097152 measured"_s}
            << QStringList() << all;
        QTest::newRow("the pid changed between the listings")
            << QStringList{u"a"_s, u"b"_s} << Answer(listing({u"42 0 a"_s, u"- 0 b"_s}))
            << Answer(u"42 "_s + me + u" 1 1\n"_s) << Answer(listing({u"43 0 a"_s, u"- 0 b"_s}))
            << QStringList{u"b loaded idle"_s} << QStringList{kChanged} << all;
        QTest::newRow("a label gone from the second listing")
            << QStringList{u"a"_s} << withA42 << Answer(u""_s) << Answer(listing({}))
            << QStringList() << QStringList{kChanged} << all;
        QTest::newRow("a label that appears in the second listing")
            << QStringList{u"a"_s, u"b"_s} << withA42 << Answer(u""_s)
            << Answer(listing({u"42 0 a"_s, u"- 0 b"_s}))
            << QStringList{u"a loaded pid=42 unmeasured"_s} << QStringList{kChanged} << all;
        QTest::newRow("second listing missing discards everything")
            << QStringList{u"a"_s} << withA42 << Answer(u"42 "_s + me + u" 1 1\n"_s) << Answer()
            << QStringList() << QStringList{kSecondMissing} << all;
        QTest::newRow("ps missing keeps the loaded states")
            << QStringList{u"a"_s} << withA42 << Answer() << withA42
            << QStringList{u"a loaded pid=42 unmeasured"_s} << QStringList{kUsageMissing} << all;
        QTest::newRow("a pid shared with a label outside the user's files")
            << QStringList{u"a"_s} << Answer(listing({u"42 0 a"_s, u"42 0 com.vendor.helper"_s}))
            << Answer(u"42 "_s + me + u" 5 5\n"_s)
            << Answer(listing({u"42 0 a"_s, u"42 0 com.vendor.helper"_s}))
            << QStringList{u"a loaded pid=42 shared"_s} << QStringList() << all;
        QTest::newRow("a pid shared by two of the user's labels")
            << QStringList{u"a"_s, u"b"_s} << Answer(listing({u"42 0 a"_s, u"42 0 b"_s}))
            << Answer(u"42 "_s + me + u" 5 5\n"_s) << Answer(listing({u"42 0 a"_s, u"42 0 b"_s}))
            << QStringList{u"a loaded pid=42 shared"_s, u"b loaded pid=42 shared"_s}
            << QStringList() << all;
        QTest::newRow("a pid shared only in the second listing")
            << QStringList{u"a"_s} << withA42 << Answer(u"42 "_s + me + u" 5 5\n"_s)
            << Answer(listing({u"42 0 a"_s, u"42 0 other"_s}))
            << QStringList{u"a loaded pid=42 shared"_s} << QStringList() << all;
        QTest::newRow("another user's uid")
            << QStringList{u"a"_s} << withA42 << Answer(u"42 "_s + other + u" 1.0 2048\n"_s)
            << withA42 << QStringList{u"a loaded pid=42 unmeasured"_s} << QStringList() << all;
        QTest::newRow("the label matches across normal forms")
            << QStringList{u"cafe\u0301"_s} << Answer(listing({u"- 0 caf\u00e9"_s})) << Answer()
            << Answer() << QStringList{u"cafe\u0301 loaded idle"_s} << QStringList() << listed;
        QTest::newRow("each warning once however many labels raise it")
            << QStringList{u"a"_s, u"b"_s} << Answer(listing({u"1 0 a"_s, u"2 0 b"_s}))
            << Answer(u""_s) << Answer(listing({u"3 0 a"_s, u"4 0 b"_s})) << QStringList()
            << QStringList{kChanged} << all;
    }

    void sampling() {
        QFETCH(QStringList, labels);
        QFETCH(Answer, first);
        QFETCH(Answer, ps);
        QFETCH(Answer, second);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, warnings);
        QFETCH(QStringList, programs);

        test::ScriptedCommands commands({first, second}, ps);
        Warnings raised;
        const ProcessSnapshot snapshot(labelSet(labels), commands.runner(), raised);
        QCOMPARE(describe(snapshot), entries);
        QCOMPARE(sorted(raised), warnings);
        QCOMPARE(commands.programs(), programs);
    }

    void runsTheExactCommands() {
        const Answer withA42 = listing({u"42 0 a"_s});
        test::ScriptedCommands commands({withA42, withA42}, u""_s);
        Warnings warnings;
        const ProcessSnapshot snapshot({u"a"_s}, commands.runner(), warnings);
        QCOMPARE(commands.calls(), (QList<QStringList>{{u"/bin/launchctl"_s, u"list"_s},
                                                       {u"/bin/ps"_s, u"-U"_s, uid(), u"-o"_s,
                                                        u"pid=,uid=,pcpu=,rss="_s},
                                                       {u"/bin/launchctl"_s, u"list"_s}}));
    }

    void parseUsage_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<double>("cpu");
        QTest::addColumn<qint64>("rss");

        const QString me = uid();
        const auto row = [&](const char* name, const QString& columns, bool kept, double cpu = 0,
                             qint64 rss = 0) {
            QTest::newRow(name) << columns << kept << cpu << rss;
        };
        row("plain", u"42 "_s + me + u" 3.5 2048"_s, true, 3.5, 2097152);
        row("tabs and padding", u"\t42\t"_s + me + u"  12.25\t1"_s, true, 12.25, 1024);
        row("integer cpu and exponent", u"42 "_s + me + u" 1e1 0"_s, true, 10.0, 0);
        row("largest resident size", u"42 "_s + me + u" 0 9007199254740991"_s, true, 0,
            qint64(9007199254740991) * 1024);
        row("resident size beyond 2^53 - 1", u"42 "_s + me + u" 0 9007199254740992"_s, false);
        row("negative resident size", u"42 "_s + me + u" 0 -1"_s, false);
        row("cpu not a number", u"42 "_s + me + u" nan 1"_s, false);
        row("cpu infinite", u"42 "_s + me + u" inf 1"_s, false);
        row("cpu overflowing to infinity", u"42 "_s + me + u" 1e400 1"_s, false);
        row("cpu negative", u"42 "_s + me + u" -0.5 1"_s, false);
        row("cpu with a decimal comma", u"42 "_s + me + u" 0,5 1"_s, false);
        row("cpu in hexadecimal", u"42 "_s + me + u" 0x1p3 1"_s, false);
        row("another user's uid", u"42 "_s + QString::number(::getuid() + 1) + u" 1 1"_s, false);
        row("a pid that is not a candidate", u"43 "_s + me + u" 1 1"_s, false);
        row("three columns", u"42 "_s + me + u" 1"_s, false);
        row("five columns", u"42 "_s + me + u" 1 1 x"_s, false);
    }

    void parseUsage() {
        QFETCH(QString, line);
        QFETCH(bool, kept);
        QFETCH(double, cpu);
        QFETCH(qint64, rss);
        const auto table = ProcessSnapshot::parseUsage(QString(line + u'\n'), {42}, ::getuid());
        QCOMPARE(table.contains(42), kept);
        if (kept) {
            QCOMPARE(table[42].cpu, cpu);
            QCOMPARE(table[42].rssBytes, rss);
        }
    }

    // The system's own ps, through the real runner, reports this test process.
    void readsTheRealPs() {
        if (!QFile::exists(u"/bin/ps"_s))
            QSKIP("no /bin/ps on this system");
        const auto output =
            readSnapshot(u"/bin/ps"_s, {u"-U"_s, uid(), u"-o"_s, u"pid=,uid=,pcpu=,rss="_s});
        QVERIFY(output.has_value());
        const qint64 self = ::getpid();
        const auto table = ProcessSnapshot::parseUsage(*output, {self}, ::getuid());
        QVERIFY(table.contains(self));
        QVERIFY(table[self].rssBytes > 0);
    }

    // The system's own launchctl (a Mac's), through the real runner, is read whole.
    void readsTheRealLaunchctl() {
        if (!QFile::exists(u"/bin/launchctl"_s))
            QSKIP("no /bin/launchctl on this system");
        const auto output = readSnapshot(u"/bin/launchctl"_s, {u"list"_s});
        QVERIFY(output.has_value());
        const auto parsed = ProcessSnapshot::parseListing(*output);
        QVERIFY2(parsed.has_value(), qPrintable(output->left(400)));
        QVERIFY(!parsed->isEmpty());
    }

    void laterPsLineReplacesEarlierOne() {
        const QString me = uid();
        const QString output =
            u"42 "_s + me + u" 1 1\n\n7 "_s + me + u" 2 2\r\n42 "_s + me + u" 3 3\n"_s;
        const auto table = ProcessSnapshot::parseUsage(output, {42, 7}, ::getuid());
        QCOMPARE(table.size(), 2);
        QCOMPARE(table[42], (ProcessSnapshot::Usage{3, 3072}));
        QCOMPARE(table[7], (ProcessSnapshot::Usage{2, 2048}));
    }
};

QTEST_GUILESS_MAIN(TestProcessSnapshot)
#include "test_process_snapshot.moc"
