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
        shortcut: "Ctrl+Q"
        onTriggered: tasks.close()
    }

    menuBar: MenuBar {
        Menu {
            title: "文件"
            CommandItem { action: content.settingsCommand; shortcut: Shell.settingsShortcut }
            MenuSeparator {}
            CommandItem { action: quitCommand; shortcut: "Ctrl+Q" }
        }
        Menu {
            title: "显示"
            CommandItem { action: content.sidebarCommand; shortcut: Shell.sidebarShortcut }
            MenuSeparator {}
            CommandItem { action: content.refreshCommand; shortcut: Shell.refreshShortcut }
            CommandItem { action: content.searchCommand; shortcut: Shell.searchShortcut }
            CommandItem { action: content.inspectorCommand; shortcut: Shell.inspectorShortcut }
        }
        Menu {
            title: "帮助"
            CommandItem { action: content.guideCommand; shortcut: Shell.guideShortcut }
        }
    }

    Workspace {
        id: content
        anchors.fill: parent
        focus: true
    }
}
