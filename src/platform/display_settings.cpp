#include "platform/display_settings.h"

#if defined(LANTHORN_SETTINGS_PORTAL)
#include "platform/session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#endif

namespace lanthorn::platform {

DisplaySettings* DisplaySettings::system() {
    // Lives as long as the process; the watch it holds needs the event loop, not an exit hook.
    static DisplaySettings* settings = [] {
        auto* s = new DisplaySettings;
        s->watchPlatform();
        return s;
    }();
    return settings;
}

void DisplaySettings::setReduceMotion(bool on) {
    if (on == m_reduceMotion)
        return;
    m_reduceMotion = on;
    Q_EMIT changed();
}

void DisplaySettings::setIncreasedContrast(bool on) {
    if (on == m_increasedContrast)
        return;
    m_increasedContrast = on;
    Q_EMIT changed();
}

#if !defined(Q_OS_MACOS)

#if defined(LANTHORN_SETTINGS_PORTAL)

namespace {

const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Settings";

// The portal wraps the value in one variant, older versions in two.
QVariant unwrap(QVariant v) {
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    return v;
}

// Reads the portal and receives its change signal; the settings object stays free of D-Bus.
class PortalWatch : public QObject {
    Q_OBJECT
public:
    explicit PortalWatch(DisplaySettings* settings)
        : m_settings(settings) {}

    void read(const QString& group, const QString& key) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kInterface), QStringLiteral("Read"));
        call << group << key;
        // Asynchronous, so a slow or absent portal never holds up the window.
        auto* pending =
            new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this, group, key](QDBusPendingCallWatcher* w) {
                    const QDBusPendingReply<QDBusVariant> reply = *w;
                    if (!reply.isError())
                        apply(group, key, QVariant::fromValue(reply.value()));
                    w->deleteLater();
                });
    }

public Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
        apply(group, key, QVariant::fromValue(value));
    }

private:
    void apply(const QString& group, const QString& key, const QVariant& raw) {
        const QVariant v = unwrap(raw);
        if (group == u"org.gnome.desktop.interface" && key == u"enable-animations")
            m_settings->setReduceMotion(!v.toBool());
        else if (group == u"org.gnome.desktop.a11y.interface" && key == u"high-contrast")
            m_settings->setIncreasedContrast(v.toBool());
        else if (group == u"org.freedesktop.appearance" && key == u"contrast")
            m_settings->setIncreasedContrast(v.toUInt() == 1);
    }

    DisplaySettings* m_settings;
};

} // namespace

struct DisplaySettings::Watch {
    explicit Watch(DisplaySettings* settings)
        : portal(settings) {}
    PortalWatch portal;
};

void DisplaySettings::watchPlatform() {
    if (!sessionBusAnnounced())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_watch = std::make_unique<Watch>(this);
    PortalWatch* portal = &m_watch->portal;
    // The slot's types are looked up by name; until something registers QDBusVariant the
    // connection is refused and no change would ever arrive.
    qRegisterMetaType<QDBusVariant>();
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                QString::fromLatin1(kInterface), QStringLiteral("SettingChanged"), portal,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    portal->read(QStringLiteral("org.gnome.desktop.interface"),
                 QStringLiteral("enable-animations"));
    portal->read(QStringLiteral("org.gnome.desktop.a11y.interface"),
                 QStringLiteral("high-contrast"));
    portal->read(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"));
}

#else

struct DisplaySettings::Watch {};

// No desktop bus in this build: both settings stay false.
void DisplaySettings::watchPlatform() {}

#endif

// Both where Watch is complete: the constructor destroys the member if it throws.
DisplaySettings::DisplaySettings(QObject* parent)
    : QObject(parent) {}

DisplaySettings::~DisplaySettings() = default;

#endif

} // namespace lanthorn::platform

#if defined(LANTHORN_SETTINGS_PORTAL) && !defined(Q_OS_MACOS)
#include "display_settings.moc"
#endif
