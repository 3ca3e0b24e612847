#include "accessible_states.h"

#include <QAccessible>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

namespace lanthorn::ui {

namespace {

void announce(QObject* item, QAccessible::State changed) {
    if (!item || !QAccessible::isActive())
        return;
    QAccessibleStateChangeEvent event(item, changed);
    QAccessible::updateAccessibility(&event);
}

QAccessible::State disabledChange() {
    QAccessible::State s;
    s.disabled = true;
    return s;
}

QAccessible::State selectedChange() {
    QAccessible::State s;
    s.selected = true;
    return s;
}

QAccessible::State expandedChange() {
    QAccessible::State s;
    s.expanded = true;
    s.collapsed = true;
    return s;
}

// Tells assistive technology when the control's enabled state or its picker's list changes;
// they keep the states they were told.
class StateNotes : public QObject {
    Q_OBJECT
public:
    explicit StateNotes(QQuickItem* item, QObject* popup)
        : QObject(item) {
        connect(item, &QQuickItem::enabledChanged, this,
                [item] { announce(item, disabledChange()); });
        if (popup)
            connect(popup, SIGNAL(visibleChanged()), this, SLOT(popupShownOrHidden()));
    }

private Q_SLOTS:
    void popupShownOrHidden() { announce(parent(), expandedChange()); }
};

// Qt Quick's own interface for the control, with what it leaves out: the disabled state (and
// no action while disabled), expanded or collapsed, and a picker's open, next and previous.
class ControlInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlInterface(QQuickItem* item, QAccessibleInterface* stock)
        : m_item(item)
        , m_stock(stock)
        , m_stockId(QAccessible::uniqueId(stock))
        , m_picker(item->inherits("QQuickComboBox"))
        , m_notes(new StateNotes(item, popup())) {}

    ~ControlInterface() override {
        delete m_notes.data();
        // Qt Quick's interface lives in the registry beside this one; it goes with it.
        if (QAccessible::accessibleInterface(m_stockId) == m_stock)
            QAccessible::deleteAccessibleInterface(m_stockId);
    }

    ControlInterface(const ControlInterface&) = delete;
    ControlInterface& operator=(const ControlInterface&) = delete;

