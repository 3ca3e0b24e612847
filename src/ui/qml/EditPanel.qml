import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The registration editor: project, effect and purpose, the token threshold for Codex, the
// pasted registration, and the daily file with its deadline. Every field edits the model's
// working copy; only "确认并保存" and "移除登记" reach the store.
SheetPage {
    id: edit
    objectName: "editPanel"

    spacing: view.spacing
    title: editor.face.panelTitle

    FormsView {
        id: view
        library: Library
    }

    EditorView {
        id: editor
        library: Library
    }

    FormsIntro {
        Layout.fillWidth: true
        title: edit.title
        description: editor.face.title
    }

    ColumnLayout {
        objectName: "editForm"
        Layout.fillWidth: true
        visible: editor.face.showsForm
        spacing: edit.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextField {
                objectName: "projectField"
                Layout.fillWidth: true
                placeholderText: editor.face.projectPlaceholder
                text: editor.project
                selectByMouse: true
                font.pixelSize: Style.body
                Accessible.name: placeholderText
                Accessible.ignored: !visible
                onTextEdited: editor.project = text
            }
            ComboBox {
                objectName: "projectsMenu"
                visible: editor.face.showsProjectMenu
                model: editor.face.projects
                currentIndex: -1
                displayText: editor.face.projectMenu
                implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                font.pixelSize: Style.body
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: editor.face.projectMenu
                Accessible.ignored: !visible
                onActivated: index => {
                    editor.chooseProject(textAt(index))
                    currentIndex = -1
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "effectLabel"
                text: editor.face.effectLabel
                font.pixelSize: Style.body
                color: Colors.primary
                // The picker carries the same name.
                Accessible.ignored: true
            }
            SheetPicker {
                objectName: "effectPicker"
                sheet: view
                model: editor.effects
                currentIndex: editor.face.effectIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: editor.face.effectLabel
                Accessible.ignored: !visible
                onActivated: index => editor.chooseEffect(index)
            }
        }

        TextField {
            objectName: "purposeField"
            Layout.fillWidth: true
            placeholderText: editor.face.purposePlaceholder
            text: editor.purpose
            selectByMouse: true
            font.pixelSize: Style.body
            Accessible.name: placeholderText
            Accessible.ignored: !visible
            onTextEdited: editor.purpose = text
        }

        // Only while alerts are on; stored with the registration.
        Switch {
            objectName: "taskAlertsToggle"
            visible: AlertControl.enabled
            text: AlertControl.taskTitle
            checked: AlertControl.taskAlerts
            focusPolicy: Qt.TabFocus
            font.pixelSize: Style.body
            Accessible.name: text
            Accessible.ignored: !visible
            Accessible.onPressAction: AlertControl.taskAlerts = !AlertControl.taskAlerts
            onToggled: AlertControl.taskAlerts = checked
        }

        ColumnLayout {
            objectName: "thresholdRow"
            Layout.fillWidth: true
            visible: editor.face.showsThreshold
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    textFormat: Text.PlainText
                    text: editor.face.thresholdLabel
                    font.pixelSize: Style.body
                    color: Colors.primary
                    Accessible.ignored: true
                }
                TextField {
                    objectName: "limitField"
                    Layout.preferredWidth: 134
                    placeholderText: editor.face.thresholdPlaceholder
                    text: editor.limit
                    selectByMouse: true
                    font.pixelSize: Style.body
                    Accessible.name: editor.face.thresholdLabel
                    Accessible.ignored: !visible
                    Accessible.description: placeholderText
                    onTextEdited: editor.limit = text
                }
                // The note wraps to the width the row leaves it, which changes as the sheet's
                // scroll bar comes and goes. Its new height is handed on only once the layouts'
                // pass is over: Qt Quick's nested layouts lose a size change made during the
                // pass that caused it, and the form kept a line's height it never showed.
                Item {
                    id: thresholdNoteBox
                    Layout.fillWidth: true
                    Component.onCompleted: noteHeightLater.triggered()

                    Timer {
                        id: noteHeightLater
                        interval: 0
                        onTriggered: thresholdNoteBox.implicitHeight = thresholdNote.implicitHeight
                    }

                    Text {
                        id: thresholdNote
                        objectName: "thresholdNote"
                        width: parent.width
                        textFormat: Text.PlainText
                        text: editor.face.thresholdNote
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.caption
                        color: Colors.secondary
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.ignored: !visible
                        onImplicitHeightChanged: noteHeightLater.restart()
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "usageNote"
                Layout.fillWidth: true
                visible: editor.face.showsUsageNote
                text: editor.face.usageNote
                wrapMode: Text.Wrap
                font.pixelSize: Style.caption
                color: Colors.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }

        DisclosureRow {
            objectName: "pasteRow"
            Layout.fillWidth: true
            title: editor.face.pasteTitle
            content: PasteBox {}
        }

        Hairline {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: editor.face.fileLabel
                font.pixelSize: Style.headline
                font.weight: Font.DemiBold
                color: Colors.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.ignored: !visible
            }
            SheetButton {
                objectName: "chooseFile"
                text: editor.face.fileButton
                onClicked: editor.pickFile()
            }
            SheetButton {
                objectName: "removePath"
                visible: editor.face.showsPath
                text: editor.face.removePathTitle
                onClicked: editor.removePath()
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "pathLine"
            Layout.fillWidth: true
            visible: editor.face.showsPath
            text: editor.face.path
            elide: Text.ElideMiddle
            maximumLineCount: 1
            font.pixelSize: Style.body
            color: Colors.primary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible

            HoverHandler {
                id: pathHover
            }
            ToolTip.visible: pathHover.hovered
            ToolTip.text: editor.face.path
            ToolTip.delay: 600
        }
        RowLayout {
            objectName: "deadlineRow"
            Layout.fillWidth: true
            visible: editor.face.showsPath
            spacing: 8

            Text {
                textFormat: Text.PlainText
                text: editor.face.deadlineLabel
                font.pixelSize: Style.body
                color: Colors.primary
                Accessible.ignored: true
            }
            SheetPicker {
                objectName: "hourPicker"
                sheet: view
                model: editor.hourChoices
                currentIndex: editor.face.hourIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: editor.face.hourName
                Accessible.ignored: !visible
                onActivated: index => editor.chooseHour(index)
            }
            SheetPicker {
                objectName: "minutePicker"
                sheet: view
                model: editor.minuteChoices
                currentIndex: editor.face.minuteIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: editor.face.minuteName
                Accessible.ignored: !visible
                onActivated: index => editor.chooseMinute(index)
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: editor.face.localTime
                font.pixelSize: Style.body
                color: Colors.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }

        Text {
            textFormat: Text.PlainText
            objectName: "fileNote"
            Layout.fillWidth: true
            text: editor.face.fileNote
            wrapMode: Text.Wrap
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "formError"
        Layout.fillWidth: true
        visible: editor.face.showsFormError
        text: editor.face.formError
        wrapMode: Text.Wrap
        font.pixelSize: Style.body
        color: Colors.orange
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
    }

    buttons: [
        SheetButton {
            objectName: "removeRegistration"
            visible: editor.face.showsRemove
            destructive: true
            text: editor.face.removeTitle
            onClicked: editor.remove()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: editor.face.cancelTitle
            onClicked: view.cancel()
        },
        SheetButton {
            objectName: "saveButton"
            visible: editor.face.showsSave
            isDefault: true
            text: editor.face.saveTitle
            onClicked: editor.save()
        }
    ]
}
