#!/usr/bin/env python3
"""Reads the running qarlin (process PID) through AT-SPI, as a screen reader does.

    read-accessible.py check PID    the frame "卡林", its tabs, channel tree and the rows of the
                                    day list on show, once the first update has filled it
    read-accessible.py listed PID   waits until the day list on show has its rows
    read-accessible.py booked PID   waits until the last row of the day list on show reads as booked
    read-accessible.py focused PID  waits until the channel tree itself has the keyboard focus
    read-accessible.py list-focused PID
                                    waits until the day list on show has the keyboard focus
    read-accessible.py onnow PID    waits until the window "正在播出" has the keyboard focus in its list
                                    "正在播出" and checks its rows (CCTV-1's reads like the lists')
    read-accessible.py grid PID     waits until the window "节目表格" has the keyboard focus on a cell
                                    of its grid "节目表格" and checks the cell (CCTV-1's, at first)
    read-accessible.py centre PID NAME...
                                    waits until a control of each name is on show in a window of the
                                    program (a page tab, a button) and prints its centre on the
                                    screen, "X Y", one line per name

Every wait ends as soon as what it waits for is read, or fails after a minute.
Exit status 0: read as expected; 1: something is missing; 2: a usage error; 77: no pyatspi here."""
import re
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    print("read-accessible: python3-pyatspi is missing (scripts/install-deps)", file=sys.stderr)
    sys.exit(77)

DAY_TABS = ["周", "一", "二", "三", "四", "五", "六", "日"]
TIMED_ROW = re.compile(r"^\d\d:\d\d\S* \S")
BOOKED_SUFFIX = " 已预订"
# An on-now row: the channel, the time and title on the air with the minutes left, then what follows.
ON_NOW_ROW = re.compile(r"^CCTV-1 \d\d:\d\d \S.* 还剩\d+分钟 接下来 \d\d:\d\d \S")
GRID_CELL = re.compile(r"^CCTV-1 \d\d:\d\d\S* \S")
# A grid line has a few dozen cells: the focused one of the first line is among these.
GRID_CELLS_READ = 200
WAIT_SECONDS = 60


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def find_all(node, wanted, below=lambda node: True, depth=0):
    """The nodes under node (itself too) that are wanted, looking only below the nodes `below` lets."""
    if wanted(node):
        yield node
    if depth < 25 and below(node):
        for child in children(node):
            yield from find_all(child, wanted, below, depth + 1)


def not_a_view(node):
    """Lists and trees hold only their rows: a search for controls need not read them all."""
    return node.getRole() not in (pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def fail(message):
    print(f"read-accessible: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for(read, what):
    """Calls read() until it gives something other than None, and returns that."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        try:
            value = read()
        except GLib.GError:
            # An object went away during the walk (a list refilled): read afresh.
            value = None
        if value is not None:
            return value
        if time.monotonic() > deadline:
            fail(f"no {what} within {WAIT_SECONDS} s")
        time.sleep(0.05)


def application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def frame_of(pid):
    def read():
        app = application(pid)
        for window in children(app) if app is not None else []:
            if window.name == "卡林" and window.getRole() == pyatspi.ROLE_FRAME:
                return window
        return None

    return wait_for(read, 'frame "卡林" on the accessibility bus')


def centre(pid, name):
    """The screen position of the middle of a control named `name` on show, once there is one. Only
    controls without parts count: a page bears its tab's name too."""

    def read():
        app = application(pid)
        for window in children(app) if app is not None else []:
            for node in find_all(window, lambda n: n.name == name and n.childCount == 0 and showing(n), not_a_view):
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                if box.width > 0 and box.height > 0:
                    return box.x + box.width // 2, box.y + box.height // 2
        return None

    x, y = wait_for(read, f'control "{name}" on show')
    print(x, y)


def shown_day_rows(frame):
    """The day list on show and its row texts, once it has rows; None before."""
    lists = list(
        find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_LIST and n.name in DAY_TABS and showing(n), not_a_view))
    if len(lists) != 1:
        return None
    # Read afresh: what a cache kept from an earlier look is not what the list shows now.
    lists[0].clearCache()
    rows = [row.name for row in children(lists[0])]
    return (lists[0], rows) if rows else None


def listed(frame):
    day_list, rows = wait_for(lambda: shown_day_rows(frame), "day list on show with rows")
    print(f'read-accessible: list "{day_list.name}", {len(rows)} rows; the first:', rows[:5])
    timed = [row for row in rows if TIMED_ROW.match(row)]
    if len(timed) * 2 < len(rows):
        fail(f"only {len(timed)} of {len(rows)} rows read as a time and a title")
    return day_list, rows


def booked(frame):
    def read():
        shown = shown_day_rows(frame)
        return shown if shown is not None and shown[1][-1].endswith(BOOKED_SUFFIX) else None

    day_list, rows = wait_for(read, "booked last row in the day list on show")
    print(f'read-accessible: list "{day_list.name}", the last row:', rows[-1])


def check(frame):
    page_tabs = [tab.name for tab in find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB, not_a_view)]
    print("read-accessible: tabs", page_tabs)
    for name in ["节目预告", "节目预订"] + DAY_TABS:
        if name not in page_tabs:
            fail(f'no tab "{name}"')

    trees = list(find_all(frame, lambda n: n.name == "频道" and showing(n), not_a_view))
    if not trees:
        fail('no channel tree "频道"')
    channels = [item.name for item in find_all(trees[0], lambda n: n is not trees[0] and n.childCount == 0)]
    print("read-accessible: channel tree", channels[:12], "…" if len(channels) > 12 else "")
    if "CCTV-1" not in channels:
        fail("the channel tree shows no CCTV-1")

    # The day's rows arrive with the first update's reload.
    listed(frame)


