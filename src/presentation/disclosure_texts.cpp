#include "presentation/disclosure_texts.h"

namespace lanthorn::disclosure_texts {

QString hint(bool expanded) {
    return expanded ? QStringLiteral("收起") : QStringLiteral("展开");
}

QString value(bool expanded) {
    return expanded ? QStringLiteral("已展开") : QStringLiteral("已收起");
}

QString tooltip(const QString& title, bool expanded) {
    return hint(expanded) + title;
}

} // namespace lanthorn::disclosure_texts
