import QtQuick
import Lanthorn

// A remark of the detail pane: callout, secondary, wrapping to every line it needs with 2
// points of extra line spacing.
Text {
    textFormat: Text.PlainText
    id: note

    font.pixelSize: Style.callout
    color: Colors.secondary
    wrapMode: Text.Wrap
    lineHeightMode: Text.FixedHeight
    lineHeight: metrics.lineSpacing + 2
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible

    FontMetrics {
        id: metrics
        font: note.font
    }
}
