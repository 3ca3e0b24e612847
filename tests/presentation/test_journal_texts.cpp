// The words of a systemd task's recent journal: which unit, and its block from each reading.
#include "presentation/journal_texts.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;
using Reading = output_texts::Reading;

// Drives journal_texts through data rows: unit() gets one job whose source alone varies, and
// block() gets one unit name with a different reading each time.
class TestJournalTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unitOnlyForSystemd_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("unit");
        QTest::newRow("systemd") << Source::systemd << u"backup.service"_s;
        QTest::newRow("agent") << Source::launchAgent << QString();
        QTest::newRow("automation") << Source::codex << QString();
        QTest::newRow("cron") << Source::cron << QString();
    }
    // The job carries a unit name whatever its source, so the empty results for agent, automation
    // and cron come from the source and not from a missing name.
    void unitOnlyForSystemd() {
        QFETCH(Source, source);
        QFETCH(QString, unit);
        Job job;
        job.source = source;
        job.journalUnit = u"backup.service"_s;
        QCOMPARE(journal_texts::unit(job), unit);
    }

    void block_data() {
        // The reading is held as an int in the table, and block() casts it back to Reading before
        // use.
        QTest::addColumn<int>("reading");
        QTest::addColumn<QString>("notice");
        QTest::newRow("lines") << int(Reading::lines) << QString();
        QTest::newRow("nothing kept")
            << int(Reading::empty) << u"没有日志记录（日志可能未持久保存）"_s;
        QTest::newRow("refused") << int(Reading::refused) << u"无法读取"_s;
        QTest::newRow("still reading") << int(Reading::pending) << u"正在读取…"_s;
    }
    void block() {
        QFETCH(int, reading);
        QFETCH(QString, notice);
        const QStringList lines{u"2027-01-04T08:30:00+0000 vm backup[9]: done"_s};
        // Lines are passed only with Reading::lines. The other readings get an empty list, so the
        // notice is all that such a block can show.
        const LineBlock b =
            journal_texts::block(u"backup.service"_s, Reading(reading),
                                 Reading(reading) == Reading::lines ? lines : QStringList());
        QCOMPARE(b.title, u"backup.service"_s);
        QCOMPARE(b.notice, notice);
        // Lines or a notice, never an empty block that reads as a quiet success.
        QVERIFY(b.notice.isEmpty() != b.lines.isEmpty());
        QVERIFY(b.spoken.startsWith(u"backup.service\n"_s));
        // Comparing the end with lines.first() works because the list holds a single line; with
        // more lines the end would be the last one.
        QVERIFY(b.spoken.endsWith(notice.isEmpty() ? lines.first() : notice));
    }
};

QTEST_GUILESS_MAIN(TestJournalTexts)
#include "test_journal_texts.moc"
