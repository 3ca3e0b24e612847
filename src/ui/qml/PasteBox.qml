import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The registration editor's paste box: a JSON text from an assistant fills project, purpose
// and effect of the draft, which the user then checks by eye.
ColumnLayout {
    id: paste
    objectName: "pasteBox"

    spacing: 6

    EditorView {
        id: editor
        library: Library
    }

    Note {
        Layout.fillWidth: true
        Layout.topMargin: 6
        text: editor.face.pasteNote
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        TextField {
            id: pasteField
            objectName: "pasteField"
            Layout.fillWidth: true
            placeholderText: editor.face.pastePlaceholder
            text: editor.raw
            selectByMouse: true
            font.pixelSize: Style.body
            Accessible.name: placeholderText
            Accessible.ignored: !visible
            onTextEdited: editor.raw = text
        }
        SheetButton {
            objectName: "pasteButton"
            text: editor.face.pasteButton
            enabled: editor.face.canPaste
            onClicked: {
                const hadKeyboard = activeFocus
                editor.paste()
                // A paste that took empties the field, and the button it leaves disabled
                // drops the keyboard; it goes back to the field, so that the next Tab goes on
                // to what follows the button instead of starting the form over.
                if (hadKeyboard && !enabled)
                    pasteField.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }
}
