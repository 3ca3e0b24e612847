import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

Item {
    id: root
    width: 800
    height: 860

    Forms {
        id: forms
        panel: Library.sheet
    }

    TestCase {
        id: t
        name: "Editor"
        when: windowShown

        function init() {
            Fixture.reset()
            tryCompare(forms, "visible", false)
        }

        function item(name) {
            const found = findChild(forms.contentItem, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function edit(id, reading) {
            Fixture.read(reading || "")
            tryCompare(Library, "working", false)
            Library.edit(id)
            tryCompare(forms, "opened", true)
            compare(Shell.sheetName, "edit")
            compare(forms.contentItem.item.spacing, 13)
        }

        function test_taskWithoutDefinitionFile() {
            edit("launch:bare")
            compare(item("formsTitle").text, "登记与文件检查")
            compare(item("formsDescription").text, "bare")
            verify(!item("editForm").visible)
            verify(!item("saveButton").visible)
            verify(!item("removeRegistration").visible)
            verify(!item("formError").visible)
            verify(item("cancelButton").visible)
            // No default button: Return leaves the sheet open; Escape cancels.
            keyClick(Qt.Key_Return)
            wait(50)
            compare(Shell.sheetName, "edit")
            keyClick(Qt.Key_Escape)
            tryCompare(forms, "visible", false)
        }

        function test_storedRegistrationWithoutFileCanBeRemoved() {
            edit("launch:kept")
            verify(!item("editForm").visible)
            verify(item("removeRegistration").visible)
            mouseClick(item("removeRegistration"))
            tryCompare(forms, "visible", false)
            verify(!Fixture.stored("launch:kept"))
        }

        function test_launchAgentHasNoThreshold() {
            edit("launch:sync")
            verify(item("editForm").visible)
            verify(!item("thresholdRow").visible)
            verify(item("saveButton").visible)
            compare(item("effectPicker").currentText, "同步或写入")
            // The picker has its visible label (only the deadline pickers go without).
            verify(item("effectLabel").visible)
            compare(item("effectLabel").text, "影响")
            compare(item("effectPicker").model, ["待核对", "仅本机", "发送或发布", "同步或写入"])
        }

        function test_codexWithCountsOff() {
            edit("codex:nightly")
            verify(item("thresholdRow").visible)
            compare(item("limitField").text, "120")
            compare(item("limitField").width, 134)
            verify(item("usageNote").visible)
            compare(item("usageNote").text, "需在读取设置中开启会话计数才可判断。")
            Library.showUsage = true
            verify(!item("usageNote").visible)
        }

        function test_projectsMenu() {
            edit("codex:zeros")
            const menu = item("projectsMenu")
            verify(menu.visible)
            compare(menu.displayText, "已有项目")
            compare(menu.model, ["孤岛", "周报"])
            menu.activated(1)
            compare(Library.draftProject, "周报")
            compare(item("projectField").text, "周报")
            compare(menu.displayText, "已有项目")
        }

        function test_noProjectsNoMenu() {
            edit("codex:zeros", "plain")
            verify(!item("projectsMenu").visible)
        }

        function test_deadlinePickers() {
            edit("codex:nightly")
            const hour = item("hourPicker")
            const minute = item("minutePicker")
            compare(hour.currentIndex, 8)
            compare(minute.currentIndex, 30)
            compare(hour.currentText, "08 时")
            compare(minute.currentText, "30 分")
            hour.activated(9)
            compare(Library.draftMinute, 570)
            minute.activated(30)
            compare(Library.draftMinute, 570)
            hour.activated(23)
            compare(Library.draftMinute, 1410)
            compare(hour.currentText, "23 时")
        }

        function test_outOfRangeMinuteShowsNoHour() {
            edit("codex:nightly")
            Library.draftMinute = 1500
            const hour = item("hourPicker")
            compare(hour.currentIndex, -1)
            compare(item("minutePicker").currentIndex, 0)
            hour.activated(7)
            compare(Library.draftMinute, 420)
            compare(hour.currentIndex, 7)
        }

        function test_removePathKeepsTheDeadline() {
            edit("codex:nightly")
            const path = Fixture.file("report.md")
            compare(item("pathLine").text, path)
            compare(item("chooseFile").text, "重新选择…")
            verify(item("deadlineRow").visible)
            mouseClick(item("removePath"))
            verify(!item("pathLine").visible)
            verify(!item("deadlineRow").visible)
            verify(!item("removePath").visible)
            compare(item("chooseFile").text, "选择本机文件…")
            compare(Library.draftPath, "")
            compare(Library.draftMinute, 510)
        }

        function test_pickFile() {
            edit("codex:zeros")
            verify(!item("pathLine").visible)
            compare(item("chooseFile").text, "选择本机文件…")
            Fixture.pickNext(Fixture.link("report.md", "linked.md"))
            mouseClick(item("chooseFile"))
            verify(item("formError").visible)
            compare(item("formError").text, "请选择真实的本机文件。")
            compare(String(item("formError").color), String(Colors.orange))
            verify(!item("pathLine").visible)
            Fixture.pickNext(Fixture.file("report.md"))
            mouseClick(item("chooseFile"))
            verify(!item("formError").visible)
            verify(item("pathLine").visible)
            compare(item("pathLine").text, Fixture.file("report.md"))
            compare(item("pathLine").ToolTip.text, Fixture.file("report.md"))
            compare(item("pathLine").elide, Text.ElideMiddle)
        }

        function test_paste() {
            edit("codex:zeros")
            const row = item("pasteRow")
            verify(!row.expanded)
            verify(findChild(forms.contentItem, "pasteField") === null, "built only when expanded")
            mouseClick(row.header)
            const field = item("pasteField")
            const button = item("pasteButton")
            verify(!button.enabled)
            field.forceActiveFocus()
            keyClick(Qt.Key_X)
            verify(button.enabled)
            mouseClick(button)
            compare(item("formError").text, "请检查登记格式和影响选项。只支持三个文本字段。")
            compare(Library.raw, "x")
            Library.raw = '{"project":"周报","purpose":"写草稿","effect":"仅本机"}'
            mouseClick(button)
            verify(!item("formError").visible)
            compare(Library.raw, "")
            compare(field.text, "")
            compare(item("projectField").text, "周报")
            compare(findChild(forms.contentItem, "purposeField").text, "写草稿")
            compare(item("effectPicker").currentText, "仅本机")
            verify(!button.enabled)
        }

        function test_accessibility() {
            edit("codex:nightly")
            mouseClick(item("pasteRow").header)
            compare(Fixture.unnamedControls(forms.contentItem), [])
            compare(Fixture.spokenName(item("hourPicker")), "小时")
            compare(Fixture.spokenName(item("minutePicker")), "分钟")
            verify(Fixture.press(item("cancelButton")))
            tryCompare(forms, "visible", false)
        }

        // The whole form can be read: its last line lies inside the scrolled area, whose end
        // the wheel reaches and the keyboard's focus brings into view, down to the smallest
        // window (840 × 540, less the menu bar).
        function test_lastLineInSight_data() {
            return [
                { tag: "codex, tall window", id: "codex:nightly", width: 800, height: 860 },
                { tag: "codex, smallest window", id: "codex:nightly", width: 840, height: 515 },
                { tag: "codex without a file, smallest window", id: "codex:zeros", width: 840,
                  height: 515 },
                { tag: "launch agent, smallest window", id: "launch:sync", width: 840,
                  height: 515 },
                { tag: "codex, pasting, smallest window", id: "codex:nightly", width: 840,
                  height: 515, paste: true }
            ]
        }
        function test_lastLineInSight(data) {
            root.width = data.width
            root.height = data.height
            edit(data.id)
            if (data.paste)
                mouseClick(item("pasteRow").header)
            const scroller = item("sheetScroller")
            const flick = scroller.contentItem
            const note = item("fileNote")
            // Settled: the sheet has taken its size.
            tryVerify(() => forms.height <= root.height)
            wait(50)
            const bottom = () => note.mapToItem(flick.contentItem, 0, note.height).y
            verify(bottom() <= flick.contentHeight + 0.5,
                   "the last line ends at " + bottom() + ", below the scrolled area's end at "
                   + flick.contentHeight)
            const room = flick.contentHeight - flick.height
            if (data.paste) {
                verify(room > 0.5, "the form fits; nothing to scroll")
                for (let i = 0; i < 20 && flick.contentY < room - 0.5; ++i)
                    mouseWheel(scroller, scroller.width / 2, scroller.height / 2, 0, -120)
                tryVerify(() => flick.contentY >= room - 0.5, 2000,
                          "the wheel does not reach the end")
            }
            const shown = note.mapToItem(scroller, 0, note.height).y
            verify(shown <= scroller.height + 0.5,
                   "the last line ends at " + shown + " in a view " + scroller.height + " high")
            if (data.paste) {
                // Back at the top, the keyboard's way down brings the deadline into view.
                flick.contentY = 0
                const minute = item("minutePicker")
                minute.forceActiveFocus(Qt.TabFocusReason)
                tryVerify(() => minute.mapToItem(scroller, 0, minute.height).y
                          <= scroller.height + 0.5)
            }
            root.width = 800
            root.height = 860
        }

        // Return on a closed picker saves, as Return in a text field does; on an open one it
        // takes the highlighted choice and leaves the sheet open.
        function test_returnOnAPickerSaves_data() {
            return [
                { tag: "effect", picker: "effectPicker" },
                { tag: "hour", picker: "hourPicker" },
                { tag: "minute", picker: "minutePicker" }
            ]
        }
        function test_returnOnAPickerSaves(data) {
            edit("codex:nightly")
            const picker = item(data.picker)
            picker.forceActiveFocus(Qt.TabFocusReason)
            verify(picker.activeFocus)
            const before = picker.currentIndex
            keyClick(Qt.Key_Space)
            tryCompare(picker.popup, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(picker.popup, "visible", false)
            compare(picker.currentIndex, before + 1)
            compare(Shell.sheetName, "edit", "Return in the open list saved")
            verify(picker.activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(forms, "visible", false)
            verify(Fixture.stored("codex:nightly"))
        }

        // After the pasted text fills the form, the next Tab goes on from the paste box, not
        // back to the top of the form.
        function test_tabAfterPaste() {
            edit("codex:zeros")
            mouseClick(item("pasteRow").header)
            const field = item("pasteField")
            field.forceActiveFocus(Qt.TabFocusReason)
            Library.raw = '{"project":"周报","purpose":"写草稿","effect":"仅本机"}'
            keyClick(Qt.Key_Tab)
            verify(item("pasteButton").activeFocus)
            keyClick(Qt.Key_Space)
            compare(item("projectField").text, "周报")
            verify(!item("pasteButton").enabled)
            keyClick(Qt.Key_Tab)
            verify(item("chooseFile").activeFocus, "the keyboard is on "
                   + (root.Window.activeFocusItem ? root.Window.activeFocusItem.objectName : "nothing"))
        }

        function test_savedRegistrationCanBeRemoved() {
            edit("codex:zeros")
            verify(!item("removeRegistration").visible)
            const project = item("projectField")
            project.forceActiveFocus()
            keyClick(Qt.Key_A)
            compare(Library.draftProject, "a")
            verify(!item("removeRegistration").visible, "the draft is not the stored registration")
            keyClick(Qt.Key_Return)
            tryCompare(forms, "visible", false)
            verify(Fixture.stored("codex:zeros"))
            tryCompare(Library, "working", false)
            Library.edit("codex:zeros")
            tryCompare(forms, "opened", true)
            verify(item("removeRegistration").visible)
            compare(item("projectField").text, "a")
        }
    }
}
