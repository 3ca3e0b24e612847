#include "platform/session_bus.h"

#include "platform/peer_user.h"

#include <QByteArray>
#include <QStringBuilder>
#include <QtGlobal>
#include <sys/stat.h>

namespace lanthorn::platform {

namespace {

constexpr const char* kAddress = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport: every D-Bus library refuses it at once, and none falls back to
// starting a bus, as they do where the variable is missing or empty.
constexpr const char* kNoBus = "disabled:";

#if !defined(Q_OS_MACOS)
// A D-Bus address value: bytes outside the optionally escaped set are written as %XX.
QByteArray addressValue(const QByteArray& path) {
    QByteArray out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
            c == '-' || c == '_' || c == '/' || c == '.' || c == '*')
            out += c;
        else
            out += '%' + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}
#endif

} // namespace

void settleSessionBus() {
#if !defined(Q_OS_MACOS)
    if (!qEnvironmentVariableIsEmpty(kAddress))
        return;
    // The per-user bus of a systemd session, which the D-Bus library would find itself.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray socket = runtime + QByteArrayLiteral("/bus");
    struct stat st = {};
    if (runtime.startsWith('/') && ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_uid == currentUser()) {
        qputenv(kAddress, QByteArrayLiteral("unix:path=") + addressValue(socket));
        return;
    }
    qputenv(kAddress, kNoBus);
#endif
}

bool sessionBusAnnounced() {
    const QByteArray address = qgetenv(kAddress);
    return !address.isEmpty() && address != kNoBus;
}

} // namespace lanthorn::platform
