import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// Reading settings: what reading this Mac means, the token-count switch, and the buttons
// that start, change or stop reading. The switch changes the model at once; only the
// confirming button stores it, and cancelling forgets it.
SheetPage {
    id: access
    objectName: "accessPanel"

    spacing: view.spacing
    title: view.face.accessTitle

    FormsView {
        id: view
        library: Library
    }

    FormsIntro {
        Layout.fillWidth: true
        title: access.title
        description: view.face.accessIntro
    }
    SymbolLine {
        Layout.fillWidth: true
        symbol: "text.badge.checkmark"
        text: view.face.accessNames
    }
    TextEdit {
        objectName: "accessFolders"
        Layout.fillWidth: true
        text: view.face.accessFolders
        readOnly: true
        selectByMouse: true
        font.family: Fonts.fixedFamily
        font.pixelSize: Style.callout
        color: Colors.secondary
        selectionColor: Colors.ink
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    SymbolLine {
        Layout.fillWidth: true
        symbol: "cpu"
        text: view.face.accessSampling
    }
    Hairline {
        Layout.fillWidth: true
    }
    Switch {
        id: usage
        objectName: "usageToggle"
        Layout.fillWidth: true
        text: view.face.usageTitle
        checked: view.showUsage
        // A click leaves the keyboard where it was, so Return still confirms the sheet.
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: view.showUsage = !view.showUsage
        onToggled: view.showUsage = checked
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: view.face.usageNote
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    // Alerts and starting at login act at once: they are stored when switched.
    Switch {
        objectName: "alertsToggle"
        Layout.fillWidth: true
        text: AlertControl.switchTitle
        checked: AlertControl.enabled
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: AlertControl.enabled = !AlertControl.enabled
        onToggled: AlertControl.enabled = checked
    }
    Text {
        objectName: "alertsNote"
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: AlertControl.switchNote
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    // A snooze from the status icon or a notification is seen, and ended, here.
    RowLayout {
        objectName: "snoozeRow"
        visible: AlertControl.snoozeNote.length > 0
        Layout.fillWidth: true
        spacing: 8

        Text {
            objectName: "snoozeNote"
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: AlertControl.snoozeNote
            wrapMode: Text.Wrap
            font.pixelSize: Style.body
            color: Colors.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
        SheetButton {
            objectName: "resumeButton"
            text: AlertControl.resumeTitle
            onClicked: AlertControl.resume()
        }
    }
    Switch {
        objectName: "quietToggle"
        visible: AlertControl.enabled
        Layout.fillWidth: true
        text: AlertControl.quietTitle
        checked: AlertControl.quietHours
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text + "，" + AlertControl.quietNote
        Accessible.ignored: !visible
        Accessible.onPressAction: AlertControl.quietHours = !AlertControl.quietHours
        onToggled: AlertControl.quietHours = checked
    }
    // 从 22 时 00 分 到 08 时 00 分: stored at each choice, as the switches are.
    RowLayout {
        id: quietRange
        objectName: "quietRange"
        visible: AlertControl.enabled && AlertControl.quietHours
        Layout.fillWidth: true
        spacing: 8

        Text {
            textFormat: Text.PlainText
            text: AlertControl.quietFromLabel
            font.pixelSize: Style.body
            color: Colors.primary
            Accessible.ignored: true
        }
        SheetPicker {
            objectName: "quietFromHour"
            sheet: view
            model: AlertControl.hourChoices
            currentIndex: Math.floor(AlertControl.quietFrom / 60)
            implicitContentWidthPolicy: ComboBox.WidestText
            // As wide as its widest choice: the style's wider default leaves no room for four.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            focusPolicy: Qt.TabFocus
            font.pixelSize: Style.body
            Accessible.name: AlertControl.quietPickerName(false, false)
            Accessible.ignored: !quietRange.visible
            onActivated: index => AlertControl.setQuietFrom(index, AlertControl.quietFrom % 60)
        }
        SheetPicker {
            objectName: "quietFromMinute"
            sheet: view
            model: AlertControl.minuteChoices
            currentIndex: AlertControl.quietFrom % 60
            implicitContentWidthPolicy: ComboBox.WidestText
            // As wide as its widest choice: the style's wider default leaves no room for four.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            focusPolicy: Qt.TabFocus
            font.pixelSize: Style.body
            Accessible.name: AlertControl.quietPickerName(false, true)
            Accessible.ignored: !quietRange.visible
            onActivated: index => AlertControl.setQuietFrom(Math.floor(AlertControl.quietFrom / 60), index)
        }
        Text {
            textFormat: Text.PlainText
            text: AlertControl.quietToLabel
            font.pixelSize: Style.body
            color: Colors.primary
            Accessible.ignored: true
        }
        SheetPicker {
            objectName: "quietToHour"
            sheet: view
            model: AlertControl.hourChoices
            currentIndex: Math.floor(AlertControl.quietTo / 60)
            implicitContentWidthPolicy: ComboBox.WidestText
            // As wide as its widest choice: the style's wider default leaves no room for four.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            focusPolicy: Qt.TabFocus
            font.pixelSize: Style.body
            Accessible.name: AlertControl.quietPickerName(true, false)
            Accessible.ignored: !quietRange.visible
            onActivated: index => AlertControl.setQuietTo(index, AlertControl.quietTo % 60)
        }
        SheetPicker {
            objectName: "quietToMinute"
            sheet: view
            model: AlertControl.minuteChoices
            currentIndex: AlertControl.quietTo % 60
            implicitContentWidthPolicy: ComboBox.WidestText
            // As wide as its widest choice: the style's wider default leaves no room for four.
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            focusPolicy: Qt.TabFocus
            font.pixelSize: Style.body
            Accessible.name: AlertControl.quietPickerName(true, true)
            Accessible.ignored: !quietRange.visible
            onActivated: index => AlertControl.setQuietTo(Math.floor(AlertControl.quietTo / 60), index)
        }
        Item {
            Layout.fillWidth: true
        }
    }
    Text {
        objectName: "quietRangeNote"
        visible: quietRange.visible && text.length > 0
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: AlertControl.quietRangeNote
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.orange
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    Switch {
        objectName: "dailyToggle"
        visible: AlertControl.enabled
        Layout.fillWidth: true
        text: AlertControl.dailyTitle
        checked: AlertControl.dailyReminder
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: AlertControl.dailyReminder = !AlertControl.dailyReminder
        onToggled: AlertControl.dailyReminder = checked
    }
    Switch {
        objectName: "loginToggle"
        Layout.fillWidth: true
        text: AlertControl.loginTitle
        checked: AlertControl.startAtLogin
        focusPolicy: Qt.TabFocus
        font.pixelSize: Style.body
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: AlertControl.startAtLogin = !AlertControl.startAtLogin
        onToggled: AlertControl.startAtLogin = checked
    }
    Text {
        objectName: "loginNote"
        visible: text.length > 0
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: AlertControl.loginNote
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.secondary
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }
    buttons: [
        SheetButton {
            objectName: "stopButton"
            visible: view.face.showsStop
            text: view.face.stopTitle
            onClicked: view.tryDemo()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: view.face.cancelTitle
            onClicked: view.cancelAccess()
        },
        SheetButton {
            objectName: "confirmButton"
            isDefault: true
            text: view.face.confirmTitle
            onClicked: view.turnReadingOn()
        }
    ]
}
