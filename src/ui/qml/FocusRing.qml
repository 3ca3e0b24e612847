import QtQuick

// The frame that shows where the keyboard is, in the style's focus colour. Over a selected
// row, whose fill is that colour already, it is drawn darker so it still shows.
Rectangle {
    id: ring
    objectName: "focusRing"

    property bool shown: false
    property bool overSelection: false

    visible: shown
    color: "transparent"
    radius: 6
    border.width: 2
    border.color: overSelection ? Qt.darker(ring.palette.highlight, 1.7) : ring.palette.highlight
}
