#!/usr/bin/python3
"""The window as a screen reader meets it, through AT-SPI only: nothing hidden is in the tree,
headings say so and come before what they head, and the first journey (reading settings, read this
machine, restart, guide, erase) works with accessibility presses and keys alone."""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP = os.environ["LANTHORN_APP"]
# The sidebar button and the reading-settings sheet it opens, as Linux words them.
CONNECT = "查看这台电脑"
failures = []


class Missing(Exception):
    pass


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def eventually(fn, what, timeout=5.0):
    """A check that may take a moment to hold; the journey goes on either way."""
    try:
        wait_for(fn, what, timeout)
        check(True, what)
    except Missing:
        check(False, what)


def wait_for(fn, what, timeout=15.0):
    end = time.monotonic() + timeout
    while True:
        try:
            got = fn()
        except Exception:  # the tree changes under us while the window redraws
            got = None
        if got:
            return got
        if time.monotonic() > end:
            raise Missing(what)
        time.sleep(0.2)


def application():
    desk = pyatspi.Registry.getDesktop(0)
    # Nothing here runs an event loop, so the list of applications is read afresh each time.
    try:
        desk.clearCache()
    except Exception:
        pass
    for i in range(desk.childCount):
        try:  # an application that has just quit may linger on the bus for a moment
            a = desk.getChildAtIndex(i)
            if a is not None and a.name == "Lanthorn" and a.childCount > 0:
                return a
        except Exception:
            pass
    return None


def nodes(root, limit=5000):
    """Every object under root, in reading order (depth first)."""
    out, stack = [], [root]
    while stack and len(out) < limit:
        n = stack.pop()
        try:
            kids = [n.getChildAtIndex(i) for i in range(min(n.childCount, 2000))]
        except Exception:
            kids = []
        out.append(n)
        stack.extend(reversed([k for k in kids if k is not None]))
    return out


def describe(n):
    try:
        return f"{n.getRoleName()} '{n.name}'"
    except Exception:
        return "(gone)"


def has(n, state):
    return n.getState().contains(state)


def find(root, name, role=None, visible=True):
    for n in nodes(root):
        try:
            if n.name == name and (role is None or n.getRole() == role):
                if not visible or has(n, pyatspi.STATE_VISIBLE):
                    return n
        except Exception:
            pass
    return None


def actions(n):
    try:
        action = n.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i).lower() for i in range(action.nActions)]


def act(n, names):
    action = n.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in names:
            return action.doAction(i)
    raise Missing(f"no {names[0]} action on " + describe(n))


def press(n):
    return act(n, ("press", "click", "activate", "toggle"))


def usable(n):
    return has(n, pyatspi.STATE_ENABLED) and has(n, pyatspi.STATE_SENSITIVE)


KEYS = {"Return": 36, "Escape": 9, "F1": 67, "F10": 76, "Tab": 23, "Down": 116, "Up": 111, "Shift": 50}


