"""The enum attribute back end: the enumerations that operation syntax
stores under their class's mnemonic."""

import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
from qyt.enum_attrs import EnumAttrDefinitions, generate_header
from qyt.enums import Definitions
from qyt.errors import QytError


def make_attrs():
    enums = Definitions(namespace="vexo::t")
    enums.plain_enum("Mode", "Fast 0, Slow 1")
    enums.bit_enum("Flags", "A 0x1, B 0x2", mask=0x3)
    attrs = EnumAttrDefinitions(enums, dialect="t")
    attrs.table("""
        ModeAttr   Mode   plain  mode_kind  T_ModeAttr
        FlagsAttr  Flags  bit    flags      T_FlagsAttr
    """)
    return attrs


class OpSyntaxNameTest(unittest.TestCase):
    def test_each_named_enumeration_gets_its_mnemonic(self):
        attrs = make_attrs()
        attrs.op_syntax_names("Mode")
        header = generate_header(attrs, "Defs.py")
        self.assertIn("template <> struct DefaultAttributeName<Mode> {\n"
                      "  static constexpr ::tarn::StringLiteral value = \"mode_kind\";\n"
                      "};\n", header)
        self.assertNotIn("DefaultAttributeName<Flags>", header)

    def test_no_names_no_specialisations(self):
        self.assertNotIn("DefaultAttributeName", generate_header(make_attrs(), "Defs.py"))

    def test_refused_names(self):
        for text, message in (("Speed", "op_syntax_names: 'Speed' has no row in the table"),
                              ("Mode Mode", "op_syntax_names: 'Mode' is named twice")):
            with self.subTest(text=text):
                with self.assertRaises(QytError) as caught:
                    make_attrs().op_syntax_names(text)
                self.assertEqual(str(caught.exception), message)


if __name__ == "__main__":
    unittest.main()
