#pragma once

#include "alerts/alert_state.h"

#include <QDateTime>
#include <QList>
#include <QString>

/// Turns successive readings into the notifications a person should get: one when a task's
/// verdict changes and two readings in a row agree, one when it recovers, none while quiet
/// hours or a snooze last (they are summed up at the end), at most ten a minute.
namespace lanthorn::alerts {

struct Notice {
    enum class Kind { alert, recovery, summary, withdraw };
    Kind kind = Kind::alert;
    QString task; ///< the task's id; empty for a summary
    QString title;
    QString body;
    quint32 replaces = 0; ///< the notification this one takes the place of (or closes)
    bool operator==(const Notice&) const = default;
};

struct Outcome {
    QList<Notice> notices;
    /// A verdict is waiting for a second reading to agree: read again soon.
    bool unsettled = false;
};

/// At most this many notifications go out in any minute; the rest are summed up in one.
inline constexpr qsizetype kPerMinute = 10;

/// One reading: what to tell, with state brought up to date. now is the reading's moment.
[[nodiscard]] Outcome observe(State& state, const Snapshot& snapshot, const QDateTime& now);

/// The desktop took a notice under this id (0: it took none).
void delivered(State& state, const Notice& notice, quint32 id);

/// Alerting was turned off: every notification still shown is withdrawn and what was told is
/// forgotten, so turning it on again starts afresh. The user's choices stay.
[[nodiscard]] QList<Notice> silence(State& state);

/// Nothing is told before until (a snooze); an invalid time ends a snooze.
void snooze(State& state, const QDateTime& until);
/// The end of the local day of now: "no more today".
[[nodiscard]] QDateTime endOfDay(const QDateTime& now);

/// Whether nothing is told at now (snoozed or within quiet hours).
[[nodiscard]] bool holding(const State& state, const QDateTime& now);

} // namespace lanthorn::alerts
