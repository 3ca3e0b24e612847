#include "alt_tap.h"

#include <QEvent>
#include <QKeyEvent>

namespace lanthorn {

namespace {

constexpr bool altOpensMenus() {
#ifdef Q_OS_MACOS
    return false;
#else
    return true;
#endif
}

} // namespace

void AltTap::setWindow(QObject* window) {
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_armed = false;
    if (m_window && altOpensMenus())
        m_window->installEventFilter(this);
    Q_EMIT windowChanged();
}

bool AltTap::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt held down repeats; only another key (Alt+F, Alt+Tab) makes it a chord.
        if (!key->isAutoRepeat())
            m_armed = key->key() == Qt::Key_Alt &&
                      (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
        break;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && m_armed) {
            m_armed = false;
            Q_EMIT tapped();
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        m_armed = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lanthorn
