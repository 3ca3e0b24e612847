#include "fonts.h"

#include <QFontDatabase>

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
    return fixedFamily();
#else
    return QStringLiteral("Noto Sans Mono CJK SC");
#endif
}

} // namespace lanthorn
