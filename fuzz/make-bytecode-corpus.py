#!/usr/bin/env python3
"""Writes a seed corpus for BytecodeReaderFuzz: the bytecode of every chunk
of every IR fixture that the driver accepts.

    fuzz/make-bytecode-corpus.py --driver build/tools/vexo-spirv --out corpus
    build-fuzz/fuzz/BytecodeReaderFuzz corpus -max_total_time=60
"""
import argparse
import os
import subprocess
import sys

SEPARATOR = "// -----"


def chunks_of(text):
    chunk = []
    for line in text.splitlines(keepends=True):
        if line.rstrip() == SEPARATOR:
            yield "".join(chunk)
            chunk = []
        else:
            chunk.append(line)
    yield "".join(chunk)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="path of the vexo-spirv executable")
    parser.add_argument("--fixtures", default=os.path.join(os.path.dirname(__file__), "..", "tests", "ir"))
    parser.add_argument("--out", required=True, help="corpus folder (created)")
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    written = 0
    for folder, _, files in os.walk(args.fixtures):
        for name in sorted(f for f in files if f.endswith(".vexo")):
            with open(os.path.join(folder, name), errors="replace") as f:
                text = f.read()
            for index, chunk in enumerate(chunks_of(text)):
                for version in (5, 6):
                    command = [args.driver, "--allow-unregistered-dialect", "--emit-bytecode",
                               "--bytecode-version=%d" % version, "-"]
                    proc = subprocess.run(command, input=chunk.encode(), stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL, timeout=60)
                    if proc.returncode != 0 or not proc.stdout:
                        continue
                    area = os.path.relpath(folder, args.fixtures).replace(os.sep, "-")
                    seed = "%s-%s-%d-v%d.vxbc" % (area, name[: -len(".vexo")], index, version)
                    with open(os.path.join(args.out, seed), "wb") as out:
                        out.write(proc.stdout)
                    written += 1
    print("%d seeds written to %s" % (written, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
