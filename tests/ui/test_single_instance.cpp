#include "single_instance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lanthorn;

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aLaterStartWakesTheFirst() {
        QTemporaryDir runtime;
        ui::SingleInstance first(runtime.path());
        QVERIFY(first.claim());
        QSignalSpy woken(&first, &ui::SingleInstance::wakeRequested);
        {
            ui::SingleInstance second(runtime.path());
            QVERIFY(!second.claim());
            QVERIFY(second.wakeFirst());
        }
        QVERIFY(woken.wait(5000));
    }

    void aSocketFileLeftBehindIsNotInTheWay() {
        QTemporaryDir runtime;
        {
            ui::SingleInstance gone(runtime.path());
            QVERIFY(gone.claim());
        }
        // A socket file left behind by a crash is not in the way either.
        QFile stale(runtime.filePath(QStringLiteral("lanthorn.socket")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        ui::SingleInstance next(runtime.path());
        QVERIFY(next.claim());
        QSignalSpy woken(&next, &ui::SingleInstance::wakeRequested);
        ui::SingleInstance later(runtime.path());
        QVERIFY(!later.claim());
        QVERIFY(later.wakeFirst());
        QVERIFY(woken.wait(5000));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
