#!/usr/bin/env python3
"""The two tables that lead from a definition module to its code and tests
stay true.

    check-source-map.py ROOT

ROOT is the project. The module table of spirv/defs/README.md must have one
row per module of spirv/defs/ops/, whose hand-written sources are exactly the
files its definitions name (the module's own first), whose fixture folders and unit tests exist; the
folder table of tests/ir/README.md must list every fixture folder once, with
the module that names it in the module table ("-" for a folder of no module).
"""

import glob
import os
import sys


def table(path, heading):
    """The rows (lists of cells) of the first table after `heading` in `path`."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index(heading)
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if line.startswith("|") and not line.startswith("|---"):
            rows.append([cell.strip() for cell in line.strip("|").split("|")])
        elif rows and not line.startswith("|"):
            break
    return rows[1:]  # without the header


def named_sources(root, defs):
    """The files that a module's definitions name for their hand-written code."""
    sys.path[:0] = [os.path.join(root, "qyt"), os.path.join(root, "spirv", "defs")]
    from qyt.ops.command import load_subsystem
    subsystem = load_subsystem(defs, [os.path.join(root, "spirv", "defs")])
    files = [subsystem.hand_source] if subsystem.hand_source else []
    for op in subsystem.ops:
        for member in sorted(op.hand) + sorted(op.shared):
            path = op.source_of(member)
            if path is not None and path not in files:
                files.append(path)
    return files


def split(cell):
    return [] if cell == "-" else [item.strip() for item in cell.split(",")]


def check(root):
    failures = []
    modules = {os.path.basename(p): p for p in sorted(glob.glob(os.path.join(root, "spirv", "defs", "ops", "*.py")))}
    rows = table(os.path.join(root, "spirv", "defs", "README.md"), "### From a module to its code and tests")
    folder_module = {}
    seen = set()
    for module, sources, folders, tests in rows:
        if module not in modules:
            failures.append(f"spirv/defs/README.md: {module} is no module of spirv/defs/ops")
            continue
        if module in seen:
            failures.append(f"spirv/defs/README.md: {module} has two rows")
        seen.add(module)
        expected = named_sources(root, modules[module])
        given = split(sources)
        if given[:1] != expected[:1] or sorted(given) != sorted(expected):
            failures.append(f"spirv/defs/README.md: {module} names {sources}; its definitions name "
                            f"{', '.join(expected) or '-'}")
        for folder in split(folders):
            folder_module.setdefault(f"spirv/{folder}", []).append(module)
            if not os.path.isdir(os.path.join(root, "tests", "ir", "spirv", folder)):
                failures.append(f"spirv/defs/README.md: {module}: no fixture folder tests/ir/spirv/{folder}")
        for test in split(tests):
            if not os.path.isfile(os.path.join(root, "tests", "spirv", test)):
                failures.append(f"spirv/defs/README.md: {module}: no unit test tests/spirv/{test}")
    for module in sorted(set(modules) - seen):
        failures.append(f"spirv/defs/README.md: no row for {module}")

    ir = os.path.join(root, "tests", "ir")
    folders = sorted(os.path.relpath(os.path.dirname(p), ir) for p in glob.glob(os.path.join(ir, "**", "*.vexo"),
                                                                              recursive=True))
    folders = sorted(set(folders))
    listed = {}
    for folder, module, _ in table(os.path.join(ir, "README.md"), "## Folders"):
        if folder in listed:
            failures.append(f"tests/ir/README.md: {folder} is listed twice")
        listed[folder] = module
    for folder in folders:
        if folder not in listed:
            failures.append(f"tests/ir/README.md: the fixture folder {folder} is not listed")
    for folder, module in sorted(listed.items()):
        if folder not in folders:
            failures.append(f"tests/ir/README.md: {folder} is no fixture folder")
        owners = folder_module.get(folder, ["-"])
        if owners != [module]:
            failures.append(f"tests/ir/README.md: {folder} is given {module}; the module table gives "
                            f"{', '.join(owners)}")
    return failures


def main():
    failures = check(sys.argv[1])
    if failures:
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
