"""Generates the operation classes of one subsystem from its definitions.

    qyt.py ops --defs DEFS.py --out-header OUT.h --out-source OUT.cpp
               [--header-include PATH] [-I DIR]... [--line-root ROOT]

DEFS.py makes one `Subsystem`; PATH is how the source includes the header
(default: its file name). A definition file may import modules that sit
beside it or in a -I folder. With ROOT, the `#line` directives name files
relative to it (the source tree) instead of by their absolute paths. Outputs are rewritten only when their text
changes, so unchanged generated code does not rebuild.
"""

import os
import sys

from ..emit import write_file
from ..loader import load_definitions
from .emit_ops import generate_header, generate_source
from .errors import QytError
from .model import Subsystem


def load_subsystem(path, include_dirs=()):
    for folder in [os.path.dirname(os.path.abspath(path))] + [os.path.abspath(d) for d in include_dirs]:
        if folder not in sys.path:
            sys.path.insert(0, folder)
    subsystem = load_definitions(path, Subsystem)
    subsystem.path = path
    return subsystem


def add_arguments(parser):
    parser.add_argument("--defs", required=True, help="the operation definition file (Python)")
    parser.add_argument("--out-header", required=True, help="the class declarations to write")
    parser.add_argument("--out-source", required=True, help="the members to write")
    parser.add_argument("--header-include", help="how the source includes the header")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[],
                        help="a folder of modules that definition files import")
    parser.add_argument("--line-root", help="the folder that #line directives name files relative to")


def run(args):
    subsystem = load_subsystem(args.defs, args.include_dirs)
    source_name = os.path.basename(args.defs)
    try:
        header = generate_header(subsystem, source_name, args.out_header, args.line_root)
        source = generate_source(subsystem, source_name, args.header_include or os.path.basename(args.out_header),
                                 args.out_source, args.line_root)
    except QytError as error:
        raise QytError(f"{args.defs}: {error}") from None
    write_file(args.out_header, header)
    write_file(args.out_source, source)
