"""The parameter-struct attribute back end: which tables it refuses, and the
reading and printing decisions it writes for each form."""

import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
from qyt.errors import QytError
from qyt.param_attrs import ALL_OPTIONAL, ALL_REQUIRED, ParamAttrDefinitions, generate_header, generate_source


def definitions():
    return ParamAttrDefinitions(dialect="t", namespace="vexo::t", display_name="T")


def optional_limits(defs):
    defs.attr("LimitsAttr", mnemonic="limits", definition_name="T_LimitsAttr", form=ALL_OPTIONAL, params="""
        # parameter  kind          declared type       default
        size         i32           int                 16
        shape        ArrayAttr     ArrayAttr           i32[4,-2]
        lanes        optional_i32  std::optional<int>  -
    """)


def required_pair(defs):
    defs.attr("PairAttr", mnemonic="pair", definition_name="T_PairAttr", form=ALL_REQUIRED, params="""
        flag   bool             bool          -
        mode   enum:Mode        vexo::t::Mode -
    """)


class TableCheckTest(unittest.TestCase):
    def assert_refused(self, fragment, form, params, mnemonic="m"):
        defs = definitions()
        optional_limits(defs)
        with self.assertRaises(QytError) as raised:
            defs.attr("OtherAttr", mnemonic=mnemonic, definition_name="T_OtherAttr", form=form, params=params)
        self.assertIn(fragment, str(raised.exception))

    def test_refuses_what_it_cannot_generate(self):
        self.assert_refused("unknown kind 'i33'", ALL_OPTIONAL, "x i33 int 0")
        self.assert_refused("an all-required class has no defaults", ALL_REQUIRED, "x i32 int 3")
        self.assert_refused("this kind needs a default", ALL_OPTIONAL, "x i32 int -")
        self.assert_refused("'[1]' is no default of this kind", ALL_OPTIONAL, "x ArrayAttr ArrayAttr [1]")
        self.assert_refused("the name is given twice", ALL_OPTIONAL, "x i32 int 0\nx i32 int 1")
        self.assert_refused("expected the 4 columns", ALL_OPTIONAL, "x i32 int")
        self.assert_refused("lower-case snake_case", ALL_OPTIONAL, "Size i32 int 0")
        self.assert_refused("the mnemonic 'limits' is taken by LimitsAttr", ALL_OPTIONAL, "x i32 int 0",
                            mnemonic="limits")
        self.assert_refused("the class has no parameters", ALL_OPTIONAL, "# nothing")


class GeneratedTextTest(unittest.TestCase):
    def setUp(self):
        defs = definitions()
        optional_limits(defs)
        required_pair(defs)
        self.header = generate_header(defs, "T.py")
        self.source = generate_source(defs, "T.py", "T.h")

    def test_defaults_are_what_the_reader_starts_from_and_the_printer_leaves_out(self):
        self.assertIn("int32_t size = 16;", self.source)
        self.assertIn("::vexo::ArrayAttr shape = builder.getI32ArrayAttr({4, -2});", self.source)
        self.assertIn('out.fieldUnless("size", getSize(), 16);', self.source)
        self.assertIn('out.fieldUnless("shape", getShape(), builder.getI32ArrayAttr({4, -2}));', self.source)
        self.assertIn('out.fieldIfSet("lanes", getLanes());', self.source)
        self.assertIn("readStruct(parser, kLimitsAttrNames, /*allRequired=*/false, readValue)", self.source)

    def test_required_parameters_are_always_printed(self):
        self.assertIn('out.field("flag", getFlag());', self.source)
        self.assertIn('out.field("mode", getMode());', self.source)
        self.assertIn("readStruct(parser, kPairAttrNames, /*allRequired=*/true, readValue)", self.source)

    def test_failure_messages_name_the_declared_type(self):
        self.assertIn('"failed to parse T_LimitsAttr parameter \'lanes\' which is to be a `std::optional<int>`"',
                      self.source)
        self.assertIn('"failed to parse T_PairAttr parameter \'mode\' which is to be a `vexo::t::Mode`"', self.source)

    def test_enum_fields_get_a_field_reader_and_classes_their_list(self):
        self.assertIn("template <> struct FieldParser<::vexo::t::Mode, ::vexo::t::Mode>", self.header)
        self.assertIn('return parseEnumField<::vexo::t::Mode>(parser, "T");', self.source)
        self.assertIn("using ParamAttributeClasses = AttributeClassList<\n    LimitsAttr,\n    PairAttr>;", self.header)
        self.assertIn('static constexpr ::tarn::StringLiteral name = "t.limits";', self.header)
        self.assertIn("VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::t::PairAttr)", self.source)


if __name__ == "__main__":
    unittest.main()
