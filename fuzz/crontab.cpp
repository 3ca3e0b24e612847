// Crontab text through the table reader: every entry it keeps is a line of the input that
// reads back as the same schedule, and its next run, where it has one, lies ahead.
#include "discovery/crontab.h"
#include "fuzz_support.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString table =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1799064000);
    const lanthorn::text::Calendar utc{"UTC"};
    for (const auto& e : lanthorn::crontab::parse(table)) {
        require(table.contains(e.line) && !e.line.contains(u'\n'));
        const auto again = lanthorn::text::parseCronSchedule(e.line);
        require(again && *again == e.schedule);
        if (const auto next = lanthorn::text::nextCronRun(e.schedule, at, utc))
            require(*next > at);
    }
    return 0;
}
