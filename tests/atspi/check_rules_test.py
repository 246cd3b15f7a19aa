#!/usr/bin/env python3
"""The accessibility check's rules on a made-up tree of accessible objects, without a bus: each
rule finds the fault it is there for, and leaves alone what a screen reader reads rightly."""
import os
import sys
import types
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # nothing left beside the sources
import accessibility_check  # noqa: E402

# The parts of pyatspi the rules use.
ROLES = ["TEXT", "PASSWORD_TEXT", "ENTRY", "CHECK_BOX", "RADIO_BUTTON", "COMBO_BOX", "SPIN_BUTTON",
         "TOGGLE_BUTTON", "SLIDER", "LABEL", "PANEL", "FILLER", "PUSH_BUTTON", "LIST_ITEM", "MENU_ITEM",
         "TABLE", "TREE", "TREE_TABLE", "LIST", "PAGE_TAB", "MENU", "POPUP_MENU", "SEPARATOR",
         "CHECK_MENU_ITEM", "RADIO_MENU_ITEM", "TABLE_COLUMN_HEADER", "DIALOG", "MENU_BAR", "FRAME"]
STATES = ["FOCUSABLE", "VISIBLE", "SHOWING", "ENABLED", "EDITABLE", "READ_ONLY", "FOCUSED", "SELECTED"]
fake = types.SimpleNamespace(DESKTOP_COORDS=0, RELATION_LABELLED_BY="labelled-by",
                             setTimeout=lambda *a: None)
for i, r in enumerate(ROLES):
    setattr(fake, "ROLE_" + r, "role:" + r)
for s in STATES:
    setattr(fake, "STATE_" + s, s)

FIELD_STATES = {"FOCUSABLE", "VISIBLE", "SHOWING", "ENABLED", "EDITABLE"}


class Obj:
    """An accessible object: role, name, description, states, children, actions, relations."""
    count = 0

    def __init__(self, role, name="", description="", states=FIELD_STATES, children=(), keys=(),
                 labelled_by=None, extents=(0, 0, 100, 20)):
        Obj.count += 1
        self.path = "/obj/%d" % Obj.count
        self._role = "role:" + role
        self.name = name
        self.description = description
        self._states = set(states)
        self._children = list(children)
        self._keys = list(keys)
        self._labelled_by = labelled_by
        self._extents = extents
        self.parent = None
        for c in self._children:
            c.parent = self

    def getRole(self):
        return self._role

    def getRoleName(self):
        return self._role.split(":")[1].lower().replace("_", " ")

    @property
    def childCount(self):
        return len(self._children)

    def getChildAtIndex(self, i):
        return self._children[i]

    def getState(self):
        return types.SimpleNamespace(contains=lambda s: s in self._states)

    def queryAction(self):
        keys = self._keys
        return types.SimpleNamespace(nActions=len(keys), getName=lambda i: "SetFocus",
                                     getKeyBinding=lambda i: keys[i])

    def getRelationSet(self):
        if self._labelled_by is None:
            return []
        target = self._labelled_by
        return [types.SimpleNamespace(getRelationType=lambda: "labelled-by", getNTargets=lambda: 1,
                                      getTarget=lambda i: target)]

    def queryComponent(self):
        return types.SimpleNamespace(getExtents=lambda coords: self._extents)


def label(text):
    return Obj("LABEL", text, states={"VISIBLE", "SHOWING"})


def text(name, description="", **kw):
    return Obj("TEXT", name, description, **kw)


def new_check():
    args = types.SimpleNamespace(work=None, font_dpi=None, screenshots=None, bin="/bin")
    return accessibility_check.Check(args, pyatspi=fake, atspi=None)


def read(*children, mnemonics=False):
    check = new_check()
    check.read_fields("page 1 (Test)", Obj("PANEL", "Test", states={"VISIBLE"}, children=children),
                      mnemonics=mnemonics)
    return check.failures


