import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A sheet's panel: its parts scroll inside the window when they do not fit it, and the button
// row below them stays in sight. The keyboard focus is kept scrolled into view.
ColumnLayout {
    id: page

    /// What the sheet is called, for the intro and for a screen reader.
    property string title
    /// Where the keyboard starts when the sheet opens; the first control when none is named.
    property Item initialFocus: null
    default property alias parts: parts.data
    property alias buttons: buttonRow.data

    ScrollView {
        id: scroller
        objectName: "sheetScroller"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: parts.implicitHeight
        Layout.minimumHeight: Math.min(parts.implicitHeight, 60)
        contentWidth: availableWidth
        contentHeight: parts.implicitHeight
        clip: true
        // Shown whenever there is more to see, not only while scrolling.
        ScrollBar.vertical.policy: scroller.contentHeight > scroller.height + 0.5
                                   ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        // Clear of the scroll bar, which is drawn over the content's edge.
        ColumnLayout {
            id: parts
            width: scroller.availableWidth
                   - (scroller.ScrollBar.vertical.policy === ScrollBar.AlwaysOn
                      ? scroller.ScrollBar.vertical.width + 6 : 0)
            spacing: page.spacing
        }
    }

    RowLayout {
        id: buttonRow
        objectName: "buttonRow"
        Layout.fillWidth: true
        spacing: 8
    }

    Connections {
        target: page.Window
        function onActiveFocusItemChanged() {
            page.reveal(page.Window.activeFocusItem)
        }
    }

    function reveal(item) {
        let inside = false
        for (let i = item; i && !inside; i = i.parent)
            inside = i === parts
        if (!inside)
            return
        const flick = scroller.contentItem
        const top = item.mapToItem(parts, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = top
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(top + item.height - flick.height, parts.implicitHeight - flick.height)
    }
}
