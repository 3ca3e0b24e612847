import QtQuick
import QtQuick.Controls
import Lanthorn

// Every sheet of the application: one modal frame 510 points wide whose height fits the
// panel the model names. Switching panels replaces the content in place; however the sheet
// goes away, the model is told, which resets the editor's scratch fields.
Popup {
    id: forms
    objectName: "forms"

    required property int panel

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 510
    padding: 24
    closePolicy: Popup.NoAutoClose
    visible: false

    FormsView {
        id: view
    }

    contentItem: Loader {
        objectName: "formsContent"
        focus: true
        sourceComponent: {
            switch (view.panel) {
            case "access":
                return accessPanel
            case "guide":
                return guidePanel
            case "erase":
                return erasePanel
            case "edit":
                return editPanel
            }
            return null
        }
    }

    Component {
        id: accessPanel
        AccessPanel {}
    }
    Component {
        id: guidePanel
        GuidePanel {}
    }
    Component {
        id: erasePanel
        ErasePanel {}
    }
    Component {
        id: editPanel
        EditPanel {}
    }

    // The keyboard roles of the panel's buttons. They live here, with the frame, rather than in
    // the panels, which come and go with every switch.
    Shortcut {
        sequence: "Return"
        enabled: forms.opened && view.hasDefault
        onActivated: view.pressDefault()
    }
    Shortcut {
        sequence: "Escape"
        enabled: forms.opened && view.hasCancel
        onActivated: view.pressCancel()
    }

    onPanelChanged: forms.follow()
    Component.onCompleted: forms.follow()
    // However the sheet went away, the model is told (it resets the editor once the action
    // that closed the sheet is over).
    onClosed: Shell.dismissSheet()

    function follow() {
        if (Shell.sheetOpen)
            forms.open()
        else if (forms.visible)
            forms.close()
    }
}
