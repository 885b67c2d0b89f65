#!/usr/bin/env python3
"""Runs the IR fixtures: every tests/ir/<area>/<name>.vexo against
<name>.vexo.expected, which holds what
`vexo-spirv --split-input-file <name>.vexo` prints (output and diagnostics,
in the order printed), run from the fixture's folder, less the messages its
comments state (below).

Every chunk (the text between `// -----` lines) states the diagnostics it
is meant to produce in its input, as `// expected-error {{text}}` comments
(see tests/ir/README.md); the runner checks them with
`vexo-spirv --split-input-file --verify-diagnostics`: a chunk's diagnostics
must match its expectations exactly, and a chunk that expects no error must
verify. A chunk annotated to fail that now verifies, or one that now fails
without an expected error, is reported by its index and first line with the
expectation it flipped.

For every chunk that verifies, the runner also checks that the printed form
parses and prints again unchanged, that the generic form of it reads
back to the same text, and that it survives a bytecode write and read at
every bytecode version unchanged.

A fixture whose first line is `// ARGS: ...` runs with those extra driver
options (for instance --allow-unregistered-dialect), in every run.

The golden does not repeat what the comments state: a diagnostic whose
message an expectation gives word for word is printed there as
`FILE:LINE:COL: error: {{...}}` (its location, source line and caret stay).
The n-th diagnostic of a severity at a line is paired with the n-th
expectation of that severity for that line, in the order the comments are
written, so the golden and the comments together give the driver's output
exactly; any other diagnostic keeps its whole message. migrate-goldens.py
brings a golden written before this rule to it.

With --update the goldens are rewritten instead of compared (the
expectations are still checked); review every rewritten file like code.
The update refuses to turn a chunk from error to success or from success to
error, naming the fixture, the chunk and the flip, and writes nothing for
that fixture, unless --allow-flip is given.
"""
import argparse
import collections
import difflib
import os
import re
import subprocess
import sys

SEPARATOR = "// -----"
ARGS_PREFIX = "// ARGS:"
TIMEOUT_SECONDS = 60
BYTECODE_VERSIONS = (5, 6)
FIXTURE_SUFFIX = ".vexo"
EXPECTED_SUFFIX = ".vexo.expected"
# An expectation comment, as the driver's --verify-diagnostics reads it.
EXPECTATION = re.compile(r"(?<![\w-])expected-(error|note|warning|remark)(@[+-]\d+)?\s*\{\{(.*?)\}\}")
# An error line as the driver prints it: `FILE:LINE:COL: error: MESSAGE`.
ERROR_LINE = re.compile(r"^(\S+:\d+:\d+|<unknown>): error: (.*)$", re.M)
# Any diagnostic line the driver prints, taken apart.
DIAGNOSTIC_LINE = re.compile(r"^(?P<file>\S+):(?P<line>\d+):(?P<col>\d+): (?P<severity>error|note|warning|remark): "
                             r"(?P<message>.*)$")
# What the golden shows in place of a message an expectation states.
STATED = "{{...}}"


class Failure(Exception):
    pass


def run(driver, args, cwd, stdin=None, merge_stderr=True, binary=False):
    """Runs the driver; returns (exit status, stdout text, stderr text), or
    stdout as bytes when `binary`."""
    try:
        proc = subprocess.run(
            [driver] + args,
            cwd=cwd,
            input=stdin,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT if merge_stderr else subprocess.PIPE,
            timeout=TIMEOUT_SECONDS,
        )
    except subprocess.TimeoutExpired:
        raise Failure("timed out after %d s: %s" % (TIMEOUT_SECONDS, " ".join(args)))
    out = proc.stdout if binary else proc.stdout.decode("utf-8", errors="replace")
    err = "" if merge_stderr else proc.stderr.decode("utf-8", errors="replace")
    if proc.returncode not in (0, 1):
        raise Failure("exit status %d (expected 0 or 1) for %s\n%s%s" % (proc.returncode, " ".join(args), out[:2000], err))
    return proc.returncode, out, err


def split_chunks(text):
    """Splits printed output at separator lines, keeping each chunk's text."""
    chunks, current = [], []
    for line in text.splitlines(keepends=True):
        if line.rstrip("\n") == SEPARATOR:
            chunks.append("".join(current))
            current = []
        else:
            current.append(line)
    chunks.append("".join(current))
    return chunks


def diff(expected, actual, what):
    lines = difflib.unified_diff(
        expected.splitlines(keepends=True), actual.splitlines(keepends=True), "expected " + what, "actual " + what
    )
    return "".join(lines)


