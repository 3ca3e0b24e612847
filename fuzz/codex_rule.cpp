// RRULE texts through the sentence builder: it must always answer with a sentence.
#include "discovery/schedule_sentence.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString rule =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (lanthorn::Schedule::codex(rule).isEmpty())
        __builtin_trap();
    return 0;
}
