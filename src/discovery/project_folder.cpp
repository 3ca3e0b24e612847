#include "discovery/display_text.h"
#include "discovery/inventory.h"
#include "platform/nofollow_open.h"
#include "text/unicode.h"

#include <algorithm>

namespace lanthorn::Inventory {

std::optional<QString> project(const std::optional<QString>& path, const QString& home) {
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
    // Held only for its identity, so a folder without read permission still counts; closed
    // at once when the result goes out of scope.
    const platform::OpenResult opened =
        platform::openWithoutLinks(*path, platform::OpenPurpose::watchDirectory);
    if (!opened.fd)
        return std::nullopt;
    QString folder = *path;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace lanthorn::Inventory
