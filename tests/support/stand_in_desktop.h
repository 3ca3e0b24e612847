#pragma once

// The desktop's notification service and status-icon watcher as stand-ins, for a test's own
// executable started again on a private session bus: every call is written down as one line,
// and the test reads them back (Recorded) or has a notification clicked (Click).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <unistd.h>

namespace lanthorn::test {

inline const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
inline const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
inline const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList* calls = nullptr;
    uint last = 0;

public Q_SLOTS:
    QStringList GetCapabilities() {
        calls->append(QStringLiteral("GetCapabilities"));
        return {QStringLiteral("actions"), QStringLiteral("body")};
    }
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& title,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int timeout) {
        const uint id = replaces ? replaces : ++last;
        calls->append(QStringList{QStringLiteral("Notify"), app, QString::number(replaces), icon,
                                  title, body, actions.join(u';'),
                                  QString::number(hints.value(QStringLiteral("urgency")).toInt()),
                                  QString::number(timeout), QString::number(id)}
                          .join(u'|'));
        return id;
    }
    void CloseNotification(uint id) {
        calls->append(QStringLiteral("Close|") + QString::number(id));
        Q_EMIT NotificationClosed(id, 3);
    }
    QStringList GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) {
        vendor = QStringLiteral("stand-in");
        version = QStringLiteral("1");
        protocolVersion = QStringLiteral("1.2");
        return {QStringLiteral("stand-in")};
    }
    // Not part of the service: what the test asks of its stand-in.
    QStringList Recorded() { return *calls; }
    void Click(uint id, const QString& key) { Q_EMIT ActionInvoked(id, key); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& key);
    void NotificationClosed(uint id, uint reason);
};

class StandInWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    QStringList* calls = nullptr;
    QStringList registered;
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return registered; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        calls->append(QStringLiteral("RegisterItem|") + service);
        registered.append(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
};

/// The stand-ins' process: both services on the session bus until the test goes.
inline int runStandIn(int argc, char** argv, bool watcher) {
    QCoreApplication app(argc, argv);
    QStringList calls;
    StandInNotifications notifications;
    notifications.calls = &calls;
    StandInWatcher tray;
    tray.calls = &calls;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                     QDBusConnection::ExportAllProperties;
    if (!bus.registerObject(kNotifyPath, &notifications, all) ||
        !bus.registerService(kNotifyService))
        return 1;
    if (watcher && (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &tray, all) ||
                    !bus.registerService(kWatcherService)))
        return 1;
    const pid_t test = getppid();
    QTimer orphaned;
    QObject::connect(&orphaned, &QTimer::timeout, &app, [test] {
        if (getppid() != test)
            QCoreApplication::exit(0);
    });
    orphaned.start(200);
    return app.exec();
}

inline QDBusMessage standInCall(const QString& method, const QVariantList& args = {}) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyService, method);
    call.setArguments(args);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
}

/// Every call the stand-ins got so far, but the capability questions.
inline QStringList standInCalls() {
    const QDBusReply<QStringList> r = standInCall(QStringLiteral("Recorded"));
    QStringList out = r.value();
    out.removeAll(QStringLiteral("GetCapabilities"));
    return out;
}

} // namespace lanthorn::test
