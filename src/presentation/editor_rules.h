#pragma once

#include "records/records.h"

#include <QString>
#include <QStringList>
#include <optional>

/// The registration editor's rules: the deadline pickers' arithmetic and which parts of the
/// form are shown or enabled.
namespace lanthorn::editor_rules {

/// "00 时" to "23 时", one per hour choice.
[[nodiscard]] QStringList hourChoices();
/// "00 分" to "59 分", one per minute choice.
[[nodiscard]] QStringList minuteChoices();

/// The hour choice the picker shows for a deadline (minute / 60, truncated); nothing when that
/// is not one of the choices, as for a stored minute past the end of the day.
[[nodiscard]] std::optional<int> shownHour(qint64 minute);
/// The minute choice shown (remainder with the sign of minute); nothing when not a choice.
[[nodiscard]] std::optional<int> shownMinute(qint64 minute);
/// The deadline after choosing an hour: the hour's minutes plus the old remainder.
[[nodiscard]] qint64 withHour(qint64 minute, int hour);
/// The deadline after choosing a minute: the old whole hours plus the new minute.
[[nodiscard]] qint64 withMinute(qint64 minute, int minuteOfHour);

/// "选择本机文件…" before a file is chosen, "重新选择…" after.
[[nodiscard]] QString fileButton(const QString& path);
/// The "已有项目" menu exists only when some project is registered.
[[nodiscard]] bool showsProjectMenu(const QStringList& projects);
/// The token threshold row is for Codex automations only.
[[nodiscard]] bool showsThreshold(const Job& job);
/// The hint that counts must be switched on, under the threshold row.
[[nodiscard]] bool showsUsageNote(const Job& job, bool showUsage);
/// "填入" needs something to read.
[[nodiscard]] bool canPaste(const QString& raw);
/// The path line and the deadline row follow a chosen file.
[[nodiscard]] bool showsDeadline(const QString& path);
/// "移除登记" only for a task whose stored registration holds something (not the draft).
[[nodiscard]] bool showsRemove(const std::optional<Entry>& forEdit);

} // namespace lanthorn::editor_rules
