#pragma once

#include "records/records.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <optional>

namespace lanthorn::receipts {

/// The creation times of one local automation's runs of the last eight days (by the
/// database's clock), newest first, and its first run ever when that is older; nothing else.
inline constexpr char kObservedStatement[] =
    "SELECT r.created_at FROM automation_runs r JOIN automations a ON a.id=r.automation_id\n"
    "WHERE a.id=?1 AND a.kind='cron' AND a.remote_host IS NULL\n"
    "AND (r.created_at>=(CAST(strftime('%s','now') AS INTEGER)-691200)*1000\n"
    "OR r.created_at=(SELECT min(s.created_at) FROM automation_runs s WHERE "
    "s.automation_id=?1))\n"
    "ORDER BY r.created_at DESC LIMIT 800";

/// When each automation among ids ran lately, as kObservedStatement reads it from the run
/// database under root: every id looked up has an entry, empty when it never ran. An id whose
/// lookup failed or was not reached within the time budget has none, and the whole answer is
/// nothing when the database cannot be opened, so a missing answer never reads as "no runs".
[[nodiscard]] std::optional<QHash<QString, QList<Date>>> observedRuns(const QStringList& ids,
                                                                      const QString& root);

} // namespace lanthorn::receipts
