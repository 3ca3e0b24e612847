import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

Item {
    id: root
    width: 1110
    height: 764

    Workspace {
        id: ws
        anchors.fill: parent
    }

    // A menu command as the menu bar shows it.
    Menu {
        id: commandMenu
        CommandItem {
            id: searchItem
            action: ws.searchCommand
            shortcut: Shell.searchShortcut
        }
    }

    TextMetrics {
        id: metrics
    }

    TestCase {
        id: t
        name: "Workspace"
        when: windowShown

        function init() {
            Harness.reset()
            tryCompare(Shell, "heading", "全部任务")
        }

        function item(name) {
            const found = findChild(ws, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function jobList() {
            return findChild(ws, "jobList")
        }

        // The visible Line whose detail or title matches, searched through the sections.
        function lineTitled(title) {
            const lines = []
            collect(ws, lines)
            for (const l of lines) {
                if (l.title === title)
                    return l
            }
            return null
        }

        function collect(node, out) {
            for (let i = 0; i < node.children.length; ++i) {
                const c = node.children[i]
                if (c.hasOwnProperty("entryId") && c.hasOwnProperty("shortCost"))
                    out.push(c)
                collect(c, out)
            }
        }

        // The section headers the list shows, top to bottom.
        function headers() {
            const found = []
            collectHeaders(jobList(), found)
            found.sort((a, b) => a.y - b.y)
            return found.map(h => h.text)
        }

        function collectHeaders(node, out) {
            for (let i = 0; i < node.children.length; ++i) {
                const c = node.children[i]
                if (c.objectName === "sectionHeader" && c.visible)
                    out.push(c)
                collectHeaders(c, out)
            }
        }

        // A sidebar row as these tests name it: its page's title, or "p:" and its project.
        function tagOf(row) {
            return row.choice.project !== "" ? "p:" + row.choice.project : row.title
        }

        function sidebarRow(tag) {
            const list = item("sidebarList")
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && tagOf(row) === tag)
                    return row
            }
            return null
        }

        function pickRow(tag) {
            const row = sidebarRow(tag)
            verify(row !== null, tag)
            Shell.sidebar.pick(row.choice)
        }

        function selectedTag() {
            const list = item("sidebarList")
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && row.selected)
                    return tagOf(row)
            }
            return ""
        }

        function readSample() {
            Harness.read("sample")
            tryCompare(Library, "working", false)
            tryCompare(Library, "demo", false)
        }

        function test_demonstrationHasNoRefresh() {
            verify(!item("refreshButton").visible)
            verify(!ws.refreshCommand.enabled)
            verify(item("subtitle").text.startsWith("演示 · 6 项 · "))
            verify(item("connectButton").visible)
            compare(item("footerTitle").text, "演示数据")
            readSample()
            verify(item("refreshButton").visible)
            verify(ws.refreshCommand.enabled)
            verify(!item("connectButton").visible)
            compare(item("footerDetail").text, "本机只读")
            compare(item("refreshButton").ToolTip.text, Shell.face.refreshToolTip)
        }

        function test_sheetDisablesCommandsButNotSearchOrInspector() {
            readSample()
            Shell.openGuide()
            compare(Shell.sheetName, "guide")
            const sheet = ws.sheet
            tryCompare(sheet, "opened", true)
            verify(!ws.settingsCommand.enabled)
            verify(!ws.refreshCommand.enabled)
            verify(!ws.guideCommand.enabled)
            verify(ws.searchCommand.enabled)
            verify(ws.inspectorCommand.enabled)
            const inspector = Library.viewInspector
            keyClick(Qt.Key_I, Qt.ControlModifier | Qt.AltModifier)
            compare(Library.viewInspector, !inspector)
            const focus = Library.focus
            keyClick(Qt.Key_F, Qt.ControlModifier)
            compare(Library.focus, !focus)
            // However the sheet goes away, the model is told: no sheet, editor scratch reset.
            Library.showUsage = true
            sheet.close()
            tryVerify(() => !Shell.face.sheetOpen)
            tryCompare(Library, "showUsage", false)
            verify(ws.settingsCommand.enabled)
        }

        // Whether the item with the keyboard focus lies inside the open sheet.
        function focusInSheet() {
            for (let i = root.Window.activeFocusItem; i; i = i.parent) {
                if (i === ws.sheet.contentItem)
                    return true
            }
            return false
        }

        // Moves a closed picker to index by its arrow keys, as a person at the keyboard does.
        function pick(combo, index) {
            combo.forceActiveFocus(Qt.TabFocusReason)
            while (combo.currentIndex !== index) {
                const before = combo.currentIndex
                keyClick(combo.currentIndex < index ? Qt.Key_Down : Qt.Key_Up)
                if (combo.currentIndex === before)
                    fail(combo.objectName + " did not move from " + before)
            }
        }

        // A switch turned from the keyboard.
        function flip(toggle) {
            toggle.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        }

        // The quiet stretch is chosen in the reading settings and stored at each choice; it
        // is kept through switching quiet hours off and on, and one that starts where it ends
        // says it never holds anything back.
        function test_quietHoursArePicked() {
            Library.configure()
            tryCompare(ws.sheet, "opened", true)
            const sheet = ws.sheet.contentItem
            const toggle = findChild(sheet, "quietToggle")
            const range = findChild(sheet, "quietRange")
            const note = findChild(sheet, "quietRangeNote")
            verify(!toggle.visible)
            AlertControl.enabled = true
            tryVerify(() => toggle.visible)
            verify(!range.visible)
            compare(toggle.text, "安静时段")
            flip(toggle)
            tryVerify(() => range.visible)
            compare(Harness.storedQuiet(), "1320-480")
            const fromHour = findChild(sheet, "quietFromHour")
            const fromMinute = findChild(sheet, "quietFromMinute")
            const toHour = findChild(sheet, "quietToHour")
            const toMinute = findChild(sheet, "quietToMinute")
            compare([fromHour.currentText, fromMinute.currentText, toHour.currentText, toMinute.currentText],
                    ["22 时", "00 分", "08 时", "00 分"])
            compare([fromHour.Accessible.name, toMinute.Accessible.name], ["开始：小时", "结束：分钟"])
            verify(!note.visible)
            // The four pickers fit the sheet beside their words, at the minimum size too.
            atMinimumSize()
            const end = toMinute.mapToItem(ws.sheet.contentItem, toMinute.width, 0).x
            verify(end <= ws.sheet.availableWidth, "the pickers end at " + end + " of " + ws.sheet.availableWidth)

            pick(fromHour, 23)
            pick(fromMinute, 30)
            pick(toHour, 7)
            pick(toMinute, 15)
            compare(Harness.storedQuiet(), "1410-435")
            compare([fromHour.currentText, fromMinute.currentText, toHour.currentText, toMinute.currentText],
                    ["23 时", "30 分", "07 时", "15 分"])

            flip(toggle)
            tryVerify(() => !range.visible)
            compare(Harness.storedQuiet(), "")
            flip(toggle)
            tryVerify(() => range.visible)
            compare(Harness.storedQuiet(), "1410-435")

            pick(toHour, 23)
            pick(toMinute, 30)
            compare(Harness.storedQuiet(), "1410-1410")
            verify(note.visible)
            compare(note.text, "开始与结束是同一时刻，不会有安静时段。")

            AlertControl.quietHours = false
            AlertControl.enabled = false
            Shell.dismissSheet()
            tryCompare(ws.sheet, "visible", false)
        }

        // A snooze begun elsewhere is said in the reading settings, and ended there.
        function test_aSnoozeIsSeenAndEnded() {
            AlertControl.enabled = true
            Library.configure()
            tryCompare(ws.sheet, "opened", true)
            const row = findChild(ws.sheet.contentItem, "snoozeRow")
            verify(!row.visible)
            Harness.snoozeHour()
            tryVerify(() => row.visible)
            const note = findChild(ws.sheet.contentItem, "snoozeNote")
            verify(/^提醒暂停到 (明天 )?\d\d:\d\d。$/.test(note.text), note.text)
            verify(Harness.storedSnooze())
            const resume = findChild(ws.sheet.contentItem, "resumeButton")
            compare(resume.text, "恢复提醒")
            resume.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryVerify(() => !row.visible)
            verify(!Harness.storedSnooze())
            AlertControl.enabled = false
            Shell.dismissSheet()
            tryCompare(ws.sheet, "visible", false)
        }

        function test_returnBehindTheSheetGivesNoConsent() {
            Library.configure()
            tryCompare(ws.sheet, "opened", true)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            tryCompare(item("searchField"), "activeFocus", true)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Escape)
            compare(Shell.sheetName, "access")
            verify(Library.demo)
            verify(!Harness.storedEnabled())
        }

        function test_sheetsHoldTheKeyboard_data() {
            return [
                { tag: "access", open: () => Library.configure(), first: "usageToggle", last: "confirmButton" },
                // The guide opens on 完成, not on the way to erasing.
                { tag: "guide", open: () => Shell.openGuide(), opens: "doneButton", first: "eraseButton", last: "doneButton" },
                { tag: "erase", open: () => { Shell.openGuide(); Harness.press(findChild(ws.sheet.contentItem, "eraseButton")) }, first: "cancelButton", last: "confirmErase" },
                { tag: "edit", read: true, open: () => Library.edit("launch:old"), first: "projectField", last: "saveButton" },
            ]
        }

        function test_sheetsHoldTheKeyboard(data) {
            if (data.read)
                readSample()
            jobList().forceActiveFocus()
            const before = root.Window.activeFocusItem
            data.open()
            tryCompare(ws.sheet, "opened", true)
            compare(Shell.sheetName, data.tag)
            tryVerify(() => focusInSheet(), 1000, "focus stays behind the sheet")
            compare(root.Window.activeFocusItem.objectName, data.opens || data.first)
            const selected = Library.selected
            const query = Library.query
            for (let i = 0; i < 12; ++i) {
                keyClick(Qt.Key_Tab)
                verify(focusInSheet(), "Tab left the sheet")
            }
            findChild(ws.sheet.contentItem, data.last).forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Tab)
            compare(root.Window.activeFocusItem.objectName, data.first)
            keyClick(Qt.Key_Backtab)
            compare(root.Window.activeFocusItem.objectName, data.last)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_X)
            compare(Library.selected, selected)
            compare(Library.query, query)
            Shell.dismissSheet()
            tryCompare(ws.sheet, "visible", false)
            tryCompare(root.Window, "activeFocusItem", before)
        }

        // The window at its minimum size; cleanup gives the default size back.
        function atMinimumSize() {
            const w = root.Window.window
            w.width = root.width = 840
            w.height = root.height = 540
            tryCompare(ws.sheet.parent.Overlay.overlay, "height", 540)
        }

        function cleanup() {
            const w = root.Window.window
            w.width = root.width = 1110
            w.height = root.height = 764
        }

        // Whether an item lies wholly inside the window.
        function inWindow(i) {
            const p = i.mapToItem(ws, 0, 0)
            return p.x >= 0 && p.y >= 0 && p.x + i.width <= ws.width + 0.5 && p.y + i.height <= ws.height + 0.5
        }

        function test_toolbarHoldsAtTheMinimumSize_data() {
            return [{ tag: "demonstration", read: false }, { tag: "reading", read: true }]
        }

        function test_toolbarHoldsAtTheMinimumSize(data) {
            if (data.read)
                readSample()
            atMinimumSize()
            const names = ["orderingButton", "searchField", "inspectorButton"]
            if (data.read)
                names.push("refreshButton")
            for (const n of names)
                verify(inWindow(item(n)), n + " is cut off")
            verify(item("searchField").width >= 120)
            verify(!item("subtitle").truncated, item("subtitle").text)
            verify(!item("heading").truncated)
            // Nothing lies over the last button: a click reaches it.
            const inspector = Library.viewInspector
            mouseClick(item("inspectorButton"))
            compare(Library.viewInspector, !inspector)
        }

        function test_tallestEditorKeepsItsButtonsInSight() {
            readSample()
            atMinimumSize()
            Library.edit("launch:old")
            tryCompare(ws.sheet, "opened", true)
            Library.draftPath = "/tmp/日报.md"
            Library.raw = "not a registration"
            Library.applyPaste()
            verify(Library.formError !== "")
            mouseClick(findChild(ws.sheet.contentItem, "disclosureHeader"))
            tryVerify(() => findChild(ws.sheet.contentItem, "pasteField") !== null)
            waitForRendering(ws)
            const sheet = ws.sheet
            verify(sheet.y >= 0 && sheet.y + sheet.height <= ws.height, "sheet " + sheet.y + "+" + sheet.height)
            for (const n of ["saveButton", "cancelButton"]) {
                const b = findChild(sheet.contentItem, n)
                const p = b.mapToItem(ws, 0, 0)
                verify(p.y >= sheet.y && p.y + b.height <= sheet.y + sheet.height - sheet.bottomPadding + 0.5,
                       n + " is cut off at " + p.y)
            }
            mouseClick(findChild(ws.sheet.contentItem, "cancelButton"))
            tryCompare(ws.sheet, "visible", false)
        }

        function test_helpShortcutOpensTheGuideUnlessASheetIsOpen() {
            keyClick(Qt.Key_Question, Qt.ControlModifier)
            compare(Shell.sheetName, "guide")
            Library.configure()
            keyClick(Qt.Key_Question, Qt.ControlModifier)
            compare(Shell.sheetName, "access")
        }

        function test_ctrlFFocusesTheSearchFieldEveryTime() {
            const field = item("searchField")
            keyClick(Qt.Key_F, Qt.ControlModifier)
            tryCompare(field, "activeFocus", true)
            jobList().forceActiveFocus()
            verify(!field.activeFocus)
            keyClick(Qt.Key_F, Qt.ControlModifier)
            tryCompare(field, "activeFocus", true)
        }

        function test_searchClearsBeforeItLeaves() {
            const field = item("searchField")
            keyClick(Qt.Key_F, Qt.ControlModifier)
            tryCompare(field, "activeFocus", true)
            keyClick(Qt.Key_S)
            compare(Library.query, "s")
            keyClick(Qt.Key_Escape)
            compare(Library.query, "")
            verify(field.activeFocus, "the first Escape only clears")
            keyClick(Qt.Key_Escape)
            verify(!field.activeFocus)
            Library.query = "sync"
            const clear = item("clearSearch")
            verify(clear.visible)
            mouseClick(clear)
            compare(Library.query, "")
            verify(!clear.visible)
        }

        function test_hiddenSidebarComesBackFromTheToolbar() {
            const button = item("sidebarButton")
            verify(!button.visible)
            Library.sidebarVisible = false
            tryCompare(button, "visible", true)
            waitForRendering(button)
            mouseClick(button)
            verify(Library.sidebarVisible)
            verify(!button.visible)
        }

        function test_bannerWithOnlyAMessage() {
            const banner = item("banner")
            verify(!banner.visible)
            Library.message = "旧版登记无法读取。请先备份偏好设置，或在使用说明里清除登记。"
            verify(banner.visible)
            compare(item("bannerText").text, Library.message)
            const close = item("bannerClose")
            verify(close.visible)
            waitForRendering(banner)
            mouseClick(close)
            compare(Library.message, "")
            verify(!banner.visible)
        }

        function test_bannerWithOnlyWarnings() {
            Harness.read("warnings")
            tryCompare(Library, "working", false)
            const banner = item("banner")
            verify(banner.visible)
            compare(item("bannerText").text, "甲文件无法读取。 乙文件过大。")
            verify(!item("bannerClose").visible)
        }

        function test_bannerListsTheRefusedFiles() {
            Harness.read("warnings")
            tryCompare(Library, "working", false)
            verify(!item("bannerFiles").visible)
            Harness.read("refused")
            tryCompare(Library, "working", false)
            const button = item("bannerFiles")
            verify(button.visible)
            compare(button.text, "查看文件")
            const sheet = ws.sheet
            // Each way out closes it: the done button, Return and Escape.
            for (const way of ["click", "return", "escape"]) {
                mouseClick(button)
                tryCompare(sheet, "opened", true)
                compare(Shell.sheetName, "refused")
                const list = findChild(sheet.contentItem, "refusedList")
                compare(list.text, "a-link.plist：符号链接\nb-empty.plist：无法解析")
                verify(list.selectByMouse)
                if (way === "click")
                    mouseClick(findChild(sheet.contentItem, "doneButton"))
                else
                    keyClick(way === "return" ? Qt.Key_Return : Qt.Key_Escape)
                tryVerify(() => !Shell.face.sheetOpen)
                tryCompare(sheet, "visible", false)
            }
        }

        function test_pageChangeRecreatesTheListSearchKeepsIt() {
            readSample()
            const first = jobList()
            verify(first !== null)
            Library.query = "sync"
            wait(20)
            compare(jobList(), first)
            pickRow("需检查")
            tryVerify(() => jobList() !== first && jobList() !== null)
            const second = jobList()
            pickRow("p:Codex")
            tryVerify(() => jobList() !== second && jobList() !== null)
        }

        // The detail column is made when a task is first chosen and then follows the choice.
        function test_detailFollowsTheChosenTask() {
            readSample()
            Library.selected = "launch:sync"
            tryVerify(() => findChild(ws, "detailTitle") !== null && item("detailTitle").visible)
            const title = item("detailTitle")
            compare(title.text, lineTitled("sync").title)
            Library.selected = "launch:old"
            tryCompare(title, "text", lineTitled("old").title)
            Library.query = "nothing matches this"
            tryVerify(() => !title.visible)
            Library.query = ""
            tryVerify(() => title.visible)
            compare(item("detailTitle"), title)
        }

        function test_filteredOutSelectionShowsTheEmptyDetail() {
            readSample()
            verify(Shell.face.hasCurrent)
            verify(ws.detail.visible)
            verify(!item("noSelection").visible)
            Library.query = "nothing matches this"
            verify(item("noSelection").visible)
            compare(item("noSelectionTitle").text, "选择一项任务")
            verify(!ws.detail.visible)
            verify(Library.selected !== "")
        }

        function test_sidebarCountsIgnoreTheSearch() {
            readSample()
            const all = sidebarRow("全部任务")
            compare(all.badge, "5")
            Library.query = "sync"
            compare(all.badge, "5")
            compare(sidebarRow("启动项").badge, "4")
        }

        function test_pickingAProjectRowHighlightsOnlyIt() {
            readSample()
            const row = sidebarRow("p:Codex")
            verify(row !== null)
            mouseClick(row)
            compare(Library.project, "Codex")
            compare(Shell.sidebar.selection.project, "Codex")
            compare(selectedTag(), "p:Codex")
            tryCompare(Shell, "heading", "Codex")
            const list = item("sidebarList")
            let lit = []
            for (let i = 0; i < list.count; ++i) {
                const r = list.itemAtIndex(i)
                if (r && r.highlighted)
                    lit.push(tagOf(r))
            }
            compare(lit, ["p:Codex"])
        }

        function test_emptyStatesPerPage_data() {
            const rows = [
                { tag: "all", page: "全部任务", title: "这里暂时没有任务" },
                { tag: "review", page: "需检查", title: "本轮没有待检查项" },
                { tag: "reports", page: "文件检查", title: "这里暂时没有任务" },
            ]
            // The pages of the sources this system reads are there even when empty.
            if (Qt.platform.os === "osx" || Qt.platform.os === "macos")
                rows.push({ tag: "agents", page: "启动项", title: "这里暂时没有任务" })
            else
                rows.push({ tag: "systemd", page: "systemd", title: "这里暂时没有任务" },
                          { tag: "cron", page: "cron", title: "这里暂时没有任务" })
            return rows
        }

        // Each source has its page; picking it shows that source's tasks only, under the
        // source's name as the heading.
        function test_sourcePages_data() {
            return [
                { tag: "systemd", page: "systemd", titles: ["backup.timer", "sync.service"] },
                { tag: "cron", page: "cron", titles: ["30 2 * * * report"] },
            ]
        }
        function test_sourcePages(data) {
            Harness.read("units")
            tryCompare(Library, "working", false)
            tryCompare(Library, "demo", false)
            verify(sidebarRow(data.page) !== null, "no row " + data.page)
            compare(sidebarRow(data.page).badge, String(data.titles.length))
            pickRow(data.page)
            tryCompare(Shell, "heading", data.page)
            compare(selectedTag(), data.page)
            tryVerify(() => jobList() !== null)
            tryVerify(() => data.titles.every(t => lineTitled(t) !== null))
            for (const other of ["sync", "daily", "30 2 * * * report", "backup.timer"]) {
                if (!data.titles.includes(other))
                    compare(lineTitled(other), null, other)
            }
        }

        function test_emptyStatesPerPage(data) {
            Harness.read("empty")
            tryCompare(Library, "working", false)
            pickRow(data.page)
            tryCompare(Shell, "heading", data.page)
            tryVerify(() => jobList() !== null)
            tryCompare(findChild(jobList(), "emptyTitle"), "text", data.title)
            verify(findChild(jobList(), "emptyState").visible)
            verify(!findChild(jobList(), "progress").visible)
        }

        function test_progressLabelDuringAScan() {
            Harness.hold()
            Harness.read("empty")
            verify(Library.working)
            const progress = findChild(jobList(), "progress")
            verify(progress.visible)
            compare(findChild(jobList(), "progressLabel").text, "正在核对本机清单…")
            verify(!findChild(jobList(), "emptyState").visible)
            Harness.release()
            tryCompare(Library, "working", false)
            verify(!progress.visible)
        }

        function test_lowerCaseCodexIsALaunchAgent() {
            readSample()
            const odd = lineTitled("odd")
            verify(odd !== null)
            compare(odd.detail, "Mac 启动项  ·  每天 08:30")
            compare(findChild(odd, "attentionSign").visible, true)
            compare(findChild(odd, "stateDot").visible, false)
            compare(lineTitled("daily").detail, "Codex  ·  每天 08:30")
        }

        // Titles, projects and purposes come from files and from the user: a text that looks
        // like markup is shown as written, tags and entities included.
        function test_outsideTextIsShownAsWritten_data() {
            return [
                { tag: "row title", find: () => findChild(lineTitled(markupTitle), "lineTitle") },
                { tag: "sidebar project", find: () => findChild(sidebarRow("p:" + markupProject),
                                                                "sidebarTitle") },
                { tag: "detail title", find: () => findChild(ws, "detailTitle") },
            ]
        }

        readonly property string markupTitle: "<b>粗</b>&amp;细"
        readonly property string markupProject: "<i>项目</i>&lt;"

        function test_outsideTextIsShownAsWritten(data) {
            Harness.read("markup")
            tryCompare(Library, "working", false)
            tryCompare(Library, "demo", false)
            Library.selected = "codex:" + markupTitle
            tryVerify(() => data.find() !== null && data.find().text.indexOf("<") >= 0)
            const shown = data.find()
            verify(shown.text.indexOf("<") >= 0, shown.text)
            metrics.font = shown.font
            metrics.text = shown.text
            // Styled text would draw "粗&细" and the like, far narrower than the text itself.
            tryVerify(() => Math.abs(shown.contentWidth - metrics.advanceWidth) < 2,
                      1000, shown.contentWidth + " against " + metrics.advanceWidth)
        }

        // A fractional text size is drawn one pixel apart by compiled and interpreted views.
        function test_textSizesAreWholePixels_data() {
            return ["body", "callout", "caption", "caption2", "headline", "title3", "title2"]
                .map(name => ({ tag: name, size: Style[name] }))
        }

        function test_textSizesAreWholePixels(data) {
            verify(data.size > 0)
            verify(Number.isInteger(data.size), data.tag + " is " + data.size)
        }

        function test_markIsSizePlusEightAndPrimaryOnTheSelectedRow() {
            readSample()
            const daily = lineTitled("daily")
            const sync = lineTitled("sync")
            const mark = findChild(sync, "mark")
            compare(mark.width, 30)
            compare(mark.height, 30)
            compare(mark.Accessible.ignored, true)
            verify(findChild(daily, "mark").emphasised)
            verify(!mark.emphasised)
            mouseClick(sync)
            tryVerify(() => mark.emphasised)
            verify(!findChild(daily, "mark").emphasised)
        }

        function test_clickingARowSelectsItAndOpensTheInspector() {
            readSample()
            Library.viewInspector = false
            const sync = lineTitled("sync")
            mouseClick(sync)
            compare(Library.selected, "launch:sync")
            verify(Library.viewInspector)
            tryCompare(sync, "highlighted", true)
        }

        function test_accessibilityPressActivatesControls() {
            readSample()
            verify(Harness.press(sidebarRow("有进程")))
            compare(Shell.sidebar.selection.page, Library.Page.running)
            compare(selectedTag(), "有进程")
            tryVerify(() => lineTitled("sync") !== null)
            Library.viewInspector = false
            verify(Harness.press(lineTitled("sync")))
            compare(Library.selected, "launch:sync")
            verify(Library.viewInspector)
            verify(Harness.press(item("inspectorButton")))
            verify(!Library.viewInspector)
            Library.message = "提示"
            verify(Harness.press(item("bannerClose")))
            compare(Library.message, "")
            verify(Harness.press(item("helpButton")))
            compare(Shell.sheetName, "guide")
            ws.sheet.close()
            tryVerify(() => !Shell.face.sheetOpen)
            verify(Harness.press(item("refreshButton")))
            verify(Library.working)
            tryCompare(Library, "working", false)
        }

        function test_sectionHeadersFollowTheGroups() {
            readSample()
            tryVerify(() => headers().join("|") === "经营日报|Codex|未分组", 5000, headers().join("|"))
            Shell.sortIndex = 2
            tryVerify(() => headers().join("|") === "驻留内存从高到低", 5000, headers().join("|"))
            Shell.sortIndex = 0
            tryVerify(() => headers().join("|") === "经营日报|Codex|未分组", 5000, headers().join("|"))
        }

        function test_rowMenu() {
            // The demonstration: details only.
            let menu = jobList().rowMenu
            const shown = []
            tryVerify(() => {
                collect(jobList(), shown)
                return shown.length > 0
            })
            let row = shown[0]
            mouseClick(row, 10, 10, Qt.RightButton)
            tryCompare(menu, "opened", true)
            verify(menu.itemAt(0).visible)
            verify(!menu.itemAt(1).visible)
            menu.dismiss()
            tryCompare(menu, "visible", false)

            readSample()
            menu = jobList().rowMenu
            row = lineTitled("sync")
            mouseClick(row, 10, 10, Qt.RightButton)
            tryCompare(menu, "opened", true)
            verify(menu.itemAt(1).visible)
            Library.viewInspector = false
            verify(Harness.press(menu.itemAt(0)))
            compare(Library.selected, "launch:sync")
            verify(Library.viewInspector)
            tryCompare(menu, "visible", false)

            mouseClick(lineTitled("old"), 10, 10, Qt.RightButton)
            tryCompare(menu, "opened", true)
            verify(Harness.press(menu.itemAt(1)))
            compare(Shell.sheetName, "edit")
            compare(Library.draftProject, "")
            ws.sheet.close()
            tryVerify(() => !Shell.face.sheetOpen)
        }

        function test_rowMenuFromTheKeyboard_data() {
            return [
                { tag: "menu key", key: Qt.Key_Menu, modifiers: Qt.NoModifier },
                { tag: "shift F10", key: Qt.Key_F10, modifiers: Qt.ShiftModifier },
            ]
        }

        function test_rowMenuFromTheKeyboard(data) {
            readSample()
            Library.selected = "launch:sync"
            jobList().forceActiveFocus()
            const menu = jobList().rowMenu
            keyClick(data.key, data.modifiers)
            tryCompare(menu, "opened", true)
            compare(menu.entryId, "launch:sync")
            keyClick(Qt.Key_Escape)
            tryCompare(menu, "visible", false)
        }

        function test_rightClickLeavesTheSelection() {
            readSample()
            Library.selected = "launch:sync"
            const menu = jobList().rowMenu
            mouseClick(lineTitled("old"), 10, 10, Qt.RightButton)
            tryCompare(menu, "opened", true)
            compare(menu.entryId, "launch:old")
            compare(Library.selected, "launch:sync")
            menu.dismiss()
            tryCompare(menu, "visible", false)
        }

        function test_focusFrameFollowsTheKeyboard() {
            readSample()
            Library.selected = "launch:sync"
            const lineRing = findChild(lineTitled("sync"), "focusRing")
            const sideRing = findChild(sidebarRow("全部任务"), "focusRing")
            jobList().forceActiveFocus(Qt.TabFocusReason)
            tryCompare(lineRing, "visible", true)
            verify(!sideRing.visible)
            item("sidebarList").forceActiveFocus(Qt.TabFocusReason)
            tryCompare(sideRing, "visible", true)
            verify(!lineRing.visible)
            // Only the row the keyboard is on.
            verify(!findChild(lineTitled("daily"), "focusRing").visible)
        }

        function test_inspectorLeavesAsItCame_data() {
            return [
                { tag: "animated", reduceMotion: false },
                { tag: "less motion asked for", reduceMotion: true },
            ]
        }

        function test_inspectorLeavesAsItCame(data) {
            Harness.display(data.reduceMotion, false)
            compare(Shell.reduceMotion, data.reduceMotion)
            const inspector = item("inspector")
            verify(inspector.visible)
            Library.viewInspector = false
            compare(inspector.visible, !data.reduceMotion)
            tryCompare(inspector, "visible", false)
            Library.viewInspector = true
            verify(inspector.visible)
        }

        function test_aLongListBuildsOnlyTheRowsInSight() {
            Harness.read("many")
            tryCompare(Library, "working", false)
            tryCompare(Library, "demo", false)
            const lines = []
            collect(jobList(), lines)
            verify(lines.length > 5 && lines.length < 100, lines.length + " rows built")

            // The arrows walk past the rows in sight, and the view follows the selection.
            Library.selected = "launch:bulk1998"
            jobList().forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(Library.selected, "launch:bulk1999")
            const last = lineTitled("bulk1999")
            verify(last !== null)
            const list = item("lines")
            const y = last.mapToItem(list, 0, 0).y
            verify(y >= 0 && y + last.height <= list.height + 1, "row at " + y)
            tryVerify(() => last.highlighted)
            keyClick(Qt.Key_Up)
            compare(Library.selected, "launch:bulk1998")
        }

        // At the smallest window the list is at least as wide as the detail column beside it.
        function test_theListKeepsItsShareAtTheMinimumSize() {
            root.width = 840
            root.height = 540
            try {
                const columns = () => item("sideMenu").width + item("taskColumn").width
                                      + item("inspector").width
                tryVerify(() => columns() <= 840, 2000, "laid out at " + columns())
                verify(item("taskColumn").width >= item("inspector").width,
                       item("taskColumn").width + " < " + item("inspector").width)
                verify(item("inspector").width >= 296)
            } finally {
                root.width = 1110
                root.height = 764
            }
        }

        // Whether the row of a task is built and wholly inside the list's viewport.
        function inView(title) {
            const row = lineTitled(title)
            if (row === null)
                return false
            const y = row.mapToItem(item("lines"), 0, 0).y
            return y >= 0 && y + row.height <= item("lines").height + 1
        }

        // The selected row is brought into view wherever it was chosen from, and stays in view
        // when a new ordering moves it.
        function test_theSelectedRowStaysInView() {
            Harness.read("many")
            tryCompare(Library, "working", false)
            tryCompare(Library, "demo", false)
            Library.selected = "launch:bulk1500"
            tryVerify(() => inView("bulk1500"), 3000, "selected from outside the list")
            for (const order of [1, 2, 0]) {
                Shell.sortIndex = order
                tryVerify(() => inView("bulk1500"), 3000, "after ordering " + order)
            }
            Library.selected = "launch:bulk3"
            tryVerify(() => inView("bulk3"), 3000, "back near the top")
        }

        function test_orderingMenuThroughTheAccessibilityInterface() {
            readSample()
            verify(Harness.press(item("orderingButton")))
            const menu = item("orderingMenu")
            tryCompare(menu, "opened", true)
            const cpu = menu.itemAt(1)
            compare(cpu.text, "CPU 从高到低")
            verify(cpu.checkable)
            // One of several, marked as such: a round mark, not a box.
            compare(cpu.indicator.radius, cpu.indicator.width / 2)
            verify(menu.itemAt(0).checked)
            verify(Harness.press(cpu))
            compare(Shell.sortIndex, 1)
            tryCompare(menu, "visible", false)
            verify(cpu.checked)
            verify(!menu.itemAt(0).checked)
            tryCompare(findChild(jobList(), "sectionHeader"), "text", "CPU 从高到低")
            Shell.sortIndex = 0
        }

        function test_orderingAlwaysHasOneTick() {
            const button = item("orderingButton")
            const menu = item("orderingMenu")
            mouseClick(button)
            tryCompare(menu, "opened", true)
            verify(!button.ToolTip.visible, "the tooltip covers the menu")
            // Choosing the ordering already ticked keeps it.
            mouseClick(menu.itemAt(0))
            tryCompare(menu, "visible", false)
            compare(Shell.sortIndex, 0)
            let ticked = []
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).checked)
                    ticked.push(i)
            }
            compare(ticked, [0])
        }

        function test_menuCommandThroughTheAccessibilityInterface() {
            commandMenu.open()
            tryCompare(commandMenu, "opened", true)
            compare(searchItem.text, "搜索")
            compare(searchItem.Accessible.name, "搜索")
            const focus = Library.focus
            verify(Harness.press(searchItem))
            compare(Library.focus, !focus)
            tryCompare(commandMenu, "visible", false)
        }

        function test_everyControlHasAName() {
            compare(Harness.unnamedControls(ws), [])
            readSample()
            Library.message = "提示"
            compare(Harness.unnamedControls(ws), [])
        }
    }
}
