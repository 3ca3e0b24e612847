// Not "pragma ComponentBehavior: Bound": Qt 6.4's ListView cannot create a bound section
// delegate ("Component is not ready") and would show no headers.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The task list: one list view over every row, titled by section, and what it says when
// nothing is left to show. Only the rows in sight are built, however long the list. The
// window creates it afresh whenever the heading changes.
FocusScope {
    id: jobs
    objectName: "jobList"

    readonly property TaskList tasks: Shell.tasks
    readonly property Menu rowMenu: rowMenu

    Accessible.role: Accessible.List
    Accessible.name: Shell.heading
    Accessible.ignored: !visible

    ListView {
        id: lines
        objectName: "lines"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        focus: true
        activeFocusOnTab: true
        topMargin: 6
        bottomMargin: 10
        model: jobs.tasks.rows
        // The selection lives in the model: the arrows pick rows rather than move the view's own.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        function step(delta: int) {
            jobs.tasks.pick(jobs.tasks.neighbour(delta))
            if (jobs.tasks.currentRow >= 0)
                positionViewAtIndex(jobs.tasks.currentRow, ListView.Contain)
        }

        // The current row is kept in sight however it became current (at the start, from a
        // notification or the search) and wherever a new reading or ordering moves it; after
        // the view has laid the change out, or it would reveal where the row used to be.
        function reveal() {
            if (jobs.tasks.currentRow >= 0 && jobs.tasks.currentRow < count)
                positionViewAtIndex(jobs.tasks.currentRow, ListView.Contain)
        }
        Timer {
            id: revealing
            interval: 0
            onTriggered: lines.reveal()
        }
        Connections {
            target: jobs.tasks
            function onCurrentChanged() {
                revealing.restart()
            }
        }
        Connections {
            target: jobs.tasks.rows
            function onModelReset() {
                revealing.restart()
            }
        }
        Component.onCompleted: revealing.restart()

        Keys.onUpPressed: lines.step(-1)
        Keys.onDownPressed: lines.step(1)
        // The context menu key and Shift+F10 open the row menu for the current row.
        Keys.onPressed: event => {
            const menuKey = event.key === Qt.Key_Menu
                || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)
            if (!menuKey || jobs.tasks.currentRow < 0)
                return
            event.accepted = true
            const row = lines.itemAtIndex(jobs.tasks.currentRow)
            rowMenu.entryId = Library.selected
            if (row)
                rowMenu.popup(row, 24, row.height / 2)
            else
                rowMenu.popup()
        }

        section.property: "sectionKey"
        section.criteria: ViewSection.FullString
        section.delegate: SectionTitle {
            id: sectionHead

            objectName: "sectionHeader"
            // The content item, as wide as the view.
            width: parent ? parent.width : 0
            topPadding: 10
            bottomPadding: 4
            leftPadding: 12
            text: Shell.tasks.sectionTitle(sectionHead.section)
        }

        delegate: Line {
            width: ListView.view.width
            onPicked: id => jobs.tasks.pick(id)
            onMenuRequested: id => {
                rowMenu.entryId = id
                rowMenu.popup()
            }
        }
    }

    RowMenu {
        id: rowMenu
        objectName: "rowMenu"
        tasks: jobs.tasks
    }

    ColumnLayout {
        objectName: "progress"
        anchors.centerIn: parent
        visible: jobs.tasks.progressVisible
        spacing: 8

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: parent.visible
            implicitWidth: 28
            implicitHeight: 28
            Accessible.ignored: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "progressLabel"
            Layout.alignment: Qt.AlignHCenter
            text: jobs.tasks.progressText
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }

    ColumnLayout {
        objectName: "emptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 320)
        visible: jobs.tasks.emptyVisible
        spacing: 6

        Glyph {
            Layout.alignment: Qt.AlignHCenter
            symbol: jobs.tasks.empty.icon
            size: 36
            color: Colors.secondary
        }
        Label {
            textFormat: Text.PlainText
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: jobs.tasks.empty.title
            font.pixelSize: Style.title3
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        Label {
            textFormat: Text.PlainText
            objectName: "emptyDescription"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: jobs.tasks.empty.description
            font.pixelSize: Style.callout
            color: Colors.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }
}
