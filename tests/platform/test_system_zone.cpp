#include "platform/system_zone.h"

#include "support/temp_home.h"

#include <QTest>

using namespace lanthorn;

class TestSystemZone : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoneFrom_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("zone");
        const QString berlin = QStringLiteral("/usr/share/zoneinfo/Europe/Berlin");
        QTest::newRow("no TZ: the link")
            << QByteArray() << true << berlin << QByteArray("Europe/Berlin");
        QTest::newRow("relative link")
            << QByteArray() << true << QStringLiteral("../usr/share/zoneinfo/Asia/Tokyo")
            << QByteArray("Asia/Tokyo");
        QTest::newRow("macOS link")
            << QByteArray() << true << QStringLiteral("/var/db/timezone/zoneinfo/Asia/Shanghai")
            << QByteArray("Asia/Shanghai");
        QTest::newRow("posix copy")
            << QByteArray() << true << QStringLiteral("/usr/share/zoneinfo/posix/Europe/Berlin")
            << QByteArray("Europe/Berlin");
        QTest::newRow("link outside zoneinfo")
            << QByteArray() << true << QStringLiteral("/tmp/x") << QByteArray();
        QTest::newRow("no link") << QByteArray() << true << QString() << QByteArray();
        QTest::newRow("TZ wins over the link")
            << QByteArray("Asia/Tokyo") << false << berlin << QByteArray("Asia/Tokyo");
        QTest::newRow("TZ with a colon")
            << QByteArray(":America/New_York") << false << berlin << QByteArray("America/New_York");
        QTest::newRow("TZ as a file") << QByteArray(":/usr/share/zoneinfo/Asia/Kolkata") << false
                                      << berlin << QByteArray("Asia/Kolkata");
        QTest::newRow("TZ as a rule") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << false << berlin
                                      << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("empty TZ is UTC") << QByteArray() << false << berlin << QByteArray("UTC");
    }
    void zoneFrom() {
        QFETCH(QByteArray, tz);
        QFETCH(bool, unset);
        QFETCH(QString, link);
        QFETCH(QByteArray, zone);
        test::TempHome home;
        // A real link (or, without a target, a regular file) in place of /etc/localtime.
        const QString localtime =
            link.isEmpty() ? home.write("localtime", "TZif2") : home.symlink(link, "localtime");
        QCOMPARE(platform::zoneFrom(unset ? nullptr : tz.constData(), localtime), zone);
    }

    void readsTheSystemAgainAtEveryCall() {
        qputenv("TZ", "Asia/Tokyo");
        QCOMPARE(platform::systemZone(), QByteArray("Asia/Tokyo"));
        qputenv("TZ", "Europe/Berlin");
        QCOMPARE(platform::systemZone(), QByteArray("Europe/Berlin"));
        qunsetenv("TZ");
    }
};

QTEST_GUILESS_MAIN(TestSystemZone)
#include "test_system_zone.moc"
