"""The availability check against the SPIR-V grammar: how operation names
find their instructions (core, vendor suffixes, the extended instruction
sets) and what counts as a difference."""

import importlib.util
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "check-grammar-availability.py")
spec = importlib.util.spec_from_file_location("grammar_check", SCRIPT)
check = importlib.util.module_from_spec(spec)
sys.modules["grammar_check"] = check
spec.loader.exec_module(check)

from qyt.ops import Availability, Dialect  # noqa: E402  (the script put qyt on the path)

DIALECT = Dialect("spirv", "vexo::spirv", "SPIRVOps", version_enum="::vexo::spirv::Version",
                  default_min_version="V_1_0", default_max_version="V_1_6")
TABLES = {
    "core": {"OpIAdd": {"opname": "OpIAdd"},
             "OpAssumeTrueKHR": {"opname": "OpAssumeTrueKHR", "version": "None",
                                 "capabilities": ["ExpectAssumeKHR"], "extensions": ["SPV_KHR_expect_assume"]},
             "OpOld": {"opname": "OpOld", "version": "1.1", "lastVersion": "1.3",
                       "capabilities": ["Shader", "Kernel"]}},
    "GL": {"FAbs": {"opname": "FAbs"}},
    "CL": {"exp": {"opname": "exp"}},
}


class FakeOp:
    def __init__(self, name, availability):
        self.name = name
        self.availability = availability


class GrammarCheckTest(unittest.TestCase):
    def test_operation_names_find_their_instructions(self):
        for name, opname in (("spirv.IAdd", "OpIAdd"), ("spirv.KHR.AssumeTrue", "OpAssumeTrueKHR"),
                             ("spirv.GL.FAbs", "FAbs"), ("spirv.CL.exp", "exp")):
            with self.subTest(name=name):
                self.assertEqual(check.grammar_entry(TABLES, name)["opname"], opname)
        for name in ("spirv.vexo.loop", "spirv.module", "spirv.GL.Missing", "spirv.ARM.Graph"):
            with self.subTest(name=name):
                self.assertIsNone(check.grammar_entry(TABLES, name))
        self.assertIsNone(check.grammar_entry({"core": {}}, "spirv.GL.FAbs"))

    def test_differences(self):
        same = FakeOp("spirv.KHR.AssumeTrue", Availability(capabilities=[["ExpectAssumeKHR"]],
                                                           extensions=[["SPV_KHR_expect_assume"]]))
        self.assertEqual(check.differences(same, TABLES["core"]["OpAssumeTrueKHR"], DIALECT), {})
        # Alternatives compare as sets; the versions come from version and lastVersion.
        old = FakeOp("spirv.Old", Availability(min_version="V_1_1", max_version="V_1_3",
                                               capabilities=[["Kernel", "Shader"]]))
        self.assertEqual(check.differences(old, TABLES["core"]["OpOld"], DIALECT), {})
        wrong = FakeOp("spirv.Old", Availability(capabilities=[["Shader"]], extensions=[["SPV_a"]]))
        self.assertEqual(check.differences(wrong, TABLES["core"]["OpOld"], DIALECT), {
            "min_version": "V_1_0 here, V_1_1 in the grammar",
            "max_version": "V_1_6 here, V_1_3 in the grammar",
            "capabilities": "Shader here, Kernel or Shader in the grammar",
            "extensions": "SPV_a here, none in the grammar",
        })


if __name__ == "__main__":
    unittest.main()
