import QtQuick
import QtQuick.Layouts
import Lanthorn

// A symbol followed by one line of text that wraps when it must.
RowLayout {
    id: line

    required property string symbol
    required property string text

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible

    Glyph {
        Layout.alignment: Qt.AlignTop
        symbol: line.symbol
        size: Style.body + 2
        color: Colors.ink
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: line.text
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.primary
        Accessible.ignored: true
    }
}
