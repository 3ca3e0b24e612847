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
    title: "登记与文件检查"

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
        description: editor.title
    }

    ColumnLayout {
        objectName: "editForm"
        Layout.fillWidth: true
        visible: editor.showsForm
        spacing: edit.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TextField {
                objectName: "projectField"
                Layout.fillWidth: true
                placeholderText: "项目名"
                text: editor.project
                selectByMouse: true
                font.pixelSize: Style.body
                Accessible.name: placeholderText
                Accessible.ignored: !visible
                onTextEdited: editor.project = text
            }
            ComboBox {
                objectName: "projectsMenu"
                visible: editor.showsProjectMenu
                model: editor.projects
                currentIndex: -1
                displayText: "已有项目"
                implicitContentWidthPolicy: ComboBox.WidestTextWhenCompleted
                font.pixelSize: Style.body
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "已有项目"
                Accessible.ignored: !visible
                onActivated: index => {
                    editor.chooseProject(textAt(index))
                    currentIndex = -1
                }
            }
            Text {
                objectName: "effectLabel"
                text: "影响"
                font.pixelSize: Style.body
                color: Colors.primary
                // The picker carries the same name.
                Accessible.ignored: true
            }
            ComboBox {
                objectName: "effectPicker"
                model: editor.effects
                currentIndex: editor.effectIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: "影响"
                Accessible.ignored: !visible
                onActivated: index => editor.chooseEffect(index)
            }
        }

        TextField {
            objectName: "purposeField"
            Layout.fillWidth: true
            placeholderText: "用途和停用影响（可选）"
            text: editor.purpose
            selectByMouse: true
            font.pixelSize: Style.body
            Accessible.name: placeholderText
            Accessible.ignored: !visible
            onTextEdited: editor.purpose = text
        }

        ColumnLayout {
            objectName: "thresholdRow"
            Layout.fillWidth: true
            visible: editor.showsThreshold
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    text: "Token 关注值"
                    font.pixelSize: Style.body
                    color: Colors.primary
                    Accessible.ignored: true
                }
                TextField {
                    objectName: "limitField"
                    Layout.preferredWidth: 134
                    placeholderText: "可选，填正整数"
                    text: editor.limit
                    selectByMouse: true
                    font.pixelSize: Style.body
                    Accessible.name: "Token 关注值"
                    Accessible.ignored: !visible
                    Accessible.description: placeholderText
                    onTextEdited: editor.limit = text
                }
                Text {
                    Layout.fillWidth: true
                    text: "最近关联会话达到此值时标记，不会自动停用。"
                    wrapMode: Text.Wrap
                    font.pixelSize: Style.caption
                    color: Colors.secondary
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
            }
            Text {
                objectName: "usageNote"
                Layout.fillWidth: true
                visible: editor.showsUsageNote
                text: "需在读取设置中开启会话计数才可判断。"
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
            title: "用 AI 提供的登记信息填写"
            content: PasteBox {}
        }

        Hairline {
            Layout.fillWidth: true
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                Layout.fillWidth: true
                text: "每天应更新的文件"
                font.pixelSize: Style.headline
                font.weight: Font.DemiBold
                color: Colors.primary
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.ignored: !visible
            }
            SheetButton {
                objectName: "chooseFile"
                text: editor.fileButton
                onClicked: editor.pickFile()
            }
            SheetButton {
                objectName: "removePath"
                visible: editor.showsPath
                text: "移除"
                onClicked: editor.removePath()
            }
        }

        Text {
            objectName: "pathLine"
            Layout.fillWidth: true
            visible: editor.showsPath
            text: editor.path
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
            ToolTip.text: editor.path
            ToolTip.delay: 600
        }
        RowLayout {
            objectName: "deadlineRow"
            Layout.fillWidth: true
            visible: editor.showsPath
            spacing: 8

            Text {
                text: "最晚更新时间"
                font.pixelSize: Style.body
                color: Colors.primary
                Accessible.ignored: true
            }
            ComboBox {
                objectName: "hourPicker"
                model: editor.hourChoices
                currentIndex: editor.hourIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: "小时"
                Accessible.ignored: !visible
                onActivated: index => editor.chooseHour(index)
            }
            ComboBox {
                objectName: "minutePicker"
                model: editor.minuteChoices
                currentIndex: editor.minuteIndex
                implicitContentWidthPolicy: ComboBox.WidestText
                font.pixelSize: Style.body
                Accessible.name: "分钟"
                Accessible.ignored: !visible
                onActivated: index => editor.chooseMinute(index)
            }
            Text {
                Layout.fillWidth: true
                text: "本地时间"
                font.pixelSize: Style.body
                color: Colors.secondary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
            }
        }

        Text {
            Layout.fillWidth: true
            text: "仅适合每天更新同一个文件的任务。每次前台刷新核对当天的修改时间，不读取内容。应用退出后不检查，未开启后台提醒。"
            wrapMode: Text.Wrap
            font.pixelSize: Style.callout
            color: Colors.secondary
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }
    }

    Text {
        objectName: "formError"
        Layout.fillWidth: true
        visible: editor.showsFormError
        text: editor.formError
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
            visible: editor.showsRemove
            destructive: true
            text: "移除登记"
            onClicked: editor.remove()
        },
        Item {
            Layout.fillWidth: true
        },
        SheetButton {
            objectName: "cancelButton"
            text: "取消"
            onClicked: view.cancel()
        },
        SheetButton {
            objectName: "saveButton"
            visible: editor.showsSave
            isDefault: true
            text: "确认并保存"
            onClicked: editor.save()
        }
    ]
}
