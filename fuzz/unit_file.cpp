// Unit file bytes through the unit file reader, and its calendar expressions through the
// normalizer and the sentence's reading: nothing may crash, and a normalized form reads the
// same when normalized again.
#include "discovery/unit_files.h"
#include "fuzz_support.h"
#include "text/systemd_calendar.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto file = lanthorn::unit_files::parse(bytes);
    if (!file)
        return 0;
    require(!bytes.contains('\0'));
    for (const QString& expression : file->calendar) {
        const QString once = lanthorn::unit_files::normalizedCalendar(expression);
        if (const auto c = lanthorn::text::parseSystemdCalendar(once)) {
            require(lanthorn::unit_files::normalizedCalendar(once) == once);
            (void)lanthorn::text::calendarRules(*c);
        }
    }
    return 0;
}
