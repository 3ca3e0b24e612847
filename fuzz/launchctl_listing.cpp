// Fuzzes the `launchctl list` reader: any bytes, decoded as the runner would decode them.
#include "sampling/process_snapshot.h"
#include "text/unicode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool ok = false;
    const QString text = lanthorn::text::decodeUtf8(reinterpret_cast<const char*>(data),
                                                    static_cast<qsizetype>(size), &ok);
    if (!ok)
        return 0;
    lanthorn::ProcessSnapshot::Statuses statuses;
    const auto listing = lanthorn::ProcessSnapshot::parseListing(text, &statuses);
    if (listing) {
        // A status for every label and for nothing else.
        if (statuses.size() != listing->size())
            __builtin_trap();
        // Every accepted process id is 0 (no process) or positive.
        for (auto it = listing->cbegin(); it != listing->cend(); ++it)
            if (it.value() < 0 || it.key().isEmpty() || !statuses.contains(it.key()))
                __builtin_trap();
    }
    return 0;
}
