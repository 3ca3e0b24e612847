#include "text/dates.h"
#include "text/locale_text.h"
#include "text/posix_zone.h"

#include <QTest>
#include <QTimeZone>
#include <ctime>

using namespace lanthorn;

namespace {

// The C library's local time of t under the process's TZ.
std::tm libcLocal(const QDateTime& t) {
    const std::time_t secs = static_cast<std::time_t>(t.toSecsSinceEpoch());
    std::tm tm{};
    localtime_r(&secs, &tm);
    return tm;
}

// The C library's wall time h:00 on the day of tm.
QDateTime libcDayAt(const std::tm& day, int hour) {
    std::tm tm{};
    tm.tm_year = day.tm_year;
    tm.tm_mon = day.tm_mon;
    tm.tm_mday = day.tm_mday;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::mktime(&tm)), QTimeZone::utc());
}

} // namespace

class TestPosixZone : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { text::setUserLocale("zh_CN"); }
    void cleanupTestCase() {
        qunsetenv("TZ");
        tzset();
    }

    void parse_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("daylight");
        QTest::newRow("central Europe")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << true << 3600 << 7200;
        QTest::newRow("quoted name, minutes") << QByteArray("<+0530>-5:30") << true << 19800 << 0;
        QTest::newRow("west is positive") << QByteArray("GMT+5") << true << -18000 << 0;
        QTest::newRow("explicit daylight offset")
            << QByteArray("<-03>3<-02>2,M3.2.0,M11.1.0") << true << -10800 << -7200;
        QTest::newRow("default daylight rule") << QByteArray("AAA3BBB") << true << -10800 << -7200;
        QTest::newRow("day of the year")
            << QByteArray("XXX-2YYY,J60/1,J300/4:30") << true << 7200 << 10800;
        QTest::newRow("two-letter name") << QByteArray("AB-1") << false << 0 << 0;
        QTest::newRow("no offset") << QByteArray("CET") << false << 0 << 0;
        QTest::newRow("trailing text") << QByteArray("JST-9 ") << false << 0 << 0;
        QTest::newRow("one change only") << QByteArray("CET-1CEST,M3.5.0") << false << 0 << 0;
        QTest::newRow("week 6") << QByteArray("CET-1CEST,M3.6.0,M10.5.0") << false << 0 << 0;
        QTest::newRow("zero-based day") << QByteArray("CET-1CEST,59,300") << false << 0 << 0;
        QTest::newRow("change past its day")
            << QByteArray("IST-2IDT,M3.4.4/26,M10.5.0") << false << 0 << 0;
        QTest::newRow("hour 25") << QByteArray("AAA25") << false << 0 << 0;
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
    }
    void parse() {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        const auto z = text::parsePosixZone(text);
        QCOMPARE(z.has_value(), read);
        if (!z)
            return;
        QFETCH(int, standard);
        QFETCH(int, daylight);
        QCOMPARE(z->standardOffset, standard);
        QCOMPARE(z->daylight ? z->daylight->offset : 0, daylight);
    }

    // Every zone gives the same local days, deadlines and clock times as the C library's
    // local time under the same TZ, across a year and its changes.
    void sameLocalTimeAsTheCLibrary_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::newRow("central Europe") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("India") << QByteArray("<+0530>-5:30");
        QTest::newRow("southern summer") << QByteArray("AEST-10AEDT,M10.1.0,M4.1.0/3");
        QTest::newRow("west of Greenwich") << QByteArray("GMT+5");
        QTest::newRow("default daylight rule") << QByteArray("EST5EDT4");
        QTest::newRow("days of the year") << QByteArray("XXX-2YYY,J60/1,J300/4:30");
        QTest::newRow("change at midnight") << QByteArray("<-04>4<-03>,M9.1.6/24,M4.1.6/24");
        QTest::newRow("zone id") << QByteArray("America/New_York");
        QTest::newRow("unreadable is UTC") << QByteArray("not a zone");
    }
    void sameLocalTimeAsTheCLibrary() {
        QFETCH(QByteArray, tz);
        qputenv("TZ", tz);
        tzset();
        const text::Calendar cal{tz};
        const auto agree = [&](const QDateTime& t, bool clockToo) {
            const std::tm tm = libcLocal(t);
            if (clockToo) {
                char clock[8];
                std::strftime(clock, sizeof clock, "%H:%M", &tm);
                QCOMPARE(text::hourText(t, cal), QString::fromLatin1(clock));
            }
            const auto deadline = text::dayAt(t, 9, 0, 0, cal);
            QVERIFY(deadline);
            QCOMPARE(*deadline, libcDayAt(tm, 9));
            for (const qint64 apart : {-3600, 3600}) {
                const QDateTime other = t.addSecs(apart);
                QCOMPARE(text::sameDay(t, other, cal), libcLocal(other).tm_yday == tm.tm_yday);
            }
        };
        QDateTime t = QDateTime::fromString(QStringLiteral("2026-01-01T00:00:00Z"), Qt::ISODate);
        const QDateTime end = t.addYears(1);
        // Formatting is slow: the clock text every day or so and at every change.
        for (int step = 0; t < end; t = t.addSecs(3 * 3600 + 7 * 60), ++step) {
            agree(t, step % 8 == 0);
            if (QTest::currentTestFailed())
                return;
            const QDateTime next = t.addSecs(3 * 3600 + 7 * 60);
            if (libcLocal(next).tm_gmtoff == libcLocal(t).tm_gmtoff)
                continue;
            // The C library changed its offset in between: both sides of the very second.
            QDateTime before = t;
            QDateTime after = next;
            while (before.secsTo(after) > 1) {
                const QDateTime mid = before.addSecs(before.secsTo(after) / 2);
                (libcLocal(mid).tm_gmtoff == libcLocal(t).tm_gmtoff ? before : after) = mid;
            }
            agree(before, true);
            agree(after, true);
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_GUILESS_MAIN(TestPosixZone)
#include "test_posix_zone.moc"
