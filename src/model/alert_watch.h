#pragma once

#include "alerts/alert_cycle.h"

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace lanthorn {

namespace platform {
class Notifications;
}

class Library;

/// Tells the user when a task goes bad and when it recovers, from the Library's readings,
/// through the desktop's notifications, and keeps the readings coming while alerts are on:
/// every 5 minutes whatever the window does, at each registered deadline minute, and once
/// more soon after a reading that a second one must confirm. It never acts on a task.
/// Touched on the interface thread only.
class AlertWatch : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged FINAL)
    Q_PROPERTY(bool snoozed READ snoozed NOTIFY stateChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;

    /// Over the Library and the preferences store it reads (neither owned); notifications may
    /// be null (nothing is shown).
    AlertWatch(Library* library, QSettings* defaults, platform::Notifications* notifications,
               Clock clock = {}, QObject* parent = nullptr);
    ~AlertWatch() override;

    /// The switch "任务出错时提醒我" (a boolean) and everything alerting remembers (JSON).
    static QString switchKey() { return QStringLiteral("alerts"); }
    static QString stateKey();

    [[nodiscard]] bool enabled() const { return m_enabled; }
    /// Stored at once; turning it off withdraws every notification still shown.
    void setEnabled(bool on);
    [[nodiscard]] bool taskAlerts(const QString& id) const;
    void setTaskAlerts(const QString& id, bool on);
    void setQuietHours(const std::optional<alerts::QuietHours>& quiet);
    void setDaily(bool on);
    [[nodiscard]] bool snoozed() const;
    [[nodiscard]] const alerts::State& state() const { return m_state; }
    /// Whether the user was told, once, that closing the window keeps the status icon.
    [[nodiscard]] bool keptNoticeShown() const { return m_state.keptNotice; }
    void setKeptNoticeShown();

    /// The tray's and the notifications' snoozes, and its "check now".
    Q_INVOKABLE void snoozeHour();
    Q_INVOKABLE void snoozeToday();
    Q_INVOKABLE void checkNow();
    /// Ends a snooze now: what it held back is read for at once.
    Q_INVOKABLE void resume();
    /// When the snooze ends; invalid while there is none.
    [[nodiscard]] QDateTime snoozedUntil() const {
        return snoozed() ? m_state.choices.snoozedUntil : QDateTime();
    }

    /// Whether readings are being asked for without the window (tests).
    [[nodiscard]] bool watching() const { return m_background.isActive(); }
    /// When the next reading at a set moment is due (a registered deadline, the moment a
    /// counted automation's due run can be called missed, or the end of a snooze or of the
    /// quiet hours now holding); invalid when none is.
    [[nodiscard]] QDateTime nextDeadline() const { return m_deadlineAt; }
    /// The background rhythm (5 minutes) and the wait before a confirming reading (30 s).
    void setIntervals(std::chrono::milliseconds background, std::chrono::milliseconds confirm);

Q_SIGNALS:
    void enabledChanged();
    void stateChanged();
    /// A notification was clicked: show the window at this task (empty: the attention page).
    void openRequested(const QString& id);

private:
    void observe();
    void tell(const QList<alerts::Notice>& notices);
    void opened(quint32 id);
    void reload();
    void persist();
    void follow();
    void scheduleDeadline();
    void demoChanged();
    [[nodiscard]] QDateTime now() const;

    Library* m_library;
    QSettings* m_defaults;
    platform::Notifications* m_notifications;
    Clock m_clock;
    bool m_enabled = false;
    alerts::State m_state;
    QByteArray m_written;
    QTimer m_background;
    QTimer m_confirm;
    QTimer m_deadline;
    QDateTime m_deadlineAt;
};

} // namespace lanthorn
