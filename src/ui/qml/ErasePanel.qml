import QtQuick
import QtQuick.Layouts
import Lanthorn

// The erase confirmation. It has no default button, so Return never erases; Escape cancels.
SheetPage {
    id: erase
    objectName: "erasePanel"

    spacing: view.spacing
    title: "清除登记并停止读取？"

    FormsView {
        id: view
    }

    FormsIntro {
        Layout.fillWidth: true
        title: erase.title
        description: "将删除此应用保存的全部项目说明和文件检查规则，清除本机读取偏好并回到演示。不会删除任何文件、会话或后台任务。此操作不可撤销。"
    }
    buttons: [
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: "取消"
            onClicked: view.cancel()
        },
        SheetButton {
            objectName: "confirmErase"
            destructive: true
            text: "清除登记"
            onClicked: view.erase()
        }
    ]
}
