import QtQuick
import QtQuick.Layouts
import Lanthorn

// The top of every sheet: its title, and a description that wraps to every line it needs.
ColumnLayout {
    id: intro

    required property string title
    required property string description

    spacing: 7

    Text {
        textFormat: Text.PlainText
        objectName: "formsTitle"
        Layout.fillWidth: true
        text: intro.title
        wrapMode: Text.Wrap
        font.pixelSize: Style.title2
        font.weight: Font.DemiBold
        color: Colors.primary
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }
    Note {
        objectName: "formsDescription"
        Layout.fillWidth: true
        text: intro.description
        font.pixelSize: Style.body
    }
}
