#!/usr/bin/env python3
"""Reads the running qarlin (process PID) through AT-SPI, as a screen reader does: waits for its
frame "卡林", then prints and checks the channel tree and the rows of the day list on show.

    read-accessible.py PID

Exit status 0: read as expected; 1: something is missing; 77: no pyatspi here."""
import re
import sys
import time

try:
    import pyatspi
except ImportError:
    print("read-accessible: python3-pyatspi is missing (scripts/install-deps)", file=sys.stderr)
    sys.exit(77)

DAY_TABS = ["周", "一", "二", "三", "四", "五", "六", "日"]
TIMED_ROW = re.compile(r"^\d\d:\d\d\S* \S")


def children(node):
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield child


def find_all(node, wanted, depth=0):
    if wanted(node):
        yield node
    if depth < 25:
        for child in children(node):
            yield from find_all(child, wanted, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def frame_of(pid, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for app in children(pyatspi.Registry.getDesktop(0)):
            try:
                if app.get_process_id() != pid:
                    continue
            except Exception:
                continue
            for window in children(app):
                if window.name == "卡林" and window.getRole() == pyatspi.ROLE_FRAME:
                    return window
        time.sleep(0.2)
    return None


def fail(message):
    print(f"read-accessible: FAILED: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    frame = frame_of(int(sys.argv[1]), 30)
    if frame is None:
        fail('no frame "卡林" on the accessibility bus')
    print("read-accessible: frame", frame.name)

    page_tabs = [tab.name for tab in find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_PAGE_TAB)]
    print("read-accessible: tabs", page_tabs)
    for name in ["节目预告", "节目预订"] + DAY_TABS:
        if name not in page_tabs:
            fail(f'no tab "{name}"')

    trees = list(find_all(frame, lambda n: n.name == "频道" and showing(n)))
    if not trees:
        fail('no channel tree "频道"')
    channels = [item.name for item in find_all(trees[0], lambda n: n is not trees[0] and n.childCount == 0)]
    print("read-accessible: channel tree", channels[:12], "…" if len(channels) > 12 else "")
    if "CCTV-1" not in channels:
        fail("the channel tree shows no CCTV-1")

    # The day's rows arrive with the first update's reload.
    deadline = time.monotonic() + 20
    while True:
        lists = list(find_all(frame, lambda n: n.getRole() == pyatspi.ROLE_LIST and n.name in DAY_TABS and showing(n)))
        rows = [row.name for row in children(lists[0])] if len(lists) == 1 else []
        if rows or time.monotonic() > deadline:
            break
        time.sleep(0.5)
    if len(lists) != 1:
        fail(f"{len(lists)} day lists on show, not one")
    print(f"read-accessible: list \"{lists[0].name}\", {len(rows)} rows; the first:", rows[:5])
    if not rows:
        fail("the day list on show reads as no rows")
    timed = [row for row in rows if TIMED_ROW.match(row)]
    if len(timed) * 2 < len(rows):
        fail(f"only {len(timed)} of {len(rows)} rows read as a time and a title")
    return 0


if __name__ == "__main__":
    sys.exit(main())
