#pragma once

#include <QStringView>

#include <optional>

namespace lanthorn::text {

/// A decimal integer: an optional sign and one or more ASCII digits, nothing else (no white
/// space, no other digits), fitting in 64 bits.
[[nodiscard]] std::optional<qint64> decimalInteger(QStringView s);

/// A decimal floating-point number (sign, digits, fraction, exponent); words such as nan or
/// inf and hexadecimal forms are not decimal numbers.
[[nodiscard]] std::optional<double> decimalReal(QStringView s);

} // namespace lanthorn::text
