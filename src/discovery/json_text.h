#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

/// Strict JSON readings of outside values: whatever JSON refuses (raw control characters,
/// unknown escapes, unpaired surrogates, malformed UTF-8, trailing commas) gives nothing.
namespace lanthorn::json {

/// The text of bytes that are exactly one JSON string (JSON white space around it allowed).
[[nodiscard]] std::optional<QString> string(QByteArrayView bytes);

/// The texts of bytes that are exactly one JSON array whose every element is a string.
[[nodiscard]] std::optional<QStringList> strings(QByteArrayView bytes);

} // namespace lanthorn::json
