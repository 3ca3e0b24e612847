#include "discovery/xml_plist.h"

#include "discovery/plist_scalars.h"

#include <QXmlStreamReader>

#include <vector>

namespace lanthorn {

namespace {

using namespace Qt::StringLiterals;
using Kind = PlistValue::Kind;

enum class Tag { plist, dict, array, key, string, integer, real, date, data, yes, no };

std::optional<Tag> tagOf(QStringView name) {
    static const std::pair<QStringView, Tag> kTags[] = {
        {u"plist", Tag::plist}, {u"dict", Tag::dict},     {u"array", Tag::array},
        {u"key", Tag::key},     {u"string", Tag::string}, {u"integer", Tag::integer},
        {u"real", Tag::real},   {u"date", Tag::date},     {u"data", Tag::data},
        {u"true", Tag::yes},    {u"false", Tag::no},
    };
    for (const auto& [text, tag] : kTags) {
        if (name == text)
            return tag;
    }
    return std::nullopt;
}

// No property list carries more than a version on <plist>; a few more are let through.
constexpr int kMostAttributes = 4;

bool xmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Whether a start tag in text carries more than kMostAttributes attributes, or the text
// declares attribute lists (whose defaults every element of that name takes). The stream
// reader's work grows with the square of one element's attributes, so such a text is refused
// before it is handed over. Comments, CDATA sections and processing instructions are skipped;
// anything else that only looks like a tag is counted as one.
bool crowdedTags(QStringView text) {
    const qsizetype size = text.size();
    const auto skipTo = [&](qsizetype from, QStringView end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? size : at + end.size();
    };
    const auto skipSpace = [&](qsizetype at) {
        while (at < size && xmlSpace(text[at]))
            ++at;
        return at;
    };
    for (qsizetype at = text.indexOf(u'<'); at >= 0 && at < size; at = text.indexOf(u'<', at)) {
        const QStringView rest = text.sliced(at);
        if (rest.startsWith(u"<!--")) {
            at = skipTo(at + 4, u"-->");
            continue;
        }
        if (rest.startsWith(u"<![CDATA[")) {
            at = skipTo(at + 9, u"]]>");
            continue;
        }
        if (rest.startsWith(u"<?")) {
            at = skipTo(at + 2, u"?>");
            continue;
        }
        if (rest.startsWith(u"<!ATTLIST"))
            return true;
        ++at;
        if (at == size || text[at] == u'!' || text[at] == u'/' || xmlSpace(text[at]))
            continue;
        // The element's name, then name="value" pairs for as long as they last.
        const auto nameEnd = [&](qsizetype i) {
            while (i < size && !xmlSpace(text[i]) && text[i] != u'=' && text[i] != u'>' &&
                   text[i] != u'/' && text[i] != u'<')
                ++i;
            return i;
        };
        at = nameEnd(at);
        for (int attributes = 0;;) {
            qsizetype i = skipSpace(at);
            const qsizetype name = nameEnd(i);
            if (name == i)
                break;
            i = skipSpace(name);
            if (i == size || text[i] != u'=')
                break;
            i = skipSpace(i + 1);
            if (i == size || (text[i] != u'"' && text[i] != u'\''))
                break;
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0)
                break;
            if (++attributes > kMostAttributes)
                return true;
            at = close + 1;
        }
    }
    return false;
}

bool isContainer(Tag t) {
    return t == Tag::dict || t == Tag::array;
}

// One element being read.
struct Open {
    Tag tag = Tag::plist;
    qsizetype contentStart = 0;  // just after the start tag
    bool empty = false;          // written as <tag/>
    PlistValue* value = nullptr; // a container's value, made when it opens
    QString chars;               // a scalar's text, references and CDATA resolved
    bool cdata = false;
    const PlistValue* only = nullptr; // the one value inside <plist>
    QString key;                      // in a dictionary: the key waiting for its value
    bool haveKey = false;
};

// The rules of the list over the elements, text and comments a tokenizer finds; every call
// answers false (or nullptr) where the list is refused.
class Builder {
public:
    Builder(QStringView text, PropertyList::Values& values, int depth)
        : m_text(text)
        , m_values(values)
        , m_depth(depth) {}

