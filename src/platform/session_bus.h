#pragma once

namespace lanthorn::platform {

/// Settles, once at start and before any thread or library asks, which session bus this
/// process and the libraries in it use: the one the session announces, else the user's bus
/// socket in the runtime folder, else none at all. Asked for "the session bus" where none is
/// announced, the D-Bus library starts a bus of its own for the X display (dbus-launch's
/// autolaunch) and notes it under ~/.dbus; Qt asks for one as soon as a window is built (the
/// accessibility bridge looks for its bus there). Nothing to do on macOS.
void settleSessionBus();

/// Whether this process has a session bus to talk to (after settleSessionBus, or as the
/// environment announces it): callers that would ask Qt for the session bus ask this first.
[[nodiscard]] bool sessionBusAnnounced();

} // namespace lanthorn::platform
