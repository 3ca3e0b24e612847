// The words of a launch agent's recent output: which files, and each file's block.
#include "presentation/output_texts.h"

#include <QTest>
#include <QTimeZone>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;
using Reading = output_texts::Reading;

namespace {

// The same offset as the +08:00 timestamps below, so a caption shows the clock time written in its
// row.
const text::Calendar kShanghai{"Asia/Shanghai"};

// Parses an ISO timestamp together with its offset. A mistyped one gives an invalid date, which
// block() would pass on as no modification time at all.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

} // namespace

class TestOutputTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logPaths_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("paths");
        const Source agent = Source::launchAgent;
        // The error file comes before the output file, and the comparison of lists holds that
        // order.
        QTest::newRow("error first") << agent << u"/l/err.log"_s << u"/l/out.log"_s
                                     << QStringList{u"/l/err.log"_s, u"/l/out.log"_s};
        QTest::newRow("one file for both, shown once")
            << agent << u"/l/all.log"_s << u"/l/all.log"_s << QStringList{u"/l/all.log"_s};
        QTest::newRow("output only")
            << agent << QString() << u"/l/out.log"_s << QStringList{u"/l/out.log"_s};
        QTest::newRow("an empty text names nothing")
            << agent << u""_s << QString() << QStringList{};
        // A path launchd cannot use is still offered, so the pane can say it is unreadable.
        QTest::newRow("a tilde is offered")
            << agent << u"~/err.log"_s << QString() << QStringList{u"~/err.log"_s};
        // Both paths are set here, so the empty list shows that the source decides, not the
        // absence of paths.
        QTest::newRow("never for an automation")
            << Source::codex << u"/l/err.log"_s << u"/l/out.log"_s << QStringList{};
    }
    void logPaths() {
        QFETCH(Source, source);
        QFETCH(QString, error);
        QFETCH(QString, output);
        QFETCH(QStringList, paths);
        Job job;
        job.source = source;
        // A null column leaves the job's field as constructed, while a text that is empty but not
        // null is assigned. The two cases therefore reach logPaths() as different jobs.
        if (!error.isNull())
            job.errorLog = error;
        if (!output.isNull())
            job.outputLog = output;
        QCOMPARE(output_texts::logPaths(job), paths);
    }

    void block_data() {
        QTest::addColumn<int>("reading");
        QTest::addColumn<QDateTime>("modified");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("notice");
        const QDateTime today = at("2026-01-05T09:07:00+08:00");
        // Only 10 hours and 1 minute before the "now" of 10:00 that block() passes, yet on the
        // previous date. "今天" thus depends on the calendar day in the given zone, not on the hours
        // elapsed, and this row shows 01/04 instead.
        const QDateTime yesterday = at("2026-01-04T23:59:00+08:00");
        QTest::newRow("lines, written today")
            << int(Reading::lines) << today << u"更新于 今天 09:07"_s << QString();
        QTest::newRow("lines, written yesterday")
            << int(Reading::lines) << yesterday << u"更新于 01/04 23:59"_s << QString();
        // An empty file still has a modification time, so it keeps its caption beside the notice.
        // The missing, refused and pending rows have no time and so no caption.
        QTest::newRow("empty file")
            << int(Reading::empty) << today << u"更新于 今天 09:07"_s << u"没有输出"_s;
        QTest::newRow("missing") << int(Reading::missing) << QDateTime() << QString()
                                 << u"文件不存在"_s;
        QTest::newRow("refused") << int(Reading::refused) << QDateTime() << QString()
                                 << u"无法读取"_s;
        QTest::newRow("still reading")
            << int(Reading::pending) << QDateTime() << QString() << u"正在读取…"_s;
    }
    void block() {
        QFETCH(int, reading);
        QFETCH(QDateTime, modified);
        QFETCH(QString, caption);
        QFETCH(QString, notice);
        const QStringList lines{u"start"_s, u"Error: no such file"_s};
        // The current time and the calendar are arguments, so the result does not depend on the
        // machine's clock or zone. An invalid date from the table becomes nullopt, the form in
        // which block() is told that there is no time.
        const LineBlock b =
            output_texts::block(u"/Users/me/Library/Logs/sync.err"_s, Reading(reading),
                                Reading(reading) == Reading::lines ? lines : QStringList(),
                                modified.isValid() ? std::optional(modified) : std::nullopt,
                                at("2026-01-05T10:00:00+08:00"), kShanghai);
        // The title is the last part of the path, without its folders.
        QCOMPARE(b.title, u"sync.err"_s);
        QCOMPARE(b.caption, caption);
        QCOMPARE(b.notice, notice);
        // Never an empty block that looks like a quiet success: lines or a notice, not both.
        QVERIFY(b.notice.isEmpty() != b.lines.isEmpty());
        // The text is the lines joined by a line break, and the spoken form opens with the title
        // and closes with that same text. What stands between them is not fixed here.
        if (notice.isEmpty()) {
            QCOMPARE(b.text, u"start\nError: no such file"_s);
            QVERIFY(b.spoken.startsWith(u"sync.err\n"_s));
            QVERIFY(b.spoken.endsWith(b.text));
        } else {
            // Without lines, the spoken form must end with the reason, so a listener hears why
            // nothing is shown.
            QVERIFY(b.spoken.endsWith(notice));
        }
    }
};

QTEST_GUILESS_MAIN(TestOutputTexts)
#include "test_output_texts.moc"
