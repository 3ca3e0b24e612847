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

bool isContainer(Tag t) {
    return t == Tag::dict || t == Tag::array;
}

// One element being read.
struct Open {
    Tag tag = Tag::plist;
    qint64 contentStart = 0;     // just after the start tag
    bool empty = false;          // written as <tag/>
    PlistValue* value = nullptr; // a container's value, made when it opens
    QString chars;               // a scalar's text, references and CDATA resolved
    bool cdata = false;
    const PlistValue* only = nullptr; // the one value inside <plist>
    QString key;                      // in a dictionary: the key waiting for its value
    bool haveKey = false;
};

class Reader {
public:
    Reader(const QString& text, PropertyList::Values& values, int depth)
        : m_text(text)
        , m_values(values)
        , m_depth(depth)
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
                if (!m_open.empty() && !isContainer(m_open.back().tag) &&
                    m_open.back().tag != Tag::plist)
                    return nullptr;
                break;
            case QXmlStreamReader::Characters:
                if (!characters())
                    return nullptr;
                break;
            case QXmlStreamReader::StartElement:
                if (!start())
                    return nullptr;
                break;
            case QXmlStreamReader::EndElement: {
                const PlistValue* value = end();
                if (!value)
                    return nullptr;
                if (m_open.empty())
                    return value; // what follows the first element is not read
                if (!attach(value))
                    return nullptr;
                break;
            }
            default: // an unresolved entity reference, the end of the text, an error
                return nullptr;
            }
        }
        return nullptr;
    }

private:
    bool characters() {
        if (m_open.empty())
            return m_xml.isWhitespace();
        Open& o = m_open.back();
        if (isContainer(o.tag) || o.tag == Tag::plist)
            return m_xml.isWhitespace() && !m_xml.isCDATA();
        o.chars += m_xml.text();
        o.cdata = o.cdata || m_xml.isCDATA();
        return true;
    }

    bool start() {
        const auto tag = tagOf(m_xml.name());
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
        const qint64 at = m_xml.characterOffset();
        Open o;
        o.tag = *tag;
        o.contentStart = at;
        o.empty = at >= 2 && m_text[at - 2] == u'/';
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

    // The element's text exactly as written between its tags.
    QStringView raw(const Open& o) const {
        if (o.empty)
            return {};
        const qint64 close = m_text.lastIndexOf(u"</"_s, m_xml.characterOffset() - 1);
        return QStringView(m_text).sliced(o.contentStart, close - o.contentStart);
    }

    PlistValue& scalar(Kind kind) {
        PlistValue& v = m_values.emplace_back();
        v.kind = kind;
        return v;
    }

    const PlistValue* end() {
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
            const auto n = plist::integer(raw(o));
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
            if (o.empty || !plist::date(raw(o)))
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

    const QString& m_text;
    PropertyList::Values& m_values;
    const int m_depth;
    QXmlStreamReader m_xml;
    std::vector<Open> m_open;
    int m_containers = 0;
};

} // namespace

const PlistValue* readXmlPlist(const QString& text, PropertyList::Values& values, int depth) {
    return Reader(text, values, depth).read();
}

} // namespace lanthorn
