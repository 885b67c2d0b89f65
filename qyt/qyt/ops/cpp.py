"""The indented-text writer of the operation back end: qyt's shared writer
with scoped blocks and access specifiers."""

import contextlib
import os

from ..emit import Writer as SharedWriter
from ..emit import quote


# Stands for the directive that returns the compiler to the generated file
# after a definition's text, until the file's lines are known.
_BACK_TO_OUTPUT = "#line <back>"


class Writer(SharedWriter):
    """With `out_path`, the C++ text of a definition (`from_definition`) is
    framed by `#line` directives: the compiler names the definition's file
    and line for an error in it, and the generated file's own lines after it.
    With `line_root`, the directives name both files relative to that folder
    (the source tree), so that the text does not depend on where the tree
    is checked out."""

    def __init__(self, indent="  ", out_path=None, line_root=None):
        super().__init__(indent)
        self.out_path = out_path
        self.line_root = line_root

    def _named(self, path):
        """How a `#line` directive names the file at `path`."""
        return os.path.relpath(os.path.abspath(path), self.line_root) if self.line_root else path

    @contextlib.contextmanager
    def from_definition(self, site):
        """The lines written inside come from the definition at `site` (a
        `Site`, or None for text that qyt composes itself)."""
        framed = self.out_path is not None and site is not None
        if framed:
            self.lines.append(f"#line {site.line} {quote(self._named(site.path))}")
        yield self
        if framed:
            self.lines.append(_BACK_TO_OUTPUT)

    def text(self):
        text = super().text()
        if self.out_path is None or _BACK_TO_OUTPUT not in text:
            return text
        lines = text.split("\n")
        back = f"#line {{}} {quote(self._named(self.out_path))}"
        return "\n".join(back.format(number + 1) if line == _BACK_TO_OUTPUT else line
                         for number, line in enumerate(lines, start=1))

    def open(self, head):
        self.line(head + " {" if head else "{")
        self.depth += 1

    def close(self, tail=""):
        super().close("}" + tail)

    def access(self, specifier):
        """An access specifier, one level out from the members it introduces."""
        self.lines.append(self.indent * max(self.depth - 1, 0) + specifier + ":")

    def lines_of(self, text):
        for line in text.splitlines():
            self.line(line.rstrip())

    class _Block:
        def __init__(self, writer, head, tail):
            self.writer, self.head, self.tail = writer, head, tail

        def __enter__(self):
            self.writer.open(self.head)
            return self.writer

        def __exit__(self, *exc):
            self.writer.close(self.tail)
            return False

    def block(self, head, tail=""):
        return Writer._Block(self, head, tail)
