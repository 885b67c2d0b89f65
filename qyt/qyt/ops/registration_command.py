"""Generates the registration of every operation class of a dialect.

    qyt.py op-registration --defs A.py [--defs B.py]... --out OUT.cpp --function NAME
                           [--include HEADER]... [-I DIR]...

Writes one function, `void NAME(::vexo::Dialect &)`, that registers the
classes of all the given subsystems in ascending byte-wise order of class
name.
"""

from .command import load_subsystem, write_if_changed
from .emit_ops import generate_registration
from .errors import QytError


def add_arguments(parser):
    parser.add_argument("--defs", action="append", required=True, help="an operation definition file")
    parser.add_argument("--out", required=True, help="the source to write")
    parser.add_argument("--function", required=True, help="the name of the registration function")
    parser.add_argument("--include", action="append", default=[], help="a header the source includes")
    parser.add_argument("-I", dest="include_dirs", action="append", default=[],
                        help="a folder of modules that definition files import")


def run(args):
    subsystems = [load_subsystem(path, args.include_dirs) for path in args.defs]
    if len({id(s.dialect) for s in subsystems}) != 1:
        raise QytError("op-registration: the subsystems belong to different dialects")
    includes = [i if i.startswith(("<", '"')) else f'"{i}"' for i in args.include]
    text = generate_registration(subsystems, subsystems[0].dialect, args.function, includes)
    write_if_changed(args.out, text)
