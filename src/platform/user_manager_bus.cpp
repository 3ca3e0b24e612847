#include "platform/user_manager_bus.h"

#include <cstring>

#ifdef LANTHORN_USER_MANAGER_BUS
#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFileInfo>
#include <QtGlobal>
#endif

namespace lanthorn::platform {

namespace {

const char* const kManager = "org.freedesktop.systemd1.Manager";
const char* const kProperties = "org.freedesktop.DBus.Properties";

} // namespace

const QList<UserManagerBus::Method>& UserManagerBus::allowed() {
    static const QList<Method> methods = {
        {kManager, "ListUnits"},     {kManager, "ListUnitsByPatterns"},
        {kManager, "ListUnitFiles"}, {kProperties, "Get"},
        {kProperties, "GetAll"},     {"org.freedesktop.DBus.Introspectable", "Introspect"},
    };
    return methods;
}

bool UserManagerBus::permitted(const char* interface, const char* member) const {
    for (const Method& m : allowed()) {
        if (std::strcmp(m.interface, interface) == 0 && std::strcmp(m.member, member) == 0)
            return true;
    }
    return false;
}

#ifdef LANTHORN_USER_MANAGER_BUS

namespace {

const char* const kManagerPath = "/org/freedesktop/systemd1";

QString connectionName() {
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("lanthorn-user-manager-%1").arg(counter.fetchAndAddRelaxed(1));
}

QVariant plain(const QVariant& v);

// Structures and arrays as lists, dictionaries as maps, object paths as text.
QVariant plain(const QDBusArgument& a) {
    switch (a.currentType()) {
    case QDBusArgument::ArrayType: {
        QVariantList out;
        a.beginArray();
        while (!a.atEnd())
            out.append(plain(a));
        a.endArray();
        return out;
    }
    case QDBusArgument::StructureType: {
        QVariantList out;
        a.beginStructure();
        while (!a.atEnd())
            out.append(plain(a));
        a.endStructure();
        return out;
    }
    case QDBusArgument::MapType: {
        QVariantMap out;
        a.beginMap();
        while (!a.atEnd()) {
            a.beginMapEntry();
            const QVariant key = plain(a);
            const QVariant value = plain(a);
            a.endMapEntry();
            out.insert(key.toString(), value);
        }
        a.endMap();
        return out;
    }
    default:
        return plain(a.asVariant());
    }
}

QVariant plain(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDBusArgument>())
        return plain(v.value<QDBusArgument>());
    if (v.metaType() == QMetaType::fromType<QDBusVariant>())
        return plain(v.value<QDBusVariant>().variant());
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v;
}

QString textAt(const QVariantList& row, int i) {
    const QVariant& v = row.at(i);
    return v.metaType() == QMetaType::fromType<QString>() ? v.toString() : QString();
}

} // namespace

struct UserManagerBus::Private {
    QDBusConnection connection;
    QString name;
    bool peer = false;

    Private(QDBusConnection c, QString n, bool p)
        : connection(std::move(c))
        , name(std::move(n))
        , peer(p) {}
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    ~Private() {
        if (peer)
            QDBusConnection::disconnectFromPeer(name);
        else
            QDBusConnection::disconnectFromBus(name);
    }
};

UserManagerBus::UserManagerBus(std::unique_ptr<Private> p)
    : d(std::move(p)) {}

UserManagerBus::~UserManagerBus() = default;

bool UserManagerBus::peer() const {
    return d->peer;
}

namespace {

struct Call {
    QString path;
    const char* interface;
    const char* member;
    QVariantList arguments;
};

} // namespace

// Every message to the manager is made here, and only for an allowed method.
static std::optional<QDBusMessage> callMessage(const UserManagerBus& bus, const Call& c) {
    if (!bus.permitted(c.interface, c.member) ||
        !c.path.startsWith(QString::fromLatin1(kManagerPath)))
        return std::nullopt;
    // Named also on the private socket: the manager ignores calls addressed to nobody.
    QDBusMessage msg = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.systemd1"),
                                                      c.path, QString::fromLatin1(c.interface),
                                                      QString::fromLatin1(c.member));
    msg.setArguments(c.arguments);
    // Reading must never wait on a password dialog.
    msg.setInteractiveAuthorizationAllowed(false);
    return msg;
}

static QList<std::optional<QVariantList>> send(const UserManagerBus& bus, QDBusConnection& c,
                                               const QList<Call>& calls) {
    QList<std::optional<QDBusPendingCall>> pending;
    pending.reserve(calls.size());
    for (const Call& call : calls) {
        if (const auto msg = callMessage(bus, call))
            pending.append(c.asyncCall(*msg, UserManagerBus::kCallTimeoutMs));
        else
            pending.append(std::nullopt);
    }
    QList<std::optional<QVariantList>> answers;
    answers.reserve(calls.size());
    for (auto& p : pending) {
        if (!p) {
            answers.append(std::nullopt);
            continue;
        }
        // Each call ends by its own time limit; they run side by side.
        p->waitForFinished();
        const QDBusMessage reply = p->reply();
        if (reply.type() == QDBusMessage::ReplyMessage)
            answers.append(reply.arguments());
        else
            answers.append(std::nullopt);
    }
    return answers;
}

