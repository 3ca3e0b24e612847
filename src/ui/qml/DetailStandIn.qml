import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// Holds the detail column's place until the detail pane exists: the entry's title.
Pane {
    id: stand
    objectName: "detail"

    required property string row

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        Label {
            objectName: "detailTitle"
            Layout.fillWidth: true
            text: Shell.currentTitle
            font.pixelSize: Style.title2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
