#include "colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace lanthorn {

Colors::Colors(QObject* parent)
    : QObject(parent) {
    update();
    // The palette is not dynamic as the platform colour is; follow its changes instead.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QColor Colors::ink(std::optional<Appearance> appearance) {
    // Built once; both values are constants of the program.
    static const QColor darkInk = QColor::fromRgbF(0.53f, 0.80f, 0.74f, 1.0f);
    static const QColor lightInk = QColor::fromRgbF(0.15f, 0.37f, 0.35f, 1.0f);
    return appearance == Appearance::dark ? darkInk : lightInk;
}

std::optional<Colors::Appearance> Colors::bestMatch(const QPalette& palette) {
    const int window = palette.color(QPalette::Window).lightness();
    const int text = palette.color(QPalette::WindowText).lightness();
    if (window == text)
        return std::nullopt;
    return window < text ? Appearance::dark : Appearance::light;
}

QColor Colors::primary() const {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

QColor Colors::secondary() const {
    QColor c = primary();
    c.setAlphaF(0.55f);
    return c;
}

QColor Colors::orange() const {
    return dark() ? QColor::fromRgbF(1.0f, 0.624f, 0.039f) : QColor::fromRgbF(1.0f, 0.584f, 0.0f);
}

QColor Colors::onInk(std::optional<Appearance> appearance) {
    return appearance == Appearance::dark ? QColor::fromRgbF(0.05f, 0.12f, 0.11f, 1.0f)
                                          : QColor(Qt::white);
}

QColor Colors::onSelection() const {
    return QGuiApplication::palette().color(QPalette::HighlightedText);
}

bool Colors::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange &&
        watched == QCoreApplication::instance())
        update();
    return QObject::eventFilter(watched, event);
}

void Colors::update() {
    m_appearance = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                       ? bestMatch(QGuiApplication::palette())
                       : std::nullopt;
    Q_EMIT appearanceChanged();
}

} // namespace lanthorn
