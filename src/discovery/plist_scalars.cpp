#include "discovery/plist_scalars.h"

#include <QByteArray>

#include <array>
#include <clocale>
#include <cstdlib>
#include <limits>
#if __has_include(<xlocale.h>)
#include <xlocale.h>
#endif

namespace lanthorn::plist {

namespace {

// The characters an integer reading skips before the number: ASCII white space
// and controls, and the wide spaces U+2000 to U+200B, U+205F and U+3000.
bool integerSpace(QChar c) {
    const char16_t u = c.unicode();
    return u < 0x21 || (u >= 0x2000 && u <= 0x200B) || u == 0x205F || u == 0x3000;
}

int digitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

locale_t cLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

} // namespace

std::optional<Integer> integer(QStringView s) {
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < s.size() && integerSpace(s[i]))
            ++i;
    };
    skipSpace();
    if (i == s.size())
        return std::nullopt;
    bool negative = false;
    if (s[i] == u'-' || s[i] == u'+') {
        negative = s[i] == u'-';
        ++i;
        skipSpace();
    }
    bool hex = false;
    bool zeros = false;
    if (i < s.size() && s[i] == u'0') {
        if (i + 1 < s.size() && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            hex = true;
            ++i;
        } else {
            zeros = true;
        }
        ++i;
    }
    while (i < s.size() && s[i] == u'0') {
        zeros = true;
        ++i;
    }
    if (i == s.size()) {
        if (!zeros)
            return std::nullopt; // a sign or "0x" alone
        return Integer{};
    }
    const quint64 base = hex ? 16 : 10;
    quint64 value = 0;
    constexpr quint64 kMost = std::numeric_limits<quint64>::max();
    constexpr quint64 kLowest = quint64(std::numeric_limits<qint64>::max()) + 1;
    for (; i < s.size(); ++i) {
        const int digit = digitValue(s[i]);
        if (digit < 0 || quint64(digit) >= base)
            return std::nullopt;
        if (value > kMost / base || value * base > kMost - quint64(digit))
            return std::nullopt;
        value = value * base + quint64(digit);
        if (negative && value > kLowest)
            return std::nullopt;
    }
    if (negative)
        return Integer{static_cast<qint64>(0 - value), false};
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return Integer{static_cast<qint64>(value), true};
    return Integer{static_cast<qint64>(value), false};
}

std::optional<double> real(QStringView s) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr std::array<std::pair<const char16_t*, double>, 7> kWords{{
        {u"nan", std::numeric_limits<double>::quiet_NaN()},
        {u"+infinity", kInf},
        {u"-infinity", -kInf},
        {u"infinity", kInf},
        {u"-inf", -kInf},
        {u"inf", kInf},
        {u"+inf", kInf},
    }};
    for (const auto& [word, value] : kWords) {
        if (s.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return value;
    }
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    // Only these characters reach the number conversion; the number must use all of them
    // and they must reach the end of the text.
    QByteArray number;
    for (qsizetype j = i; j < s.size(); ++j) {
        const QChar c = s[j];
        if (!isAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.' && c != u'e' && c != u'E')
            return std::nullopt;
        number.append(char(c.unicode()));
    }
    // The C conversion in the C locale (the application's own locale may use a comma), which
    // gives infinity or zero beyond the double range.
    if (number.isEmpty())
        return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(number.constData(), &end, cLocale());
    if (end != number.constData() + number.size())
        return std::nullopt;
    return value;
}

bool date(QStringView s) {
    qsizetype i = 0;
    if (i < s.size() && s[i] == u'-')
        ++i;
    while (i < s.size() && isAsciiDigit(s[i]))
        ++i;
    if (i >= s.size() || s[i] != u'-')
        return false;
    ++i;
    // Two digits, then the separator that follows the field.
    for (const char16_t after : {u'-', u'T', u':', u':', u'Z'}) {
        if (i + 2 >= s.size() || !isAsciiDigit(s[i]) || !isAsciiDigit(s[i + 1]) ||
            s[i + 2] != after)
            return false;
        i += 3;
    }
    return i == s.size();
}

} // namespace lanthorn::plist
