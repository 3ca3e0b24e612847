// RRULE texts through the sentence builder: it must always answer with a sentence, and a
// calendar only where the sentence names days and a time.
#include "discovery/schedule_sentence.h"
#include "text/next_run.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString rule =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto [sentence, calendar] = lanthorn::schedule::codex(rule);
    if (sentence.isEmpty())
        __builtin_trap();
    // A calendar only for a rule the sentence describes, and one that fires within a week.
    if (!calendar.isEmpty()) {
        if (sentence == QStringLiteral("按 Codex 计划"))
            __builtin_trap();
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1766370600);
        const auto next = lanthorn::text::nextRun(calendar, at, lanthorn::text::Calendar{"UTC"});
        if (!next || *next <= at || *next > at.addDays(8))
            __builtin_trap();
    }
    return 0;
}
