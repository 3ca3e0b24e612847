import QtQuick
import Lanthorn

// The square badge of one entry: its symbol centred in size + 8 points, ink, or primary on
// an emphasised (selected) background. Screen readers skip it; the text beside it speaks.
Item {
    id: mark

    required property string symbol
    property real size: 22
    property bool emphasised: false

    implicitWidth: size + 8
    implicitHeight: size + 8
    width: implicitWidth
    height: implicitHeight
    Accessible.ignored: true

    Glyph {
        anchors.centerIn: parent
        symbol: mark.symbol
        size: mark.size
        color: mark.emphasised ? Colors.onSelection : Colors.ink
    }
}
