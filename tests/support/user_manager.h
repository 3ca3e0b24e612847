#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace lanthorn::test {

/// A real `systemd --user` of the test's own: run as root inside a private mount namespace
/// (a tmpfs over /run/systemd holding an empty "system" folder, which the manager takes for
/// a booted system), with its own home and runtime folder. Optionally on a private session
/// bus of its own. Where it cannot start, `isRunning` is false and `why` says so.
class UserManager {
public:
    struct Options {
        bool sessionBus = false; ///< start a dbus-daemon first and announce it to the manager
        /// start a systemd-journald of its own in the namespace first (nothing kept on disk),
        /// which the manager logs its units' runs to
        bool journal = false;
    };
    UserManager();
    explicit UserManager(Options options);
    ~UserManager();
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    /// Lays out a unit file in the user's own folder before start() (or before a reload).
    QString writeUnit(const QString& name, const QByteArray& text) const;
    /// Lays out a unit file as a package would ship it (in the manager's data folders).
    QString writePackagedUnit(const QString& name, const QByteArray& text) const;
    /// Starts the manager and waits until it answers on its private socket.
    bool start();

    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] QString why() const { return m_why; }
    [[nodiscard]] QString home() const { return m_root.path() + QStringLiteral("/home"); }
    [[nodiscard]] QString runtime() const { return m_root.path() + QStringLiteral("/run"); }
    [[nodiscard]] QString privateSocket() const {
        return runtime() + QStringLiteral("/systemd/private");
    }
    /// The session bus's address, when there is one.
    [[nodiscard]] QString busAddress() const { return m_busAddress; }

    /// The arguments that run program with arguments inside the manager's mount namespace
    /// (through nsenter), where its journal is.
    [[nodiscard]] QStringList inside(const QString& program, const QStringList& arguments) const;

    /// Runs `systemctl --user` against this manager; its exit code.
    int systemctl(const QStringList& arguments) const;
    /// Waits until `systemctl --user show -p <property> --value unit` prints value.
    bool waitFor(const QString& unit, const QString& property, const QString& value,
                 int timeoutMs = 10000) const;
    [[nodiscard]] QString show(const QString& unit, const QString& property) const;

private:
    [[nodiscard]] QProcessEnvironment environment() const;
    [[nodiscard]] QString cgroupName() const;
    [[nodiscard]] QString journalScript() const;
    static QString writeFile(const QString& path, const QByteArray& text);

    Options m_options;
    QTemporaryDir m_root;
    QProcess m_manager;
    QProcess m_bus;
    QString m_busAddress;
    bool m_running = false;
    QString m_why;
};

} // namespace lanthorn::test
