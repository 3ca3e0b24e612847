import QtQuick
import QtQuick.Controls
import Lanthorn

// The window's content.
Item {
    id: workspace

    Label {
        anchors.centerIn: parent
        text: Library.heading
    }

    Component.onCompleted: Library.start()
}
