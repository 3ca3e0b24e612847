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
        text: "粘贴只含 project、purpose、effect 的 JSON 文本，填好后请亲自核对。登记不能执行命令。"
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        TextField {
            objectName: "pasteField"
            Layout.fillWidth: true
            placeholderText: "粘贴登记信息"
            text: editor.raw
            selectByMouse: true
            font.pixelSize: Style.body
            Accessible.name: placeholderText
            Accessible.ignored: !visible
            onTextEdited: editor.raw = text
        }
        SheetButton {
            objectName: "pasteButton"
            text: "填入"
            enabled: editor.canPaste
            onClicked: editor.paste()
        }
    }
}
