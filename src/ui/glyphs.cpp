#include "glyphs.h"

#include "platform/icon_theme_cache.h"
#include "platform/symbols.h"

#include <QFile>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <optional>

namespace lanthorn {

namespace {

// Asking the icon theme for a name it lacks makes it read every theme it inherits; hicolor's
// index alone costs more than all the symbols' images together. The themes' name caches tell
// most such names apart cheaply; the rest are asked as before.
bool certainlyNotInTheme(const QString& name) {
    static QMutex lock;
    static std::optional<platform::IconThemeCaches::Where> where;
    static std::optional<platform::IconThemeCaches> caches;
    const platform::IconThemeCaches::Where now{QIcon::themeName(), QIcon::themeSearchPaths(),
                                               QIcon::fallbackThemeName(),
                                               QIcon::fallbackSearchPaths()};
    const QMutexLocker hold(&lock);
    if (!where || *where != now) {
        where = now;
        caches.emplace(now);
    }
    return caches->certainlyAbsent(name);
}

QString themeIcon(const QString& symbol) {
    for (const QString& name : platform::Symbols::themeNames(symbol)) {
        if (!certainlyNotInTheme(name) && QIcon::hasThemeIcon(name))
            return name;
    }
    return {};
}

QString bundledPath(const QString& symbol) {
    const QString file = platform::Symbols::bundledFile(symbol);
    return file.isEmpty() ? QString() : u":/qt/qml/Lanthorn/icons/" + file;
}

} // namespace

QUrl Glyphs::url(const QString& symbol, const QColor& color) const {
    if (symbol.isEmpty())
        return {};
    const QColor rgba = color.toRgb();
    const QString hex =
        QString::asprintf("%02x%02x%02x%02x", rgba.red(), rgba.green(), rgba.blue(), rgba.alpha());
    QUrl u;
    u.setScheme(QStringLiteral("image"));
    u.setHost(QString::fromLatin1(kProvider));
    u.setPath(u'/' + hex + u'/' + symbol);
    return u;
}

QImage Glyphs::bundled(const QString& symbol, int size) {
    const QString path = bundledPath(symbol);
    if (path.isEmpty() || size <= 0)
        return {};
    QSvgRenderer svg(path);
    if (!svg.isValid())
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QString Glyphs::origin(const QString& symbol) {
    if (!platform::Symbols::known(symbol))
        return {};
    const QString theme = themeIcon(symbol);
    if (!theme.isEmpty())
        return u"theme:" + theme;
    return bundledPath(symbol).isEmpty() || !QFile::exists(bundledPath(symbol))
               ? QString()
               : QStringLiteral("bundled");
}

QImage Glyphs::render(const QString& symbol, const QColor& color, int size) {
    if (!platform::Symbols::known(symbol) || size <= 0)
        return {};
    QImage image;
    const QString theme = themeIcon(symbol);
    if (!theme.isEmpty())
        image = QIcon::fromTheme(theme).pixmap(QSize(size, size)).toImage();
    if (image.isNull())
        image = bundled(symbol, size);
    if (image.isNull())
        return {};
    // Monochrome rendering: keep the shape's coverage, paint it in the one colour.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace lanthorn
