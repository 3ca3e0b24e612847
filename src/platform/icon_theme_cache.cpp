#include "platform/icon_theme_cache.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/nofollow_open.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lanthorn::platform {

namespace {

// Larger than any theme's cache (Adwaita's is about 120 KiB); anything bigger is not read.
constexpr qint64 kMaxCacheBytes = 8 << 20;
// The [Icon Theme] section comes first; its Inherits line is within the first lines.
constexpr qint64 kMaxIndexBytes = 1 << 20;
// More themes than any chain of inheritance on a desktop.
constexpr int kMaxThemes = 32;
// A folder without a cache is listed only when it is small, as a user's own icon folder is.
constexpr int kMaxListed = 2048;
// More subfolders, and longer names, than any theme has; hicolor lists some 650 in its index.
constexpr quint32 kMaxFolders = 4096;
constexpr qsizetype kMaxFolderBytes = 256 << 10;
constexpr qsizetype kMaxNameBytes = 4096;
constexpr quint32 kNone = 0xffffffffu;
#ifdef Q_OS_MACOS
// The system's own symbols come from its icon engine, not from theme folders.
constexpr bool kThemesInFolders = false;
#else
constexpr bool kThemesInFolders = true;
#endif

// The cache is big-endian throughout.
std::optional<quint32> read32(QByteArrayView b, quint64 at) {
    if (at + 4 > quint64(b.size()))
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(b.data()) + at;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

std::optional<quint16> read16(QByteArrayView b, quint64 at) {
    if (at + 2 > quint64(b.size()))
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(b.data()) + at;
    return quint16((quint16(p[0]) << 8) | quint16(p[1]));
}

// The zero-terminated string at an offset, of at most kMaxNameBytes; null when it runs past
// the end or the bound.
std::optional<QByteArrayView> stringAt(QByteArrayView b, quint64 at) {
    if (at >= quint64(b.size()))
        return std::nullopt;
    const QByteArrayView rest = b.sliced(qsizetype(at));
    const qsizetype end = rest.first(std::min(rest.size(), kMaxNameBytes + 1)).indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return rest.first(end);
}

// The hash gtk-update-icon-cache files names under (signed characters, as it computes it).
quint32 nameHash(QByteArrayView name) {
    if (name.isEmpty())
        return 0;
    quint32 h = quint32(qint32(static_cast<signed char>(name[0])));
    for (qsizetype i = 1; i < name.size(); ++i)
        h = (h << 5) - h + quint32(qint32(static_cast<signed char>(name[i])));
    return h;
}

// The themes an index file says its theme inherits. Only the lines up to the end of the
// [Icon Theme] section are looked at: hicolor's index runs on for hundreds of sections.
QStringList inheritedThemes(QByteArrayView all) {
    bool inSection = false;
    for (qsizetype at = 0; at < all.size();) {
        qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(at, end - at).trimmed();
        at = end + 1;
        if (line.startsWith('[')) {
            if (inSection)
                break;
            inSection = line == "[Icon Theme]";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!inSection || eq < 0 || line.first(eq).trimmed() != "Inherits")
            continue;
        QStringList out;
        for (const QByteArray& name : line.sliced(eq + 1).toByteArray().split(',')) {
            if (!name.trimmed().isEmpty())
                out.append(QString::fromUtf8(name.trimmed()));
        }
        return out;
    }
    return {};
}

// A cache the lookup would trust: no subfolder it lists changed after it was written.
std::optional<IconNameCache> freshCache(const QString& folder) {
    const QString path = folder + u"/icon-theme.cache";
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    platform::SmallFile file = platform::readSmallFile(path, kMaxCacheBytes);
    std::optional<IconNameCache> cache = file.state == platform::SmallFile::State::read
                                             ? IconNameCache::read(std::move(file.bytes))
                                             : std::nullopt;
    if (!cache)
        return std::nullopt;
    const QDateTime written = info.lastModified();
    // A cache may name one folder many times; each is looked at once.
    QSet<QByteArrayView> seen;
    for (const QByteArray& sub : cache->folders()) {
        if (seen.contains(sub))
            continue;
        seen.insert(sub);
        const QFileInfo d(folder + u'/' + QString::fromUtf8(sub));
        if (d.exists() && d.lastModified() > written)
            return std::nullopt;
    }
    return cache;
}

// The names of every file under a theme folder that has no cache, sorted; null where the
// listing could miss a file the lookup would find (a linked or unreadable folder) or the folder
// is too big to list.
std::optional<QStringList> listedFiles(const QString& folder) {
    QStringList out;
    int seen = 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (++seen > kMaxListed || (info.isDir() && (info.isSymLink() || !info.isReadable())))
            return std::nullopt;
        if (!info.isDir())
            out.append(info.fileName());
    }
    out.sort();
    return out;
}

// Whether a sorted list of file names holds one named "<name>." and anything after.
bool anyFileOf(const QStringList& sorted, const QString& name) {
    const QString stem = name + u'.';
    const auto at = std::lower_bound(sorted.cbegin(), sorted.cend(), stem);
    return at != sorted.cend() && at->startsWith(stem);
}

} // namespace

