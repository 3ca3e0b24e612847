import QtQuick
import QtQuick.Layouts
import Lanthorn

// The definition files the reading left out, each with its reason, as text to select and copy.
SheetPage {
    id: refused
    objectName: "refusedPanel"

    spacing: view.spacing
    title: view.face.refusedTitle

    FormsView {
        id: view
        library: Library
    }

    FormsIntro {
        Layout.fillWidth: true
        title: refused.title
        description: view.face.refusedIntro
    }
    TextEdit {
        objectName: "refusedList"
        Layout.fillWidth: true
        text: view.face.refusedText
        readOnly: true
        selectByMouse: true
        activeFocusOnTab: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Style.body
        color: Colors.primary
        selectionColor: Colors.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    buttons: [
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "doneButton"
            isDefault: true
            text: view.face.doneTitle
            onClicked: view.done()
        }
    ]
}
