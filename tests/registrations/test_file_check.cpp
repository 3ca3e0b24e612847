#include "registrations/file_check.h"
#include "support/temp_home.h"
#include "text/dates.h"
#include "text/locale_text.h"

#include <QTest>

using namespace lanthorn;
using namespace Qt::StringLiterals;
using Case = Check::Case;

namespace {

QDateTime at(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    if (!t.isValid())
        qFatal("bad time in test table");
    return t;
}

Registration daily(const QString& path, qint64 minute) {
    Registration r;
    r.path = path;
    r.minute = minute;
    return r;
}

} // namespace

class TestFileCheck : public QObject {
    Q_OBJECT

    test::TempHome m_home;

    // Gives every real file of the home the same modification time.
    void touchAll(const QDateTime& modified) const {
        const double seconds = static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0;
        m_home.touch(u"daily.txt"_s, seconds);
        m_home.touch(u"dir/inner.txt"_s, seconds);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        text::setUserLocale("zh_CN");
        text::setDefaultZone("Asia/Shanghai");
        m_home.write(u"daily.txt"_s, "report");
        m_home.write(u"dir/inner.txt"_s, "inner");
        m_home.symlink(m_home.file(u"dir"_s), u"linkdir"_s);
        m_home.symlink(m_home.file(u"daily.txt"_s), u"link.txt"_s);
        m_home.fifo(u"pipe"_s);
    }

    void cleanupTestCase() { text::setDefaultZone({}); }

    void evaluate_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("path"); // %1 is the home folder
        QTest::addColumn<qint64>("minute");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<QString>("now");
        QTest::addColumn<Case>("expected");

        const QByteArray sh = "Asia/Shanghai";
        const QString file = u"%1/daily.txt"_s;
        const QString today715 = u"2026-12-22T07:15:00+08:00"_s;
        const QString yesterday = u"2026-12-21T18:00:00+08:00"_s;
        const QString ten = u"2026-12-22T10:00:00+08:00"_s;

        QTest::newRow("no path, whatever the minute")
            << sh << QString() << qint64(99999) << today715 << ten << Case::none;
        QTest::newRow("minute 1440")
            << sh << file << qint64(1440) << today715 << ten << Case::unavailable;
        QTest::newRow("minute -1")
            << sh << file << qint64(-1) << today715 << ten << Case::unavailable;
        QTest::newRow("relative path")
            << sh << u"daily.txt"_s << qint64(540) << today715 << ten << Case::unavailable;
        QTest::newRow("tilde is not expanded")
            << sh << u"~/daily.txt"_s << qint64(540) << today715 << ten << Case::unavailable;
        QTest::newRow("through a linked folder") << sh << u"%1/linkdir/inner.txt"_s << qint64(540)
                                                 << today715 << ten << Case::unavailable;
        QTest::newRow("the path is a link")
            << sh << u"%1/link.txt"_s << qint64(540) << today715 << ten << Case::unavailable;
        QTest::newRow("a folder") << sh << u"%1/dir"_s << qint64(540) << today715 << ten
                                  << Case::unavailable;
        QTest::newRow("a FIFO") << sh << u"%1/pipe"_s << qint64(540) << today715 << ten
                                << Case::unavailable;
        QTest::newRow("nothing there")
            << sh << u"%1/gone.txt"_s << qint64(540) << today715 << ten << Case::unavailable;
        QTest::newRow("a file named as a folder")
            << sh << u"%1/daily.txt/"_s << qint64(540) << today715 << ten << Case::unavailable;
        QTest::newRow("dot components without links are judged")
            << sh << u"%1/./dir/../daily.txt"_s << qint64(540) << today715 << ten << Case::changed;
        QTest::newRow("dated a second ahead of the clock")
            << sh << file << qint64(540) << u"2026-12-22T10:00:01+08:00"_s << ten
            << Case::unavailable;
        QTest::newRow("dated exactly at the evaluation time")
            << sh << file << qint64(540) << ten << ten << Case::changed;

        QTest::newRow("yesterday, 08:59:59 before a 09:00 deadline")
            << sh << file << qint64(540) << yesterday << u"2026-12-22T08:59:59+08:00"_s
            << Case::waiting;
        QTest::newRow("yesterday, at 09:00:00") << sh << file << qint64(540) << yesterday
                                                << u"2026-12-22T09:00:00+08:00"_s << Case::overdue;
        QTest::newRow("today 07:15, scan at 10:00")
            << sh << file << qint64(540) << today715 << ten << Case::changed;
        QTest::newRow("today after the deadline")
            << sh << file << qint64(540) << u"2026-12-22T09:30:00+08:00"_s << ten << Case::changed;
        QTest::newRow("23:59 yesterday, scan at 00:01, deadline 09:00")
            << sh << file << qint64(540) << u"2026-12-21T23:59:00+08:00"_s
            << u"2026-12-22T00:01:00+08:00"_s << Case::waiting;
        QTest::newRow("23:59 yesterday, scan at 00:01, deadline 00:00")
            << sh << file << qint64(0) << u"2026-12-21T23:59:00+08:00"_s
            << u"2026-12-22T00:01:00+08:00"_s << Case::overdue;
        QTest::newRow("midnight deadline at midnight")
            << sh << file << qint64(0) << yesterday << u"2026-12-22T00:00:00+08:00"_s
            << Case::overdue;
        QTest::newRow("23:59 deadline a minute before")
            << sh << file << qint64(1439) << yesterday << u"2026-12-22T23:58:59+08:00"_s
            << Case::waiting;
        QTest::newRow("23:59 deadline reached") << sh << file << qint64(1439) << yesterday
                                                << u"2026-12-22T23:59:00+08:00"_s << Case::overdue;

