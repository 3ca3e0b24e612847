#include "text/log_lines.h"

#include "text/unicode.h"

namespace lanthorn::text {

using namespace Qt::Literals::StringLiterals;

namespace {

bool acts(char32_t c) {
    if (c == u'\t')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

// One line's bytes made display text: only as many bytes are decoded as `width` characters
// can need, since every byte gives at least one character.
QString displayLine(QByteArrayView bytes, qsizetype width) {
    const qsizetype needed = 4 * width + 4;
    const bool longer = bytes.size() > needed;
    const QString decoded = QString::fromUtf8(longer ? bytes.first(needed) : bytes);
    QString out;
    out.reserve(std::min<qsizetype>(decoded.size(), width) + 1);
    qsizetype characters = 0;
    for (qsizetype i = 0; i < decoded.size();) {
        char32_t c = decoded.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decoded.size() &&
            decoded.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decoded.at(i), decoded.at(i + 1));
            units = 2;
        }
        const QString shown = acts(c) ? visibleCharacter(c) : decoded.mid(i, units);
        const qsizetype shownCharacters =
            shown.size() == 2 && shown.at(0).isHighSurrogate() ? 1 : shown.size();
        if (characters + shownCharacters > width) {
            out += u'…';
            return out;
        }
        out += shown;
        characters += shownCharacters;
        i += units;
    }
    if (longer)
        out += u'…';
    return out;
}

} // namespace

QString visibleCharacter(char32_t c) {
    // Caret notation, as cat -v writes it: plain ASCII, so every face can draw it.
    if (c < 0x20)
        return u'^' + QString(QChar(static_cast<char16_t>(0x40 + c)));
    if (c == 0x7F)
        return QStringLiteral("^?");
    if (!acts(c))
        return QString::fromUcs4(&c, 1);
    return u"<U+"_s + QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0') +
           u'>';
}

QStringList logLines(QByteArrayView bytes, bool partial, qsizetype count, qsizetype width) {
    if (count <= 0)
        return {};
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    if (partial) {
        const qsizetype firstBreak = bytes.indexOf('\n');
        if (firstBreak >= 0 && firstBreak + 1 < end) {
            begin = firstBreak + 1;
        } else {
            // One cut line: start at a character, not in the middle of one.
            for (int skipped = 0; skipped < 3 && begin < end &&
                                  (static_cast<unsigned char>(bytes[begin]) & 0xC0) == 0x80;
                 ++skipped)
                ++begin;
        }
    }
    if (end > begin && bytes[end - 1] == '\n')
        --end;
    if (begin >= end)
        return {};

    // Walk back from the end over at most `count` lines; only those are decoded.
    QList<QByteArrayView> pieces;
    qsizetype lineEnd = end;
    while (pieces.size() < count) {
        qsizetype lineStart = lineEnd;
        while (lineStart > begin && bytes[lineStart - 1] != '\n')
            --lineStart;
        QByteArrayView line = bytes.sliced(lineStart, lineEnd - lineStart);
        if (line.endsWith('\r'))
            line.chop(1);
        pieces.append(line);
        if (lineStart == begin)
            break;
        lineEnd = lineStart - 1;
    }
    QStringList lines;
    lines.reserve(pieces.size());
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it)
        lines.append(displayLine(*it, width));
    return lines;
}

} // namespace lanthorn::text
