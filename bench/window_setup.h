#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace lanthorn::bench {

/// What main() sets up before loading the window (names, style, font, icon theme, the Qt
/// translation), so every window benchmark starts the same way.
void setUpLikeTheApplication();

/// Loads the application's main window into engine; null when it could not be created.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine);

} // namespace lanthorn::bench
