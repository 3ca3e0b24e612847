#pragma once

#include "alerts/verdict.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace lanthorn::alerts {

/// A daily stretch of local time in which nothing is told; from may be after to (22:00–08:00).
struct QuietHours {
    int from = 22 * 60; ///< minutes after midnight, 0 to 1439
    int to = 8 * 60;
    [[nodiscard]] bool contains(int minute) const;
    bool operator==(const QuietHours&) const = default;
};

/// What the user chose about being told.
struct Choices {
    QSet<QString> muted;    ///< task ids whose alerts are off
    QDateTime snoozedUntil; ///< nothing is told before this moment (invalid: no snooze)
    std::optional<QuietHours> quiet;
    bool daily = false; ///< remind once a day while a task stays bad
    bool operator==(const Choices&) const = default;
};

/// What is remembered of one task between readings.
struct TaskMemory {
    std::optional<Verdict> seen; ///< the previous reading's verdict
    std::optional<Verdict> told; ///< the verdict the user was last told (none: fine)
    QDateTime toldAt;
    quint32 notice = 0; ///< its notification on the desktop's server, 0 for none
    bool operator==(const TaskMemory&) const = default;
};

/// Everything alerting keeps, stored whole in the preferences.
struct State {
    Choices choices;
    QMap<QString, TaskMemory> tasks;
    QList<QDateTime> sent; ///< when the notifications of the last minute went out
    quint32 summaryNotice = 0;
    bool held = false;       ///< changes are waiting for quiet hours or a snooze to end
    bool keptNotice = false; ///< the user was told the application stays in the status icon
    bool operator==(const State&) const = default;
};

/// Compact JSON; times as UTC ISO text with milliseconds.
[[nodiscard]] QByteArray encode(const State& state);
/// Nothing for anything but an object; members of the wrong kind are left at their fresh
/// value, so one odd member does not cost the rest.
[[nodiscard]] std::optional<State> decode(const QByteArray& data);

} // namespace lanthorn::alerts
