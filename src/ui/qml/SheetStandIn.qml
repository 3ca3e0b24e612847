import QtQuick
import QtQuick.Controls
import Lanthorn

// Holds the sheets' place until they exist: a modal dialog shown while the model names a
// sheet. However it goes away (button, Escape, the model closing it) the model is told.
Dialog {
    id: sheet
    objectName: "sheet"

    required property int panel

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 420
    title: Shell.sheetName
    standardButtons: Dialog.Close
    closePolicy: Popup.CloseOnEscape
    visible: false

    Label {
        text: Shell.sheetName
    }

    onPanelChanged: sheet.follow()
    Component.onCompleted: sheet.follow()
    onClosed: Shell.dismissSheet()

    function follow() {
        if (Shell.sheetOpen)
            sheet.open()
        else if (sheet.visible)
            sheet.close()
    }
}
