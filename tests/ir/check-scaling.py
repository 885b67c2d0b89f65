#!/usr/bin/env python3
"""Runs the driver on inputs large enough that a cost growing with the
square of their size would take minutes, where a near-linear cost takes a
second or two: a chain of 200,000 conditional branches, every block using a
value of the entry (dominance queries deep in the dominator tree), and a
loop of as many blocks each branching back to its head (the dominators'
construction); an op branching to as many blocks labelled after it, and
as many uses of a large group's results before the group is defined (the
parser's tables of what is still to come); a switch of as many cases, each
forwarding a value to its block (the verifier's walk over the cases'
operands); an
integer of a million hexadecimal digits, printed in decimal from text and
from bytecode, and that decimal text read back; an integer of five million
decimal digits, read, and read and printed; and 2,000 distinct dialect
types each nested 250 deep (a body's end found once, not once per level
around it). Each run has a limit of CPU
time, not of wall-clock time (the machine may be shared), that only a cost
of that kind exceeds; what the runs print is checked too."""
import os
import random
import resource
import subprocess
import sys
import tempfile

BLOCKS = 200000
HEX_DIGITS = 1000000
DECIMAL_DIGITS = 5000000
# The CPU seconds a run may take. Reading five million decimal digits took
# 28 s when it was quadratic and takes 3 (an unloaded optimized build, one
# core): its limit is tighter. Every other run took minutes and takes at
# most a few seconds.
CPU_SECONDS = 30
DECIMAL_READ_CPU_SECONDS = 15
# Branching to 200,000 blocks labelled after the branch took 20 s when each
# label searched the blocks still to come; it takes a fraction of a second.
FORWARD_BLOCKS_CPU_SECONDS = 5
# A switch of 200,000 cases took some 25 s to verify when each case's
# operands were found by a walk over the cases before it.
SWITCH_CPU_SECONDS = 5
# The largest group an op may have.
GROUP_RESULTS = 262143
# 2,000 types nested 250 deep (9 MB of text) took 12 s to read when every
# body was lexed and hashed again at each level around it; they take half
# a second.
DEEP_TYPES = 2000
TYPE_DEPTH = 250
DEEP_TYPES_CPU_SECONDS = 4
# Printing them kept the text of every type nested in another as well as the
# outer one's: 2.3 GB at the peak; 76 MB now.
DEEP_TYPES_PRINT_PEAK_MB = 400


