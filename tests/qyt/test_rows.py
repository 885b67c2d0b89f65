"""rows(): a family's table, by position up to four columns, by the names
of a header beyond."""

import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
from qyt.ops import QytError, rows


def family(cls, name, first=None, second=None, third=None, fourth="d"):
    return (cls, name, first, second, third, fourth)


class RowsTest(unittest.TestCase):
    def test_rows_are_made_by_position_or_by_the_header(self):
        cases = [
            # (arguments of rows, what the rows make)
            ((family, [("A", "a", 1, 2)]), [("A", "a", 1, 2, None, "d")]),
            ((family, ("cls", "name", "third", "second", "first"), [("A", "a", 3, 2, 1), ("B", "b")]),
             [("A", "a", 1, 2, 3, "d"), ("B", "b", None, None, None, "d")]),
        ]
        for args, made in cases:
            with self.subTest(args=args):
                self.assertEqual(rows(*args), made)

    def test_faulty_tables_are_refused(self):
        cases = [
            ((family, [("A", "a", 1, 2, 3)]),
             "a row of 5 columns needs a header naming them, rows(family, (\"column\", ...), table): "
             "('A', 'a', 1, 2, 3)"),
            ((family, ("cls", "name"), [("A", "a", 1)]),
             "rows(family, ...): a row of 3 values under 2 columns: ('A', 'a', 1)"),
            ((family, "cls name", [("A", "a")]),
             "rows(family, ...): the header is a tuple of column names, not 'cls name'"),
            ((family,), "rows(make, table) or rows(make, (column, ...), table)"),
        ]
        for args, message in cases:
            with self.subTest(message=message):
                with self.assertRaises(QytError) as caught:
                    rows(*args)
                self.assertEqual(str(caught.exception), message)

    def test_a_column_that_is_no_parameter_fails(self):
        with self.assertRaises(TypeError):
            rows(family, ("cls", "name", "fifth"), [("A", "a", 5)])


if __name__ == "__main__":
    unittest.main()
