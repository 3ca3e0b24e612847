import QtQuick

// A divider: one faint line across the width (or, when vertical, the height) it is given.
Rectangle {
    id: line

    property bool vertical: false

    implicitWidth: vertical ? 1 : 0
    implicitHeight: vertical ? 0 : 1
    color: palette.mid
    opacity: 0.5
    Accessible.ignored: true
}
