import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Lanthorn

// One row of the task list: the entry's mark, title, status sign and text, cost line, and
// source with schedule. One accessibility element that speaks all of it. Plain items drawn
// as the style draws a list row: the list builds one per row in sight, and a style control
// with its labels costs several times as much to make.
Item {
    id: line

    required property string entryId
    required property string title
    required property string symbol
    required property string sign
    required property string statusLine
    required property string shortCost
    required property string detail
    required property string spoken
    required property bool selected

    signal picked(string id)
    signal menuRequested(string id)

    readonly property bool highlighted: selected
    readonly property bool down: press.pressed

    // The selected row holds the keyboard focus inside the list, so that a screen reader
    // follows the arrows from row to row.
    focus: selected
    implicitWidth: content.implicitWidth + 2 * (4 + 8)
    implicitHeight: content.implicitHeight + 2 * 9

    Accessible.role: Accessible.ListItem
    Accessible.name: spoken
    Accessible.ignored: !visible
    Accessible.selectable: true
    Accessible.selected: selected
    AccessibleStates.selected: selected
    Accessible.onPressAction: line.picked(line.entryId)

    // The style's list row: pressed, selected or plain.
    Rectangle {
        anchors.fill: parent
        color: line.down ? Fusion.buttonColor(line.palette, false, true, true)
                         : line.highlighted ? Fusion.highlight(line.palette) : line.palette.base
    }

    MouseArea {
        id: press
        anchors.fill: parent
        onClicked: {
            // A click takes the keyboard from wherever it was (the search field), so that the
            // arrows move on from this row.
            if (line.ListView.view)
                line.ListView.view.forceActiveFocus(Qt.MouseFocusReason)
            line.picked(line.entryId)
        }
        // One menu serves every row (the list's), so a row costs no menu of its own.
        onPressAndHold: line.menuRequested(line.entryId)
    }

    // Takes the right button away from the row, which would otherwise count it as a click and
    // select the row under the menu.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: line.menuRequested(line.entryId)
    }

    FocusRing {
        anchors.fill: parent
        anchors.margins: 1
        z: 1
        shown: line.highlighted && line.ListView.view !== null && line.ListView.view.activeFocus
        overSelection: true
    }

    readonly property color ink: line.highlighted ? Colors.onSelection : Colors.ink
    readonly property color ordinary: line.highlighted ? Colors.onSelection : Colors.primary
    readonly property color faint: line.highlighted ? Colors.onSelection : Colors.secondary

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 4 + 8
        anchors.rightMargin: 4 + 8
        anchors.topMargin: 9
        anchors.bottomMargin: 9
        spacing: 12

        Mark {
            objectName: "mark"
            symbol: line.symbol
            size: 22
            emphasised: line.highlighted
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                Text {
                    textFormat: Text.PlainText
                    objectName: "lineTitle"
                    Accessible.ignored: true
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: line.title
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.pixelSize: Style.body
                    font.weight: Font.DemiBold
                    color: line.ordinary
                }
                Glyph {
                    objectName: "attentionSign"
                    visible: line.sign === "attention"
                    symbol: "exclamationmark.triangle.fill"
                    size: 12
                    color: line.highlighted ? Colors.onSelection : Colors.orange
                }
                Rectangle {
                    objectName: "stateDot"
                    visible: line.sign !== "attention"
                    implicitWidth: 6
                    implicitHeight: 6
                    radius: 3
                    color: line.highlighted ? Colors.onSelection
                                            : line.sign === "faint" ? Colors.secondary : Colors.ink
                    opacity: line.sign === "faint" && !line.highlighted ? 0.45 : 1
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "lineStatus"
                    Accessible.ignored: true
                    text: line.statusLine
                    font.pixelSize: Style.callout
                    maximumLineCount: 1
                    wrapMode: Text.NoWrap
                    color: line.ordinary
                    Layout.preferredWidth: implicitWidth
                    Layout.minimumWidth: implicitWidth
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "lineCost"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: line.shortCost
                font.pixelSize: Style.callout
                font.family: Fonts.figureFamily
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Math.ceil(Style.callout * 0.9)
                elide: Text.ElideRight
                maximumLineCount: 1
                color: line.ordinary
            }

            Text {
                textFormat: Text.PlainText
                objectName: "lineDetail"
                Accessible.ignored: true
                Layout.fillWidth: true
                text: line.detail
                font.pixelSize: Style.caption
                elide: Text.ElideRight
                maximumLineCount: 1
                color: line.faint
            }
        }
    }
}