def fixture_args(path):
    with open(path, errors="replace") as f:
        first = f.readline()
    return first[len(ARGS_PREFIX):].split() if first.startswith(ARGS_PREFIX) else []


def check_round_trips(driver, fixture_dir, printed, extra):
    """Every printed chunk must read back and print unchanged, directly and
    through the generic form."""
    chunks = [c for c in split_chunks(printed) if c.strip()]
    if not chunks:
        return
    joined = ("%s\n" % SEPARATOR).join(chunks)
    split = ["--split-input-file"] + extra
    status, reprinted, err = run(driver, split + ["-"], fixture_dir, joined.encode(), False)
    if status != 0 or reprinted != joined:
        raise Failure("re-print check failed\n%s%s" % (err, diff(joined, reprinted, "re-print")))
    status, generic, err = run(driver, split + ["--generic", "-"], fixture_dir, joined.encode(), False)
    if status != 0:
        raise Failure("generic print failed\n%s" % err)
    status, regular, err = run(driver, split + ["-"], fixture_dir, generic.encode(), False)
    if status != 0 or regular != joined:
        raise Failure("generic round trip failed\n%s%s" % (err, diff(joined, regular, "generic round trip")))
    for chunk in chunks:
        check_bytecode_round_trip(driver, fixture_dir, chunk, extra)


def check_bytecode_round_trip(driver, fixture_dir, chunk, extra):
    """The chunk written as bytecode and read back prints unchanged."""
    for version in BYTECODE_VERSIONS:
        what = "bytecode round trip (version %d)" % version
        write = extra + ["--emit-bytecode", "--bytecode-version=%d" % version, "-"]
        status, data, err = run(driver, write, fixture_dir, chunk.encode(), False, binary=True)
        if status != 0:
            raise Failure("%s: the write failed\n%s" % (what, err))
        status, printed, err = run(driver, extra + ["-"], fixture_dir, data, False)
        if status != 0 or printed != chunk:
            raise Failure("%s failed\n%s%s" % (what, err, diff(chunk, printed, what)))


def expectations_in(line, number):
    """The expectations written on line `number`: (severity, the line they
    concern, text), in the order written."""
    for match in EXPECTATION.finditer(line):
        offset = int(match.group(2)[1:]) if match.group(2) else 0
        yield match.group(1), number + offset, match.group(3)


class InputChunk:
    """One chunk of a fixture: its index (from 1), first line number, the
    line that names it (the first that is neither blank, nor the ARGS line,
    nor an expectation comment), and the errors it expects as (line, text)."""

    def __init__(self, index, first_line, lines):
        self.index = index
        self.first_line = first_line
        self.expected_errors = []
        self.title = ""
        for number, line in enumerate(lines, start=first_line):
            for severity, target, expected in expectations_in(line, number):
                if severity == "error":
                    self.expected_errors.append((target, expected))
            text = line.strip()
            is_note = text.startswith(ARGS_PREFIX) or (text.startswith("//") and EXPECTATION.search(text))
            if not self.title and text and not is_note:
                self.title = "line %d: %s" % (number, text)

    def name(self):
        return "chunk %d (%s)" % (self.index, self.title or "line %d, empty" % self.first_line)


def stated_messages(text):
    """The texts the expectations of a fixture state, by (severity, line),
    each list in the order the comments are written."""
    stated = collections.defaultdict(list)
    for number, line in enumerate(text.splitlines(), start=1):
        for severity, target, expected in expectations_in(line, number):
            stated[(severity, target)].append(expected)
    return stated


def state_once(printed, name, stated):
    """The driver's output as the golden keeps it: the message of the n-th
    diagnostic of a severity at a line of fixture `name` becomes STATED when
    the n-th expectation for that severity and line is that message word
    for word. Everything else stays as printed."""
    seen = collections.Counter()
    kept = []
    for line in printed.splitlines(keepends=True):
        body = line.rstrip("\n")
        match = DIAGNOSTIC_LINE.match(body)
        if match and match.group("file") == name:
            key = (match.group("severity"), int(match.group("line")))
            texts = stated.get(key, ())
            index = seen[key]
            seen[key] += 1
            if index < len(texts) and texts[index] == match.group("message"):
                line = body[: match.start("message")] + STATED + line[len(body):]
        kept.append(line)
    return "".join(kept)


def input_chunks(text):
    chunks, current, first = [], [], 1
    for number, line in enumerate(text.splitlines(), start=1):
        if line.rstrip() == SEPARATOR:
            chunks.append(InputChunk(len(chunks) + 1, first, current))
            current, first = [], number + 1
        else:
            current.append(line)
    chunks.append(InputChunk(len(chunks) + 1, first, current))
    return chunks


