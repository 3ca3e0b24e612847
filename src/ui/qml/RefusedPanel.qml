import QtQuick
import QtQuick.Layouts
import Lanthorn

// The definition files the reading left out, each with its reason, as text to select and copy.
SheetPage {
    id: refused
    objectName: "refusedPanel"

    spacing: view.spacing
    title: "未读入的启动项"

    FormsView {
        id: view
    }

    FormsIntro {
        Layout.fillWidth: true
        title: refused.title
        description: "这些文件没有列入清单。晓灯簿只读取，不会改动它们。"
    }
    TextEdit {
        objectName: "refusedList"
        Layout.fillWidth: true
        text: view.refusedText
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
            text: "完成"
            onClicked: view.done()
        }
    ]
}
