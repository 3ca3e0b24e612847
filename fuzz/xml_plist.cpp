// XML property-list text through the plain scan and QXmlStreamReader: wherever the scan
// answers, the full reader must answer the same values; the combined reading is the full
// reader's.
#include "discovery/xml_plist.h"
#include "discovery/xml_encoding.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

using lanthorn::PlistValue;

bool same(const PlistValue* a, const PlistValue* b) {
    if (!a || !b)
        return a == b;
    if (a->kind != b->kind || a->truth != b->truth || a->integer != b->integer ||
        a->beyondSigned != b->beyondSigned || std::memcmp(&a->real, &b->real, sizeof a->real) ||
        a->text != b->text || a->members.size() != b->members.size() ||
        a->elements.size() != b->elements.size())
        return false;
    for (auto it = a->members.cbegin(); it != a->members.cend(); ++it) {
        if (!b->members.contains(it.key()) || !same(it.value(), b->members.value(it.key())))
            return false;
    }
    for (size_t i = 0; i < a->elements.size(); ++i) {
        if (!same(a->elements[i], b->elements[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = lanthorn::xmlPlistText(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!text)
        return 0;
    constexpr int kDepth = 64;
    lanthorn::PropertyList::Values plainValues, streamValues, combinedValues;
    const auto plain = lanthorn::readXmlPlistPlain(*text, plainValues, kDepth);
    const PlistValue* stream = lanthorn::readXmlPlistStream(*text, streamValues, kDepth);
    if (plain)
        require(same(*plain, stream));
    require(same(lanthorn::readXmlPlist(*text, combinedValues, kDepth), stream));
    return 0;
}
