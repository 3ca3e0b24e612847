#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QPalette;

namespace lanthorn {

/// The program's palette for the views: its one colour of its own, ink (a teal green with a
/// light and a dark value), and the standard roles primary, secondary and orange. Follows the
/// application palette, so switching between light and dark recolours every use.
class Colors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor ink READ ink NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor primary READ primary NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor orange READ orange NOTIFY appearanceChanged FINAL)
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

    [[nodiscard]] QColor ink() const { return ink(m_appearance); }
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor orange() const;
    [[nodiscard]] QColor onSelection() const;
    [[nodiscard]] QColor onInk() const { return onInk(m_appearance); }
    [[nodiscard]] bool dark() const { return m_appearance == Appearance::dark; }

Q_SIGNALS:
    void appearanceChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    std::optional<Appearance> m_appearance;
};

} // namespace lanthorn
