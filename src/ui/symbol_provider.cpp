#include "symbol_provider.h"

#include "glyphs.h"

namespace lanthorn {

namespace {
constexpr int kDefaultSize = 32;
}

SymbolProvider::SymbolProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype slash = id.indexOf(u'/');
    const QString hex = slash < 0 ? QString() : id.left(slash);
    const QString symbol = slash < 0 ? id : id.mid(slash + 1);
    QColor color(Qt::black);
    bool ok = false;
    const uint rgba = hex.toUInt(&ok, 16);
    if (ok && hex.size() == 8)
        color = QColor::fromRgba(qRgba(int(rgba >> 24), int((rgba >> 16) & 0xff),
                                       int((rgba >> 8) & 0xff), int(rgba & 0xff)));
    const int edge = requestedSize.isValid() && requestedSize.width() > 0
                         ? qMax(requestedSize.width(), requestedSize.height())
                         : kDefaultSize;
    const QImage image = Glyphs::render(symbol, color, edge);
    if (size)
        *size = image.size();
    return image;
}

} // namespace lanthorn
