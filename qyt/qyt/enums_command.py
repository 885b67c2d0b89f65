"""Generates enumeration declarations and tables from enum definitions."""

import os

from .emit import write_file
from .enums import Definitions
from .errors import QytError
from .enums_cpp import generate
from .loader import load_definitions


def add_arguments(parser):
    parser.add_argument("--defs", required=True, help="the enumeration definition file (Python)")
    parser.add_argument("--out-header", required=True, help="the declarations to write")
    parser.add_argument("--out-source", required=True, help="the tables and functions to write")
    parser.add_argument("--header-include", help="how the source includes the header "
                        "(default: the header's file name)")


def run(args):
    defs = load_definitions(args.defs, Definitions)
    try:
        resolved = defs.resolve()
    except QytError as error:
        raise QytError(f"{args.defs}: {error}") from None
    header_include = args.header_include or os.path.basename(args.out_header)
    header, source = generate(resolved, args.defs, header_include)
    write_file(args.out_header, header)
    write_file(args.out_source, source)
