"""The command line: one sub-command per back end."""

import argparse
import sys

from . import enum_attrs, enums_command, param_attrs
from .errors import QytError
from .ops import command as ops_command
from .ops import registration_command as op_registration_command

# Each back end adds its sub-command here: name -> module with
# `add_arguments(parser)` and `run(args)`.
COMMANDS = {
    "enums": enums_command,
    "enum-attrs": enum_attrs,
    "param-attrs": param_attrs,
    "ops": ops_command,
    "op-registration": op_registration_command,
}


def main(argv=None):
    parser = argparse.ArgumentParser(prog="qyt", description="Generates C++ from declarative definitions.")
    commands = parser.add_subparsers(dest="command", required=True)
    for name, module in COMMANDS.items():
        module.add_arguments(commands.add_parser(name, help=module.__doc__.strip().splitlines()[0]))
    args = parser.parse_args(argv)
    try:
        COMMANDS[args.command].run(args)
    except QytError as error:
        print(f"qyt {args.command}: error: {error}", file=sys.stderr)
        return 1
    return 0
