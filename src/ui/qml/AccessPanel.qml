import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// Reading settings: what reading this Mac means, the token-count switch, and the buttons
// that start, change or stop reading. The switch changes the model at once; only the
// confirming button stores it, and cancelling forgets it.
SheetPage {
    id: access
    objectName: "accessPanel"

    spacing: view.spacing
    title: "查看我的 Mac"

    FormsView {
        id: view
    }

    FormsIntro {
        Layout.fillWidth: true
        title: access.title
        description: "只检查当前用户的启动项和本地 Codex 日程。不会运行脚本、改动计划或连接模型。"
    }
    SymbolLine {
        Layout.fillWidth: true
        symbol: "text.badge.checkmark"
        text: "读取两处配置的名称、触发规则和状态"
    }
    TextEdit {
        objectName: "accessFolders"
        Layout.fillWidth: true
        text: "~/Library/LaunchAgents\n~/.codex/automations"
        readOnly: true
        selectByMouse: true
        font.family: Fonts.fixedFamily
        font.pixelSize: Style.callout
        color: Colors.secondary
        selectionColor: Colors.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    SymbolLine {
        Layout.fillWidth: true
        symbol: "cpu"
        text: "采样已识别主进程的 CPU 和驻留内存"
    }
    Hairline {
        Layout.fillWidth: true
    }
    Switch {
        id: usage
        objectName: "usageToggle"
        Layout.fillWidth: true
        text: "读取 Codex 关联会话的 Token 计数"
        checked: view.showUsage
        // A click leaves the keyboard where it was, so Return still confirms the sheet.
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: view.showUsage = !view.showUsage
        onToggled: view.showUsage = checked
    }
    Text {
        Layout.fillWidth: true
        text: "可选。只查询本机数据库中的计划与会话标识、时间、归属标记和计数，不查询消息正文。最多列出近期 5 条记录。关闭后不再查询。"
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    buttons: [
        SheetButton {
            objectName: "stopButton"
            visible: view.showsStop
            text: "停止读取，回到演示"
            onClicked: view.tryDemo()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: "取消"
            onClicked: view.cancelAccess()
        },
        SheetButton {
            objectName: "confirmButton"
            isDefault: true
            text: view.confirmTitle
            onClicked: view.turnReadingOn()
        }
    ]
}
