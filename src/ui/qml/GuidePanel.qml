import QtQuick
import QtQuick.Layouts
import Lanthorn

// The guide: what the application covers and keeps, and the way to erase what it stored.
SheetPage {
    id: guide
    objectName: "guidePanel"

    spacing: view.spacing
    title: "晓灯簿 · 免费预览版"

    FormsView {
        id: view
    }

    FormsIntro {
        Layout.fillWidth: true
        title: guide.title
        description: "先选一项任务，核对它的代价和结果。把可能重复触发的任务登记在同一个项目，再逐项检查。"
    }
    Text {
        Layout.fillWidth: true
        text: "范围与隐私"
        font.pixelSize: Style.headline
        font.weight: Font.DemiBold
        color: Colors.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }
    Repeater {
        model: [
            "仅读取当前用户的 LaunchAgents 和本地 Codex 计划。没有找到不代表任务不存在。无法覆盖系统守护进程、云任务、其他账号、全部终端和远程机器。",
            "前台约每 30 秒刷新，⌘R 立即核对。应用本身不调用模型，不发送清单，不创建登录项。退出后停止检查，已有任务继续按原规则运行。",
            "项目、用途和文件路径保存在本地偏好设置里。只将修改时间当作线索。CPU 和 RSS 取本机主进程快照，短进程可能错过。Token 与套餐、信用额度和实际费用分开核对。"
        ]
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
            text: "清除本地登记…"
            onClicked: view.askErase()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "settingsButton"
            text: "读取设置…"
            onClicked: view.configure()
        },
        SheetButton {
            objectName: "doneButton"
            isDefault: true
            text: "完成"
            onClicked: view.done()
        }
    ]
}
