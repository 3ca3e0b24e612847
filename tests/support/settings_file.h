#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace lanthorn::test {

/// A real preferences file in a temporary folder, the store the model is given in tests.
class SettingsFile {
public:
    SettingsFile()
        : m_settings(std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")),
                                                 QSettings::IniFormat)) {}
    QSettings* get() const { return m_settings.get(); }
    [[nodiscard]] QString path() const { return m_dir.filePath(QStringLiteral("prefs.ini")); }
    /// A second, independent reader of the same file (what a restart would read).
    std::unique_ptr<QSettings> reopen() const {
        m_settings->sync();
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("prefs.ini")),
                                           QSettings::IniFormat);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace lanthorn::test
