#pragma once

#include <QString>

/// The words of an expandable row's header: its hint, accessibility value and tooltip.
namespace lanthorn::disclosure_texts {

/// "收起" while expanded, "展开" while collapsed.
[[nodiscard]] QString hint(bool expanded);
/// "已展开" or "已收起", for screen readers.
[[nodiscard]] QString value(bool expanded);
/// The hint followed directly by the title.
[[nodiscard]] QString tooltip(const QString& title, bool expanded);

} // namespace lanthorn::disclosure_texts