    [[nodiscard]] bool outside() const { return m_open.empty(); }

    // Comments and processing instructions may stand outside elements and in containers.
    [[nodiscard]] bool commentAllowed() const {
        return m_open.empty() || isContainer(m_open.back().tag) || m_open.back().tag == Tag::plist;
    }

    // Whether the element being closed needs its text as written.
    [[nodiscard]] bool wantsRaw() const {
        const Open& o = m_open.back();
        return !o.empty && (o.tag == Tag::integer || o.tag == Tag::date);
    }

    bool characters(QStringView text, bool whitespace, bool cdata) {
        if (m_open.empty())
            return whitespace;
        Open& o = m_open.back();
        if (isContainer(o.tag) || o.tag == Tag::plist)
            return whitespace && !cdata;
        o.chars += text;
        o.cdata = o.cdata || cdata;
        return true;
    }

    // contentStart: the offset just after the start tag.
    bool start(QStringView name, qsizetype contentStart, bool empty) {
        const auto tag = tagOf(name);
        if (!tag)
            return false;
        if (!m_open.empty()) {
            Open& parent = m_open.back();
            if (!isContainer(parent.tag) && parent.tag != Tag::plist)
                return false;
            if (parent.tag == Tag::dict && !parent.haveKey && *tag != Tag::key)
                return false;
            if (parent.tag == Tag::plist && parent.only)
                return false; // a plist holds one value
        }
        Open o;
        o.tag = *tag;
        o.contentStart = contentStart;
        o.empty = empty;
        if (isContainer(*tag)) {
            if (++m_containers > m_depth)
                return false;
            PlistValue& v = m_values.emplace_back();
            v.kind = *tag == Tag::dict ? Kind::dictionary : Kind::array;
            o.value = &v;
        }
        m_open.push_back(std::move(o));
        return true;
    }

    // Closes the innermost element; close is the offset of its end tag's "</" where wantsRaw
    // asked for it. Returns the element's value, or nullptr when refused; top is set when it
    // was the first element, which ends the reading.
    const PlistValue* end(qsizetype close, bool& top) {
        const PlistValue* value = finish(close);
        top = m_open.empty();
        if (!value || top)
            return value;
        return attach(value) ? value : nullptr;
    }

private:
    // The element's text exactly as written between its tags.
    QStringView raw(const Open& o, qsizetype close) const {
        if (o.empty)
            return {};
        return m_text.sliced(o.contentStart, close - o.contentStart);
    }

    PlistValue& scalar(Kind kind) {
        PlistValue& v = m_values.emplace_back();
        v.kind = kind;
        return v;
    }

    const PlistValue* finish(qsizetype close) {
        Open o = std::move(m_open.back());
        m_open.pop_back();
        switch (o.tag) {
        case Tag::plist:
            return o.only;
        case Tag::array:
            --m_containers;
            return o.value;
        case Tag::dict: {
            --m_containers;
            if (o.haveKey)
                return nullptr; // a key without its value
            // A dictionary of one number under "CF$UID" is an archiver's object reference.
            if (o.value->members.size() == 1) {
                const PlistValue* uid = o.value->members.value(u"CF$UID"_s);
                if (uid && (uid->kind == Kind::integer || uid->kind == Kind::real)) {
                    o.value->kind = Kind::uid;
                    o.value->members.clear();
                }
            }
            return o.value;
        }
        case Tag::key:
        case Tag::string: {
            PlistValue& v = scalar(Kind::string);
            v.text = std::move(o.chars);
            return &v;
        }
        case Tag::integer: {
            const auto n = plist::integer(raw(o, close));
            if (o.empty || !n)
                return nullptr;
            PlistValue& v = scalar(Kind::integer);
            v.integer = n->value;
            v.beyondSigned = n->beyondSigned;
            return &v;
        }
        case Tag::real: {
            const auto d = plist::real(o.chars);
            if (o.empty || !d)
                return nullptr;
            PlistValue& v = scalar(Kind::real);
            v.real = *d;
            return &v;
        }
        case Tag::date:
            if (o.empty || !plist::date(raw(o, close)))
                return nullptr;
            return &scalar(Kind::date);
        case Tag::data:
            // Characters outside the base-64 alphabet are skipped, as the platform does.
            if (o.empty || o.cdata)
                return nullptr;
            return &scalar(Kind::data);
        case Tag::yes:
        case Tag::no: {
            if (!o.chars.isEmpty() || o.cdata)
                return nullptr;
            PlistValue& v = scalar(Kind::boolean);
            v.truth = o.tag == Tag::yes;
            return &v;
        }
        }
        return nullptr;
    }

