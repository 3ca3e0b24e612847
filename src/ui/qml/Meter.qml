import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// One figure of the cost card: a caption over the figure, which shrinks to 66 % before it
// would leave its share of the card, with the whole figure as its tooltip. (Not a property
// called "value": Qt Quick would then report every change as a value change of a meter that
// has no value to read.)
Item {
    id: meter

    required property string title
    required property string figure

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth + 6
    Accessible.role: Accessible.StaticText
    Accessible.name: meter.title + "：" + meter.figure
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
            text: meter.figure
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
            ToolTip.text: meter.figure
            ToolTip.delay: 600
        }
    }
}
