#include "text/unicode.h"

#include "text/icu_bridge.h"

#include <QStringDecoder>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace lanthorn::text {

namespace {

bool isAsciiOnly(const QString& s) {
    for (QChar c : s) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

bool plainlyComposed(QStringView s) {
    for (QChar q : s) {
        const char16_t c = q.unicode();
        // Every unit in these ranges is a starter that is its own composed form and that
        // nothing composes with, so such a text is composed already (checked against ICU).
        if (c < 0x300 || (c >= 0x3000 && c < 0x302A) || (c >= 0x3400 && c < 0x4DC0) ||
            (c >= 0x4E00 && c < 0xA000) || (c >= 0xFF01 && c < 0xFF5F))
            continue;
        return false;
    }
    return true;
}

QString canonical(const QString& s) {
    if (plainlyComposed(s))
        return s;
    // Nearly all text is already composed: a quick check avoids copying it.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status) && nfc) {
        const icu::UnicodeString u = toIcu(s);
        if (nfc->quickCheck(u, status) == UNORM_YES && U_SUCCESS(status))
            return s;
    }
    return s.normalized(QString::NormalizationForm_C);
}

bool same(const QString& a, const QString& b) {
    if (a == b)
        return true;
    if (plainlyComposed(a) && plainlyComposed(b))
        return false;
    return canonical(a) == canonical(b);
}

int scalarCompare(const QString& a, const QString& b) {
    return composedCompare(canonical(a), canonical(b));
}

int composedCompare(QStringView ca, QStringView cb) {
    // UTF-16 units in code point order without decoding (sorting calls this a lot): only
    // surrogates and U+E000..U+FFFF are out of order, so the first differing pair of units
    // is moved into place when both are in that range.
    const auto n = std::min(ca.size(), cb.size());
    const QChar* pa = ca.constData();
    const QChar* pb = cb.constData();
    // Names share long prefixes: four equal units at a time first.
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        char16_t x = pa[i].unicode();
        char16_t y = pb[i].unicode();
        if (x == y)
            continue;
        if (x >= 0xD800 && y >= 0xD800) {
            x = static_cast<char16_t>(x >= 0xE000 ? x - 0x800 : x + 0x2000);
            y = static_cast<char16_t>(y >= 0xE000 ? y - 0x800 : y + 0x2000);
        }
        return x < y ? -1 : 1;
    }
    if (ca.size() == cb.size())
        return 0;
    return ca.size() < cb.size() ? -1 : 1;
}

bool isSpaceOrNewline(char32_t c) {
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85)
        return true;
    const auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_SPACE_SEPARATOR || cat == U_LINE_SEPARATOR || cat == U_PARAGRAPH_SEPARATOR;
}

QString trimmed(const QString& s) {
    const QList<uint> ucs = s.toUcs4();
    qsizetype begin = 0;
    qsizetype end = ucs.size();
    while (begin < end && isSpaceOrNewline(ucs[begin]))
        ++begin;
    while (end > begin && isSpaceOrNewline(ucs[end - 1]))
        --end;
    if (begin == 0 && end == ucs.size())
        return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()) + begin,
                             end - begin);
}

namespace {

// Offsets (UTF-16 units) of grapheme boundaries after the start, in order.
template <typename F> void forEachBoundary(const QString& s, F&& f) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Fall back to code points; never reached with a working ICU.
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (!(s.at(i).isHighSurrogate() && i + 1 < s.size()))
                if (!f(i + 1))
                    return;
        }
        return;
    }
    const icu::UnicodeString u = toIcu(s);
    it->setText(u);
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
        if (!f(p))
            return;
    }
}

} // namespace

qsizetype graphemeCount(const QString& s) {
    if (isAsciiOnly(s)) {
        // CR LF is one cluster; every other ASCII character is its own.
        qsizetype n = s.size();
        for (qsizetype i = 0; i + 1 < s.size(); ++i)
            if (s.at(i) == u'\r' && s.at(i + 1) == u'\n')
                --n;
        return n;
    }
    qsizetype n = 0;
    forEachBoundary(s, [&](qsizetype) {
        ++n;
        return true;
    });
    return n;
}

QString graphemePrefix(const QString& s, qsizetype n) {
    if (n <= 0)
        return {};
    qsizetype count = 0;
    qsizetype cut = s.size();
    forEachBoundary(s, [&](qsizetype p) {
        if (++count == n) {
            cut = p;
            return false;
        }
        return true;
    });
    return s.left(cut);
}

bool isBidiControl(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_BIDI_CONTROL);
}

bool isControlOrFormat(char32_t c) {
    const auto cat = u_charType(static_cast<UChar32>(c));
    return cat == U_CONTROL_CHAR || cat == U_FORMAT_CHAR;
}

qsizetype utf8Length(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            ++i;
        }
        n += utf8Length(c);
    }
    return n;
}

namespace {

// Stateless: a sequence cut off at the end is an error, not the start of the next input.
constexpr auto kStrictUtf8 = QStringDecoder::Flag::Stateless;

} // namespace

bool isValidUtf8(const char* data, qsizetype size) {
    QStringDecoder decoder(QStringDecoder::Utf8, kStrictUtf8);
    [[maybe_unused]] const QString decoded = decoder(QByteArrayView(data, size));
    return !decoder.hasError();
}

QString decodeUtf8(const char* data, qsizetype size, bool* ok) {
    // fromUtf8 would drop a leading byte-order mark; outside text keeps every character.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           kStrictUtf8 | QStringDecoder::Flag::ConvertInitialBom);
    QString decoded = decoder(QByteArrayView(data, size));
    const bool valid = !decoder.hasError();
    if (ok)
        *ok = valid;
    if (!valid)
        return {};
    return decoded;
}

} // namespace lanthorn::text
