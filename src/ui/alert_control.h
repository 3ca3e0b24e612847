#pragma once

#include "model/alert_watch.h"
#include "model/library.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QQmlEngine;
class QJSEngine;

namespace lanthorn {

/// The reading settings' alert and login switches, and the status icon: shown while alerts are
/// on where the desktop has a tray, with the count of tasks to check drawn in, and its menu.
/// With it shown, closing the window keeps the application running (said once).
class AlertControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed FINAL)
    Q_PROPERTY(QString switchTitle READ switchTitle CONSTANT FINAL)
    Q_PROPERTY(QString switchNote READ switchNote NOTIFY changed FINAL)
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY changed FINAL)
    Q_PROPERTY(QString loginTitle READ loginTitle CONSTANT FINAL)
    Q_PROPERTY(QString loginNote READ loginNote NOTIFY changed FINAL)
    Q_PROPERTY(bool trayShown READ trayShown NOTIFY changed FINAL)
    Q_PROPERTY(bool quietHours READ quietHours WRITE setQuietHours NOTIFY changed FINAL)
    Q_PROPERTY(QString quietTitle READ quietTitle CONSTANT FINAL)
    Q_PROPERTY(QString quietNote READ quietNote CONSTANT FINAL)
    /// The quiet stretch in minutes after midnight: what is stored while it is on, else what
    /// turning it on will store.
    Q_PROPERTY(int quietFrom READ quietFrom NOTIFY changed FINAL)
    Q_PROPERTY(int quietTo READ quietTo NOTIFY changed FINAL)
    Q_PROPERTY(QString quietFromLabel READ quietFromLabel CONSTANT FINAL)
    Q_PROPERTY(QString quietToLabel READ quietToLabel CONSTANT FINAL)
    /// Said while the stretch starts where it ends, and so never holds anything back.
    Q_PROPERTY(QString quietRangeNote READ quietRangeNote NOTIFY changed FINAL)
    Q_PROPERTY(QStringList hourChoices READ hourChoices CONSTANT FINAL)
    Q_PROPERTY(QStringList minuteChoices READ minuteChoices CONSTANT FINAL)
    /// While a snooze lasts, until when (empty otherwise), and the button that ends it.
    Q_PROPERTY(QString snoozeNote READ snoozeNote NOTIFY changed FINAL)
    Q_PROPERTY(QString resumeTitle READ resumeTitle CONSTANT FINAL)
    Q_PROPERTY(bool dailyReminder READ dailyReminder WRITE setDailyReminder NOTIFY changed FINAL)
    Q_PROPERTY(QString dailyTitle READ dailyTitle CONSTANT FINAL)
    /// The editor's "提醒" for the task it edits, stored when the registration is saved.
    Q_PROPERTY(bool taskAlerts READ taskAlerts WRITE setTaskAlerts NOTIFY changed FINAL)
    Q_PROPERTY(QString taskTitle READ taskTitle CONSTANT FINAL)

public:
    /// Over the model and its alerts (neither owned); alerts may be null (nothing to switch).
    AlertControl(Library* library, AlertWatch* alerts, QObject* parent = nullptr);
    ~AlertControl() override;

    static AlertControl* create(QQmlEngine* engine, QJSEngine* js);
    /// The instance every engine is given; without one, views get a control that does nothing.
    static void setInstance(AlertControl* control);
    /// The instance set, if any (the views follow its switches).
    [[nodiscard]] static AlertControl* current();

    /// The window the icon and the notifications bring forward.
    void setWindow(QWindow* window);

    [[nodiscard]] bool enabled() const;
    void setEnabled(bool on);
    [[nodiscard]] static QString switchTitle();
    [[nodiscard]] QString switchNote() const;
    [[nodiscard]] bool startAtLogin() const;
    void setStartAtLogin(bool on);
    [[nodiscard]] static QString loginTitle();
    [[nodiscard]] QString loginNote() const { return m_loginNote; }
    [[nodiscard]] bool trayShown() const;
    [[nodiscard]] bool quietHours() const;
    void setQuietHours(bool on);
    [[nodiscard]] static QString quietTitle();
    [[nodiscard]] static QString quietNote();
    [[nodiscard]] int quietFrom() const { return quietRange().from; }
    [[nodiscard]] int quietTo() const { return quietRange().to; }
    /// Either end of the stretch, by the pickers' hour and minute; out of range: nothing.
    Q_INVOKABLE void setQuietFrom(int hour, int minute);
    Q_INVOKABLE void setQuietTo(int hour, int minute);
    /// The accessible names of the four pickers: start or end, hour or minute.
    Q_INVOKABLE static QString quietPickerName(bool end, bool minute);
    [[nodiscard]] static QString quietFromLabel();
    [[nodiscard]] static QString quietToLabel();
    [[nodiscard]] QString quietRangeNote() const;
    [[nodiscard]] static QStringList hourChoices();
    [[nodiscard]] static QStringList minuteChoices();
    [[nodiscard]] QString snoozeNote() const;
    [[nodiscard]] static QString resumeTitle();
    Q_INVOKABLE void resume();
    [[nodiscard]] bool dailyReminder() const;
    void setDailyReminder(bool on);
    [[nodiscard]] static QString dailyTitle();
    [[nodiscard]] bool taskAlerts() const { return m_taskDraft; }
    void setTaskAlerts(bool on);
    [[nodiscard]] static QString taskTitle();
    /// The status icon's tooltip and the number drawn into it (tests).
    [[nodiscard]] QString tooltip() const;
    [[nodiscard]] QMenu* menu() const { return m_menu.get(); }

    /// Brings the window forward as it was.
    void showWindow();
    /// Brings it forward at a task (empty: at the tasks to check), as a notification asks.
    void open(const QString& task);

Q_SIGNALS:
    void changed();

private:
    void update();
    void lastWindowClosed();
    [[nodiscard]] QIcon icon(qsizetype count) const;
    [[nodiscard]] alerts::QuietHours quietRange() const;
    void setQuietRange(const alerts::QuietHours& range);

    QPointer<Library> m_library;
    QPointer<AlertWatch> m_alerts;
    QPointer<QWindow> m_window;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    qsizetype m_drawn = -1;
    QString m_loginNote;
    bool m_login = false;
    bool m_taskDraft = true;
    // The stretch last chosen, so that turning quiet hours off and on again keeps it.
    alerts::QuietHours m_quiet;
    QDateTime m_shownSnooze;
};

} // namespace lanthorn
