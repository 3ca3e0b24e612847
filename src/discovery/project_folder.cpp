#include "discovery/project_folder.h"

#include "discovery/display_text.h"
#include "platform/nofollow_open.h"
#include "text/unicode.h"

#include <algorithm>

namespace lanthorn::inventory {

namespace {

bool opens(const QString& path) {
    // Held only for its identity, so a folder without read permission still counts; closed
    // at once when the result goes out of scope.
    return platform::openWithoutLinks(path, platform::OpenPurpose::watchDirectory).fd.valid();
}

} // namespace

bool ProjectFolders::reachable(const QString& path) {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        const auto known = m_known.constFind(path);
        if (known != m_known.cend())
            return *known;
    }
    // Opened outside the lock; two workers meeting the same new folder both open it.
    const bool ok = opens(path);
    const std::lock_guard<std::mutex> held(m_lock);
    m_known.insert(path, ok);
    return ok;
}

std::optional<QString> project(const std::optional<QString>& path, const QString& home,
                               ProjectFolders* folders) {
    if (!path || home.isEmpty())
        return std::nullopt;
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (!base.endsWith(u'/'))
        base.append(u'/');
    // Strictly inside home: the home folder itself ("home/" included) does not count.
    const QString composed = text::canonical(*path);
    const QString prefix = text::canonical(base);
    if (!composed.startsWith(prefix) || !displayable(*path, kPathLimit))
        return std::nullopt;
    const QStringView rest = QStringView(composed).mid(prefix.size());
    if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u'/'; }))
        return std::nullopt;
    // The path is absolute, so every piece follows a slash: no piece may begin with a dot
    // (hidden folders, "." and "..").
    if (path->contains(u"/."))
        return std::nullopt;
    if (!(folders ? folders->reachable(*path) : opens(*path)))
        return std::nullopt;
    QString folder = *path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace lanthorn::inventory
