"""The indented-text writer of the operation back end: qyt's shared writer
with scoped blocks and access specifiers."""

from ..emit import Writer as SharedWriter
from ..emit import quote  # noqa: F401


class Writer(SharedWriter):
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
