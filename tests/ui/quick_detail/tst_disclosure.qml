import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

Item {
    id: root
    width: 460
    height: 300

    property string title: "用 AI 提供的登记信息填写"

    Loader {
        id: holder
        width: root.width
        sourceComponent: Component {
            DisclosureRow {
                title: root.title
                content: Rectangle {
                    objectName: "builtContent"
                    implicitHeight: 40
                }
            }
        }
    }

    TestCase {
        id: t
        name: "DisclosureRow"
        when: windowShown

        property DisclosureRow row: holder.item

        function init() {
            Fixture.display(false, false)
            root.title = "用 AI 提供的登记信息填写"
            holder.active = false
            holder.active = true
            row = holder.item
            waitForRendering(row)
        }

        function part(name) {
            const found = findChild(row, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function content() {
            return findChild(row, "builtContent")
        }

        function test_newRowIsCollapsed() {
            verify(!row.expanded)
            verify(content() === null, "the content is not built while collapsed")
            compare(part("disclosureChevron").rotation, 0)
            compare(part("disclosureHint").text, "展开")
            compare(Fixture.spokenName(row.header), root.title)
            compare(Fixture.spokenValue(row.header), "已收起")
            compare(row.header.ToolTip.text, "展开" + root.title)
            verify(row.header.height >= 30)
            compare(row.header.width, row.width)
        }

        function test_clickExpandsAndCollapses() {
            mouseClick(row.header)
            verify(row.expanded)
            const built = content()
            verify(built !== null)
            // Laid out below the header, 5 points lower.
            tryVerify(() => built.mapToItem(row, 0, 0).y === row.header.height + 5)
            tryCompare(part("disclosureChevron"), "rotation", 90)
            compare(part("disclosureHint").text, "收起")
            compare(Fixture.spokenValue(row.header), "已展开")
            compare(row.header.ToolTip.text, "收起" + root.title)
            mouseClick(row.header)
            verify(!row.expanded)
            tryVerify(() => content() === null)
        }

        function test_wholeLineIsClickable() {
            // The empty space between the title and the hint.
            const title = part("disclosureTitle")
            const hint = part("disclosureHint")
            const x = (title.mapToItem(row.header, title.contentWidth, 0).x
                       + hint.mapToItem(row.header, 0, 0).x) / 2
            mouseClick(row.header, x, row.header.height - 2)
            verify(row.expanded)
            verify(Fixture.press(row.header))
            verify(!row.expanded)
        }

        function test_chevronTurnsWithAnimation() {
            mouseClick(row.header)
            const chevron = part("disclosureChevron")
            verify(chevron.rotation < 90, "the turn is animated")
            tryCompare(chevron, "rotation", 90)
        }

        function test_reduceMotionTurnsAtOnce() {
            Fixture.display(true, false)
            mouseClick(row.header)
            compare(part("disclosureChevron").rotation, 90)
            mouseClick(row.header)
            compare(part("disclosureChevron").rotation, 0)
        }

        function test_increasedContrastHint() {
            compare(String(part("disclosureHint").color), String(Colors.secondary))
            Fixture.display(false, true)
            compare(String(part("disclosureHint").color), String(Colors.primary))
            Fixture.display(false, false)
        }

        function test_hoverHighlight() {
            const highlight = part("disclosureHighlight")
            compare(highlight.color.a, 0)
            mouseMove(row.header, 20, 10)
            tryCompare(row.header, "hovered", true)
            fuzzyCompare(highlight.color.a, 0.09, 0.01)
            mouseClick(row.header)
            mouseMove(root, 5, root.height - 5)
            tryCompare(row.header, "hovered", false)
            compare(highlight.color.a, 0)
        }

        function test_recreatedRowStartsCollapsed() {
            mouseClick(row.header)
            verify(row.expanded)
            holder.active = false
            holder.active = true
            row = holder.item
            verify(!row.expanded)
            tryVerify(() => content() === null)
        }

        function test_longTitleKeepsTheHint() {
            root.title = "一个非常非常长的标题，".repeat(8)
            const hint = part("disclosureHint")
            const title = part("disclosureTitle")
            verify(title.truncated)
            const hintRight = hint.mapToItem(row, hint.width, 0).x
            verify(hintRight <= row.width, "hint ends at " + hintRight)
            const gap = hint.mapToItem(row, 0, 0).x - title.mapToItem(row, title.width, 0).x
            verify(gap >= 6, "gap " + gap)
        }
    }
}
