#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace lanthorn::ui {

/// What a view tells assistive technology beyond Qt Quick's own attached properties:
/// `AccessibleStates.expanded` on a header that shows or hides the content after it, and
/// `AccessibleStates.selected` on a list row, which (unlike `Accessible.selected`) is also heard
/// as it changes.
class AccessibleStates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleStates is attached to an item.")
    QML_ATTACHED(lanthorn::ui::AccessibleStates)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged FINAL)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged FINAL)
    /// The item and everything in it lie behind a modal sheet: not showing, not sensitive and
    /// not pressable for assistive technology either.
    Q_PROPERTY(bool inert READ inert WRITE setInert NOTIFY inertChanged FINAL)
    /// A dialog that keeps the rest of the window from the user while it is open.
    Q_PROPERTY(bool modal READ modal WRITE setModal NOTIFY modalChanged FINAL)

public:
    explicit AccessibleStates(QObject* item);

    static AccessibleStates* qmlAttachedProperties(QObject* item);
    /// The states attached to this item, or nullptr when the view set none.
    static AccessibleStates* of(QObject* item);

    [[nodiscard]] bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    /// Whether the view said anything of expanding (a header), rather than only of selection.
    [[nodiscard]] bool expandable() const { return m_expandable; }
    [[nodiscard]] bool selected() const { return m_selected; }
    void setSelected(bool selected);
    [[nodiscard]] bool inert() const { return m_inert; }
    void setInert(bool inert);
    [[nodiscard]] bool modal() const { return m_modal; }
    void setModal(bool modal);
    /// Whether the item or one of its ancestors is inert.
    [[nodiscard]] static bool behindSheet(const QObject* item);

Q_SIGNALS:
    void expandedChanged();
    void selectedChanged();
    void inertChanged();
    void modalChanged();

private:
    bool m_expanded = false;
    bool m_expandable = false;
    bool m_selected = false;
    bool m_inert = false;
    bool m_modal = false;
};

/// Puts an interface of ours in front of Qt Quick's for every item, so that a screen reader
/// hears a disabled control as disabled (and cannot press it), an expandable header as
/// expanded or collapsed, a sheet as modal and what lies behind it as out of reach, and can
/// open a picker and step through its choices. Call once,
/// before the first window.
void installAccessibleStates();

} // namespace lanthorn::ui
