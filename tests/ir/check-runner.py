#!/usr/bin/env python3
"""Checks that run-fixtures.py catches a chunk whose intent changed: a
golden refreshed after a regression fails the compare run by its chunk and
the flipped expectation, and the update run refuses the flip unless
--allow-flip is given. Works on a scratch fixture in a temporary folder."""
import os
import subprocess
import sys
import tempfile

RUNNER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run-fixtures.py")

# Chunk 2 is meant to fail (an undeclared value); chunk 3 to verify.
FIXTURE = """// ARGS: --allow-unregistered-dialect
%0 = "t.a"() : () -> i32
// -----
// An operand that names no value.
// expected-error@+1 {{use of undeclared SSA value name}}
"t.c"(%9) : (i32) -> ()
// -----
"t.d"() : () -> ()
"""
# The same fixture after a regression: chunk 2 now verifies, chunk 3 fails.
REGRESSED = FIXTURE.replace('"t.c"(%9) : (i32) -> ()', '"t.c"() : () -> ()').replace(
    '"t.d"() : () -> ()', '"t.d"(%7) : (i32) -> ()')


def main():
    driver = sys.argv[1]
    failures, checks = [], []

    def check(name, condition, detail=""):
        checks.append(name)
        if not condition:
            failures.append("%s\n%s" % (name, detail))

    with tempfile.TemporaryDirectory() as folder:
        fixture = os.path.join(folder, "scratch.vexo")
        golden = fixture + ".expected"

        def runner(*options):
            proc = subprocess.run([sys.executable, RUNNER, "--driver", driver, "--root", folder] + list(options) +
                                  [fixture], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
            return proc.returncode, proc.stdout.decode()

        def write(text):
            with open(fixture, "w") as f:
                f.write(text)

        write(FIXTURE)
        status, out = runner("--update")
        check("a fresh golden is written", status == 0 and os.path.exists(golden), out)
        status, out = runner()
        check("the fixture passes", status == 0, out)
        good_golden = open(golden).read()

        # The regression: the update refuses both flips and keeps the golden.
        write(REGRESSED)
        status, out = runner("--update")
        check("update refuses the flips", status == 1 and open(golden).read() == good_golden, out)
        for text in ("FAIL scratch.vexo", "not updated: ", "scratch.vexo.expected would flip (pass --allow-flip",
                     "chunk 2 (line 4: // An operand that names no value.) turns from error to success "
                     "(the golden's error no longer produced: scratch.vexo:6:7: error: use of undeclared SSA "
                     "value name)",
                     "chunk 3 (line 8: \"t.d\"(%7) : (i32) -> ()) turns from success to error (new error: "
                     "scratch.vexo:8:7: error: use of undeclared SSA value name)"):
            check("the refusal says %r" % text, text in out, out)

        # Forced through, the golden now matches the output; the runner
        # still fails on the annotations, naming each chunk.
        status, out = runner("--update", "--allow-flip")
        check("--allow-flip rewrites the golden", open(golden).read() != good_golden, out)
        check("--allow-flip still checks the annotations", status == 1, out)
        status, out = runner()
        check("the regressed golden fails", status == 1, out)
        for text in ('chunk 2 (line 4: // An operand that names no value.) expects error "use of undeclared SSA '
                     'value name" at line 6 but now verifies',
                     'chunk 3 (line 8: "t.d"(%7) : (i32) -> ()) expects no error but now fails: scratch.vexo:8:7: '
                     'error: use of undeclared SSA value name',
                     'scratch.vexo:5:4: error: expected error "use of undeclared SSA value name" was not produced',
                     "scratch.vexo:8:7: error: unexpected error: use of undeclared SSA value name"):
            check("the failure says %r" % text, text in out, out)

        # A wrong annotation text on a chunk that still fails is caught too.
        write(FIXTURE.replace("{{use of undeclared SSA value name}}", "{{use of an undefined value}}"))
        runner("--update", "--allow-flip")
        status, out = runner()
        check("a wrong expected text fails", status == 1 and
              'expected error "use of an undefined value" was not produced' in out and
              "unexpected error: use of undeclared SSA value name" in out, out)

        # The intended change, annotations and golden together, passes.
        write(REGRESSED.replace("// expected-error@+1 {{use of undeclared SSA value name}}\n", "").replace(
            '"t.d"(%7)', '// expected-error@+1 {{undeclared SSA value}}\n"t.d"(%7)'))
        status, out = runner("--update", "--allow-flip")
        check("a deliberate flip passes with --allow-flip", status == 0, out)
        status, out = runner()
        check("and then compares clean", status == 0, out)

    for failure in failures:
        print("FAIL " + failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
