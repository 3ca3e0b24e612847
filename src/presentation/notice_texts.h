#pragma once

#include <QString>

/// What the window tells the user of an action's outcome: banners for what could not be done,
/// and the short announcements a screen reader hears as things change.
namespace lanthorn::notice_texts {

/// No file manager showed a definition file: where it is, so the user can open it themselves.
[[nodiscard]] QString revealFailed(const QString& path);
/// A registration was saved, or removed.
[[nodiscard]] QString saved(bool removed);
/// A new reading changed the rows in view; count is how many there are now.
[[nodiscard]] QString listUpdated(qsizetype count);

} // namespace lanthorn::notice_texts
