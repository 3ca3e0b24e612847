#include "discovery/xml_encoding.h"

#include "text/unicode.h"

#include <unicode/ucnv.h>

#include <limits>
#include <memory>

namespace lanthorn {

namespace {

struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// Decodes with ICU's converter of that name; any byte sequence the encoding does not define
// refuses the whole text rather than becoming a replacement character.
std::optional<QString> convert(const char* name, QByteArrayView bytes) {
    UErrorCode status = U_ZERO_ERROR;
    const Converter converter(ucnv_open(name, &status));
    if (U_FAILURE(status) || !converter)
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status) || bytes.size() > std::numeric_limits<int32_t>::max() / 4)
        return std::nullopt;
    // No encoding yields more UTF-16 units than it has bytes, plus one for a state flush.
    QString out(bytes.size() + 1, Qt::Uninitialized);
    const int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()),
                                         static_cast<int32_t>(out.size()), bytes.data(),
                                         static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        return std::nullopt;
    out.truncate(length);
    return out;
}

std::optional<QString> utf8(QByteArrayView bytes) {
    bool ok = false;
    QString s = text::decodeUtf8(bytes.data(), bytes.size(), &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

bool startsWith(QByteArrayView b, const char* prefix, qsizetype length) {
    return b.size() > length && b.first(length) == QByteArrayView(prefix, length);
}

} // namespace

std::optional<QString> xmlPlistText(QByteArrayView b) {
    // A mark only counts when something follows it.
    if (startsWith(b, "\x00\x00\xFE\xFF", 4))
        return convert("UTF-32BE", b.sliced(4));
    if (startsWith(b, "\xFF\xFE\x00\x00", 4))
        return convert("UTF-32LE", b.sliced(4));
    if (startsWith(b, "\xEF\xBB\xBF", 3))
        return utf8(b.sliced(3));
    if (startsWith(b, "\xFF\xFE", 2))
        return convert("UTF-16LE", b.sliced(2));
    if (startsWith(b, "\xFE\xFF", 2))
        return convert("UTF-16BE", b.sliced(2));
    // UTF-16 without a mark is not read.
    if (b.size() > 2 && (b[0] == '\0' || b[1] == '\0'))
        return std::nullopt;
    if (!b.startsWith("<?xml"))
        return utf8(b);

    // Only a declaration at the very start names the encoding, spelled "encoding=" exactly;
    // any other spelling leaves the default.
    qsizetype i = 5;
    for (;;) {
        if (i >= b.size())
            return utf8(b);
        const char c = b[i++];
        if (c == '?' || c == '>')
            return utf8(b);
        if (i + 8 >= b.size())
            return std::nullopt; // the declaration runs into the end of the file
        if (c == 'e' && b.sliced(i, 8) == QByteArrayView("ncoding=")) {
            i += 8;
            break;
        }
    }
    const char quote = b[i];
    if (quote != '"' && quote != '\'')
        return utf8(b);
    const qsizetype close = b.indexOf(quote, i + 1);
    if (close < 0)
        return utf8(b);
    const QByteArray name = b.sliced(i + 1, close - i - 1).toByteArray();
    if (name.compare("utf-8", Qt::CaseInsensitive) == 0)
        return utf8(b);
    // The platform looks names up among the IANA character-set names.
    UErrorCode status = U_ZERO_ERROR;
    const char* known = ucnv_getCanonicalName(name.constData(), "IANA", &status);
    if (U_FAILURE(status) || !known || name.contains('\0'))
        return std::nullopt;
    return convert(known, b);
}

} // namespace lanthorn
