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
                    face: view.face
                }

                RowLayout {
                    objectName: "staleNotice"
                    Layout.fillWidth: true
                    visible: view.face.stale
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
                        text: view.face.staleNotice
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.body
                        color: Colors.orange
                        Accessible.ignored: true
                    }
                }
                Note {
                    objectName: "purposeNote"
                    Layout.fillWidth: true
                    visible: view.face.showsPurpose
                    text: view.face.showsPurpose ? view.face.purposeNote : ""
                }

                // File check, only for a registration that names a file, and made only then.
                Hairline {
                    Layout.fillWidth: true
                    visible: view.face.showsOutcome
                }
                Loader {
                    objectName: "outcome"
                    Layout.fillWidth: true
                    active: view.face.showsOutcome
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
                        title: view.face.costTitle
                        symbol: "gauge.with.dots.needle.50percent"
                    }
                    CostCard {
                        Layout.fillWidth: true
                        face: view.face
                    }
                    Note {
                        objectName: "hostNote"
                        Layout.fillWidth: true
                        visible: view.face.codex
                        text: view.face.codex ? view.face.hostNote : ""
                    }
                    Pair {
                        objectName: "thresholdPair"
                        Layout.fillWidth: true
                        visible: view.face.showsThreshold
                        label: view.face.thresholdLabel
                        figures: true
                        value: view.face.thresholdText
                    }
                    RowLayout {
                        objectName: "overThreshold"
                        Layout.fillWidth: true
                        visible: view.face.overThreshold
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
                            text: view.face.overNote
                            wrapMode: Text.Wrap
                            font.pixelSize: Style.callout
                            color: Colors.primary
                            Accessible.ignored: true
                        }
                    }
                    Note {
                        objectName: "uncountedNote"
                        Layout.fillWidth: true
                        visible: view.face.uncounted
                        text: view.face.uncounted ? view.face.uncountedNote : ""
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "recordsTitle"
                        Layout.fillWidth: true
                        visible: view.face.hasRecords
                        text: view.face.hasRecords ? view.face.recordsTitle : ""
                        wrapMode: Text.Wrap
                        font.pixelSize: Style.callout
                        font.weight: Fonts.mediumWeight
                        color: Colors.primary
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.ignored: !visible
                    }
                    // Rows made by a repeater sit in a positioner, not in the layout itself:
                    // this toolkit's layouts can read a row the repeater has just destroyed.
                    Column {
                        Layout.fillWidth: true
                        spacing: 10
                        visible: recordRowsRepeater.count > 0
                        Repeater {
                            id: recordRowsRepeater
                            objectName: "recordRows"
                            model: view.records
                            delegate: RecordRow {
                                width: parent.width
                            }
                        }
                    }
                    Note {
                        objectName: "recordsNote"
                        Layout.fillWidth: true
                        visible: view.face.hasRecords
                        text: view.face.hasRecords ? view.face.recordsNote : ""
                    }
                    Note {
                        objectName: "noRecordsNote"
                        Layout.fillWidth: true
                        visible: view.face.showsNoRecordsNote
                        text: view.face.showsNoRecordsNote ? view.face.noRecordsNote : ""
                    }
                    TextLink {
                        objectName: "countsLink"
                        visible: view.face.showsCountsLink
                        text: view.face.showsCountsLink ? view.face.countsLink : ""
                        onClicked: view.configure()
                    }
                    Note {
                        objectName: "processNote"
                        Layout.fillWidth: true
                        visible: view.face.showsProcessNote
                        text: view.face.showsProcessNote ? view.face.processNote : ""
                    }
                }

                // Whether a daily or weekly automation ran when its rule said it would.
                Hairline {
                    Layout.fillWidth: true
                    visible: view.face.showsRuns
                }
                ColumnLayout {
                    objectName: "runs"
                    Layout.fillWidth: true
                    visible: view.face.showsRuns
                    spacing: 10

                    SectionHead {
                        Layout.fillWidth: true
                        title: view.face.runsTitle
                        symbol: "calendar.badge.clock"
                    }
                    Note {
                        objectName: "runsLine"
                        Layout.fillWidth: true
                        color: Colors.primary
                        text: view.face.showsRuns ? view.face.runsLine : ""
                    }
                    Note {
                        objectName: "missedLine"
                        Layout.fillWidth: true
                        visible: view.face.missedLine !== ""
                        color: Colors.orange
                        text: view.face.missedLine
                    }
                    Note {
                        objectName: "todayLine"
                        Layout.fillWidth: true
                        visible: view.face.todayLine !== ""
                        text: view.face.todayLine
                    }
                    Note {
                        objectName: "streakLine"
                        Layout.fillWidth: true
                        visible: view.face.streakLine !== ""
                        color: Colors.orange
                        text: view.face.streakLine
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
                        title: view.face.relatedTitle
                        symbol: "square.stack.3d.up"
                    }
                    Note {
                        objectName: "relatedNote"
                        Layout.fillWidth: true
                        text: view.face.relatedNote
                    }
                    // Rows made by a repeater sit in a positioner, not in the layout itself:
                    // this toolkit's layouts can read a row the repeater has just destroyed.
                    Column {
                        Layout.fillWidth: true
                        spacing: 10
                        visible: relatedRowsRepeater.count > 0
                        Repeater {
                            id: relatedRowsRepeater
                            objectName: "relatedRows"
                            model: view.related
                            delegate: RelatedRow {
                                width: parent.width
                            }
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
                        title: view.face.sourceTitle
                        symbol: "info.circle"
                    }
                    // The source's pairs, as the table of fields lists them.
                    // Rows made by a repeater sit in a positioner, not in the layout itself:
                    // this toolkit's layouts can read a row the repeater has just destroyed.
                    Column {
                        Layout.fillWidth: true
                        spacing: 10
                        visible: sourcePairsRepeater.count > 0
                        Repeater {
                            id: sourcePairsRepeater
                            objectName: "sourcePairs"
                            model: view.sourcePairs
                            delegate: Pair {
                                id: sourcePair
                                required property string name
                                required property bool shown
                                required property bool numeric
                                objectName: sourcePair.name + "Pair"
                                width: parent.width
                                visible: sourcePair.shown
                                figures: sourcePair.numeric
                            }
                        }
                    }
                    // Why it last failed, in its own words. Made anew for each entry, so
                    // it starts collapsed and reads nothing until opened.
                    Repeater {
                        objectName: "output"
                        model: view.face.showsOutput
                               ? [{ entry: view.entryId, title: view.face.outputTitle }] : []
                        delegate: OutputSection {
                            required property var modelData
                            Layout.fillWidth: true
                            title: modelData.title
                            entryId: modelData.entry
                        }
                    }
                    // What the journal holds of a systemd unit's runs, read the same way.
                    Repeater {
                        objectName: "journal"
                        model: view.face.showsJournal
                               ? [{ entry: view.entryId, title: view.face.journalTitle }] : []
                        delegate: JournalSection {
                            required property var modelData
                            Layout.fillWidth: true
                            title: modelData.title
                            entryId: modelData.entry
                        }
                    }
                    Note {
                        objectName: "programNote"
                        Layout.fillWidth: true
                        visible: view.face.showsProgramNote
                        text: view.face.showsProgramNote ? view.face.programNote : ""
                    }
                    Note {
                        objectName: "jobNote"
                        Layout.fillWidth: true
                        visible: view.face.showsJobNote
                        text: view.face.showsJobNote ? view.face.jobNote : ""
                    }
                    Note {
                        objectName: "sourceNote"
                        Layout.fillWidth: true
                        visible: view.face.showsSourceNote
                        text: view.face.showsSourceNote ? view.face.sourceNote : ""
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
                    visible: view.face.demo
                    text: view.face.demo ? view.face.demoButton : ""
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
                    visible: view.face.demo
                    text: view.face.demo ? view.face.settingsLink : ""
                    onClicked: view.configure()
                }
                Button {
                    objectName: "editButton"
                    Layout.fillWidth: true
                    visible: !view.face.demo
                    enabled: view.face.canEdit
                    text: view.face.editTitle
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
                    visible: view.face.showsManage
                    text: view.face.showsManage ? view.face.manageTitle : ""
                    onClicked: view.manage()
                }
            }
        }
    }
}
