import QtQuick
import QtQuick.Controls
import Lanthorn

// A button drawn as a link: ink text without a bezel, underlined under the pointer.
AbstractButton {
    id: link

    property real fontSize: Style.body

    hoverEnabled: true
    padding: 2
    font.pixelSize: fontSize
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: link.clicked()

    contentItem: Text {
        textFormat: Text.PlainText
        text: link.text
        font.pixelSize: link.fontSize
        font.underline: link.hovered || link.visualFocus
        color: link.enabled ? Colors.ink : Colors.secondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Accessible.ignored: true
    }
    background: FocusRing {
        shown: link.visualFocus
        radius: 4
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
