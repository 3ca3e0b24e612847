// A daily or weekly schedule's last seven days against the runs on record.
#include "text/run_health.h"

#include <QTest>

using namespace lanthorn;
using namespace lanthorn::text;
using namespace Qt::Literals::StringLiterals;

namespace {

const Calendar kNewYork{"America/New_York"};

QDateTime at(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate);
}

CalendarRule daily(int hour, int minute) {
    CalendarRule r;
    r.hour = hour;
    r.minute = minute;
    return r;
}

CalendarRule weekly(int weekday, int hour, int minute) {
    CalendarRule r = daily(hour, minute);
    r.weekday = weekday;
    return r;
}

// One run a day at the given local time on each of the given days of March 2026 (New York,
// standard time before the 8th, daylight time from then on).
QList<QDateTime> runsOn(const QList<int>& days, const QString& time) {
    QList<QDateTime> runs;
    for (int d : days) {
        const QString offset = d < 8 ? u"-05:00"_s : u"-04:00"_s;
        runs.append(at(u"2026-03-%1T%2%3"_s.arg(d, 2, 10, QChar(u'0')).arg(time, offset)));
    }
    return runs;
}

QList<int> range(int first, int last) {
    QList<int> out;
    for (int d = first; d <= last; ++d)
        out.append(d);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<CalendarRule>)

class TestRunHealth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void health_data() {
        QTest::addColumn<QList<CalendarRule>>("rules");
        QTest::addColumn<QList<QDateTime>>("runs");
        QTest::addColumn<QDateTime>("firstRun");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("observed");
        QTest::addColumn<QList<QDateTime>>("missed");
        QTest::addColumn<int>("streak");

        const QList<CalendarRule> nine{daily(9, 0)};
        const QDateTime noon20 = at(u"2026-03-20T12:00:00-04:00"_s);
        const QDateTime longAgo = at(u"2026-01-01T09:00:00-05:00"_s);
        QTest::newRow("met every day") << nine << runsOn(range(12, 20), u"09:01:00"_s) << longAgo
                                       << noon20 << 7 << 7 << QList<QDateTime>{} << 0;
        QList<int> but17 = range(12, 20);
        but17.removeOne(17);
        QTest::newRow("one missed in the middle")
            << nine << runsOn(but17, u"09:01:00"_s) << longAgo << noon20 << 7 << 6
            << QList<QDateTime>{at(u"2026-03-17T09:00:00-04:00"_s)} << 0;
        QTest::newRow("the last three missed")
            << nine << runsOn(range(12, 17), u"09:01:00"_s) << longAgo << noon20 << 7 << 4
            << QList<QDateTime>{at(u"2026-03-20T09:00:00-04:00"_s),
                                at(u"2026-03-19T09:00:00-04:00"_s),
                                at(u"2026-03-18T09:00:00-04:00"_s)}
            << 3;
        QTest::newRow("29 minutes late still meets it")
            << nine << runsOn(range(12, 20), u"09:29:00"_s) << longAgo << noon20 << 7 << 7
            << QList<QDateTime>{} << 0;
        QList<QDateTime> late = runsOn(range(12, 19), u"09:01:00"_s);
        late.append(at(u"2026-03-20T09:31:00-04:00"_s));
        QTest::newRow("31 minutes late does not")
            << nine << late << longAgo << noon20 << 7 << 7
            << QList<QDateTime>{at(u"2026-03-20T09:00:00-04:00"_s)} << 1;
        QTest::newRow("at most five missed, newest first, the streak counts them all")
            << nine << QList<QDateTime>{} << longAgo << noon20 << 7 << 0
            << QList<QDateTime>{at(u"2026-03-20T09:00:00-04:00"_s),
                                at(u"2026-03-19T09:00:00-04:00"_s),
                                at(u"2026-03-18T09:00:00-04:00"_s),
                                at(u"2026-03-17T09:00:00-04:00"_s),
                                at(u"2026-03-16T09:00:00-04:00"_s)}
            << 7;
        // 02:30 does not exist on 8 March in New York: the rule fires at 03:00 daylight time.
        const QList<CalendarRule> half2{daily(2, 30)};
        QList<QDateTime> gap = runsOn(range(3, 7), u"02:31:00"_s);
        gap.append(at(u"2026-03-08T03:05:00-04:00"_s));
        QTest::newRow("a skipped hour fires at the next valid time")
            << half2 << gap << longAgo << at(u"2026-03-08T12:00:00-04:00"_s) << 7 << 6
            << QList<QDateTime>{at(u"2026-03-02T02:30:00-05:00"_s)} << 0;
        // 01:30 happens twice on 1 November: the first, in daylight time, is the fire time.
        const QList<CalendarRule> half1{daily(1, 30)};
        QTest::newRow("a repeated hour fires once, the first time")
            << half1 << QList<QDateTime>{at(u"2026-11-01T01:35:00-05:00"_s)} // the second 01:35
            << at(u"2026-10-31T12:00:00-04:00"_s) << at(u"2026-11-01T12:00:00-05:00"_s) << 1 << 1
            << QList<QDateTime>{at(u"2026-11-01T01:30:00-04:00"_s)} << 1;
        // Monday, Wednesday and Friday at 18:00: 16, 18 and 20 March fall in the week before.
        const QList<CalendarRule> mwf{weekly(1, 18, 0), weekly(3, 18, 0), weekly(5, 18, 0)};
        QTest::newRow("weekly on three days")
            << mwf << runsOn({16, 20}, u"18:02:00"_s) << longAgo
            << at(u"2026-03-21T12:00:00-04:00"_s) << 3 << 2
            << QList<QDateTime>{at(u"2026-03-18T18:00:00-04:00"_s)} << 0;
        QTest::newRow("not blamed for days before its first run")
            << nine << runsOn({18, 19}, u"09:00:00"_s) << at(u"2026-03-18T09:00:00-04:00"_s)
            << noon20 << 3 << 2 << QList<QDateTime>{at(u"2026-03-20T09:00:00-04:00"_s)} << 1;
        QTest::newRow("a fire time still within its grace is not yet missed")
            << nine << runsOn(range(12, 19), u"09:01:00"_s) << longAgo
            << at(u"2026-03-20T09:20:00-04:00"_s) << 6 << 6 << QList<QDateTime>{} << 0;
    }
    void health() {
        QFETCH(QList<CalendarRule>, rules);
        QFETCH(QList<QDateTime>, runs);
        QFETCH(QDateTime, firstRun);
        QFETCH(QDateTime, now);
        const auto h = runHealth(rules, runs, firstRun, now, kNewYork);
        QVERIFY(h);
        QTEST(h->expected, "expected");
        QTEST(h->observed, "observed");
        QTEST(h->missed, "missed");
        QTEST(h->streak, "streak");
    }

    // Only a schedule with a time of day has runs that can be expected at a time.
    void onlyDailyOrWeekly() {
        CalendarRule everyHour;
        everyHour.minute = 15;
        const QDateTime now = at(u"2026-03-20T12:00:00-04:00"_s);
        QCOMPARE(runHealth({everyHour}, {}, std::nullopt, now, kNewYork), std::nullopt);
        QCOMPARE(runHealth({}, {}, std::nullopt, now, kNewYork), std::nullopt);
        QCOMPARE(runHealth({daily(25, 0)}, {}, std::nullopt, now, kNewYork), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestRunHealth)
#include "test_run_health.moc"
