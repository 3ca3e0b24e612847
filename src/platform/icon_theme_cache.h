#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lanthorn::platform {

/// One icon theme folder's name cache (icon-theme.cache, written by gtk-update-icon-cache):
/// the names of every icon in the folder and the subfolders that hold them, read from its
/// bytes. Every offset is checked against the size, and every chain of its hash walked once
/// when it is read, so any file can be handed over and every lookup ends within its size.
class IconNameCache {
public:
    /// Null for bytes that are not a cache of version 1.0 in a readable state, or that list
    /// more folders, or longer names, than any theme has.
    [[nodiscard]] static std::optional<IconNameCache> read(QByteArray bytes);

    [[nodiscard]] bool contains(QByteArrayView name) const;
    /// The subfolders the cache lists, relative to the theme's folder.
    [[nodiscard]] const QList<QByteArray>& folders() const { return m_folders; }

private:
    QByteArray m_bytes;
    QList<QByteArray> m_folders;
};

/// Which icon names the desktop's icon themes certainly lack, known from their name caches
/// without reading the themes' index files (hicolor's alone has some 650 sections).
class IconThemeCaches {
public:
    struct Where {
        QString theme;
        QStringList searchPaths;
        QString fallbackTheme;
        QStringList fallbackPaths;
        friend bool operator==(const Where&, const Where&) = default;
    };

    explicit IconThemeCaches(const Where& where);

    /// The search paths of where that the toolkit's icon lookup may be given: a path is left
    /// out when a theme folder the lookup would read there (the theme, the fallback theme,
    /// hicolor and all they inherit) holds an index or a name cache that is not a regular file
    /// or is larger than any theme's, or a cache of the lookup's version that does not hold
    /// together. The lookup would block on such a file, or walk it without end. Every file is
    /// opened without blocking and read within a bound.
    [[nodiscard]] static QStringList safeSearchPaths(const Where& where);

    /// True only when no theme the lookup can reach (the theme, the fallback theme, hicolor
    /// and all they inherit, in every search path) has the name: each such folder has a cache
    /// newer than every subfolder it lists, or is small enough to list whole, and the name is
    /// in none of them, and no unthemed image of that name lies in a search path. False
    /// whenever that cannot be told.
    [[nodiscard]] bool certainlyAbsent(const QString& name) const;
    /// Whether every reachable theme folder has a cache this can trust.
    [[nodiscard]] bool decides() const { return m_decides; }

private:
    bool m_decides = false;
    QList<IconNameCache> m_caches;
    QList<QStringList> m_listed;
    QStringList m_looseFolders;
};

} // namespace lanthorn::platform
