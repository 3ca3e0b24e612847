#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lanthorn::ui {

/// What a view tells assistive technology beyond Qt Quick's own attached properties:
/// `AccessibleStates.expanded` on a header that shows or hides the content after it.
class AccessibleStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleStates is attached to an item.")
    QML_ATTACHED(lanthorn::ui::AccessibleStates)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged FINAL)

public:
    explicit AccessibleStates(QObject* item);

    static AccessibleStates* qmlAttachedProperties(QObject* item);
    /// The states attached to this item, or nullptr when the view set none.
    static AccessibleStates* of(QObject* item);

    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandedChanged();

private:
    bool m_expanded = false;
};

/// Puts an interface of ours in front of Qt Quick's for every control, so that a screen
/// reader hears a disabled control as disabled (and cannot press it), an expandable header as
/// expanded or collapsed, and can open a picker and step through its choices. Call once,
/// before the first window.
void installAccessibleStates();

} // namespace lanthorn::ui