class FieldNames(unittest.TestCase):
    def test_fields_named_by_their_own_labels_pass(self):
        self.assertEqual(read(label("County"), text("County", "Court and case; county name"),
                              label("Case number"), text("Case number", "Court and case"),
                              Obj("CHECK_BOX", "Minor", "Kind of guardianship")), [])

    def test_faults_of_one_field(self):
        cases = [
            ("empty name", text(""), "1 field without a name"),
            ("named by its group", text("Court and case", "Court and case; county name"),
             "named by the title of its group"),
            ("named by its object name", text("edtCounty1"), "named by its object name"),
            ("a mnemonic's & in its name", text("&County"), 'shows the "&"'),
            ("read-only without saying so",
             text("Fee", "Entry", states={"FOCUSABLE", "VISIBLE", "READ_ONLY"}),
             "does not say in its description that it is calculated"),
            ("combo box without a buddy label",
             Obj("COMBO_BOX", "Real estate", children=[Obj("LIST_ITEM", "Real estate")]),
             'combo box showing "Real estate" has no label of its own'),
        ]
        for what, field, expected in cases:
            with self.subTest(what):
                failures = read(field)
                self.assertEqual(len(failures), 1, failures)
                self.assertIn(expected, failures[0])

    def test_a_label_that_repeats_its_groups_title_is_its_own(self):
        # The group "Account" holds the one field "Account", with its label beside it.
        self.assertEqual(read(label("Account"), text("Account", "Account")), [])

    def test_a_read_only_field_that_says_it_is_calculated_passes(self):
        self.assertEqual(read(label("Fee"), text("Fee", "Fee; calculated; double-click to type over",
                                                 states={"FOCUSABLE", "VISIBLE", "READ_ONLY"})), [])

    def test_a_combo_box_labelled_by_its_buddy_passes(self):
        kind = label("Kind")
        self.assertEqual(read(kind, Obj("COMBO_BOX", "Alpha", children=[Obj("LIST_ITEM", "Alpha")],
                                        labelled_by=kind)), [])

    def test_hidden_and_unfocusable_fields_are_left_out(self):
        self.assertEqual(read(text("", states={"VISIBLE"}), text("", states={"FOCUSABLE"})), [])


class SameNames(unittest.TestCase):
    def test_fields_alike_in_name_and_description_are_counted_once_per_group(self):
        failures = read(text("Name", "Next of kin"), text("Name", "Next of kin"), text("Name", "Applicant"))
        self.assertEqual(failures,
                         ['page 1 (Test): 2 fields named "Name" share the description "Next of kin"'])

    def test_a_description_that_tells_them_apart_passes(self):
        self.assertEqual(read(text("Name", "Next of kin; line 1"), text("Name", "Next of kin; line 2")), [])


class PageMnemonics(unittest.TestCase):
    def test_a_caption_label_without_a_letter_fails(self):
        failures = read(label("Fee"), text("Fee", keys=["", ""]), mnemonics=True)
        self.assertEqual(len(failures), 1)
        self.assertIn("whose label has no mnemonic", failures[0])

    def test_a_letter_passes_and_check_boxes_and_table_rows_are_only_counted(self):
        check = new_check()
        panel = Obj("PANEL", "Test", states={"VISIBLE"}, children=[
            label("County"), text("County", keys=["Alt+C"]),
            Obj("CHECK_BOX", "Minor", keys=[""]),
            label("Name"), text("Name, line 1", keys=[""])])
        check.read_fields("page 1", panel, mnemonics=True)
        self.assertEqual(check.failures, [])
        self.assertEqual(check.covered["fields without a letter"], 2)


def button(name, description="", showing=True):
    states = {"VISIBLE", "SHOWING", "ENABLED"} if showing else {"ENABLED"}
    return Obj("PUSH_BUTTON", name, description, states=states)


