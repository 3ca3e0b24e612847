#pragma once

#include "records/records.h"

#include <QString>

namespace lanthorn::test {

// Short names for the facts readers and samplers record, so that table rows stay readable.

inline QString warningName(Warning warning) {
    switch (warning) {
    case Warning::folderUnreachable:
        return QStringLiteral("folderUnreachable");
    case Warning::folderUnreadable:
        return QStringLiteral("folderUnreadable");
    case Warning::folderInterrupted:
        return QStringLiteral("folderInterrupted");
    case Warning::badEntryName:
        return QStringLiteral("badEntryName");
    case Warning::tooManyEntries:
        return QStringLiteral("tooManyEntries");
    case Warning::agentUnreadable:
        return QStringLiteral("agentUnreadable");
    case Warning::agentDuplicate:
        return QStringLiteral("agentDuplicate");
    case Warning::codexUnreadable:
        return QStringLiteral("codexUnreadable");
    case Warning::codexStatus:
        return QStringLiteral("codexStatus");
    case Warning::listingMissing:
        return QStringLiteral("listingMissing");
    case Warning::usageMissing:
        return QStringLiteral("usageMissing");
    case Warning::secondListingMissing:
        return QStringLiteral("secondListingMissing");
    case Warning::stateChanged:
        return QStringLiteral("stateChanged");
    case Warning::userManagerMissing:
        return QStringLiteral("userManagerMissing");
    }
    return {};
}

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
    case Note::cronEntry:
        return QStringLiteral("cron");
    case Note::calendarPlan:
        return QStringLiteral("calendar");
    case Note::unitFileOnly:
        return QStringLiteral("unit file");
    }
    return {};
}

} // namespace lanthorn::test
