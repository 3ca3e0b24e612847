#include "platform/system_zone.h"

#include "support/temp_home.h"

#include <QFile>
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
        // Every form the C library takes names the zone it follows.
        QTest::newRow("TZ the posix copy")
            << QByteArray("posix/Europe/Paris") << false << berlin << QByteArray("Europe/Paris");
        QTest::newRow("TZ the right copy")
            << QByteArray("right/Europe/Paris") << false << berlin << QByteArray("Europe/Paris");
        QTest::newRow("TZ the posix copy with a colon")
            << QByteArray(":posix/Asia/Tokyo") << false << berlin << QByteArray("Asia/Tokyo");
        QTest::newRow("TZ the posix copy as a file")
            << QByteArray("/usr/share/zoneinfo/posix/Asia/Tokyo") << false << berlin
            << QByteArray("Asia/Tokyo");
        // $HOME stands for the row's temporary folder.
        QTest::newRow("TZ a link to a zone file")
            << QByteArray("$HOME/linked-zone") << false << berlin << QByteArray("Asia/Tokyo");
        QTest::newRow("TZ a copy of a zone file")
            << QByteArray(":$HOME/copied-zone") << false << berlin
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("no TZ: a copy of a zone file in place of the link")
            << QByteArray() << true << QStringLiteral("copy")
            << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3");
    }
    void zoneFrom() {
        QFETCH(QByteArray, tz);
        QFETCH(bool, unset);
        QFETCH(QString, link);
        QFETCH(QByteArray, zone);
        test::TempHome home;
        const auto paris = [] {
            QFile f(QStringLiteral("/usr/share/zoneinfo/Europe/Paris"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        if (QByteArray(QTest::currentDataTag()).contains("zone file") && paris().isEmpty())
            QSKIP("no zone files in /usr/share/zoneinfo");
        home.write("copied-zone", paris());
        home.symlink(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), "linked-zone");
        tz.replace("$HOME", QFile::encodeName(home.path()));
        // A real link (or, without a target, a regular file) in place of /etc/localtime.
        const QString localtime = link == u"copy"  ? home.write("localtime", paris())
                                  : link.isEmpty() ? home.write("localtime", "TZif2")
                                                   : home.symlink(link, "localtime");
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
