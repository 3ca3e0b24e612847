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
    // lit, as desktop menu bars do; Escape there gives it back to where it was.
    property Item beforeMenuBar: null
    function enterMenuBar() {
        if (!menus.activeFocus)
            tasks.beforeMenuBar = tasks.activeFocusItem
        menus.forceActiveFocus(Qt.MenuBarFocusReason)
        Shell.stepMenuBar(menus)
    }
    function leaveMenuBar() {
        const back = tasks.beforeMenuBar
        tasks.beforeMenuBar = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.MenuBarFocusReason)
        else
            content.forceActiveFocus(Qt.MenuBarFocusReason)
    }
    function menuTitleLit() {
        for (let i = 0; i < menus.count; ++i) {
            const title = menus.itemAt(i) as MenuBarItem
            if (title && title.highlighted)
                return true
        }
        return false
    }
    function menuOpen() {
        for (let i = 0; i < menus.count; ++i) {
            const title = menus.itemAt(i) as MenuBarItem
            if (title && title.menu && title.menu.visible)
                return true
        }
        return false
    }
    // A sheet opened from a menu gives the keyboard back, when it closes, to where it was
    // before the menu bar took it. This runs after the sheet's own handler, which was
    // connected when the sheet was made, and corrects what that one noted.
    Connections {
        target: content.sheet
        function onAboutToShow() {
            if (tasks.beforeMenuBar && (menus.activeFocus || tasks.menuOpen()))
                content.sheet.returnFocus = tasks.beforeMenuBar
        }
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
        // Escape on a lit title: the bar lets the keyboard go, to nothing at all. With no title
        // lit (a menu was closed with Escape) it would keep it.
        Keys.onEscapePressed: event => {
            event.accepted = !tasks.menuTitleLit()
            if (event.accepted)
                tasks.leaveMenuBar()
        }
        onActiveFocusChanged: {
            const now = tasks.activeFocusItem
            if (activeFocus || !tasks.beforeMenuBar)
                return
            if (now === null || now === tasks.contentItem)
                tasks.leaveMenuBar()
            else if (!tasks.menuOpen())
                tasks.beforeMenuBar = null
        }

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