    [[nodiscard]] bool isValid() const override { return m_item && m_stock->isValid(); }
    [[nodiscard]] QObject* object() const override { return m_item; }
    [[nodiscard]] QWindow* window() const override { return m_stock->window(); }
    [[nodiscard]] QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_stock->relations(match);
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override {
        return mine(m_stock->focusChild());
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override {
        return mine(m_stock->childAt(x, y));
    }
    [[nodiscard]] QAccessibleInterface* parent() const override { return m_stock->parent(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override {
        return m_stock->child(index);
    }
    [[nodiscard]] int childCount() const override { return m_stock->childCount(); }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override {
        return m_stock->indexOfChild(child);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override { return m_stock->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { m_stock->setText(t, text); }
    [[nodiscard]] QRect rect() const override { return m_stock->rect(); }
    [[nodiscard]] QAccessible::Role role() const override { return m_stock->role(); }
    [[nodiscard]] QColor foregroundColor() const override { return m_stock->foregroundColor(); }
    [[nodiscard]] QColor backgroundColor() const override { return m_stock->backgroundColor(); }
    void virtual_hook(int id, void* data) override { m_stock->virtual_hook(id, data); }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State s = m_stock->state();
        if (!m_item)
            return s;
        if (!m_item->isEnabled())
            s.disabled = true;
        if (AccessibleStates::behindSheet(m_item)) {
            s.invisible = true;
            s.disabled = true;
            s.focusable = false;
            s.focused = false;
            return s;
        }
        const AccessibleStates* states = AccessibleStates::of(m_item);
        if (states && states->modal())
            s.modal = true;
        if (states && states->expandable()) {
            s.expandable = true;
            s.expanded = states->expanded();
            s.collapsed = !states->expanded();
        } else if (m_picker) {
            const QObject* list = popup();
            s.expandable = true;
            s.expanded = list && list->property("visible").toBool();
            s.collapsed = !s.expanded;
        }
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return m_stock->interface_cast(type);
    }

    [[nodiscard]] QStringList actionNames() const override {
        if (!usable())
            return {};
        QStringList names;
        if (QAccessibleActionInterface* actions = m_stock->actionInterface())
            names = actions->actionNames();
        if (m_picker) {
            for (const QString& name : {pressAction(), increaseAction(), decreaseAction()})
                if (!names.contains(name))
                    names.append(name);
        }
        return names;
    }

    void doAction(const QString& name) override {
        // A control the window does not let the user use is not used through this either.
        if (!usable())
            return;
        if (m_picker && pickerAction(name))
            return;
        if (QAccessibleActionInterface* actions = m_stock->actionInterface())
            actions->doAction(name);
    }

    [[nodiscard]] QStringList keyBindingsForAction(const QString& name) const override {
        if (QAccessibleActionInterface* actions = m_stock->actionInterface())
            return actions->keyBindingsForAction(name);
        return {};
    }

private:
    [[nodiscard]] bool usable() const {
        return m_item && m_item->isEnabled() && !AccessibleStates::behindSheet(m_item);
    }

    [[nodiscard]] QObject* popup() const {
        return m_picker && m_item ? m_item->property("popup").value<QObject*>() : nullptr;
    }

    // Next and previous choose as the arrow keys do on the closed picker: the choice counts as
    // the user's. Press opens the list (or closes it again).
    bool pickerAction(const QString& name) {
        if (name == increaseAction())
            return QMetaObject::invokeMethod(m_item, "incrementCurrentIndex");
        if (name == decreaseAction())
            return QMetaObject::invokeMethod(m_item, "decrementCurrentIndex");
        if (name == pressAction()) {
            QObject* list = popup();
            if (!list)
                return false;
            const bool shown = list->property("visible").toBool();
            // The picker holds the keyboard while its list is open, as after a click, so that
            // Escape closes the list and not the sheet it sits on.
            if (!shown)
                m_item->forceActiveFocus(Qt::OtherFocusReason);
            return QMetaObject::invokeMethod(list, shown ? "close" : "open");
        }
        return false;
    }

    QAccessibleInterface* mine(QAccessibleInterface* found) const {
        return found == m_stock ? const_cast<ControlInterface*>(this) : found;
    }

    QPointer<QQuickItem> m_item;
    QAccessibleInterface* m_stock;
    QAccessible::Id m_stockId;
    bool m_picker;
    QPointer<StateNotes> m_notes;
};

bool g_askingQtQuick = false;
// A control Qt Quick keeps out of the tree; the next class names asked for it get no answer.
QPointer<QObject>& declined() {
    static QPointer<QObject> object;
    return object;
}

// Asked for an item's class names from the most derived on: Qt Quick's interface is made
// (by asking again, with this factory stepping aside) and put inside ours.
QAccessibleInterface* controlFactory(const QString&, QObject* object) {
    if (g_askingQtQuick || !object || object == declined() || !object->isQuickItemType())
        return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item)
        return nullptr;
    g_askingQtQuick = true;
    QAccessibleInterface* stock = QAccessible::queryAccessibleInterface(object);
    g_askingQtQuick = false;
    if (!stock) {
        declined() = object;
        return nullptr;
    }
    declined() = nullptr;
    return new ControlInterface(item, stock);
}

} // namespace

AccessibleStates::AccessibleStates(QObject* item)
    : QObject(item) {}

AccessibleStates* AccessibleStates::qmlAttachedProperties(QObject* item) {
    return new AccessibleStates(item);
}

AccessibleStates* AccessibleStates::of(QObject* item) {
    return qobject_cast<AccessibleStates*>(
        qmlAttachedPropertiesObject<AccessibleStates>(item, false));
}

void AccessibleStates::setExpanded(bool expanded) {
    m_expandable = true;
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    Q_EMIT expandedChanged();
    announce(parent(), expandedChange());
}

void AccessibleStates::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    Q_EMIT selectedChanged();
    announce(parent(), selectedChange());
    // The bridge does not pass the selected state on as it changes; a selection event it does.
    if (selected && parent() && QAccessible::isActive()) {
        QAccessibleEvent event(parent(), QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleStates::setInert(bool inert) {
    if (inert == m_inert)
        return;
    m_inert = inert;
    Q_EMIT inertChanged();
    announce(parent(), disabledChange());
}

void AccessibleStates::setModal(bool modal) {
    if (modal == m_modal)
        return;
    m_modal = modal;
    Q_EMIT modalChanged();
}

bool AccessibleStates::behindSheet(const QObject* item) {
    for (auto* i = qobject_cast<const QQuickItem*>(item); i; i = i->parentItem()) {
        const AccessibleStates* states = of(const_cast<QQuickItem*>(i));
        if (states && states->inert())
            return true;
    }
    return false;
}

void installAccessibleStates() {
    QAccessible::installFactory(controlFactory);
}

} // namespace lanthorn::ui

#include "accessible_states.moc"
