import QtQuick
import QtQuick.Layouts
import Lanthorn

// The top of the detail pane: the entry's badge, its title (wrapping, selectable) and the
// line of source and state.
RowLayout {
    id: head

    required property detailFace face

    spacing: 11

    Mark {
        Layout.alignment: Qt.AlignVCenter
        symbol: head.face.icon
        size: 30
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 4

        TextEdit {
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: head.face.title
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Fonts.of(Style.title3, Font.DemiBold)
            color: Colors.primary
            selectionColor: Colors.ink
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.ignored: !visible
        }
        Text {
            textFormat: Text.PlainText
            objectName: "detailSubtitle"
            Layout.fillWidth: true
            text: head.face.subtitle
            wrapMode: Text.Wrap
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }
}
