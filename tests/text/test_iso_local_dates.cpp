// The report's date texts against QDateTime's own, instant by instant, in zones with and without
// daylight saving, half-hour offsets and changed standard offsets.
#include "text/iso_local_dates.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

using namespace lanthorn;

namespace {

QString qtText(const QDateTime& t) {
    const QDateTime local = t.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

long offsetAt(qint64 secs) {
    const auto t = static_cast<std::time_t>(secs);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// Sets TZ for one test row (unset when empty) and puts it back afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ")) {
        if (zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestIsoLocalDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameTextAsQDateTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("the system's zone, TZ unset") << QByteArray();
        QTest::newRow("New York") << QByteArray("America/New_York");
        QTest::newRow("New York as a file") << QByteArray(":/usr/share/zoneinfo/America/New_York");
        QTest::newRow("a POSIX rule") << QByteArray("EST5EDT,M3.2.0,M11.1.0");
        QTest::newRow("Berlin") << QByteArray("Europe/Berlin");
        QTest::newRow("Lord Howe: half an hour of daylight saving")
            << QByteArray("Australia/Lord_Howe");
        QTest::newRow("St John's: a half-hour offset") << QByteArray("America/St_Johns");
        QTest::newRow("Kathmandu: +05:45") << QByteArray("Asia/Kathmandu");
        QTest::newRow("Moscow: standard offset changed twice") << QByteArray("Europe/Moscow");
        QTest::newRow("Apia: a day skipped") << QByteArray("Pacific/Apia");
        QTest::newRow("Kiritimati: +14:00") << QByteArray("Pacific/Kiritimati");
        QTest::newRow("twelve hours west") << QByteArray("Etc/GMT+12");
        QTest::newRow("UTC") << QByteArray("UTC");
    }
    void sameTextAsQDateTime() {
        QFETCH(QByteArray, zone);
        const ZoneScope scope(zone);
        const text::IsoLocalDates dates;
        int compared = 0;
        const auto same = [&](qint64 msecs) {
            const QDateTime t = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
            const QString ours = QString::fromStdString(dates.text(t));
            const QString theirs = qtText(t);
            // Where QDateTime's text names another instant (an hour repeated without
            // daylight saving, below), ours names the right one; elsewhere they agree.
            if (ours != theirs) {
                QCOMPARE(QDateTime::fromString(ours, Qt::ISODateWithMs), t);
                QVERIFY2(QDateTime::fromString(theirs, Qt::ISODateWithMs) != t,
                         qPrintable(ours + u" " + theirs));
            }
            ++compared;
        };
        // Every change of offset from 2010 to 2030, found hour by hour, and the instants
        // around it.
        const qint64 from =
            QDateTime(QDate(2010, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        const qint64 to =
            QDateTime(QDate(2030, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        long before = offsetAt(from);
        for (qint64 s = from + 3600; s < to; s += 3600) {
            const long now = offsetAt(s);
            if (now == before)
                continue;
            before = now;
            qint64 low = s - 3600, high = s; // the change lies in (low, high]
            while (high - low > 1) {
                const qint64 mid = (low + high) / 2;
                (offsetAt(mid) == now ? high : low) = mid;
            }
            for (const qint64 d : {-3600'000LL, -1000LL, -1LL, 0LL, 1LL, 999LL, 1800'000LL})
                same(high * 1000 + d);
        }
        // A spread of ordinary instants with odd milliseconds.
        for (qint64 ms = from * 1000; ms < to * 1000; ms += 7 * 86400'000LL + 3'723'417LL)
            same(ms);
        // Before 1970, the oldest local mean times, and the ends of four-digit years.
        for (const char* iso :
             {"1969-12-31T23:59:59.999Z", "1970-01-01T00:00:00.000Z", "1950-06-15T12:00:00.500Z",
              "1900-01-01T00:00:00.000Z", "1800-01-01T12:00:00.000Z", "0100-03-01T00:00:00.000Z",
              "9999-12-31T12:00:00.000Z", "9999-12-31T23:59:59.999Z"})
            same(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch());
        QVERIFY(compared > 1000);
    }

    // Moscow went from +04:00 back to +03:00 at 02:00 on 26 October 2014, daylight saving off
    // on both sides; QDateTime may write the second 01:30 with the first one's offset (the C
    // library's mktime guesses from its previous call).
    void hourRepeatedWithoutDaylightSaving() {
        const ZoneScope scope("Europe/Moscow");
        const QDateTime first(QDate(2014, 10, 25), QTime(21, 30), QTimeZone::utc());
        const QDateTime second = first.addSecs(3600);
        const text::IsoLocalDates dates;
        QCOMPARE(dates.text(first), std::string("2014-10-26T01:30:00.000+04:00"));
        QCOMPARE(dates.text(second), std::string("2014-10-26T01:30:00.000+03:00"));
    }

    void invalidTimeWritesNothing() {
        QCOMPARE(text::IsoLocalDates().text(QDateTime()), std::string());
    }
};

QTEST_GUILESS_MAIN(TestIsoLocalDates)
#include "test_iso_local_dates.moc"
