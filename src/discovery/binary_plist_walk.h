#pragma once

#include <QByteArrayView>

namespace lanthorn {

/// The deepest nesting of lists and dictionaries a property list may have.
inline constexpr int kDeepestPlistNesting = 256;

/// The most values a binary property list may expand to once its shared references are
/// copied out; every real definition stays far below it.
inline constexpr qint64 kLargestBinaryPlist = 100000;

/// The most bytes of string and data contents a binary property list may expand to once its
/// shared references are copied out: sixteen times the largest definition file.
inline constexpr qint64 kLargestBinaryPlistText = 8 * 1024 * 1024;

/// True when the binary property list in bytes nests its containers at most depth levels deep
/// and expands to at most nodes values and text bytes of string and data contents (or is too
/// short to hold a container). The binary reader recurses once per level and copies every
/// shared reference, so a small hostile file could otherwise exhaust a scan thread's stack or
/// the memory. A reference cycle, or an object table that cannot be walked safely, is refused.
[[nodiscard]] bool binaryPlistWithin(QByteArrayView bytes, int depth = kDeepestPlistNesting,
                                     qint64 nodes = kLargestBinaryPlist,
                                     qint64 text = kLargestBinaryPlistText);

} // namespace lanthorn
