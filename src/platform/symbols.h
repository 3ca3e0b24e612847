#pragma once

#include <QString>
#include <QStringList>

namespace lanthorn::platform {

/// The symbol names the views ask for, mapped to this desktop's images: a list of
/// icon-theme names to try in order (freedesktop names; on macOS the symbol's own name),
/// then an image bundled with the program (drawn for every name, so a theme that lacks one
/// never leaves a blank).
class Symbols {
public:
    [[nodiscard]] static bool known(const QString& symbol);
    /// Icon-theme names to try for the symbol; empty for an unknown symbol.
    [[nodiscard]] static QStringList themeNames(const QString& symbol);
    /// File name of the bundled image ("<symbol>.svg"); empty for an unknown symbol.
    [[nodiscard]] static QString bundledFile(const QString& symbol);
};

} // namespace lanthorn::platform