class WindowButtons(unittest.TestCase):
    def read_window(self, *bars):
        check = new_check()
        check.tree = Obj("TREE", "Forms", states={"SHOWING"}, extents=(0, 100, 300, 800))
        check.page_panel = Obj("FILLER", "General Information", states={"SHOWING"},
                               extents=(300, 100, 900, 800))
        check.frame = Obj("FRAME", "ward.gd6", children=list(bars) + [check.tree, check.page_panel],
                          extents=(0, 0, 1200, 900))
        check.check_buttons()
        return check.failures

    def test_one_named_button_per_command_passes(self):
        self.assertEqual(self.read_window(
            Obj("FILLER", children=[button("New"), button("Open")], extents=(0, 20, 1200, 40)),
            # a second toolbar the window hides is not met by a screen reader
            Obj("FILLER", children=[button("New", showing=False)], extents=(0, 0, 0, 0))), [])

    def test_faults_of_the_window_buttons(self):
        failures = self.read_window(
            Obj("FILLER", children=[button("New"), button("Open"), button("", "Close this message"),
                                    button("Open")], extents=(0, 20, 1200, 40)),
            Obj("FILLER", children=[button("New"), button("Open")], extents=(0, 60, 1200, 20)))
        self.assertEqual(failures, [
            'main window, bar at 0,20: a button without a name (description "Close this message")',
            'main window, bar at 0,20: 2 buttons named "Open"',
            "main window: 2 commands have a button in two toolbars at once (a screen reader meets each "
            "twice): New, Open"])

    def test_a_squeezed_tree_fails(self):
        check = new_check()
        check.tree = Obj("TREE", "", states={"SHOWING"}, extents=(0, 100, 0, 800))
        check.page_panel = Obj("FILLER", "Page", states={"SHOWING"}, extents=(0, 100, 1200, 800))
        check.frame = Obj("FRAME", "ward.gd6", children=[check.tree, check.page_panel])
        check.check_buttons()
        self.assertEqual(check.failures, [
            "main window: the navigation tree has no name",
            "main window: the navigation tree is not shown or squeezed to 0 px wide"])


class MenuItems(unittest.TestCase):
    def test_mnemonics_of_menu_items(self):
        cases = [
            ("a mnemonic", ["Alt+S"], [], []),
            ("a shortcut hides the mnemonic", ["Ctrl+S"], [], ["File › Save"]),
            ("neither", [""], ["menu File › Save: no mnemonic"], []),
        ]
        for what, keys, failures, shortcut_only in cases:
            with self.subTest(what):
                check = new_check()
                check.check_menu_item(Obj("MENU_ITEM", "Save", keys=keys), ("File", "Save"))
                self.assertEqual([f.split(" (")[0] for f in check.failures], failures)
                self.assertEqual(check.shortcut_only, shortcut_only)


class Grids(unittest.TestCase):
    def test_a_grid_wants_a_name_and_a_heading_for_every_shown_column(self):
        headers = [Obj("TABLE_COLUMN_HEADER", "Date"), Obj("TABLE_COLUMN_HEADER", "3"),
                   Obj("TABLE_COLUMN_HEADER", "4", extents=(0, 0, 0, 0))]  # the last one hidden
        grid = Obj("TABLE", "")
        grid.queryTable = lambda: types.SimpleNamespace(nColumns=3, getColumnHeader=lambda c: headers[c])
        check = new_check()
        check.check_grid('window "Asset Worksheet"', grid)
        self.assertEqual(check.failures, [
            'window "Asset Worksheet": a table without a name',
            'window "Asset Worksheet": table "": column 2 has no heading of its own'])


class Report(unittest.TestCase):
    def test_page_ranges(self):
        for numbers, expected in [([1, 2, 3, 5], "1-3, 5"), ([7], "7"), ([], "")]:
            with self.subTest(numbers=numbers):
                self.assertEqual(accessibility_check.compress(numbers), expected)


if __name__ == "__main__":
    unittest.main()
