#include "discovery/display_text.h"

#include "text/unicode.h"

namespace lanthorn {

namespace {

bool refusedScalar(char32_t c) {
    if (c < 0x80)
        return c < 0x20 || c == 0x7F;
    // Line and paragraph separators are category Z, not Cc/Cf, so they are named here.
    if (c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return text::isBidiControl(c) || text::isControlOrFormat(c);
}

} // namespace

bool displayable(const QString& text, qsizetype limit) {
    if (text.isEmpty())
        return false;
    qsizetype bytes = 0;
    char32_t first = 0;
    char32_t last = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i).unicode(), text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate has no encoding, so it can never be shown as it is.
            return false;
        }
        bytes += text::utf8Length(c);
        if (bytes > limit || refusedScalar(c))
            return false;
        if (bytes == text::utf8Length(c))
            first = c;
        last = c;
    }
    // Trimming must leave the text unchanged: nothing to trim at either end.
    return !text::isSpaceOrNewline(first) && !text::isSpaceOrNewline(last);
}

} // namespace lanthorn
