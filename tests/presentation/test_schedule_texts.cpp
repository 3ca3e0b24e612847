/*
 * Checks the sentences schedule_texts makes from cron lines, systemd calendar expressions and
 * systemd's monotonic timers. Cron lines are parsed by text::parseCronSchedule first, and a
 * schedule too irregular to say gets the general words "日历计划". Calendar expressions are first
 * normalized by the installed systemd-analyze; one that cannot be said gives no sentence. Where a
 * calendar sentence also has rules, text::nextRun is stepped from kBase and must meet the run
 * times systemd printed. Monotonic timers need only a base name and a number of microseconds.
 */
#include "presentation/schedule_texts.h"
#include "text/next_run.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;

namespace {

// 2027-01-04 12:00 UTC, a Monday.
const QDateTime kBase = QDateTime::fromString(u"2027-01-04T12:00:00Z"_s, Qt::ISODate);
// Both the number of runs asked of systemd and the number calendar() requires back, so a new row
// that yields rules must have at least six runs after kBase.
constexpr int kIterations = 6;

// What analyze() reads from one call: the normalized expression and the run times in the order
// printed, earliest first.
struct Analysis {
    QString normalized;
    QList<QDateTime> elapses; // UTC
};

// systemd's own reading of an expression: its normalized form and its next elapses.
std::optional<Analysis> analyze(const QString& program, const QString& expression) {
    // The parsing below needs fixed output: TZ makes the printed times end in UTC, and LC_ALL
    // keeps labels and weekday names in English.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TZ"_s, u"UTC"_s);
    env.insert(u"LC_ALL"_s, u"C"_s);
    p.setProcessEnvironment(env);
    // The base time repeats kBase as text. The two must change together, because calendar() starts
    // its own stepping from kBase.
    p.start(program, {u"calendar"_s, u"--iterations=%1"_s.arg(kIterations),
                      u"--base-time=2027-01-04 12:00:00 UTC"_s, expression});
    // A program that does not start, takes over ten seconds or exits with an error gives nullopt,
    // which calendar() reports as a failure for that expression.
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return std::nullopt;
    Analysis a;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression normalized(u"Normalized form: (.*)"_s);
    // The first run is labelled "Next elapse" and later ones "Iter. #2" and so on. The weekday is
    // matched but not captured, since the date is enough.
    static const QRegularExpression elapse(
        u"(?:Next elapse|Iter\\. #\\d+): \\w+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) UTC"_s);
    a.normalized = normalized.match(out).captured(1).trimmed();
    for (auto it = elapse.globalMatch(out); it.hasNext();) {
        QDateTime t = QDateTime::fromString(it.next().captured(1), u"yyyy-MM-dd HH:mm:ss"_s);
        // The parsed time has no zone and counts as local. Setting the zone keeps its clock
        // digits, whereas converting with toUTC() would shift them by the machine's offset.
        t.setTimeZone(QTimeZone::utc());
        a.elapses.append(t);
    }
    return a;
}

} // namespace

class TestScheduleTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cron_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("daily") << u"30 8 * * *"_s << u"每天 08:30"_s;
        QTest::newRow("workdays") << u"0 9 * * 1-5"_s << u"周一至周五 09:00"_s;
        QTest::newRow("workdays by name") << u"0 9 * * Mon-Fri"_s << u"周一至周五 09:00"_s;
        QTest::newRow("one weekday") << u"0 9 * * 1"_s << u"周一 09:00"_s;
        // Cron accepts both 0 and 7 for Sunday; 6,7 must read as Saturday and Sunday.
        QTest::newRow("weekend, Sunday as 7") << u"0 10 * * 6,7"_s << u"周六、日 10:00"_s;
        QTest::newRow("every five minutes") << u"*/5 * * * *"_s << u"每 5 分钟"_s;
        QTest::newRow("every minute") << u"* * * * *"_s << u"每 1 分钟"_s;
        QTest::newRow("hourly") << u"@hourly"_s << u"每 1 小时"_s;
        QTest::newRow("every two hours") << u"0 */2 * * *"_s << u"每 2 小时"_s;
        QTest::newRow("twice a day") << u"30 8,18 * * *"_s << u"每天 08:30、18:30"_s;
        QTest::newRow("monthly") << u"@monthly"_s << u"每月 1 日 00:00"_s;
        QTest::newRow("yearly") << u"@yearly"_s << u"每年 1 月 1 日 00:00"_s;
        QTest::newRow("weekly") << u"@weekly"_s << u"周日 00:00"_s;
        QTest::newRow("reboot") << u"@reboot"_s << u"开机时"_s;
        // A day field of every day, without "*": either field matching is every day.
        QTest::newRow("every day by range or Monday") << u"0 6 1-31 * 1"_s << u"每天 06:00"_s;
        // With both day fields restricted, cron runs when either matches: on the 13th and also on
        // every Friday. No plain sentence says that, so the general words are used.
        QTest::newRow("both day fields") << u"0 0 13 * 5"_s << u"日历计划"_s;
        // Runs fall at minutes 0, 7 and so on to 56, then at 0 again after only 4 minutes, so
        // "every 7 minutes" would be untrue.
        QTest::newRow("every 7 minutes does not divide the hour")
            << u"*/7 * * * *"_s << u"日历计划"_s;
        QTest::newRow("minutes within office hours") << u"*/5 9-17 * * *"_s << u"日历计划"_s;
        QTest::newRow("many times") << u"0 1,2,3,4,5 * * *"_s << u"日历计划"_s;
    }
    void cron() {
        QFETCH(QString, line);
        QFETCH(QString, sentence);
        const QString entry = line + u" x"_s;
        const auto s = text::parseCronSchedule(entry);
        QVERIFY(s);
        QCOMPARE(schedule_texts::cron(*s), sentence);
    }

    // Each expression as systemd normalizes it, said; and where the sentence has calendar
    // rules, their next runs are systemd's own.
    void calendar_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("sentence"); // empty: cannot be said
        QTest::newRow("daily at 08:30") << u"*-*-* 08:30:00"_s << u"每天 08:30"_s;
        QTest::newRow("daily") << u"daily"_s << u"每天 00:00"_s;
        QTest::newRow("Monday") << u"Mon *-*-* 09:00:00"_s << u"周一 09:00"_s;
        QTest::newRow("workdays") << u"Mon..Fri 09:00"_s << u"周一至周五 09:00"_s;
        QTest::newRow("a list of days") << u"Mon,Wed,Fri 07:15"_s << u"周一、三、五 07:15"_s;
        QTest::newRow("weekend") << u"Sat,Sun 10:00"_s << u"周六、日 10:00"_s;
        // systemd's weekly starts on Monday, while cron's @weekly above falls on Sunday.
        QTest::newRow("weekly") << u"weekly"_s << u"周一 00:00"_s;
        QTest::newRow("every quarter hour") << u"*:0/15"_s << u"每 15 分钟"_s;
        QTest::newRow("hourly") << u"hourly"_s << u"每 1 小时"_s;
        QTest::newRow("minutely") << u"minutely"_s << u"每 1 分钟"_s;
        // Starting at hour 0 in steps of 6 gives 00:00, 06:00, 12:00 and 18:00, evenly spaced
        // across midnight.
        QTest::newRow("every six hours") << u"00/6:00"_s << u"每 6 小时"_s;
        QTest::newRow("monthly") << u"monthly"_s << u"每月 1 日 00:00"_s;
        QTest::newRow("first of the month") << u"*-*-1 08:30"_s << u"每月 1 日 08:30"_s;
        QTest::newRow("yearly") << u"yearly"_s << u"每年 1 月 1 日 00:00"_s;
        QTest::newRow("two times") << u"*-*-* 08,18:30"_s << u"每天 08:30、18:30"_s;
        QTest::newRow("an hour range") << u"*-*-* 09..11:00"_s << u"每天 09:00、10:00、11:00"_s;
        QTest::newRow("a year") << u"2028-*-* 08:00"_s << QString();
        QTest::newRow("seconds") << u"*-*-* 08:00:30"_s << QString();
        QTest::newRow("last day of the month") << u"*-*~1 08:00"_s << QString();
        QTest::newRow("a time zone") << u"*-*-* 08:00 Asia/Tokyo"_s << QString();
        // Unlike cron, systemd requires weekday and date to match together: only a first of the
        // month that is a Monday.
        QTest::newRow("weekday and day of the month") << u"Mon *-*-1 08:00"_s << QString();
        QTest::newRow("every 7 minutes") << u"*:0/7"_s << QString();
    }
    void calendar() {
        QFETCH(QString, expression);
        QFETCH(QString, sentence);
        const QString program = QStandardPaths::findExecutable(u"systemd-analyze"_s);
        if (program.isEmpty())
            QSKIP("systemd-analyze is not installed");
        const auto a = analyze(program, expression);
        QVERIFY2(a, qPrintable(expression));
        // The normalized form is what gets said, so a shorthand such as "daily" arrives here
        // already spelled out. A missing sentence becomes an empty string to match the table.
        QCOMPARE(schedule_texts::calendar(a->normalized).value_or(QString()), sentence);

        const auto parsed = text::parseSystemdCalendar(a->normalized);
        const auto rules = parsed ? text::calendarRules(*parsed) : QList<text::CalendarRule>{};
        // Rows that cannot be said, or that yield no rules, are judged by the sentence check
        // alone.
        if (sentence.isEmpty() || rules.isEmpty())
            return;
        QCOMPARE(a->elapses.size(), kIterations);
        const text::Calendar utc{"UTC"};
        // Each result is the starting point of the next step, so nextRun() must return a time
        // strictly later than the one given. For every quarter hour from 12:00 the steps are
        // 12:15, 12:30 and so on.
        QDateTime after = kBase;
        for (const QDateTime& expected : a->elapses) {
            const auto next = text::nextRun(rules, after, utc);
            QVERIFY(next);
            QCOMPARE(next->toUTC(), expected);
            after = *next;
        }
    }

    void monotonic_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<quint64>("usec");
        QTest::addColumn<QString>("sentence");
        // One minute in microseconds. It is typed quint64 so that the products below match the
        // column's type.
        const quint64 minute = 60'000'000;
        QTest::newRow("repeat") << u"OnUnitActiveUSec"_s << 15 * minute << u"每 15 分钟"_s;
        QTest::newRow("after stopping")
            << u"OnUnitInactiveUSec"_s << 120 * minute << u"每 2 小时"_s;
        QTest::newRow("boot") << u"OnBootUSec"_s << 5 * minute << u"开机后 5 分钟"_s;
        // 90 seconds is not a whole number of minutes, so it stays in seconds, while 120 minutes
        // above becomes 2 hours and 1440 below becomes 1 day.
        QTest::newRow("login") << u"OnStartupUSec"_s << 90'000'000ULL << u"登录后 90 秒"_s;
        QTest::newRow("a day") << u"OnActiveUSec"_s << 1440 * minute << u"启用后 1 天"_s;
        // Half a second would round down to 0 seconds, so the sentence says "within 1 second".
        QTest::newRow("under a second") << u"OnBootUSec"_s << 500'000ULL << u"开机后 1 秒内"_s;
        QTest::newRow("unknown") << u"OnClockChange"_s << minute << QString();
    }
    void monotonic() {
        QFETCH(QString, base);
        QFETCH(quint64, usec);
        QFETCH(QString, sentence);
        QCOMPARE(schedule_texts::monotonic(base, usec).value_or(QString()), sentence);
    }
};

QTEST_GUILESS_MAIN(TestScheduleTexts)
#include "test_schedule_texts.moc"
