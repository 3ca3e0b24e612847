#pragma once

#include "records/records.h"

namespace lanthorn::test {

/// A launch agent entry with a fresh registration and nothing sampled.
inline Entry agent() {
    Entry e;
    e.job.id = QStringLiteral("launch:x");
    e.job.title = QStringLiteral("x");
    e.job.source = Source::launchAgent;
    return e;
}

/// The same as a Codex automation.
inline Entry codex() {
    Entry e = agent();
    e.job.id = QStringLiteral("codex:x");
    e.job.source = Source::codex;
    return e;
}

} // namespace lanthorn::test
