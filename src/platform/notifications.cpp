#include "platform/notifications.h"

#if defined(LANTHORN_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>
#include <optional>
#include <sys/stat.h>
#include <vector>
#endif

namespace lanthorn::platform {

Notifications::~Notifications() = default;

namespace {

// Shows nothing: a desktop without a notification service.
class NoNotifications final : public Notifications {
public:
    using Notifications::Notifications;
    void show(const Message&, Shown shown) override {
        if (shown)
            shown(0);
    }
    void withdraw(quint32) override {}
};

#if defined(LANTHORN_DBUS)

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallMs = 5000;

bool isSocket(const QString& path) {
    struct stat st = {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

// The session bus only where the session announces one: asking Qt for it otherwise lets the
// D-Bus library start a bus of its own for an X display.
std::optional<QDBusConnection> announcedBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected() ? std::optional(bus) : std::nullopt;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (runtime.isEmpty() || !isSocket(socket))
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + socket,
                                                        QStringLiteral("lanthorn-session"));
    return bus.isConnected() ? std::optional(bus) : std::nullopt;
}

class FreedesktopNotifications final : public Notifications {
    Q_OBJECT
public:
    FreedesktopNotifications(QDBusConnection bus, QString appName, QString icon)
        : m_bus(std::move(bus))
        , m_appName(std::move(appName))
        , m_icon(std::move(icon)) {
        m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
    }

    void show(const Message& m, Shown shown) override {
        // Whether the body may hold markup is asked once, before the first notification.
        m_waiting.emplace_back(m, std::move(shown));
        if (m_markup)
            return flush();
        if (m_asked)
            return;
        m_asked = true;
        const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                                 QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* w) {
                    const QDBusPendingReply<QStringList> reply = *w;
                    // Links and images in a body are markup too: a server that shows them
                    // reads tags (dunst announces only hyperlinks, and reads them all).
                    const QStringList caps = reply.isError() ? QStringList() : reply.value();
                    m_markup = caps.contains(QStringLiteral("body-markup")) ||
                               caps.contains(QStringLiteral("body-hyperlinks")) ||
                               caps.contains(QStringLiteral("body-images"));
                    w->deleteLater();
                    flush();
                });
    }

    void withdraw(quint32 id) override {
        if (id == 0)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << id;
        m_bus.send(call);
    }

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key) {
        if (key == u"default")
            Q_EMIT opened(id);
        else if (key == u"snooze")
            Q_EMIT snoozed(id);
    }

private:
    void flush() {
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (auto& [m, shown] : waiting)
            notify(m, std::move(shown));
    }

    void notify(const Message& m, Shown shown) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        QStringList actions{QStringLiteral("default"), m.openLabel};
        if (!m.snoozeLabel.isEmpty())
            actions << QStringLiteral("snooze") << m.snoozeLabel;
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), m_icon);
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(m.quiet ? 0 : 1));
        // A server that reads markup would take a title's "<" or "&" for it.
        const QString body = *m_markup ? m.body.toHtmlEscaped() : m.body;
        call << m_appName << m.replaces << m_icon << m.title << body << actions << hints
             << (m.quiet ? 10000 : -1);
        // Never waits on the window's thread: a hung service costs nothing but the notice.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [shown = std::move(shown)](QDBusPendingCallWatcher* w) {
                    const QDBusPendingReply<uint> reply = *w;
                    if (shown)
                        shown(reply.isError() ? 0 : reply.value());
                    w->deleteLater();
                });
    }

    std::vector<std::pair<Message, Shown>> m_waiting;
    std::optional<bool> m_markup;
    bool m_asked = false;

    QDBusConnection m_bus;
    QString m_appName;
    QString m_icon;
};

#endif

} // namespace

#if !defined(Q_OS_MACOS)
std::unique_ptr<Notifications> Notifications::desktop(const QString& appName, const QString& icon) {
#if defined(LANTHORN_DBUS)
    if (auto bus = announcedBus())
        return std::make_unique<FreedesktopNotifications>(*bus, appName, icon);
#else
    Q_UNUSED(appName)
    Q_UNUSED(icon)
#endif
    return std::make_unique<NoNotifications>();
}
#endif

} // namespace lanthorn::platform

#if defined(LANTHORN_DBUS)
#include "notifications.moc"
#endif
