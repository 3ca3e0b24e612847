#include "platform/system_zone.h"

#include "platform/file_paths.h"
#include "platform/nofollow_open.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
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

// The rule a zone file of format 2 or later ends with ("\nCET-1CEST,M3.5.0,M10.5.0/3\n"): what
// the C library follows past the file's last transition, and the file's zone for now. Read
// without blocking, within the size of any zone file.
QByteArray ruleOfZoneFile(const QByteArray& path) {
    constexpr qint64 kLargest = 256 * 1024;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    const Descriptor owned(fd);
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 44 || st.st_size > kLargest)
        return {};
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    if (::pread(fd, bytes.data(), size_t(bytes.size()), 0) != ssize_t(bytes.size()) ||
        !bytes.startsWith("TZif") || bytes[4] < '2' || !bytes.endsWith('\n'))
        return {};
    const qsizetype start = bytes.lastIndexOf('\n', bytes.size() - 2);
    const QByteArray rule = bytes.mid(start + 1, bytes.size() - start - 2);
    for (const char c : rule) {
        if (c <= ' ' || c > '~')
            return {};
    }
    return rule;
}

// The zone a zone file names: by the zoneinfo folder it lies in (itself or where its links
// lead), else by the rule it ends with.
QByteArray zoneOfFile(const QByteArray& path) {
    QByteArray id = idInZoneinfo(path);
    if (id.isEmpty()) {
        if (const auto resolved = resolvedPath(QFile::decodeName(path)))
            id = idInZoneinfo(QFile::encodeName(*resolved));
    }
    return id.isEmpty() ? ruleOfZoneFile(path) : id;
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
            return zoneOfFile(v);
        // A name beneath the zoneinfo folder, as the C library takes it: its posix/ and right/
        // copies name the same zones.
        for (const char* copy : {"posix/", "right/"}) {
            if (v.startsWith(copy))
                v.remove(0, static_cast<qsizetype>(std::char_traits<char>::length(copy)));
        }
        if (!v.isEmpty())
            return v;
    }
    // The link itself, one step: on macOS the zoneinfo folder is a link again, to a folder
    // with another name. A copy of a zone file in its place is known by its rule.
    const QByteArray name = QFile::encodeName(localtime);
    char target[1024];
    const ssize_t n = ::readlink(name.constData(), target, sizeof target);
    if (n < 0 && errno == EINVAL)
        return ruleOfZoneFile(name);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof target)
        return {};
    return idInZoneinfo(QByteArray(target, static_cast<qsizetype>(n)));
}

QByteArray systemZone() {
    // getenv, not qgetenv: Qt's copy takes a lock, and nothing here sets the environment.
    return zoneFrom(std::getenv("TZ"), QStringLiteral("/etc/localtime"));
}

} // namespace lanthorn::platform
