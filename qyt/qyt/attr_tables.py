"""What the attribute back ends share: reading their blank-separated tables
and the command that loads a definition file and writes a header and a
source from it."""

import os
import re

from .emit import write_file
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
