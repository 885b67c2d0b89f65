#!/usr/bin/env python3
"""A misspelling in the C++ text of a definition is reported by the compiler
at the definition's file and line, not in the generated files.

    check-snippet-lines.py --cxx COMPILER [-I DIR]...

Generates the operations of snippet_defs.py with each piece of C++ text
misspelt (a predicate's helper, a type_from transform, an inline inference,
a dialect's inference rule, an extra declaration), compiles the generated source alone and checks that
every misspelling has an error at its own line of the definition file, and
that no error names a generated file; once with absolute `#line` paths and
once with paths relative to the tree's root, compiled from the build folder
as the build does.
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


def check(cxx, include_dirs, relative):
    """The failures of one compile of the misspelt definitions. With
    `relative`, generated as the build does (`#line` names relative to the
    tree's root) and compiled from the build folder: each error must name
    the definition file as it opens from the root."""
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        def compile_definitions(text):
            defs, header, source = snippet_defs.generate(folder, text, relative=relative)
            command = [cxx, "-std=c++20", "-fsyntax-only", "-fno-diagnostics-color"]
            command += [f"-I{d}" for d in include_dirs] + [f"-I{os.path.dirname(source)}", source]
            run = subprocess.run(command, capture_output=True, text=True, cwd=os.path.dirname(source))
            return defs, header, source, run

        # Spelt right, the definitions compile: every error below is a misspelling's.
        run = compile_definitions(snippet_defs.definitions())[3]
        if run.returncode != 0:
            return ["the definitions spelt right do not compile:\n" + run.stderr]
        text = snippet_defs.definitions(**MISSPELT)
        defs, header, source, run = compile_definitions(text)
        errors = [line for line in run.stderr.splitlines() if re.search(r":\d+(:\d+)?: error:", line)]
        named = os.path.relpath(defs, folder) if relative else defs
        generated = [os.path.relpath(p, folder) for p in (header, source)] if relative else [header, source]
        if run.returncode == 0:
            failures.append("the misspelt definitions compiled")
        for name, wrong in MISSPELT.items():
            line = snippet_defs.line_of(text, wrong)
            if not any(e.startswith(f"{named}:{line}:") for e in errors):
                failures.append(f"no error at {named}:{line} for '{wrong}'")
        for error in errors:
            if error.startswith(tuple(generated)) or error.startswith((header, source)):
                failures.append(f"an error names the generated file: {error}")
            elif relative and not os.path.isfile(os.path.join(folder, error.split(":")[0])):
                failures.append(f"an error names no file of the root: {error}")
    if failures:
        failures.append("compiler output:\n" + run.stderr)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cxx", required=True)
    parser.add_argument("-I", dest="include_dirs", action="append", default=[])
    args = parser.parse_args()
    # Absolute include folders: the relative form compiles from another folder.
    include_dirs = [os.path.abspath(d) for d in args.include_dirs]
    failures = check(args.cxx, include_dirs, relative=False) + check(args.cxx, include_dirs, relative=True)
    if failures:
        print("\n".join(failures))
        return 1
    print(f"{len(MISSPELT)} misspellings, each reported at its definition line, by absolute and by relative paths")
    return 0


if __name__ == "__main__":
    sys.exit(main())
