"""Generates the registration of every operation class of a dialect.

    qyt.py op-registration --defs A.py [--defs B.py]... --out OUT.cpp --function NAME
                           [--include HEADER]... [-I DIR]...
                           [--out-header-list FILE --header-path PATTERN]
                           [--out-inventory FILE]

Writes one function, `void NAME(::vexo::Dialect &)`, that registers the
classes of all the given subsystems in ascending byte-wise order of class
name. It declares the per-class registration functions of the subsystem
sources itself and includes only the given headers.

Before writing anything it checks what holds across subsystems: every
operation name and class name is defined once, and a checker number of one
kind has one description; a clash names both definitions.

With --out-header-list it writes the header that includes every
subsystem's generated header, PATTERN with "{subsystem}" replaced by the
subsystem's name, in the order of --defs. With --out-inventory it writes
the operation inventory (see inventory.py). Outputs are rewritten only when
their text changes.
"""

from ..emit import write_file
from .command import load_subsystem
from .emit_ops import generate_header_list, generate_registration
from .errors import QytError
from .inventory import check_checkers, check_unique_ops, generate_inventory


def add_arguments(parser):
    parser.add_argument("--defs", action="append", required=True, help="an operation definition file")
    parser.add_argument("--out", required=True, help="the source to write")
    parser.add_argument("--function", required=True, help="the name of the registration function")
    parser.add_argument("--include", action="append", default=[], help="a header the source includes")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[],
                        help="a folder of modules that definition files import")
    parser.add_argument("--out-header-list", help="the header that includes every generated header")
    parser.add_argument("--header-path", help='how it includes them: a pattern with "{subsystem}"')
    parser.add_argument("--out-inventory", help="the operation inventory to write")


def run(args):
    subsystems = [load_subsystem(path, args.include_dirs) for path in args.defs]
    if len({id(s.dialect) for s in subsystems}) != 1:
        raise QytError("op-registration: the subsystems belong to different dialects")
    if args.out_header_list and (not args.header_path or "{subsystem}" not in args.header_path):
        raise QytError('op-registration: --out-header-list needs --header-path with "{subsystem}"')
    check_unique_ops(subsystems)
    check_checkers(subsystems)
    dialect = subsystems[0].dialect
    includes = [i if i.startswith(("<", '"')) else f'"{i}"' for i in args.include]
    write_file(args.out, generate_registration(subsystems, dialect, args.function, includes))
    if args.out_header_list:
        paths = [args.header_path.replace("{subsystem}", s.name) for s in subsystems]
        write_file(args.out_header_list, generate_header_list(paths))
    if args.out_inventory:
        write_file(args.out_inventory, generate_inventory(subsystems, dialect))
