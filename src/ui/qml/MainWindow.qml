import QtQuick
import QtQuick.Controls
import Lanthorn

// The one window of the application; closing it quits.
ApplicationWindow {
    id: tasks
    objectName: "tasks"
    title: "晓灯簿"
    width: 1110
    height: 764
    minimumWidth: 840
    minimumHeight: 540
    visible: true

    Action {
        id: quitCommand
        text: "退出"
        shortcut: StandardKey.Quit
        onTriggered: tasks.close()
    }

    menuBar: MenuBar {
        Menu {
            title: "文件"
            MenuItem { action: content.settingsCommand; Accessible.name: text }
            MenuSeparator {}
            MenuItem { action: quitCommand; Accessible.name: text }
        }
        Menu {
            title: "显示"
            MenuItem { action: content.sidebarCommand; Accessible.name: text }
            MenuSeparator {}
            MenuItem { action: content.refreshCommand; Accessible.name: text }
            MenuItem { action: content.searchCommand; Accessible.name: text }
            MenuItem { action: content.inspectorCommand; Accessible.name: text }
        }
        Menu {
            title: "帮助"
            MenuItem { action: content.guideCommand; Accessible.name: text }
        }
    }

    Workspace {
        id: content
        anchors.fill: parent
        focus: true
    }
}
