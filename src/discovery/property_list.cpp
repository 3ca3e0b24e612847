#include "discovery/property_list.h"

#include "discovery/binary_plist.h"
#include "discovery/xml_encoding.h"
#include "discovery/xml_plist.h"

#include <limits>
#include <memory>

namespace lanthorn {

namespace {

using Kind = PlistValue::Kind;

bool xmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

PropertyList PropertyList::parse(const QByteArray& bytes) {
    PropertyList list;
    if (bytes.isEmpty() ||
        static_cast<quint64>(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return list;
    auto values = std::make_unique<Values>();
    const PlistValue* root = nullptr;
    if (bytes.startsWith("bplist")) {
        root = readBinaryPlist(bytes, *values);
    } else {
        const auto text = xmlPlistText(bytes);
        if (!text)
            return list;
        // White space before the declaration is skipped.
        qsizetype first = 0;
        while (first < text->size() && xmlSpace(text->at(first)))
            ++first;
        root = readXmlPlist(QStringView(*text).sliced(first), *values, kDeepestPlistNesting);
    }
    if (root) {
        list.m_values = std::move(values);
        list.m_root = root;
    }
    return list;
}

const PlistValue* PropertyList::item(const PlistValue* node, const char* key) {
    if (!isDictionary(node))
        return nullptr;
    return node->members.value(QString::fromLatin1(key));
}

std::optional<QString> PropertyList::text(const PlistValue* node) {
    if (!node || node->kind != Kind::string)
        return std::nullopt;
    return node->text;
}

bool PropertyList::isBooleanTrue(const PlistValue* node) {
    return node && node->kind == Kind::boolean && node->truth;
}

bool PropertyList::isDictionary(const PlistValue* node) {
    return node && node->kind == Kind::dictionary;
}

} // namespace lanthorn
