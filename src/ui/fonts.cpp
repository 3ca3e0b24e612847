#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace lanthorn {

QStringList Fonts::chineseFamilies() {
#ifdef Q_OS_MACOS
    return {QStringLiteral("PingFang SC")};
#else
    return {QStringLiteral("Noto Sans CJK SC")};
#endif
}

QString Fonts::fixedFamily() {
#ifdef Q_OS_MACOS
    // No "monospace" alias there: ask for the system's own fixed face (SF Mono or Menlo).
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
#else
    return QStringLiteral("monospace");
#endif
}

QString Fonts::figureFamily() {
#ifdef Q_OS_MACOS
    // The system face's digits are proportional by default.
    return fixedFamily();
#else
    // Noto Sans CJK's digits are already one width. Its Mono sibling would open two faces more
    // (regular and bold) for a few figures, each with its own outlines, tables and caches.
    return chineseFamilies().first();
#endif
}

int Fonts::mediumWeight() {
#ifdef Q_OS_MACOS
    return QFont::Medium;
#else
    // Debian's Noto Sans CJK has only Regular and Bold: Medium would draw Regular, in a font
    // engine of its own.
    const QString family = chineseFamilies().first();
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::weight(family, style) == QFont::Medium)
            return QFont::Medium;
    }
    return QFont::Normal;
#endif
}

QFont Fonts::of(int pixelSize, int weight) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace lanthorn
