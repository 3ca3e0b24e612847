#pragma once

#include <QString>

/// Starting the application when the user logs in, only ever at the user's request: an
/// autostart entry on a freedesktop desktop, the main application's login item on macOS.
namespace lanthorn::platform::login_item {

enum class State {
    off,
    on,
    needsApproval, ///< registered, but the user must still allow it in the system's settings
    unavailable,   ///< this system cannot do it (or refused to)
};

/// What the system says now. An entry the desktop marked Hidden counts as off.
[[nodiscard]] State state();
/// Turns it on or off and says what the system made of it. Off removes the entry.
[[nodiscard]] State set(bool on);

/// Where the autostart entry lives on a freedesktop desktop (under XDG_CONFIG_HOME).
[[nodiscard]] QString entryPath();
/// The entry's text for the given program.
[[nodiscard]] QByteArray entryText(const QString& executable);

} // namespace lanthorn::platform::login_item
