// A TZ value as the environment hands it over, read as a POSIX zone rule.
#include "text/posix_zone.h"

#include <cstddef>
#include <cstdint>

namespace {

bool inRange(const lanthorn::text::PosixZone::Change& c) {
    const bool day = c.week == 0 ? c.day >= 1 && c.day <= 31 : c.week <= 5 && c.weekday <= 6;
    return c.month >= 1 && c.month <= 12 && day && c.seconds >= 0 && c.seconds <= 86400;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto z = lanthorn::text::parsePosixZone(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!z)
        return 0;
    // Offsets stay within a day either side, every change within its day.
    if (z->standardOffset < -86400 || z->standardOffset > 86400)
        __builtin_trap();
    if (z->daylight && (!inRange(z->daylight->start) || !inRange(z->daylight->end) ||
                        z->daylight->offset < -86400 || z->daylight->offset > 86400))
        __builtin_trap();
    return 0;
}
