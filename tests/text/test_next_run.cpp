#include "text/next_run.h"

#include <QTimeZone>
#include <QtTest>

using namespace lanthorn;
using namespace lanthorn::text;
using namespace Qt::StringLiterals;

namespace {

using CalendarRules = QList<CalendarRule>;

CalendarRule at(std::optional<int> hour, std::optional<int> minute) {
    CalendarRule r;
    r.hour = hour;
    r.minute = minute;
    return r;
}

CalendarRule on(std::optional<int> weekday, std::optional<int> day, int hour, int minute) {
    CalendarRule r = at(hour, minute);
    r.weekday = weekday;
    r.day = day;
    return r;
}

QDateTime instant(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate);
}

bool matches(const CalendarRule& r, const QDateTime& wall) {
    const QDate d = wall.date();
    const QTime t = wall.time();
    const auto is = [](const std::optional<int>& field, int value) {
        return !field || *field == value;
    };
    const int weekday = d.dayOfWeek() % 7;
    bool day = true;
    if (r.day && r.weekday)
        day = *r.day == d.day() || *r.weekday % 7 == weekday;
    else if (r.day)
        day = *r.day == d.day();
    else if (r.weekday)
        day = *r.weekday % 7 == weekday;
    return day && is(r.month, d.month()) && is(r.hour, t.hour()) && is(r.minute, t.minute());
}

// The first whole minute after `after` whose wall time in zone any rule matches, found by
// looking at the clock minute by minute for three days.
std::optional<QDateTime> byTheClock(const CalendarRules& rules, const QDateTime& after,
                                    const QTimeZone& zone) {
    qint64 t = (after.toSecsSinceEpoch() / 60 + 1) * 60;
    for (int i = 0; i < 3 * 24 * 60; ++i, t += 60) {
        const QDateTime wall = QDateTime::fromSecsSinceEpoch(t, zone);
        for (const CalendarRule& r : rules)
            if (matches(r, wall))
                return wall;
    }
    return std::nullopt;
}

} // namespace

class TestNextRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nextRun_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<CalendarRules>("rules");
        QTest::addColumn<QString>("after"); // with its offset
        QTest::addColumn<QString>("expected");

        const QByteArray sh = "Asia/Shanghai";
        // 2026-12-24 is a Thursday.
        QTest::newRow("daily, later today")
            << sh << CalendarRules{at(15, 0)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-24T15:00:00+08:00"_s;
        QTest::newRow("daily, already past today")
            << sh << CalendarRules{at(8, 30)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-25T08:30:00+08:00"_s;
        QTest::newRow("at the very minute is past")
            << sh << CalendarRules{at(9, 30)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-25T09:30:00+08:00"_s;
        QTest::newRow("minute only: every hour at :15")
            << sh << CalendarRules{at(std::nullopt, 15)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-24T10:15:00+08:00"_s;
        QTest::newRow("empty interval: every minute")
            << sh << CalendarRules{CalendarRule{}} << u"2026-12-24T09:30:20+08:00"_s
            << u"2026-12-24T09:31:00+08:00"_s;
        QTest::newRow("weekday list, Monday and Wednesday")
            << sh << CalendarRules{on(1, std::nullopt, 10, 0), on(3, std::nullopt, 10, 0)}
            << u"2026-12-24T09:30:00+08:00"_s << u"2026-12-28T10:00:00+08:00"_s;
        QTest::newRow("weekday 7 is Sunday")
            << sh << CalendarRules{on(7, std::nullopt, 6, 0)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-27T06:00:00+08:00"_s;
        QTest::newRow("month day, next month")
            << sh << CalendarRules{on(std::nullopt, 1, 9, 0)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2027-01-01T09:00:00+08:00"_s;
        QTest::newRow("31st skips the short months")
            << sh << CalendarRules{on(std::nullopt, 31, 9, 0)} << u"2027-01-31T10:00:00+08:00"_s
            << u"2027-03-31T09:00:00+08:00"_s;
        QTest::newRow("day or weekday, as in cron")
            << sh << CalendarRules{on(1, 25, 9, 0)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-25T09:00:00+08:00"_s;
        QTest::newRow("list of intervals: the earliest wins")
            << sh << CalendarRules{at(18, 0), at(7, 5), at(12, 0)} << u"2026-12-24T09:30:00+08:00"_s
            << u"2026-12-24T12:00:00+08:00"_s;
        CalendarRule march1;
        march1.month = 3;
        march1.day = 1;
        march1.hour = 0;
        march1.minute = 0;
        QTest::newRow("next match in the next year")
            << sh << CalendarRules{march1} << u"2026-12-24T09:30:00+08:00"_s
            << u"2027-03-01T00:00:00+08:00"_s;
        CalendarRule leap = march1;
        leap.month = 2;
        leap.day = 29;
        QTest::newRow("29 February waits for a leap year")
            << sh << CalendarRules{leap} << u"2026-12-24T09:30:00+08:00"_s
            << u"2028-02-29T00:00:00+08:00"_s;

        const QByteArray ny = "America/New_York";
        QTest::newRow("New York spring gap fires at the next valid time")
            << ny << CalendarRules{at(2, 30)} << u"2027-03-14T01:00:00-05:00"_s
            << u"2027-03-14T03:00:00-04:00"_s;
        QTest::newRow("New York autumn repeat fires at the first occurrence")
            << ny << CalendarRules{at(1, 30)} << u"2027-11-07T00:30:00-04:00"_s
            << u"2027-11-07T01:30:00-04:00"_s;
        QTest::newRow("New York autumn repeat already past: tomorrow")
            << ny << CalendarRules{at(1, 30)} << u"2027-11-07T01:15:00-05:00"_s
            << u"2027-11-08T01:30:00-05:00"_s;

        QTest::newRow("New York repeated hour, second pass: every minute")
            << ny << CalendarRules{CalendarRule{}} << u"2025-11-02T01:16:30-05:00"_s
            << u"2025-11-02T01:17:00-05:00"_s;
        QTest::newRow("New York repeated hour, second pass: at :30")
            << ny << CalendarRules{at(std::nullopt, 30)} << u"2025-11-02T01:16:30-05:00"_s
            << u"2025-11-02T01:30:00-05:00"_s;
        QTest::newRow("New York repeated hour, first pass: :30 comes first")
            << ny << CalendarRules{at(std::nullopt, 30)} << u"2025-11-02T01:16:30-04:00"_s
            << u"2025-11-02T01:30:00-04:00"_s;
        QTest::newRow("New York late in the first pass: the next minute, not the second pass")
            << ny << CalendarRules{CalendarRule{}} << u"2025-11-02T01:50:00-04:00"_s
            << u"2025-11-02T01:51:00-04:00"_s;
        QTest::newRow("New York skipped hour: :30 waits for the clock to show it")
            << ny << CalendarRules{at(std::nullopt, 30)} << u"2025-03-09T01:44:30-05:00"_s
            << u"2025-03-09T03:30:00-04:00"_s;

        const QByteArray lh = "Australia/Lord_Howe";
        QTest::newRow("Lord Howe half-hour gap")
            << lh << CalendarRules{at(2, 15)} << u"2026-10-04T01:00:00+10:30"_s
            << u"2026-10-04T02:30:00+11:00"_s;
        QTest::newRow("Lord Howe half-hour repeat, first occurrence")
            << lh << CalendarRules{at(1, 45)} << u"2027-04-04T01:00:00+11:00"_s
            << u"2027-04-04T01:45:00+11:00"_s;
    }

    void nextRun() {
        QFETCH(QByteArray, zone);
        QFETCH(CalendarRules, rules);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const auto next = text::nextRun(rules, instant(after), Calendar{zone});
        QVERIFY(next);
        QCOMPARE(next->toMSecsSinceEpoch(), instant(expected).toMSecsSinceEpoch());
    }

    void unknowable_data() {
        QTest::addColumn<CalendarRules>("rules");
        QTest::newRow("no rules") << CalendarRules{};
        QTest::newRow("hour out of range") << CalendarRules{at(24, 0)};
        QTest::newRow("one bad rule in a list") << CalendarRules{at(9, 0), at(9, 60)};
        CalendarRule never;
        never.month = 2;
        never.day = 30;
        QTest::newRow("30 February never comes") << CalendarRules{never};
    }

    void unknowable() {
        QFETCH(CalendarRules, rules);
        QCOMPARE(text::nextRun(rules, instant(u"2026-12-24T09:30:00+08:00"_s),
                               Calendar{"Asia/Shanghai"}),
                 std::nullopt);
    }

    // A rule without an hour fires whenever the clock shows its minute: in both passes of a
    // repeated hour and never in a skipped one. Checked against the clock itself, minute by
    // minute, from three hours before each change of a year to three hours after it.
    void hourUnsetFollowsTheClock_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Lord Howe, half an hour") << QByteArray("Australia/Lord_Howe");
        QTest::newRow("Santiago, at midnight") << QByteArray("America/Santiago");
    }

    void hourUnsetFollowsTheClock() {
        QFETCH(QByteArray, zone);
        const QTimeZone tz(zone);
        QVERIFY(tz.isValid());
        const Calendar cal{zone};
        const auto transitions =
            tz.transitions(QDateTime(QDate(2025, 1, 1), QTime(0, 0), QTimeZone::utc()),
                           QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()));
        QCOMPARE(transitions.size(), 2);
        for (const QTimeZone::OffsetData& change : transitions) {
            const QDate day = change.atUtc.toTimeZone(tz).date();
            const int weekday = day.dayOfWeek() % 7;
            CalendarRule onTheDay = at(std::nullopt, 30);
            onTheDay.weekday = weekday;
            CalendarRule dayAfter = at(std::nullopt, 10);
            dayAfter.weekday = (weekday + 1) % 7;
            const QList<CalendarRules> schedules{
                CalendarRules{CalendarRule{}},       CalendarRules{at(std::nullopt, 0)},
                CalendarRules{at(std::nullopt, 15)}, CalendarRules{at(std::nullopt, 30)},
                CalendarRules{at(std::nullopt, 45)}, CalendarRules{at(std::nullopt, 59)},
                CalendarRules{onTheDay, dayAfter},
            };
            // An odd step lands on every second of the minute, whole minutes included.
            for (qint64 s = -3 * 3600; s <= 3 * 3600; s += 437) {
                const QDateTime after = change.atUtc.addSecs(s);
                for (const CalendarRules& rules : schedules) {
                    const auto expected = byTheClock(rules, after, tz);
                    QVERIFY(expected);
                    const auto next = text::nextRun(rules, after, cal);
                    QVERIFY2(next && next->toSecsSinceEpoch() == expected->toSecsSinceEpoch(),
                             qPrintable(u"after %1, rule minute %2: %3 instead of %4"_s.arg(
                                 after.toTimeZone(tz).toString(Qt::ISODate),
                                 rules.first().minute ? QString::number(*rules.first().minute)
                                                      : u"any"_s,
                                 next ? next->toTimeZone(tz).toString(Qt::ISODate) : u"none"_s,
                                 expected->toString(Qt::ISODate))));
                }
            }
        }
    }

    // Schedules that hash alike or differ in one field only must each keep their own answer,
    // whatever order a report asks for them in.
    void sharedSchedules_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("after");
        QTest::newRow("Shanghai, morning")
            << QByteArray("Asia/Shanghai") << u"2026-12-24T09:30:00+08:00"_s;
        QTest::newRow("New York, night before the repeated hour")
            << QByteArray("America/New_York") << u"2027-11-06T23:59:59-04:00"_s;
        QTest::newRow("Berlin, inside the gap's day")
            << QByteArray("Europe/Berlin") << u"2027-03-28T01:59:00+01:00"_s;
    }

    void sharedSchedules() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, after);
        CalendarRule outOfRange = at(9, std::nullopt);
        outOfRange.month = -1; // hashes as an unset month
        CalendarRule sunday = on(0, std::nullopt, 9, 0);
        CalendarRule sundayAsSeven = on(7, std::nullopt, 9, 0);
        CalendarRule firstOfMonth = on(std::nullopt, 1, 9, 0);
        const QList<CalendarRules> schedules{
            CalendarRules{at(9, 0)},
            CalendarRules{at(9, std::nullopt)},
            CalendarRules{at(std::nullopt, 0)},
            CalendarRules{at(9, 0), at(2, 30)},
            CalendarRules{at(2, 30), at(9, 0)},
            CalendarRules{outOfRange},
            CalendarRules{at(9, std::nullopt)},
            CalendarRules{sunday},
            CalendarRules{sundayAsSeven},
            CalendarRules{firstOfMonth},
            CalendarRules{},
            CalendarRules{at(9, 0)},
            CalendarRules{outOfRange},
            CalendarRules{at(2, 30)},
            CalendarRules{at(9, 0), at(2, 30)},
        };
        const Calendar cal{zone};
        const QDateTime from = instant(after);
        NextRuns runs(from, cal);
        for (const CalendarRules& rules : schedules) {
            const auto expected = text::nextRun(rules, from, cal);
            const auto cached = runs.of(rules);
            QCOMPARE(cached.has_value(), expected.has_value());
            if (expected)
                QCOMPARE(cached->toMSecsSinceEpoch(), expected->toMSecsSinceEpoch());
        }
    }
};

QTEST_GUILESS_MAIN(TestNextRun)
#include "test_next_run.moc"