        // The same date a year earlier is not today, nor is the same day of the year.
        QTest::newRow("same date a year earlier")
            << sh << file << qint64(540) << u"2025-12-22T07:15:00+08:00"_s << ten << Case::overdue;
        QTest::newRow("same day of the year a leap year earlier")
            << sh << file << qint64(540) << u"2024-12-21T07:15:00+08:00"_s
            << u"2025-12-22T08:00:00+08:00"_s << Case::waiting;

        // The same two instants fall on one day in London and on two days in Shanghai.
        QTest::newRow("same day in London")
            << QByteArray("Europe/London") << file << qint64(540) << u"2026-12-22T15:30:00Z"_s
            << u"2026-12-22T16:10:00Z"_s << Case::changed;
        QTest::newRow("across midnight in Shanghai")
            << sh << file << qint64(540) << u"2026-12-22T15:30:00Z"_s << u"2026-12-22T16:10:00Z"_s
            << Case::waiting;

        // New York skips 02:00 to 03:00 on 8 March 2026: a 02:30 deadline falls at 03:00.
        const QByteArray ny = "America/New_York";
        const QString beforeGap = u"2026-03-07T12:00:00-05:00"_s;
        QTest::newRow("deadline in a gap, just before the gap")
            << ny << file << qint64(150) << beforeGap << u"2026-03-08T01:59:00-05:00"_s
            << Case::waiting;
        QTest::newRow("deadline in a gap, at the next valid time")
            << ny << file << qint64(150) << beforeGap << u"2026-03-08T03:00:00-04:00"_s
            << Case::overdue;
        QTest::newRow("deadline in a gap, not shifted by the hour")
            << ny << file << qint64(150) << beforeGap << u"2026-03-08T03:15:00-04:00"_s
            << Case::overdue;
        // 01:30 happens twice on 1 November 2026; the first one counts.
        QTest::newRow("repeated deadline, first occurrence passed")
            << ny << file << qint64(90) << u"2026-10-31T12:00:00-04:00"_s
            << u"2026-11-01T01:00:00-05:00"_s << Case::overdue;
        QTest::newRow("repeated deadline, before the first occurrence")
            << ny << file << qint64(90) << u"2026-10-31T12:00:00-04:00"_s
            << u"2026-11-01T01:29:00-04:00"_s << Case::waiting;
    }

    void evaluate() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, path);
        QFETCH(qint64, minute);
        QFETCH(QString, modified);
        QFETCH(QString, now);
        QFETCH(Case, expected);

        const QDateTime mtime = at(modified);
        touchAll(mtime);
        const Registration r =
            daily(path.contains(u"%1"_s) ? path.arg(m_home.path()) : path, minute);
        const Check got = registrations::evaluate(r, at(now), text::Calendar{zone});
        QCOMPARE(got.name(), Check::of(expected).name());
        if (expected == Case::changed)
            QCOMPARE(got.date(), mtime);
    }

    void changedLabelShowsTheModificationTime() {
        touchAll(at(u"2026-12-22T07:15:00+08:00"_s));
        const Check got =
            registrations::evaluate(daily(m_home.file(u"daily.txt"_s), 540),
                                    at(u"2026-12-22T10:00:00+08:00"_s), text::Calendar::current());
        QVERIFY(got.is(Check::Case::changed));
        QCOMPARE(text::hourText(got.date()), u"07:15"_s);
    }

    void zoneChangeBetweenTwoEvaluations() {
        // The user moves from Shanghai to Los Angeles between two scans at the same instant.
        // Shanghai: modified 23:00 yesterday, scan 09:30 before a 10:00 deadline.
        // Los Angeles: modified 07:00 and scanned 17:30 on the same day.
        touchAll(at(u"2026-12-21T15:00:00Z"_s));
        const Registration r = daily(m_home.file(u"daily.txt"_s), 600);
        const QDateTime scan = at(u"2026-12-22T01:30:00Z"_s);

        text::setDefaultZone("Asia/Shanghai");
        QCOMPARE(registrations::evaluate(r, scan, text::Calendar::current()).name(), u"waiting"_s);
        text::setDefaultZone("America/Los_Angeles");
        QCOMPARE(registrations::evaluate(r, scan, text::Calendar::current()).name(), u"changed"_s);

        // Without a fresh file the deadline moves too: waiting in Shanghai, overdue in LA.
        touchAll(at(u"2026-12-20T00:00:00Z"_s));
        QCOMPARE(registrations::evaluate(r, scan, text::Calendar::current()).name(), u"overdue"_s);
        text::setDefaultZone("Asia/Shanghai");
        QCOMPARE(registrations::evaluate(r, scan, text::Calendar::current()).name(), u"waiting"_s);
    }
};

QTEST_GUILESS_MAIN(TestFileCheck)
#include "test_file_check.moc"
