import QtQuick
import QtQuick.Layouts
import Lanthorn

// One run record: its day and time, a bar as long as its share of the largest count (the
// latest drawn strongly), and the count.
RowLayout {
    id: record

    required property string day
    required property real fraction
    required property bool strong
    required property string count
    required property string flag

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: flag === "" ? day + "，" + count : day + "，" + count + "，" + flag
    Accessible.ignored: !visible

    Text {
        textFormat: Text.PlainText
        objectName: "recordDay"
        text: record.day
        font.pixelSize: Style.caption
        font.family: Fonts.figureFamily
        color: Colors.secondary
        Accessible.ignored: true
    }
    Item {
        id: track
        objectName: "recordTrack"
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        implicitHeight: 6

        Rectangle {
            objectName: "recordBar"
            width: track.width * record.fraction
            height: 6
            radius: 3
            color: Colors.ink
            opacity: record.strong ? 0.9 : 0.32
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "recordFlag"
        visible: record.flag !== ""
        text: record.flag
        font.pixelSize: Style.caption
        color: Colors.orange
        Accessible.ignored: true
    }
    Text {
        textFormat: Text.PlainText
        objectName: "recordCount"
        Layout.minimumWidth: 55
        horizontalAlignment: Text.AlignRight
        text: record.count
        font.pixelSize: Style.caption
        font.family: Fonts.figureFamily
        color: Colors.primary
        Accessible.ignored: true
    }
}
