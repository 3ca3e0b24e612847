import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// A header line that shows or hides the content below it. The whole line is the button; the
// chevron turns (at once when the user asks for less motion) and the hint says what a click
// does. A new row starts collapsed; its content is built only while it is expanded.
ColumnLayout {
    id: row

    required property string title
    /// Builds the content; called only while expanded.
    property Component content
    property bool reduceMotion: Shell.reduceMotion
    property bool increasedContrast: Shell.increasedContrast
    readonly property bool expanded: disclosure.expanded
    readonly property alias header: header
    /// The content while expanded, else null.
    readonly property alias contentItem: contentLoader.item

    spacing: 5

    DisclosureState {
        id: disclosure
        title: row.title
    }

    AbstractButton {
        id: header
        objectName: "disclosureHeader"
        Layout.fillWidth: true
        implicitHeight: Math.max(30, implicitContentHeight)
        hoverEnabled: true
        leftPadding: 6
        rightPadding: 6
        topPadding: 0
        bottomPadding: 0
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: row.title
        Accessible.ignored: !visible
        Accessible.description: disclosure.value
        Accessible.onPressAction: disclosure.toggle()
        AccessibleStates.expanded: disclosure.expanded
        ToolTip.visible: hovered
        ToolTip.text: disclosure.tooltip
        ToolTip.delay: 600
        onClicked: disclosure.toggle()

        background: Rectangle {
            objectName: "disclosureHighlight"
            radius: 7
            color: Qt.rgba(Colors.primary.r, Colors.primary.g, Colors.primary.b,
                           header.hovered ? 0.09 : 0)

            FocusRing {
                anchors.fill: parent
                radius: 7
                shown: header.visualFocus
            }
        }
        contentItem: RowLayout {
            spacing: 6

            Item {
                implicitWidth: 12
                implicitHeight: 12
                Glyph {
                    objectName: "disclosureChevron"
                    anchors.centerIn: parent
                    symbol: "chevron.right"
                    size: 10
                    color: Colors.primary
                    rotation: disclosure.angle
                    Behavior on rotation {
                        enabled: !row.reduceMotion
                        NumberAnimation {
                            duration: 140
                            easing.type: Easing.OutQuad
                        }
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "disclosureTitle"
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Style.callout
                font.weight: Fonts.mediumWeight
                color: Colors.primary
                Accessible.ignored: true
            }
            Text {
                textFormat: Text.PlainText
                objectName: "disclosureHint"
                // The flexible space between title and hint never drops below 6 points.
                Layout.leftMargin: 12
                text: disclosure.hint
                font.pixelSize: Style.callout
                color: row.increasedContrast ? Colors.primary : Colors.secondary
                Accessible.ignored: true
            }
        }
    }

    Loader {
        id: contentLoader
        objectName: "disclosureContent"
        Layout.fillWidth: true
        active: disclosure.expanded
        visible: active
        sourceComponent: row.content
    }
}
