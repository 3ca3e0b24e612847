import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

// The editor as a screen reader meets it: disabled controls say so and cannot be pressed, the
// paste row says whether it is open, and the pickers change through their actions alone.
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
        name: "AccessibleStates"
        when: windowShown

        function init() {
            Fixture.reset()
            tryCompare(forms, "visible", false)
            Fixture.read("")
            tryCompare(Library, "working", false)
            Library.edit("codex:nightly")
            tryCompare(forms, "opened", true)
        }

        function item(name) {
            const found = findChild(forms.contentItem, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function test_disabledButtonSaysSoAndIgnoresPresses() {
            const row = item("pasteRow")
            compare(Fixture.spokenStates(row.header), ["expandable", "collapsed"])
            verify(Fixture.press(row.header))
            tryCompare(row, "expanded", true)
            compare(Fixture.spokenStates(row.header), ["expandable", "expanded"])

            const button = item("pasteButton")
            verify(!button.enabled)
            compare(Fixture.spokenStates(button), ["disabled"])
            verify(!Fixture.press(button), "a disabled button offers no press")
            Library.raw = '{"project":"周报","purpose":"写草稿","effect":"仅本机"}'
            compare(Fixture.spokenStates(button), [])
            verify(Fixture.press(button))
            compare(Library.draftProject, "周报")

            verify(Fixture.press(row.header))
            tryCompare(row, "expanded", false)
            compare(Fixture.spokenStates(row.header), ["expandable", "collapsed"])
        }

        function test_pickerSteps_data() {
            return [
                { tag: "effect", picker: "effectPicker" },
                { tag: "hour", picker: "hourPicker" },
                { tag: "minute", picker: "minutePicker" },
            ]
        }

        // Next and previous through the accessibility interface count as the user's choice.
        function test_pickerSteps(data) {
            const picker = item(data.picker)
            const before = picker.currentIndex
            const effect = Library.draftEffect
            const minute = Library.draftMinute
            verify(Fixture.act(picker, before + 1 < picker.count ? "Increase" : "Decrease"))
            verify(picker.currentIndex !== before)
            verify(Library.draftEffect !== effect || Library.draftMinute !== minute,
                   "the step was not taken as a choice")
            verify(Fixture.act(picker, before + 1 < picker.count ? "Decrease" : "Increase"))
            compare(picker.currentIndex, before)
            compare(Library.draftEffect, effect)
            compare(Library.draftMinute, minute)
        }

        function test_pickerOpensAndClosesItsList() {
            const picker = item("effectPicker")
            compare(Fixture.spokenStates(picker), ["expandable", "collapsed"])
            verify(Fixture.press(picker))
            tryCompare(picker.popup, "opened", true)
            compare(Fixture.spokenStates(picker), ["expandable", "expanded"])
            verify(Fixture.press(picker))
            tryCompare(picker.popup, "visible", false)
            compare(Fixture.spokenStates(picker), ["expandable", "collapsed"])
            // Escape closes the list opened this way, not the sheet behind it.
            verify(Fixture.press(picker))
            tryCompare(picker.popup, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(picker.popup, "visible", false)
            verify(forms.opened, "Escape closed the sheet")
            compare(Shell.sheetName, "edit")
        }
    }
}