std::optional<IconNameCache> IconNameCache::read(QByteArray bytes) {
    const QByteArrayView b(bytes);
    const std::optional<quint16> major = read16(b, 0);
    const std::optional<quint16> minor = read16(b, 2);
    const std::optional<quint32> hash = read32(b, 4);
    const std::optional<quint32> list = read32(b, 8);
    if (!major || !minor || !hash || !list || *major != 1 || *minor != 0)
        return std::nullopt;
    const std::optional<quint32> buckets = read32(b, *hash);
    const std::optional<quint32> count = read32(b, *list);
    if (!buckets || !count || *buckets == 0 || *count > kMaxFolders ||
        quint64(*hash) + 4 + quint64(*buckets) * 4 > quint64(b.size()) ||
        quint64(*list) + 4 + quint64(*count) * 4 > quint64(b.size()))
        return std::nullopt;
    IconNameCache out;
    out.m_folders.reserve(qsizetype(*count));
    qsizetype folderBytes = 0;
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<QByteArrayView> folder =
            stringAt(b, *read32(b, quint64(*list) + 4 + quint64(i) * 4));
        folderBytes += folder ? folder->size() : 0;
        if (!folder || folderBytes > kMaxFolderBytes)
            return std::nullopt;
        out.m_folders.append(folder->toByteArray());
    }
    // Every chain of the hash, as the icon lookup walks it: each link inside the file, aligned
    // and walked once (a link reached twice is a loop or a join no writer makes), with its name
    // and its image list inside the file and naming listed folders. So a lookup of any name,
    // here or in the toolkit's own reader, ends within the file's size.
    std::vector<bool> linked(size_t(b.size() / 4) + 1, false);
    for (quint32 bucket = 0; bucket < *buckets; ++bucket) {
        std::optional<quint32> icon = read32(b, quint64(*hash) + 4 + quint64(bucket) * 4);
        while (icon && *icon != kNone) {
            if (*icon % 4 != 0 || quint64(*icon) + 12 > quint64(b.size()) || linked[*icon / 4])
                return std::nullopt;
            linked[*icon / 4] = true;
            const quint32 nameAt = read32(b, quint64(*icon) + 4).value_or(kNone);
            const quint32 images = read32(b, quint64(*icon) + 8).value_or(kNone);
            const quint64 n = read32(b, images).value_or(kNone);
            if (!stringAt(b, nameAt) || n == kNone || images % 4 != 0 ||
                quint64(images) + 4 + n * 8 > quint64(b.size()))
                return std::nullopt;
            for (quint64 k = 0; k < n; ++k) {
                if (read16(b, quint64(images) + 4 + k * 8).value_or(0xffff) >= *count)
                    return std::nullopt;
            }
            icon = read32(b, *icon);
        }
        if (!icon)
            return std::nullopt;
    }
    out.m_bytes = std::move(bytes);
    return out;
}

