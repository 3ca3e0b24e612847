#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace lanthorn::platform {

/// The desktop's notifications: one shown, replaced or withdrawn at a time, and what the user
/// did with it reported back. Where the desktop has no notification service nothing is shown
/// and nothing fails.
class Notifications : public QObject {
    Q_OBJECT
public:
    struct Message {
        QString title;
        QString body;
        quint32 replaces = 0; ///< the notification this one takes the place of, 0 for none
        bool quiet = false;   ///< good news (a recovery): low urgency, goes away by itself
        QString openLabel;    ///< the words of clicking it
        QString snoozeLabel;  ///< the words of its snooze action; empty for none
    };
    /// Called with the id the desktop gave the notification, or 0 when none was shown.
    using Shown = std::function<void(quint32 id)>;

    using QObject::QObject;
    ~Notifications() override;

    virtual void show(const Message& message, Shown shown) = 0;
    virtual void withdraw(quint32 id) = 0;
    /// Asks the user once whether notifications may be shown, where the platform asks.
    virtual void requestPermission() {}

    /// The platform's own: the freedesktop service over the session bus (never started for
    /// us), the macOS user notification centre inside the application bundle, else nothing.
    static std::unique_ptr<Notifications> desktop(const QString& appName, const QString& icon);

Q_SIGNALS:
    /// The notification itself was clicked.
    void opened(quint32 id);
    /// Its "pause alerts for an hour" action was chosen.
    void snoozed(quint32 id);
};

} // namespace lanthorn::platform
