import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lanthorn

// The inspector column: everything known about one entry in one scrolling page, with the
// action bar fixed below it. Another entry starts at the top; a refresh of the same entry
// keeps the scroll position.
Pane {
    id: detail
    objectName: "detail"

    required property string row

    padding: 0

    DetailView {
        id: view
        entryId: detail.row
        onEntryIdChanged: page.contentY = 0
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: page
            objectName: "detailPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: body.implicitHeight + 40
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "detailScrollBar"
                // Shown whenever there is more to see, not only while scrolling.
                policy: page.contentHeight > page.height + 0.5 ? ScrollBar.AlwaysOn
                                                                : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: body
                x: 20
                y: 20
                width: page.width - 40
                spacing: 16

                DetailHead {
                    Layout.fillWidth: true
                    view: view
                }

                RowLayout {
                    objectName: "staleNotice"
                    Layout.fillWidth: true
                    visible: view.stale
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: staleText.text
                    Accessible.ignored: !visible

                    Glyph {
                        symbol: "exclamationmark.triangle"
                        size: Style.body
                        color: Colors.orange
                    }
                    Text {
                        id: staleText
                        Layout.fillWidth: true
                        text: "登记已过期，核对后再使用"
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.body
                        color: Colors.orange
                        Accessible.ignored: true
                    }
                }
                Note {
                    objectName: "purposeNote"
                    Layout.fillWidth: true
                    visible: view.showsPurpose
                    text: view.purposeNote
                }

                // File check, only for a registration that names a file.
                Hairline {
                    Layout.fillWidth: true
                    visible: view.showsOutcome
                }
                ColumnLayout {
                    objectName: "outcome"
                    Layout.fillWidth: true
                    visible: view.showsOutcome
                    spacing: 9

                    SectionHead {
                        Layout.fillWidth: true
                        title: "文件检查"
                        symbol: "doc.text.magnifyingglass"
                    }
                    Pair {
                        Layout.fillWidth: true
                        label: view.deadline
                        figures: true
                        value: view.checkLabel
                    }
                    // One line cut in the middle; a click turns it into the whole name,
                    // selectable for copying.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: fileName.implicitHeight

                        Text {
                            id: fileName
                            objectName: "outcomeFile"
                            anchors.fill: parent
                            visible: !fileCopy.activeFocus
                            text: view.fileName
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                            font.pixelSize: Style.body
                            color: Colors.primary
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !visible

                            HoverHandler {
                                id: fileHover
                            }
                            ToolTip.visible: fileHover.hovered && truncated
                            ToolTip.text: text
                        }
                        TextInput {
                            id: fileCopy
                            objectName: "outcomeFileCopy"
                            anchors.fill: parent
                            text: view.fileName
                            readOnly: true
                            selectByMouse: true
                            clip: true
                            font.pixelSize: Style.body
                            color: activeFocus ? Colors.primary : "transparent"
                            selectionColor: Colors.ink
                            selectedTextColor: Colors.onInk
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                            Accessible.ignored: !activeFocus
                        }
                    }
                    Note {
                        Layout.fillWidth: true
                        text: "只核对文件修改时间。其他程序也能改动文件，内容和发送结果仍需确认。"
                    }
                    Button {
                        objectName: "simulateButton"
                        visible: view.demo
                        text: view.simulateTitle
                        font.pixelSize: Style.body
                        Accessible.name: text
                        Accessible.ignored: !visible
                        Accessible.onPressAction: view.toggleFile()
                        onClicked: view.toggleFile()
                    }
                }

                // Running cost.
                Hairline {
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    objectName: "cost"
                    Layout.fillWidth: true
                    spacing: 10

                    SectionHead {
                        Layout.fillWidth: true
                        title: "运行代价"
                        symbol: "gauge.with.dots.needle.50percent"
                    }
                    CostCard {
                        Layout.fillWidth: true
                        view: view
                    }
                    Note {
                        objectName: "hostNote"
                        Layout.fillWidth: true
                        visible: view.codex
                        text: "日程共用宿主，CPU 和内存无法单独划分。运行可能消耗模型额度。"
                    }
                    Pair {
                        objectName: "thresholdPair"
                        Layout.fillWidth: true
                        visible: view.showsThreshold
                        label: "Token 关注值"
                        figures: true
                        value: view.thresholdText
                    }
                    RowLayout {
                        objectName: "overThreshold"
                        Layout.fillWidth: true
                        visible: view.overThreshold
                        spacing: 6
                        Accessible.role: Accessible.StaticText
                        Accessible.name: overText.text
                        Accessible.ignored: !visible

                        Glyph {
                            symbol: "exclamationmark.triangle"
                            size: Style.callout
                            color: Colors.primary
                        }
                        Text {
                            id: overText
                            Layout.fillWidth: true
                            text: "已达到关注值，任务仍按原计划执行"
                            wrapMode: Text.Wrap
                            font.pixelSize: Style.callout
                            color: Colors.primary
                            Accessible.ignored: true
                        }
                    }
                    Note {
                        objectName: "uncountedNote"
                        Layout.fillWidth: true
                        visible: view.uncounted
                        text: "没有可靠计数，暂时无法核对关注值。"
                    }
                    Text {
                        objectName: "recordsTitle"
                        Layout.fillWidth: true
                        visible: view.hasRecords
                        text: "运行记录  ·  关联会话累计 Token"
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.callout
                        font.weight: Font.Medium
                        color: Colors.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                    Repeater {
                        objectName: "recordRows"
                        model: view.records
                        delegate: RecordRow {
                            Layout.fillWidth: true
                        }
                    }
                    Note {
                        objectName: "recordsNote"
                        Layout.fillWidth: true
                        visible: view.hasRecords
                        text: view.recordsNote
                    }
                    Note {
                        objectName: "noRecordsNote"
                        Layout.fillWidth: true
                        visible: view.showsNoRecordsNote
                        text: "暂无可匹配的本机记录。实际费用请查对应账户。"
                    }
                    TextLink {
                        objectName: "countsLink"
                        visible: view.showsCountsLink
                        text: "选择是否读取关联会话计数…"
                        onClicked: view.configure()
                    }
                    Note {
                        objectName: "processNote"
                        Layout.fillWidth: true
                        visible: view.showsProcessNote
                        text: view.processNote
                    }
                }

                // Other entries of the same project.
                Hairline {
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    objectName: "related"
                    Layout.fillWidth: true
                    spacing: 10

                    SectionHead {
                        Layout.fillWidth: true
                        title: "同项目的其他入口"
                        symbol: "square.stack.3d.up"
                    }
                    Note {
                        objectName: "relatedNote"
                        Layout.fillWidth: true
                        text: view.relatedNote
                    }
                    Repeater {
                        objectName: "relatedRows"
                        model: view.related
                        delegate: RelatedRow {
                            Layout.fillWidth: true
                        }
                    }
                }

                // Source and effect.
                Hairline {
                    Layout.fillWidth: true
                }
                ColumnLayout {
                    objectName: "source"
                    Layout.fillWidth: true
                    spacing: 10

                    SectionHead {
                        Layout.fillWidth: true
                        title: "来源与影响"
                        symbol: "info.circle"
                    }
                    Pair {
                        objectName: "schedulePair"
                        Layout.fillWidth: true
                        label: "触发"
                        figures: true
                        value: view.schedule
                    }
                    Pair {
                        objectName: "nextRunPair"
                        Layout.fillWidth: true
                        visible: view.showsNextRun
                        label: "下次运行"
                        figures: true
                        value: view.nextRun
                    }
                    Pair {
                        objectName: "effectPair"
                        Layout.fillWidth: true
                        label: "影响"
                        value: view.effect
                    }
                    Pair {
                        objectName: "pidPair"
                        Layout.fillWidth: true
                        visible: view.showsPid
                        label: "进程编号"
                        figures: true
                        value: view.pidText
                    }
                    Pair {
                        objectName: "lastExitPair"
                        Layout.fillWidth: true
                        visible: view.showsLastExit
                        label: "上次退出"
                        figures: true
                        value: view.lastExit
                    }
                    Pair {
                        objectName: "folderPair"
                        Layout.fillWidth: true
                        visible: view.showsFolder
                        label: "工作目录"
                        value: view.folderName
                    }
                    Note {
                        objectName: "programNote"
                        Layout.fillWidth: true
                        visible: view.showsProgramNote
                        text: view.programNote
                    }
                    Note {
                        objectName: "jobNote"
                        Layout.fillWidth: true
                        visible: view.showsJobNote
                        text: view.jobNote
                    }
                    Note {
                        objectName: "sourceNote"
                        Layout.fillWidth: true
                        visible: view.showsSourceNote
                        text: view.sourceNote
                    }
                }
            }
        }

        Hairline {
            Layout.fillWidth: true
        }

        // The action bar stays in place while the page scrolls.
        Item {
            Layout.fillWidth: true
            implicitHeight: actions.implicitHeight + 28

            ColumnLayout {
                id: actions
                objectName: "actionBar"
                anchors.fill: parent
                anchors.margins: 14
                spacing: 9

                Button {
                    objectName: "demoButton"
                    Layout.alignment: Qt.AlignHCenter
                    visible: view.demo
                    text: view.demoButton
                    font.pixelSize: Style.body
                    implicitHeight: 32
                    Accessible.name: text
                    Accessible.ignored: !visible
                    Accessible.onPressAction: view.demoAction()
                    onClicked: view.demoAction()
                }
                TextLink {
                    objectName: "settingsLink"
                    Layout.alignment: Qt.AlignHCenter
                    visible: view.demo
                    text: "读取设置…"
                    onClicked: view.configure()
                }
                Button {
                    objectName: "editButton"
                    Layout.fillWidth: true
                    visible: !view.demo
                    enabled: view.canEdit
                    text: "登记与文件检查…"
                    font.pixelSize: Style.body
                    implicitHeight: 32
                    Accessible.name: text
                    Accessible.ignored: !visible
                    Accessible.onPressAction: view.edit()
                    onClicked: view.edit()
                }
                TextLink {
                    objectName: "manageLink"
                    Layout.alignment: Qt.AlignHCenter
                    visible: view.showsManage
                    text: view.manageTitle
                    onClicked: view.manage()
                }
            }
        }
    }
}
