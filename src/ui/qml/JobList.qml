pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The task list: one titled section per group, one Line per entry, and what it says when
// nothing is left to show. The window creates it afresh whenever the heading changes.
FocusScope {
    id: jobs
    objectName: "jobList"

    readonly property TaskList tasks: Shell.tasks

    Accessible.role: Accessible.List
    Accessible.name: Shell.heading

    Keys.onUpPressed: jobs.tasks.pick(jobs.tasks.neighbour(-1))
    Keys.onDownPressed: jobs.tasks.pick(jobs.tasks.neighbour(1))

    ListView {
        id: sections
        objectName: "sections"
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        focus: true
        activeFocusOnTab: true
        topMargin: 6
        bottomMargin: 10
        model: jobs.tasks
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Column {
            id: section

            required property string title
            required property TaskRows rows

            width: ListView.view.width

            Label {
                objectName: "sectionHeader"
                width: parent.width
                topPadding: 10
                bottomPadding: 4
                leftPadding: 12
                text: section.title
                font.pixelSize: Style.caption
                font.weight: Font.DemiBold
                color: Colors.secondary
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: section.title
            }

            Repeater {
                model: section.rows

                delegate: Line {
                    width: section.width
                    canEdit: jobs.tasks.canEdit
                    onPicked: id => jobs.tasks.pick(id)
                    onEditRequested: id => jobs.tasks.edit(id)
                }
            }
        }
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
            objectName: "progressLabel"
            Layout.alignment: Qt.AlignHCenter
            text: jobs.tasks.progressText
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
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
            symbol: jobs.tasks.emptyIcon
            size: 36
            color: Colors.secondary
        }
        Label {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: jobs.tasks.emptyTitle
            font.pixelSize: Style.title3
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Label {
            objectName: "emptyDescription"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            text: jobs.tasks.emptyDescription
            font.pixelSize: Style.callout
            color: Colors.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
