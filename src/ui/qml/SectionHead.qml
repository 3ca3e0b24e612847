import QtQuick
import QtQuick.Layouts
import Lanthorn

// The head of one detail section: its symbol in ink, then the title in the headline font.
RowLayout {
    id: head

    required property string title
    required property string symbol

    spacing: 6

    Glyph {
        symbol: head.symbol
        size: Style.headline
        color: Colors.ink
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: head.title
        font.pixelSize: Style.headline
        font.weight: Font.DemiBold
        color: Colors.primary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }
}
