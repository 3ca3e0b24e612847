// Automation file bytes through the strict reader, and each value form through scalar(); the
// quick reading, wherever it answers, must give the full reading's map.
#include "discovery/automation_toml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto fields = lanthorn::AutomationToml::parse(bytes);
    const auto full = lanthorn::AutomationToml::readFully(bytes);
    if (fields != full)
        __builtin_trap();
    if (const auto plain = lanthorn::AutomationToml::readPlain(bytes); plain && plain != full)
        __builtin_trap();
    if (fields) {
        for (auto it = fields->cbegin(); it != fields->cend(); ++it) {
            if (!lanthorn::AutomationToml::keys().contains(it.key()))
                __builtin_trap();
        }
    }
    (void)lanthorn::AutomationToml::scalar(bytes);
    lanthorn::AutomationToml reader(bytes);
    if (reader.skipString() && (reader.position() < 2 || reader.position() > bytes.size()))
        __builtin_trap();
    return 0;
}
