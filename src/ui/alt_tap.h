#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// Tells when Alt is pressed and released alone in the watched window, which desktop users
/// on Linux expect to take them to the menu bar. Never on macOS, where Option is no such key.
class AltTap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* window READ window WRITE setWindow NOTIFY windowChanged FINAL)

public:
    using QObject::QObject;

    [[nodiscard]] QObject* window() const { return m_window; }
    void setWindow(QObject* window);

Q_SIGNALS:
    void windowChanged();
    void tapped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_window;
    bool m_armed = false;
};

} // namespace lanthorn
