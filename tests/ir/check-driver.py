#!/usr/bin/env python3
"""Checks the driver's command line: --help, -h, --version, usage errors
(exit status 2), unreadable input (1), -o (which leaves its target as it was
when the run fails), --check, `--`, standard input, --split-input-file
joining the outputs of its chunks, each processed alone, and inputs that
must end at once with a short diagnostic (a huge literal, deep nesting),
and --verify-diagnostics checking each chunk's diagnostics against its own
expectations."""
import os
import signal
import subprocess
import sys
import tempfile
import time

SEPARATOR = "// -----\n"


def run(driver, args, stdin=b""):
    proc = subprocess.run([driver] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def check_output_in_place(driver, module, as_other, check):
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        locked = os.path.join(folder, "locked")
        os.mkdir(locked)
        output = os.path.join(locked, "out.vexo")
        old_text = b"// a longer text than the output that replaces it\n" * 3
        with open(output, "wb") as f:
            f.write(old_text)
        os.chmod(output, 0o666)
        os.chmod(locked, 0o555)

        def locked_run(stdin):
            proc = subprocess.run([driver, "--allow-unregistered-dialect", "-o", output, "-"], input=stdin,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60, **as_other)
            return proc.returncode, proc.stderr.decode()

        try:
            status, err = locked_run(b'"t.a"(%9) : (i32) -> ()\n')
            check("-o in place keeps its target on failure",
                  status == 1 and open(output, "rb").read() == old_text and os.listdir(locked) == ["out.vexo"], err)
            status, err = locked_run(module)
            check("-o in place", status == 0 and err == "" and open(output, "rb").read() == module
                  and os.listdir(locked) == ["out.vexo"], err)
            os.chmod(output, 0o444)
            status, err = locked_run(module)
            check("-o unwritable target",
                  status == 1 and err == "vexo-spirv: cannot write '%s': Permission denied\n" % output, err)
        finally:
            os.chmod(locked, 0o755)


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

    status, short_out, _ = run(driver, ["-h"])
    check("-h", status == 0 and short_out == out, short_out)
    status, out, _ = run(driver, ["--version"])
    check("version", status == 0 and out.startswith("vexo-spirv ") and out.count("\n") == 1, out)

    for args in (["--bogus"], ["a.vexo", "b.vexo"], ["-o"], ["--bytecode-version=4"], ["--bytecode-version=x"],
                 ["--check", "-o", "out.vexo"], ["--inline-budget=-1"], ["--inline-budget=x"], ["--inline-budget="]):
        status, out, err = run(driver, args)
        check("usage %s" % args, status == 2 and out == "" and "Try 'vexo-spirv --help'." in err, err)
    status, _, err = run(driver, ["--emit-bytecode", "--bytecode-version=7", "-"])
    check("bytecode version message", status == 2 and err.startswith(
        "vexo-spirv: invalid bytecode version '7': the writer writes versions 5 to 6\n"), err)

    # An option that would change nothing without another one is refused.
    for args, message in ((["--gl-clamp", "-"], "--gl-clamp has no effect without --canonicalize"),
                          (["--bytecode-version=5", "-"], "--bytecode-version has no effect without --emit-bytecode")):
        status, out, err = run(driver, args, b'%0 = "t.a"() : () -> i32\n')
        check("usage %s" % args, status == 2 and out == "" and err == "vexo-spirv: %s\nTry 'vexo-spirv --help'.\n" % message,
              err)
    status, _, err = run(driver, ["/nonexistent/input.vexo"])
    check("unreadable input", status == 1 and "cannot read '/nonexistent/input.vexo'" in err, err)

    module = b'%0 = "t.a"() : () -> i32\n'
    status, out, _ = run(driver, ["--allow-unregistered-dialect", "-"], module)
    check("standard input", status == 0 and out == module.decode(), out)

    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "out.vexo")
        status, out, _ = run(driver, ["--allow-unregistered-dialect", "-o", output, "-"], module)
        check("-o", status == 0 and out == "" and open(output).read() == module.decode())
        os.chmod(output, 0o640)
        bad = b'"t.a"(%9) : (i32) -> ()\n'
        status, _, _ = run(driver, ["--allow-unregistered-dialect", "-o", output, "-"], bad)
        check("-o keeps its target on failure", status == 1 and open(output, "rb").read() == module, "")
        # The target is the input: a failing run must not empty it.
        with open(output, "wb") as f:
            f.write(bad)
        status, _, _ = run(driver, ["--allow-unregistered-dialect", output, "-o", output])
        check("-o on its own input", status == 1 and open(output, "rb").read() == bad, "")
        status, _, _ = run(driver, ["--allow-unregistered-dialect", "-o", output, "-"], module)
        check("-o keeps the mode of the file it replaces",
              status == 0 and (os.stat(output).st_mode & 0o777) == 0o640 and sorted(os.listdir(folder)) == ["out.vexo"],
              str(os.listdir(folder)))
        # `--` ends the options: a file named like an option is read.
        dashed = os.path.join(folder, "-dash.vexo")
        with open(dashed, "wb") as f:
            f.write(module)
        status, out, err = run(driver, ["--allow-unregistered-dialect", "--", dashed])
        check("--", status == 0 and out == module.decode(), err)

    # A run ended by a signal removes its temporary output file, leaves the
    # target as it was, and ends with that signal. The input is large enough
    # for the run to last past the moment its temporary file appears.
    large = b'"t.a"() : () -> ()\n' * 1_000_000
    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "out.vexo")
            with open(output, "wb") as f:
                f.write(module)
            source = os.path.join(folder, "large.vexo")
            with open(source, "wb") as f:
                f.write(large)
            proc = subprocess.Popen([driver, "--allow-unregistered-dialect", "-o", output, source],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            seen = False
            while not seen and proc.poll() is None and time.monotonic() < deadline:
                seen = any(name.startswith("out.vexo.tmp-") for name in os.listdir(folder))
            if seen:
                proc.send_signal(signum)
            status = proc.wait(timeout=60)
            check("%s removes the temporary" % signum.name,
                  seen and status == -signum and sorted(os.listdir(folder)) == ["large.vexo", "out.vexo"]
                  and open(output, "rb").read() == module,
                  "seen=%s status=%s files=%s" % (seen, status, os.listdir(folder)))

    # A writable target in a directory that takes no new file is written in
    # place, and only when the run succeeds. As root the driver runs as
    # nobody, for whom the directory's permissions hold.
    as_other = {"user": 65534} if os.geteuid() == 0 else {}
    try:
        usable = subprocess.run([driver, "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=60, **as_other).returncode == 0
    except OSError:
        usable = False
    if usable:
        check_output_in_place(driver, module, as_other, check)
    else:
        print("skipped the checks of -o in a read-only directory: the driver does not run as user nobody")

    status, out, err = run(driver, ["--allow-unregistered-dialect", "--check", "-"], module)
    check("--check prints nothing on success", status == 0 and out == "" and err == "", out + err)
    status, out, err = run(driver, ["--allow-unregistered-dialect", "--check", "-"], b'"t.a"(%9) : (i32) -> ()\n')
    check("--check reports errors", status == 1 and out == "" and "undeclared SSA value name" in err, err)
    # With chunks, --check still prints nothing: no separators either.
    split_check = ["--allow-unregistered-dialect", "--split-input-file", "--check", "-"]
    status, out, err = run(driver, split_check, module + SEPARATOR.encode() + module)
    check("--check prints no separators", status == 0 and out == "" and err == "", out + err)
    status, out, err = run(driver, split_check, module + SEPARATOR.encode() + b'"t.c"(%9) : (i32) -> ()\n')
    check("--check of chunks reports errors", status == 1 and out == "" and "<stdin>:3:7: error:" in err, out + err)

    # Transformations run only on IR that verifies, also under --no-verify.
    invalid = b'spirv.module Logical GLSL450 {\n  spirv.func @f(%a: i32) -> f32 "None" {\n' \
              b'    spirv.ReturnValue %a : i32\n  }\n}\n'
    for transform in ("--canonicalize", "--inline"):
        status, out, err = run(driver, ["--no-verify", transform, "-"], invalid)
        check("--no-verify %s verifies first" % transform, status == 1 and out == "" and "error:" in err, out + err)

    # Inlining never nests regions deeper than the readers take: a callee of
    # 200 nested selections called from inside 100 is kept, with a warning at
    # the call, and what is printed reads back, as text and as bytecode. A
    # callee of 150 nested selections goes in.
    def selections(depth, inner):
        return "spirv.vexo.selection {\n  spirv.BranchConditional %c, ^bb1, ^bb2\n^bb1:\n" * depth + inner + \
            "  spirv.Branch ^bb2\n^bb2:\n  spirv.vexo.merge\n}\n" * depth

    def deep_module(callee_depth):
        return ('spirv.module Logical GLSL450 {\n'
                '  spirv.func @callee() "None" {\n    %c = spirv.Constant true\n' + selections(callee_depth, "") +
                '    spirv.Return\n  }\n'
                '  spirv.func @caller() "None" {\n    %c = spirv.Constant true\n' +
                selections(100, "spirv.FunctionCall @callee() : () -> ()\n") + '    spirv.Return\n  }\n}\n').encode()

    call_line = 3 + 7 * 200 + 4 + 3 * 100 + 1
    for callee_depth, kept in ((200, True), (150, False)):
        name = "inline depth %d" % callee_depth
        source = deep_module(callee_depth)
        status, out, err = run(driver, ["--inline", "-"], source)
        check(name, status == 0 and ("spirv.FunctionCall @callee" in out) == kept, err[:300])
        warning = ("<stdin>:%d:1: warning: call not inlined: the body of @callee would nest regions deeper than 256"
                   " levels\n" % call_line)
        check(name + " warning", err.startswith(warning) if kept else err == "", err[:300])
        status, again, err = run(driver, ["-"], out.encode())
        check(name + " reads back", status == 0 and again == out, err[:300])
        proc = subprocess.run([driver, "--inline", "--emit-bytecode", "-"], input=source, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
        check(name + " bytecode", proc.returncode == 0, proc.stderr[:300])
        read = subprocess.run([driver, "-"], input=proc.stdout, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=60)
        check(name + " bytecode reads back", read.returncode == 0 and read.stdout.decode() == out, read.stderr[:300])

    # Binary input that is not bytecode: its bytes are shown escaped under
    # the diagnostic, never raw.
    proc = subprocess.run([driver, "--allow-unregistered-dialect", "-"], input=b'"t.a"() : () -> \x89\xfe\x01\n',
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check("binary input is escaped", proc.returncode == 1 and proc.stderr.isascii()
          and proc.stderr.endswith(b'\n"t.a"() : () -> \\x89\\xfe\\x01\n' + b" " * 16 + b"^\n"),
          proc.stderr.decode("latin-1"))

    # Inputs that must end at once: a literal of 10 million digits (converting
    # it would take quadratic time) and a million nested pointer types (the
    # nesting limit must fire before the whole body is scanned at each level);
    # both echo a clipped line, never the whole of it.
    huge = b'%0 = "t.a"() {v = ' + b"7" * 10_000_000 + b' : i32} : () -> ()\n'
    status, _, err = run(driver, ["--allow-unregistered-dialect", "-"], huge)
    check("huge literal", status == 1 and "integer constant out of range for attribute" in err and len(err) < 4096,
          err[:300])
    nested = b'"t.a"() : () -> ' + b"!spirv.ptr<" * 1_000_000 + b"f32" + b", Function>" * 1_000_000 + b"\n"
    status, _, err = run(driver, ["--allow-unregistered-dialect", "-"], nested)
    check("deep nesting", status == 1 and "nesting too deep" in err and len(err) < 4096, err[:300])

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
