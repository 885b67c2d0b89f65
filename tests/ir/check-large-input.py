#!/usr/bin/env python3
"""Runs the driver on a function large enough that its input is a mapped
file given back a step at a time and its tables (the reader's names and
entries, the uniquer's, the printer's) are blocks of several MiB, which the
driver allocates as mappings of their own: text and bytecode of the same
function must print the same text, that text must be the input itself (it is
written as the driver prints), and an error on the last line of a large
file must still quote that line, read again after its pages were given
back."""
import os
import subprocess
import sys
import tempfile

COUNT = 80000


def run(driver, args):
    proc = subprocess.run([driver] + args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def function_text(count, last_line):
    lines = ['spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {',
             '  spirv.func @f() -> i32 "None" {']
    # Named constants go to the parser's table of names and the printer's
    # set of taken names; numbered results to their pages.
    for i in range(count):
        lines.append('    %%cst%d_i32 = spirv.Constant %d : i32' % (i, i))
    for i in range(count):
        lines.append('    %%%d = spirv.IAdd %%cst%d_i32, %%cst%d_i32 : i32' % (i, i, (i + 1) % count))
    lines.append(last_line % (count - 1))
    lines.append('  }')
    lines.append('}')
    return '\n'.join(lines) + '\n'


def main():
    driver = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        text_path = os.path.join(scratch, 'large.vexo')
        with open(text_path, 'w') as f:
            f.write(function_text(COUNT, '    spirv.ReturnValue %%%d : i32'))
        with open(text_path) as f:
            source = f.read()

        status, printed, err = run(driver, [text_path])
        if status != 0 or printed != source:
            failures.append('text input does not print as itself (status %d): %s' % (status, err[:500]))

        bytecode_path = os.path.join(scratch, 'large.vbc')
        status, _, err = run(driver, [text_path, '--emit-bytecode', '-o', bytecode_path])
        if status != 0:
            failures.append('--emit-bytecode failed (status %d): %s' % (status, err[:500]))
        else:
            status, from_bytecode, err = run(driver, [bytecode_path])
            if status != 0 or from_bytecode != source:
                failures.append('bytecode input does not print the text (status %d): %s' % (status, err[:500]))

        # The last op names a value that is not defined: the diagnostic
        # quotes the line, at the end of a file read long after its start.
        bad_path = os.path.join(scratch, 'large-invalid.vexo')
        bad_line = '    spirv.ReturnValue %%undefined%d : i32'
        with open(bad_path, 'w') as f:
            f.write(function_text(COUNT, bad_line))
        line_number = 2 * COUNT + 3
        status, printed, err = run(driver, [bad_path])
        quoted = bad_line % (COUNT - 1)
        if (status != 1 or printed or not err.startswith('%s:%d:' % (bad_path, line_number))
                or "use of undeclared SSA value name" not in err or quoted not in err):
            failures.append('an error at the end of a large file (status %d): %s' % (status, err[:500]))

    for failure in failures:
        print('FAIL: ' + failure)
    print('%d passed, %d failed' % (3 - min(3, len(failures)), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
