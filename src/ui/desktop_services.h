#pragma once

#include "platform/desktop.h"

namespace lanthorn::ui {

/// The desktop for the model on this platform: Qt's file dialog, the system's link handler,
/// and the file manager's "show this item" call (falling back to opening the folder).
class DesktopServices final : public platform::Desktop {
public:
    [[nodiscard]] std::optional<QString> chooseFile(const QString& title,
                                                    const QString& prompt) override;
    bool openLink(const QString& url) override;
    void reveal(const QString& path) override;
};

} // namespace lanthorn::ui
