#!/usr/bin/env python3
"""Checks that run-fixtures.py catches a chunk whose intent changed: a
golden refreshed after a regression fails the compare run by its chunk and
the flipped expectation, and the update run refuses the flip unless
--allow-flip is given. Checks too that a golden leaves out exactly the
messages the comments state word for word, that a golden still in full
fails until migrate-goldens.py brings it to that form, and that a message
its comment no longer gives whole comes back into the golden. Works on
scratch fixtures in a temporary folder."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "run-fixtures.py")
MIGRATE = os.path.join(HERE, "migrate-goldens.py")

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

# Which messages the golden leaves out: a whole message (error or note), a
# part of one, two errors at one line stated in the order printed and in
# the other order, a warning of a chunk that verifies.
STATED = """// ARGS: --allow-unregistered-dialect
// expected-error@+1 {{use of undeclared SSA value name}}
"t.a"(%9) : (i32) -> ()
// -----
// expected-error@+1 {{undeclared SSA}}
"t.b"(%9) : (i32) -> ()
// -----
// expected-note@+1 {{prior use here}}
%0 = "t.c"() : () -> i32
// expected-error@+1 {{use of value '%0' expects different type than prior uses: 'f32' vs 'i32'}}
"t.d"(%0) : (f32) -> ()
// -----
// expected-error@+2 {{expected integer value}}
// expected-error@+1 {{failed to parse SPIRV_ResourceLimitsAttr parameter 'subgroup_size' which is to be a `int`}}
"t.e"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
// -----
// expected-error@+2 {{failed to parse SPIRV_ResourceLimitsAttr parameter 'subgroup_size' which is to be a `int`}}
// expected-error@+1 {{expected integer value}}
"t.f"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
// -----
spirv.module Logical GLSL450 {
  spirv.func @f(%v: vector<4xf32>) "None" {
    // expected-warning@+1 {{unknown key 'foo' when parsing properties dictionary}}
    %0 = "spirv.CompositeExtract"(%v) <{indices = [1 : i32], foo = 1 : i32}> : (vector<4xf32>) -> f32
    spirv.Return
  }
}
"""
STATED_GOLDEN = """stated.vexo:3:7: error: {{...}}
"t.a"(%9) : (i32) -> ()
      ^
// -----
stated.vexo:6:7: error: use of undeclared SSA value name
"t.b"(%9) : (i32) -> ()
      ^
// -----
stated.vexo:11:7: error: {{...}}
"t.d"(%0) : (f32) -> ()
      ^
stated.vexo:9:1: note: {{...}}
%0 = "t.c"() : () -> i32
^
// -----
stated.vexo:15:53: error: {{...}}
"t.e"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
                                                    ^
stated.vexo:15:53: error: {{...}}
"t.e"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
                                                    ^
// -----
stated.vexo:19:53: error: expected integer value
"t.f"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
                                                    ^
stated.vexo:19:53: error: failed to parse SPIRV_ResourceLimitsAttr parameter 'subgroup_size' which is to be a `int`
"t.f"() {v = #spirv.resource_limits<subgroup_size = >} : () -> ()
                                                    ^
// -----
stated.vexo:24:62: warning: {{...}}
    %0 = "spirv.CompositeExtract"(%v) <{indices = [1 : i32], foo = 1 : i32}> : (vector<4xf32>) -> f32
                                                             ^
spirv.module Logical GLSL450 {
  spirv.func @f(%arg0: vector<4xf32>) "None" {
    %0 = spirv.CompositeExtract %arg0[1 : i32] : vector<4xf32>
    spirv.Return
  }
}
"""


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

        def runner(*options, path=fixture, script=RUNNER):
            flags = ["--driver", driver, "--root", folder] + list(options) if script == RUNNER else []
            proc = subprocess.run([sys.executable, script] + flags + [path], stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, timeout=300)
            return proc.returncode, proc.stdout.decode()

        def write(text, path=fixture):
            with open(path, "w") as f:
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
                     "(the golden's error no longer produced: scratch.vexo:6:7: error: {{...}})",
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

        # The golden leaves out the messages the comments state whole.
        stated = os.path.join(folder, "stated.vexo")
        stated_golden = stated + ".expected"
        write(STATED, stated)
        status, out = runner("--update", path=stated)
        written = open(stated_golden).read()
        check("the golden leaves out what the comments state", status == 0 and written == STATED_GOLDEN,
              out + written)

        # A golden in full, as the driver prints it, fails until migrated.
        in_full = subprocess.run([driver, "--split-input-file", "--allow-unregistered-dialect", "stated.vexo"],
                                 cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT).stdout.decode()
        write(in_full, stated_golden)
        status, out = runner(path=stated)
        check("a golden in full fails", status == 1 and
              "-stated.vexo:3:7: error: use of undeclared SSA value name\n" in out and
              "+stated.vexo:3:7: error: {{...}}\n" in out, out)
        status, out = runner(path=stated, script=MIGRATE)
        check("migrate-goldens.py brings it to the form", status == 0 and "1 of 1 goldens migrated" in out and
              open(stated_golden).read() == STATED_GOLDEN, out)
        status, out = runner(path=stated, script=MIGRATE)
        check("and a second migration changes nothing", status == 0 and "0 of 1 goldens migrated" in out and
              open(stated_golden).read() == STATED_GOLDEN, out)
        status, out = runner(path=stated)
        check("the migrated golden passes", status == 0, out)

        # A comment that no longer gives its message whole (as when the
        # message grew): the expectation still holds, the golden does not.
        write(STATED.replace("{{use of undeclared SSA value name}}", "{{use of undeclared SSA}}"), stated)
        status, out = runner(path=stated)
        check("a message its comment no longer states comes back", status == 1 and
              "-stated.vexo:3:7: error: {{...}}\n" in out and
              "+stated.vexo:3:7: error: use of undeclared SSA value name\n" in out and
              "was not produced" not in out and "unexpected error" not in out, out)

    for failure in failures:
        print("FAIL " + failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
