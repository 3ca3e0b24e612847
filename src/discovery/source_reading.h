#pragma once

#include "records/records.h"

#include <QList>

namespace lanthorn::inventory {

/// What one source's reader returns: its tasks in any order (the inventory sorts them all
/// once), the definition files it left out with their reasons in folder order, and the
/// warnings met on the way.
struct SourceReading {
    QList<Job> jobs;
    QList<RefusedFile> refused;
    Warnings warnings;
};

} // namespace lanthorn::inventory
