#!/usr/bin/python3
"""Reads the program through the desktop's accessibility bus (AT-SPI), as a screen reader does.

Starts the program on a copy of the sample client under Xvfb, with a window manager, a session
bus and the accessibility bus, then reads:
  1. the main window's buttons (toolbars included): each named, one button per command; the
     tree named, the tree and the page panel wide enough to read;
  2. every item of the menu bar and its submenus: each has a mnemonic (the bus shows an item's
     shortcut instead of its mnemonic when it has one: those are counted);
  3. every page (1 to 70), shown through the Display menu's items: the page panel is named by
     the page's title, and every focusable field has a name of its own (not empty, not its
     group's title, not an object name, a combo box labelled by its buddy label), no two
     fields of a page share name and description, a read-only field says it is calculated, a
     field with a caption label is reached by an Alt+letter; Override and Cancel Override on
     one calculated field change what it says;
  4. the worksheets and the main dialogs, opened from the menus: their fields, buttons, tabs
     and grids named, the focus inside from the start and moved by Tab, closed by Escape;
  5. the keyboard in the main window: F6 between the page and the tree, Enter on a tree item.
Prints what it covered and one line per failure; exits 1 when something failed, 2 when the
program or the bus could not be read at all. With --font-dpi it also reports labels that
reach beyond their panel or under their field.

  accessibility_check.py BIN_DIR [--findings FILE] [--font-dpi N] [--screenshots DIR]
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

# The pages each item of the Display menu leads to, by the form's number (or the item's
# caption): a "Page n" item shows the n-th page of the list; a continuation form's "New" shows
# its first page, and Next its second page of the same copy.
FORM_PAGES = {
    "General Information": [1],
    "15.0": [2], "15.01": [3], "15.1": [4], "15.2": [5], "15.3": [6], "15.4": [7], "15.5": [8],
    "15.6": [10], "15.7": [11], "15.8": [12, 13], "15.81": [15], "15.9": [16],
    "16.0": [17, 18], "16.1": [19], "16.2": [20], "16.3": [21, 22], "16.4": [23, 24], "16.5": [25],
    "17.0": [26, 27], "17.1": [28, 29, 48, 49], "17.2": [30], "17.3": [31, 32], "17.4": [33, 34],
    "17.5": [35], "17.7": [36, 37], "17.8": [38, 39, 51, 52, 53, 54, 55], "17.1a": [50],
    "20.0": [40, 41], "20.01": [42], "20.2": [43, 44],
    "27.0": [56], "27.1": [57], "27.2": [58], "27.3": [59], "27.4": [60], "27.5": [61], "27.6": [62],
    "27.7": [63, 64], "27.8": [65], "27.9": [66, 67], "27.10": [68], "27.11": [69], "27.12": [70],
    "Computation of Guardian Fees": [45], "Application for Attorney Fees": [46],
    "Judgment Entry for Attorney Fees": [47],
}
# The later copies of these pages are shown with the layout of another page; Next reaches them
# when the sample client holds more than one copy.
LATER_COPY_PAGES = {8: 9, 13: 14}
EXPECTED_PAGES = sorted({p for pages in FORM_PAGES.values() for p in pages})
# The reading stops after this long (the test's own limit is 300 s); the outer process waits a
# little longer for the report.
INNER_SECONDS = 240
OUTER_SECONDS = 280

# An object name rather than a label: one word in camel case with a digit or a capital inside.
OBJECT_NAME = re.compile(r"^[a-z]{2,6}[A-Z0-9_]\w*$")

# The dialogs read after the pages: (menu path, what the window is).
DIALOGS = [
    (("Options", "Preferences..."), "Preferences"),
    (("File", "Print..."), "the print dialog"),
    (("File", "Check Forms…"), "Check Forms"),
    (("Help", "About"), "About"),
    (("File", "Save As..."), "Save As"),
    (("File", "Start Next Account…"), "Start Next Account"),
    (("File", "Clients…"), "Clients"),
    (("Window", "Zoom..."), "Page Scale"),
    (("Options", "ShrinkFont"), "Shrink Font"),
    (("Options", "Set Hourly Rate"), "Hourly Rate"),
]
WORKSHEETS = [("Display", "Asset Worksheet"), ("Display", "Expense Worksheet"),
              ("Display", "Time & Services Worksheet")]


# ---------------------------------------------------------------------------------------------
# The screen, the window manager and the buses (outer process).

def run_outer(args):
    work = tempfile.mkdtemp(prefix="tlw-atspi-")
    procs = []
    try:
        fb = []
        if args.screenshots:
            os.makedirs(args.screenshots, exist_ok=True)
            fb = ["-fbdir", args.screenshots]
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1000x24",
                                 "-nolisten", "tcp", "-noreset"] + fb,
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(work, "xvfb.log"), "w"))
        procs.append(xvfb)
        os.close(write_end)
        display = b""
        deadline = time.time() + 10
        while not display.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            display += chunk
        os.close(read_end)
        if not display.strip():
            print("accessibility check: Xvfb did not start", file=sys.stderr)
            return 2
        env = dict(os.environ)
        for name in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY", "SESSION_MANAGER"):
            env.pop(name, None)
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        env.update({"DISPLAY": ":" + display.decode().strip(), "HOME": home, "XDG_RUNTIME_DIR": runtime,
                    "XDG_CONFIG_HOME": os.path.join(home, ".config"), "QT_QPA_PLATFORM": "xcb",
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1",
                    "GTK_MODULES": "", "NO_AT_BRIDGE": "1"})
        if shutil.which("openbox"):
            procs.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL))
            time.sleep(0.5)
        inner = [sys.executable, os.path.abspath(__file__), "--inner", "--work", work, args.bin]
        if args.findings:
            inner += ["--findings", os.path.abspath(args.findings)]
        if args.font_dpi:
            inner += ["--font-dpi", str(args.font_dpi)]
        if args.screenshots:
            inner += ["--screenshots", os.path.abspath(args.screenshots)]
        # The session bus lives as long as the check; the accessibility bus is started by it
        # on demand and ends with it.
        session = subprocess.Popen(["dbus-run-session", "--"] + inner, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True)
        try:
            out, err = session.communicate(timeout=OUTER_SECONDS)
        except subprocess.TimeoutExpired:
            session.kill()
            out, err = session.communicate()
            err += "\naccessibility check: no report after %d s; the check was stopped\n" % OUTER_SECONDS
            session.returncode = 1
        for text, stream in ((out, sys.stdout), (err, sys.stderr)):
            for line in text.splitlines():
                # The buses' own words about starting their services are not the check's.
                if not re.search(r"dbus-daemon|SpiRegistry daemon|Failed to set fd limit", line):
                    print(line, file=stream)
        return session.returncode
    finally:
        # A program the reading left behind (it was stopped) ends with its session.
        try:
            app = int(open(os.path.join(work, "app.pid")).read())
            if session_of(app) == app:
                end_session(app)
        except (OSError, ValueError):
            pass
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
        for p in reversed(procs):
            try:
                p.wait(timeout=3)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(work, ignore_errors=True)


# ---------------------------------------------------------------------------------------------
# Reading the program (inner process, on the session bus).

class Check:
    def __init__(self, args, pyatspi=None, atspi=None):
        if pyatspi is None:
            import pyatspi
            from gi.repository import Atspi as atspi
        self.pyatspi = pyatspi
        self.Atspi = atspi
        self.args = args
        self.failures = []
        self.notes = []
        self.covered = {"pages": [], "fields": 0, "buttons": 0, "menu items": 0, "windows": [],
                        "keyboard": False, "override": None, "fields without a letter": 0,
                        "report bar": None, "blanks list": False}
        self.skipped_menu = []
        self.shortcut_only = []
        self.app = None
        self.proc = None
        self.log = None

    # -- helpers --------------------------------------------------------------------------

    def fail(self, line):
        # The temporary folder differs from run to run.
        if self.args.work:
            line = line.replace(self.args.work.rstrip("/"), "TMP")
        if line not in self.failures:
            self.failures.append(line)

    def role(self, o):
        return o.getRole()

    def children(self, o):
        try:
            n = o.childCount
        except Exception:
            return []
        out = []
        for i in range(n):
            try:
                c = o.getChildAtIndex(i)
            except Exception:
                continue
            if c is not None:
                out.append(c)
        return out

    def descendants(self, o, prune=None):
        """Every object below o, depth first, without going into the objects `prune` names."""
        out = []
        stack = list(reversed(self.children(o)))
        while stack:
            c = stack.pop()
            out.append(c)
            if prune and prune(c):
                continue
            stack.extend(reversed(self.children(c)))
        return out

    def state(self, o, s):
        try:
            return o.getState().contains(s)
        except Exception:
            return False

    def name(self, o):
        try:
            return o.name or ""
        except Exception:
            return ""

    def description(self, o):
        try:
            return o.description or ""
        except Exception:
            return ""

    def actions(self, o):
        try:
            a = o.queryAction()
        except NotImplementedError:
            return []
        return [(a.getName(i), a.getKeyBinding(i)) for i in range(a.nActions)]

    def do_action(self, o, name=None, wait=True):
        """Runs the object's action. A command that opens a modal window answers only when the
        window closes: with wait=False the call returns at once and the command goes on."""
        a = o.queryAction()
        index = 0
        if name:
            names = [a.getName(i) for i in range(a.nActions)]
            index = names.index(name)
        self.pyatspi.setTimeout(8000 if wait else 300, 8000 if wait else 300)
        try:
            a.doAction(index)
            return True
        except Exception:
            return False
        finally:
            self.pyatspi.setTimeout(25000, 15000)

    def extents(self, o):
        try:
            return tuple(o.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS))
        except Exception:
            return (0, 0, 0, 0)

    def screen(self):
        try:
            out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True,
                                 timeout=5).stdout.split()
            return (0, 0, int(out[0]), int(out[1]))
        except Exception:
            return (0, 0, 0, 0)

    def page_or_menus(self, o):
        """Left out when the window's own parts are read: the page and the menu bar."""
        return o.path == self.page_panel.path or self.role(o) == self.pyatspi.ROLE_MENU_BAR

    def described(self, o):
        d = self.description(o)
        return ' (description "%s")' % d if d else ""

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(keys), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def windows(self):
        return self.children(self.app)

    def wait_for(self, predicate, timeout=5.0, step=0.05):
        deadline = time.time() + timeout
        while True:
            value = predicate()
            if value or time.time() > deadline:
                return value
            time.sleep(step)

    def screenshot(self, label):
        """Keeps the screen as it is now (an XWD image) beside the screen's own file."""
        if not self.args.screenshots:
            return
        src = os.path.join(self.args.screenshots, "Xvfb_screen0")
        if os.path.exists(src):
            shutil.copy(src, os.path.join(self.args.screenshots, label + ".xwd"))

    # -- start ----------------------------------------------------------------------------

    def start(self):
        pyatspi = self.pyatspi
        desktop = self.desktop = pyatspi.Registry.getDesktop(0)  # starts the accessibility bus
        client = os.path.join(self.args.work, "ward.gd6")
        shutil.copy(os.path.join(self.args.bin, "demo.gd6"), client)
        env = dict(os.environ)
        if self.args.font_dpi:
            env["QT_FONT_DPI"] = str(self.args.font_dpi)
        self.log = os.path.join(self.args.work, "app.log")
        self.proc = subprocess.Popen([os.path.join(self.args.bin, "tallowby"), client], env=env,
                                     stdout=open(self.log, "w"), stderr=subprocess.STDOUT,
                                     start_new_session=True)
        with open(os.path.join(self.args.work, "app.pid"), "w") as f:
            f.write(str(self.proc.pid))

        def find_app():
            for a in self.children(desktop):
                try:
                    if a.get_process_id() == self.proc.pid:
                        return a
                except Exception:
                    pass
            return None
        self.app = self.wait_for(find_app, timeout=30, step=0.2)
        if not self.app:
            raise SetupError("the program did not appear on the accessibility bus (is "
                             "QT_LINUX_ACCESSIBILITY_ALWAYS_ON honoured?)")
        # Every read goes to the program: nothing stale from a cache.
        self.app.set_cache_mask(self.Atspi.Cache.NONE)

        def main_frame():
            for w in self.windows():
                if self.role(w) == pyatspi.ROLE_FRAME:
                    for d in self.descendants(w):
                        if self.role(d) == pyatspi.ROLE_TREE:
                            return w
            return None
        self.frame = self.wait_for(main_frame, timeout=30, step=0.2)
        if not self.frame:
            raise SetupError("the main window with its tree did not appear on the bus")
        time.sleep(1.0)
        # The first page (General Information) is on screen: its panel is the object named
        # like it that holds its fields, nearest the window.
        self.tree = next(d for d in self.descendants(self.frame) if self.role(d) == pyatspi.ROLE_TREE)
        self.menubar = next((d for d in self.children(self.frame)
                             if self.role(d) == pyatspi.ROLE_MENU_BAR), None)
        if self.menubar is None:
            raise SetupError("the main window has no menu bar on the bus")
        self.page_panel = self.wait_for(self.find_page_panel, timeout=10, step=0.2)
        if not self.page_panel:
            raise SetupError("no page panel named \"General Information\" holding the page's fields "
                             "(the page panel must be named by the page's title)")

    def find_page_panel(self):
        pyatspi = self.pyatspi
        best = None
        skip = (pyatspi.ROLE_MENU_BAR, pyatspi.ROLE_TREE)
        for d in self.descendants(self.frame, prune=lambda o: self.role(o) in skip):
            if self.name(d) != "General Information" or self.role(d) in (pyatspi.ROLE_LABEL,
                                                                         pyatspi.ROLE_TABLE_CELL):
                continue
            if any(self.role(x) == pyatspi.ROLE_TEXT for x in self.descendants(d)):
                best = d
                break  # depth first: the first is the outermost
        return best

    def stop(self):
        if self.proc:
            end_session(self.proc.pid)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass

    # -- the menus ------------------------------------------------------------------------

    def menu_children(self, item):
        """The items of a menu bar item's or a submenu's popup."""
        pyatspi = self.pyatspi
        out = []
        for c in self.children(item):
            if self.role(c) in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU):
                out.extend(self.children(c))
            elif self.role(c) in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                  pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_SEPARATOR):
                out.append(c)
        return out

    def menu_item(self, path):
        items = self.children(self.menubar)
        found = None
        for i, part in enumerate(path):
            found = next((c for c in items if self.name(c) == part), None)
            if found is None:
                return None
            items = self.menu_children(found)
        return found

    # -- pages ----------------------------------------------------------------------------

    def page_signature(self):
        """What changes when a page is built: the objects that hold the page's fields."""
        level, paths = self.children(self.page_panel), []
        for _ in range(3):
            paths += [d.path for d in level]
            level = [c for d in level for c in self.children(d)]
        return tuple(paths)

    def check_pages(self):
        display = self.menu_item(("Display",))
        if display is None:
            self.fail("menu: no Display menu on the bus: the pages could not be shown")
            return
        shown = set()
        for item, caption, leaf in self.page_items(display):
            pages = FORM_PAGES[caption if caption in FORM_PAGES else caption.split(" ")[0]]
            leaf_name = self.name(leaf) if leaf is not None else ""
            steps = []
            if leaf is None:
                steps = [(item, pages[0])]
            elif leaf_name == "New":
                steps = [(leaf, pages[0])] + [("Next", p) for p in pages[1:]]
            elif leaf_name.startswith("Page ") and leaf_name[5:].isdigit():
                n = int(leaf_name[5:])
                if 1 <= n <= len(pages):
                    steps = [(leaf, pages[n - 1])]
            for how, page in steps:
                if not self.show_page(how, page, caption):
                    break
                shown.add(page)
                self.check_page(page)
                if not self.covered["override"]:
                    self.check_override(page)
                if page in LATER_COPY_PAGES and self.next_button_showing():
                    later = LATER_COPY_PAGES[page]
                    if self.show_page("Next", later, caption):
                        shown.add(later)
                        self.check_page(later)
        missing = [p for p in EXPECTED_PAGES if p not in shown]
        if missing:
            self.fail("pages: %d of %d pages could not be shown through the Display menu: %s"
                      % (len(missing), len(EXPECTED_PAGES), ", ".join(map(str, missing))))
        self.covered["pages"] = sorted(shown)

    def page_items(self, menu):
        """The Display menu's items that show pages, in the menu's order: (item, its caption,
        None) for an item that shows its page, (item, caption, child) for each child of a form
        with several pages ("Page 2") or copies ("New"; "View" and "Delete" are left out)."""
        out = []
        for item in self.menu_children(menu):
            caption = self.name(item)
            known = caption in FORM_PAGES or caption.split(" ")[0] in FORM_PAGES
            children = self.menu_children(item)
            if known and not children:
                out.append((item, caption, None))
            elif known:
                out.extend((item, caption, c) for c in children if self.name(c) not in ("View", "Delete"))
            elif children:
                out.extend(self.page_items(item))
        return out

    def toolbar_button(self, name):
        pyatspi = self.pyatspi
        for d in self.descendants(self.frame, prune=self.page_or_menus):
            if (self.role(d) == pyatspi.ROLE_PUSH_BUTTON and self.name(d) == name
                    and self.state(d, pyatspi.STATE_SHOWING)):
                return d
        return None

    def next_button_showing(self):
        return self.toolbar_button("Next") is not None

    def show_page(self, how, page, caption):
        """Shows a page through a menu item (or the toolbar's Next) and waits until the page panel
        holds the new page. A chooser of copies that opens on the way is read and accepted."""
        before = self.page_signature()
        target = self.toolbar_button("Next") if how == "Next" else how
        if target is None:
            self.fail("page %d (%s): the toolbar's Next button is not shown, so the page cannot be reached"
                      % (page, caption))
            return False
        windows_before = [w.path for w in self.windows()]
        # The command may open a modal window (the chooser of copies), which would hold the
        # answer back: the call does not wait for it.
        self.do_action(target, wait=False)

        def new_window():
            return next((w for w in self.windows() if w.path not in windows_before), None)
        self.wait_for(lambda: self.page_signature() != before or new_window(), timeout=8)
        extra = new_window()
        if extra is not None:
            # Read the chooser and take the choice it offers.
            time.sleep(0.3)
            self.check_window(extra, self.name(extra) or "a window opened by " + caption)
            self.key("Return")
        changed = self.wait_for(lambda: self.page_signature() != before, timeout=8)
        if not changed:
            self.fail("page %d (%s): the page did not change after its menu item was run" % (page, caption))
            return False
        # The page panel is named after the page is built.
        self.wait_for(lambda: self.name(self.page_panel), timeout=2)
        return True

    def field_roles(self):
        p = self.pyatspi
        return (p.ROLE_TEXT, p.ROLE_PASSWORD_TEXT, p.ROLE_ENTRY, p.ROLE_CHECK_BOX, p.ROLE_RADIO_BUTTON,
                p.ROLE_COMBO_BOX, p.ROLE_SPIN_BUTTON, p.ROLE_TOGGLE_BUTTON, p.ROLE_SLIDER)

    def describe(self, o):
        """How a finding names a field: its name, else its description, else the label before it."""
        role = o.getRoleName()
        n = self.name(o)
        d = self.description(o)
        if n:
            return '%s "%s"' % (role, n)
        if d:
            return '%s (description "%s")' % (role, d)
        # The label nearest above it or to its left, on screen.
        fx, fy, fw, fh = self.extents(o)
        best = None
        for c in self.children(o.parent) if o.parent is not None else []:
            if self.role(c) != self.pyatspi.ROLE_LABEL or not self.name(c).strip():
                continue
            x, y, w, h = self.extents(c)
            if w <= 0 or y > fy + fh / 2 or x > fx + fw:
                continue
            distance = abs(fy - (y + h)) + abs(fx - x) if y + h <= fy + 4 else abs(fx - (x + w)) + abs(fy - y)
            if best is None or distance < best[0]:
                best = (distance, self.name(c).strip())
        return '%s under or beside the label "%s"' % (role, best[1][:50]) if best else role

    def read_fields(self, where, root, seen=None, mnemonics=False):
        """Checks the focusable fields below root (those not in `seen`); returns them. With
        `mnemonics`, each field is also reached by a letter of its label (Alt+letter)."""
        pyatspi = self.pyatspi
        fields = [d for d in self.descendants(root)
                  if self.role(d) in self.field_roles() and self.state(d, pyatspi.STATE_FOCUSABLE)
                  and self.state(d, pyatspi.STATE_VISIBLE)]
        if seen is not None:
            fields = [f for f in fields if f.path not in seen]
            seen.update(f.path for f in fields)
        unnamed = []
        by_label = {}
        no_letter = []
        for f in fields:
            if mnemonics and not any(re.match(r"^Alt\+\w$", k) for _, k in self.actions(f)):
                # A caption label on the page reaches its field with a letter; a check box's
                # letter, or a row of a table on the page (under its column's heading), is
                # counted only.
                boxes = (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON)
                if self.role(f) in boxes or not self.has_own_label(f):
                    self.covered["fields without a letter"] += 1
                else:
                    no_letter.append(f)
            name = self.name(f).strip()
            description = self.description(f).strip()
            group = description.split(";")[0].strip()
            if not name:
                unnamed.append(f)
                continue
            if self.role(f) == pyatspi.ROLE_COMBO_BOX and not self.labelled_by_label(f):
                # This desktop's toolkit names a combo box by the choice it shows, whatever name
                # it is given; a screen reader takes its label from the label it is the buddy of.
                self.fail('%s: combo box showing "%s" has no label of its own (no label has it as its buddy)'
                          % (where, name))
                continue
            if self.role(f) == pyatspi.ROLE_COMBO_BOX:
                continue  # named by its label, through the relation
            by_label.setdefault((name, description), []).append(f)
            if OBJECT_NAME.match(name):
                self.fail('%s: %s is named by its object name, not by its label' % (where, self.describe(f)))
            elif (group and name == group and self.role(f) != pyatspi.ROLE_CHECK_BOX
                  and not self.has_own_label(f)):
                self.fail('%s: %s is named by the title of its group, not by its own label'
                          % (where, self.describe(f)))
            if "&" in name and "&&" not in self.name(f) and re.search(r"&\w", name):
                self.fail('%s: %s shows the "&" of a mnemonic in its name' % (where, self.describe(f)))
            if self.role(f) in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and (
                    self.state(f, pyatspi.STATE_READ_ONLY) or not self.state(f, pyatspi.STATE_EDITABLE)):
                if not re.search(r"calculated|overridden|read[- ]only|not edit", description, re.I):
                    self.fail('%s: read-only %s does not say in its description that it is calculated'
                              % (where, self.describe(f)))
        if no_letter:
            shown = ", ".join(self.describe(f) for f in no_letter[:4])
            more = " and %d more" % (len(no_letter) - 4) if len(no_letter) > 4 else ""
            self.fail("%s: %s whose label has no mnemonic (no Alt+letter reaches it): %s%s"
                      % (where, plural(len(no_letter), "field"), shown, more))
        if unnamed:
            shown = ", ".join(self.describe(f) for f in unnamed[:4])
            more = " and %d more" % (len(unnamed) - 4) if len(unnamed) > 4 else ""
            self.fail("%s: %s without a name: %s%s" % (where, plural(len(unnamed), "field"), shown, more))
        for (name, description), same in by_label.items():
            if len(same) > 1:
                self.fail('%s: %d fields named "%s" share the description "%s"'
                          % (where, len(same), name, description))
        self.covered["fields"] += len(fields)
        return fields

    def has_own_label(self, field):
        """A label beside the field (in the same panel) that reads like its name: a field whose
        own label happens to be its group's title is named rightly."""
        pyatspi = self.pyatspi
        name = self.name(field).strip()
        parent = field.parent
        return parent is not None and any(
            self.role(c) == pyatspi.ROLE_LABEL and self.name(c).replace("&", "").strip() == name
            for c in self.children(parent))

    def labelled_by_label(self, field):
        """The field is labelled by a label (a buddy), not only by the group it stands in."""
        pyatspi = self.pyatspi
        try:
            relations = field.getRelationSet()
        except Exception:
            return False
        for r in relations:
            if r.getRelationType() != pyatspi.RELATION_LABELLED_BY:
                continue
            for i in range(r.getNTargets()):
                t = r.getTarget(i)
                if t is not None and self.role(t) == pyatspi.ROLE_LABEL and self.name(t).strip():
                    return True
        return False

    def check_page(self, page):
        pyatspi = self.pyatspi
        title = self.name(self.page_panel).strip()
        where = "page %d (%s)" % (page, title or "no title")
        if not title:
            self.fail("page %d: the page panel has no name (it should be named by the page's title)" % page)
        elif not any(self.role(d) == pyatspi.ROLE_LABEL and self.name(d).replace("&", "").strip() == title
                     for d in self.descendants(self.page_panel)):
            # The panel's name is a title the page shows.
            self.fail('%s: the page panel is named "%s", which no label of the page reads' % (where, title))
        if not self.read_fields(where, self.page_panel, mnemonics=True):
            self.fail("%s: no field of the page is on the bus" % where)
        for b in self.descendants(self.page_panel):
            if self.role(b) in (pyatspi.ROLE_PUSH_BUTTON,) and self.state(b, pyatspi.STATE_VISIBLE):
                self.covered["buttons"] += 1
                if not self.name(b).strip():
                    self.fail("%s: a button without a name%s" % (where, self.described(b)))
        if self.args.font_dpi:
            self.check_label_extents(where, self.page_panel)

    def check_override(self, page):
        """A calculated field typed over says so, and says it is calculated again when the
        override is cancelled."""
        pyatspi = self.pyatspi
        field = next((d for d in self.descendants(self.page_panel) if self.role(d) == pyatspi.ROLE_TEXT
                      and "double-click to type over" in self.description(d)), None)
        override = self.menu_item(("Options", "Override"))
        if field is None or override is None:
            return
        where = 'page %d (%s): %s' % (page, self.name(self.page_panel), self.describe(field))
        self.covered["override"] = where
        field.queryComponent().grabFocus()
        if not self.wait_for(lambda: self.focused(field), timeout=2):
            self.notes.append("%s: could not be focused to try Override" % where)
            return
        self.do_action(override, wait=True)
        if not self.wait_for(lambda: "overridden" in self.description(field).lower(), timeout=3):
            self.fail('%s: after Options › Override its description does not say it is overridden ("%s")'
                      % (where, self.description(field)))
        self.do_action(self.menu_item(("Options", "Cancel Override")) or override, wait=True)
        if not self.wait_for(lambda: "calculated" in self.description(field).lower()
                             and "overridden" not in self.description(field).lower(), timeout=3):
            self.fail('%s: after Options › Cancel Override its description does not say it is '
                      'calculated ("%s")' % (where, self.description(field)))

    def check_label_extents(self, where, root):
        """With a larger font: a label that reaches beyond the panel that holds it, or into the
        field beside it, is cut or covered on screen."""
        pyatspi = self.pyatspi
        for parent in [root] + self.descendants(root):
            kids = self.children(parent)
            if not kids:
                continue
            try:
                px, py, pw, ph = parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            except Exception:
                continue
            boxes = []
            for k in kids:
                if not self.state(k, pyatspi.STATE_SHOWING):
                    continue
                try:
                    boxes.append((k, k.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)))
                except Exception:
                    pass
            for k, (x, y, w, h) in boxes:
                if self.role(k) != pyatspi.ROLE_LABEL or not self.name(k) or w <= 0:
                    continue
                if x + w > px + pw + 1 or y + h > py + ph + 1:
                    beyond = max(x + w - px - pw, y + h - py - ph)
                    self.notes.append('%s: label "%s" reaches %d px beyond its panel "%s"'
                                      % (where, self.name(k)[:60], beyond, self.name(parent)[:40]))
                for f, (fx, fy, fw, fh) in boxes:
                    if f is k or self.role(f) not in self.field_roles():
                        continue
                    if x < fx + fw and fx < x + w and y < fy + fh and fy < y + h:
                        overlap = min(x + w, fx + fw) - max(x, fx)
                        if overlap > 2:
                            self.notes.append('%s: label "%s" runs %d px under %s'
                                              % (where, self.name(k)[:60], overlap, self.describe(f)))

    # -- the window's buttons ---------------------------------------------------------------

    def check_buttons(self):
        pyatspi = self.pyatspi
        if not self.name(self.tree).strip():
            self.fail("main window: the navigation tree has no name")
        # The tree and the page side by side, both wide enough to read.
        for part, what in ((self.tree, "the navigation tree"), (self.page_panel, "the page panel")):
            width = self.extents(part)[2]
            if not self.state(part, pyatspi.STATE_SHOWING) or width < 60:
                self.fail("main window: %s is not shown or squeezed to %d px wide" % (what, max(width, 0)))
        roles = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
        buttons = [d for d in self.descendants(self.frame, prune=self.page_or_menus)
                   if self.role(d) in roles or self.role(d) == pyatspi.ROLE_CHECK_BOX]
        self.covered["buttons"] += len(buttons)
        showing_by_name = {}
        for b in buttons:
            name = self.name(b).strip()
            area = self.area_of(b)
            if not name:
                self.fail("main window, %s: a button without a name%s" % (area, self.described(b)))
                continue
            if self.state(b, pyatspi.STATE_SHOWING):
                showing_by_name.setdefault(name, []).append((b, area))
        twice = []
        for name, found in showing_by_name.items():
            areas = [a for _, a in found]
            for area in set(areas):
                if areas.count(area) > 1:
                    self.fail('main window, %s: %d buttons named "%s"' % (area, areas.count(area), name))
            if len(set(areas)) > 1:
                twice.append(name)
        if twice:
            self.fail("main window: %d commands have a button in two toolbars at once (a screen reader "
                      "meets each twice): %s" % (len(twice), ", ".join(twice)))

    def area_of(self, o):
        """The part of the window a button stands in: its toolbar (by position) or its panel."""
        pyatspi = self.pyatspi
        parent = o.parent
        if parent is None:
            return "window"
        label = self.name(parent)
        if label:
            return label
        kind = "bar" if self.role(parent) == pyatspi.ROLE_FILLER else parent.getRoleName()
        try:
            x, y, w, h = parent.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            fx, fy, _, _ = self.frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except Exception:
            return kind
        if w <= 0 or h <= 0:
            return "hidden " + kind
        return "%s at %d,%d" % (kind, x - fx, y - fy)

    # -- menus ---------------------------------------------------------------------------

    def check_menus(self):
        pyatspi = self.pyatspi
        for top in self.children(self.menubar):
            name = self.name(top)
            if not self.state(top, pyatspi.STATE_VISIBLE):
                self.skipped_menu.append("%s (a menu this platform does not show)" % name)
                continue
            self.check_menu_item(top, (name,), top_level=True)
            self.check_menu(top, (name,))

    def check_menu(self, menu, path):
        pyatspi = self.pyatspi
        letters = {}
        # Items whose text changes while the program runs (the recent files, Find Word) are
        # read with the text they have now.
        for it in self.menu_children(menu):
            if self.role(it) == pyatspi.ROLE_SEPARATOR:
                continue
            name = self.name(it)
            here = path + (name,)
            if not name and not self.state(it, pyatspi.STATE_VISIBLE):
                continue  # an empty slot of the recent files, never shown empty
            letter = self.check_menu_item(it, here)
            if letter:
                letters.setdefault(letter, []).append(name)
            if self.menu_children(it):
                self.check_menu(it, here)
        for letter, names in letters.items():
            if len(names) > 1:
                self.notes.append('menu %s: the mnemonic %s is shared by %s' % (
                    " › ".join(path), letter.upper(), ", ".join('"%s"' % n for n in names)))

    def check_menu_item(self, it, path, top_level=False):
        """Returns the item's mnemonic letter, when the bus shows it."""
        self.covered["menu items"] += 1
        where = "menu " + " › ".join(path)
        if not self.name(it).strip():
            self.fail("%s: a menu item without a name" % where)
            return None
        bindings = [k for _, k in self.actions(it) if k]
        mnemonic = next((k for k in bindings if re.match(r"^Alt\+\w$", k)), None)
        if mnemonic:
            return mnemonic[-1].lower()
        if bindings:
            # The toolkit shows an item's shortcut instead of its mnemonic.
            self.shortcut_only.append(" › ".join(path))
            return None
        self.fail("%s: no mnemonic (no underlined letter to reach it from the keyboard)" % where)
        return None

    # -- windows -------------------------------------------------------------------------

    def check_window(self, window, title):
        """Reads a dialog or worksheet: its buttons named, its fields named, its grids named."""
        pyatspi = self.pyatspi
        where = 'window "%s"' % title
        if title not in self.covered["windows"]:
            self.covered["windows"].append(title)
        x, y, w, h = self.extents(window)
        sx, sy, sw, sh = self.screen()
        if sw > 0 and (x < sx or y < sy or x + w > sx + sw or y + h > sy + sh):
            self.fail("%s: the window (%dx%d at %d,%d) does not fit on the %dx%d screen"
                      % (where, w, h, x, y, sw, sh))
        seen = set()
        self.read_fields(where, window, seen)
        # The fields of the other tabs: each tab shown in turn.
        tabs = [d for d in self.descendants(window) if self.role(d) == pyatspi.ROLE_PAGE_TAB]
        for tab in tabs[1:]:
            if self.do_action(tab, wait=True):
                time.sleep(0.1)
                self.read_fields('%s, tab "%s"' % (where, self.name(tab)), window, seen)
        if tabs:
            self.do_action(tabs[0], wait=True)
        unnamed = 0
        grids = (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_LIST)
        for d in self.descendants(window, prune=lambda o: self.role(o) in grids):
            role = self.role(d)
            if (role in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON)
                    and self.state(d, pyatspi.STATE_VISIBLE)):
                self.covered["buttons"] += 1
                if not self.name(d).strip():
                    unnamed += 1
            elif role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST) \
                    and self.state(d, pyatspi.STATE_FOCUSABLE) and self.state(d, pyatspi.STATE_VISIBLE):
                self.check_grid(where, d)
        if unnamed:
            self.fail("%s: %s without a name" % (where, plural(unnamed, "button")))

    def check_grid(self, where, grid):
        pyatspi = self.pyatspi
        kind = grid.getRoleName()
        if not self.name(grid).strip():
            self.fail("%s: a %s without a name" % (where, kind))
        try:
            table = grid.queryTable()
        except NotImplementedError:
            return
        numbered = []
        for c in range(table.nColumns):
            try:
                header = table.getColumnHeader(c)
            except Exception:
                header = None
            if header is None:
                continue
            try:
                width = header.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)[2]
            except Exception:
                width = 0
            if width <= 0:
                continue  # a hidden column
            text = self.name(header).strip()
            if not text or text.isdigit():
                numbered.append(str(c + 1))
        if numbered and kind != "tree":
            self.fail("%s: %s \"%s\": column%s %s ha%s no heading of its own" % (
                where, kind, self.name(grid), "" if len(numbered) == 1 else "s", ", ".join(numbered),
                "s" if len(numbered) == 1 else "ve"))

    def open_window(self, path, what):
        """Runs a menu item that opens a window, reads the window and closes it with Escape."""
        item = self.menu_item(path)
        if item is None:
            self.fail('%s: no menu item %s on the bus' % (what, " › ".join(path)))
            return
        before = [w.path for w in self.windows()]
        self.do_action(item, wait=False)

        def new_window():
            for w in self.windows():
                if w.path not in before and self.state(w, self.pyatspi.STATE_SHOWING):
                    return w
            return None
        window = self.wait_for(new_window, timeout=8, step=0.1)
        if window is None:
            self.fail("%s: no window opened from %s" % (what, " › ".join(path)))
            return
        time.sleep(0.4)  # the window fills itself after it is shown
        self.screenshot("window-" + re.sub(r"\W+", "-", what))
        # Named by what was opened: some titles carry a folder or a count that changes.
        self.check_window(window, what)
        self.check_tab(window, what)
        self.close_with_escape(window, what)

    def focus_in(self, window):
        for d in self.descendants(window):
            if self.focused(d):
                return d
        return None

    def check_tab(self, window, title):
        """The keyboard works in the window from the start: something in it has the focus, and
        Tab moves the focus on, staying in the window."""
        first = self.wait_for(lambda: self.focus_in(window), timeout=2)
        if first is None:
            self.fail('window "%s": nothing in it has the keyboard focus when it opens' % title)
            return
        pyatspi = self.pyatspi
        stops = [d for d in self.descendants(window) if self.state(d, pyatspi.STATE_FOCUSABLE)
                 and self.state(d, pyatspi.STATE_SHOWING) and self.state(d, pyatspi.STATE_ENABLED)]
        if len(stops) < 2:
            return  # one button: Tab has nowhere to go
        self.key("Tab")
        def moved_on():
            now = self.focus_in(window)
            return now is not None and now.path != first.path
        if not self.wait_for(moved_on, timeout=2):
            self.fail('window "%s": Tab does not move the focus from %s' % (title, self.describe(first)))

    def close_with_escape(self, window, title):
        for attempt in range(3):
            self.key("Escape")
            gone = self.wait_for(lambda: window.path not in [w.path for w in self.windows()], timeout=2)
            if gone:
                if attempt:
                    self.notes.append('window "%s" closed only after %d presses of Escape'
                                      % (title, attempt + 1))
                return True
        self.fail('window "%s": Escape does not close it' % title)
        # Put it away as a window manager's close does, so the check can go on.
        try:
            subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(self.name(window)),
                            "windowactivate", "--sync", "key", "alt+F4"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=5)
        except Exception:
            pass
        self.wait_for(lambda: window.path not in [w.path for w in self.windows()], timeout=3)
        return False

    def check_windows(self):
        # The pages' new copies are saved first, so that no command stops to ask about them.
        save = self.menu_item(("File", "Save"))
        if save is not None:
            self.do_action(save, wait=True)
            self.wait_for(lambda: len(self.windows()) <= 1, timeout=3)
        for path in WORKSHEETS:
            self.open_window(path, path[-1])
        for path, what in DIALOGS:
            self.open_window(path, what)
            # A dialog left open would eat the next command's keys.
            extra = self.windows()[1:]
            if extra:
                self.key("Escape")
                self.wait_for(lambda: len(self.windows()) <= 1, timeout=3)

    # -- the keyboard ----------------------------------------------------------------------

    def focused(self, o):
        return self.state(o, self.pyatspi.STATE_FOCUSED)

    def focus_on_page(self):
        return any(self.focused(d) for d in self.descendants(self.page_panel)
                   if self.role(d) in self.field_roles())

    def check_keyboard(self):
        """F6 moves between the page and the tree, and Enter on a tree item shows its page."""
        item = self.menu_item(("Display", "General Information"))
        if item is None or not self.show_page(item, 1, "General Information"):
            return
        subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(self.name(self.frame)),
                        "windowactivate", "--sync"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=5)
        time.sleep(0.3)
        if not self.wait_for(self.focus_on_page, timeout=2):
            first = next((d for d in self.descendants(self.page_panel)
                          if self.role(d) == self.pyatspi.ROLE_TEXT), None)
            if first is not None:
                first.queryComponent().grabFocus()
        if not self.wait_for(self.focus_on_page, timeout=2):
            self.fail("keyboard: no field of General Information has the focus after the page is shown")
            return
        self.key("F6")
        if not self.wait_for(lambda: self.focused(self.tree), timeout=2):
            self.fail("keyboard: F6 on the page does not move the focus to the tree")
            return
        self.key("shift+F6")
        if not self.wait_for(self.focus_on_page, timeout=2):
            self.fail("keyboard: Shift+F6 in the tree does not move the focus back to the page")
        self.key("F6")
        if not self.wait_for(lambda: self.focused(self.tree), timeout=2):
            return
        # From "1. General Information": the four steps 2 to 5, the forms' group, "Forms 15.X",
        # then the group's first form.
        before = self.page_signature()
        self.key(*(["Down"] * 7))
        time.sleep(0.2)
        self.key("Return")
        if not self.wait_for(lambda: self.page_signature() != before, timeout=5):
            self.fail("keyboard: Enter on a form in the tree does not show its page")
        elif not self.name(self.page_panel).startswith("Next of Kin"):
            self.notes.append('keyboard: Down seven times and Enter in the tree showed "%s", '
                              'not 15.0 Next of Kin'
                              % self.name(self.page_panel))
        self.covered["keyboard"] = True

    # -- the report bar --------------------------------------------------------------------

    def pump_events(self, seconds):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        deadline = time.time() + seconds
        while time.time() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.02)

    def check_report_bar(self):
        """A date typed wrong on General Information raises a report above the page that a
        screen reader is told of (an event from it as it shows), and the report goes when the
        date is mended."""
        pyatspi = self.pyatspi
        item = self.menu_item(("Display", "General Information"))
        if item is None or not self.show_page(item, 1, "General Information"):
            return
        fields = {self.name(d): d for d in self.descendants(self.page_panel)
                  if self.role(d) == pyatspi.ROLE_TEXT}
        date, other = fields.get("Date of birth"), fields.get("Age")
        if date is None or other is None:
            self.notes.append('report bar: no "Date of birth" and "Age" on General Information '
                              'to try it with')
            return
        wrong = "31/31/19x5"
        heard = []

        def listen(event):
            try:
                text = self.name(event.source) + " " + self.description(event.source)
            except Exception:
                return
            if wrong in text:
                heard.append(event.type)
        events = ("object:state-changed:showing", "object:property-change:accessible-name",
                  "object:property-change:accessible-description", "object:announcement")
        pyatspi.Registry.registerEventListener(listen, *events)
        try:
            before = date.queryText().getText(0, -1)
            date.queryComponent().grabFocus()
            date.queryEditableText().setTextContents(wrong)
            other.queryComponent().grabFocus()
            self.pump_events(2.5)
        finally:
            pyatspi.Registry.deregisterEventListener(listen, *events)

        def bar():
            for d in self.descendants(self.frame, prune=self.page_or_menus):
                if (self.role(d) not in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT)
                        and self.state(d, pyatspi.STATE_SHOWING)
                        and wrong in self.name(d) + " " + self.description(d)):
                    return d
            return None
        shown = self.wait_for(bar, timeout=2)
        if shown is None:
            self.fail("report bar: a date typed wrong on General Information raises no report that "
                      "the bus shows")
        elif not heard:
            self.fail('report bar: the report "%s" shows without an event to tell a screen reader'
                      % self.name(shown)[:60])
        else:
            self.covered["report bar"] = "%s named \"%s\"" % (shown.getRoleName(), self.name(shown)[:24])
        date.queryComponent().grabFocus()
        date.queryEditableText().setTextContents(before)
        other.queryComponent().grabFocus()
        if shown is not None and not self.wait_for(lambda: bar() is None, timeout=3):
            self.fail("report bar: the report stays after the date is mended")

    def check_blanks_list(self):
        """With Check Forms open, emptying an answer on the page changes the list's summary,
        and a screen reader is told (an event from the window)."""
        pyatspi = self.pyatspi
        item = self.menu_item(("Display", "General Information"))
        open_item = self.menu_item(("File", "Check Forms…"))
        if item is None or open_item is None or not self.show_page(item, 1, "General Information"):
            return
        fields = {self.name(d): d for d in self.descendants(self.page_panel)
                  if self.role(d) == pyatspi.ROLE_TEXT}
        answer, other = fields.get("Probate judge"), fields.get("County")
        if answer is None or other is None:
            return
        before = [w.path for w in self.windows()]
        self.do_action(open_item, wait=False)
        window = self.wait_for(lambda: next((w for w in self.windows() if w.path not in before), None),
                               timeout=8)
        if window is None:
            return  # reported with the windows
        time.sleep(0.5)
        heard = []

        def listen(event):
            try:
                heard.append(event.source.path)
            except Exception:
                pass
        events = ("object:property-change:accessible-name", "object:property-change:accessible-description",
                  "object:announcement")
        title = self.name(window)
        self.activate(self.frame)
        pyatspi.Registry.registerEventListener(listen, *events)
        typed = answer.queryText().getText(0, -1)
        try:
            answer.queryComponent().grabFocus()
            answer.queryEditableText().setTextContents("")
            other.queryComponent().grabFocus()
            self.pump_events(2.5)
        finally:
            pyatspi.Registry.deregisterEventListener(listen, *events)
        inside = {d.path for d in [window] + self.descendants(window)}
        if self.name(window) == title:
            self.notes.append('window "Check Forms": emptying "Probate judge" did not change the list '
                              '(its title stayed "%s"); its events were not tried' % title)
        elif not any(p in inside for p in heard):
            self.fail('window "Check Forms": emptying "Probate judge" on the page tells a screen reader '
                      'nothing of the list (no event from the window)')
        else:
            self.covered["blanks list"] = True
        answer.queryComponent().grabFocus()
        answer.queryEditableText().setTextContents(typed)
        other.queryComponent().grabFocus()
        self.activate(window)
        self.close_with_escape(window, "Check Forms")

    def activate(self, window):
        subprocess.run(["xdotool", "search", "--name", "^%s$" % re.escape(self.name(window)),
                        "windowactivate", "--sync"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=5)
        time.sleep(0.2)

    # -- report --------------------------------------------------------------------------

    def report(self):
        c = self.covered
        pages = c["pages"]
        lines = []
        lines.append("accessibility check (%s%s): read through the accessibility bus"
                     % (self.args.bin, ", font %d dpi" % self.args.font_dpi if self.args.font_dpi else ""))
        lines.append("  pages shown: %d (%s)" % (len(pages), compress(pages)))
        lines.append("  fields read: %d; buttons: %d; menu items: %d"
                     % (c["fields"], c["buttons"], c["menu items"]))
        lines.append("  windows opened and closed with Escape: %d (%s)"
                     % (len(c["windows"]), ", ".join(c["windows"])))
        if c["fields without a letter"]:
            lines.append("  check boxes and table rows of the pages without an Alt+letter of their own "
                         "(not failures): %d" % c["fields without a letter"])
        if c["override"]:
            lines.append("  override: Options › Override and Cancel Override on %s" % c["override"])
        if c["report bar"]:
            lines.append("  report bar: a date typed wrong is told by events from the %s, and goes "
                         "when mended" % c["report bar"])
        if c["blanks list"]:
            lines.append("  Check Forms: its list tells a screen reader when an answer emptied on the page "
                         "changes it")
        if c["keyboard"]:
            lines.append("  keyboard: F6 and Shift+F6 between the page and the tree; Enter on a tree item "
                         "shows its page")
        if self.skipped_menu:
            lines.append("  menu items skipped: %s" % "; ".join(self.skipped_menu))
        if self.shortcut_only:
            lines.append("  menu items whose mnemonic the bus does not show (it shows their shortcut): %d"
                         % len(self.shortcut_only))
        if self.notes:
            lines.append("notes (not failures): %d" % len(self.notes))
            lines.extend("  " + n for n in self.notes)
        if self.failures:
            lines.append("FAILED: %s" % plural(len(self.failures), "finding"))
            lines.extend(self.failures)
        else:
            lines.append("passed: no findings")
        return lines


class SetupError(Exception):
    pass


def plural(n, word):
    return "%d %s%s" % (n, word, "" if n == 1 else "s")


def compress(numbers):
    """1, 2, 3, 5 -> "1-3, 5"."""
    out = []
    for n in numbers:
        if out and out[-1][1] == n - 1:
            out[-1][1] = n
        else:
            out.append([n, n])
    return ", ".join(str(a) if a == b else "%d-%d" % (a, b) for a, b in out)


def end_session(sid):
    """Ends the processes of a session: the program and what it started (an office process)."""
    def members():
        try:
            out = subprocess.run(["pgrep", "-s", str(sid)], capture_output=True, text=True, timeout=5).stdout
            return [int(p) for p in out.split()] or [sid]
        except Exception:
            return [sid]
    for sig, pause in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 0)):
        for pid in members():
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.time() + pause
        while time.time() < deadline and any(not zombie(p) for p in members()):
            time.sleep(0.1)


