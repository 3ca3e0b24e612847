// The desktop settings portal as this desktop's display settings read it: a stand-in portal,
// this same program started again with --portal, on a private session bus answers the first
// reading and then announces the changes it is asked to make.
#include "platform/display_settings.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <unistd.h>

using lanthorn::platform::DisplaySettings;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;

// Answers Read as the portal does (a value inside a second variant, an error for a setting it
// does not have); Change, which the real one lacks, stores a value and announces it.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values{
        {u"org.gnome.desktop.interface/enable-animations"_s, false},
        {u"org.gnome.desktop.a11y.interface/high-contrast"_s, true},
    };

public Q_SLOTS:
    QDBusVariant Read(const QString& group, const QString& key) {
        return QDBusVariant(QVariant::fromValue(ReadOne(group, key)));
    }
    QDBusVariant ReadOne(const QString& group, const QString& key) {
        const auto it = values.constFind(group + u'/' + key);
        if (it != values.constEnd())
            return QDBusVariant(*it);
        sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"no such setting"_s);
        return QDBusVariant(0);
    }
    void Change(const QString& group, const QString& key, const QDBusVariant& value) {
        values.insert(group + u'/' + key, value.variant());
        Q_EMIT SettingChanged(group, key, value);
    }

Q_SIGNALS:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);
};

int runPortal(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FakePortal portal;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kPath, &portal,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(kService))
        return 1;
    // Goes with the test even when the test dies, so nothing holds its output open.
    const pid_t test = getppid();
    QTimer orphaned;
    QObject::connect(&orphaned, &QTimer::timeout, &app, [test] {
        if (getppid() != test)
            QCoreApplication::exit(0);
    });
    orphaned.start(200);
    return app.exec();
}

} // namespace

class TestDisplaySettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        // A stand-in portal on the desktop's own bus would take the real one's name.
        if (qEnvironmentVariableIsEmpty("LANTHORN_PRIVATE_BUS"))
            QSKIP("needs a private session bus (dbus-run-session is missing)");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus");
        m_portal.setProcessChannelMode(QProcess::ForwardedChannels);
        m_portal.start(QCoreApplication::applicationFilePath(), {u"--portal"_s});
        QVERIFY(m_portal.waitForStarted());
        QTRY_VERIFY(bus.interface()->isServiceRegistered(kService));
    }

    void followsThePortal() {
        // The first reading: animations off, high contrast on; the freedesktop contrast
        // preference is absent and leaves it on.
        DisplaySettings* settings = DisplaySettings::system();
        QTRY_VERIFY(settings->reduceMotion());
        QTRY_VERIFY(settings->increasedContrast());

        // Then the desktop changes its mind, one setting at a time.
        change(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, true);
        QTRY_VERIFY(!settings->reduceMotion());
        QVERIFY(settings->increasedContrast());
        change(u"org.gnome.desktop.a11y.interface"_s, u"high-contrast"_s, false);
        QTRY_VERIFY(!settings->increasedContrast());
        // 1 asks for more contrast.
        change(u"org.freedesktop.appearance"_s, u"contrast"_s, 1U);
        QTRY_VERIFY(settings->increasedContrast());
        change(u"org.freedesktop.appearance"_s, u"contrast"_s, 0U);
        QTRY_VERIFY(!settings->increasedContrast());
        change(u"org.gnome.desktop.interface"_s, u"enable-animations"_s, false);
        QTRY_VERIFY(settings->reduceMotion());
    }

    void cleanupTestCase() {
        if (m_portal.state() == QProcess::NotRunning)
            return;
        m_portal.kill();
        m_portal.waitForFinished();
    }

private:
    static void change(const QString& group, const QString& key, const QVariant& value) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kService, kPath, u"org.freedesktop.portal.Settings"_s, u"Change"_s);
        call << group << key << QVariant::fromValue(QDBusVariant(value));
        // Not waited for: the announcement is what counts.
        QVERIFY(QDBusConnection::sessionBus().send(call));
    }

    QProcess m_portal;
};

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--portal") == 0)
        return runPortal(argc, argv);
    QCoreApplication app(argc, argv);
    TestDisplaySettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_display_settings.moc"
