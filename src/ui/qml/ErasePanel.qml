import QtQuick
import QtQuick.Layouts
import Lanthorn

// The erase confirmation. It has no default button, so Return never erases; Escape cancels.
SheetPage {
    id: erase
    objectName: "erasePanel"

    spacing: view.spacing
    title: view.face.eraseTitle

    FormsView {
        id: view
        library: Library
    }

    FormsIntro {
        Layout.fillWidth: true
        title: erase.title
        description: view.face.eraseIntro
    }
    buttons: [
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: view.face.cancelTitle
            onClicked: view.cancel()
        },
        SheetButton {
            objectName: "confirmErase"
            destructive: true
            text: view.face.eraseConfirm
            onClicked: view.erase()
        }
    ]
}
