import QtQuick
import QtQuick.Controls
import Lanthorn

// A sheet's picker. With its list closed, Return (or Enter) does what it does in a text field:
// it presses the sheet's default button; the style's picker took the key either way, so it
// never reached the sheet. With the list open it takes the highlighted choice, as before.
ComboBox {
    id: picker

    /// The sheet whose default button Return presses.
    required property FormsView sheet

    Keys.onReturnPressed: event => picker.pressDefault(event)
    Keys.onEnterPressed: event => picker.pressDefault(event)

    function pressDefault(event) {
        event.accepted = !picker.popup.visible && picker.sheet.hasDefault
        if (event.accepted)
            picker.sheet.pressDefault()
    }
}
