// Outside text, read both as UTF-8 and as raw UTF-16 (so lone surrogates occur), judged for
// display.
#include "discovery/display_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString utf8 =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString utf16(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, (size / 2) * 2);
    for (const QString& s : {utf8, utf16}) {
        const bool shown = lanthorn::displayable(s, 256);
        // A shown text is never empty, never over the limit and never changes when trimmed.
        if (shown && (s.isEmpty() || s.toUtf8().size() > 256 || s.trimmed() != s))
            __builtin_trap();
    }
    return 0;
}
