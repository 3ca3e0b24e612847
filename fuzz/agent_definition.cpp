// Property-list bytes (XML or binary) through parsing, the label test and the trigger sentence.
#include "discovery/launch_agents.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = lanthorn::inventory::definition(bytes, QStringLiteral("/agent.plist"),
                                                      QStringLiteral("/nonexistent-home"));
    if (read && (read->first.isEmpty() || read->second.schedule.isEmpty() || read->second.folder))
        __builtin_trap();
    return 0;
}