def key(sym, shift=False):
    if shift:
        pyatspi.Registry.generateKeyboardEvent(KEYS["Shift"], None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(KEYS[sym], None, pyatspi.KEY_PRESSRELEASE)
    if shift:
        pyatspi.Registry.generateKeyboardEvent(KEYS["Shift"], None, pyatspi.KEY_RELEASE)
    time.sleep(0.3)


class Events:
    """What a screen reader is told: focus, selection and name changes, as they arrive."""

    KINDS = ("object:state-changed:focused", "object:state-changed:selected",
             "object:selection-changed", "object:property-change:accessible-name",
             "object:property-change:accessible-value", "object:value-changed")

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(self.heard, *self.KINDS)

    def heard(self, event):
        try:
            self.seen.append((event.type, event.source.getRole(), event.source.name, event.detail1))
        except Exception:
            pass

    def pump(self, seconds=0.3):
        context = GLib.MainContext.default()
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def clear(self):
        self.pump()
        self.seen = []

    def wait(self, match, timeout=4.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            self.pump(0.1)
            hits = [e for e in self.seen if match(*e)]
            if hits:
                return hits
        return []


def focused(root):
    """The object with the keyboard focus: the innermost of those that say they have it (Qt
    Quick reports every focus scope around it as focused too)."""
    found = None
    for n in nodes(root):
        try:
            if has(n, pyatspi.STATE_FOCUSED):
                found = n
        except Exception:
            pass
    return found


LOG = os.path.join(os.environ.get("XDG_RUNTIME_DIR", "/tmp"), "lanthorn-stderr.log")


def launch():
    with open(LOG, "ab") as log:
        # A desktop without a file manager or link handler: nothing on the search path opens
        # a folder (the tools the reading runs are called by their full paths).
        env = dict(os.environ, PATH="/usr/sbin")
        proc = subprocess.Popen([APP], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=log, env=env)
    app = wait_for(application, "the window on the accessibility bus", 30)
    frame = wait_for(lambda: find(app, "晓灯簿", pyatspi.ROLE_FRAME), "the frame")
    wait_for(lambda: find(frame, "全部任务"), "the toolbar title")
    return proc, app, frame


def subtitle(frame, behind_sheet=False):
    """The window's subtitle; behind an open sheet it is out of sight."""
    for n in nodes(frame):
        try:
            if n.name.startswith(("演示 · ", "本机 · ")) and (behind_sheet or has(n, pyatspi.STATE_VISIBLE)):
                return n.name
        except Exception:
            pass
    return ""


def quit_window(proc, frame):
    press(wait_for(lambda: find(frame, "文件"), "the menu 文件"))
    press(wait_for(lambda: find(application(), "退出"), "the command 退出"))
    try:
        code = proc.wait(15)
        check(code == 0, f"退出 through the menu bar ends the application (exit status {code})")
    except subprocess.TimeoutExpired:
        check(False, "退出 through the menu bar ends the application")
        proc.kill()
        proc.wait()


def hidden(n, window):
    """Not visible, yet inside the window: a control that is not drawn. (Rows and sections
    scrolled out of their pane lie outside it and stay in the tree, as they should.)"""
    if has(n, pyatspi.STATE_VISIBLE) or n.getRole() == pyatspi.ROLE_MENU:
        return False
    try:
        e = n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except Exception:
        return True
    return (e.x < window.x + window.width and e.y < window.y + window.height
            and e.x + e.width > window.x and e.y + e.height > window.y)


def tree_shows_only_what_is_on_screen(frame):
    window = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    hidden_ones = [describe(n) for n in nodes(frame) if hidden(n, window)]
    check(not hidden_ones, "no invisible object in the tree: " + ", ".join(hidden_ones[:12]))
    for name in ("刷新", "停止读取，回到演示"):
        check(find(frame, name, visible=False) is None, f"'{name}' is not in the tree")


def headings_and_reading_order(frame):
    order = [n for n in nodes(frame)]
    for name in ("全部任务", "经营日报", "项目", "来源"):
        check(find(frame, name, pyatspi.ROLE_HEADING) is not None, f"'{name}' is a heading")
    rows = [n for n in order if n.getRole() == pyatspi.ROLE_LIST_ITEM and "生成每日简报" in n.name]
    header = find(frame, "经营日报", pyatspi.ROLE_HEADING)
    if rows and header:
        check(order.index(header) < order.index(rows[0]),
              "the section heading comes before the first row of its section")
    title = find(frame, "全部任务", pyatspi.ROLE_HEADING)
    task_list = find(frame, "全部任务", pyatspi.ROLE_LIST)
    if title and task_list:
        check(order.index(title) < order.index(task_list),
              "the toolbar is read before the list and the detail it stands over")
    if rows:
        check(rows[0].childCount == 0, "a row is one element")
        check("到点未更新" in rows[0].name, "a row's name holds its status")


def menu_commands(frame):
    """A menu title opens its menu when pressed; Escape closes it again."""
    press(wait_for(lambda: find(frame, "显示"), "the menu 显示"))
    refresh = wait_for(lambda: find(application(), "刷新任务"), "the command 刷新任务 in the open menu")
    check(True, "pressing the title 显示 opens its menu")
    # Nothing to refresh in the demonstration.
    check(not usable(refresh) and not actions(refresh),
          "'刷新任务' reports disabled in the demonstration and offers no action")
    key("Escape")
    # The next title pressed after Escape opens its own menu.
    press(wait_for(lambda: find(frame, "帮助"), "the menu 帮助"))
    wait_for(lambda: find(application(), "使用说明与隐私"), "the command 使用说明与隐私")
    check(True, "after Escape, the next title opens its menu")
    key("Escape")


def parent_list(n):
    p = n.parent
    return p if p is not None and p.getRole() == pyatspi.ROLE_LIST else None


def tab_to(frame, ok, what, presses=14):
    for _ in range(presses):
        n = focused(frame)
        if os.environ.get("LANTHORN_A11Y_TRACE"):
            print("  focus:", describe(n), describe(n.parent) if n is not None else "",
                  [pyatspi.stateToString(x) for x in frame.getState().getStates()], flush=True)
        if n is not None and ok(n):
            return n
        key("Tab")
    raise Missing(what)


def heard_focus_and_selection(events, row_prefix, what):
    focus = events.wait(lambda kind, role, name, on: kind == "object:state-changed:focused"
                        and on == 1 and role == pyatspi.ROLE_LIST_ITEM and name.startswith(row_prefix))
    check(bool(focus), f"{what}: the row '{row_prefix}…' is heard taking the focus")
    chosen = events.wait(lambda kind, role, name, on: (kind == "object:state-changed:selected" and on == 1
                         and name.startswith(row_prefix)) or kind == "object:selection-changed")
    check(bool(chosen), f"{what}: its selection is heard")


def keyboard_moves(app, frame, events):
    """Arrow keys in the sidebar and the task list move the focus a screen reader follows, and
    say what was selected."""
    sidebar = lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and (parent_list(n) or n).name == "边栏"
    start = tab_to(frame, sidebar, "a sidebar row with the keyboard focus")
    check(start.name.startswith("全部任务"), "Tab reaches the sidebar on the current page: " + start.name)
    events.clear()
    key("Down")
    key("Down")
    heard_focus_and_selection(events, "文件检查", "Down twice in the sidebar")
    now = focused(frame)
    check(now is not None and now.name.startswith("文件检查"),
          "the focus a screen reader asks for is the row now shown: " + describe(now))
    key("Up")
    key("Up")
    tasks = lambda n: n.getRole() == pyatspi.ROLE_LIST_ITEM and not sidebar(n)
    row = tab_to(frame, tasks, "a task row with the keyboard focus")
    check(has(row, pyatspi.STATE_SELECTED), "Tab reaches the task list on the selected row")
    events.clear()
    key("Down")
    after = focused(frame)
    check(after is not None and tasks(after) and after.name != row.name,
          "Down in the task list moves the focus to the next row: " + describe(after))
    if after is not None:
        heard_focus_and_selection(events, after.name[:6], "Down in the task list")


def inside(n, root):
    while n is not None:
        if n == root:
            return True
        n = n.parent
    return False


def sheet_is_modal(frame, dialog):
    """While a sheet is open nothing behind it is showing, sensitive or pressable."""
    check(has(dialog, pyatspi.STATE_MODAL), "the dialog says it is modal")
    kinds = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_CHECK_BOX,
             pyatspi.ROLE_TEXT, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_COMBO_BOX)
    behind = [n for n in nodes(frame) if n.getRole() in kinds and not inside(n, dialog)]
    reachable = [describe(n) for n in behind
                 if has(n, pyatspi.STATE_SHOWING) or has(n, pyatspi.STATE_SENSITIVE) or actions(n)]
    check(bool(behind) and not reachable,
          f"nothing of {len(behind)} controls behind the sheet is showing, sensitive or pressable: "
          + ", ".join(reachable[:8]))
    row = find(frame, "需检查", visible=False) or next(
        (n for n in behind if n.name.startswith("需检查")), None)
    if row is not None:
        try:
            press(row)
        except Exception:
            pass
        time.sleep(0.5)
    heading = find(frame, "需检查", pyatspi.ROLE_HEADING, visible=False)
    check(row is not None and heading is None, "a press on a sidebar row behind the sheet is refused")


def editor_states(app, frame):
    """The editor of the home's one agent: the paste row says whether it is open, "填入" with an
    empty box says it is disabled, and the effect picker changes through its own actions."""
    press(wait_for(lambda: find(frame, "登记与文件检查…", pyatspi.ROLE_PUSH_BUTTON), "the edit button"))
    editor = wait_for(lambda: find(app, "登记与文件检查", pyatspi.ROLE_DIALOG), "the editor dialog")
    row = wait_for(lambda: find(editor, "用 AI 提供的登记信息填写"), "the paste row")
    check(has(row, pyatspi.STATE_EXPANDABLE) and has(row, pyatspi.STATE_COLLAPSED)
          and not has(row, pyatspi.STATE_EXPANDED), "the paste row reports collapsed")
    press(row)
    eventually(lambda: has(row, pyatspi.STATE_EXPANDED) and not has(row, pyatspi.STATE_COLLAPSED),
               "the paste row reports expanded once pressed")
    fill = wait_for(lambda: find(editor, "填入"), "the button 填入")
    check(not usable(fill) and "press" not in actions(fill),
          "'填入' with an empty box reports disabled and cannot be pressed")

    picker = wait_for(lambda: find(editor, "影响", pyatspi.ROLE_COMBO_BOX), "the picker 影响")
    # The picker shows its choice in the text inside it, which is what a screen reader reads.
    shown = lambda: picker.getChildAtIndex(0).queryText().getText(0, -1)
    before = shown()
    steps = "increase" in actions(picker) and "decrease" in actions(picker)
    check(steps, "the picker 影响 offers next and previous: " + ", ".join(actions(picker)))
    if steps:
        act(picker, ("increase",))
        eventually(lambda: shown() != before, f"the picker 影响 changes through its action ({before} →)")
        act(picker, ("decrease",))
        eventually(lambda: shown() == before, "the picker 影响 steps back")
    if "press" not in actions(picker):
        check(False, "the picker 影响 opens its list when pressed")
        return cancel(app, editor)
    press(picker)
    eventually(lambda: has(picker, pyatspi.STATE_EXPANDED), "pressing the picker 影响 opens its list")
    key("Escape")
    wait_for(lambda: not has(picker, pyatspi.STATE_EXPANDED), "the picker's list closes")
    still = find(app, "登记与文件检查", pyatspi.ROLE_DIALOG) is not None
    check(still, "Escape closes the picker's list, not the editor")
    if not still:
        return
    project = wait_for(lambda: find(editor, "项目名"), "the field 项目名")
    try:
        project.queryEditableText().setTextContents("晨报")
    except Exception:
        project.queryComponent().grabFocus()
        pyatspi.Registry.generateKeyboardEvent(0, "晨报", pyatspi.KEY_STRING)
    EVENTS.clear()
    press(wait_for(lambda: find(editor, "确认并保存"), "the button 确认并保存"))
    said = EVENTS.wait(lambda kind, role, name, on: kind == "object:property-change:accessible-name"
                       and role == pyatspi.ROLE_STATUS_BAR and name != "")
    check(bool(said) and said[0][2] == "登记已保存。",
          "a save is announced: " + (said[0][2] if said else ""))
    if find(app, "登记与文件检查", pyatspi.ROLE_DIALOG) is not None:
        cancel(app, editor)


def failed_reveal(frame):
    """Showing the definition file where no file manager answers says so, and is announced."""
    button = wait_for(lambda: next((n for n in nodes(frame) if n.name.endswith("↗")
                                    and has(n, pyatspi.STATE_VISIBLE)), None), "the reveal link")
    EVENTS.clear()
    press(button)
    # The file manager is asked over the session bus first, which may take its time to refuse.
    heard = EVENTS.wait(lambda kind, role, name, on: kind == "object:property-change:accessible-name"
                        and role == pyatspi.ROLE_STATUS_BAR and name.startswith("没有文件管理器响应"),
                        timeout=10)
    check(bool(heard), "a reveal no file manager takes is announced")
    said = heard[0][2] if heard else None
    check(any(n.name == said and n.getRole() != pyatspi.ROLE_STATUS_BAR for n in nodes(frame)),
          "the banner says where the definition file is: " + str(said))


def cancel(app, editor):
    press(find(editor, "取消"))
    wait_for(lambda: find(app, "登记与文件检查", pyatspi.ROLE_DIALOG) is None, "the editor closes")


def recent_output(frame):
    """The agent's last lines are in the tree, named, once its "最近输出" is opened."""
    row = wait_for(lambda: find(frame, "最近输出", pyatspi.ROLE_PUSH_BUTTON), "the row 最近输出")
    check(has(row, pyatspi.STATE_COLLAPSED), "最近输出 starts collapsed")
    press(row)
    lines = wait_for(lambda: next((n for n in nodes(frame)
                                   if "Error: disk full" in (n.name or "")), None),
                     "the log's lines in the tree")
    check(lines.name.startswith("calendar.err\n") and lines.name.endswith("starting\nError: disk full"),
          "the log's lines are named with their file: " + repr(lines.name))
    press(row)


EVENTS = None


def journey():
    global EVENTS
    events = EVENTS = Events()
    proc, app, frame = launch()
    check(subtitle(frame).startswith("演示 · "), "a first start shows the demonstration")
    keyboard_moves(app, frame, events)
    tree_shows_only_what_is_on_screen(frame)
    headings_and_reading_order(frame)
    menu_commands(frame)

    # Reading settings: the sheet is a dialog named by its title; Return consents.
    press(find(frame, CONNECT, pyatspi.ROLE_PUSH_BUTTON))
    dialog = wait_for(lambda: find(app, CONNECT, pyatspi.ROLE_DIALOG), "the reading-settings dialog")
    check(find(dialog, "读取本机任务") is not None, "the reading-settings dialog offers 读取本机任务")
    sheet_is_modal(frame, dialog)
    check(find(app, "停止读取，回到演示", visible=False) is None,
          "'停止读取，回到演示' is not in the tree in the demonstration")
    key("Return")
    wait_for(lambda: subtitle(frame).startswith("本机 · "), "reading turns on")
    check(True, "Return in the reading settings reads this machine")
    check(find(frame, CONNECT, visible=False) is None,
          f"'{CONNECT}' leaves the tree once reading is on")
    recent_output(frame)
    editor_states(app, frame)
    failed_reveal(frame)
    quit_window(proc, frame)

    # Restart: the stored switch turns reading on again.
    proc, app, frame = launch()
    wait_for(lambda: subtitle(frame).startswith("本机 · "), "reading is on after a restart")
    check(True, "reading is still on after a restart")

    # The help key opens the guide on a control that changes nothing; Return closes it.
    key("F1")
    guide = wait_for(lambda: find(app, "晓灯簿 · 免费预览版", pyatspi.ROLE_DIALOG), "the guide by F1")
    check(True, "F1 opens the guide")
    first = focused(guide)
    check(first is not None and first.name == "完成", "the guide opens on 完成: " + describe(first))
    key("Return")
    wait_for(lambda: find(app, "晓灯簿 · 免费预览版", pyatspi.ROLE_DIALOG) is None, "the guide closes")

    # Guide, then erase.
    press(wait_for(lambda: find(frame, "使用说明"), "the help button"))
    guide = wait_for(lambda: find(app, "晓灯簿 · 免费预览版", pyatspi.ROLE_DIALOG), "the guide dialog")
    press(find(guide, "清除本地登记…"))
    erase = wait_for(lambda: find(app, "清除登记并停止读取？", pyatspi.ROLE_DIALOG), "the erase dialog")
    key("Return")
    check(subtitle(frame, behind_sheet=True).startswith("本机 · "),
          "Return in the erase confirmation erases nothing")
    press(find(erase, "清除登记"))
    wait_for(lambda: subtitle(frame).startswith("演示 · "), "back to the demonstration")
    check(True, "清除登记 returns to the demonstration")
    after = wait_for(lambda: focused(frame), "the keyboard focus after the erase")
    check(after.name != "", "after an erase the focus is on something named: " + describe(after))
    quit_window(proc, frame)


def main():
    try:
        journey()
    except Missing as m:
        failures.append("not found: " + str(m))
        print("FAIL not found: " + str(m), flush=True)
    try:
        with open(LOG, encoding="utf-8", errors="replace") as log:
            said = log.read()
    except OSError:
        said = ""
    dropped = said.count("and no ValueInterface")
    check(dropped == 0, f"no value change is sent for an object without a value ({dropped} were)")
    if failures:
        print(f"a11y: {len(failures)} failed", flush=True)
        return 1
    print("a11y: all passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
