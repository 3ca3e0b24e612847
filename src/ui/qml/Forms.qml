import QtQuick
import QtQuick.Controls
import Lanthorn

// Every sheet of the application: one modal frame 510 points wide whose height fits the
// panel the model names, up to the window's height (the panel scrolls beyond that).
// Switching panels replaces the content in place; however the sheet goes away, the model is
// told, which resets the editor's scratch fields.
Popup {
    id: forms
    objectName: "forms"

    required property int panel

    modal: true
    // The window behind is put out of reach, and seen to be: the style's own shade is too
    // faint to tell.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Colors.dark ? 0.5 : 0.3)
    }
    anchors.centerIn: Overlay.overlay
    width: 510
    height: Overlay.overlay ? Math.min(implicitHeight, Overlay.overlay.height - 2 * forms.inset) : implicitHeight
    padding: 24
    closePolicy: Popup.NoAutoClose
    visible: false
    focus: true

    // Where the keyboard was before the sheet took it, given back when the sheet goes; where
    // it goes when that is no longer there (an erase rebuilds the window behind the sheet).
    property Item returnFocus: null
    property Item fallbackFocus: null
    // The room left between the sheet and the window's edges.
    readonly property int inset: 12

    FormsView {
        id: view
        library: Library
    }

    contentItem: Loader {
        objectName: "formsContent"
        focus: true
        // The sheet as a screen reader meets it: a dialog called by its title.
        Accessible.role: Accessible.Dialog
        AccessibleStates.modal: true
        Accessible.name: ((forms.contentItem as Loader)?.item as SheetPage)?.title ?? ""
        // By file, so a panel's types are loaded only when it is first shown.
        source: {
            switch (view.panel) {
            case Library.Panel.access:
                return Qt.resolvedUrl("AccessPanel.qml")
            case Library.Panel.guide:
                return Qt.resolvedUrl("GuidePanel.qml")
            case Library.Panel.erase:
                return Qt.resolvedUrl("ErasePanel.qml")
            case Library.Panel.edit:
                return Qt.resolvedUrl("EditPanel.qml")
            case Library.Panel.refused:
                return Qt.resolvedUrl("RefusedPanel.qml")
            }
            return ""
        }
        // A panel that replaces another in place takes the keyboard as a fresh sheet does.
        onLoaded: if (forms.opened) forms.focusFirst()

        // Keys, not window shortcuts: Return and Escape act only while the focus is inside the
        // sheet, so a key typed in the search field behind it never confirms anything.
        Keys.onReturnPressed: event => forms.pressDefault(event)
        Keys.onEnterPressed: event => forms.pressDefault(event)
        Keys.onEscapePressed: event => {
            event.accepted = view.hasCancel
            if (view.hasCancel)
                view.pressCancel()
        }
    }

    onPanelChanged: forms.follow()
    Component.onCompleted: forms.follow()
    // However the sheet went away, the model is told (it resets the editor once the action
    // that closed the sheet is over).
    onClosed: {
        const back = forms.returnFocus
        forms.returnFocus = null
        if (back && back.visible)
            back.forceActiveFocus(Qt.OtherFocusReason)
        else if (forms.fallbackFocus)
            forms.fallbackFocus.forceActiveFocus(Qt.OtherFocusReason)
        Shell.dismissSheet()
    }
    onAboutToShow: forms.returnFocus = forms.contentItem.Window.activeFocusItem
    onOpened: forms.focusFirst()

    function focusFirst() {
        const chosen = ((forms.contentItem as Loader)?.item as SheetPage)?.initialFocus ?? null
        if (chosen && chosen.visible && chosen.enabled) {
            chosen.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        const first = forms.contentItem.nextItemInFocusChain(true)
        if (first && forms.contains(first))
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            forms.contentItem.forceActiveFocus(Qt.OtherFocusReason)
    }

    // Whether an item lies inside the sheet.
    function contains(item) {
        for (let i = item; i; i = i.parent) {
            if (i === forms.contentItem)
                return true
        }
        return false
    }

    function pressDefault(event) {
        event.accepted = view.hasDefault
        if (view.hasDefault)
            view.pressDefault()
    }

    function follow() {
        if (forms.panel !== Library.Panel.none)
            forms.open()
        else if (forms.visible)
            forms.close()
    }
}
