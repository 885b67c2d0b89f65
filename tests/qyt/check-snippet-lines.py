#!/usr/bin/env python3
"""A misspelling in the C++ text of a definition is reported by the compiler
at the definition's file and line, not in the generated files.

    check-snippet-lines.py --cxx COMPILER [-I DIR]...

Generates the operations of snippet_defs.py with each piece of C++ text
misspelt (a predicate's helper, a type_from transform, an inline inference,
a dialect's inference rule, an extra declaration), compiles the generated source alone and checks that
every misspelling has an error at its own line of the definition file, and
that no error names a generated file.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

import snippet_defs

# Placeholder -> its misspelling; each must make its line fail to compile.
MISSPELT = {"HELPER": "isNonNul", "COMPOSED": "opp", "DECLARED": "Int",
            "ELEMENT": "getElemType", "SUCCESS": "sucess", "RULE": "getElementTypOrSelf"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cxx", required=True)
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        text = snippet_defs.definitions(**MISSPELT)
        defs, header, source = snippet_defs.generate(folder, text)
        command = [args.cxx, "-std=c++20", "-fsyntax-only", "-fno-diagnostics-color"]
        command += [f"-I{d}" for d in args.include_dirs] + [f"-I{folder}", source]
        run = subprocess.run(command, capture_output=True, text=True)
    errors = [line for line in run.stderr.splitlines() if re.search(r":\d+(:\d+)?: error:", line)]
    failures = []
    if run.returncode == 0:
        failures.append("the misspelt definitions compiled")
    for name, wrong in MISSPELT.items():
        line = snippet_defs.line_of(text, wrong)
        if not any(e.startswith(f"{defs}:{line}:") for e in errors):
            failures.append(f"no error at {os.path.basename(defs)}:{line} for '{wrong}'")
    for error in errors:
        if error.startswith((header, source)):
            failures.append(f"an error names the generated file: {error}")
    if failures:
        print("\n".join(failures))
        print("compiler output:\n" + run.stderr)
        return 1
    print(f"{len(MISSPELT)} misspellings, each reported at its definition line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
