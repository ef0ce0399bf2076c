"""Walks the viewer's main window over AT-SPI as a screen reader would, and checks what it
is told: the drop-down list's name and the path it holds, the grid's rows with their
headers and outcomes, the glyphs' cells in words.

Usage: python3 screen_reader_walk.py LOG_PATH
Prints what it checked; exits 1 with the differences.
"""

import sys
import time

import pyatspi

log_path = sys.argv[1]
problems = []


def expect(what, got, want):
    if got != want:
        problems.append(f"{what}: {got!r}, not {want!r}")


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "Karvex":
                return app
        time.sleep(0.2)
    sys.exit("screen_reader_walk: no application named Karvex on the accessibility bus")


def find(root, role, name=None):
    """The first descendant of root with the role (and the name), depth first."""
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRoleName() == role and (name is None or child.name == name):
            return child
        if role == "table cell" or child.getRoleName() != "table":
            found = find(child, role, name)
            if found is not None:
                return found
    return None


app = application()
window = None
for _ in range(100):
    window = app.getChildAtIndex(0) if app.childCount else None
    if window is not None and find(window, "table", "Sessions") is not None:
        break
    time.sleep(0.2)

box = find(window, "combo box")
if box is None:
    problems.append("no combo box")
else:
    expect("the drop-down list's name", box.name, "Log file")
    # Its one child is the list that opens, whose entries are the paths.
    items = find(box, "list")
    entries = []
    if items is not None:
        entries = [items.getChildAtIndex(i).name for i in range(items.childCount)]
    expect("the drop-down list's entries", entries, [log_path])

grid = find(window, "table", "Sessions")
if grid is None:
    problems.append("no table named Sessions")
else:
    table = grid.queryTable()
    # The fixture's rows: successful, failed, password-protected.
    rows = [
        ("successful", "", ""),
        ("failed", "failed", ""),
        ("password-protected", "", "password-protected"),
    ]
    expect("rows", table.nRows, len(rows))
    for row, (outcome, flag, padlock) in enumerate(rows[: table.nRows]):
        expect(f"row {row + 1}'s description", table.getRowDescription(row), outcome)
        header = table.getRowHeader(row)
        if header is None:
            problems.append(f"row {row + 1} has no header object")
        else:
            expect(f"row {row + 1}'s header's description", header.description, outcome)
            if not header.name.startswith(outcome + ", 21 Dec 2026, "):
                problems.append(f"row {row + 1}'s header is named {header.name!r}")
        expect(f"row {row + 1}, column A", table.getAccessibleAt(row, 0).name, flag)
        expect(f"row {row + 1}, column P", table.getAccessibleAt(row, 1).name, padlock)
        expect(f"row {row + 1}, the date", table.getAccessibleAt(row, 2).name, "21 Dec 2026")
    print(f"screen_reader_walk: {table.nRows} rows; first row header: "
          f"{table.getRowHeader(0).name!r}" if table.nRows else "")

if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