def run(driver, args, cpu_seconds=CPU_SECONDS, peak_mb=None):
    """The driver's standard output, or an error: killed at `cpu_seconds`
    of CPU time, or (with `peak_mb`) a peak resident size above that."""
    def limit_cpu():
        resource.setrlimit(resource.RLIMIT_CPU, (cpu_seconds, cpu_seconds + 5))

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([driver] + args, stdout=out, stderr=err, preexec_fn=limit_cpu)
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    if proc.returncode < 0:
        return None, 'killed by signal %d (more than %d s of CPU time?)' % (-proc.returncode, cpu_seconds)
    if proc.returncode != 0:
        return None, 'status %d: %s' % (proc.returncode, stderr.decode()[:500])
    # ru_maxrss is in KiB on Linux.
    if peak_mb is not None and usage.ru_maxrss > peak_mb * 1024:
        return None, 'a peak of %d MB (more than %d MB)' % (usage.ru_maxrss // 1024, peak_mb)
    return stdout.decode(), None


def branch_chain(blocks):
    lines = ['spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {',
             '  spirv.func @f(%arg0: i1, %arg1: i32) -> i32 "None" {',
             '    spirv.Branch ^bb1']
    for i in range(1, blocks + 1):
        lines.append('  ^bb%d:' % i)
        lines.append('    %%%d = spirv.IAdd %%arg1, %%arg1 : i32' % i)
        lines.append('    spirv.BranchConditional %%arg0, ^bb%d, ^bb%d' % (i + 1, blocks + 1))
    lines += ['  ^bb%d:' % (blocks + 1), '    spirv.ReturnValue %arg1 : i32', '  }', '}']
    return '\n'.join(lines) + '\n'


def back_edge_loop(blocks):
    """A loop whose blocks, each branching to the next and back to the head,
    are written last first: the head's predecessors come deepest first."""
    lines = ['spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {',
             '  spirv.func @f(%arg0: i1, %arg1: i32) -> i32 "None" {',
             '    spirv.Branch ^bb1']
    for i in range(blocks, 0, -1):
        lines.append('  ^bb%d:' % i)
        lines.append('    %%%d = spirv.IAdd %%arg1, %%arg1 : i32' % i)
        lines.append('    spirv.BranchConditional %%arg0, ^bb%d, ^bb1' % (i + 1))
    lines += ['  ^bb%d:' % (blocks + 1), '    spirv.ReturnValue %arg1 : i32', '  }', '}']
    return '\n'.join(lines) + '\n'


def forward_blocks(blocks):
    """One op branching to every block of its region, each labelled after it."""
    lines = ['"test.region"() ({',
             '  "test.br"()[%s] : () -> ()' % ', '.join('^bb%d' % i for i in range(1, blocks + 1))]
    for i in range(1, blocks + 1):
        lines += ['^bb%d:' % i, '  "test.return"() : () -> ()']
    lines.append('}) : () -> ()')
    return '\n'.join(lines) + '\n'


def uses_ahead(uses, rng):
    """`uses` uses of results of the largest group, by numbers drawn at
    random, in a block written before the block that defines the group."""
    lines = ['"test.region"() ({', '  "test.br"()[^bb2] : () -> ()', '^bb1:']
    for _ in range(uses):
        lines.append('  "test.use"(%%v#%d) : (i8) -> ()' % rng.randrange(GROUP_RESULTS))
    lines += ['  "test.return"() : () -> ()', '^bb2:',
              '  %%v:%d = "test.group"() : () -> (%s)' % (GROUP_RESULTS, ', '.join(['i8'] * GROUP_RESULTS)),
              '  "test.br"()[^bb1] : () -> ()', '}) : () -> ()']
    return '\n'.join(lines) + '\n'


def switch_cases(cases):
    """A switch whose every case forwards a value to a block of its own."""
    lines = ['spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {',
             '  spirv.func @f(%arg0: i32, %arg1: f32) "None" {',
             '    spirv.Switch %arg0 : i32, [',
             '      default: ^bb%d(%%arg1 : f32),' % (cases + 1),
             ',\n'.join('      %d: ^bb%d(%%arg1 : f32)' % (i, i + 1) for i in range(cases)),
             '    ]']
    for i in range(1, cases + 2):
        lines += ['  ^bb%d(%%a%d: f32):' % (i, i), '    spirv.Return']
    lines += ['  }', '}']
    return '\n'.join(lines) + '\n'


def deep_types(count, depth):
    """`count` globals, each of a distinct type: arrays nested `depth` deep
    in a pointer, the innermost array's length telling the types apart."""
    lines = ['spirv.module Logical GLSL450 requires #spirv.vce<v1.0, [Shader, Linkage], []> {']
    for i in range(count):
        text = '!spirv.array<%d x f32>' % (i + 1)
        for level in range(depth - 1):
            text = '!spirv.array<%d x %s>' % (level % 7 + 1, text)
        lines.append('  spirv.GlobalVariable @g%d : !spirv.ptr<%s, Private>' % (i, text))
    lines.append('}')
    return '\n'.join(lines) + '\n'


def constant(value, width):
    return '"test.wide"() {value = %s : i%d} : () -> ()\n' % (value, width)


def printed_value(text):
    """The value text of what the driver printed for constant()."""
    prefix = '"test.wide"() {value = '
    if not text.startswith(prefix) or ' : i' not in text:
        return None
    return text[len(prefix):text.index(' : i')]


def check_decimal(digits, value):
    """Whether `digits` (no sign) can be the decimal form of `value`: the
    count, the leading and the trailing eighteen digits."""
    if not digits.isdigit() or len(digits) < 36:
        return False
    count = len(digits)
    if not 10 ** (count - 1) <= value < 10 ** count:
        return False
    return int(digits[:18]) == value // 10 ** (count - 18) and int(digits[-18:]) == value % 10 ** 18


def main():
    global BLOCKS, HEX_DIGITS, DECIMAL_DIGITS, DEEP_TYPES
    driver = sys.argv[1]
    # An unoptimized or sanitized driver is ten to forty times slower: it
    # runs the same checks on a tenth of the sizes, for what the sanitizers
    # find; the costs are for an optimized build to show.
    if '--unoptimized' in sys.argv[2:]:
        BLOCKS, HEX_DIGITS, DECIMAL_DIGITS = BLOCKS // 10, HEX_DIGITS // 10, DECIMAL_DIGITS // 10
        DEEP_TYPES //= 10
    sys.set_int_max_str_digits(0)
    failures = []
    rng = random.Random(1)
    with tempfile.TemporaryDirectory() as scratch:
        def write(name, text):
            path = os.path.join(scratch, name)
            with open(path, 'w') as f:
                f.write(text)
            return path

        for name, text in (('a chain of %d branches', branch_chain(BLOCKS)),
                           ('a loop of %d blocks with back edges', back_edge_loop(BLOCKS))):
            out, error = run(driver, ['--check', write('blocks.vexo', text)])
            if error or out:
                failures.append((name % BLOCKS) + ': ' + (error or 'printed something'))

        unregistered = ['--allow-unregistered-dialect', '--check']
        out, error = run(driver, unregistered + [write('forward.vexo', forward_blocks(BLOCKS))],
                         FORWARD_BLOCKS_CPU_SECONDS)
        if error or out:
            failures.append('a branch to %d blocks labelled after it: %s' % (BLOCKS, error or 'printed something'))
        out, error = run(driver, unregistered + [write("ahead.vexo", uses_ahead(BLOCKS, random.Random(2)))])
        if error or out:
            failures.append('%d uses of a group before its definition: %s' % (BLOCKS, error or 'printed something'))

        out, error = run(driver, ['--check', write('switch.vexo', switch_cases(BLOCKS))], SWITCH_CPU_SECONDS)
        if error or out:
            failures.append('a switch of %d cases: %s' % (BLOCKS, error or 'printed something'))

        deep_text = deep_types(DEEP_TYPES, TYPE_DEPTH)
        deep_path = write('deep-types.vexo', deep_text)
        out, error = run(driver, ['--check', deep_path], DEEP_TYPES_CPU_SECONDS)
        if error or out:
            failures.append('%d types nested %d deep: %s' % (DEEP_TYPES, TYPE_DEPTH, error or 'printed something'))
        out, error = run(driver, [deep_path], DEEP_TYPES_CPU_SECONDS, DEEP_TYPES_PRINT_PEAK_MB)
        if error or out != deep_text:
            failures.append('%d types nested %d deep, printed: %s' % (DEEP_TYPES, TYPE_DEPTH,
                                                                      error or 'printed otherwise'))

        # The top digit makes the value negative in its signless type, as
        # it prints.
        hex_text = rng.choice('89ABCDEF') + ''.join(rng.choices('0123456789ABCDEF', k=HEX_DIGITS - 1))
        width = 4 * HEX_DIGITS
        magnitude = (1 << width) - int(hex_text, 16)
        hex_path = write('hex.vexo', constant('0x' + hex_text, width))
        args = ['--allow-unregistered-dialect']
        from_text, error = run(driver, args + [hex_path])
        value = from_text and printed_value(from_text)
        if error or not value or value[0] != '-' or not check_decimal(value[1:], magnitude):
            failures.append('%d hexadecimal digits printed in decimal: %s' % (HEX_DIGITS, error or (value or '')[:100]))
        bytecode = os.path.join(scratch, 'hex.vbc')
        _, error = run(driver, args + [hex_path, '--emit-bytecode', '-o', bytecode])
        from_bytecode, error = (None, error) if error else run(driver, args + [bytecode])
        if error or from_bytecode != from_text:
            failures.append('%d hexadecimal digits from bytecode: %s' % (HEX_DIGITS, error or 'printed otherwise'))
        if from_text:
            again, error = run(driver, args + [write('decimal-again.vexo', from_text)])
            if error or again != from_text:
                failures.append('the decimal text read back: %s' % (error or 'printed otherwise'))

        # One bit more than the value needs: it prints as it is written.
        decimal_text = rng.choice('123456789') + ''.join(rng.choices('0123456789', k=DECIMAL_DIGITS - 1))
        source = constant(decimal_text, DECIMAL_DIGITS * 33220 // 10000 + 2)
        decimal_path = write('decimal.vexo', source)
        _, error = run(driver, args + ['--check', decimal_path], DECIMAL_READ_CPU_SECONDS)
        if error:
            failures.append('%d decimal digits read: %s' % (DECIMAL_DIGITS, error))
        printed, error = run(driver, args + [decimal_path])
        if error or printed != source:
            failures.append('%d decimal digits: %s' % (DECIMAL_DIGITS, error or 'printed otherwise'))

    for failure in failures:
        print('FAIL: ' + failure)
    print('%d failed' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
