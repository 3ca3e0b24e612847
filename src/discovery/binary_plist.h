#pragma once

#include "discovery/binary_plist_walk.h"
#include "discovery/property_list.h"

#include <QByteArrayView>
#include <optional>

namespace lanthorn {

/// Reads a binary property list: by the plain reader where it answers, otherwise by libplist.
/// Returns the top value, or nullptr when the bytes are refused.
[[nodiscard]] const PlistValue* readBinaryPlist(QByteArrayView bytes, PropertyList::Values& values);

/// The reading through libplist, after binaryPlistWithin has bounded the file: the library's
/// tree copied into values. The reference for every other reading.
[[nodiscard]] const PlistValue* readBinaryPlistLibrary(QByteArrayView bytes,
                                                       PropertyList::Values& values);

/// The same reading straight from the bytes, for the forms definitions are written in: format
/// "00"; booleans, integers of 1 to 8 bytes, reals, dates, data, ASCII strings and UTF-16
/// strings without a zero or a lone surrogate; arrays and dictionaries with string keys, at
/// most depth levels deep, nodes values and text bytes of contents once shared objects are
/// counted at every use.
/// Nothing when the bytes hold anything else or would be refused (values may then hold
/// leftovers): readBinaryPlistLibrary decides those. Its values are readBinaryPlistLibrary's
/// wherever it answers.
[[nodiscard]] std::optional<const PlistValue*>
readBinaryPlistPlain(QByteArrayView bytes, PropertyList::Values& values,
                     int depth = kDeepestPlistNesting, qint64 nodes = kLargestBinaryPlist,
                     qint64 text = kLargestBinaryPlistText);

} // namespace lanthorn
