import QtQuick
import QtQuick.Dialogs

// The daily-file panel. It keeps no history of its own; away from macOS the Qt Quick panel is
// used even where a desktop offers one, as those keep lists of recent files.
FileDialog {
    fileMode: FileDialog.OpenFile
    // The dialogs module's type description leaves "options" out.
    options: Qt.platform.os === "osx" ? 0 : FileDialog.DontUseNativeDialog // qmllint disable
}
