// journalctl's output as display lines: whatever it prints gives at most 20 lines of at most
// 500 characters and an ellipsis, none of them one of journalctl's own "-- … --" remarks.
#include "discovery/journal_tail.h"
#include "fuzz_support.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString output =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = lanthorn::journal::lines(output);
    require(lines.size() <= lanthorn::journal::kLines);
    for (const QString& line : lines) {
        require(line.toUcs4().size() <= 501);
        require(!(line.size() >= 6 && line.startsWith(u"-- ") && line.endsWith(u" --")));
        require(!line.contains(u'\n') && !line.contains(u'\r'));
    }
    return 0;
}
