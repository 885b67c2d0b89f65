"""op-registration: the checks across subsystems, the registration source,
the header list and the operation inventory."""

import contextlib
import io
import os
import tempfile
import textwrap
import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
from qyt.main import main

DIALECT = """\
from qyt.ops import *

dialect = Dialect("t", "vexo::t", "TOps", version_enum="::vexo::t::Version",
                  capability_enum="::vexo::t::Capability", extension_enum="::vexo::t::Extension",
                  availability_namespace="::vexo::t", default_min_version="V_1_0",
                  default_max_version="V_1_6")
I32 = signless_integer(32).numbered(1)
"""

FIRST = """\
from qyt.ops import *
import common as C

subsystem = Subsystem("FirstOps", C.dialect)
define = subsystem.add


def unary(cls, name):
    return Op(cls, name, args=[operand("input", C.I32)], results=[result("output", C.I32)],
              format="$input attr-dict", traits=[AVAILABILITY])


for op in rows(unary, [
        ("AOp", "t.a"),
        ("BOp", "t.b"),
]):
    define(op)
"""


class RegistrationTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.write("common.py", DIALECT)
        self.write("FirstOps.py", FIRST)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(textwrap.dedent(text))
        return path

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_registration(self, *defs, extra=()):
        args = ["op-registration", "--out", self.path("Registration.cpp"), "--function", "registerAll",
                "--include", "Registration.h", "-I", self.folder.name]
        for name in defs:
            args += ["--defs", self.path(name)]
        stderr = io.StringIO()
        with contextlib.redirect_stderr(stderr):
            code = main(args + list(extra))
        return code, stderr.getvalue()

    def second(self, body, *, extra_imports=""):
        self.write("SecondOps.py", "from qyt.ops import *\nimport common as C\n" + extra_imports +
                   "subsystem = Subsystem(\"SecondOps\", C.dialect)\ndefine = subsystem.add\n" + body)

    def test_repeated_operation_name_names_both_rows(self):
        self.second('define(Op("OtherOp", "t.b", format="attr-dict"))\n')
        code, err = self.run_registration("FirstOps.py", "SecondOps.py")
        self.assertEqual(code, 1)
        self.assertIn(f"qyt op-registration: error: operation name 't.b' is defined twice: "
                      f"at {self.path('FirstOps.py')}:15 and at {self.path('SecondOps.py')}:5", err)
        self.assertFalse(os.path.exists(self.path("Registration.cpp")))

    def test_repeated_class_name_names_both_rows(self):
        self.second('define(Op("AOp", "t.c", format="attr-dict"))\n')
        code, err = self.run_registration("FirstOps.py", "SecondOps.py")
        self.assertEqual(code, 1)
        self.assertIn(f"class name 'AOp' is defined twice: at {self.path('FirstOps.py')}:14 "
                      f"and at {self.path('SecondOps.py')}:5", err)

    def test_repetition_within_one_subsystem_is_refused_too(self):
        self.write("FirstOps.py", FIRST.replace('("BOp", "t.b")', '("BOp", "t.a")'))
        code, err = self.run_registration("FirstOps.py")
        self.assertEqual(code, 1)
        self.assertIn(f"operation name 't.a' is defined twice: at {self.path('FirstOps.py')}:14 "
                      f"and at {self.path('FirstOps.py')}:15", err)

    def test_checker_number_with_two_descriptions_names_both_checkers(self):
        for kind, constraint, use in (
                ("type", "Other = signless_integer(8).numbered(1)",
                 'define(Op("COp", "t.c", args=[operand("x", Other)], format="$x attr-dict"))'),
                ("attribute", "Named = string_attr().numbered(3)\nOther = flat_symbol_ref_attr().numbered(3)",
                 'define(Op("COp", "t.c", args=[attr("x", Named)], format="$x attr-dict"))\n'
                 'define(Op("DOp", "t.d", args=[attr("y", Other)], format="$y attr-dict"))')):
            with self.subTest(kind=kind):
                self.second(constraint + "\n" + use + "\n")
                code, err = self.run_registration("FirstOps.py", "SecondOps.py")
                self.assertEqual(code, 1)
                if kind == "type":
                    self.assertIn("type checker 1 has two descriptions: 'Int32' "
                                  f"({self.path('common.py')}:7) and 'Int8' "
                                  f"({self.path('SecondOps.py')}:5)", err)
                else:
                    self.assertIn(f"attribute checker 3 has two descriptions: 'string attribute' "
                                  f"({self.path('SecondOps.py')}:5) and 'flat symbol reference attribute' "
                                  f"({self.path('SecondOps.py')}:6)", err)

    def test_one_checker_shared_by_subsystems_is_accepted(self):
        self.second('define(Op("COp", "t.c", args=[operand("x", C.I32)], format="$x attr-dict"))\n')
        code, err = self.run_registration("FirstOps.py", "SecondOps.py")
        self.assertEqual((code, err), (0, ""))

    def test_outputs(self):
        self.second('define(Op("COp", "t.c", args=[operand("x", C.I32)], format="$x attr-dict", '
                    'hand=["verify"], availability=Availability(min_version="V_1_3", '
                    'capabilities=[["Shader", "Kernel"]], extensions=[["SPV_a"]])))\n')
        code, err = self.run_registration(
            "SecondOps.py", "FirstOps.py",
            extra=["--out-header-list", self.path("Headers.h.inc"), "--header-path", "t/{subsystem}.h.inc",
                   "--out-inventory", self.path("ops.inventory")])
        self.assertEqual((code, err), (0, ""))
        with open(self.path("Registration.cpp"), encoding="utf-8") as f:
            source = f.read()
        # Declares the per-class functions itself: no class header is included,
        # only the framework's declaration of the lazy table.
        self.assertEqual([line for line in source.splitlines() if line.startswith("#include")],
                         ['#include "Registration.h"', '#include "vexo/IR/OperationSupport.h"'])
        self.assertIn("namespace detail {\nvoid registerAOp(::vexo::Dialect &dialect);\n"
                      "void registerBOp(::vexo::Dialect &dialect);\nvoid registerCOp(::vexo::Dialect &dialect);\n"
                      "} // namespace detail", source)
        # One constant table by operation name, handed over whole at load.
        self.assertIn('::LazyEntry kOperations[] = {\n    {"t.a", &detail::registerAOp},\n'
                      '    {"t.b", &detail::registerBOp},\n    {"t.c", &detail::registerCOp},\n};', source)
        self.assertIn("void registerAll(::vexo::Dialect &dialect) {\n"
                      "  ::vexo::RegisteredOperationName::insertLazily(kOperations, dialect);\n}", source)
        with open(self.path("Headers.h.inc"), encoding="utf-8") as f:
            self.assertEqual([line for line in f.read().splitlines() if line.startswith("#include")],
                             ['#include "t/SecondOps.h.inc"', '#include "t/FirstOps.h.inc"'])
        with open(self.path("ops.inventory"), encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines() if not line.startswith("#")]
        interfaces = ""  # the test dialect names no availability interfaces
        self.assertEqual(lines, [
            "t.a | AOp | traits: ZeroRegions, OneResult, OneTypedResult<vexo::Type>, ZeroSuccessors, OneOperand, "
            f"OpInvariants{interfaces} | effects: - | versions: v1.0..v1.6 | capabilities: - | extensions: - "
            "| infer: - | hand: - | checkers: input t1, output t1",
            "t.b | BOp | traits: ZeroRegions, OneResult, OneTypedResult<vexo::Type>, ZeroSuccessors, OneOperand, "
            "OpInvariants | effects: - | versions: v1.0..v1.6 | capabilities: - | extensions: - "
            "| infer: - | hand: - | checkers: input t1, output t1",
            "t.c | COp | traits: ZeroRegions, ZeroResults, ZeroSuccessors, OneOperand, OpInvariants "
            "| effects: - | versions: v1.3..v1.6 | capabilities: Shader or Kernel | extensions: SPV_a "
            "| infer: - | hand: verify | checkers: x t1",
        ])

    def test_hand_column_names_the_file_of_each_member(self):
        # A module of its own: the tests share one process, which keeps `common` once imported.
        self.write("hooks_common.py", DIALECT.replace(
            'default_max_version="V_1_6")', 'default_max_version="V_1_6", hook_sources={"fold": "t/Folds.cpp"})'))
        self.write("SecondOps.py", """\
            from qyt.ops import *
            import hooks_common as C

            subsystem = Subsystem("SecondOps", C.dialect, hand_source="ops/SecondOps.cpp")
            define = subsystem.add
            define(Op("COp", "t.c", args=[operand("x", C.I32)], format="$x attr-dict", hand=["verify", "fold"]))
            define(Op("DOp", "t.d", args=[operand("x", C.I32)], format="$x attr-dict", hand=["fold"],
                      verify=shared("verifyD"), hand_source="ops/Elsewhere.cpp"))
            define(Op("EOp", "t.e", args=[operand("x", C.I32)], format="$x attr-dict"))
            """)
        self.write("ThirdOps.py", """\
            from qyt.ops import *
            import hooks_common as C

            subsystem = Subsystem("ThirdOps", C.dialect)
            subsystem.add(Op("FOp", "t.f", args=[operand("x", C.I32)], format="$x attr-dict", hand=["verify"]))
            """)
        code, err = self.run_registration("SecondOps.py", "ThirdOps.py",
                                          extra=["--out-inventory", self.path("ops.inventory")])
        self.assertEqual((code, err), (0, ""))
        with open(self.path("ops.inventory"), encoding="utf-8") as f:
            hand = {line.split(" | ")[0]: next(field for field in line.split(" | ") if field.startswith("hand: "))
                    for line in f.read().splitlines() if not line.startswith("#")}
        self.assertEqual(hand, {
            # The dialect's file for the hook, the subsystem's for the rest.
            "t.c": "hand: fold (t/Folds.cpp); verify (ops/SecondOps.cpp)",
            # The operation's own file for what it writes or shares.
            "t.d": "hand: fold (t/Folds.cpp); verify=verifyD (ops/Elsewhere.cpp)",
            "t.e": "hand: -",
            # No file named: the members alone.
            "t.f": "hand: verify",
        })


if __name__ == "__main__":
    unittest.main()
