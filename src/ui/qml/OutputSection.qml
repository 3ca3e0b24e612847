import QtQuick
import Lanthorn

// A launch agent's "最近输出": the last lines of its log files, read only while the row is
// open, and again with each new reading of the machine while it stays open.
DisclosureRow {
    id: section
    objectName: "outputDisclosure"

    required property string entryId

    content: LineBlockList {}

    AgentOutputView {
        id: output
        library: Library
        entryId: section.entryId
        active: section.expanded
    }
    Binding {
        target: section.contentItem
        property: "blocks"
        value: output.blocks
        when: section.contentItem !== null
    }
}
