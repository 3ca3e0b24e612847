#include "discovery/schedule_fields.h"

#include "discovery/json_text.h"
#include "text/unicode.h"

#include <QVarLengthArray>

#include <algorithm>

namespace lanthorn {

namespace {

using namespace Qt::StringLiterals;

bool isKeyByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The same eight keys as ScheduleFields::keys(), compared without building a text.
bool isKnownKey(QByteArrayView key) {
    for (const char* known : {"version", "id", "name", "status", "rrule", "execution_environment",
                              "remote_host", "cwds"}) {
        if (key == QByteArrayView(known))
            return true;
    }
    return false;
}

} // namespace

const QSet<QString>& ScheduleFields::keys() {
    static const QSet<QString> known = {u"version"_s,     u"id"_s,    u"name"_s,
                                        u"status"_s,      u"rrule"_s, u"execution_environment"_s,
                                        u"remote_host"_s, u"cwds"_s};
    return known;
}

std::optional<FieldMap> ScheduleFields::parse(QByteArrayView bytes) {
    return ScheduleFields(bytes).run();
}

void ScheduleFields::skipBlanks() {
    while (!atEnd() && (peek() == ' ' || peek() == '\t'))
        ++m_position;
}

// A comment runs up to (not including) the next line feed, or to the end.
void ScheduleFields::skipComment() {
    while (!atEnd() && peek() != '\n')
        ++m_position;
}

bool ScheduleFields::skipString() {
    if (atEnd())
        return false;
    const char q = peek();
    if (q != '"' && q != '\'')
        return false;
    const bool multiLine = m_bytes.size() - m_position >= 3 && m_bytes[m_position + 1] == q &&
                           m_bytes[m_position + 2] == q;
    m_position += multiLine ? 3 : 1;
    while (!atEnd()) {
        const char c = peek();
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
        if (run >= 6)
            return false;
        if (run >= 3)
            return true;
    }
    return false;
}

bool ScheduleFields::skipBracketed() {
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
            if (!skipString())
                return false;
        } else if (c == '#') {
            skipComment();
        } else {
            ++m_position;
        }
    }
    return false;
}

bool ScheduleFields::skipBare() {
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

std::optional<FieldMap> ScheduleFields::run() {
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
        const QByteArrayView value = m_bytes.sliced(valueStart, m_position - valueStart);

        if (isKnownKey(key)) {
            const QString name = QString::fromLatin1(key);
            if (value.size() > kLongestValue)
                return std::nullopt;
            if (name == u"version"_s) {
                fields.insert(name, QString::fromUtf8(value));
            } else if (name == u"cwds"_s) {
                // An unusable list only costs the project folder, never the file.
                const auto paths = json::strings(value);
                if (paths && paths->size() == 1)
                    fields.insert(name, paths->first());
            } else {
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

std::optional<QString> ScheduleFields::scalar(QByteArrayView value) {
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
