#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace lanthorn::ui {

/// One window per user: a lock in the runtime folder, and a local socket there through which
/// a later start asks the first one to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// Over the given runtime folder; an empty one holds nothing.
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// True when this process is the one instance; it then listens for later starts.
    [[nodiscard]] bool claim();
    /// Asks the instance that holds the lock to bring its window forward.
    bool wakeFirst();

Q_SIGNALS:
    /// A later start of the same user asked for the window.
    void wakeRequested();

private:
    [[nodiscard]] QString socketPath() const;
    void answer();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace lanthorn::ui
