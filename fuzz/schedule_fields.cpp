// Automation file bytes through the strict reader, and each value form through scalar(); the
// quick reading, wherever it answers, must give the full reading's map.
#include "discovery/schedule_fields.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto fields = lanthorn::ScheduleFields::parse(bytes);
    const auto full = lanthorn::ScheduleFields::readFully(bytes);
    if (fields != full)
        __builtin_trap();
    if (const auto plain = lanthorn::ScheduleFields::readPlain(bytes); plain && plain != full)
        __builtin_trap();
    if (fields) {
        for (auto it = fields->cbegin(); it != fields->cend(); ++it) {
            if (!lanthorn::ScheduleFields::keys().contains(it.key()))
                __builtin_trap();
        }
    }
    (void)lanthorn::ScheduleFields::scalar(bytes);
    lanthorn::ScheduleFields reader(bytes);
    if (reader.skipString() && (reader.position() < 2 || reader.position() > bytes.size()))
        __builtin_trap();
    return 0;
}
