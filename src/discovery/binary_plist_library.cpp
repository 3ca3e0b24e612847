#include "discovery/binary_plist.h"

#include "text/unicode.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

namespace lanthorn {

namespace {

using Kind = PlistValue::Kind;

// plist_from_bin returns nothing in libplist 2.2 and an error code from 2.3 on; the call is
// picked at compile time from the declared signature.
template <typename Parse> plist_t parseWith(Parse parse, const char* data, uint32_t size) {
    plist_t root = nullptr;
    if constexpr (std::is_void_v<std::invoke_result_t<Parse, const char*, uint32_t, plist_t*>>) {
        parse(data, size, &root);
    } else {
        const auto error = parse(data, size, &root);
        if (static_cast<int>(error) != 0 && root) {
            plist_free(root);
            root = nullptr;
        }
    }
    return root;
}

struct PlistFree {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

// libplist 2.3 added plist_int_val_is_negative; 2.2 stores every integer as a uint whose bits
// are read as two's complement. Where the real function exists it wins overload resolution
// over this stand-in, which answers "unknown".
namespace fallback {
template <typename Node> int plist_int_val_is_negative(Node) {
    return -1;
}
} // namespace fallback

int integerSign(plist_t node) {
    using namespace fallback;
    return plist_int_val_is_negative(node);
}

// Copies a tree the binary reader made into values; the walk before it bounds its depth and
// size, so the recursion here is bounded too.
const PlistValue* copy(plist_t node, PropertyList::Values& values) {
    PlistValue& v = values.emplace_back();
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        v.kind = Kind::dictionary;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        const std::unique_ptr<void, decltype(&std::free)> iterator(it, &std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            const std::unique_ptr<char, decltype(&std::free)> owned(key, &std::free);
            if (!item)
                break;
            const PlistValue* child = copy(item, values);
            bool ok = false;
            const QString name =
                key ? text::decodeUtf8(key, qsizetype(std::strlen(key)), &ok) : QString();
            if (!child || !ok)
                return nullptr;
            v.members.insert(name, child);
        }
        break;
    }
    case PLIST_ARRAY: {
        v.kind = Kind::array;
        const uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            const PlistValue* child = copy(plist_array_get_item(node, i), values);
            if (!child)
                return nullptr;
            v.elements.push_back(child);
        }
        break;
    }
    case PLIST_STRING: {
        v.kind = Kind::string;
        uint64_t length = 0;
        const char* data = plist_get_string_ptr(node, &length);
        bool ok = false;
        QString s = data ? text::decodeUtf8(data, static_cast<qsizetype>(length), &ok) : QString();
        if (ok)
            v.text = std::move(s);
        break;
    }
    case PLIST_UINT: {
        v.kind = Kind::integer;
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        v.integer = static_cast<qint64>(bits);
        // Known to be non-negative yet above the signed range.
        v.beyondSigned =
            integerSign(node) == 0 && bits > uint64_t(std::numeric_limits<qint64>::max());
        break;
    }
    case PLIST_REAL:
        v.kind = Kind::real;
        plist_get_real_val(node, &v.real);
        break;
    case PLIST_BOOLEAN: {
        v.kind = Kind::boolean;
        uint8_t truth = 0;
        plist_get_bool_val(node, &truth);
        v.truth = truth != 0;
        break;
    }
    case PLIST_DATE:
        v.kind = Kind::date;
        break;
    case PLIST_DATA:
        v.kind = Kind::data;
        break;
    case PLIST_UID:
        v.kind = Kind::uid;
        break;
    default:
        return nullptr;
    }
    return &v;
}

} // namespace

const PlistValue* readBinaryPlistLibrary(QByteArrayView bytes, PropertyList::Values& values) {
    if (bytes.isEmpty() ||
        static_cast<quint64>(bytes.size()) > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // The library recurses once per level and copies shared objects; a file too deep or too
    // large once expanded is refused before it.
    if (!binaryPlistWithin(bytes))
        return nullptr;
    const std::unique_ptr<void, PlistFree> tree(
        parseWith(&plist_from_bin, bytes.constData(), static_cast<uint32_t>(bytes.size())));
    if (!tree)
        return nullptr;
    return copy(static_cast<plist_t>(tree.get()), values);
}

} // namespace lanthorn
