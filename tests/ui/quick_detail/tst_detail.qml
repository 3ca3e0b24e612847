import QtQuick
import QtQuick.Controls
import QtTest
import Lanthorn
import LanthornTest

Item {
    id: root
    width: 380
    height: 900

    Detail {
        id: pane
        width: parent.width
        height: parent.height
        row: Library.selected
    }

    SignalSpy {
        id: readings
        target: Library
        signalName: "snapshotChanged"
    }

    TestCase {
        id: t
        name: "Detail"
        when: windowShown

        function init() {
            Fixture.reset()
            tryCompare(Library, "demo", true)
        }

        function item(name) {
            const found = findChild(pane, name)
            verify(found !== null, "no item " + name)
            return found
        }

        function show(id) {
            Library.selected = id
            compare(pane.row, id)
            waitForRendering(pane)
        }

        function readAndShow(id) {
            Fixture.read("")
            tryCompare(Library, "working", false)
            show(id)
        }

        function pair(name) {
            return findChild(item(name), "pairValue").text
        }

        // The visible delegates of a repeater, in order.
        function rows(repeaterName) {
            const r = item(repeaterName)
            const out = []
            for (let i = 0; i < r.count; ++i)
                out.push(r.itemAt(i))
            return out
        }

        function test_emptyRegistration() {
            readAndShow("launch:bare")
            verify(!item("staleNotice").visible)
            verify(!item("purposeNote").visible)
            verify(!item("outcome").visible)
            compare(pair("effectPair"), "待核对")
            compare(item("relatedNote").text, "登记同一个项目名，就能在这里交叉核对。")
        }

        function test_missingEntry() {
            readAndShow("launch:gone")
            verify(item("staleNotice").visible)
            compare(item("staleNotice").Accessible.name, "登记已过期，核对后再使用")
            // The purpose is not shown over the notice, and the effect is to be checked.
            verify(!item("purposeNote").visible)
            compare(pair("effectPair"), "待核对")
            compare(item("detailSubtitle").text, "Mac 启动项  ·  未发现")
            verify(item("editButton").visible)
            verify(!item("manageLink").visible)
        }

        function test_editButton_data() {
            return [
                { tag: "no file, nothing registered", id: "launch:bare", enabled: false },
                { tag: "no file, configured", id: "launch:kept", enabled: true },
                { tag: "file, nothing registered", id: "codex:zeros", enabled: true },
                { tag: "file and configured", id: "launch:sync", enabled: true }
            ]
        }
        function test_editButton(data) {
            readAndShow(data.id)
            const button = item("editButton")
            compare(button.enabled, data.enabled)
            if (!data.enabled)
                return
            mouseClick(button)
            tryCompare(Shell, "sheetName", "edit")
        }

        function test_sourceNoteAndManage_data() {
            return [
                { tag: "codex", id: "codex:nightly", note: "请在官方界面核对同名日程的状态和运行结果。",
                  manage: "在 Codex 中管理 ↗" },
                { tag: "agent", id: "launch:sync",
                  note: Qt.platform.os === "osx" ? "仅在访达中定位定义文件，不执行或修改配置。"
                                                 : "仅在文件管理器中定位定义文件，不执行或修改配置。",
                  manage: Qt.platform.os === "osx" ? "在访达中显示配置 ↗" : "在文件管理器中显示配置 ↗" },
                { tag: "no file", id: "launch:kept", note: "", manage: "" }
            ]
        }
        function test_sourceNoteAndManage(data) {
            readAndShow(data.id)
            compare(item("sourceNote").visible, data.note !== "")
            compare(item("manageLink").visible, data.manage !== "")
            if (data.note !== "")
                compare(item("sourceNote").text, data.note)
            if (data.manage !== "")
                compare(item("manageLink").text, data.manage)
        }

        function test_demonstrationHasNoSourceNote() {
            show("report")
            verify(!item("sourceNote").visible)
            verify(!item("editButton").visible)
            verify(!item("manageLink").visible)
            verify(item("settingsLink").visible)
        }

        function test_retryPausesTheSundayResend() {
            show("retry")
            const button = item("demoButton")
            compare(button.text, "演示暂停周日补发")
            Library.viewInspector = false
            mouseClick(button)
            verify(Library.paused)
            compare(Library.selected, "daily")
            compare(Shell.heading, "全部任务")
            verify(Library.viewInspector)
            show("retry")
            compare(item("demoButton").text, "恢复周日补发演示")
            // The paused agent is now shown as not loaded.
            compare(item("detailSubtitle").text, "Mac 启动项  ·  已暂停")
            verify(Fixture.press(item("demoButton")))
            verify(!Library.paused)
        }

        function test_otherDemonstrationEntriesShowDaily() {
            show("report")
            compare(item("demoButton").text, "看看停掉发信后谁还会发")
            mouseClick(item("demoButton"))
            verify(!Library.paused)
            compare(Library.selected, "daily")
        }

        function test_simulatedFileUpdate() {
            show("report")
            const button = item("simulateButton")
            compare(button.text, "模拟文件更新")
            const before = pair("outcome")
            mouseClick(button)
            verify(Library.fileUpdated)
            compare(item("simulateButton").text, "还原逾期演示")
            verify(pair("outcome") !== before, before + " stays " + pair("outcome"))
        }

        function test_outcome() {
            readAndShow("codex:nightly")
            verify(item("outcome").visible)
            const head = findChild(item("outcome"), "pairValue")
            compare(head.text, "到点未更新")
            compare(item("outcomeFile").text, "report.md")
            verify(!item("simulateButton").visible)
            // The name can be selected and copied.
            mouseDoubleClickSequence(item("outcomeFile"), 5, 5)
            const copy = item("outcomeFileCopy")
            tryCompare(copy, "activeFocus", true)
            copy.selectAll()
            compare(copy.selectedText, "report.md")
            verify(!item("outcomeFile").visible)
        }

        function test_longTitleWraps() {
            readAndShow("codex:zeros")
            const title = item("detailTitle")
            verify(title.lineCount > 1, "lines: " + title.lineCount)
            verify(title.width <= pane.width)
        }

        function test_recordBars() {
            readAndShow("codex:nightly")
            const bars = rows("recordRows")
            compare(bars.length, 3)
            const widths = bars.map(r => findChild(r, "recordBar").width)
            const track = findChild(bars[0], "recordTrack").width
            verify(track > 0)
            fuzzyCompare(widths[0], track, 0.5)
            fuzzyCompare(widths[1], track / 2, 0.5)
            compare(widths[2], 0)
            compare(findChild(bars[0], "recordBar").opacity, 0.9)
            compare(findChild(bars[1], "recordBar").opacity, 0.32)
            compare(findChild(bars[2], "recordCount").text, "未知")
            compare(findChild(bars[0], "recordCount").text, "100")
            verify(item("recordsNote").text.startsWith("最近会话更新于 "))
        }

        function test_zeroCountsAndNoUpdateDate() {
            readAndShow("codex:zeros")
            const bars = rows("recordRows")
            compare(bars.length, 2)
            for (const r of bars)
                compare(findChild(r, "recordBar").width, 0)
            compare(item("recordsNote").text,
                    "会话累计值不能当作单次用量或扣款金额，无法核对时显示未知。")
        }

        // Numbers take the face whose digits are all one width; words keep the application's.
        function test_figuresTakeTheEvenFace() {
            readAndShow("codex:nightly")
            const meter = findChild(item("tokenMeter"), "meterValue")
            const record = rows("recordRows")[0]
            for (const t of [meter, findChild(record, "recordCount"),
                             findChild(record, "recordDay"),
                             findChild(item("thresholdPair"), "pairValue"),
                             findChild(item("schedulePair"), "pairValue")])
                compare(t.font.family, Fonts.figureFamily, t.text)
            verify(findChild(item("effectPair"), "pairValue").font.family !== Fonts.figureFamily)
            if (Qt.platform.os === "linux")
                compare(meter.fontInfo.family, Fonts.figureFamily, "the face is not installed")
        }

        function test_costOfCodex() {
            readAndShow("codex:nightly")
            compare(findChild(item("cpuMeter"), "meterValue").text, "—")
            compare(findChild(item("tokenMeter"), "meterValue").text, "100")
            verify(item("hostNote").visible)
            verify(!item("processNote").visible)
            compare(pair("thresholdPair"), "120")
            verify(!item("overThreshold").visible)
            verify(!item("uncountedNote").visible)
            verify(!item("countsLink").visible)
        }

        function test_codexWithoutRecords() {
            readAndShow("codex:quiet")
            verify(!item("recordsTitle").visible)
            verify(!item("noRecordsNote").visible)
            const link = item("countsLink")
            verify(link.visible)
            mouseClick(link)
            compare(Shell.sheetName, "access")
            Library.sheet = 0
            // Once counts are allowed, or in the demonstration, the note replaces the link.
            Library.showUsage = true
            verify(!item("countsLink").visible)
            verify(item("noRecordsNote").visible)
            compare(item("noRecordsNote").text, "暂无可匹配的本机记录。实际费用请查对应账户。")
        }

        function test_costOfAgent() {
            readAndShow("launch:sync")
            compare(findChild(item("cpuMeter"), "meterValue").text, "3.5%")
            compare(findChild(item("memoryMeter"), "meterValue").text, "50.0 MiB")
            compare(findChild(item("tokenMeter"), "meterValue").text, "未知")
            verify(!item("hostNote").visible)
            compare(item("processNote").text,
                    "只计主进程，CPU 为近期平均，可超过 100%。RSS 含共享页。仅凭进程无法判断是否调用模型。")
            compare(pair("pidPair"), "4021")
            readAndShow("launch:stopped")
            compare(findChild(item("cpuMeter"), "meterValue").text, "—")
            compare(item("processNote").text, "未采到可归属的主进程。无法从启动项判断脚本是否调用模型。")
            verify(!item("pidPair").visible)
        }

        function test_lastExitNextRunAndProgram() {
            readAndShow("launch:sync")
            compare(pair("lastExitPair"), "退出码 78 配置错误")
            verify(/^(今天|明天) 15:00$/.test(pair("nextRunPair")), pair("nextRunPair"))
            verify(!item("programNote").visible)
            // The pairs follow the rows they explain.
            verify(item("nextRunPair").y > item("schedulePair").y)
            verify(item("lastExitPair").y > item("pidPair").y)
            readAndShow("launch:stopped")
            compare(pair("lastExitPair"), "被信号 SIGKILL 终止")
            verify(!item("nextRunPair").visible)
            verify(item("programNote").visible)
            compare(item("programNote").text, "程序无法启动：文件不存在")
            readAndShow("codex:nightly")
            verify(!item("lastExitPair").visible)
            verify(!item("nextRunPair").visible)
            verify(!item("programNote").visible)
        }

        function test_relatedEntries() {
            readAndShow("codex:nightly")
            // The stopped agent is the only one that cannot keep running; the placeholder, whose
            // load state is absent, is counted.
            compare(item("relatedNote").text,
                    "另外 4 项中有 3 项可能继续运行。仅核对同名登记。未加载的启动项下次登录时也可能运行。")
            const others = rows("relatedRows")
            compare(JSON.stringify(others.map(r => r.title)),
                    JSON.stringify(["gone", "sync", "unknown", "stopped"]))
            compare(others[0].subtitle, "登记待复核")
            compare(others[1].subtitle, "同步或写入")
            compare(others[3].stateWord, "已暂停")
            Library.viewInspector = false
            mouseClick(others[1])
            compare(Library.selected, "launch:sync")
            verify(Library.viewInspector)
            compare(pane.row, "launch:sync")
        }

        function test_relatedEmptyNotes() {
            readAndShow("launch:kept")
            compare(item("relatedNote").text, "没有其他已登记入口。")
            compare(rows("relatedRows").length, 0)
            readAndShow("codex:zeros")
            compare(item("relatedNote").text, "登记同一个项目名，就能在这里交叉核对。")
        }

        function test_scrollIdentity() {
            pane.height = 300
            readAndShow("codex:nightly")
            const page = item("detailPage")
            verify(page.contentHeight > page.height)
            // It shows that there is more, without waiting for a scroll.
            tryVerify(() => item("detailScrollBar").contentItem.opacity > 0, 1000, "no scroll indicator")
            page.contentY = 120
            // A refresh of the same entry keeps the position.
            Fixture.read("")
            tryCompare(Library, "working", false)
            compare(page.contentY, 120)
            // Another entry starts at the top.
            Library.selected = "launch:sync"
            compare(page.contentY, 0)
            pane.height = Qt.binding(() => root.height)
        }

        function test_accessibility() {
            readAndShow("codex:nightly")
            compare(Fixture.unnamedControls(pane), [])
            verify(Fixture.press(item("manageLink")))
            verify(Fixture.press(item("editButton")))
            compare(Shell.sheetName, "edit")
        }
    

        // Why it failed, within one click: the error log first, then the output log, each
        // under its file name; read only once the row is opened.
        function test_recentOutput() {
            readAndShow("launch:failing")
            const disclosure = item("outputDisclosure")
            compare(findChild(disclosure, "disclosureTitle").text, "最近输出")
            compare(findChild(disclosure, "lineBlocks"), null)
            mouseClick(findChild(disclosure, "disclosureHeader"))
            tryVerify(() => findChild(disclosure, "lineBlocks") !== null
                      && findChild(disclosure, "lineBlocks").count === 2
                      && findChild(findChild(disclosure, "lineBlocks").itemAt(1),
                                   "lineBlockNotice").text === "文件不存在", 5000)
            const blocks = findChild(disclosure, "lineBlocks")
            const err = blocks.itemAt(0)
            compare(findChild(err, "lineBlockTitle").text, "failing.err")
            verify(findChild(err, "lineBlockCaption").text.startsWith("更新于 今天 "))
            verify(!findChild(err, "lineBlockNotice").visible)
            const lines = findChild(err, "lineBlockLines")
            const shown = lines.text.split("\n")
            compare(shown.length, 20)
            compare(shown[0], "attempt 7")
            compare(shown[19], "Error: ^[[31mpermission denied^[[0m")
            // Selectable and copyable, never editable.
            verify(lines.readOnly)
            lines.selectAll()
            compare(lines.selectedText.replace(/\u2029/g, "\n"), lines.text)
            // A screen reader hears the file, its time and its lines.
            verify(Fixture.spokenName(lines).startsWith("failing.err\n更新于 今天 "))
            verify(Fixture.spokenName(lines).endsWith("permission denied^[[0m"))
            const out = blocks.itemAt(1)
            compare(findChild(out, "lineBlockTitle").text, "failing.out")
            verify(!findChild(out, "lineBlockLines").parent.visible)
            compare(Fixture.unnamedControls(pane), [])
            // A new reading of the machine keeps the row open and reads again.
            const before = item("outputDisclosure")
            readings.clear()
            Fixture.read("")
            readings.wait(5000)
            wait(100)
            verify(item("output").itemAt(0) === before)
            verify(item("output").itemAt(0).expanded)
            tryCompare(findChild(item("outputDisclosure"), "lineBlocks"), "count", 2)
            // Another entry's row starts collapsed again.
            show("launch:sync")
            show("launch:failing")
            compare(findChild(item("outputDisclosure"), "lineBlocks"), null)
        }

        // What the journal holds of a systemd unit, within one click: its last 20 lines,
        // asked of journalctl for the timer's service only once the row is opened.
        function test_recentJournal() {
            readAndShow("systemd:backup.timer")
            compare(item("output").count, 0)
            const disclosure = item("journalDisclosure")
            compare(findChild(disclosure, "disclosureTitle").text, "最近日志")
            compare(findChild(disclosure, "lineBlocks"), null)
            mouseClick(findChild(disclosure, "disclosureHeader"))
            tryVerify(() => findChild(disclosure, "lineBlocks") !== null
                      && findChild(disclosure, "lineBlocks").count === 1
                      && findChild(findChild(disclosure, "lineBlocks").itemAt(0),
                                   "lineBlockLines").text !== "", 5000)
            compare(Fixture.journalAsked(), ["/usr/bin/journalctl", "--user-unit", "backup.service",
                                             "-n", "20", "-o", "short-iso"])
            const block = findChild(disclosure, "lineBlocks").itemAt(0)
            compare(findChild(block, "lineBlockTitle").text, "backup.service")
            verify(!findChild(block, "lineBlockNotice").visible)
            const shown = findChild(block, "lineBlockLines").text.split("\n")
            compare(shown.length, 20)
            compare(shown[0], "2027-01-04T08:30:12+0800 vm backup[901]: copied file 2")
            compare(shown[19], "2027-01-04T08:31:00+0800 vm backup[901]: ^[[31mdisk full^[[0m")
            verify(Fixture.spokenName(findChild(block, "lineBlockLines")).startsWith("backup.service\n"))
            compare(Fixture.unnamedControls(pane), [])
        }

        function test_emptyJournal() {
            readAndShow("systemd:helper.service")
            const disclosure = item("journalDisclosure")
            mouseClick(findChild(disclosure, "disclosureHeader"))
            tryVerify(() => findChild(disclosure, "lineBlocks") !== null
                      && findChild(disclosure, "lineBlocks").count === 1
                      && findChild(findChild(disclosure, "lineBlocks").itemAt(0),
                                   "lineBlockNotice").text === "没有日志记录（日志可能未持久保存）", 5000)
            verify(!findChild(findChild(disclosure, "lineBlocks").itemAt(0),
                              "lineBlockLines").parent.visible)
        }

        function test_journalOnlyForSystemd_data() {
            return [
                { tag: "agent with logs", id: "launch:failing" },
                { tag: "Codex automation", id: "codex:nightly" },
                { tag: "placeholder", id: "launch:gone" },
            ]
        }
        function test_journalOnlyForSystemd(data) {
            readAndShow(data.id)
            compare(item("journal").count, 0)
        }

        function test_recentOutputOnlyWithLogs_data() {
            return [
                { tag: "agent without log keys", id: "launch:bare" },
                { tag: "Codex automation", id: "codex:nightly" },
                { tag: "placeholder", id: "launch:gone" },
            ]
        }
        function test_recentOutputOnlyWithLogs(data) {
            readAndShow(data.id)
            compare(item("output").count, 0)
        }
    }
}
