pragma Singleton
import QtQuick

// Text sizes of the views (points of the product's text styles, as pixels here). Whole pixels
// only: a font's pixel size is an integer, and a compiled binding cuts a fraction off where
// the interpreter rounds it, so 10.5 drew the caption at 10 or 11 depending on how the view
// was loaded.
QtObject {
    readonly property real body: 13
    readonly property real callout: 12
    readonly property real caption: 11
    readonly property real caption2: 10
    readonly property real headline: 13
    readonly property real title3: 15
    readonly property real title2: 17
}
