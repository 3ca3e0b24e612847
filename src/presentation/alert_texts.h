#pragma once

#include "records/records.h"

#include <QDateTime>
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

/// The notification's actions, which are also the status icon's first and third items.
[[nodiscard]] QString openAction();
[[nodiscard]] QString snoozeAction();
/// The status icon's other items.
[[nodiscard]] QString checkNowAction();
[[nodiscard]] QString quietTodayAction();
[[nodiscard]] QString quitAction();
/// The status icon's tooltip for this many tasks that need checking.
[[nodiscard]] QString trayTooltip(qsizetype attention);
/// Said once, the first time the window closes into the status icon.
[[nodiscard]] QString keptNotice();

/// The reading settings' switches and what they say under them.
[[nodiscard]] QString switchTitle();
/// With a status icon the checks go on after the window closes; without one they do not.
[[nodiscard]] QString switchNote(bool tray);
/// While a snooze lasts: until when ("提醒暂停到 11:30。"), or that it lasts the day; and the
/// button that ends it.
[[nodiscard]] QString snoozeNote(const QDateTime& until, const QDateTime& now);
[[nodiscard]] QString resumeAction();
[[nodiscard]] QString quietTitle();
[[nodiscard]] QString quietNote();
/// The words around the quiet stretch's pickers ("从 22 时 00 分 到 08 时 00 分"), the
/// pickers' names, and what is said when it starts where it ends.
[[nodiscard]] QString quietFromLabel();
[[nodiscard]] QString quietToLabel();
[[nodiscard]] QString quietPickerName(bool end, bool minute);
[[nodiscard]] QString quietEmptyNote();
[[nodiscard]] QString dailyTitle();
/// The editor's switch for one task's alerts.
[[nodiscard]] QString taskTitle();
[[nodiscard]] QString loginTitle();
/// Empty when the system did as asked.
[[nodiscard]] QString loginNote(bool needsApproval, bool unavailable);

} // namespace lanthorn::alert_texts
