#include "discovery/property_list.h"

#include "discovery/plist_nesting.h"
#include "text/unicode.h"

#include <limits>
#include <type_traits>

namespace lanthorn {

namespace {

// plist_from_memory returns nothing in libplist 2.2 and an error code with an extra format
// argument from 2.3 on; the call is picked at compile time from the declared signature.
template <typename Parse> plist_t parseWith(Parse parse, const char* data, uint32_t size) {
    plist_t root = nullptr;
    if constexpr (std::is_invocable_v<Parse, const char*, uint32_t, plist_t*>) {
        parse(data, size, &root);
    } else {
        const auto error = parse(data, size, &root, nullptr);
        if (static_cast<int>(error) != 0 && root) {
            plist_free(root);
            root = nullptr;
        }
    }
    return root;
}

} // namespace

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
    if (this != &other) {
        if (m_root)
            plist_free(m_root);
        m_root = std::exchange(other.m_root, nullptr);
    }
    return *this;
}

PropertyList::~PropertyList() {
    if (m_root)
        plist_free(m_root);
}

PropertyList PropertyList::parse(const QByteArray& bytes) {
    if (bytes.isEmpty() ||
        static_cast<quint64>(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return {};
    // The library recurses once per level without a limit; a deep file is refused before it.
    if (!plistNestingWithin(bytes))
        return {};
    return PropertyList(
        parseWith(&plist_from_memory, bytes.data(), static_cast<uint32_t>(bytes.size())));
}

plist_t PropertyList::item(plist_t node, const char* key) {
    if (!isDictionary(node))
        return nullptr;
    return plist_dict_get_item(node, key);
}

std::optional<QString> PropertyList::text(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    uint64_t length = 0;
    const char* data = plist_get_string_ptr(node, &length);
    if (!data)
        return std::nullopt;
    bool ok = false;
    QString s = text::decodeUtf8(data, static_cast<qsizetype>(length), &ok);
    if (!ok)
        return std::nullopt;
    return s;
}

bool PropertyList::isBooleanTrue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_BOOLEAN)
        return false;
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
}

bool PropertyList::isDictionary(plist_t node) {
    return node && plist_get_node_type(node) == PLIST_DICT;
}

} // namespace lanthorn
