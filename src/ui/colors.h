#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace lanthorn {

/// The program's colours for the views, decided in one place from the palette the platform
/// gives: its one colour of its own, ink (a teal green with a light and a dark value), which
/// is also the colour of every selection, and the roles primary, secondary, orange and
/// destructive, each readable at 4.5:1 on the surfaces it is drawn on. Follows the application
/// palette whenever it arrives or changes, and dresses the windows it is given in the same
/// decision, so that every control and every plain item draws from it.
class Colors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor primary READ primary NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor orange READ orange NOTIFY appearanceChanged FINAL)
    /// Text of an action that cannot be undone (a red readable on a push button).
    Q_PROPERTY(QColor destructive READ destructive NOTIFY appearanceChanged FINAL)
    /// The text colour on an emphasised (selected) background, where accents turn primary.
    Q_PROPERTY(QColor onSelection READ onSelection NOTIFY appearanceChanged FINAL)
    /// The text colour on an ink background (the prominent buttons).
    Q_PROPERTY(QColor onInk READ onInk NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(bool dark READ dark NOTIFY appearanceChanged FINAL)

public:
    enum class Appearance { light, dark };

    explicit Colors(QObject* parent = nullptr);

    /// ink for an appearance; no best match counts as light.
    [[nodiscard]] static QColor ink(std::optional<Appearance> appearance);
    /// Text on ink for an appearance: white on the deep light-mode ink, near black on the pale
    /// dark-mode one, so that both read at a contrast of at least 4.5:1.
    [[nodiscard]] static QColor onInk(std::optional<Appearance> appearance);
    /// Which of dark and light a palette is closest to; none when it cannot tell.
    [[nodiscard]] static std::optional<Appearance> bestMatch(const QPalette& palette);
    /// The palette the windows are dressed in: the platform's, with the selection in ink.
    [[nodiscard]] static QPalette decided(const QPalette& platform);
    /// The contrast ratio of two opaque colours (WCAG's, from their relative luminance).
    [[nodiscard]] static double contrast(const QColor& a, const QColor& b);
    /// A colour drawn at an opacity over an opaque background, as the screen shows it.
    [[nodiscard]] static QColor over(const QColor& color, double alpha, const QColor& background);

    [[nodiscard]] QColor ink() const { return ink(m_appearance); }
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor orange() const;
    [[nodiscard]] QColor destructive() const;
    [[nodiscard]] QColor onSelection() const { return onInk(m_appearance); }
    [[nodiscard]] QColor onInk() const { return onInk(m_appearance); }
    [[nodiscard]] bool dark() const { return m_appearance == Appearance::dark; }

    /// Dresses a window in the decided palette, now and after every change. Qt Quick's
    /// controls would otherwise keep the colours their style chose when they were first
    /// loaded (before a platform theme such as qt6ct applies its scheme), and 6.4 gives them a
    /// changed palette one change late.
    Q_INVOKABLE void dress(QObject* window);

Q_SIGNALS:
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    std::optional<Appearance> m_appearance;
    QList<QPointer<QObject>> m_windows;
};

} // namespace lanthorn