    bool attach(const PlistValue* value) {
        Open& parent = m_open.back();
        switch (parent.tag) {
        case Tag::plist:
            parent.only = value;
            return true;
        case Tag::array:
            parent.value->elements.push_back(value);
            return true;
        case Tag::dict:
            if (!parent.haveKey) {
                parent.key = *value->text;
                parent.haveKey = true;
            } else {
                // A repeated key keeps its last value.
                parent.value->members.insert(parent.key, value);
                parent.haveKey = false;
            }
            return true;
        default:
            return false;
        }
    }

    const QStringView m_text;
    PropertyList::Values& m_values;
    const int m_depth;
    std::vector<Open> m_open;
    int m_containers = 0;
};

class StreamReader {
public:
    StreamReader(const QString& text, PropertyList::Values& values, int depth)
        : m_text(text)
        , m_build(text, values, depth)
        , m_xml(text) {
        m_xml.setNamespaceProcessing(false);
    }

    const PlistValue* read() {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (m_xml.hasError())
                return nullptr;
            switch (token) {
            case QXmlStreamReader::StartDocument:
                break;
            case QXmlStreamReader::DTD:
                // Only the five predefined entities are known: declaring another refuses the list.
                if (!m_xml.entityDeclarations().isEmpty())
                    return nullptr;
                break;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                if (!m_build.commentAllowed())
                    return nullptr;
                break;
            case QXmlStreamReader::Characters:
                if (!m_build.characters(m_xml.text(), m_xml.isWhitespace(), m_xml.isCDATA()))
                    return nullptr;
                break;
            case QXmlStreamReader::StartElement: {
                const qint64 at = m_xml.characterOffset();
                if (!m_build.start(m_xml.name(), at, at >= 2 && m_text[at - 2] == u'/'))
                    return nullptr;
                break;
            }
            case QXmlStreamReader::EndElement: {
                const qsizetype close =
                    m_build.wantsRaw() ? m_text.lastIndexOf(u"</"_s, m_xml.characterOffset() - 1)
                                       : 0;
                bool top = false;
                const PlistValue* value = m_build.end(close, top);
                if (!value || top)
                    return value; // what follows the first element is not read
                break;
            }
            default: // an unresolved entity reference, the end of the text, an error
                return nullptr;
            }
        }
        return nullptr;
    }

private:
    const QString& m_text;
    Builder m_build;
    QXmlStreamReader m_xml;
};

// The plain scan: it follows the text through the forms it knows and gives up (nothing) at
// anything else, so that whatever it accepts is tokenized as QXmlStreamReader would.
class PlainReader {
public:
    PlainReader(QStringView text, PropertyList::Values& values, int depth)
        : m_text(text)
        , m_build(text, values, depth) {}

    std::optional<const PlistValue*> read() {
        if (!declaration())
            return std::nullopt;
        bool doctype = false;
        while (!m_done && m_at < m_text.size()) {
            bool ok = false;
            if (m_text[m_at] != u'<')
                ok = text();
            else if (ahead(u"<!--"))
                ok = m_build.commentAllowed() && comment();
            else if (ahead(u"</"))
                ok = endTag();
            else if (ahead(u"<!DOCTYPE"))
                ok = !doctype && m_build.outside() && knownDoctype() && (doctype = true);
            else
                ok = startTag();
            if (!ok)
                return std::nullopt;
        }
        // What follows the list is not read; the scan vouches only for white space there.
        if (!m_done)
            return std::nullopt;
        skipSpace();
        if (m_at != m_text.size())
            return std::nullopt;
        return m_top;
    }

private:
    bool ahead(QStringView s) const { return m_text.sliced(m_at).startsWith(s); }