def focused(frame):
    """Waits until the channel tree itself has the keyboard focus, where the program puts it at its
    start. Its current row reads as focused whenever it is the current one, also while the program
    has no active window and keys sent to it move nothing: only the tree's own state says that the
    frame is active and the focus is in the tree."""

    def read():
        for tree in find_all(frame, lambda n: n.name == "频道" and showing(n), not_a_view):
            if tree.getState().contains(pyatspi.STATE_FOCUSED):
                return tree
        return None

    wait_for(read, "keyboard focus on the channel tree")
    print("read-accessible: focus on the channel tree")


def has_focus(node):
    return node.getState().contains(pyatspi.STATE_FOCUSED)


def list_focused(frame):
    """Waits until the day list on show has the keyboard focus (the frame is active again)."""

    def read():
        shown = shown_day_rows(frame)
        return shown if shown is not None and has_focus(shown[0]) else None

    day_list, _ = wait_for(read, "keyboard focus on the day list on show")
    print(f'read-accessible: focus on the day list "{day_list.name}"')


def window_of(pid, title):
    """The program's window `title` on show, or None."""
    app = application(pid)
    for window in children(app) if app is not None else []:
        if window.name == title and showing(window):
            return window
    return None


def focused_view(pid, title):
    """The list named `title` in the window `title`, once it is on show and has the keyboard focus."""

    def read():
        window = window_of(pid, title)
        for view in find_all(window, lambda n: n.name == title and n.getRole() == pyatspi.ROLE_LIST,
                             not_a_view) if window is not None else []:
            view.clearCache()
            if showing(view) and has_focus(view) and view.childCount > 0:
                return view
        return None

    return wait_for(read, f'window "{title}" with the keyboard focus in its list "{title}"')


def onnow(pid):
    view = focused_view(pid, "正在播出")
    rows = list(children(view))
    names = [row.name for row in rows]
    print(f"read-accessible: 正在播出, {len(rows)} rows; the first:", names[:3])
    roles = {row.getRole() for row in rows}
    if roles != {pyatspi.ROLE_LIST_ITEM}:
        fail(f"the rows of 正在播出 are not list items: {sorted(str(role) for role in roles)}")
    if not any(ON_NOW_ROW.match(name) for name in names):
        fail("no row of 正在播出 reads as CCTV-1's programme on the air, its minutes left and the next")


def grid(pid):
    view = focused_view(pid, "节目表格")

    def read():
        for i in range(min(view.childCount, GRID_CELLS_READ)):
            cell = view.getChildAtIndex(i)
            if cell is not None and has_focus(cell):
                return cell
        return None

    cell = wait_for(read, "focused cell of 节目表格")
    print(f"read-accessible: 节目表格, {view.childCount} cells; the focused one:", cell.name)
    if cell.getRole() != pyatspi.ROLE_LIST_ITEM:
        fail(f"the focused cell of 节目表格 is not a list item: {cell.getRole()}")
    if not GRID_CELL.match(cell.name):
        fail(f'the focused cell of 节目表格 does not read as a row of CCTV-1: "{cell.name}"')


MODES = {"check": check, "listed": listed, "booked": booked, "focused": focused, "list-focused": list_focused}
WINDOW_MODES = {"onnow": onnow, "grid": grid}


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "centre" and sys.argv[2].isdigit():
        for name in sys.argv[3:]:
            centre(int(sys.argv[2]), name)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] in WINDOW_MODES and sys.argv[2].isdigit():
        WINDOW_MODES[sys.argv[1]](int(sys.argv[2]))
        return 0
    if len(sys.argv) != 3 or sys.argv[1] not in MODES or not sys.argv[2].isdigit():
        print(__doc__, file=sys.stderr)
        return 2
    frame = frame_of(int(sys.argv[2]))
    print("read-accessible: frame", frame.name)
    MODES[sys.argv[1]](frame)
    return 0


if __name__ == "__main__":
    sys.exit(main())
