import QtQuick
import Lanthorn

// A list's section header, announced as a heading. A Text rather than a Label, which reports
// itself as plain text whatever role it is given. The list creates a header after the first
// row of its section; the header moves in front of that row so that it is read first.
Text {
    textFormat: Text.PlainText
    id: head

    required property string section

    font.pixelSize: Style.caption
    font.weight: Font.DemiBold
    color: Colors.secondary
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
    Accessible.ignored: !visible

    // Once the list has placed the rows, not in the middle of placing them.
    Timer {
        id: settle
        interval: 0
        onTriggered: head.readFirst()
    }
    Component.onCompleted: settle.restart()
    onYChanged: settle.restart()
    onHeightChanged: settle.restart()

    // The first row of the section is the nearest one at or below the header.
    function readFirst() {
        if (!head.parent || !head.visible)
            return
        const top = head.y - 0.5
        let first = null
        const children = head.parent.children
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (c === head || c.objectName === head.objectName || c.y < top)
                continue
            if (first === null || c.y < first.y)
                first = c
        }
        if (first !== null)
            Shell.readBefore(head, first)
    }
}
