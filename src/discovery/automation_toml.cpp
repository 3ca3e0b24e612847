/*
 * Reads the top-level key and value pairs of a small TOML subset and returns the values of known
 * keys as text. A quick pass over plain forms is tried first; where it gives nothing, a full
 * reader starts again from the first byte and its answer is final. Both walk the bytes once, one
 * line or pair per turn, and stop at the first table header. Keys are remembered as views into the
 * input, so the bytes must stay alive and unchanged during a reading. A duplicate key or a
 * malformed pair before that header refuses the whole input.
 */
#include "discovery/automation_toml.h"

#include "discovery/json_text.h"
#include "text/unicode.h"

#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>

namespace lanthorn {

namespace {

using namespace Qt::StringLiterals;

// Only bare keys are made of these bytes. A quoted key therefore has length zero, and a dotted key
// such as a.b stops at the dot, where an equals sign is required; both refuse the file.
bool isKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// How a value is turned into text: none is only stepped over, version keeps its raw bytes, cwds is
// a list holding one path, and text is a decoded string.
enum class Known { none, version, cwds, text };

struct KnownKey {
    const char* bytes;
    Known kind;
};

// The eight keys the application uses, with the value form each is read in.
constexpr KnownKey kKnown[] = {
    {"version", Known::version},  {"id", Known::text},    {"name", Known::text},
    {"status", Known::text},      {"rrule", Known::text}, {"execution_environment", Known::text},
    {"remote_host", Known::text}, {"cwds", Known::cwds},
};

// A known key, compared without building a text.
bool isKnownKey(QByteArrayView key) {
    return std::any_of(std::begin(kKnown), std::end(kKnown),
                       [&](const KnownKey& k) { return key == QByteArrayView(k.bytes); });
}

// The text of kKnown[i]'s key, made once.
const QString& knownName(qsizetype i) {
    // Built on the first call and shared afterwards. The order follows kKnown, so an index found
    // there is valid here, and i must not be negative.
    static const auto names = [] {
        std::array<QString, std::size(kKnown)> out;
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = QString::fromLatin1(kKnown[k].bytes);
        return out;
    }();
    return names[static_cast<std::size_t>(i)];
}

} // namespace

const QSet<QString>& AutomationToml::keys() {
    static const auto known = [] {
        QSet<QString> out;
        for (qsizetype i = 0; i < qsizetype(std::size(kKnown)); ++i)
            out.insert(knownName(i));
        return out;
    }();
    return known;
}

std::optional<FieldMap> AutomationToml::parse(QByteArrayView bytes) {
    // An empty map is still an answer: an empty file or one starting with a table header does not
    // reach the full reader.
    if (auto fields = readPlain(bytes))
        return fields;
    return readFully(bytes);
}

std::optional<FieldMap> AutomationToml::readFully(QByteArrayView bytes) {
    return AutomationToml(bytes).run();
}

namespace {

// Bytes that end the quick run through a one-line string: its quote, backslash, control bytes.
constexpr auto kStops = [] {
    std::array<bool, 256> stops{};
    for (int c = 0; c < 0x20; ++c)
        stops[static_cast<size_t>(c)] = true;
    stops['"'] = stops['\\'] = true;
    return stops;
}();

bool stops(char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise become a
    // negative index.
    return kStops[static_cast<unsigned char>(c)];
}

// UTF-8 text of bytes that are exactly what they say, strictly, as fromUtf8 after the check
// would give; nothing when malformed.
std::optional<QString> strictText(QByteArrayView bytes) {
    // Stateless treats the bytes as the whole text, so a sequence cut off at the end is an error
    // and is not held back for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<FieldMap> AutomationToml::readPlain(QByteArrayView bytes) {
    const char* const d = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype p = 0;
    FieldMap fields;
    QVarLengthArray<QByteArrayView, 32> seen;
    const auto blanks = [&] {
        while (p < n && (d[p] == ' ' || d[p] == '\t'))
            ++p;
    };
    for (;;) {
        blanks();
        if (p == n)
            return fields;
        const char first = d[p];
        if (first == '#' || isLineEnd(first)) {
            // The comment stops on its line feed, which the next turn consumes as an empty line. A
            // lone carriage return does not end it.
            if (first == '#') {
                const auto* end = static_cast<const char*>(std::memchr(d + p, '\n', size_t(n - p)));
                p = end ? end - d : n;
            } else {
                ++p;
            }
            continue;
        }
        if (first == '[')
            return fields;

        const qsizetype keyStart = p;
        while (p < n && isKeyByte(d[p]))
            ++p;
        if (p - keyStart < 1 || p - keyStart > kLongestKey)
            return std::nullopt;
        const QByteArrayView key(d + keyStart, p - keyStart);
        // Unknown keys are compared too, so any repeated key before the first table header is
        // refused.
        if (std::find(seen.cbegin(), seen.cend(), key) != seen.cend())
            return std::nullopt;
        seen.append(key);
        // The check follows the append, so 255 keys pass and the 256th refuses.
        if (seen.size() > kMostKeys)
            return std::nullopt;
        qsizetype known = -1;
        for (qsizetype i = 0; i < qsizetype(std::size(kKnown)); ++i) {
            if (key == QByteArrayView(kKnown[i].bytes)) {
                known = i;
                break;
            }
        }
        const Known kind = known < 0 ? Known::none : kKnown[known].kind;

        blanks();
        if (p == n || d[p] != '=')
            return std::nullopt;
        ++p;
        blanks();
        if (p == n)
            return std::nullopt;

        const qsizetype valueStart = p;
        if (d[p] == '"') {
            // One line, no triple quote; escapes are only stepped over.
            if (n - p >= 3 && d[p + 1] == '"' && d[p + 2] == '"')
                return std::nullopt;
            // Turns false at an escape or a control byte such as a tab. Only a text value cares,
            // as it is copied without unescaping; for an unknown key or version the string is
            // still accepted.
            bool plain = true;
            ++p;
            for (;;) {
                while (p < n && !stops(d[p]))
                    ++p;
                if (p == n)
                    return std::nullopt;
                const char c = d[p];
                if (c == '"')
                    break;
                if (c == '\\') {
                    // The byte after the backslash must exist and stay on this line, since both
                    // are stepped over together. That step keeps an escaped quote from ending the
                    // string.
                    if (p + 1 >= n || isLineEnd(d[p + 1]))
                        return std::nullopt;
                    plain = false;
                    p += 2;
                } else if (isLineEnd(c)) {
                    return std::nullopt;
                } else {
                    plain = false;
                    ++p;
                }
            }
            ++p;
            if (kind == Known::cwds)
                return std::nullopt;
            if (kind == Known::version || kind == Known::text) {
                const QByteArrayView value(d + valueStart, p - valueStart);
                // The size includes both quotes, so a text value holds at most 4094 bytes between
                // them.
                if (value.size() > kLongestValue || (kind == Known::text && !plain))
                    return std::nullopt;
                // Version keeps its quotes: the value "1" gives three characters, while a text
                // value "1" gives one.
                auto text = kind == Known::version
                                ? std::optional<QString>(QString::fromUtf8(value))
                                : strictText(value.sliced(1, value.size() - 2));
                if (!text)
                    return std::nullopt;
                fields.insert(knownName(known), *text);
            }
        } else if (d[p] == '[' && kind == Known::cwds) {
            // ["path"]: one path of printable ASCII, escaping at most quotes and backslashes.
            qsizetype q = p + 1;
            // No blank is allowed after the bracket; a list written with one is left to the full
            // reader.
            if (q == n || d[q] != '"')
                return std::nullopt;
            ++q;
            QByteArray path;
            // Bytes from 0x80 up fail one of the two bounds whether char is signed or not, so the
            // path stays ASCII and can be read as Latin-1 below.
            while (q < n && d[q] >= 0x20 && d[q] < 0x7F && d[q] != '"') {
                if (d[q] == '\\') {
                    if (q + 1 == n || (d[q + 1] != '\\' && d[q + 1] != '"'))
                        return std::nullopt;
                    // Moves onto the escaped byte, which is then appended unexamined. Two
                    // backslashes give one, and an escaped quote does not end the path.
                    ++q;
                }
                path += d[q++];
            }
            // The first test guards the read of the byte after the quote. A second path has a
            // comma there and is refused here; the length limit covers the brackets as well.
            if (n - q < 2 || d[q] != '"' || d[q + 1] != ']' || q + 2 - p > kLongestValue)
                return std::nullopt;
            fields.insert(knownName(known), QString::fromLatin1(path));
            p = q + 2;
        } else if (kind == Known::none || kind == Known::version) {
            // A bare value: digits, words, dates; a bracket or quote goes to the full reader.
            while ((p < n) && static_cast<unsigned char>(d[p]) > 0x20 && d[p] != '#') {
                if (d[p] == '"' || d[p] == '\'' || d[p] == '[' || d[p] == '{')
                    return std::nullopt;
                ++p;
            }
            // Nothing stood between the equals sign and the line end, comment or end of input.
            if (p == valueStart)
                return std::nullopt;
            if (kind == Known::version) {
                const QByteArrayView value(d + valueStart, p - valueStart);
                if (value.size() > kLongestValue)
                    return std::nullopt;
                fields.insert(knownName(known), QString::fromUtf8(value));
            }
        } else {
            return std::nullopt;
        }

        blanks();
        if (p < n && d[p] == '#') {
            const auto* end = static_cast<const char*>(std::memchr(d + p, '\n', size_t(n - p)));
            p = end ? end - d : n;
        }
        // Only a line end may follow a value, so a date and time separated by a blank is refused
        // at the time. The line end itself is left for the next turn.
        if (p < n && !isLineEnd(d[p]))
            return std::nullopt;
    }
}

void AutomationToml::skipBlanks() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t'))
        ++m_position;
}

// A comment runs up to (not including) the next line feed, or to the end.
void AutomationToml::skipComment() {
    while (!atEnd() && peek() != '\n')
        ++m_position;
}

bool AutomationToml::skipString() {
    if (atEnd())
        return false;
    const char q = peek();
    if (q != '"' && q != '\'')
        return false;
    // The size is checked before looking ahead. An empty string "" followed by anything but a
    // third quote stays a one-line string.
    const bool multiLine = m_bytes.size() - m_position >= 3 && m_bytes[m_position + 1] == q &&
                           m_bytes[m_position + 2] == q;
    m_position += multiLine ? 3 : 1;
    while (!atEnd()) {
        const char c = peek();
        // Only double-quoted strings have escapes; between single quotes a backslash is ordinary
        // content. In a multi-line string the escaped byte may also be a line end.
        if (c == '\\' && q == '"') {
            if (m_position + 1 >= m_bytes.size())
                return false;
            if (!multiLine && isLineEnd(m_bytes[m_position + 1]))
                return false;
            m_position += 2;
            continue;
        }
        if (!multiLine) {
            if (c == q) {
                ++m_position;
                return true;
            }
            if (isLineEnd(c))
                return false;
            ++m_position;
            continue;
        }
        if (c != q) {
            ++m_position;
            continue;
        }
        // Up to two quotes before the closing three belong to the content.
        qsizetype run = 0;
        while (!atEnd() && peek() == q) {
            ++run;
            ++m_position;
        }
        // Five quotes in a row are two of content and the closing three; six cannot be split that
        // way. A run of one or two is content and the scan goes on.
        if (run >= 6)
            return false;
        if (run >= 3)
            return true;
    }
    return false;
}

bool AutomationToml::skipBracketed() {
    // The closing brackets still owed, innermost last. The inline room equals the depth limit, so
    // the stack never allocates; a seventeenth level is refused.
    QVarLengthArray<char, kDeepestNesting> expected;
    while (!atEnd()) {
        const char c = peek();
        if (c == '[' || c == '{') {
            if (expected.size() == kDeepestNesting)
                return false;
            expected.append(c == '[' ? ']' : '}');
            ++m_position;
        } else if (c == ']' || c == '}') {
            if (expected.isEmpty() || expected.back() != c)
                return false;
            expected.removeLast();
            ++m_position;
            if (expected.isEmpty())
                return true;
        } else if (c == '"' || c == '\'') {
            // Strings are stepped over whole, so the bracket inside ["a]"] does not close the
            // list. Comments are skipped below for the same reason.
            if (!skipString())
                return false;
        } else if (c == '#') {
            skipComment();
        } else {
            // Commas, words and line ends pass unchecked: only nesting and strings are verified
            // here, and a list may span lines.
            ++m_position;
        }
    }
    return false;
}

// Succeeds even when no byte was consumed; run() detects the empty value by the unmoved position.
bool AutomationToml::skipBare() {
    while (!atEnd()) {
        const auto c = static_cast<unsigned char>(peek());
        if (c <= 0x20 || c == '#')
            break;
        if (c == '"' || c == '\'')
            return false;
        ++m_position;
    }
    return true;
}

std::optional<FieldMap> AutomationToml::run() {
    FieldMap fields;
    // Views into the bytes: a file has few keys, so a linear search beats hashing here.
    QVarLengthArray<QByteArrayView, 32> seen;
    for (;;) {
        skipBlanks();
        if (atEnd())
            return fields;
        const char first = peek();
        if (first == '#') {
            skipComment();
            continue;
        }
        if (isLineEnd(first)) {
            ++m_position;
            continue;
        }
        // A table header: everything from here on belongs to tables and is never read.
        if (first == '[')
            return fields;

        const qsizetype keyStart = m_position;
        while (!atEnd() && isKeyByte(peek()))
            ++m_position;
        const qsizetype keyLength = m_position - keyStart;
        if (keyLength < 1 || keyLength > kLongestKey)
            return std::nullopt;
        const QByteArrayView key = m_bytes.sliced(keyStart, keyLength);
        if (std::find(seen.cbegin(), seen.cend(), key) != seen.cend())
            return std::nullopt;
        seen.append(key);
        if (seen.size() > kMostKeys)
            return std::nullopt;

        skipBlanks();
        if (atEnd() || peek() != '=')
            return std::nullopt;
        ++m_position;
        skipBlanks();

        const qsizetype valueStart = m_position;
        if (atEnd())
            return std::nullopt;
        const char lead = peek();
        bool ok = false;
        if (lead == '"' || lead == '\'')
            ok = skipString();
        else if (lead == '[' || lead == '{')
            ok = skipBracketed();
        else
            ok = skipBare();
        if (!ok || m_position == valueStart)
            return std::nullopt;
        // The value exactly as written, with its quotes or brackets and any comments inside a
        // list.
        const QByteArrayView value = m_bytes.sliced(valueStart, m_position - valueStart);

        if (isKnownKey(key)) {
            const QString name = QString::fromLatin1(key);
            // The limit applies to known keys only; a skipped value may be of any length.
            if (value.size() > kLongestValue)
                return std::nullopt;
            if (name == u"version"_s) {
                fields.insert(name, QString::fromUtf8(value));
            } else if (name == u"cwds"_s) {
                // An unusable list only costs the project folder, never the file.
                const auto paths = json::strings(value);
                // With no path or several, the key is left out of the map and reading continues.
                if (paths && paths->size() == 1)
                    fields.insert(name, paths->first());
            } else {
                // Unlike an unusable list, a text value that cannot be read refuses the whole
                // file.
                const auto text = scalar(value);
                if (!text)
                    return std::nullopt;
                fields.insert(name, *text);
            }
        }

        skipBlanks();
        if (!atEnd() && peek() == '#')
            skipComment();
        if (!atEnd() && !isLineEnd(peek()))
            return std::nullopt;
    }
}

std::optional<QString> AutomationToml::scalar(QByteArrayView value) {
    // Single-quoted content is taken literally, without unescaping, so '' gives an empty text.
    // Triple single quotes are excluded because stripping one quote at each end would leave the
    // others in the text.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'' &&
        !value.startsWith("'''")) {
        bool ok = false;
        QString s = text::decodeUtf8(value.data() + 1, value.size() - 2, &ok);
        if (!ok)
            return std::nullopt;
        return s;
    }
    return json::string(value);
}

} // namespace lanthorn
