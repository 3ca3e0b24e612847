#pragma once

#include "records/records.h"

#include <QString>
#include <optional>

/// What is wrong with a task, as far as telling the user goes.
namespace lanthorn::alerts {

/// One per task at a time; when several hold, the earlier case is told.
enum class Verdict { cannotStart, failed, stopped, missedRun, overdue, overThreshold };

/// The verdict's name as stored and reported ("overdue", "failed", ...).
[[nodiscard]] QString name(Verdict verdict);
[[nodiscard]] std::optional<Verdict> fromName(const QString& name);

/// The verdict one reading gives a task, or none while it is fine. A task this reading did not
/// find has none: nothing about it can be known.
[[nodiscard]] std::optional<Verdict> verdict(const Entry& entry);

/// The task is meant to run all the time (kept alive without conditions).
[[nodiscard]] bool keptAlive(const Job& job);

} // namespace lanthorn::alerts