std::unique_ptr<UserManagerBus> UserManagerBus::connect(const QString& address, bool peer) {
    const QString name = connectionName();
    QDBusConnection c = peer ? QDBusConnection::connectToPeer(address, name)
                             : QDBusConnection::connectToBus(address, name);
    std::unique_ptr<UserManagerBus> bus(
        new UserManagerBus(std::make_unique<Private>(c, name, peer)));
    if (!c.isConnected())
        return nullptr;
    // The manager answers for itself: a bus where nobody owns its name is no manager.
    const auto version = send(*bus, c,
                              {Call{QString::fromLatin1(kManagerPath),
                                    kProperties,
                                    "Get",
                                    {QString::fromLatin1(kManager), QStringLiteral("Version")}}});
    if (!version.value(0))
        return nullptr;
    return bus;
}

std::unique_ptr<UserManagerBus> UserManagerBus::connect() {
    // Only an announced bus: asking for "the session bus" would start one where none runs.
    const QByteArray session = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!session.isEmpty()) {
        if (auto bus = connect(QString::fromUtf8(session), false))
            return bus;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.startsWith('/'))
        return nullptr;
    const QString socket = QString::fromUtf8(runtime) + QStringLiteral("/systemd/private");
    const QFileInfo info(socket);
    if (info.isSymLink() || !info.exists())
        return nullptr;
    return connect(QStringLiteral("unix:path=") + socket, true);
}

std::optional<QList<ManagerUnit>> UserManagerBus::listUnits() const {
    const auto answer = send(*this, d->connection,
                             {Call{QString::fromLatin1(kManagerPath), kManager, "ListUnits", {}}})
                            .value(0);
    if (!answer || answer->size() != 1)
        return std::nullopt;
    QList<ManagerUnit> out;
    for (const QVariant& item : plain(answer->at(0)).toList()) {
        const QVariantList row = item.toList();
        if (row.size() < 7)
            return std::nullopt;
        out.append(ManagerUnit{textAt(row, 0), textAt(row, 1), textAt(row, 2), textAt(row, 3),
                               textAt(row, 4), plain(row.at(6)).toString()});
    }
    return out;
}

std::optional<QList<ManagerUnitFile>> UserManagerBus::listUnitFiles() const {
    const auto answer =
        send(*this, d->connection,
             {Call{QString::fromLatin1(kManagerPath), kManager, "ListUnitFiles", {}}})
            .value(0);
    if (!answer || answer->size() != 1)
        return std::nullopt;
    QList<ManagerUnitFile> out;
    for (const QVariant& item : plain(answer->at(0)).toList()) {
        const QVariantList row = item.toList();
        if (row.size() != 2)
            return std::nullopt;
        out.append(ManagerUnitFile{textAt(row, 0), textAt(row, 1)});
    }
    return out;
}

QList<std::optional<QVariantMap>>
UserManagerBus::properties(const QList<PropertiesOf>& requests) const {
    QList<Call> calls;
    calls.reserve(requests.size());
    for (const PropertiesOf& r : requests)
        calls.append(Call{r.path, kProperties, "GetAll", {r.interface}});
    QList<std::optional<QVariantMap>> out;
    out.reserve(requests.size());
    for (const auto& answer : send(*this, d->connection, calls)) {
        if (!answer || answer->size() != 1) {
            out.append(std::nullopt);
            continue;
        }
        const QVariant map = plain(answer->at(0));
        if (map.metaType() == QMetaType::fromType<QVariantMap>())
            out.append(map.toMap());
        else
            out.append(std::nullopt);
    }
    return out;
}

QList<std::optional<QVariant>> UserManagerBus::property(const QList<PropertyOf>& requests) const {
    QList<Call> calls;
    calls.reserve(requests.size());
    for (const PropertyOf& r : requests)
        calls.append(Call{r.path, kProperties, "Get", {r.interface, r.name}});
    QList<std::optional<QVariant>> out;
    out.reserve(requests.size());
    for (const auto& answer : send(*this, d->connection, calls)) {
        if (!answer || answer->size() != 1)
            out.append(std::nullopt);
        else
            out.append(plain(answer->at(0)));
    }
    return out;
}

#else

struct UserManagerBus::Private {};

UserManagerBus::UserManagerBus(std::unique_ptr<Private> p)
    : d(std::move(p)) {}
UserManagerBus::~UserManagerBus() = default;
bool UserManagerBus::peer() const {
    return false;
}
std::unique_ptr<UserManagerBus> UserManagerBus::connect(const QString&, bool) {
    return nullptr;
}
std::unique_ptr<UserManagerBus> UserManagerBus::connect() {
    return nullptr;
}
QList<std::optional<QVariant>> UserManagerBus::property(const QList<PropertyOf>& requests) const {
    return QList<std::optional<QVariant>>(requests.size());
}
std::optional<QList<ManagerUnit>> UserManagerBus::listUnits() const {
    return std::nullopt;
}
std::optional<QList<ManagerUnitFile>> UserManagerBus::listUnitFiles() const {
    return std::nullopt;
}
QList<std::optional<QVariantMap>>
UserManagerBus::properties(const QList<PropertiesOf>& requests) const {
    return QList<std::optional<QVariantMap>>(requests.size());
}

#endif

} // namespace lanthorn::platform
