// The metrics file of one reading: exactly the families, labels and values a textfile
// collector is given.
#include "tools/report_prom.h"

#include <QTest>
#include <QTimeZone>

using namespace lanthorn;
using namespace Qt::Literals::StringLiterals;

namespace {

// Hands the exporter a hand-built reading and compares its text with literal expectations, down to
// the order of families and series. The helper below plants private wording in every entry, and
// the whole-file test varies the entries, renders them, and sorts the output lines into family
// declarations and samples. Label quoting is checked on its own first, since the full comparison
// relies on it. All times derive from this one fixed instant, and the time zone is set before any
// test runs, so the expected numbers hold on any machine.
const QDateTime kAt = QDateTime::fromSecsSinceEpoch(1772526600, QTimeZone::utc()); // 16:30 +8

// Each free-text field holds the word "private", so one search of the output finds a leak from any
// of them. The entry starts active and with nothing to check; callers change only what their case
// needs.
Entry task(const QString& id, Source source) {
    Entry e;
    e.job.id = id;
    e.job.title = u"a private title"_s;
    e.job.source = source;
    e.job.active = true;
    e.registration.project = u"a private project"_s;
    e.registration.purpose = u"a private purpose"_s;
    e.check = Check::of(Check::Case::none);
    return e;
}

} // namespace