def errors_of(printed_chunk):
    """The `LOC: error: MESSAGE` lines of one chunk of the driver's output."""
    return [m.group(0) for m in ERROR_LINE.finditer(printed_chunk)]


def outcome(errors):
    return "error" if errors else "success"


def annotation_flips(chunks, printed):
    """One message per chunk whose annotations say it fails while it
    verifies, or the other way round."""
    flips = []
    for chunk, output in zip(chunks, split_chunks(printed)):
        errors = errors_of(output)
        if chunk.expected_errors and not errors:
            line, text = chunk.expected_errors[0]
            flips.append('%s expects error "%s" at line %d but now verifies' % (chunk.name(), text, line))
        elif errors and not chunk.expected_errors:
            flips.append("%s expects no error but now fails: %s" % (chunk.name(), errors[0]))
    return flips


def golden_flips(chunks, old, new):
    """One message per chunk that the new output turns from error to success
    or back, against the old golden."""
    old_chunks, new_chunks = split_chunks(old), split_chunks(new)
    if len(old_chunks) != len(new_chunks):
        return []  # chunks were added or removed: nothing to pair
    flips = []
    for chunk, before, after in zip(chunks, old_chunks, new_chunks):
        old_errors, new_errors = errors_of(before), errors_of(after)
        if outcome(old_errors) == outcome(new_errors):
            continue
        flipped = old_errors[0] if old_errors else new_errors[0]
        flips.append("%s turns from %s to %s (%s: %s)" % (
            chunk.name(), outcome(old_errors), outcome(new_errors),
            "the golden's error no longer produced" if old_errors else "new error", flipped))
    return flips


def check_expectations(driver, fixture_dir, name, extra, chunks, actual):
    flips = annotation_flips(chunks, actual)
    status, _, report = run(driver, ["--split-input-file", "--verify-diagnostics"] + extra + [name], fixture_dir,
                            None, False)
    if flips or status != 0:
        raise Failure("the diagnostics do not match the expectations of %s\n%s%s" % (
            name, "".join("  %s\n" % flip for flip in flips), report))


def run_fixture(driver, path, update, allow_flip=False):
    fixture_dir, name = os.path.split(os.path.abspath(path))
    expected_path = os.path.join(fixture_dir, name[: -len(FIXTURE_SUFFIX)] + EXPECTED_SUFFIX)
    extra = fixture_args(path)
    with open(path, errors="replace") as f:
        text = f.read()
    chunks = input_chunks(text)
    _, output, _ = run(driver, ["--split-input-file"] + extra + [name], fixture_dir)
    actual = state_once(output, name, stated_messages(text))
    if update:
        old = open(expected_path).read() if os.path.exists(expected_path) else None
        if old is not None and old != actual:
            flips = golden_flips(chunks, old, output)
            if flips and not allow_flip:
                raise Failure("not updated: %s would flip (pass --allow-flip if this is meant)\n%s" % (
                    os.path.relpath(expected_path), "".join("  %s\n" % flip for flip in flips)))
        if old != actual:
            with open(expected_path, "w") as f:
                f.write(actual)
            print("updated %s" % os.path.relpath(expected_path))
    check_expectations(driver, fixture_dir, name, extra, chunks, output)
    if not update:
        if not os.path.exists(expected_path):
            raise Failure("missing %s (run tests/update-expected)" % expected_path)
        expected = open(expected_path).read()
        if expected != actual:
            raise Failure(diff(expected, actual, name))
    _, printed, _ = run(driver, ["--split-input-file"] + extra + [name], fixture_dir, None, False)
    check_round_trips(driver, fixture_dir, printed, extra)


def find_fixtures(root):
    found = []
    for folder, _, files in os.walk(root):
        found += [os.path.join(folder, f) for f in files if f.endswith(FIXTURE_SUFFIX)]
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--driver", required=True, help="path of the vexo-spirv executable")
    parser.add_argument("--root", default=os.path.dirname(os.path.abspath(__file__)), help="fixture folder")
    parser.add_argument("--update", action="store_true", help="rewrite the goldens")
    parser.add_argument("--allow-flip", action="store_true",
                        help="with --update, accept chunks that turn from error to success or back")
    parser.add_argument("fixtures", nargs="*", help="fixtures to run (default: all under --root)")
    args = parser.parse_args()

    fixtures = args.fixtures or find_fixtures(args.root)
    passed = failed = 0
    for path in fixtures:
        try:
            run_fixture(os.path.abspath(args.driver), path, args.update, args.allow_flip)
            passed += 1
        except Failure as failure:
            failed += 1
            print("FAIL %s\n%s" % (os.path.relpath(path, args.root), failure))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
