#pragma once

#include <QString>

#ifdef Q_OS_MACOS
namespace lanthorn::platform {

/// Asks Finder to show the one file selected (NSWorkspace); Finder comes to the front.
void revealInFinder(const QString& path);

} // namespace lanthorn::platform
#endif
