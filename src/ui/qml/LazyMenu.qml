import QtQuick
import QtQuick.Controls

// A menu whose items are made the first time it opens. The window shows every menu's title,
// or the button that opens it, from the start; the items of a closed menu are hidden from
// everyone, and making them with the window took a twentieth of its start.
Menu {
    id: menu

    // The items, in their order: each is made once, as the menu first opens.
    property list<Component> items

    onAboutToShow: menu.make()

    // As wide as its widest command needs, in whatever font the desktop gives menus: the
    // style's menu stays 200 pixels wide however much its items need.
    contentWidth: {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item && item.contentItem)
                widest = Math.max(widest, item.contentItem.implicitWidth + item.leftPadding
                                  + item.rightPadding)
        }
        return widest
    }

    // Also for whoever needs the items before the menu opens.
    function make() {
        if (menu.count > 0)
            return
        for (let i = 0; i < menu.items.length; ++i)
            menu.addItem(menu.items[i].createObject(menu.contentItem))
        menu.fit()
    }

    // Sized for its items before it shows, not one frame later.
    function fit() {
        menu.layOut(menu.contentItem)
    }
    // The style's content is a list view, which its declared type (an Item) does not say.
    function layOut(list) {
        list.forceLayout()
    }
}
