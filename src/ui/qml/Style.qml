pragma Singleton
import QtQuick

// Text sizes of the views (points of the product's text styles, as pixels here).
QtObject {
    readonly property real body: 13
    readonly property real callout: 12
    readonly property real caption: 10.5
    readonly property real caption2: 10
    readonly property real headline: 13
    readonly property real title3: 15
    readonly property real title2: 17
}
