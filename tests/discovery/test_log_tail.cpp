// The end of a launch agent's log files, read as every outside file is, in a temporary home
// with the files a hostile or careless definition names.
#include "discovery/log_tail.h"
#include "support/temp_home.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lanthorn;
using namespace lanthorn::inventory;
using namespace Qt::Literals::StringLiterals;

using Outcome = LogTail::Outcome;

// Qt Test runs all slots on one object, so they share this home. Each test therefore uses file
// names of its own; reusing one would change what another test reads.
class TestLogTail : public QObject {
    Q_OBJECT

    test::TempHome home;

private Q_SLOTS:
    // The files are laid out here once, before the first row runs.
    void refusedOrMissing_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Outcome>("outcome");
        const QString log = home.write(u"logs/out.log"_s, "done\n");
        // The target is the same file that the "readable" row accepts, so the refusal can come
        // only from the link.
        home.symlink(log, u"linked.log"_s);
        home.symlink(home.file(u"logs"_s), u"linkedFolder"_s);
        // Opening a FIFO for reading normally blocks until a writer appears, so a reader that
        // fails to refuse it would hang here.
        home.fifo(u"pipe.log"_s);
        home.mkdir(u"folder.log"_s);
        QTest::newRow("a link") << home.file(u"linked.log"_s) << Outcome::refused;
        QTest::newRow("a link on the way")
            << home.file(u"linkedFolder/out.log"_s) << Outcome::refused;
        QTest::newRow("a FIFO (never waited on)") << home.file(u"pipe.log"_s) << Outcome::refused;
        QTest::newRow("a folder") << home.file(u"folder.log"_s) << Outcome::refused;
        QTest::newRow("relative") << u"logs/out.log"_s << Outcome::refused;
        QTest::newRow("a tilde, which launchd does not expand")
            << u"~/logs/out.log"_s << Outcome::refused;
        // This device never reports an end, so it must be refused by kind and not by size.
        QTest::newRow("a device") << u"/dev/zero"_s << Outcome::refused;
        QTest::newRow("missing") << home.file(u"logs/none.log"_s) << Outcome::missing;
        QTest::newRow("missing folder") << home.file(u"nowhere/none.log"_s) << Outcome::missing;
        QTest::newRow("empty") << home.write(u"empty.log"_s, {}) << Outcome::empty;
        // One byte long, yet without a line of text, so it counts as empty.
        QTest::newRow("only a line break") << home.write(u"blank.log"_s, "\n") << Outcome::empty;
        QTest::newRow("readable") << log << Outcome::lines;
    }
    void refusedOrMissing() {
        QFETCH(QString, path);
        QFETCH(Outcome, outcome);
        const LogTail tail = readLogTail(path);
        QCOMPARE(tail.outcome, outcome);
        // An outcome without text must not carry leftover lines.
        if (outcome != Outcome::lines)
            QVERIFY(tail.lines.isEmpty());
    }

    // The last twenty lines, with the file's modification time.
    void lastLinesAndTime() {
        QByteArray bytes;
        for (int i = 1; i <= 30; ++i)
            bytes += "step " + QByteArray::number(i) + '\n';
        const QString path = home.write(u"many.log"_s, bytes);
        // The quarter second checks that the time keeps its milliseconds: .25 becomes 250 at the
        // end of modifiedMSecs.
        home.touch(u"many.log"_s, 1767225600.25);
        const LogTail tail = readLogTail(path);
        QCOMPARE(tail.outcome, Outcome::lines);
        QCOMPARE(tail.lines.size(), 20);
        // Thirty lines less the last twenty leaves ten out, so the first one kept is step 11.
        QCOMPARE(tail.lines.first(), u"step 11"_s);
        QCOMPARE(tail.lines.last(), u"step 30"_s);
        QCOMPARE(tail.modifiedMSecs, std::optional<qint64>(1767225600250));
        // At 231 bytes the file is below the limit and is read whole.
        QCOMPARE(tail.bytesRead, bytes.size());
    }

    // A 10 MB log costs what 64 KiB does: only its end is read, and its cut first line is left
    // out.
    void onlyTheTailOfALargeFile() {
        QByteArray bytes;
        bytes.reserve(10'000'100);
        int n = 0;
        // The loop stops after the record that reaches the size, so n is the number of the last
        // line.
        while (bytes.size() < 10'000'000)
            bytes += "record " + QByteArray::number(++n) + " of a long night\n";
        const QString path = home.write(u"huge.log"_s, bytes);
        const LogTail tail = readLogTail(path);
        QCOMPARE(tail.outcome, Outcome::lines);
        QCOMPARE(tail.bytesRead, kLogTailBytes);
        QCOMPARE(tail.lines.size(), 20);
        QCOMPARE(tail.lines.last(), u"record %1 of a long night"_s.arg(n));
        // Twenty records ending at n begin at n - 19. A record takes about 30 bytes, so the part
        // read holds far more than twenty whole ones.
        QCOMPARE(tail.lines.first(), u"record %1 of a long night"_s.arg(n - 19));
    }

    // Display of a log, not a definition: bad bytes and escape sequences are shown, not refused.
    void invalidTextIsShown() {
        // A \x escape takes in all hex digits that follow; here the bracket and the space end it.
        const QString path =
            home.write(u"odd.log"_s, "\x1b[1;31mError:\x1b[0m bad byte \xff here\nnext\n");
        const LogTail tail = readLogTail(path);
        QCOMPARE(tail.outcome, Outcome::lines);
        // The escape byte appears as ^[ and the invalid byte as one U+FFFD, while the text around
        // them stays.
        QCOMPARE(tail.lines,
                 (QStringList{u"^[[1;31mError:^[[0m bad byte \uFFFD here"_s, u"next"_s}));
    }

    // Reading leaves the file exactly as it was.
    void nothingIsWritten() {
        const QString path = home.write(u"kept.log"_s, "one\ntwo\n");
        // A fixed time set beforehand makes a write visible, since writing would move it to the
        // present.
        home.touch(u"kept.log"_s, 1767225600);
        QVERIFY(readLogTail(path).outcome == Outcome::lines);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), "one\ntwo\n"_ba);
        QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), 1767225600);
    }
};

QTEST_GUILESS_MAIN(TestLogTail)
#include "test_log_tail.moc"
