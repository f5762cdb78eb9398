#!/usr/bin/env python3
"""The wizard window as a screen reader reads it, through AT-SPI.

Run under an X server and a D-Bus session (xvfb-run, dbus-run-session) with
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; the argument is the AtspiSubject program.
Exits 77 (skipped, with the reason) when pyatspi or the accessibility bus is
not there, 1 on the first failed check.
"""
import subprocess
import sys
import time

SKIP = 77

try:
    import pyatspi
except ImportError:
    print("SKIPPED: python3-pyatspi is not installed")
    sys.exit(SKIP)


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)
    print("ok:", what)


def wait_until(condition, seconds=5.0):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def states(node):
    return node.getState()


def focused_objects(app):
    return [n for n in walk(app) if states(n).contains(pyatspi.STATE_FOCUSED)]


def press(*keys):
    subprocess.run(["xdotool", "key", "--delay", "60", *keys], check=True)
    time.sleep(0.3)


class Subject:
    """One run of the subject program, showing one page."""

    def __init__(self, program, page):
        self.process = subprocess.Popen([program, str(page)], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.cells = {}
        self.origin = None
        self.result = None
        self.counts = None
        for line in self.process.stdout:
            words = line.split()
            if not words:
                continue
            if words[0] == "ready":
                break
            if words[0] == "viewport":
                self.origin = (int(words[1]), int(words[2]))
            elif words[0] == "cell":
                row, column, left, top, right, bottom = map(int, words[1:])
                self.cells[(row, column)] = (left, top, right, bottom)
            elif words[0] == "result":
                self.result = line[len("result "):].rstrip("\n")
            elif words[0] == "counts":
                self.counts = line[len("counts "):].rstrip("\n").replace("|", "\n")
        self.app = wait_until(self.find_app, 10)
        if self.app is None:
            self.close()
            print("SKIPPED: the program never appeared on the accessibility bus")
            sys.exit(SKIP)
        self.frame = wait_until(lambda: next((n for n in walk(self.app)
                                              if n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER)), None))
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Gleanfold$", "windowfocus", "--sync"],
                       check=False)
        time.sleep(0.3)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()

    def tab_until(self, condition, presses=12):
        for _ in range(presses):
            press("Tab")
            found = [n for n in focused_objects(self.app) if condition(n)]
            if found:
                return found[0]
        return None


def tree_of(subject):
    return next(n for n in walk(subject.app) if n.getRole() in (pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE,
                                                              pyatspi.ROLE_TABLE))


