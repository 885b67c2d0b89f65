#!/usr/bin/env python3
"""Checks the driver's command line: --help, usage errors (exit status 2),
unreadable input (1), -o, standard input, --split-input-file joining
the outputs of its chunks, each processed alone, and --verify-diagnostics
checking each chunk's diagnostics against its own expectations."""
import os
import subprocess
import sys
import tempfile

SEPARATOR = "// -----\n"


def run(driver, args, stdin=b""):
    proc = subprocess.run([driver] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def main():
    driver = sys.argv[1]
    failures = []
    checks = []

    def check(name, condition, detail=""):
        checks.append(name)
        if not condition:
            failures.append("%s %s" % (name, detail))

    status, out, _ = run(driver, ["--help"])
    check("help", status == 0 and out.startswith("usage: vexo-spirv") and "--split-input-file" in out, out)

    for args in (["--bogus"], ["a.vexo", "b.vexo"], ["-o"]):
        status, out, err = run(driver, args)
        check("usage %s" % args, status == 2 and out == "" and "Try 'vexo-spirv --help'." in err, err)

    status, _, err = run(driver, ["/nonexistent/input.vexo"])
    check("unreadable input", status == 1 and "cannot read '/nonexistent/input.vexo'" in err, err)

    module = b'%0 = "t.a"() : () -> i32\n'
    status, out, _ = run(driver, ["--allow-unregistered-dialect", "-"], module)
    check("standard input", status == 0 and out == module.decode(), out)

    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "out.vexo")
        status, out, _ = run(driver, ["--allow-unregistered-dialect", "-o", output, "-"], module)
        check("-o", status == 0 and out == "" and open(output).read() == module.decode())

    # Chunks are independent (the same name in each) and a failing chunk
    # fails the run while the others still print.
    chunks = b'%0 = "t.a"() : () -> i32\n// -----\n%0 = "t.b"() : () -> f32\n// -----\n"t.c"(%9) : (i32) -> ()\n'
    status, out, err = run(driver, ["--allow-unregistered-dialect", "--split-input-file", "-"], chunks)
    expected = '%0 = "t.a"() : () -> i32\n' + SEPARATOR + '%0 = "t.b"() : () -> f32\n' + SEPARATOR
    check("split", status == 1 and out == expected, out)
    check("split diagnostic line", "<stdin>:5:7: error: use of undeclared SSA value name" in err, err)

    # --verify-diagnostics: each chunk is checked alone; an expected error is
    # success, a chunk without expectations must verify.
    verify = ["--allow-unregistered-dialect", "--split-input-file", "--verify-diagnostics", "-"]
    good = (b'// expected-error@+1 {{undeclared SSA value name}}\n"t.c"(%9) : (i32) -> ()\n// -----\n'
            b'%0 = "t.a"() : () -> i32\n')
    status, out, err = run(driver, verify, good)
    check("verify-diagnostics match", status == 0 and err == "" and out == SEPARATOR + '%0 = "t.a"() : () -> i32\n',
          out + err)
    # An error that nothing expects, an expectation that nothing meets, and an
    # offset that reaches into the next chunk are each reported.
    bad = (b'"t.c"(%9) : (i32) -> ()\n// -----\n%0 = "t.a"() : () -> i32 // expected-error {{never}}\n'
           b'// -----\n// expected-error@+2 {{undeclared}}\n"t.c"(%9) : (i32) -> ()\n// -----\n"t.d"() : () -> ()\n')
    status, out, err = run(driver, verify, bad)
    check("verify-diagnostics status", status == 1, err)
    for line in ("<stdin>:1:7: error: unexpected error: use of undeclared SSA value name",
                 '<stdin>:3:29: error: expected error "never" was not produced',
                 "<stdin>:5:4: error: malformed expectation: line 7 lies outside the checked lines 5-6",
                 "<stdin>:6:7: error: unexpected error: use of undeclared SSA value name"):
        check("verify-diagnostics report %s" % line, line + "\n" in err, err)
    check("verify-diagnostics prints only reports", err.count(": error: ") == 4, err)
    status, out, err = run(driver, ["--help"])
    check("verify-diagnostics in help", "--verify-diagnostics" in out, out)

    for failure in failures:
        print("FAIL " + failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
