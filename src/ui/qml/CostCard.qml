import QtQuick
import QtQuick.Layouts
import Lanthorn

// The three figures of the running cost on a faint ink card: CPU, resident memory, tokens.
Rectangle {
    id: card

    required property detailFace face

    implicitHeight: meters.implicitHeight + 20
    radius: 12
    color: Qt.rgba(Colors.ink.r, Colors.ink.g, Colors.ink.b, 0.067)

    RowLayout {
        id: meters
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 0

        Meter {
            objectName: "cpuMeter"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: card.face.cpuTitle
            figure: card.face.cpuText
        }
        Hairline {
            vertical: true
            Layout.preferredHeight: 30
        }
        Meter {
            objectName: "memoryMeter"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: card.face.memoryTitle
            figure: card.face.memoryText
        }
        Hairline {
            vertical: true
            Layout.preferredHeight: 30
        }
        Meter {
            objectName: "tokenMeter"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            title: card.face.tokenTitle
            figure: card.face.tokenText
        }
    }
}
