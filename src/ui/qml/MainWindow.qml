pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Lanthorn

// The one window of the application; closing it quits.
ApplicationWindow {
    id: tasks
    objectName: "tasks"
    title: Shell.face.windowTitle
    width: 1110
    height: 764
    minimumWidth: 840
    minimumHeight: 540
    visible: true

    // Every control, sheet and menu draws from the one palette the program decides.
    Component.onCompleted: Colors.dress(tasks)

    Action {
        id: quitCommand
        text: Shell.face.quitTitle
        shortcut: "Ctrl+Q"
        onTriggered: tasks.close()
    }

    // F10, or Alt alone off the Mac, takes the keyboard to the menu bar with its first title
    // lit, as desktop menu bars do.
    function enterMenuBar() {
        menus.forceActiveFocus(Qt.MenuBarFocusReason)
        Shell.stepMenuBar(menus)
    }
    Shortcut {
        sequence: "F10"
        onActivated: tasks.enterMenuBar()
    }
    AltTap {
        window: tasks
        onTapped: tasks.enterMenuBar()
    }

    menuBar: MenuBar {
        id: menus
        objectName: "menuBar"
        AccessibleStates.inert: content.sheet.visible

        // Each title opens its menu when pressed through the accessibility interface too.
        delegate: MenuBarItem {
            id: title
            Accessible.role: Accessible.MenuItem
            Accessible.name: title.text
            Accessible.ignored: !visible
            Accessible.onPressAction: title.triggered()

            // A menu closed with Escape while the pointer rests on its title leaves the bar
            // believing a menu is shown: hovering another title would open that one and the
            // click on it close it again. Pressing the title once more tells the bar it is shut.
            property bool closingByTitle: false
            onTriggered: title.closingByTitle = title.menu !== null && title.menu.visible
            Connections {
                target: title.menu
                function onClosed() {
                    const byTitle = title.closingByTitle
                    title.closingByTitle = false
                    if (byTitle || !title.highlighted || !title.hovered)
                        return
                    const keeper = title.Window.activeFocusItem
                    title.triggered()
                    if (keeper)
                        keeper.forceActiveFocus()
                }
            }
        }

        LazyMenu {
            title: Shell.face.fileMenu
            items: [
                Component {
                    CommandItem { action: content.settingsCommand; shortcut: Shell.settingsShortcut }
                },
                Component {
                    MenuSeparator {}
                },
                Component {
                    CommandItem { action: quitCommand; shortcut: "Ctrl+Q" }
                }
            ]
        }
        LazyMenu {
            title: Shell.face.viewMenu
            items: [
                Component {
                    CommandItem { action: content.sidebarCommand; shortcut: Shell.sidebarShortcut }
                },
                Component {
                    MenuSeparator {}
                },
                Component {
                    CommandItem { action: content.refreshCommand; shortcut: Shell.refreshShortcut }
                },
                Component {
                    CommandItem { action: content.searchCommand; shortcut: Shell.searchShortcut }
                },
                Component {
                    CommandItem {
                        action: content.inspectorCommand
                        shortcut: Shell.inspectorShortcut
                    }
                }
            ]
        }
        LazyMenu {
            title: Shell.face.helpMenu
            items: [
                Component {
                    CommandItem { action: content.guideCommand; shortcut: Shell.guideShortcut }
                }
            ]
        }
    }

    Workspace {
        id: content
        anchors.fill: parent
        focus: true
    }
}
