"""A definition file and the modules it imports pass at most four values of a
call by position; a list that the callee takes as `*values` does not count."""

import os
import sys
import tempfile
import textwrap
import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
from qyt.loader import load_definitions
from qyt.ops import Availability, QytError

HEAD = """\
from qyt.ops import *


def family(cls, name, first, second, third=None, fourth=None):
    return Availability()


def listing(summary, *tests):
    return Availability()


class Family:
    def op(self, a, b, c, d, e=None):
        return Availability()

"""


class NamedColumnsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        sys.path.insert(0, self.folder.name)

    def tearDown(self):
        sys.path.remove(self.folder.name)
        sys.modules.pop("columns_helper", None)
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(HEAD + textwrap.dedent(text))
        return path

    def test_calls_of_at_most_four_values_by_position_load(self):
        cases = [
            # a definition that loads
            'made = family("A", "a", 1, 2)',
            'made = family("A", "a", 1, 2, third=3, fourth=4)',
            'made = family("A", "a", *[1, 2, 3, 4, 5][2:])',             # a spread row is rows()'s to check
            'made = listing("summary", "t1", "t2", "t3", "t4", "t5")',  # a list of tests, however long
            'b = Builder("Value a", "Value b", "Value c", "Value d", "Value e")\nmade = Availability()',
            'made = "{}{}{}{}{}".format\nmade = Availability()',         # no call: a reference only
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertIsInstance(load_definitions(self.write("Defs.py", text), Availability), Availability)

    def test_a_call_of_five_values_by_position_is_refused(self):
        cases = [
            # (definition, the text on the line refused, the call refused)
            ('made = family("A", "a", 1, 2, 3)', "made = family", "family(...) is given 5 values"),
            ('made = listing("s", "t")\nmore = family("A", "a", 1, 2, 3, 4)', "more = family",
             "family(...) is given 6 values"),
            # A method is not known before it runs: every positional value counts.
            ("class Made(Family):\n    def made(self):\n        return self.op(1, 2, 3, 4, 5)\n\n\n"
             "made = Made().made()", "return self.op", "self.op(...) is given 5 values"),
            ("made = Family().op(1, 2, 3, 4, 5)", "made = Family", "Family().op(...) is given 5 values"),
        ]
        for text, on_line, refused in cases:
            with self.subTest(text=text):
                path = self.write("Defs.py", text)
                line = 1 + [on_line in row for row in (HEAD + text).splitlines()].index(True)
                callee = refused.split("(...)")[0]
                with self.assertRaises(QytError) as caught:
                    load_definitions(path, Availability)
                self.assertEqual(str(caught.exception),
                                 f"{path}:{line}: {refused} by position; name those after the fourth, "
                                 f"{callee}(a, b, c, d, name=value, ...)")

    def test_an_imported_module_is_checked_too(self):
        helper = self.write("columns_helper.py", 'MADE = family("A", "a", 1, 2, 3)\n')
        path = self.write("Defs.py", 'import columns_helper\nmade = Availability()\n')
        with self.assertRaises(QytError) as caught:
            load_definitions(path, Availability)
        line = (HEAD + 'MADE = family').count("\n") + 1
        self.assertTrue(str(caught.exception).startswith(f"{helper}:{line}: family(...) is given 5 values"),
                        str(caught.exception))


if __name__ == "__main__":
    unittest.main()
