#include "discovery/binary_plist.h"

#include "text/unicode.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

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

// One node of the library's tree copied into v, without its children.
bool copyNode(plist_t node, PlistValue& v) {
    switch (plist_get_node_type(node)) {
    case PLIST_DICT:
        v.kind = Kind::dictionary;
        return true;
    case PLIST_ARRAY:
        v.kind = Kind::array;
        return true;
    case PLIST_STRING: {
        v.kind = Kind::string;
        uint64_t length = 0;
        const char* data = plist_get_string_ptr(node, &length);
        bool ok = false;
        QString s = data ? text::decodeUtf8(data, static_cast<qsizetype>(length), &ok) : QString();
        if (ok)
            v.text = std::move(s);
        return true;
    }
    case PLIST_UINT: {
        v.kind = Kind::integer;
        uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        v.integer = static_cast<qint64>(bits);
        // Known to be non-negative yet above the signed range.
        v.beyondSigned =
            integerSign(node) == 0 && bits > uint64_t(std::numeric_limits<qint64>::max());
        return true;
    }
    case PLIST_REAL:
        v.kind = Kind::real;
        plist_get_real_val(node, &v.real);
        return true;
    case PLIST_BOOLEAN: {
        v.kind = Kind::boolean;
        uint8_t truth = 0;
        plist_get_bool_val(node, &truth);
        v.truth = truth != 0;
        return true;
    }
    case PLIST_DATE:
        v.kind = Kind::date;
        return true;
    case PLIST_DATA:
        v.kind = Kind::data;
        return true;
    case PLIST_UID:
        v.kind = Kind::uid;
        return true;
    default:
        return false;
    }
}

using Iterator = std::unique_ptr<void, decltype(&std::free)>;

// A container of the library's tree whose children are being copied.
struct Open {
    plist_t node;
    PlistValue* value;
    Iterator members{nullptr, &std::free}; // a dictionary's iterator
    uint32_t next = 0;                     // an array's next element
};

// Copies a tree the binary reader made into values, depth first with a stack of its own.
const PlistValue* copy(plist_t root, PropertyList::Values& values) {
    std::vector<Open> open;
    // The copy of node, left on open to be filled when it is a container.
    const auto begin = [&](plist_t node) -> PlistValue* {
        PlistValue& v = values.emplace_back();
        if (!copyNode(node, v))
            return nullptr;
        if (v.kind == Kind::dictionary) {
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            open.push_back({node, &v, Iterator(it, &std::free)});
        } else if (v.kind == Kind::array) {
            open.push_back({node, &v});
        }
        return &v;
    };
    const PlistValue* top = begin(root);
    while (top && !open.empty()) {
        Open& o = open.back();
        PlistValue* parent = o.value;
        if (parent->kind == Kind::array) {
            if (o.next == plist_array_get_size(o.node)) {
                open.pop_back();
                continue;
            }
            const PlistValue* child = begin(plist_array_get_item(o.node, o.next++));
            if (!child)
                return nullptr;
            parent->elements.push_back(child);
            continue;
        }
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(o.node, o.members.get(), &key, &item);
        const std::unique_ptr<char, decltype(&std::free)> owned(key, &std::free);
        if (!item) {
            open.pop_back();
            continue;
        }
        bool ok = false;
        const QString name =
            key ? text::decodeUtf8(key, qsizetype(std::strlen(key)), &ok) : QString();
        if (!ok)
            return nullptr;
        const PlistValue* child = begin(item);
        if (!child)
            return nullptr;
        parent->members.insert(name, child);
    }
    return top;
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
