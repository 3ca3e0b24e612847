#pragma once

#include <QObject>
#include <memory>

namespace lanthorn::platform {

/// The desktop's display preferences the views follow: less motion and more contrast. Read
/// from the platform when first asked for and followed while the process runs: on macOS the
/// workspace's accessibility display options, elsewhere the desktop settings portal (which
/// carries the GNOME interface settings); both false where the desktop says nothing.
class DisplaySettings : public QObject {
    Q_OBJECT

public:
    /// This desktop's settings, watched from the first call on (interface thread only).
    static DisplaySettings* system();

    /// Settings that start false and follow only what they are told.
    explicit DisplaySettings(QObject* parent = nullptr);
    ~DisplaySettings() override;

    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] bool increasedContrast() const { return m_increasedContrast; }

    // What the platform reports; tests set the values here too.
    void setReduceMotion(bool on);
    void setIncreasedContrast(bool on);

Q_SIGNALS:
    void changed();

private:
    struct Watch;
    void watchPlatform();

    bool m_reduceMotion = false;
    bool m_increasedContrast = false;
    std::unique_ptr<Watch> m_watch;
};

} // namespace lanthorn::platform
