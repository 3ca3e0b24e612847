#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lanthorn::text {

/// The user's locale (ICU id): the platform's user setting unless overridden.
[[nodiscard]] QByteArray userLocale();

/// Overrides the user's locale for this process (tests set it explicitly).
void setUserLocale(const QByteArray& icuLocaleId);

/// The file browser's order: case-insensitive, digit runs by numeric value, user's locale.
/// Returns <0, 0 or >0.
[[nodiscard]] int localizedStandardCompare(const QString& a, const QString& b);

/// A key whose byte order is localizedStandardCompare's order: compare keys, not texts, when
/// one list is sorted (each text is then analysed once instead of at every comparison).
[[nodiscard]] QByteArray standardSortKey(const QString& s);

/// Case- and diacritic-insensitive containment in the user's locale (ICU string search at
/// primary strength: "strasse" is in "Straße"). An empty needle is contained in nothing.
[[nodiscard]] bool localizedStandardContains(const QString& haystack, const QString& needle);

/// A haystack analysed once for many searches, under the user's locale at the time.
struct SearchText {
    QList<quint32> weights;
};
[[nodiscard]] SearchText searchText(const QString& s);

/// One needle prepared for many haystacks, under the user's locale at construction.
class Containment {
public:
    explicit Containment(const QString& needle);

    /// localizedStandardContains(haystack, needle).
    [[nodiscard]] bool in(const QString& haystack) const;
    [[nodiscard]] bool in(const SearchText& haystack) const;

private:
    QList<quint32> m_weights;
};

/// v with the given number of decimals and a point as separator, whatever the C library's
/// locale says ("%.1f" without localization).
[[nodiscard]] QString fixedDecimal(double v, int decimals);

/// An integer with the digit grouping of the user's locale (12,380 in en and zh).
[[nodiscard]] QString groupedInteger(qint64 value);

} // namespace lanthorn::text
