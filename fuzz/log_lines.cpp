// The end of a log file as display text: any bytes, from the start of a file or cut from its
// middle (the first input byte chooses), give at most 20 lines of at most 500 characters and
// an ellipsis, with no character that acts instead of showing.
#include "text/log_lines.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool partial = data[0] & 1;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1),
                               static_cast<qsizetype>(size - 1));
    const QStringList lines = lanthorn::text::logLines(bytes, partial);
    if (lines.size() > 20)
        __builtin_trap();
    for (const QString& line : lines) {
        const QList<uint> scalars = line.toUcs4();
        if (scalars.size() > 501)
            __builtin_trap();
        for (uint c : scalars) {
            const bool acts = (c < 0x20 && c != u'\t') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
                              c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
                              (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
                              c == 0x061C;
            if (acts || (c >= 0xD800 && c <= 0xDFFF))
                __builtin_trap();
        }
    }
    return 0;
}
