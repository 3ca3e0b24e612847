#pragma once

#include <QQuickImageProvider>

namespace lanthorn {

/// Serves "image://symbol/<rrggbbaa>/<symbol>" (see Glyphs::url).
class SymbolProvider : public QQuickImageProvider {
public:
    SymbolProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace lanthorn
