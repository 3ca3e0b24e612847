#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace lanthorn::plist {

/// An integer as the platform reads it: within the signed 64-bit range, or a positive value up
/// to the unsigned maximum that is kept but fits no signed field.
struct Integer {
    qint64 value = 0;
    bool beyondSigned = false;
};

/// The text of an <integer> element exactly as written (no references resolved): white space,
/// an optional sign, white space, then "0x" and hexadecimal digits or decimal digits, nothing
/// after them. Nothing for any other text or a value outside [-2^63, 2^64).
[[nodiscard]] std::optional<Integer> integer(QStringView raw);

/// The text of a <real> element with references resolved: one of the words nan, inf, +inf,
/// -inf, infinity, +infinity, -infinity (any case), or white space then a decimal number
/// (sign, digits, point, exponent) that takes up the rest of the text.
[[nodiscard]] std::optional<double> real(QStringView text);

/// Whether the text of a <date> element, exactly as written, has the form
/// [-]Y…Y-MM-DDThh:mm:ssZ (any count of year digits, two digits for every other field).
[[nodiscard]] bool date(QStringView raw);

} // namespace lanthorn::plist
