import QtQuick
import QtQuick.Layouts
import Lanthorn

// The guide: what the application covers and keeps, and the way to erase what it stored.
SheetPage {
    id: guide
    objectName: "guidePanel"

    spacing: view.spacing
    title: view.face.guideTitle
    // Not on the way to erasing: the guide is read, then closed.
    initialFocus: doneButton

    FormsView {
        id: view
        library: Library
    }

    FormsIntro {
        Layout.fillWidth: true
        title: guide.title
        description: view.face.guideIntro
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: view.face.guideScopeTitle
        font.pixelSize: Style.headline
        font.weight: Font.DemiBold
        color: Colors.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }
    Repeater {
        model: view.face.guideNotes
        delegate: Note {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            font.pixelSize: Style.body
            color: Colors.primary
        }
    }
    Hairline {
        Layout.fillWidth: true
    }
    buttons: [
        SheetButton {
            objectName: "eraseButton"
            text: view.face.eraseLink
            onClicked: view.askErase()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "settingsButton"
            text: view.face.settingsLink
            onClicked: view.configure()
        },
        SheetButton {
            id: doneButton
            objectName: "doneButton"
            isDefault: true
            text: view.face.doneTitle
            onClicked: view.done()
        }
    ]
}