bool IconNameCache::contains(QByteArrayView name) const {
    const QByteArrayView b(m_bytes);
    const quint32 hash = *read32(b, 4);
    const quint32 buckets = *read32(b, hash);
    std::optional<quint32> icon =
        read32(b, quint64(hash) + 4 + quint64(nameHash(name) % buckets) * 4);
    // Each chain link is 12 bytes of the file: a longer walk is a loop.
    for (qsizetype steps = b.size() / 12 + 1; icon && *icon != kNone && steps > 0; --steps) {
        const std::optional<quint32> nameAt = read32(b, quint64(*icon) + 4);
        const std::optional<QByteArrayView> entry = nameAt ? stringAt(b, *nameAt) : std::nullopt;
        // A link the file cannot hold: say the name may be there, so the caller asks anew.
        if (!entry)
            return true;
        if (*entry == name)
            return true;
        icon = read32(b, *icon);
    }
    return icon && *icon != kNone;
}

IconThemeCaches::IconThemeCaches(const Where& where) {
    if (!kThemesInFolders || where.theme.isEmpty())
        return;
    QStringList pending{where.theme, where.fallbackTheme, QStringLiteral("hicolor")};
    QSet<QString> seen;
    bool anyFolder = false;
    while (!pending.isEmpty()) {
        const QString theme = pending.takeFirst();
        if (theme.isEmpty() || seen.contains(theme))
            continue;
        if (seen.size() == kMaxThemes)
            return;
        seen.insert(theme);
        for (const QString& path : where.searchPaths) {
            const QString folder = path + u'/' + theme;
            if (!QFileInfo(folder).isDir())
                continue;
            anyFolder = true;
            // Resources carry no cache; only the lookup itself can tell what they hold.
            if (folder.startsWith(u':'))
                return;
            if (std::optional<IconNameCache> cache = freshCache(folder))
                m_caches.append(std::move(*cache));
            else if (std::optional<QStringList> files = listedFiles(folder))
                m_listed.append(std::move(*files));
            else
                return;
            pending += inheritedThemes(
                platform::readSmallFile(folder + u"/index.theme", kMaxIndexBytes).bytes);
        }
    }
    if (!anyFolder)
        return;
    m_looseFolders = where.searchPaths + where.fallbackPaths;
    m_decides = true;
}

QStringList IconThemeCaches::safeSearchPaths(const Where& where) {
    if (!kThemesInFolders || where.theme.isEmpty())
        return where.searchPaths;
    QStringList pending{where.theme, where.fallbackTheme, QStringLiteral("hicolor")};
    QSet<QString> seen;
    QSet<QString> unsafe;
    while (!pending.isEmpty() && seen.size() < kMaxThemes) {
        const QString theme = pending.takeFirst();
        if (theme.isEmpty() || seen.contains(theme))
            continue;
        seen.insert(theme);
        for (const QString& path : where.searchPaths) {
            const QString folder = path + u'/' + theme;
            if (unsafe.contains(path) || folder.startsWith(u':') || !QFileInfo(folder).isDir())
                continue;
            const platform::SmallFile index =
                platform::readSmallFile(folder + u"/index.theme", kMaxIndexBytes);
            const platform::SmallFile cache =
                platform::readSmallFile(folder + u"/icon-theme.cache", kMaxCacheBytes);
            // The lookup reads any cache of version 1.0; one of another version it passes by.
            const bool lookupReads = cache.bytes.startsWith(QByteArrayView("\0\1\0\0", 4));
            if (index.state == platform::SmallFile::State::refused ||
                cache.state == platform::SmallFile::State::refused ||
                (lookupReads && !IconNameCache::read(cache.bytes))) {
                unsafe.insert(path);
                continue;
            }
            pending += inheritedThemes(index.bytes);
        }
    }
    QStringList out;
    for (const QString& path : where.searchPaths) {
        if (!unsafe.contains(path))
            out.append(path);
    }
    return out;
}

bool IconThemeCaches::certainlyAbsent(const QString& name) const {
    if (!m_decides || name.isEmpty())
        return false;
    const QByteArray utf8 = name.toUtf8();
    for (const IconNameCache& cache : m_caches) {
        if (cache.contains(utf8))
            return false;
    }
    for (const QStringList& files : m_listed) {
        if (anyFileOf(files, name))
            return false;
    }
    for (const QString& folder : m_looseFolders) {
        for (const char16_t* ext : {u".png", u".svg", u".xpm"}) {
            if (QFileInfo::exists(folder + u'/' + name + QStringView(ext)))
                return false;
        }
    }
    return true;
}

} // namespace lanthorn::platform
