#pragma once

#include "platform/desktop.h"

#include <QPointer>

class QQmlEngine;
class QWindow;
class QObject;

namespace lanthorn::ui {

/// The desktop for the model on this platform: a Qt Quick file panel (the system's own where
/// it has one) that keeps no history of its own, the system's link handler, and the file
/// manager's "show this item" call (falling back to opening the folder).
class DesktopServices final : public platform::Desktop {
public:
    /// The engine that builds the panel and the window it opens over.
    void setWindow(QQmlEngine* engine, QWindow* window);
    [[nodiscard]] std::optional<QString> chooseFile(const QString& title,
                                                    const QString& prompt) override;
    bool openLink(const QString& url) override;
    bool reveal(const QString& path) override;
    /// The panel while it is open (for tests that answer it).
    [[nodiscard]] QObject* openPanel() const { return m_panel; }

private:
    QPointer<QQmlEngine> m_engine;
    QPointer<QWindow> m_window;
    QPointer<QObject> m_panel;
};

} // namespace lanthorn::ui
