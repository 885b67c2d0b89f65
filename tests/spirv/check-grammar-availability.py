#!/usr/bin/env python3
"""Compares each operation's own availability with the SPIR-V grammar.

    check-grammar-availability.py --grammar-dir DIR --differences FILE [-I DIR]... DEFS.py...

The grammar (JSON of the instruction sets, reference data only) gives per
instruction its capabilities (any one of them), its extensions (any one of
them), the first core version ("version"; "None" for an instruction only
reachable through an extension, which this check reads as the dialect's
first version) and the last one ("lastVersion"). An operation "spirv.X" is
the core instruction "OpX", "spirv.<VENDOR>.X" is "OpX<VENDOR>",
"spirv.GL.X" is "X" of GLSL.std.450 and "spirv.CL.x" is "x" of OpenCL.std
(whose instructions need the capability of their set, Shader or Kernel).
The operation's own requirements are compared as sets of alternatives;
requirements that a required enum attribute adds are not the
instruction's and are left out.

Every difference must be listed in FILE, one a line:
    <operation> | <field> | <reason>
(field: min_version, max_version, capabilities or extensions); a listed
difference that no longer differs fails too. Operations without a grammar
entry (the dialect's own structural operations, or instructions newer than
the grammar) are printed, not failed.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "qyt"))

from qyt.ops.command import load_subsystem  # noqa: E402

VENDORS = ("KHR", "EXT", "INTEL", "NV", "AMD", "ARM", "QCOM")
SETS = {"GL": "extinst.glsl.std.450.grammar.json", "CL": "extinst.opencl.std.100.grammar.json"}
# An extended instruction set's grammar gives its instructions no
# capabilities: importing the set needs the one its environment implies
# (GLSL.std.450 is for shaders, OpenCL.std for kernels), which is what an
# instruction without capabilities of its own is compared with.
SET_CAPABILITIES = {"GL": ["Shader"], "CL": ["Kernel"]}


def load_grammar(folder):
    tables = {}
    with open(os.path.join(folder, "spirv.core.grammar.json"), encoding="utf-8") as f:
        tables["core"] = {i["opname"]: i for i in json.load(f)["instructions"]}
    for prefix, name in SETS.items():
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                tables[prefix] = {i["opname"]: i for i in json.load(f)["instructions"]}
    return tables


def grammar_entry(tables, op_name):
    parts = op_name.split(".")
    if parts[0] != "spirv" or len(parts) < 2:
        return None
    if len(parts) == 3 and parts[1] in SETS:
        entry = tables.get(parts[1], {}).get(parts[2])
        if entry is not None and not entry.get("capabilities"):
            entry = dict(entry, capabilities=SET_CAPABILITIES[parts[1]])
        return entry
    if len(parts) == 3 and parts[1] in VENDORS:
        return tables["core"].get(f"Op{parts[2]}{parts[1]}")
    if len(parts) == 2:
        return tables["core"].get(f"Op{parts[1]}")
    return None


def version_identifier(text):
    major, minor = text.split(".")
    return f"V_{major}_{minor}"


def differences(op, entry, dialect):
    avail = op.availability
    own_min = avail.min_version or dialect.default_min_version
    own_max = avail.max_version or dialect.default_max_version
    version = entry.get("version", "1.0")
    grammar_min = dialect.default_min_version if version == "None" else version_identifier(version)
    grammar_max = version_identifier(entry["lastVersion"]) if "lastVersion" in entry else dialect.default_max_version
    found = {}
    if own_min != grammar_min:
        found["min_version"] = f"{own_min} here, {grammar_min} in the grammar"
    if own_max != grammar_max:
        found["max_version"] = f"{own_max} here, {grammar_max} in the grammar"
    for field, own in (("capabilities", avail.capabilities), ("extensions", avail.extensions)):
        mine = [sorted(r) for r in own]
        theirs = [sorted(entry[field])] if entry.get(field) else []
        if mine != theirs:
            found[field] = f"{' and '.join(' or '.join(r) for r in mine) or 'none'} here, " \
                           f"{' or '.join(theirs[0]) if theirs else 'none'} in the grammar"
    return found


def read_accepted(path):
    accepted = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3 or not parts[2]:
                raise SystemExit(f"{path}:{number}: expected '<operation> | <field> | <reason>'")
            accepted[(parts[0], parts[1])] = number
    return accepted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--grammar-dir", required=True)
    parser.add_argument("--differences", required=True)
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    parser.add_argument("defs", nargs="+")
    args = parser.parse_args()
    if not os.path.exists(os.path.join(args.grammar_dir, "spirv.core.grammar.json")):
        print(f"no SPIR-V grammar in {args.grammar_dir}: install the Debian package spirv-headers")
        return 1
    tables = load_grammar(args.grammar_dir)
    accepted = read_accepted(args.differences)
    unlisted, without, seen = [], [], set()
    for path in args.defs:
        subsystem = load_subsystem(path, args.include_dirs)
        for op in subsystem.ops:
            prefix = op.name.split(".")[1] if op.name.count(".") == 2 else None
            if prefix in SETS and prefix not in tables:
                without.append(f"{op.name} (no {SETS[prefix]})")
                continue
            entry = grammar_entry(tables, op.name)
            if entry is None:
                without.append(op.name)
                continue
            for field, text in differences(op, entry, subsystem.dialect).items():
                seen.add((op.name, field))
                if (op.name, field) not in accepted:
                    unlisted.append(f"{op.name} | {field} | {text}")
    stale = [f"{args.differences}:{line}: {name} | {field} no longer differs from the grammar"
             for (name, field), line in sorted(accepted.items(), key=lambda item: item[1])
             if (name, field) not in seen]
    print(f"operations without a grammar entry ({len(without)}): {', '.join(sorted(without))}")
    for line in unlisted:
        print(f"not listed in {args.differences}: {line}")
    for line in stale:
        print(line)
    if unlisted or stale:
        print(f"list each accepted difference with its reason in {args.differences}, or fix the definition")
        return 1
    print(f"{len(accepted)} accepted differences, no other")
    return 0


if __name__ == "__main__":
    sys.exit(main())
