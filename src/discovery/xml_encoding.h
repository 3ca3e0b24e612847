#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace lanthorn {

/// The text of an XML property list, decoded by the first of these that applies: a
/// UTF-32 or UTF-16 byte-order mark, else a UTF-8 one, else the encoding named in an XML
/// declaration at the very start, else UTF-8. Nothing when the named encoding is unknown or
/// the bytes are not valid in it. The mark itself is not part of the text.
[[nodiscard]] std::optional<QString> xmlPlistText(QByteArrayView bytes);

} // namespace lanthorn
