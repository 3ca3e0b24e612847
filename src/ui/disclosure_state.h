#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace lanthorn {

/// The state of one expandable row: whether it is expanded (starting collapsed each time the
/// row is made) and the header's hint, accessibility value and tooltip that follow from it.
class DisclosureState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed FINAL)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed FINAL)
    Q_PROPERTY(QString hint READ hint NOTIFY changed FINAL)
    Q_PROPERTY(QString value READ value NOTIFY changed FINAL)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed FINAL)
    /// The chevron's turn in degrees.
    Q_PROPERTY(int angle READ angle NOTIFY changed FINAL)

public:
    using QObject::QObject;

    [[nodiscard]] const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    [[nodiscard]] bool expanded() const { return m_expanded; }
    [[nodiscard]] QString hint() const;
    [[nodiscard]] QString value() const;
    [[nodiscard]] QString tooltip() const;
    [[nodiscard]] int angle() const { return m_expanded ? 90 : 0; }

    /// Click, key or accessibility action on the header.
    Q_INVOKABLE void toggle();

Q_SIGNALS:
    void changed();

private:
    QString m_title;
    bool m_expanded = false;
};

} // namespace lanthorn
