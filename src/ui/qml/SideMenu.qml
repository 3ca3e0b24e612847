import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The sidebar: pages, projects and sources with their counts, and the footer that says
// whether the window shows demonstration data or this Mac.
Pane {
    id: side
    objectName: "sideMenu"
    padding: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: pages
            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            topMargin: 8
            bottomMargin: 8
            model: Shell.sidebar
            activeFocusOnTab: true
            keyNavigationEnabled: false
            Accessible.role: Accessible.List
            Accessible.name: Shell.sidebar.footer.listName
            Accessible.ignored: !visible

            Keys.onUpPressed: Shell.sidebar.step(-1)
            Keys.onDownPressed: Shell.sidebar.step(1)

            section.property: "section"
            section.delegate: SectionTitle {
                objectName: "sidebarSection"
                width: ListView.view.width
                height: section === "" ? 0 : implicitHeight
                visible: section !== ""
                topPadding: 12
                bottomPadding: 4
                leftPadding: 14
                text: section
                elide: Text.ElideNone
            }

            // Plain items rather than a style control with its labels: a row in sight costs
            // several times less to make, and looks the same.
            delegate: Item {
                id: row

                required property int index
                required property string title
                required property string symbol
                required property real iconOpacity
                required property string badge
                required property bool hasBadge
                required property sidebarChoice choice
                required property bool selected
                required property string spoken

                readonly property bool highlighted: selected
                readonly property bool hovered: pointer.containsMouse

                width: ListView.view.width
                // The highlighted row holds the keyboard focus inside the list, so that a
                // screen reader follows the arrows from row to row.
                focus: selected
                implicitWidth: content.implicitWidth + 2 * 14
                implicitHeight: Math.max(20, content.implicitHeight + 2 * 5)
                Accessible.role: Accessible.ListItem
                Accessible.name: spoken
                Accessible.ignored: !visible
                Accessible.selectable: true
                Accessible.selected: selected
                AccessibleStates.selected: selected
                Accessible.onPressAction: Shell.sidebar.pick(choice)

                Rectangle {
                    x: 6
                    width: row.width - 12
                    height: row.height
                    radius: 5
                    color: row.highlighted ? row.palette.highlight
                                           : row.hovered ? Qt.rgba(Colors.primary.r, Colors.primary.g, Colors.primary.b, 0.06)
                                                         : "transparent"

                    FocusRing {
                        anchors.fill: parent
                        radius: 5
                        shown: row.highlighted && row.ListView.view.activeFocus
                        overSelection: true
                    }
                }

                MouseArea {
                    id: pointer
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        row.ListView.view.forceActiveFocus(Qt.MouseFocusReason)
                        Shell.sidebar.pick(row.choice)
                    }
                }

                RowLayout {
                    id: content
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    anchors.topMargin: 5
                    anchors.bottomMargin: 5
                    spacing: 8

                    Glyph {
                        symbol: row.symbol
                        size: 15
                        color: row.highlighted ? Colors.onSelection : Colors.primary
                        opacity: row.highlighted ? 1 : row.iconOpacity
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "sidebarTitle"
                        Layout.fillWidth: true
                        Accessible.ignored: true
                        text: row.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: Style.body
                        color: row.highlighted ? Colors.onSelection : Colors.primary
                    }
                    Text {
                        textFormat: Text.PlainText
                        visible: row.hasBadge
                        text: row.badge
                        font.pixelSize: Style.callout
                        color: row.highlighted ? Colors.onSelection : Colors.secondary
                        Accessible.ignored: true
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: side.palette.mid
            opacity: 0.5
        }

        ColumnLayout {
            id: footer
            objectName: "sidebarFooter"
            Layout.fillWidth: true
            Layout.margins: 15
            spacing: 12

            Button {
                id: connectButton
                objectName: "connectButton"
                Layout.fillWidth: true
                visible: Shell.sidebar.footer.connectVisible
                text: Shell.sidebar.footer.connectTitle
                highlighted: true
                font.pixelSize: Style.body
                implicitHeight: 34
                palette.button: Colors.ink
                palette.buttonText: Colors.onInk
                palette.highlight: Colors.ink
                palette.highlightedText: Colors.onInk
                Accessible.name: text
                Accessible.ignored: !visible
                Accessible.onPressAction: Shell.sidebar.connectMac()
                onClicked: Shell.sidebar.connectMac()
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 9

                Glyph {
                    symbol: Shell.sidebar.footer.icon
                    size: 20
                    color: Colors.secondary
                }
                ColumnLayout {
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        objectName: "footerTitle"
                        text: Shell.sidebar.footer.title
                        font.pixelSize: Style.headline
                        font.weight: Font.DemiBold
                    }
                    Label {
                        textFormat: Text.PlainText
                        objectName: "footerDetail"
                        text: Shell.sidebar.footer.detail
                        font.pixelSize: Style.caption
                        color: Colors.secondary
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                ToolButton {
                    id: help
                    objectName: "helpButton"
                    flat: true
                    icon.source: Glyphs.url("questionmark.circle", Colors.secondary)
                    icon.color: Colors.secondary
                    icon.width: 18
                    icon.height: 18
                    display: AbstractButton.IconOnly
                    text: Shell.sidebar.footer.helpTitle
                    ToolTip.visible: hovered
                    ToolTip.text: Shell.sidebar.footer.helpDetail
                    ToolTip.delay: 600
                    Accessible.name: Shell.sidebar.footer.helpTitle
                    Accessible.ignored: !visible
                    Accessible.description: Shell.sidebar.footer.helpDetail
                    Accessible.onPressAction: Shell.sidebar.openGuide()
                    onClicked: Shell.sidebar.openGuide()
                }
            }
        }
    }
}
