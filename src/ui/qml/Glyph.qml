import QtQuick
import Lanthorn

// A symbol by its name, drawn in one colour, size × size points.
Item {
    id: glyph

    required property string symbol
    property color color: Colors.primary
    property real size: 16

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.fill: parent
        sourceSize.width: Math.ceil(glyph.size * 2)
        sourceSize.height: Math.ceil(glyph.size * 2)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        // A hidden symbol is not drawn, so not made either.
        source: glyph.visible ? Glyphs.url(glyph.symbol, glyph.color) : ""
    }
}
