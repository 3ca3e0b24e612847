#pragma once

#include "records/records.h"

#include <QList>
#include <QString>

/// The words of the notifications that tell a task's change of verdict.
namespace lanthorn::alert_texts {

/// What a notification says about one task.
enum class Topic { overdue, failed, stopped, cannotStart, overThreshold, missedRun, recovered };

/// "{title}：到点未更新" and the like; the task's title, else its id.
[[nodiscard]] QString title(const Entry& entry, Topic topic);
/// The one line under the title (empty where nothing more is known).
[[nodiscard]] QString body(const Entry& entry, Topic topic);

/// Several changes told at once (after quiet hours or a burst): how many, and one line each.
[[nodiscard]] QString summaryTitle(qsizetype count);
[[nodiscard]] QString summaryBody(const QList<QString>& lines);

/// The notification's actions.
[[nodiscard]] QString openAction();
[[nodiscard]] QString snoozeAction();

} // namespace lanthorn::alert_texts
