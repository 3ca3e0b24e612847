import QtQuick
import QtQuick.Layouts
import Lanthorn

// A label and its value on one baseline: the label secondary, the value trailing when it
// wraps and selectable for copying.
RowLayout {
    id: pair

    required property string label
    required property string value
    // Figures (times, counts, numbers) take the face whose digits are all one width.
    property bool figures: false

    spacing: 12

    Text {
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignTop | Qt.AlignLeft
        text: pair.label
        font.pixelSize: Style.body
        color: Colors.secondary
        Accessible.ignored: true
    }
    TextEdit {
        objectName: "pairValue"
        Layout.fillWidth: true
        Layout.minimumWidth: 4
        Layout.alignment: Qt.AlignTop
        // No layout for a value that is not shown.
        text: pair.visible ? pair.value : ""
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignRight
        font.pixelSize: Style.body
        Binding on font.family {
            when: pair.figures
            value: Fonts.figureFamily
        }
        color: Colors.primary
        selectionColor: Colors.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: pair.label + "：" + pair.value
        Accessible.ignored: !visible
    }
}
