import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// A menu command with its shortcut written the platform's way on the right.
MenuItem {
    id: command

    property string shortcut

    Accessible.name: text
    Accessible.ignored: !visible
    // What a click does: the command runs and the menu closes.
    Accessible.onPressAction: {
        if (command.action)
            command.action.trigger()
        command.menu?.dismiss()
    }

    // A command has no submenu and no tick: the style's arrow and check mark are never built.
    arrow: null
    indicator: null

    contentItem: RowLayout {
        spacing: 24
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            leftPadding: 6
            text: command.text
            color: command.highlighted ? command.palette.highlightedText
                                       : command.enabled ? command.palette.text : command.palette.mid
        }
        Label {
            textFormat: Text.PlainText
            visible: command.shortcut !== ""
            rightPadding: 6
            text: Shell.shortcutText(command.shortcut)
            // Quieter than the command, as readable.
            color: command.highlighted ? command.palette.highlightedText : Colors.secondary
        }
    }
}
