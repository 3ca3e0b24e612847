#pragma once

#include <QString>
#include <optional>

namespace lanthorn::platform {

/// What the desktop does for the model: the file-open panel, opening a link and revealing a
/// file in the file browser. The application passes the real one; tests pass fakes.
class Desktop {
public:
    virtual ~Desktop() = default;
    /// A modal panel choosing one existing file (no folders); nothing when cancelled.
    [[nodiscard]] virtual std::optional<QString> chooseFile(const QString& title,
                                                            const QString& prompt) = 0;
    /// Opens a URL with the system's handler; false when the system did not open it.
    virtual bool openLink(const QString& url) = 0;
    /// Shows the file selected in the file browser; false when no file browser took it.
    virtual bool reveal(const QString& path) = 0;
};

} // namespace lanthorn::platform
