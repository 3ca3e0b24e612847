import QtQuick
import QtQuick.Controls

// The one window of the application.
ApplicationWindow {
    id: tasks
    objectName: "tasks"
    title: "晓灯簿"
    width: 1110
    height: 764
    minimumWidth: 840
    minimumHeight: 540
    visible: true

    Workspace {
        anchors.fill: parent
    }
}
