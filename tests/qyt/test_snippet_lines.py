"""The C++ text of a definition stands in the generated files under `#line`
directives: the compiler's line of each snippet is the definition's line,
and every other line keeps its own."""

import os
import re
import tempfile
import unittest

import qyt_test_support  # noqa: F401  (puts qyt on the path)
import snippet_defs
from qyt.ops import emit_ops
from qyt.ops.command import load_subsystem

DIRECTIVE = re.compile(r'#line (\d+) "(.*)"$')


def presumed_lines(text, path):
    """(file, line) of each line of `text` as the compiler numbers it."""
    out = []
    current_file, current_line = path, 1
    for line in text.split("\n"):
        match = DIRECTIVE.match(line)
        out.append((current_file, current_line))
        if match:
            current_file, current_line = match[2], int(match[1])
        else:
            current_line += 1
    return out


class SnippetLineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.defs_text = snippet_defs.definitions()
        cls.defs, cls.header_path, cls.source_path = snippet_defs.generate(cls.folder.name, cls.defs_text)
        with open(cls.header_path, encoding="utf-8") as f:
            cls.header = f.read()
        with open(cls.source_path, encoding="utf-8") as f:
            cls.source = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def located(self, text, path, generated):
        """Each generated line that holds `generated`, with where the compiler places it."""
        lines = text.split("\n")
        places = presumed_lines(text, path)
        found = [places[i] for i, line in enumerate(lines) if generated in line]
        self.assertTrue(found, f"{generated!r} is not generated")
        return found

    def test_each_snippet_is_placed_on_its_definition_line(self):
        def_line = lambda needle: (self.defs, snippet_defs.line_of(self.defs_text, needle))  # noqa: E731
        cases = [
            # (generated file, generated text, where the definition wrote it)
            ("source", "static_cast<bool>(op)", def_line("NOT_EMPTY = ")),       # a constant, through a helper
            ("source", "(op != nullptr)", def_line('Predicate(f"{cls} holds"')),  # composed text: the call
            ("source", "elementDerivedType = ::tarn::cast", def_line("getElementType()")),  # a type_from transform
            ("source", "IntegerType::get(context, 1)", def_line("IntegerType::get(context, 1)")),
            # the dialect's rule, in the inference and in the check of the result types
            ("source", "inferred = ::vexo::getElementTypeOrSelf(operands[0]", def_line("::vexo::getElementTypeOrSelf(")),
            ("source", "== ::vexo::getElementTypeOrSelf(op->getOperand(0)", def_line("::vexo::getElementTypeOrSelf(")),
            ("source", "return ::tarn::success();", None),                         # see below
            ("header", "int firstHelper();", def_line("int firstHelper();")),      # text begins after the \
            ("header", "int secondHelper();", def_line("int secondHelper();")),    # and goes on line by line
            ("header", "int thirdHelper();", None),                                # the same text twice
        ]
        for kind, generated, expected in cases:
            with self.subTest(generated=generated):
                text, path = (self.header, self.header_path) if kind == "header" else (self.source, self.source_path)
                found = self.located(text, path, generated)
                if generated == "return ::tarn::success();":
                    # The inline inference's last line comes from the
                    # definition; the verifiers' own ones stay generated.
                    self.assertIn(def_line('"return ::tarn::success();")'), found)
                    self.assertIn(path, {file for file, _ in found})
                elif expected is None:
                    # Each call of the helper is placed on the text it was given.
                    calls = [number for number, line in enumerate(self.defs_text.splitlines(), start=1)
                             if "int thirdHelper();" in line]
                    self.assertEqual(len(calls), 2)
                    self.assertEqual(sorted(found), [(self.defs, number) for number in calls])
                else:
                    self.assertEqual(set(found), {expected})

    def test_generated_lines_keep_their_own_numbers(self):
        for text, path in ((self.header, self.header_path), (self.source, self.source_path)):
            lines = text.split("\n")
            places = presumed_lines(text, path)
            own = [(i + 1, places[i][1]) for i, line in enumerate(lines)
                   if places[i][0] == path and not line.startswith("#line")]
            self.assertGreater(len(own), 100)
            self.assertEqual([number for number, _ in own], [presumed for _, presumed in own])
        # The line after a predicate is the generated file's again.
        found = self.located(self.source, self.source_path, "failed to verify that the inputs are given")
        self.assertEqual({file for file, _ in found}, {self.source_path})

    def test_relative_to_a_root_the_directives_name_the_same_files(self):
        # Generated in another folder with the tree's root given, the text
        # differs from the absolute one only in how the directives name the
        # files, and each name opens from the root.
        with tempfile.TemporaryDirectory() as root:
            _, header_path, source_path = snippet_defs.generate(root, self.defs_text, relative=True)
            for path, absolute in ((header_path, self.header), (source_path, self.source)):
                with open(path, encoding="utf-8") as f:
                    relative = f.read()
                names = {match[2] for match in map(DIRECTIVE.match, relative.split("\n")) if match}
                self.assertEqual(names, {"SnippetOps.py", os.path.join("build", os.path.basename(path))})
                for name in names:
                    self.assertTrue(os.path.isfile(os.path.join(root, name)), name)
                self.assertNotIn(root, relative)
                name = os.path.basename(path)
                expected = absolute.replace(f'"{self.defs}"', '"SnippetOps.py"')
                expected = expected.replace(f'"{os.path.join(self.folder.name, name)}"', f'"build/{name}"')
                self.assertEqual(relative, expected)

    def test_without_an_output_path_the_text_has_no_directives(self):
        subsystem = load_subsystem(self.defs, [snippet_defs.DEFS_DIR])
        plain = emit_ops.generate_source(subsystem, "SnippetOps.py", "SnippetOps.h")
        self.assertNotIn("#line", plain)
        framed = [line for line in self.source.split("\n") if not line.startswith("#line ")]
        self.assertEqual(plain.split("\n"), framed)
        self.assertEqual(os.path.basename(self.source_path), "SnippetOps.cpp")


if __name__ == "__main__":
    unittest.main()
