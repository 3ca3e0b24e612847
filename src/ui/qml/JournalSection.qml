import QtQuick
import Lanthorn

// A systemd unit's "最近日志": its last journal lines, asked for only while the row is open,
// and again with each new reading of the machine while it stays open.
DisclosureRow {
    id: section
    objectName: "journalDisclosure"

    required property string entryId

    content: LineBlockList {}

    JournalView {
        id: journal
        library: Library
        entryId: section.entryId
        active: section.expanded
    }
    Binding {
        target: section.contentItem
        property: "blocks"
        value: journal.blocks
        when: section.contentItem !== null
    }
}
