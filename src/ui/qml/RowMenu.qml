pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Lanthorn

// The menu of a task row: show its detail, edit its registration. One serves the whole list.
LazyMenu {
    id: rowMenu

    required property TaskList tasks
    property string entryId

    // Plain commands: the style's submenu arrow and check mark are never built.
    items: [
        Component {
            MenuItem {
                objectName: "showDetail"
                arrow: null
                indicator: null
                text: rowMenu.tasks.showDetailTitle
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: {
                    rowMenu.tasks.pick(rowMenu.entryId)
                    rowMenu.dismiss()
                }
                onTriggered: rowMenu.tasks.pick(rowMenu.entryId)
            }
        },
        Component {
            MenuItem {
                objectName: "editEntry"
                arrow: null
                indicator: null
                text: rowMenu.tasks.editTitle
                visible: rowMenu.tasks.canEdit
                height: visible ? implicitHeight : 0
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: {
                    rowMenu.dismiss()
                    rowMenu.tasks.edit(rowMenu.entryId)
                }
                onTriggered: rowMenu.tasks.edit(rowMenu.entryId)
            }
        }
    ]
}
