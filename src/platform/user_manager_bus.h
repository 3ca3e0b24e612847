#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace lanthorn::platform {

/// One unit as the manager lists it.
struct ManagerUnit {
    QString name;
    QString description;
    QString loadState;
    QString activeState;
    QString subState;
    QString path; ///< its object path
};

/// One unit file the manager knows, and its enablement ("enabled", "static", ...).
struct ManagerUnitFile {
    QString path;
    QString state;
};

/// A connection to the user's service manager that can only ask. Every call it sends is one
/// of a fixed set of reading methods, with a time limit; anything else is refused before it
/// reaches the bus. Where the build has no D-Bus it never connects.
class UserManagerBus {
public:
    /// The reading methods of the manager, as interface and member: the only calls sent.
    struct Method {
        const char* interface;
        const char* member;
    };
    [[nodiscard]] static const QList<Method>& allowed();

    /// How long one call may take.
    static constexpr int kCallTimeoutMs = 2000;

    /// Connects on the session bus when one is announced and the manager answers there,
    /// else to the manager's private socket in the runtime folder as a peer. Never starts a
    /// bus. Nothing when neither answers.
    [[nodiscard]] static std::unique_ptr<UserManagerBus> connect();
    /// Connects to the bus, or the peer, at one D-Bus address.
    [[nodiscard]] static std::unique_ptr<UserManagerBus> connect(const QString& address, bool peer);

    ~UserManagerBus();
    UserManagerBus(const UserManagerBus&) = delete;
    UserManagerBus& operator=(const UserManagerBus&) = delete;

    [[nodiscard]] std::optional<QList<ManagerUnit>> listUnits() const;
    [[nodiscard]] std::optional<QList<ManagerUnitFile>> listUnitFiles() const;

    /// One object's properties of one interface.
    struct PropertiesOf {
        QString path;
        QString interface;
    };
    /// Every request sent at once and all waited for, each within the time limit. Each
    /// answer is in its request's place: the properties with structures and arrays as lists,
    /// or nothing for a refused, failed or late request.
    [[nodiscard]] QList<std::optional<QVariantMap>>
    properties(const QList<PropertiesOf>& requests) const;

    /// One property of one object's interface.
    struct PropertyOf {
        QString path;
        QString interface;
        QString name;
    };
    /// The same for single properties: for an interface whose every property is not wanted,
    /// some of which the manager works out only when asked (a unit's enablement walks the
    /// folders it loads from).
    [[nodiscard]] QList<std::optional<QVariant>> property(const QList<PropertyOf>& requests) const;

    /// A peer connection to the private socket rather than the session bus.
    [[nodiscard]] bool peer() const;

    /// Whether a method is one of the allowed ones; every message is made only after this.
    [[nodiscard]] bool permitted(const char* interface, const char* member) const;

private:
    struct Private;
    explicit UserManagerBus(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace lanthorn::platform
