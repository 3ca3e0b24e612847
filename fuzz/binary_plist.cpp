// Binary property lists through the plain reader and libplist: wherever the plain reader
// answers, the library must answer the same values; the combined reading is the library's.
#include "discovery/binary_plist.h"
#include "fuzz_support.h"
#include "support/plist_difference.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lanthorn::PropertyList::Values plainValues, libraryValues, combinedValues;
    const auto plain = lanthorn::readBinaryPlistPlain(bytes, plainValues);
    const lanthorn::PlistValue* library = lanthorn::readBinaryPlistLibrary(bytes, libraryValues);
    if (plain)
        require(*plain && lanthorn::test::plistDifference(*plain, library).isEmpty());
    require(
        lanthorn::test::plistDifference(lanthorn::readBinaryPlist(bytes, combinedValues), library)
            .isEmpty());
    return 0;
}