class TestReportProm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A calendar rule is wall-clock time, so the expected next run is right only in this zone.
    void initTestCase() { qputenv("TZ", "Asia/Shanghai"); }

    void labelValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << u"launch:com.example.sync"_s << "\"launch:com.example.sync\""_ba;
        QTest::newRow("quote") << u"codex:a\"b"_s << "\"codex:a\\\"b\""_ba;
        // The value holds a backslash followed by the letter n, and only the backslash is doubled.
        // The next row's real line feed becomes a backslash and n, so the two stay distinct in the
        // output.
        QTest::newRow("backslash") << u"codex:a\\nb"_s << "\"codex:a\\\\nb\""_ba;
        QTest::newRow("line feed") << u"codex:a\nb"_s << "\"codex:a\\nb\""_ba;
        QTest::newRow("non-ASCII as UTF-8") << u"launch:晓灯 ✅"_s << "\"launch:晓灯 ✅\""_ba;
        QTest::newRow("empty") << QString() << "\"\""_ba;
    }
    void labelValues() {
        QFETCH(QString, value);
        QFETCH(QByteArray, quoted);
        std::string out;
        report::appendLabelValue(out, value);
        QCOMPARE(QByteArray::fromStdString(out), quoted);
    }

    // Every family with its HELP and TYPE lines, whether or not it has a series; series only
    // where the figure is known; ids and sources only, never what the user wrote.
    void wholeFile() {
        Snapshot s;
        // The extra 250 ms shows that the scan time keeps its fraction: 1772526600.25, not a whole
        // second.
        s.sampled = kAt.addMSecs(250);
        Entry agent = task(u"launch:com.example.sync"_s, Source::launchAgent);
        agent.job.pid = 4021;
        agent.job.cpu = 3.5;
        agent.job.rssBytes = 52428800;
        agent.job.lastExit = -9;
        // Only hour and minute are set, so the rule holds for every day. At 16:30 today's 08:00
        // has passed; the next is 15 h 30 min on, and 1772526600 + 55800 = 1772582400.
        text::CalendarRule at;
        at.hour = 8;
        at.minute = 0;
        agent.job.calendar = {at};
        agent.registration.path = u"/Users/me/private/report.md"_s;
        agent.check = Check::changed(kAt.addSecs(-3600));
        // The quotes in this id carry the escaping through to complete series lines.
        Entry automation = task(u"codex:daily \"report\""_s, Source::codex);
        automation.receipts = {Receipt{kAt, std::nullopt, 123456}};
        automation.registration.path = u"/Users/me/private/daily.md"_s;
        automation.check = Check::of(Check::Case::overdue);
        Entry gone = task(u"launch:gone"_s, Source::launchAgent);
        // An unknown active state still gives a running series, with value 0, rather than leaving
        // it out.
        gone.job.active = std::nullopt;
        gone.check = Check::of(Check::Case::missing);
        s.entries = {agent, automation, gone};
        s.refused = {{u"broken.plist"_s, Refusal::unparsable}};

        const QByteArray out = QByteArray::fromStdString(report::prometheus(s));
        QVERIFY(out.endsWith('\n'));
        // "private" also covers the folder in both paths; the two file names catch a path cut down
        // to its last part.
        for (const char* secret : {"private", "report.md", "broken.plist"})
            QVERIFY2(!out.contains(secret), secret);

        QStringList families;
        QStringList samples;
        // The final newline leaves an empty last piece, which is skipped, as are HELP lines.
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith("# TYPE "))
                families.append(QString::fromUtf8(line.mid(7)));
            else if (!line.isEmpty() && !line.startsWith('#'))
                samples.append(QString::fromUtf8(line));
        }
        QCOMPARE(families,
                 (QStringList{
                     u"lanthorn_task_info gauge"_s, u"lanthorn_task_running gauge"_s,
                     u"lanthorn_task_attention gauge"_s, u"lanthorn_task_last_exit_code gauge"_s,
                     u"lanthorn_task_next_run_timestamp_seconds gauge"_s,
                     u"lanthorn_task_cpu_percent gauge"_s, u"lanthorn_task_resident_bytes gauge"_s,
                     u"lanthorn_task_tokens gauge"_s, u"lanthorn_file_check gauge"_s,
                     u"lanthorn_refused_files gauge"_s, u"lanthorn_scan_timestamp_seconds gauge"_s,
                     u"lanthorn_scan_success gauge"_s}));
        const QString a = u"{source=\"launchd\",id=\"launch:com.example.sync\"}"_s;
        const QString c = u"{source=\"codex\",id=\"codex:daily \\\"report\\\"\"}"_s;
        const QString g = u"{source=\"launchd\",id=\"launch:gone\"}"_s;
        // The list is exact, so a series for an unknown figure fails too: the third task has no
        // exit code, CPU or memory line. The second is active yet not running, having no process
        // id.
        QCOMPARE(samples,
                 (QStringList{
                     u"lanthorn_task_info"_s + a + u" 1"_s,
                     u"lanthorn_task_info"_s + c + u" 1"_s,
                     u"lanthorn_task_info"_s + g + u" 1"_s,
                     u"lanthorn_task_running"_s + a + u" 1"_s,
                     u"lanthorn_task_running"_s + c + u" 0"_s,
                     u"lanthorn_task_running"_s + g + u" 0"_s,
                     u"lanthorn_task_attention"_s + a + u" 1"_s,
                     u"lanthorn_task_attention"_s + c + u" 1"_s,
                     u"lanthorn_task_attention"_s + g + u" 1"_s,
                     u"lanthorn_task_last_exit_code"_s + a + u" -9"_s,
                     // 08:00 tomorrow in Shanghai.
                     u"lanthorn_task_next_run_timestamp_seconds"_s + a + u" 1772582400"_s,
                     u"lanthorn_task_cpu_percent"_s + a + u" 3.5"_s,
                     u"lanthorn_task_resident_bytes"_s + a + u" 52428800"_s,
                     u"lanthorn_task_tokens"_s + c + u" 123456"_s,
                     u"lanthorn_file_check{source=\"launchd\",id=\"launch:com.example.sync\","
                     u"state=\"updated\"} 1"_s,
                     u"lanthorn_file_check{source=\"codex\",id=\"codex:daily \\\"report\\\"\","
                     u"state=\"overdue\"} 1"_s,
                     u"lanthorn_file_check{source=\"launchd\",id=\"launch:gone\","
                     u"state=\"missing\"} 1"_s,
                     u"lanthorn_refused_files 1"_s,
                     u"lanthorn_scan_timestamp_seconds 1772526600.25"_s,
                     u"lanthorn_scan_success 1"_s,
                 }));
    }
};

QTEST_GUILESS_MAIN(TestReportProm)
#include "test_report_prom.moc"