    static bool space(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
    static bool letter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool nameChar(QChar c) {
        return letter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
    }
    // Characters taken as they stand: XML characters short of carriage returns (line ends the
    // reader rewrites), controls, surrogates and noncharacters.
    static bool plainChar(QChar c) {
        const char16_t u = c.unicode();
        return u == u'\t' || u == u'\n' || (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0xd800) ||
               (u >= 0xe000 && u < 0xfdd0) || (u > 0xfdef && u < 0xfffe);
    }

    qsizetype skipSpace() {
        const qsizetype from = m_at;
        while (m_at < m_text.size() && space(m_text[m_at]))
            ++m_at;
        return m_at - from;
    }

    // An ASCII name: a letter, then letters, digits, "_", "-" and "."; empty when there is none.
    QStringView name() {
        if (m_at >= m_text.size() || !letter(m_text[m_at]))
            return {};
        const qsizetype from = m_at;
        while (m_at < m_text.size() && nameChar(m_text[m_at]))
            ++m_at;
        return m_text.sliced(from, m_at - from);
    }

    // A quoted value of plain characters without markup or references.
    bool quoted(QStringView* value = nullptr) {
        if (m_at >= m_text.size() || (m_text[m_at] != u'"' && m_text[m_at] != u'\''))
            return false;
        const QChar quote = m_text[m_at++];
        const qsizetype from = m_at;
        for (; m_at < m_text.size() && m_text[m_at] != quote; ++m_at) {
            const QChar c = m_text[m_at];
            if (c == u'<' || c == u'&' || !plainChar(c))
                return false;
        }
        if (m_at == m_text.size())
            return false;
        if (value)
            *value = m_text.sliced(from, m_at - from);
        ++m_at;
        return true;
    }

    bool equals() {
        skipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != u'=')
            return false;
        ++m_at;
        skipSpace();
        return true;
    }

    // <?xml version="1.0" encoding="UTF-8"?>, the encoding optional; any other declaration
    // is left to the full reader.
    bool declaration() {
        if (!ahead(u"<?xml"))
            return true;
        m_at += 5;
        QStringView version;
        if (!skipSpace() || name() != u"version" || !equals() || !quoted(&version) ||
            version != u"1.0")
            return false;
        const qsizetype before = m_at;
        if (skipSpace() && !ahead(u"?>")) {
            QStringView encoding;
            if (name() != u"encoding" || !equals() || !quoted(&encoding) ||
                encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0)
                return false;
        } else {
            m_at = before;
        }
        skipSpace();
        if (!ahead(u"?>"))
            return false;
        m_at += 2;
        return true;
    }

    // The document types property lists name, with no declarations of their own.
    bool knownDoctype() {
        static constexpr QStringView kKnown[] = {
            u"<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            u"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
            u"<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
            u"\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">",
        };
        for (const QStringView known : kKnown) {
            if (ahead(known)) {
                m_at += known.size();
                return true;
            }
        }
        return false;
    }

    // A comment of plain characters without "--" inside, ending in "-->".
    bool comment() {
        m_at += 4;
        for (; m_at < m_text.size(); ++m_at) {
            const QChar c = m_text[m_at];
            if (c == u'-' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'-') {
                if (m_at + 2 >= m_text.size() || m_text[m_at + 2] != u'>' ||
                    m_text[m_at - 1] == u'-')
                    return false;
                m_at += 3;
                return true;
            }
            if (!plainChar(c))
                return false;
        }
        return false;
    }

    // <name attribute="value" ...> or <name .../>; attributes are read past, each name once.
    bool startTag() {
        ++m_at;
        const QStringView tag = name();
        if (tag.isEmpty())
            return false;
        constexpr int kAttributes = kMostAttributes;
        QStringView seen[kAttributes];
        int attributes = 0;
        for (;;) {
            const bool spaced = skipSpace() > 0;
            if (ahead(u">") || ahead(u"/>"))
                break;
            const QStringView attribute = name();
            if (!spaced || attribute.isEmpty() || attributes == kAttributes)
                return false;
            for (int i = 0; i < attributes; ++i) {
                if (seen[i] == attribute)
                    return false;
            }
            seen[attributes++] = attribute;
            if (!equals() || !quoted())
                return false;
        }
        const bool empty = m_text[m_at] == u'/';
        m_at += empty ? 2 : 1;
        if (!m_build.start(tag, m_at, empty))
            return false;
        if (!empty) {
            m_openNames.push_back(tag);
            return true;
        }
        return close(0);
    }