def session_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            # After the command's name: state, parent, process group, session.
            return int(f.read().rsplit(")", 1)[1].split()[3])
    except (OSError, ValueError, IndexError):
        return None


def zombie(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] == "Z"
    except OSError:
        return True


class OutOfTime(BaseException):
    """Not an Exception: the readers that pass over a vanished object must not swallow it."""


def run_inner(args):
    check = Check(args)

    def out_of_time(signum, frame):
        raise OutOfTime()
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(INNER_SECONDS)
    status = None
    part = "the start"
    try:
        check.start()
        for part, run in (("the window's buttons", check.check_buttons), ("the menus", check.check_menus),
                          ("the pages", check.check_pages), ("the windows", check.check_windows),
                          ("the keyboard", check.check_keyboard), ("the report bar", check.check_report_bar),
                          ("the Check Forms list", check.check_blanks_list)):
            run()
    except SetupError as e:
        print("accessibility check: %s" % e, file=sys.stderr)
        if check.log and os.path.exists(check.log):
            sys.stderr.write("".join(open(check.log, errors="replace").readlines()[-20:]))
        status = 2
    except OutOfTime:
        check.fail("the check ran out of its %d s while reading %s" % (INNER_SECONDS, part))
    except Exception as e:
        traceback.print_exc()
        check.fail("the check stopped on an error while reading %s: %s" % (part, e))
    finally:
        signal.alarm(0)
        if check.proc and check.proc.poll() is not None and check.proc.returncode not in (0, None):
            check.fail("the program ended during the check (status %d)" % check.proc.returncode)
        check.stop()
    if status is not None:
        return status
    lines = check.report()
    print("\n".join(lines))
    if args.findings:
        with open(args.findings, "w") as out:
            out.write("# Written by tests/atspi/accessibility_check.py on %s\n"
                      % time.strftime("%Y-%m-%d %H:%M"))
            out.write("\n".join(lines) + "\n")
    return 1 if check.failures else 0


def main():
    parser = argparse.ArgumentParser(description="Reads the program through the accessibility bus.")
    parser.add_argument("bin", help="the folder of the built program (tallowby, demo.gd6, PSF/, ...)")
    parser.add_argument("--findings", help="also write the report to this file")
    parser.add_argument("--font-dpi", type=int,
                        help="run with a larger font (QT_FONT_DPI) and report labels cut")
    parser.add_argument("--screenshots", help="keep the screen there and a picture of each window")
    parser.add_argument("--inner", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--work", help=argparse.SUPPRESS)
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    for need in ("tallowby", "demo.gd6"):
        if not os.path.exists(os.path.join(args.bin, need)):
            print("accessibility check: %s not found in %s" % (need, args.bin), file=sys.stderr)
            return 2
    return run_inner(args) if args.inner else run_outer(args)


if __name__ == "__main__":
    sys.exit(main())
