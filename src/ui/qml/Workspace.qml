pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Fusion.impl
import QtQuick.Layouts
import Lanthorn

// The window's content: the sidebar, the task column under its toolbar and notice banner,
// the detail column, the sheet, and the commands the menu bar shows.
FocusScope {
    id: workspace
    objectName: "workspace"

    implicitWidth: 1110
    implicitHeight: 764

    // Commands, shared by the menu bar and their shortcuts.
    property alias settingsCommand: settingsCommand
    property alias refreshCommand: refreshCommand
    property alias searchCommand: searchCommand
    property alias inspectorCommand: inspectorCommand
    property alias sidebarCommand: sidebarCommand
    property alias guideCommand: guideCommand
    // The sheet presented from Library.sheet.
    property alias sheet: sheet
    // The detail column's content for the current entry.
    property alias detail: detail

    Action {
        id: settingsCommand
        objectName: "settingsCommand"
        text: Shell.face.settingsCommand
        shortcut: Shell.settingsShortcut
        enabled: Shell.face.settingsEnabled
        onTriggered: Shell.openSettings()
    }
    Action {
        id: refreshCommand
        objectName: "refreshCommand"
        text: Shell.face.refreshCommand
        shortcut: Shell.refreshShortcut
        enabled: Shell.face.refreshCommandEnabled
        onTriggered: Shell.refreshNow()
    }
    Action {
        id: searchCommand
        objectName: "searchCommand"
        text: Shell.face.searchCommand
        onTriggered: Shell.search()
    }
    Action {
        id: inspectorCommand
        objectName: "inspectorCommand"
        text: Shell.face.inspectorCommand
        onTriggered: Shell.toggleInspector()
    }
    // These two still work while a sheet is open, which blocks every window shortcut.
    Shortcut {
        sequence: Shell.searchShortcut
        context: Qt.ApplicationShortcut
        onActivated: searchCommand.trigger()
    }
    Shortcut {
        sequence: Shell.inspectorShortcut
        context: Qt.ApplicationShortcut
        onActivated: inspectorCommand.trigger()
    }
    // F1, the help key, opens the guide as its menu command does.
    Shortcut {
        sequence: "F1"
        enabled: guideCommand.enabled
        onActivated: guideCommand.trigger()
    }
    Action {
        id: sidebarCommand
        objectName: "sidebarCommand"
        text: Shell.face.sidebarCommand
        shortcut: Shell.sidebarShortcut
        onTriggered: Shell.toggleSidebar()
    }
    Action {
        id: guideCommand
        objectName: "guideCommand"
        text: Shell.face.guideCommand
        shortcut: Shell.guideShortcut
        enabled: Shell.face.guideEnabled
        onTriggered: Shell.openGuide()
    }

    // Every change of the model's focus toggle moves the keyboard focus to the search field.
    Connections {
        target: Library
        function onFocusChanged() {
            searchField.forceActiveFocus(Qt.ShortcutFocusReason)
        }
    }

    // The toolbar spans the task and detail columns, as a window toolbar does, so its items
    // keep their room however narrow the task column gets. It lies over the two columns,
    // which leave its height free at their top; it comes before them so that a screen reader
    // and Tab reach it first, as they do a window's toolbar.
    ToolBar {
        id: toolbar
        objectName: "toolbar"
        // Out of reach behind a sheet, for assistive technology as for the pointer.
        AccessibleStates.inert: sheet.visible
        z: 1
        x: taskColumn.x
        width: workspace.width - x

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            spacing: 6

            // Brings back a hidden sidebar (the menu command does the same).
            ToolButton {
                objectName: "sidebarButton"
                visible: !Library.sidebarVisible
                text: Shell.face.sidebarCommand
                icon.source: Glyphs.url("sidebar.left", Colors.primary)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                ToolTip.visible: hovered
                ToolTip.text: text
                ToolTip.delay: 600
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: Shell.toggleSidebar()
                onClicked: Shell.toggleSidebar()
            }

            // The title keeps its width while the search field gives way first.
            ColumnLayout {
                id: titles
                Layout.fillWidth: true
                Layout.minimumWidth: Math.min(titles.implicitWidth, 160)
                spacing: 0
                // Text, not Label: a Label reports itself as plain text whatever
                // role it is given.
                Text {
                    textFormat: Text.PlainText
                    objectName: "heading"
                    Layout.fillWidth: true
                    text: Shell.heading
                    color: Colors.primary
                    font.pixelSize: Style.headline
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
                Label {
                    textFormat: Text.PlainText
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: Shell.face.subtitle
                    font.pixelSize: Style.caption
                    color: Colors.secondary
                    elide: Text.ElideRight
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
            }

            ToolButton {
                id: orderingButton
                objectName: "orderingButton"
                text: Shell.face.sortTitle
                icon.source: Glyphs.url("arrow.up.arrow.down", Colors.primary)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                // Not over the menu it opens.
                ToolTip.visible: hovered && !orderingMenu.visible
                ToolTip.text: text
                ToolTip.delay: 600
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: orderingMenu.popup(orderingButton, 0, orderingButton.height)
                onClicked: orderingMenu.popup(orderingButton, 0, orderingButton.height)

                LazyMenu {
                    id: orderingMenu
                    objectName: "orderingMenu"
                    title: Shell.face.sortTitle

                    // The choices are made as the menu first opens, not with the window.
                    property bool made: false
                    onAboutToShow: {
                        made = true
                        orderingMenu.fit()
                    }

                    Instantiator {
                        active: orderingMenu.made
                        model: Shell.orderingTitles
                        onObjectAdded: (index, object) => orderingMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => orderingMenu.removeItem(object)
                        delegate: MenuItem {
                            id: choice
                            required property int index
                            required property string modelData
                            text: modelData
                            checkable: true
                            // No submenu: the style's arrow is never built.
                            arrow: null
                            checked: Shell.sortIndex === index
                            // One of the orderings holds at a time: drawn as a choice among
                            // several, not as a box to tick.
                            indicator: RadioIndicator {
                                x: choice.leftPadding
                                y: choice.topPadding + (choice.availableHeight - height) / 2
                                control: choice
                            }
                            Accessible.name: text
                            Accessible.ignored: !visible
                            Accessible.onPressAction: {
                                Shell.sortIndex = index
                                orderingMenu.dismiss()
                            }
                            onTriggered: {
                                Shell.sortIndex = index
                                // A click on the ticked ordering would untick it; it stays.
                                checked = Qt.binding(() => Shell.sortIndex === index)
                            }
                        }
                    }
                }
            }

            ToolButton {
                id: refreshButton
                objectName: "refreshButton"
                visible: Shell.face.refreshVisible
                enabled: Shell.face.refreshEnabled
                text: Shell.face.refreshTitle
                icon.source: Glyphs.url("arrow.clockwise", Colors.primary)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                ToolTip.visible: hovered
                ToolTip.text: Shell.face.refreshToolTip
                ToolTip.delay: 600
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.description: Shell.face.refreshToolTip
                Accessible.onPressAction: Shell.refreshNow()
                onClicked: Shell.refreshNow()
            }

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.preferredWidth: 200
                Layout.minimumWidth: 120
                placeholderText: Shell.face.searchPlaceholder
                text: Library.query
                selectByMouse: true
                font.pixelSize: Style.body
                Accessible.role: Accessible.EditableText
                Accessible.name: placeholderText
                Accessible.ignored: !visible
                rightPadding: clearSearch.visible ? clearSearch.width + 4 : leftPadding
                onTextEdited: Library.query = text
                // Escape first clears what was typed, then leaves the field for the list.
                Keys.onEscapePressed: {
                    if (Library.query !== "")
                        Library.query = ""
                    else
                        jobListHolder.forceActiveFocus()
                }

                ToolButton {
                    id: clearSearch
                    objectName: "clearSearch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: height
                    height: parent.height - 4
                    visible: Library.query !== ""
                    flat: true
                    focusPolicy: Qt.NoFocus
                    text: Shell.face.clearSearchTitle
                    icon.source: Glyphs.url("xmark", Colors.secondary)
                    icon.width: 10
                    icon.height: 10
                    display: AbstractButton.IconOnly
                    Accessible.name: text
                    Accessible.ignored: !visible
                    Accessible.onPressAction: Library.query = ""
                    onClicked: Library.query = ""
                }
            }

            ToolSeparator {}

            ToolButton {
                id: inspectorButton
                objectName: "inspectorButton"
                text: Shell.face.inspectorTitle
                checkable: true
                checked: Library.viewInspector
                icon.source: Glyphs.url("sidebar.right", Colors.primary)
                icon.width: 16
                icon.height: 16
                display: AbstractButton.IconOnly
                ToolTip.visible: hovered
                ToolTip.text: text
                ToolTip.delay: 600
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: Shell.toggleInspector()
                onClicked: Shell.toggleInspector()
            }
        }
    }

    SplitView {
        id: split
        anchors.fill: parent
        orientation: Qt.Horizontal
        AccessibleStates.inert: sheet.visible

        SideMenu {
            id: sideMenu
            visible: Library.sidebarVisible
            SplitView.minimumWidth: 168
            SplitView.preferredWidth: 192
            SplitView.maximumWidth: 264
        }

        ColumnLayout {
            id: taskColumn
            objectName: "taskColumn"
            SplitView.fillWidth: true
            SplitView.minimumWidth: 300
            spacing: 0

            // Room for the toolbar above.
            Item {
                Layout.fillWidth: true
                implicitHeight: toolbar.height
            }

            ColumnLayout {
                id: banner
                objectName: "banner"
                Layout.fillWidth: true
                visible: Shell.face.bannerVisible
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 12
                    spacing: 8

                    Glyph {
                        Layout.alignment: Qt.AlignTop
                        symbol: "exclamationmark.triangle"
                        size: 15
                        color: Colors.orange
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "bannerText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: Shell.face.bannerText
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.callout
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                    TextLink {
                        objectName: "bannerFiles"
                        Layout.alignment: Qt.AlignTop
                        visible: Shell.face.bannerShowsFiles
                        text: Shell.face.showFilesTitle
                        fontSize: Style.callout
                        onClicked: Shell.showRefused()
                    }
                    ToolButton {
                        objectName: "bannerClose"
                        Layout.alignment: Qt.AlignTop
                        visible: Shell.face.bannerClosable
                        flat: true
                        text: Shell.face.closeBannerTitle
                        icon.source: Glyphs.url("xmark", Colors.secondary)
                        icon.width: 12
                        icon.height: 12
                        display: AbstractButton.IconOnly
                        Accessible.name: text
                        Accessible.ignored: !visible
                        Accessible.onPressAction: Shell.closeMessage()
                        onClicked: Shell.closeMessage()
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: workspace.palette.mid
                    opacity: 0.5
                }
            }

            // The list's identity is the heading: a new page or project builds a new list.
            FocusScope {
                id: jobListHolder
                Layout.fillWidth: true
                Layout.fillHeight: true

                Repeater {
                    model: [Shell.heading]
                    delegate: JobList {
                        width: jobListHolder.width
                        height: jobListHolder.height
                        focus: true
                        // A list made anew while the old one had the keyboard takes it over.
                        Component.onCompleted: {
                            const now = workspace.Window.activeFocusItem
                            if (jobListHolder.activeFocus || now === null
                                    || now === workspace.Window.contentItem)
                                forceActiveFocus(Qt.OtherFocusReason)
                        }
                    }
                }
            }
        }

        Pane {
            id: inspector
            objectName: "inspector"
            // Stays while it slides out, so it leaves as it came.
            visible: Library.viewInspector || fade.running
            padding: 0
            SplitView.minimumWidth: 296
            // Never wider than the list it describes: at the smallest window the two share
            // what the sidebar and the split handles leave.
            SplitView.preferredWidth: Math.max(296, Math.min(346, Math.floor(
                (split.width - (sideMenu.visible ? sideMenu.width : 0) - 8) / 2)))
            SplitView.maximumWidth: 450

            // The column slides in and out; a user who asks for less motion gets it at once.
            Item {
                id: inspectorContent
                width: parent.width
                y: toolbar.height
                height: parent.height - toolbar.height
                x: Library.viewInspector ? 0 : 40
                opacity: Library.viewInspector ? 1 : 0
                Behavior on x {
                    enabled: !Shell.reduceMotion
                    NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
                }
                Behavior on opacity {
                    enabled: !Shell.reduceMotion
                    NumberAnimation { id: fade; duration: 200; easing.type: Easing.OutCubic }
                }

                Detail {
                    id: detail
                    anchors.fill: parent
                    visible: Shell.face.hasCurrent
                    row: Shell.face.currentId
                }

                ColumnLayout {
                    objectName: "noSelection"
                    anchors.centerIn: parent
                    visible: !Shell.face.hasCurrent
                    spacing: 8
                    Glyph {
                        Layout.alignment: Qt.AlignHCenter
                        symbol: "sidebar.right"
                        size: 36
                        color: Colors.secondary
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "noSelectionTitle"
                        Layout.alignment: Qt.AlignHCenter
                        text: Shell.face.noSelection
                        font.pixelSize: Style.title3
                        font.weight: Font.DemiBold
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                }
            }
        }
    }

    // Where a screen reader hears what happened: a status object whose name is the latest
    // announcement. Outside the parts a sheet puts out of reach, so it is heard over a sheet.
    Item {
        objectName: "announcer"
        width: 1
        height: 1
        Accessible.role: Accessible.StatusBar
        Accessible.name: Shell.announcement
    }

    Forms {
        id: sheet
        panel: Library.sheet
        fallbackFocus: jobListHolder
    }

    Component.onCompleted: Library.start()
}