    bool endTag() {
        const qsizetype at = m_at;
        m_at += 2;
        const QStringView tag = name();
        skipSpace();
        if (tag.isEmpty() || m_at >= m_text.size() || m_text[m_at] != u'>' || m_openNames.empty() ||
            tag != m_openNames.back())
            return false;
        ++m_at;
        m_openNames.pop_back();
        return close(at);
    }

    bool close(qsizetype at) {
        bool top = false;
        const PlistValue* value = m_build.end(at, top);
        if (!value)
            return false;
        if (top) {
            m_done = true;
            m_top = value;
        }
        return true;
    }

    // The character a reference names, or 0 for any the scan does not take.
    char16_t reference(QStringView name) const {
        static const std::pair<QStringView, char16_t> kNamed[] = {
            {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
        for (const auto& [n, c] : kNamed) {
            if (name == n)
                return c;
        }
        if (name.size() < 2 || name[0] != u'#')
            return 0;
        const bool hex = name[1] == u'x';
        const QStringView digits = name.sliced(hex ? 2 : 1);
        if (digits.isEmpty() || digits.size() > 6)
            return 0;
        uint code = 0;
        for (const QChar d : digits) {
            const char16_t u = d.unicode();
            uint v = 0;
            if (u >= u'0' && u <= u'9')
                v = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                v = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                v = u - u'A' + 10;
            else
                return 0;
            code = code * (hex ? 16 : 10) + v;
        }
        if (code > 0xffff || !plainChar(QChar(static_cast<char16_t>(code))))
            return 0;
        return static_cast<char16_t>(code);
    }

    // Character data up to the next markup. References are taken only inside scalars, where
    // the text is kept; elsewhere white space alone is allowed.
    bool text() {
        const qsizetype from = m_at;
        qsizetype plainFrom = from;
        bool whitespace = true;
        QString resolved;
        bool references = false;
        for (; m_at < m_text.size() && m_text[m_at] != u'<'; ++m_at) {
            const QChar c = m_text[m_at];
            if (c == u'&') {
                if (m_build.commentAllowed())
                    return false;
                const qsizetype semicolon = m_text.indexOf(u';', m_at);
                if (semicolon < 0 || semicolon - m_at > 9)
                    return false;
                const char16_t named = reference(m_text.sliced(m_at + 1, semicolon - m_at - 1));
                if (!named)
                    return false;
                resolved += m_text.sliced(plainFrom, m_at - plainFrom);
                resolved += QChar(named);
                references = true;
                whitespace = false;
                m_at = semicolon;
                plainFrom = semicolon + 1;
                continue;
            }
            if (!plainChar(c))
                return false;
            if (c == u'>' && m_at - from >= 2 && m_text[m_at - 1] == u']' &&
                m_text[m_at - 2] == u']')
                return false;
            whitespace = whitespace && space(c);
        }
        if (!references)
            return m_build.characters(m_text.sliced(from, m_at - from), whitespace, false);
        resolved += m_text.sliced(plainFrom, m_at - plainFrom);
        return m_build.characters(resolved, false, false);
    }

    const QStringView m_text;
    Builder m_build;
    qsizetype m_at = 0;
    std::vector<QStringView> m_openNames;
    bool m_done = false;
    const PlistValue* m_top = nullptr;
};

} // namespace

const PlistValue* readXmlPlistStream(const QString& text, PropertyList::Values& values, int depth) {
    if (crowdedTags(text))
        return nullptr;
    return StreamReader(text, values, depth).read();
}

std::optional<const PlistValue*> readXmlPlistPlain(QStringView text, PropertyList::Values& values,
                                                   int depth) {
    return PlainReader(text, values, depth).read();
}

const PlistValue* readXmlPlist(QStringView text, PropertyList::Values& values, int depth) {
    const size_t before = values.size();
    if (const auto plain = readXmlPlistPlain(text, values, depth))
        return *plain;
    values.resize(before);
    return readXmlPlistStream(text.toString(), values, depth);
}

} // namespace lanthorn
