#pragma once

#include "text/cron_schedule.h"
#include "text/systemd_calendar.h"

#include <QList>
#include <QString>
#include <optional>

/// Trigger sentences for crontab entries and systemd timers, in the words the launch agents'
/// and automations' sentences use.
namespace lanthorn::schedule_texts {

/// "每天 08:30", "周一至周五 09:00", "每 5 分钟", "开机时"; "日历计划" for a schedule the
/// few words cannot say exactly.
[[nodiscard]] QString cron(const text::CronSchedule& schedule);

/// The sentence of one systemd calendar expression in its normalized form, or nothing when
/// it cannot be said exactly.
[[nodiscard]] std::optional<QString> calendar(QStringView normalized);

/// One monotonic trigger of a timer: its setting's name as the manager reports it
/// ("OnUnitActiveUSec", "OnBootUSec", ...) and its span in microseconds. Nothing for a
/// setting it does not know.
[[nodiscard]] std::optional<QString> monotonic(QStringView base, quint64 usec);

/// A span of time in the largest whole unit: "15 分钟", "2 小时", "1 天", "90 秒".
[[nodiscard]] QString span(quint64 usec);

/// A service without a timer: "登录时" when the login target wants it, else "按需".
[[nodiscard]] QString service(bool atLogin);

/// "日历计划": the calendar expression cannot be said in a few words.
[[nodiscard]] QString calendarFallback();

} // namespace lanthorn::schedule_texts
