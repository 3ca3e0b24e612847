import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

Item {
    id: root
    width: 800
    height: 760

    Forms {
        id: forms
        panel: Library.sheet
    }

    TestCase {
        id: t
        name: "Sheets"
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

        function test_frame() {
            Shell.openGuide()
            tryCompare(forms, "opened", true)
            compare(forms.width, 510)
            compare(forms.padding, 24)
            compare(forms.contentItem.item.spacing, 16)
            // Long lines wrap inside the frame and the sheet grows instead of cutting them.
            verify(forms.contentItem.item.width <= 510 - 48)
            verify(forms.height >= forms.contentItem.item.implicitHeight + 48)
        }

        function test_accessInDemonstration() {
            Library.configure()
            tryCompare(forms, "opened", true)
            compare(Shell.sheetName, "access")
            verify(!item("stopButton").visible)
            compare(item("confirmButton").text, "读取本机任务")
            compare(forms.contentItem.item.spacing, 16)
        }

        function test_accessWhileReading() {
            Fixture.read("")
            tryCompare(Library, "working", false)
            Library.configure()
            tryCompare(forms, "opened", true)
            verify(item("stopButton").visible)
            compare(item("confirmButton").text, "应用")
            mouseClick(item("stopButton"))
            tryCompare(forms, "visible", false)
            verify(Library.demo)
        }

        function test_escapeForgetsTheToggle() {
            verify(!Fixture.storedUsage())
            Library.configure()
            tryCompare(forms, "opened", true)
            const toggle = item("usageToggle")
            verify(!toggle.checked)
            mouseClick(toggle)
            verify(Library.showUsage)
            keyClick(Qt.Key_Escape)
            tryCompare(forms, "visible", false)
            compare(Shell.sheetName, "")
            verify(!Library.showUsage)
            verify(!Fixture.storedUsage())
            verify(Library.demo)
        }

        function test_confirmStoresTheToggle() {
            Library.configure()
            tryCompare(forms, "opened", true)
            mouseClick(item("usageToggle"))
            keyClick(Qt.Key_Return)
            tryCompare(forms, "visible", false)
            verify(!Library.demo)
            verify(Fixture.storedUsage())
            verify(Library.showUsage)
        }

        function test_returnOrEscapeClosesTheGuide_data() {
            return [{ tag: "Return", key: Qt.Key_Return }, { tag: "Escape", key: Qt.Key_Escape }]
        }

        function test_returnOrEscapeClosesTheGuide(data) {
            Shell.openGuide()
            tryCompare(forms, "opened", true)
            compare(Shell.sheetName, "guide")
            keyClick(data.key)
            tryCompare(forms, "visible", false)
            compare(Shell.sheetName, "")
        }

        function test_guideOpensTheSettings() {
            Shell.openGuide()
            tryCompare(forms, "opened", true)
            mouseClick(item("settingsButton"))
            compare(Shell.sheetName, "access")
            verify(forms.opened)
            verify(findChild(forms.contentItem, "accessPanel") !== null)
        }

        function test_eraseConfirmation() {
            Fixture.read("")
            tryCompare(Library, "working", false)
            verify(Fixture.hasStoredRegistrations())
            Shell.openGuide()
            tryCompare(forms, "opened", true)
            mouseClick(item("eraseButton"))
            // The confirmation replaces the guide in place; nothing is erased yet.
            compare(Shell.sheetName, "erase")
            verify(forms.opened)
            verify(findChild(forms.contentItem, "erasePanel") !== null)
            compare(forms.contentItem.item.spacing, 20)
            keyClick(Qt.Key_Return)
            wait(50)
            compare(Shell.sheetName, "erase", "Return has no default button to press")
            verify(Fixture.hasStoredRegistrations())
            keyClick(Qt.Key_Escape)
            tryCompare(forms, "visible", false)
            verify(Fixture.hasStoredRegistrations())
            verify(!Library.demo)

            Shell.openGuide()
            tryCompare(forms, "opened", true)
            mouseClick(item("eraseButton"))
            mouseClick(item("confirmErase"))
            tryCompare(forms, "visible", false)
            verify(!Fixture.hasStoredRegistrations())
            verify(Library.demo)
        }

        // A sheet opens with the keyboard on a control that changes nothing when pressed.
        function test_firstFocus_data() {
            return [
                { tag: "guide", open: () => Shell.openGuide(), focused: "doneButton" },
                { tag: "erase", open: () => { Shell.openGuide(); Library.sheet = 4 },
                  focused: "cancelButton" }
            ]
        }
        function test_firstFocus(data) {
            data.open()
            tryCompare(forms, "opened", true)
            tryVerify(() => item(data.focused).activeFocus)
            // And shows it, on the prominent button too.
            verify(findChild(item(data.focused), "focusRing").visible, "no focus ring")
            verify(Fixture.press(item(data.focused)))
            tryCompare(forms, "visible", false)
        }

        function test_accessibility_data() {
            return [
                { tag: "access", open: () => Library.configure() },
                { tag: "guide", open: () => Shell.openGuide() },
                { tag: "erase", open: () => { Shell.openGuide(); Library.sheet = 4 } }
            ]
        }
        function test_accessibility(data) {
            data.open()
            tryCompare(forms, "opened", true)
            compare(Fixture.unnamedControls(forms.contentItem), [])
            const close = findChild(forms.contentItem, "cancelButton")
                || findChild(forms.contentItem, "doneButton")
            verify(Fixture.press(close))
            tryCompare(forms, "visible", false)
        }
    }
}
