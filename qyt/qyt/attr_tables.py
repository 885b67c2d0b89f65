"""What the attribute back ends share: reading their blank-separated tables,
the frame of the header and the source they write and of each class in it,
and the command that loads a definition file and writes a header and a
source from it."""

import os
import re

from .emit import Writer, generated_banner, quote, write_file
from .errors import QytError
from .loader import load_definitions

IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


def table_rows(text, columns, where):
    """The rows of `text` as lists of `len(columns)` words; lines that are
    empty or start with "#" are skipped. A row of another width is refused
    as "<where> line N: expected the ... columns ..."."""
    rows = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if len(words) != len(columns):
            raise QytError(f"{where} line {number}: expected the {len(columns)} columns "
                           f"{', '.join(columns)}, got '{line}'")
        rows.append(words)
    return rows


# --- C++ -------------------------------------------------------------------------


def write_header(defs, source_name, about, storages, write_class, list_about, list_name, after=None):
    """The header of the classes of `defs`: the storage declarations
    (`storages`, in namespace detail), each class through `write_class`,
    the list `list_name` of all classes and their type identities; `after`
    writes what follows the namespace."""
    w = Writer()
    for line in generated_banner(source_name):
        w.line(line)
    w.line(about)
    w.line()
    w.line(f"namespace {defs.namespace} {{")
    w.line()
    w.line("namespace detail {")
    for line in storages:
        w.line(line)
    w.line("} // namespace detail")
    w.line()
    for attr in defs.attrs:
        write_class(w, defs, attr)
    w.line(list_about)
    w.line(f"using {list_name} = AttributeClassList<")
    for index, attr in enumerate(defs.attrs):
        w.line(f"    {attr.cls}{'>;' if index + 1 == len(defs.attrs) else ','}")
    w.line()
    w.line(f"}} // namespace {defs.namespace}")
    if after is not None:
        after(w)
    w.line()
    write_type_ids(w, defs, "VEXO_DECLARE_EXPLICIT_TYPE_ID")
    return w.text()


def write_type_ids(w, defs, macro):
    for attr in defs.attrs:
        w.line(f"{macro}({defs.namespace}::{attr.cls})")


def open_source(source_name, header_include):
    """A writer holding the first lines of a source: the banner and the
    include of its header."""
    w = Writer()
    for line in generated_banner(source_name):
        w.line(line)
    w.line(f"#include {quote(header_include)}")
    w.line()
    return w


def open_class(w, defs, attr, about, aliases=()):
    """The head of an attribute class over its storage: `about` as its
    comment, the base, `aliases`, its registered name and its mnemonic."""
    cls = attr.cls
    w.line(about)
    w.line(f"class {cls} : public ::vexo::Attribute::AttrBase<{cls}, ::vexo::Attribute, detail::{cls}Storage> {{")
    w.line("public:")
    w.depth += 1
    w.line("using Base::Base;")
    for line in aliases:
        w.line(line)
    w.line(f"static constexpr ::tarn::StringLiteral name = {quote(defs.dialect + '.' + attr.mnemonic)};")
    w.line(f"static constexpr ::tarn::StringLiteral mnemonic = {quote(attr.mnemonic)};")
    w.line()


def close_class(w, syntax_about):
    """The syntax members, after `syntax_about` as their comment, and the end
    of the class."""
    w.line(syntax_about)
    w.line("static ::vexo::Attribute parse(::vexo::AsmParser &parser, ::vexo::Type type);")
    w.line("void print(::vexo::AsmPrinter &printer) const;")
    w.line("// The full form, which the member above would otherwise hide.")
    w.line("using ::vexo::Attribute::print;")
    w.close("};")
    w.line()


# --- command ---------------------------------------------------------------------


def add_arguments(parser, defs_help):
    parser.add_argument("--defs", required=True, help=defs_help)
    parser.add_argument("--out-header", required=True, help="the class declarations to write")
    parser.add_argument("--out-source", required=True, help="the members to write")
    parser.add_argument("--header-include", help="the header that the source includes "
                        "(default: the output header's file name)")


def run(args, kind, empty_message, generate_header, generate_source):
    """Loads the one `kind` object of the definition file, refuses it with
    `empty_message` when it defines no class, and writes both outputs."""
    defs = load_definitions(args.defs, kind)
    if not defs.attrs:
        raise QytError(f"{args.defs}: {empty_message}")
    source_name = os.path.basename(args.defs)
    header_include = args.header_include or os.path.basename(args.out_header)
    write_file(args.out_header, generate_header(defs, source_name))
    write_file(args.out_source, generate_source(defs, source_name, header_include))
