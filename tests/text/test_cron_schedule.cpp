/*
 * Checks crontab lines in two steps: parseCronSchedule turns a line into bit sets, star flags and
 * a kind, and nextCronRun finds the first run after an instant. Each _data slot fills a table, and
 * the slot of the same name runs once per row. In nextRun the instants are written in UTC, while
 * the schedule is read in the row's zone.
 */
#include "text/cron_schedule.h"

#include <QtTest>

using namespace lanthorn;
using namespace lanthorn::text;
using namespace Qt::StringLiterals;

class TestCronSchedule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatCronRefuses_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("four fields") << u"* * * * "_s;
        // This row and the next four each use the first value beyond a field's limit.
        QTest::newRow("minute 60") << u"60 * * * * x"_s;
        QTest::newRow("hour 24") << u"0 24 * * * x"_s;
        QTest::newRow("day 0") << u"0 0 0 * * x"_s;
        QTest::newRow("month 13") << u"0 0 * 13 * x"_s;
        // 7 is still accepted as Sunday, so 8 is the first number refused.
        QTest::newRow("weekday 8") << u"0 0 * * 8 x"_s;
        QTest::newRow("backward range") << u"0 5-3 * * * x"_s;
        QTest::newRow("step 0") << u"*/0 * * * * x"_s;
        QTest::newRow("empty list element") << u"1,,2 * * * * x"_s;
        QTest::newRow("unknown name") << u"0 0 * * moo x"_s;
        QTest::newRow("unknown @ form") << u"@fortnightly x"_s;
        QTest::newRow("sign") << u"+5 * * * * x"_s;
        // A fifth field must be followed by a blank or by the end of the line, as the rows of
        // nextRun without a command show.
        QTest::newRow("glued to the command") << u"* * * * *x"_s;
    }
    void refusesWhatCronRefuses() {
        QFETCH(QString, line);
        QVERIFY(!parseCronSchedule(line));
    }

    void readsFieldsAndRest() {
        QStringView rest;
        // The separator before the command may be a tab, and rest starts after it with the
        // command's own double space kept. Names are read in any case.
        const auto s =
            parseCronSchedule(u"*/20 8-10,18 1,15 Jan-mar SUN,7,mon-tue\tcmd  a"_s, &rest);
        QVERIFY(s);
        QCOMPARE(rest, u"cmd  a");
        QCOMPARE(s->minutes.to_ullong(), (1ULL << 0) | (1ULL << 20) | (1ULL << 40));
        QCOMPARE(s->hours.to_ulong(), (1UL << 8) | (1UL << 9) | (1UL << 10) | (1UL << 18));
        QCOMPARE(s->days.to_ulong(), (1UL << 1) | (1UL << 15));
        QCOMPARE(s->months.to_ulong(), (1UL << 1) | (1UL << 2) | (1UL << 3));
        // SUN and 7 both land on bit 0, so the list gives three bits and not four.
        QCOMPARE(s->weekdays.to_ulong(), (1UL << 0) | (1UL << 1) | (1UL << 2));
        QVERIFY(!s->dayStar);
        QVERIFY(!s->weekdayStar);

        const auto stepped = parseCronSchedule(u"0 0 */2 * 1 x"_s);
        QVERIFY(stepped && stepped->dayStar && !stepped->weekdayStar);
        const auto weekly = parseCronSchedule(u"@weekly x"_s);
        QVERIFY(weekly && weekly->dayStar && !weekly->weekdayStar && weekly->weekdays.count() == 1);
        const auto reboot = parseCronSchedule(u"@reboot x"_s);
        QVERIFY(reboot && reboot->kind == CronSchedule::Kind::reboot);
    }

    void nextRun_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected"); // empty: none

        const QByteArray utc = "UTC";
        // 2027-01-04 is a Monday.
        QTest::newRow("every five minutes")
            << u"*/5 * * * *"_s << utc << u"2027-01-04T12:03:30Z"_s << u"2027-01-04T12:05:00Z"_s;
        // The search is strictly after the given instant, so a job due at that very minute moves
        // to the next day.
        QTest::newRow("at the minute itself is past")
            << u"30 8 * * *"_s << utc << u"2027-01-04T08:30:00Z"_s << u"2027-01-05T08:30:00Z"_s;
        QTest::newRow("weekdays from Friday evening")
            << u"0 9 * * 1-5"_s << utc << u"2027-01-08T10:00:00Z"_s << u"2027-01-11T09:00:00Z"_s;
        // Neither field begins with *, so one match is enough: Friday the 8th comes before the
        // 13th.
        QTest::newRow("day and weekday both set: either")
            << u"0 0 13 * 5"_s << utc << u"2027-01-04T00:00:00Z"_s << u"2027-01-08T00:00:00Z"_s;
        QTest::newRow("day written with * and weekday: both")
            << u"0 0 */10 * 5"_s << utc << u"2027-01-04T00:00:00Z"_s << u"2027-05-21T00:00:00Z"_s;
        QTest::newRow("weekday 7 is Sunday")
            << u"0 6 * * 7"_s << utc << u"2027-01-04T00:00:00Z"_s << u"2027-01-10T06:00:00Z"_s;
        QTest::newRow("29 February")
            << u"0 0 29 2 *"_s << utc << u"2027-01-04T00:00:00Z"_s << u"2028-02-29T00:00:00Z"_s;
        // The search has to give up and report no run, not go on looking for a date that never
        // comes.
        QTest::newRow("30 February never")
            << u"0 0 30 2 *"_s << utc << u"2027-01-04T00:00:00Z"_s << QString();
        QTest::newRow("@reboot has no time")
            << u"@reboot"_s << utc << u"2027-01-04T00:00:00Z"_s << QString();
        QTest::newRow("@monthly") << u"@monthly"_s << utc << u"2027-01-04T00:00:00Z"_s
                                  << u"2027-02-01T00:00:00Z"_s;
        QTest::newRow("late in the day, hour list")
            << u"15 7,23 * * *"_s << utc << u"2027-01-04T23:14:59Z"_s << u"2027-01-04T23:15:00Z"_s;
        // New York is five hours behind UTC in January: the search starts at 07:00 there, and
        // 08:30 is 13:30 UTC.
        QTest::newRow("in another zone") << u"30 8 * * *"_s << QByteArray("America/New_York")
                                         << u"2027-01-04T12:00:00Z"_s << u"2027-01-04T13:30:00Z"_s;
        // Berlin skips 02:00 to 03:00 on 2027-03-28: the job runs when the clock resumes.
        QTest::newRow("skipped by daylight saving")
            << u"30 2 * * *"_s << QByteArray("Europe/Berlin") << u"2027-03-27T12:00:00Z"_s
            << u"2027-03-28T01:00:00Z"_s;
        // 2027-10-31 02:30 happens twice in Berlin: the first one.
        QTest::newRow("repeated by daylight saving")
            << u"30 2 * * *"_s << QByteArray("Europe/Berlin") << u"2027-10-30T12:00:00Z"_s
            << u"2027-10-31T00:30:00Z"_s;
    }
    void nextRun() {
        QFETCH(QString, line);
        QFETCH(QByteArray, zone);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        const auto s = parseCronSchedule(line);
        // Rows that expect no run must still parse; 30 February and @reboot are valid lines that
        // merely have no next time.
        QVERIFY(s);
        const auto next =
            nextCronRun(*s, QDateTime::fromString(after, Qt::ISODate), Calendar{zone});
        if (expected.isEmpty()) {
            QVERIFY(!next);
        } else {
            QVERIFY(next);
            QCOMPARE(next->toUTC(), QDateTime::fromString(expected, Qt::ISODate));
        }
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCronSchedule)
#include "test_cron_schedule.moc"
