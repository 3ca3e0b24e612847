#include "platform/system_zone.h"

#include <QFile>
#include <cstdlib>
#include <unistd.h>

namespace lanthorn::platform {

namespace {

// "/usr/share/zoneinfo/Europe/Berlin" (Linux) or "/var/db/timezone/zoneinfo/Europe/Berlin"
// (macOS) names Europe/Berlin; the posix/ and right/ copies name the same zones.
QByteArray idInZoneinfo(const QByteArray& path) {
    const qsizetype at = path.lastIndexOf("zoneinfo/");
    if (at < 0)
        return {};
    QByteArray id = path.mid(at + 9);
    for (const char* copy : {"posix/", "right/"}) {
        if (id.startsWith(copy))
            id.remove(0, static_cast<qsizetype>(std::char_traits<char>::length(copy)));
    }
    return id;
}

} // namespace

QByteArray zoneFrom(const char* tz, const QString& localtime) {
    if (tz) {
        QByteArray v(tz);
        if (v.isEmpty())
            return QByteArrayLiteral("UTC");
        if (v.startsWith(':'))
            v.remove(0, 1);
        if (v.startsWith('/'))
            return idInZoneinfo(v);
        if (!v.isEmpty())
            return v;
    }
    // The link itself, one step: on macOS the zoneinfo folder is a link again, to a folder
    // with another name.
    char target[1024];
    const ssize_t n = ::readlink(QFile::encodeName(localtime).constData(), target, sizeof target);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return {};
    return idInZoneinfo(QByteArray(target, static_cast<qsizetype>(n)));
}

QByteArray systemZone() {
    // getenv, not qgetenv: Qt's copy takes a lock, and nothing here sets the environment.
    return zoneFrom(std::getenv("TZ"), QStringLiteral("/etc/localtime"));
}

} // namespace lanthorn::platform