def check_window_and_radio_groups(program):
    subject = Subject(program, 0)
    try:
        window = subject.frame
        check(window.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame, not a filler")
        check(window.name == "Gleanfold", "the frame's title is Gleanfold (%r)" % window.name)
        # Round the page by Tab: "Import From" has Explorer chosen, "Export To" Netpositive.
        seen = []
        for _ in range(8):
            press("Tab")
            for node in focused_objects(subject.app):
                if node.getRole() == pyatspi.ROLE_RADIO_BUTTON:
                    check(states(node).contains(pyatspi.STATE_CHECKED),
                          "Tab lands on a checked radio button (%r)" % node.name)
                    seen.append(node.name)
        check("Explorer" in seen and "Netpositive" in seen,
              "Tab reaches both groups by their checked buttons (%r)" % seen)
        # Each button's tooltip is read as its description: what the store is today.
        buttons = [n for n in walk(subject.app) if n.getRole() == pyatspi.ROLE_RADIO_BUTTON]
        names = [n.name for n in buttons]
        check(len(set(names)) >= 3 and all(names.count(name) == 2 for name in names),
              "two groups of the same radio buttons, one a store (%r)" % names)
        for node in buttons:
            check(node.description.startswith(node.name + ": ") and len(node.description) > 30,
                  "radio button %r describes its store (%r)" % (node.name, node.description))
    finally:
        subject.close()


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def cell_name(tree, row, column):
    return tree.queryTable().getAccessibleAt(row, column).name


def action_names(node):
    action = node.queryAction()
    return [action.getName(i) for i in range(action.nActions)]


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    raise Failed("no action %r on %r (has %r)" % (name, node.name, action_names(node)))


def check_list(program):
    subject = Subject(program, 2)
    try:
        tree = tree_of(subject)
        table = tree.queryTable()
        names = [n.name for n in walk(subject.app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check("Tick all" in names and "Untick all" in names,
              "the list page's two buttons are read by their names, no key marks (%r)" % names)
        # Shown: Home page, Work (open), Wiki, Projects (closed), Old links.
        check(table.nRows == 5 and table.nColumns == 5, "the list shows five rows of five cells")
        # 9: every cell is reported where it is drawn, at every outline level.
        ox, oy = subject.origin
        for (row, column), (left, top, right, bottom) in sorted(subject.cells.items()):
            want = (ox + left, oy + top, right - left + 1, bottom - top + 1)
            got = extents(table.getAccessibleAt(row, column))
            if got != want:
                raise Failed("cell %d,%d is reported at %r but drawn at %r" % (row, column, got, want))
        print("ok: all %d cells are reported where they are drawn" % len(subject.cells))
        wiki_check = table.getAccessibleAt(2, 1)
        x, y, w, h = extents(wiki_check)
        check(x > extents(table.getAccessibleAt(0, 1))[0], "a level-1 check cell stands right of a level-0 one")
        # A click at the reported centre of the level-1 check cell works the check.
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
        check(wait_until(lambda: cell_name(tree, 2, 1) == "Not selected"),
              "a click at the reported centre of Wiki's check cell unchecks it")
        check(table.nRows == 5 and states(table.getAccessibleAt(1, 0)).contains(pyatspi.STATE_EXPANDED),
              "and leaves its folder open")

        # 10: the cells' actions work as clicks do, by the check rules.
        do_action(table.getAccessibleAt(4, 1), "Toggle")
        check(wait_until(lambda: cell_name(tree, 4, 1) == "Selected"), "Toggle checks Old links")
        do_action(table.getAccessibleAt(1, 1), "Toggle")
        check(wait_until(lambda: [cell_name(tree, r, 1) for r in (1, 2, 3)] == ["Not selected"] * 3),
              "Toggle on Work unchecks it and everything inside it")
        do_action(table.getAccessibleAt(2, 1), "Toggle")
        check(wait_until(lambda: [cell_name(tree, r, 1) for r in (1, 2, 3)]
                         == ["Selected", "Selected", "Not selected"]),
              "Toggle on Wiki checks it and its folder, not its sibling")
        projects = table.getAccessibleAt(3, 0)
        check("Expand" in action_names(projects), "a closed folder's expander offers Expand")
        do_action(projects, "Expand")
        check(wait_until(lambda: tree.queryTable().nRows == 6), "Expand opens Projects")
        check(cell_name(tree, 4, 3) == "Plan", "its bookmark shows below it")
        do_action(tree.queryTable().getAccessibleAt(3, 0), "Collapse")
        check(wait_until(lambda: tree.queryTable().nRows == 5), "Collapse closes it again")

        # 11: the focus is on the current row's title cell, and only while the list has it.
        press("Escape")
        cell = subject.tab_until(lambda n: n.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM))
        check(cell is not None, "Tab into the list reports a focused cell")
        cells = [n for n in focused_objects(subject.app)
                 if n.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)]
        check(len(cells) == 1, "exactly one focused cell (%d)" % len(cells))
        check(cells[0].name == "Wiki", "the focus is on the current row's title cell (%r)" % cells[0].name)
        press("Down")
        cells = [n for n in focused_objects(subject.app)
                 if n.getRole() in (pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM)]
        check([c.name for c in cells] == ["Projects"], "Down moves the focus to the next row's title")
        press("Tab")
        left = [n for n in focused_objects(subject.app) if n.getRole() != pyatspi.ROLE_FRAME]
        check(len(left) == 1 and left[0].getRole() == pyatspi.ROLE_PUSH_BUTTON,
              "after Tab out of the list one object has the focus, a button (%r)"
              % [(n.getRoleName(), n.name) for n in left])
    finally:
        subject.close()


def check_marks(program):
    subject = Subject(program, 4)
    try:
        tree = tree_of(subject)
        table = tree.queryTable()
        # Home page, News, Copy of home (the home page's URL again), Fresh.
        titles = [cell_name(tree, row, 3) for row in range(table.nRows)]
        check(len(titles) == 4, "the list shows four rows (%r)" % titles)
        check(titles[0].startswith("Home page") and titles[0].endswith("already there"),
              "a bookmark the destination holds reads as already there (%r)" % titles[0])
        check(titles[1].startswith("News") and titles[1].endswith("as News (2).url"),
              "one whose name is taken reads with the name it will take (%r)" % titles[1])
        check(titles[2].startswith("Copy of home") and titles[2].endswith("repeat"),
              "a URL met before reads as a repeat (%r)" % titles[2])
        check(titles[3] == "Fresh", "a new bookmark carries no mark (%r)" % titles[3])

        ticks = lambda: [cell_name(tree, row, 1) for row in range(4)]
        check(ticks() == ["Selected"] * 4, "every row starts ticked")
        press("alt+r")
        check(wait_until(lambda: ticks() == ["Selected", "Selected", "Not selected", "Selected"]),
              "Alt+R unticks the repeat and only it (%r)" % ticks())
        press("alt+e")
        check(wait_until(lambda: ticks() == ["Selected"] * 4), "Alt+E ticks it again (%r)" % ticks())
        buttons = {n.name: n for n in walk(subject.app) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        check("Untick repeats" in buttons and "Tick repeats" in buttons,
              "the two commands are buttons read by their names (%r)" % sorted(buttons))
        for name, want in (("Untick repeats", "Not selected"), ("Tick repeats", "Selected")):
            x, y, w, h = extents(buttons[name])
            subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"],
                           check=True)
            check(wait_until(lambda: ticks()[2] == want and ticks()[0] == "Selected"),
                  "a click on %s leaves the repeat %s (%r)" % (name, want, ticks()))
    finally:
        subject.close()


def check_final_page(program):
    subject = Subject(program, 3)
    try:
        path = next(n for n in walk(subject.app) if n.name == subject.result)
        check(path.getRole() == pyatspi.ROLE_LABEL, "the result path is text (%s)" % path.getRoleName())
        check(not states(path).contains(pyatspi.STATE_EDITABLE), "and not editable")
        check(states(path).contains(pyatspi.STATE_FOCUSABLE), "and focusable")
        counts = [n for n in walk(subject.app) if n.name == subject.counts]
        check(len(counts) == 1 and counts[0].getRole() == pyatspi.ROLE_LABEL,
              "the numbers of what was done are read as one text (%r)"
              % [(n.getRoleName(), n.name) for n in counts])
        reached = subject.tab_until(lambda n: n.name == subject.result)
        check(reached is not None, "Tab reaches it")
        try:
            text = path.queryText()
        except NotImplementedError:
            print("ok: it offers no text interface, so no caret either")
        else:
            check(text.getText(0, -1) == subject.result, "it reads the whole path")
            check(text.caretOffset < 0, "it shows no caret (offset %d)" % text.caretOffset)
    finally:
        subject.close()


def main():
    program = sys.argv[1]
    try:
        pyatspi.Registry.getDesktop(0)
    except Exception as error:
        print("SKIPPED: no accessibility bus (%s)" % error)
        return SKIP
    try:
        check_window_and_radio_groups(program)
        check_list(program)
        check_marks(program)
        check_final_page(program)
    except Failed as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
