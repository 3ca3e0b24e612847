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
        library: Library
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

            // A part hidden for this entry is given no text: laying out a paragraph nobody
            // sees costs as much as laying out one that is shown.
            ColumnLayout {
                id: body
                x: 20
                y: 20
                width: page.width - 40
                spacing: 16

                DetailHead {
                    Layout.fillWidth: true
                    sheet: view.sheet
                }

                RowLayout {
                    objectName: "staleNotice"
                    Layout.fillWidth: true
                    visible: view.sheet.stale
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
                        textFormat: Text.PlainText
                        id: staleText
                        Layout.fillWidth: true
                        text: view.sheet.staleNotice
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.body
                        color: Colors.orange
                        Accessible.ignored: true
                    }
                }
                Note {
                    objectName: "purposeNote"
                    Layout.fillWidth: true
                    visible: view.sheet.showsPurpose
                    text: view.sheet.showsPurpose ? view.sheet.purposeNote : ""
                }

                // File check, only for a registration that names a file, and made only then.
                Hairline {
                    Layout.fillWidth: true
                    visible: view.sheet.showsOutcome
                }
                Loader {
                    objectName: "outcome"
                    Layout.fillWidth: true
                    active: view.sheet.showsOutcome
                    visible: active
                    Component.onCompleted: setSource(Qt.resolvedUrl("OutcomeSection.qml"), { view: view })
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
                        title: view.sheet.costTitle
                        symbol: "gauge.with.dots.needle.50percent"
                    }
                    CostCard {
                        Layout.fillWidth: true
                        sheet: view.sheet
                    }
                    Note {
                        objectName: "hostNote"
                        Layout.fillWidth: true
                        visible: view.sheet.codex
                        text: view.sheet.codex ? view.sheet.hostNote : ""
                    }
                    Pair {
                        objectName: "thresholdPair"
                        Layout.fillWidth: true
                        visible: view.sheet.showsThreshold
                        label: view.sheet.thresholdLabel
                        figures: true
                        value: view.sheet.thresholdText
                    }
                    RowLayout {
                        objectName: "overThreshold"
                        Layout.fillWidth: true
                        visible: view.sheet.overThreshold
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
                            textFormat: Text.PlainText
                            id: overText
                            Layout.fillWidth: true
                            text: view.sheet.overNote
                            wrapMode: Text.Wrap
                            font.pixelSize: Style.callout
                            color: Colors.primary
                            Accessible.ignored: true
                        }
                    }
                    Note {
                        objectName: "uncountedNote"
                        Layout.fillWidth: true
                        visible: view.sheet.uncounted
                        text: view.sheet.uncounted ? view.sheet.uncountedNote : ""
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "recordsTitle"
                        Layout.fillWidth: true
                        visible: view.sheet.hasRecords
                        text: view.sheet.hasRecords ? view.sheet.recordsTitle : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.callout
                        font.weight: Fonts.mediumWeight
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
                        visible: view.sheet.hasRecords
                        text: view.sheet.hasRecords ? view.sheet.recordsNote : ""
                    }
                    Note {
                        objectName: "noRecordsNote"
                        Layout.fillWidth: true
                        visible: view.sheet.showsNoRecordsNote
                        text: view.sheet.showsNoRecordsNote ? view.sheet.noRecordsNote : ""
                    }
                    TextLink {
                        objectName: "countsLink"
                        visible: view.sheet.showsCountsLink
                        text: view.sheet.showsCountsLink ? view.sheet.countsLink : ""
                        onClicked: view.configure()
                    }
                    Note {
                        objectName: "processNote"
                        Layout.fillWidth: true
                        visible: view.sheet.showsProcessNote
                        text: view.sheet.showsProcessNote ? view.sheet.processNote : ""
                    }
                }

                // Whether a daily or weekly automation ran when its rule said it would.
                Hairline {
                    Layout.fillWidth: true
                    visible: view.sheet.showsRuns
                }
                ColumnLayout {
                    objectName: "runs"
                    Layout.fillWidth: true
                    visible: view.sheet.showsRuns
                    spacing: 10

                    SectionHead {
                        Layout.fillWidth: true
                        title: view.sheet.runsTitle
                        symbol: "calendar.badge.clock"
                    }
                    Note {
                        objectName: "runsLine"
                        Layout.fillWidth: true
                        color: Colors.primary
                        text: view.sheet.showsRuns ? view.sheet.runsLine : ""
                    }
                    Note {
                        objectName: "missedLine"
                        Layout.fillWidth: true
                        visible: view.sheet.missedLine !== ""
                        color: Colors.orange
                        text: view.sheet.missedLine
                    }
                    Note {
                        objectName: "todayLine"
                        Layout.fillWidth: true
                        visible: view.sheet.todayLine !== ""
                        text: view.sheet.todayLine
                    }
                    Note {
                        objectName: "streakLine"
                        Layout.fillWidth: true
                        visible: view.sheet.streakLine !== ""
                        color: Colors.orange
                        text: view.sheet.streakLine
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
                        title: view.sheet.relatedTitle
                        symbol: "square.stack.3d.up"
                    }
                    Note {
                        objectName: "relatedNote"
                        Layout.fillWidth: true
                        text: view.sheet.relatedNote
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
                        title: view.sheet.sourceTitle
                        symbol: "info.circle"
                    }
                    Pair {
                        objectName: "schedulePair"
                        Layout.fillWidth: true
                        label: view.sheet.scheduleLabel
                        figures: true
                        value: view.sheet.schedule
                    }
                    Pair {
                        objectName: "nextRunPair"
                        Layout.fillWidth: true
                        visible: view.sheet.showsNextRun
                        label: view.sheet.nextRunLabel
                        figures: true
                        value: view.sheet.nextRun
                    }
                    Pair {
                        objectName: "effectPair"
                        Layout.fillWidth: true
                        label: view.sheet.effectLabel
                        value: view.sheet.effect
                    }
                    Pair {
                        objectName: "pidPair"
                        Layout.fillWidth: true
                        visible: view.sheet.showsPid
                        label: view.sheet.pidLabel
                        figures: true
                        value: view.sheet.pidText
                    }
                    Pair {
                        objectName: "lastExitPair"
                        Layout.fillWidth: true
                        visible: view.sheet.showsLastExit
                        label: view.sheet.lastExitLabel
                        figures: true
                        value: view.sheet.lastExit
                    }
                    // Why it last failed, in its own words. Made anew for each entry, so
                    // it starts collapsed and reads nothing until opened.
                    Repeater {
                        objectName: "output"
                        model: view.sheet.showsOutput
                               ? [{ entry: view.entryId, title: view.sheet.outputTitle }] : []
                        delegate: OutputSection {
                            required property var modelData
                            Layout.fillWidth: true
                            title: modelData.title
                            entryId: modelData.entry
                        }
                    }
                    Pair {
                        objectName: "folderPair"
                        Layout.fillWidth: true
                        visible: view.sheet.showsFolder
                        label: view.sheet.folderLabel
                        value: view.sheet.folderName
                    }
                    Note {
                        objectName: "programNote"
                        Layout.fillWidth: true
                        visible: view.sheet.showsProgramNote
                        text: view.sheet.showsProgramNote ? view.sheet.programNote : ""
                    }
                    Note {
                        objectName: "jobNote"
                        Layout.fillWidth: true
                        visible: view.sheet.showsJobNote
                        text: view.sheet.showsJobNote ? view.sheet.jobNote : ""
                    }
                    Note {
                        objectName: "sourceNote"
                        Layout.fillWidth: true
                        visible: view.sheet.showsSourceNote
                        text: view.sheet.showsSourceNote ? view.sheet.sourceNote : ""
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
                    visible: view.sheet.demo
                    text: view.sheet.demo ? view.sheet.demoButton : ""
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
                    visible: view.sheet.demo
                    text: view.sheet.demo ? view.sheet.settingsLink : ""
                    onClicked: view.configure()
                }
                Button {
                    objectName: "editButton"
                    Layout.fillWidth: true
                    visible: !view.sheet.demo
                    enabled: view.sheet.canEdit
                    text: view.sheet.editTitle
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
                    visible: view.sheet.showsManage
                    text: view.sheet.showsManage ? view.sheet.manageTitle : ""
                    onClicked: view.manage()
                }
            }
        }
    }
}
