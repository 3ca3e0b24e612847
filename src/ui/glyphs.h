#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// Symbol images for the views: "Glyphs.url(name, colour)" names an image of the symbol in one
/// colour (monochrome rendering), served by the "symbol" image provider.
class Glyphs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static constexpr const char* kProvider = "symbol";

    /// "image://symbol/<rrggbbaa>/<symbol>"; an empty URL for an empty symbol name.
    Q_INVOKABLE [[nodiscard]] QUrl url(const QString& symbol, const QColor& color) const;

    /// The symbol drawn in one colour at size × size pixels: the icon theme's image when
    /// it has one, else the bundled one; null for an unknown symbol.
    [[nodiscard]] static QImage render(const QString& symbol, const QColor& color, int size);
    /// Where the image of a symbol comes from: "theme:<icon name>", "bundled" or empty.
    [[nodiscard]] static QString origin(const QString& symbol);
    /// The bundled image alone (for checking the fallback of every symbol).
    [[nodiscard]] static QImage bundled(const QString& symbol, int size);
};

} // namespace lanthorn
