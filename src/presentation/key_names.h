#pragma once

#include <QString>

namespace lanthorn::key_names {

/// Whose way of writing keys a text follows.
enum class Platform {
    mac,   ///< symbols in the system's order: ⌃⌥⇧⌘ and the key ("⌘R", "⌥⌘I")
    other, ///< names joined by "+" ("Ctrl+R", "Ctrl+Alt+I")
};

/// The platform this program was built for.
[[nodiscard]] Platform current();

/// The application's shortcuts in portable form: "Ctrl" is Command on macOS, "Meta" is
/// Control there, "Alt" is Option.
[[nodiscard]] QString settings();
[[nodiscard]] QString refresh();
[[nodiscard]] QString search();
[[nodiscard]] QString inspector();
[[nodiscard]] QString guide();
[[nodiscard]] QString sidebar();
[[nodiscard]] QString quit();

/// A shortcut in portable form as the platform writes it in a text, tooltip or menu.
[[nodiscard]] QString text(const QString& portable, Platform platform = current());

} // namespace lanthorn::key_names
