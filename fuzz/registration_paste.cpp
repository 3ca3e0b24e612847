// Pasted registration text: whatever comes in, a refusal leaves the draft exactly as it
// was and an acceptance fills only the three fields, within their limits.
#include "registrations/registration_paste.h"
#include "text/unicode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"

using namespace lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Registration draft;
    draft.project = QStringLiteral("old");
    draft.path = QStringLiteral("/tmp/daily");
    draft.minute = 615;
    draft.revision = QStringLiteral("a|1.0|1");
    draft.threshold = 9;
    const Registration before = draft;

    if (!registrations::apply(draft, text)) {
        require(draft.identical(before));
        return 0;
    }
    require(text.toUtf8().size() <= 2048);
    require(draft.path == before.path && draft.minute == before.minute &&
            draft.revision == before.revision && draft.threshold == before.threshold);
    require(std::any_of(Registration::effects().begin(), Registration::effects().end(),
                        [&](const QString& e) { return text::same(e, draft.effect); }));
    require(!draft.project.isEmpty() && text::graphemeCount(draft.project) <= 42);
    require(text::graphemeCount(draft.purpose) <= 140);
    require(text::trimmed(draft.project) == draft.project);
    for (const QString* v : {&draft.project, &draft.purpose, &draft.effect}) {
        for (const char32_t c : v->toUcs4())
            require(!text::isControlOrFormat(c) && !text::isBidiControl(c));
    }
    // Accepting the same text again changes nothing.
    Registration again = draft;
    require(registrations::apply(again, text) && again.identical(draft));
    return 0;
}
