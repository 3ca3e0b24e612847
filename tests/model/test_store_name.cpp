// The name the application gives itself decides where its preferences live.
#include "model/preferences.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

using namespace lanthorn;

class TestStoreName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultStoreIsTheApplicationsOwn() {
        test::TempHome config;
        // Read by Qt once, at the first store: set before any.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        preferences::nameApplication();
        QCOMPARE(QCoreApplication::organizationDomain(), QStringLiteral("lanthorn.org"));
        const QSettings store;
#ifdef Q_OS_MACOS
        // The bundle identifier, as the system's own tools look the domain up.
        QVERIFY2(store.fileName().endsWith(
                     QStringLiteral("/Library/Preferences/org.lanthorn.Lanthorn.plist")),
                 qPrintable(store.fileName()));
#else
        // Where stored registrations already are: the domain must not move them.
        QCOMPARE(store.fileName(), config.path() + QStringLiteral("/Lanthorn/Lanthorn.conf"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestStoreName)
#include "test_store_name.moc"
