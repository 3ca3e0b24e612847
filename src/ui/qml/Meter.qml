import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// One figure of the cost card: a caption over the value, which shrinks to 66 % before it
// would leave its share of the card, with the whole value as its tooltip.
Item {
    id: meter

    required property string title
    required property string value

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: title + "：" + value
    Accessible.ignored: !visible

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        spacing: 4

        Text {
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            text: meter.title
            font.pixelSize: Style.caption
            color: Colors.secondary
            Accessible.ignored: true
        }
        Text {
            textFormat: Text.PlainText
            id: figure
            objectName: "meterValue"
            Layout.fillWidth: true
            Layout.preferredHeight: 14 * 1.4
            text: meter.value
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            font.pixelSize: 14
            font.family: Fonts.figureFamily
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.floor(14 * 0.66)
            color: Colors.primary
            Accessible.ignored: true

            HoverHandler {
                id: hover
            }
            ToolTip.visible: hover.hovered
            ToolTip.text: meter.value
            ToolTip.delay: 600
        }
    }
}
