#pragma once

#include "records/records.h"

#include <QString>

namespace lanthorn::test {

/// A short name for each note, so that table rows stay readable.
inline QString noteName(Note note) {
    switch (note) {
    case Note::none:
        return QStringLiteral("none");
    case Note::demo:
        return QStringLiteral("demo");
    case Note::automation:
        return QStringLiteral("automation");
    case Note::labelConflict:
        return QStringLiteral("conflict");
    case Note::loadPending:
        return QStringLiteral("pending");
    case Note::notLoaded:
        return QStringLiteral("unloaded");
    case Note::noProcess:
        return QStringLiteral("idle");
    case Note::sharedProcess:
        return QStringLiteral("shared");
    case Note::measured:
        return QStringLiteral("measured");
    case Note::unmeasured:
        return QStringLiteral("unmeasured");
    case Note::notRead:
        return QStringLiteral("not read");
    }
    return {};
}

} // namespace lanthorn::test
