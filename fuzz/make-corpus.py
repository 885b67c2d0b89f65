#!/usr/bin/env python3
"""Writes a seed corpus for a fuzz target from the IR fixtures: one seed per
chunk (the text between `// -----` lines) of every fixture.

    --kind text      the chunk's text, for TextParserFuzz (every chunk: the
                     ones with errors exercise the error paths) and
                     TransformFuzz (which transforms the chunks that verify);
    --kind bytecode  the chunk's bytecode at versions 5 and 6, written by the
                     driver, for BytecodeReaderFuzz (the chunks it accepts).

    fuzz/make-corpus.py --kind text --out corpus-text
    fuzz/make-corpus.py --kind bytecode --driver build/tools/vexo-spirv --out corpus-bytecode
    build-fuzz/fuzz/TextParserFuzz corpus-text -max_total_time=60
    build-fuzz/fuzz/TransformFuzz corpus-text -max_total_time=60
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


def fixture_chunks(root):
    """(seed name without extension, chunk text) for every chunk under root."""
    for folder, _, files in sorted(os.walk(root)):
        area = os.path.relpath(folder, root).replace(os.sep, "-")
        for name in sorted(f for f in files if f.endswith(".vexo")):
            with open(os.path.join(folder, name), errors="replace") as f:
                text = f.read()
            for index, chunk in enumerate(chunks_of(text)):
                yield "%s-%s-%d" % (area, name[: -len(".vexo")], index), chunk


def text_seeds(chunk, _args):
    if chunk.strip():
        yield ".vexo", chunk.encode()


def bytecode_seeds(chunk, args):
    for version in (5, 6):
        command = [args.driver, "--allow-unregistered-dialect", "--emit-bytecode",
                   "--bytecode-version=%d" % version, "-"]
        proc = subprocess.run(command, input=chunk.encode(), stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=60)
        if proc.returncode == 0 and proc.stdout:
            yield "-v%d.vxbc" % version, proc.stdout


SEEDS_BY_KIND = {"text": text_seeds, "bytecode": bytecode_seeds}

# Inputs that once took super-linear time, kept as text seeds so that the
# fuzzer starts next to them: a decimal literal far wider than its type,
# dialect types nested past the depth limit, and a huge line with control
# bytes in an error's echo.
STRESS_SEEDS = {
    "stress-long-decimal-literal": b'%0 = "t.a"() {v = ' + b"9" * 200_000 + b" : i32} : () -> ()\n",
    "stress-deep-dialect-types": b'"t.a"() : () -> ' + b"!spirv.ptr<" * 3000 + b"f32" + b", Function>" * 3000 + b"\n",
    "stress-long-line": b'%0 = "t.a"() {s = "' + b"\x1b[2J" * 20_000 + b'} : () -> ()\n',
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kind", required=True, choices=sorted(SEEDS_BY_KIND))
    parser.add_argument("--driver", help="path of the vexo-spirv executable (for --kind bytecode)")
    parser.add_argument("--fixtures", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "ir"))
    parser.add_argument("--out", required=True, help="corpus folder (created)")
    args = parser.parse_args()
    if args.kind == "bytecode" and not args.driver:
        parser.error("--kind bytecode needs --driver")

    os.makedirs(args.out, exist_ok=True)
    written = 0
    for seed, chunk in fixture_chunks(args.fixtures):
        for suffix, data in SEEDS_BY_KIND[args.kind](chunk, args):
            with open(os.path.join(args.out, seed + suffix), "wb") as out:
                out.write(data)
            written += 1
    if args.kind == "text":
        for seed, data in STRESS_SEEDS.items():
            with open(os.path.join(args.out, seed + ".vexo"), "wb") as out:
                out.write(data)
            written += 1
    print("%d seeds written to %s" % (written, args.out))
    return 0 if written else 1


if __name__ == "__main__":
    sys.exit(main())
