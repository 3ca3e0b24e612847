#pragma once

#include <QByteArray>
#include <QString>

namespace lanthorn::text {

/// The user's locale (ICU id), taken from the environment unless overridden.
[[nodiscard]] QByteArray userLocale();

/// Overrides the user's locale for this process (tests set it explicitly).
void setUserLocale(const QByteArray& icuLocaleId);

/// The file browser's order: case-insensitive, digit runs by numeric value, user's locale.
/// Returns <0, 0 or >0.
[[nodiscard]] int localizedStandardCompare(const QString& a, const QString& b);

/// A key whose byte order is localizedStandardCompare's order: compare keys, not texts, when
/// one list is sorted (each text is then analysed once instead of at every comparison).
[[nodiscard]] QByteArray standardSortKey(const QString& s);

/// Case- and diacritic-insensitive containment in the user's locale. An empty needle is
/// contained in nothing (as on the home platform).
[[nodiscard]] bool localizedStandardContains(const QString& haystack, const QString& needle);

/// The folded form used by localizedStandardContains; fold once, search many.
[[nodiscard]] QString searchFold(const QString& s);

/// v with the given number of decimals and a point as separator, whatever the C library's
/// locale says ("%.1f" without localization).
[[nodiscard]] QString fixedDecimal(double v, int decimals);

/// An integer with the digit grouping of the user's locale (12,380 in en and zh).
[[nodiscard]] QString groupedInteger(qint64 value);

} // namespace lanthorn::text
