#pragma once

#include <QByteArrayView>

namespace lanthorn {

/// The deepest nesting of lists and dictionaries a property list may have before it is read.
inline constexpr int kDeepestPlistNesting = 256;

/// True when the property list in bytes nests its containers at most limit levels deep (or is
/// too malformed to hold any nesting). The property-list library recurses once per level
/// without a bound, so a small hostile file could otherwise exhaust a scan thread's stack.
/// Binary lists are walked through their object table (a reference cycle counts as too
/// deep); XML is measured by its element nesting; other text by its bracket nesting.
[[nodiscard]] bool plistNestingWithin(QByteArrayView bytes, int limit = kDeepestPlistNesting);

} // namespace lanthorn
