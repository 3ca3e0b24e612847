import QtQuick
import QtQuick.Controls
import Lanthorn

// A sheet's push button. The default one (Return) is drawn prominently; a destructive one
// in red text.
Button {
    id: button

    property bool isDefault: false
    property bool destructive: false

    highlighted: isDefault
    focusPolicy: Qt.TabFocus
    font.pixelSize: Style.body
    palette.button: isDefault ? Colors.ink : system.button
    palette.highlight: Colors.ink
    palette.highlightedText: Colors.onInk
    palette.buttonText: !enabled ? Colors.secondary : isDefault ? Colors.onInk : destructive ? Colors.destructive : Colors.primary
    Accessible.name: text
    Accessible.ignored: !visible
    Accessible.onPressAction: button.clicked()

    SystemPalette {
        id: system
    }

    // The style marks the keyboard with an outline in the selection colour, which on the
    // prominent button (drawn in that colour) cannot be seen; a ring just outside shows on all.
    FocusRing {
        anchors.fill: parent
        anchors.margins: -3
        radius: 5
        shown: button.visualFocus
    }
}
