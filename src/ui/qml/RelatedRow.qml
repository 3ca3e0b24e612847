import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// Another entry of the same project: its title and effect, its state and a chevron. The
// whole row is one button that shows that entry.
AbstractButton {
    id: related

    required property string entryId
    required property string title
    required property string subtitle
    required property string stateWord
    required property string spoken
    required property DetailView view

    hoverEnabled: true
    topPadding: 4
    bottomPadding: 4
    Accessible.role: Accessible.Button
    Accessible.name: spoken
    Accessible.ignored: !visible
    Accessible.onPressAction: related.view.show(related.entryId)
    onClicked: related.view.show(related.entryId)

    background: Rectangle {
        radius: 6
        color: Qt.rgba(Colors.primary.r, Colors.primary.g, Colors.primary.b,
                       related.hovered ? 0.06 : 0)
    }
    contentItem: RowLayout {
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: related.title
                elide: Text.ElideMiddle
                maximumLineCount: 1
                font.pixelSize: Style.body
                color: Colors.primary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: related.subtitle
                elide: Text.ElideRight
                font.pixelSize: Style.caption
                color: Colors.secondary
                Accessible.ignored: true
            }
        }
        Text {
            textFormat: Text.PlainText
            text: related.stateWord
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.ignored: true
        }
        Glyph {
            symbol: "chevron.right"
            size: Style.caption2
            color: Colors.secondary
        }
    }
}
