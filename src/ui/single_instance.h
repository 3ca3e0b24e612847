#pragma once

#include "platform/nofollow_open.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace lanthorn::ui {

/// One window per user and display: a lock in a folder of the application's own, and a local
/// socket beside it through which a later start on the same display asks the first one to come
/// forward. The lock is the system's file lock on an open file, so it is held exactly as long
/// as its process lives: a lock file left empty or garbled by a crash is nobody's.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// Over the given folder (made when missing; an empty path holds nothing), for one display.
    SingleInstance(QString folder, const QString& display, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this process may open its window: it holds the lock (and then listens for later
    /// starts), or the lock cannot be had at all (problem() says why). False when another live
    /// process of this user holds it for this display.
    [[nodiscard]] bool claim();
    /// Asks the instance that holds the lock to bring its window forward; true once it said it
    /// did, within a few seconds.
    bool wakeFirst();
    /// Why the lock could not be used (a folder or lock that is not what it must be); empty when
    /// it could.
    [[nodiscard]] const QString& problem() const { return m_problem; }

    /// The display's name as it goes into a file name: the X or Wayland display, or the
    /// platform plugin's name where there is neither.
    [[nodiscard]] static QString displayName(const QString& platform);

Q_SIGNALS:
    /// A later start of the same user asked for the window.
    void wakeRequested();

private:
    [[nodiscard]] QString socketPath() const;
    [[nodiscard]] bool folderUsable();
    void answer();

    QString m_folder;
    QString m_name;
    QString m_problem;
    platform::Descriptor m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace lanthorn::ui
