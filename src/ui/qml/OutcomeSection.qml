import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The detail pane's file check: the deadline and its state, the file's name, what the check
// can tell, and in the demonstration the button that pretends the file changed.
ColumnLayout {
    id: outcome

    required property DetailView view

    spacing: 9

    SectionHead {
        Layout.fillWidth: true
        title: outcome.view.face.outcomeTitle
        symbol: "doc.text.magnifyingglass"
    }
    Pair {
        Layout.fillWidth: true
        label: outcome.view.face.deadline
        figures: true
        value: outcome.view.face.checkLabel
    }
    // One line cut in the middle; a click turns it into the whole name,
    // selectable for copying.
    Item {
        Layout.fillWidth: true
        implicitHeight: fileName.implicitHeight

        Text {
            textFormat: Text.PlainText
            id: fileName
            objectName: "outcomeFile"
            anchors.fill: parent
            visible: !fileCopy.activeFocus
            text: outcome.view.face.fileName
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: Style.body
            color: Colors.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible

            HoverHandler {
                id: fileHover
            }
            ToolTip.visible: fileHover.hovered && truncated
            ToolTip.text: text
        }
        TextInput {
            id: fileCopy
            objectName: "outcomeFileCopy"
            anchors.fill: parent
            text: outcome.view.face.fileName
            readOnly: true
            selectByMouse: true
            clip: true
            font.pixelSize: Style.body
            color: activeFocus ? Colors.primary : "transparent"
            selectionColor: Colors.ink
            selectedTextColor: Colors.onInk
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !activeFocus
        }
    }
    Note {
        Layout.fillWidth: true
        text: outcome.view.face.outcomeNote
    }
    Button {
        objectName: "simulateButton"
        visible: outcome.view.face.demo
        text: outcome.view.face.simulateTitle
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: outcome.view.toggleFile()
        onClicked: outcome.view.toggleFile()
    }
}
