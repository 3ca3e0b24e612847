// Fuzzes the `ps -o pid=,uid=,pcpu=,rss=` reader with a fixed candidate set and user id.
#include "sampling/process_snapshot.h"
#include "text/unicode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool ok = false;
    const QString text = lanthorn::text::decodeUtf8(reinterpret_cast<const char*>(data),
                                                    static_cast<qsizetype>(size), &ok);
    if (!ok)
        return 0;
    static const QSet<qint64> candidates{1, 42, 330, 686, 99999};
    const auto usage = lanthorn::ProcessSnapshot::parseUsage(text, candidates, 501);
    for (auto it = usage.cbegin(); it != usage.cend(); ++it) {
        const auto& u = it.value();
        if (!candidates.contains(it.key()) || !std::isfinite(u.cpu) || u.cpu < 0 ||
            u.rssBytes < 0 || u.rssBytes % 1024 != 0)
            __builtin_trap();
    }
    return 0;
}
