#include "platform/file_paths.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanthorn::platform {

QString standardizedPath(const QString& path) {
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(u'/');
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& p : pieces) {
        if (p == QStringLiteral("."))
            continue;
        if (p == QStringLiteral("..")) {
            if (!out.isEmpty() && out.last() != QStringLiteral(".."))
                out.removeLast();
            else if (!absolute)
                out.append(p);
            continue;
        }
        out.append(p);
    }
    const QString joined = out.join(u'/');
    return absolute ? u'/' + joined : joined;
}

std::optional<QString> resolvedPath(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    std::unique_ptr<char, decltype(&std::free)> r(::realpath(native.constData(), nullptr),
                                                  &std::free);
    if (!r)
        return std::nullopt;
    return QFile::decodeName(r.get());
}

bool reachedWithoutLinks(const QString& path) {
    if (!path.startsWith(u'/'))
        return false;
    const auto resolved = resolvedPath(path);
    return resolved && *resolved == standardizedPath(path);
}

std::optional<ItemInfo> itemInfo(const QString& path) {
    struct stat st = {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    ItemInfo info;
    info.regularFile = S_ISREG(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    info.symbolicLink = S_ISLNK(st.st_mode);
    info.size = static_cast<qint64>(st.st_size);
#if defined(__APPLE__)
    const timespec m = st.st_mtimespec;
#else
    const timespec m = st.st_mtim;
#endif
    info.modifiedSeconds = static_cast<double>(m.tv_sec) + static_cast<double>(m.tv_nsec) / 1e9;
    info.modifiedMSecs = static_cast<qint64>(m.tv_sec) * 1000 + m.tv_nsec / 1000000;
    return info;
}

QString homeFolder() {
    const QByteArray env = qgetenv("HOME");
#if !defined(__APPLE__)
    // As Qt and GLib do, so the tasks come from the same home as the preferences.
    if (env.startsWith('/'))
        return QFile::decodeName(env);
#endif
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0)
        size = 16384;
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(size)]);
    passwd pw{};
    passwd* result = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.get(), static_cast<size_t>(size), &result) == 0 &&
        result && result->pw_dir && *result->pw_dir)
        return QFile::decodeName(result->pw_dir);
    return QFile::decodeName(env);
}

quint64 uptimeNanoseconds() {
    timespec ts{};
#if defined(__APPLE__)
    ::clock_gettime(CLOCK_UPTIME_RAW, &ts);
#else
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
#endif
    return static_cast<quint64>(ts.tv_sec) * 1000000000ULL + static_cast<quint64>(ts.tv_nsec);
}

} // namespace lanthorn::platform
