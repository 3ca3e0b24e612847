import QtQuick
import QtQuick.Layouts
import Lanthorn

// Titled blocks of outside lines, one under the other: each block's title, a caption under it,
// then its lines in a fixed-width face, selectable and copyable, or the one line that says why
// there are none. The view that reads the blocks is declared inside it.
ColumnLayout {
    id: list

    /// The blocks to show (a reading view's `blocks`).
    property LineBlockRows blocks

    spacing: 12

    Repeater {
        objectName: "lineBlocks"
        model: list.blocks
        delegate: ColumnLayout {
            id: block
            objectName: "lineBlock"

            required property string title
            required property string caption
            required property string notice
            required property string text
            required property string spoken

            Layout.fillWidth: true
            spacing: 3

            Text {
                textFormat: Text.PlainText
                objectName: "lineBlockTitle"
                Layout.fillWidth: true
                text: block.title
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Style.callout
                font.weight: Fonts.mediumWeight
                color: Colors.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                textFormat: Text.PlainText
                objectName: "lineBlockCaption"
                Layout.fillWidth: true
                visible: block.caption !== ""
                text: block.caption
                font.pixelSize: Style.caption
                font.family: Fonts.figureFamily
                color: Colors.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
            Text {
                textFormat: Text.PlainText
                objectName: "lineBlockNotice"
                Layout.fillWidth: true
                visible: block.notice !== ""
                text: block.notice
                wrapMode: Text.Wrap
                font.pixelSize: Style.callout
                color: Colors.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
            Rectangle {
                Layout.fillWidth: true
                visible: block.notice === ""
                implicitHeight: lines.implicitHeight + 12
                radius: 8
                color: Qt.rgba(Colors.ink.r, Colors.ink.g, Colors.ink.b, 0.067)

                TextEdit {
                    id: lines
                    objectName: "lineBlockLines"
                    x: 8
                    y: 6
                    width: parent.width - 16
                    text: block.notice === "" ? block.text : ""
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    selectByKeyboard: true
                    persistentSelection: true
                    activeFocusOnTab: true
                    // Log lines have no spaces to wrap at often enough.
                    wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                    font.family: Fonts.fixedFamily
                    font.pixelSize: Style.caption
                    color: Colors.primary
                    selectionColor: Colors.ink
                    selectedTextColor: Colors.onInk
                    Accessible.role: Accessible.StaticText
                    Accessible.name: block.spoken
                    Accessible.ignored: !parent.visible

                    FocusRing {
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: 6
                        shown: lines.activeFocus
                    }
                }
            }
        }
    }
}
