#include "discovery/json_text.h"

#include "text/unicode.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

namespace lanthorn::json {

namespace {

// Checks the grammar by hand, because Qt's parser lets raw control characters, unknown
// escapes and lone surrogates through; Qt then does the decoding of what passed.
class Scanner {
public:
    explicit Scanner(QByteArrayView bytes)
        : m_b(bytes) {}

    void skipSpace() {
        while (m_p < m_b.size() &&
               (m_b[m_p] == ' ' || m_b[m_p] == '\t' || m_b[m_p] == '\n' || m_b[m_p] == '\r'))
            ++m_p;
    }
    [[nodiscard]] bool atEnd() const { return m_p >= m_b.size(); }
    [[nodiscard]] bool take(char c) {
        if (atEnd() || m_b[m_p] != c)
            return false;
        ++m_p;
        return true;
    }

    // Whether the last string token held an escape, and where its contents were.
    [[nodiscard]] bool escaped() const { return m_escaped; }
    [[nodiscard]] QByteArrayView contents() const { return m_b.sliced(m_start, m_end - m_start); }

    [[nodiscard]] bool stringToken() {
        if (!take('"'))
            return false;
        m_start = m_p;
        m_escaped = false;
        while (!atEnd()) {
            const auto c = static_cast<unsigned char>(m_b[m_p]);
            if (c == '"') {
                m_end = m_p;
                ++m_p;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c != '\\') {
                ++m_p;
                continue;
            }
            m_escaped = true;
            ++m_p;
            if (atEnd())
                return false;
            const char e = m_b[m_p];
            if (e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' || e == 'r' ||
                e == 't') {
                ++m_p;
                continue;
            }
            if (e != 'u')
                return false;
            ++m_p;
            const int unit = hex4();
            if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                return false;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (!take('\\') || !take('u'))
                    return false;
                const int low = hex4();
                if (low < 0xDC00 || low > 0xDFFF)
                    return false;
            }
        }
        return false;
    }

private:
    int hex4() {
        if (m_b.size() - m_p < 4)
            return -1;
        int value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_b[m_p + k];
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            if (digit < 0)
                return -1;
            value = value * 16 + digit;
        }
        m_p += 4;
        return value;
    }

    QByteArrayView m_b;
    qsizetype m_p = 0;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    bool m_escaped = false;
};

std::optional<QJsonArray> decodedArray(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    return doc.array();
}

} // namespace

std::optional<QString> string(QByteArrayView bytes) {
    if (!text::isValidUtf8(bytes.data(), bytes.size()))
        return std::nullopt;
    Scanner scan(bytes);
    scan.skipSpace();
    if (!scan.stringToken())
        return std::nullopt;
    scan.skipSpace();
    if (!scan.atEnd())
        return std::nullopt;
    // Without escapes the text is the bytes themselves, already checked as UTF-8.
    if (!scan.escaped())
        return QString::fromUtf8(scan.contents());
    // Qt parses only arrays and objects at the top level.
    const QByteArray wrapped = '[' + bytes.toByteArray() + ']';
    const auto array = decodedArray(wrapped);
    if (!array || array->size() != 1 || !array->at(0).isString())
        return std::nullopt;
    return array->at(0).toString();
}

std::optional<QStringList> strings(QByteArrayView bytes) {
    if (!text::isValidUtf8(bytes.data(), bytes.size()))
        return std::nullopt;
    Scanner scan(bytes);
    scan.skipSpace();
    if (!scan.take('['))
        return std::nullopt;
    scan.skipSpace();
    if (!scan.take(']')) {
        for (;;) {
            if (!scan.stringToken())
                return std::nullopt;
            scan.skipSpace();
            if (scan.take(']'))
                break;
            if (!scan.take(','))
                return std::nullopt;
            scan.skipSpace();
        }
    }
    scan.skipSpace();
    if (!scan.atEnd())
        return std::nullopt;
    const auto array = decodedArray(bytes.toByteArray());
    if (!array)
        return std::nullopt;
    QStringList out;
    for (const auto& value : *array) {
        if (!value.isString())
            return std::nullopt;
        out.append(value.toString());
    }
    return out;
}

} // namespace lanthorn::json
