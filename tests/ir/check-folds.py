#!/usr/bin/env python3
"""Compares the driver's folds with a model of the folding rules.

From a seeded random source it writes many small functions, each applying
one foldable operation to constants (or to arguments, where a rule looks
at values rather than constants) of 8, 16, 32 and 64 bits and of the bool
type, as scalars, splats, dense and sparse vectors of differing elements,
with values drawn from the edges (0, 1, -1, the signed minimum and maximum,
powers of two, shift amounts around the width) and uniformly. The driver
folds them with --canonicalize, one process per batch; each function's
returned (or, for a selection, stored) value is read back from the printed
output and compared with what the model below computes from the rules: a
constant, a struct of members, an argument, poison, or no fold. The
extended-arithmetic patterns are compared the same way; the nested-modulo,
negated-comparison and clamp patterns are checked by evaluating the
function before and after the rewrite on random inputs, and by counting
the operations that the rewrite removes. Every printed batch is also read
back and canonicalized once more, which must change nothing.

A mismatch prints the input function, the expected and the printed answer.

Usage: check-folds.py DRIVER [--cases N] [--seed S]
"""
import argparse
import random
import re
import subprocess
import sys

WIDTHS = (8, 16, 32, 64)
VECTOR_SIZES = (2, 3, 4, 8, 16)
CASES_PER_MODULE = 40
CASES_PER_RUN = 4000

NOFOLD = ('nofold',)
POISON = ('poison',)


# ---------------------------------------------------------------- types

class Ty:
    """An integer scalar (n == 0) or vector type of width w."""

    def __init__(self, w, n=0):
        self.w, self.n = w, n

    def __eq__(self, other):
        return (self.w, self.n) == (other.w, other.n)

    def __hash__(self):
        return hash((self.w, self.n))

    def count(self):
        return self.n or 1

    def elem(self):
        return 'i%d' % self.w

    def text(self):
        return self.elem() if not self.n else 'vector<%dx%s>' % (self.n, self.elem())

    def bool(self):
        return Ty(1, self.n)

    def mask(self):
        return (1 << self.w) - 1


class RawTy:
    """A type the model only names (a float type, say)."""

    def __init__(self, text):
        self._text = text

    def text(self):
        return self._text


def signed(v, w):
    return v - (1 << w) if v >> (w - 1) else v


def is_splat(vals):
    return all(v == vals[0] for v in vals)


def const_text(ty, vals, sparse=False):
    def one(v):
        if ty.w == 1:
            return 'true' if v else 'false'
        return str(signed(v, ty.w))
    if not ty.n:
        if ty.w == 1:
            return 'spirv.Constant %s' % one(vals[0])
        return 'spirv.Constant %s : %s' % (one(vals[0]), ty.text())
    if sparse:
        at = [k for k, v in enumerate(vals) if v]
        return 'spirv.Constant sparse<[%s], [%s]> : %s' % (
            ', '.join('[%d]' % k for k in at), ', '.join(one(vals[k]) for k in at), ty.text())
    return 'spirv.Constant dense<[%s]> : %s' % (', '.join(one(v) for v in vals), ty.text())


# ---------------------------------------------------------------- values

def draw(rng, w):
    m = (1 << w) - 1
    if w == 1:
        return rng.randrange(2)
    pick = rng.randrange(12)
    if pick == 0:
        return rng.choice((0, 1, m, 2, m - 1))
    if pick == 1:
        return rng.choice((1 << (w - 1), (1 << (w - 1)) - 1, (1 << (w - 1)) + 1, (1 << (w - 1)) - 2))
    if pick == 2:
        k = rng.randrange(w)
        return ((1 << k) + rng.choice((-1, 0, 1))) & m
    if pick == 3:
        return (-(1 << rng.randrange(w)) + rng.choice((-1, 0, 1))) & m
    if pick == 4:
        return rng.choice((w - 1, w, w + 1, w - 2, 2 * w)) & m
    if pick == 5:
        return rng.randrange(8)
    if pick == 6:
        return (-rng.randrange(1, 8)) & m
    if pick == 7:
        return rng.randrange(w + 2)
    return rng.getrandbits(w)


def draw_vals(rng, ty, kind=None):
    """Element values: a scalar, a splat or (mostly) differing elements."""
    if not ty.n:
        return [draw(rng, ty.w)]
    if kind is None:
        kind = rng.choice(('splat', 'mixed', 'mixed'))
    if kind == 'splat':
        return [draw(rng, ty.w)] * ty.n
    return [draw(rng, ty.w) for _ in range(ty.n)]


# ---------------------------------------------------------------- the model

def sdiv(a, b, w):
    sa, sb = signed(a, w), signed(b, w)
    q = abs(sa) // abs(sb)
    return (q if (sa < 0) == (sb < 0) else -q) & ((1 << w) - 1)


def srem(a, b, w):
    sa, sb = signed(a, w), signed(b, w)
    r = abs(sa) % abs(sb)
    return (-r if sa < 0 else r) & ((1 << w) - 1)


def smod(a, b, w):
    m = (1 << w) - 1
    sa, sb = signed(a, w), signed(b, w)
    r = abs(sa) % abs(sb)
    if r == 0:
        return 0
    if sb < 0:
        return (-r if sa < 0 else sb + r) & m
    return (sb - r if sa < 0 else r) & m


def signed_overflow(a, b, w):
    return b == (1 << w) - 1 and a == 1 << (w - 1)


# Element functions: (a, b, w) -> value, or None to refuse the whole fold.
BINARY = {
    'IAdd': lambda a, b, w: (a + b) & ((1 << w) - 1),
    'IMul': lambda a, b, w: (a * b) & ((1 << w) - 1),
    'ISub': lambda a, b, w: (a - b) & ((1 << w) - 1),
    'SDiv': lambda a, b, w: None if b == 0 or signed_overflow(a, b, w) else sdiv(a, b, w),
    'SRem': lambda a, b, w: None if b == 0 or signed_overflow(a, b, w) else srem(a, b, w),
    'SMod': lambda a, b, w: None if b == 0 or signed_overflow(a, b, w) else smod(a, b, w),
    'UDiv': lambda a, b, w: None if b == 0 else a // b,
    'UMod': lambda a, b, w: None if b == 0 else a % b,
    'BitwiseAnd': lambda a, b, w: a & b,
    'BitwiseOr': lambda a, b, w: a | b,
    'BitwiseXor': lambda a, b, w: a ^ b,
    'ShiftLeftLogical': lambda a, n, w: None if n >= w else (a << n) & ((1 << w) - 1),
    'ShiftRightLogical': lambda a, n, w: None if n >= w else a >> n,
    'ShiftRightArithmetic': lambda a, n, w: None if n >= w else (signed(a, w) >> n) & ((1 << w) - 1),
    'LogicalEqual': lambda a, b, w: int(a == b),
    'LogicalNotEqual': lambda a, b, w: int(a != b),
}

COMPARE = {
    'IEqual': (lambda a, b, w: a == b, True),
    'INotEqual': (lambda a, b, w: a != b, False),
    'SGreaterThan': (lambda a, b, w: signed(a, w) > signed(b, w), False),
    'SGreaterThanEqual': (lambda a, b, w: signed(a, w) >= signed(b, w), True),
    'UGreaterThan': (lambda a, b, w: a > b, False),
    'UGreaterThanEqual': (lambda a, b, w: a >= b, True),
    'SLessThan': (lambda a, b, w: signed(a, w) < signed(b, w), False),
    'SLessThanEqual': (lambda a, b, w: signed(a, w) <= signed(b, w), True),
    'ULessThan': (lambda a, b, w: a < b, False),
    'ULessThanEqual': (lambda a, b, w: a <= b, True),
}

UNARY = {
    'SNegate': lambda a, w: (-a) & ((1 << w) - 1),
    'Not': lambda a, w: ~a & ((1 << w) - 1),
    'LogicalNot': lambda a, w: 0 if a == 1 else 1,
}

# The float comparisons of the clamp chains, on values that are no NaN.
EVAL_ONLY = {
    'FOrdLessThan': lambda a, b, w: a < b,
    'FOrdLessThanEqual': lambda a, b, w: a <= b,
}

COMMUTATIVE = {'IAdd', 'IMul', 'LogicalAnd', 'LogicalOr', 'LogicalEqual', 'LogicalNotEqual',
               'IEqual', 'INotEqual', 'BitwiseAnd', 'BitwiseOr', 'BitwiseXor'}


class Operand:
    """What the model knows of an operand: a constant of a type ('const'),
    poison ('poison') or an argument k ('arg'); `ident` names the SSA value,
    so two operands with one ident are the same value."""

    def __init__(self, kind, ty, vals=None, arg=None, ident=None, sparse=False):
        self.kind, self.ty, self.vals, self.arg, self.ident = kind, ty, vals, arg, ident
        # A sparse constant is an elements attribute but never a splat.
        self.sparse = sparse

    def answer(self):
        if self.kind == 'const':
            return ('val', tuple(self.vals))
        if self.kind == 'poison':
            return POISON
        return ('arg', self.arg)

    def int_const(self):
        """The integer constant operand test: a scalar or a splat."""
        if self.kind == 'const' and not self.sparse and is_splat(self.vals):
            return self.vals[0]
        return None


def binary_rule(f, l, r):
    """The poison-aware binary constant folding rule with the refuse flag."""
    if l.kind == 'poison':
        return POISON
    if r.kind == 'poison':
        return POISON
    if l.kind != 'const' or r.kind != 'const' or l.ty != r.ty:
        return NOFOLD
    out = []
    for a, b in zip(l.vals, r.vals):
        v = f(a, b, l.ty.w)
        if v is None:
            return NOFOLD
        out.append(v)
    return ('val', tuple(out))


def zero(ty):
    return ('val', (0,) * ty.count())


def hook(op, x, y):
    """The fold hook of a binary operation; None when it answers nothing."""
    c2 = y.int_const()
    ones = y.ty.mask() if y.kind == 'const' else None
    same = x.ident == y.ident
    if op == 'IAdd' and c2 == 0:
        return x.answer()
    if op == 'IMul':
        if c2 == 0:
            return y.answer()
        if c2 == 1:
            return x.answer()
    if op == 'ISub' and same:
        return zero(x.ty)
    if op in ('SDiv', 'UDiv') and c2 == 1:
        return x.answer()
    if op in ('SRem', 'SMod', 'UMod') and c2 == 1:
        return zero(x.ty)
    if op.startswith('Shift') and c2 == 0:
        return x.answer()
    if op == 'BitwiseAnd':
        if same:
            return x.answer()
        if c2 == 0:
            return y.answer()
        if c2 is not None and c2 == ones:
            return x.answer()
    if op == 'BitwiseOr':
        if same:
            return x.answer()
        if c2 == 0:
            return x.answer()
        if c2 is not None and c2 == ones:
            return y.answer()
    if op == 'BitwiseXor':
        if c2 == 0:
            return x.answer()
        if same:
            return zero(x.ty)
    if op in ('LogicalAnd', 'LogicalOr'):
        if c2 is None:
            return None
        if (c2 == 1) == (op == 'LogicalAnd'):
            return x.answer()
        return y.answer()
    if op == 'LogicalEqual' and same:
        return ('val', (1,) * x.ty.count())
    if op == 'LogicalNotEqual':
        if c2 == 0:
            return x.answer()
        if same:
            return ('val', (0,) * x.ty.count())
    if op in COMPARE:
        pred, itself = COMPARE[op]
        if same:
            return ('val', (int(itself),) * x.ty.count())
        if x.kind != 'const' or y.kind != 'const' or x.ty != y.ty:
            return None
        return ('val', tuple(int(pred(a, b, x.ty.w)) for a, b in zip(x.vals, y.vals)))
    res = binary_rule(BINARY[op], x, y)
    return None if res == NOFOLD else res


def model_binary(op, x, y):
    res = hook(op, x, y)
    if res is None and op in COMMUTATIVE and x.kind in ('const', 'poison') and y.kind == 'arg':
        # The framework's commutative fold moves the constant to the right;
        # the next round folds the swapped operation.
        res = hook(op, y, x)
    return NOFOLD if res is None else res


def model_unary(op, x):
    if x.kind == 'poison':
        return POISON
    if x.kind != 'const':
        return NOFOLD
    return ('val', tuple(UNARY[op](a, x.ty.w) for a in x.vals))


# ---------------------------------------------------------------- cases

class Case:
    """One function: its argument types, its body lines (which define
    %r), its result type and the model's answer. A case with poison is
    written at the top level, where poison may stand."""

    def __init__(self, args, body, rty, expect, poison=False, kind='fold', flags=()):
        self.args, self.body, self.rty, self.expect = args, body, rty, expect
        self.poison, self.kind, self.flags = poison, kind, flags
        self.order_args = None

    def root(self):
        """The operation that defines the result, which stays when nothing folds."""
        return 'spirv.' + self.body[-1].split('spirv.', 1)[1].split(' ', 1)[0]


def operand_text(name, o):
    if o.kind == 'const':
        return ['%%%s = %s' % (name, const_text(o.ty, o.vals, o.sparse))]
    if o.kind == 'poison':
        return ['%%%s = ub.poison : %s' % (name, o.ty.text())]
    return []


def ref(name, o):
    return '%%arg%d' % o.arg if o.kind == 'arg' else '%' + name


def int_type(rng):
    return Ty(rng.choice(WIDTHS), rng.choice((0, 0) + VECTOR_SIZES))


def make_operands(rng, ty, ty2):
    """Two operands: constants mostly, else arguments, the same value, or
    poison on either side."""
    pick = rng.randrange(100)
    if pick < 75:
        return (Operand('const', ty, draw_vals(rng, ty), ident='a'),
                Operand('const', ty2, draw_vals(rng, ty2), ident='b'))
    if pick < 83:
        return (Operand('arg', ty, arg=0, ident='x'),
                Operand('const', ty2, draw_vals(rng, ty2, rng.choice(('splat', 'splat', 'mixed'))), ident='b'))
    if pick < 86:
        return (Operand('const', ty, draw_vals(rng, ty, rng.choice(('splat', 'splat', 'mixed'))), ident='a'),
                Operand('arg', ty2, arg=0, ident='x'))
    if pick < 87:
        return (Operand('arg', ty, arg=0, ident='x'), Operand('arg', ty2, arg=1, ident='y'))
    if pick < 90 and ty == ty2:
        o = Operand('arg', ty, arg=0, ident='x') if rng.randrange(2) else \
            Operand('const', ty, draw_vals(rng, ty), ident='a')
        return o, o
    sides = rng.choice(('l', 'r', 'lr'))
    def side(s, t, ident):
        if s in sides:
            return Operand('poison', t, ident='p' + ident)
        if rng.randrange(2):
            return Operand('arg', t, arg=0, ident='x')
        return Operand('const', t, draw_vals(rng, t), ident=ident)
    return side('l', ty, 'a'), side('r', ty2, 'b')


def binary_case(rng, op):
    if op.startswith('Logical'):
        ty = Ty(1, rng.choice((0,) + VECTOR_SIZES))
        ty2 = ty
    else:
        ty = int_type(rng)
        ty2 = ty
        if op.startswith('Shift') and rng.randrange(6) == 0:
            ty2 = Ty(rng.choice(WIDTHS), ty.n)
    x, y = make_operands(rng, ty, ty2)
    for o in (x, y):
        if o.kind == 'const' and ty.n and rng.randrange(8) == 0:
            o.sparse = True
    lines = operand_text('a', x)
    if y.ident != x.ident:
        lines += operand_text('b', y)
    names = [ref('a', x), ref('b', y) if y.ident != x.ident else ref('a', x)]
    if op.startswith('Shift'):
        tys = '%s, %s' % (ty.text(), ty2.text())
    else:
        tys = ty.text()
    lines.append('%%r = spirv.%s %s, %s : %s' % (op, names[0], names[1], tys))
    rty = ty.bool() if op in COMPARE else ty
    arg_types = {}
    for o in (x, y):
        if o.kind == 'arg':
            arg_types[o.arg] = o.ty
    args = [arg_types[k] for k in sorted(arg_types)]
    poison = 'poison' in (x.kind, y.kind)
    if x.kind == y.kind and x.kind in ('const', 'poison') and x.ty == y.ty and x.vals == y.vals \
            and x.sparse == y.sparse:
        # Canonicalization keeps one constant operation per value: two equal
        # constants become the same value before the operation is folded.
        y = Operand(y.kind, y.ty, y.vals, ident=x.ident, sparse=y.sparse)
    return Case(args, lines, rty, model_binary(op, x, y), poison)


def unary_case(rng, op):
    ty = Ty(1, rng.choice((0,) + VECTOR_SIZES)) if op == 'LogicalNot' else int_type(rng)
    pick = rng.randrange(20)
    if pick == 0:
        # The operation of its own result: the inner operand.
        lines = ['%%i = spirv.%s %%arg0 : %s' % (op, ty.text()),
                 '%%r = spirv.%s %%i : %s' % (op, ty.text())]
        return Case([ty], lines, ty, ('arg', 0))
    if pick == 1:
        lines = ['%%r = spirv.%s %%arg0 : %s' % (op, ty.text())]
        return Case([ty], lines, ty, NOFOLD)
    if pick == 2:
        lines = ['%%p = ub.poison : %s' % ty.text(), '%%r = spirv.%s %%p : %s' % (op, ty.text())]
        return Case([], lines, ty, POISON, poison=True)
    x = Operand('const', ty, draw_vals(rng, ty), sparse=bool(ty.n) and rng.randrange(6) == 0)
    lines = operand_text('a', x) + ['%%r = spirv.%s %%a : %s' % (op, ty.text())]
    return Case([], lines, ty, model_unary(op, x))


def select_case(rng):
    ty = int_type(rng)
    if rng.randrange(5) == 0:
        ty = ty.bool()
    cty = ty.bool()
    if ty.n and rng.randrange(4) == 0:
        # One bool picks a whole vector.
        cty = Ty(1)
    pick = rng.randrange(10)
    if pick == 3:
        # A poison condition picks nothing.
        lines = ['%%c = ub.poison : %s' % cty.text(),
                 '%%r = spirv.Select %%c, %%arg0, %%arg1 : %s, %s' % (cty.text(), ty.text())]
        return Case([ty, ty], lines, ty, NOFOLD, poison=True)
    cond = draw_vals(rng, cty)
    t = Operand('const', ty, draw_vals(rng, ty))
    f = Operand('const', ty, draw_vals(rng, ty))
    lines = []
    args = []
    if pick == 0:
        # The same value on both sides, whatever the condition.
        lines = ['%%r = spirv.Select %%arg0, %%arg1, %%arg1 : %s, %s' % (cty.text(), ty.text())]
        return Case([cty, ty], lines, ty, ('arg', 1))
    if pick == 1:
        f = Operand('arg', ty, arg=0)
        args = [ty]
    if pick == 4:
        t = Operand('poison', ty)
    if pick == 5:
        f = Operand('poison', ty)
    if pick == 2:
        t = Operand('arg', ty, arg=0)
        args = [ty]
    sparse_cond = bool(cty.n) and rng.randrange(6) == 0
    for o in (t, f):
        if o.kind == 'const' and ty.n and rng.randrange(6) == 0:
            o.sparse = True
    lines = ['%%c = %s' % const_text(cty, cond, sparse_cond)] + operand_text('t', t) + operand_text('f', f)
    lines.append('%%r = spirv.Select %%c, %s, %s : %s, %s'
                 % (ref('t', t), ref('f', f), cty.text(), ty.text()))
    if t.kind == 'const' and f.kind == 'const' and t.vals == f.vals and t.sparse == f.sparse:
        # One constant operation for both: the same value.
        return Case(args, lines, ty, t.answer())
    if is_splat(cond) and not sparse_cond:
        expect = (t if cond[0] else f).answer()
    elif t.kind == 'const' and f.kind == 'const' and not (sparse_cond or t.sparse or f.sparse):
        expect = ('val', tuple(tv if c else fv for c, tv, fv in zip(cond, t.vals, f.vals)))
    else:
        expect = NOFOLD
    return Case(args, lines, ty, expect, poison='poison' in (t.kind, f.kind))


def extract_case(rng):
    n = rng.choice(VECTOR_SIZES)
    ty = Ty(rng.choice(WIDTHS), n)
    ety = Ty(ty.w)
    i = rng.randrange(n)
    pick = rng.randrange(4)
    if pick == 0:
        vals = draw_vals(rng, ty)
        lines = ['%%v = %s' % const_text(ty, vals, rng.randrange(4) == 0),
                 '%%r = spirv.CompositeExtract %%v[%d : i32] : %s' % (i, ty.text())]
        return Case([], lines, ety, ('val', (vals[i],)))
    # Inserts into a construct of arguments or into a constant.
    j = rng.randrange(n)
    if pick == 1:
        lines = ['%%v = spirv.CompositeConstruct %s : (%s) -> %s'
                 % (', '.join('%%arg%d' % k for k in range(n)), ', '.join([ety.text()] * n), ty.text())]
        args = [ety] * n
        base_answer = ('arg', i)
    else:
        vals = draw_vals(rng, ty)
        lines = ['%%v = %s' % const_text(ty, vals)]
        args = []
        base_answer = NOFOLD
    # A chain of inserts: the last one at the extracted index is the answer.
    expect = base_answer
    prev = '%v'
    for step in range(rng.randrange(1, 4)):
        j = rng.randrange(n)
        args.append(ety)
        lines.append('%%w%d = spirv.CompositeInsert %%arg%d, %s[%d : i32] : %s into %s'
                     % (step, len(args) - 1, prev, j, ety.text(), ty.text()))
        prev = '%%w%d' % step
        if i == j:
            expect = ('arg', len(args) - 1)
    lines.append('%%r = spirv.CompositeExtract %s[%d : i32] : %s' % (prev, i, ty.text()))
    return Case(args, lines, ety, expect)


def uconvert_mask_case(rng):
    """BitwiseAnd of a UConvert and a mask: the conversion's result when
    the mask's low bits cover every bit of the converted value."""
    n = rng.choice((0, 0) + VECTOR_SIZES)
    w0, w1 = rng.sample(WIDTHS, 2)
    src, dst = Ty(w0, n), Ty(w1, n)
    if rng.randrange(3):
        k = rng.choice((w0, w0, w0 - 1, w0 + 1, w1))
        vals = [((1 << min(k, w1)) - 1) | (rng.getrandbits(w1) & ~((1 << w0) - 1) if rng.randrange(2) else 0)]
        vals = [vals[0] & dst.mask()] * dst.count()
    else:
        vals = draw_vals(rng, dst)
    m = Operand('const', dst, vals, sparse=bool(n) and rng.randrange(6) == 0)
    lines = ['%%u = spirv.UConvert %%arg0 : %s to %s' % (src.text(), dst.text())]
    lines += operand_text('b', m)
    lines.append('%%r = spirv.BitwiseAnd %%u, %%b : %s' % dst.text())
    c = m.int_const()
    if c == 0:
        expect = m.answer()
    elif c == dst.mask():
        expect = ('op', 'spirv.UConvert')
    elif c is not None and w0 < w1 and c & ((1 << w0) - 1) == (1 << w0) - 1:
        expect = ('op', 'spirv.UConvert')
    else:
        expect = NOFOLD
    return Case([src], lines, dst, expect)


def bitcast_case(rng):
    """Chains of two casts: back to the start cancel, to a third type the
    outer one casts the start directly."""
    chains = [('i32', 'f32', 'i32'), ('vector<2xf32>', 'vector<2xi32>', 'vector<2xf32>'),
              ('vector<2xf32>', 'vector<2xi32>', 'i64'), ('f32', 'i32', 'vector<2xi16>'),
              ('i64', 'vector<2xi32>', 'vector<4xi16>'), ('vector<4xi16>', 'i64', 'vector<4xi16>')]
    a, b, c = rng.choice(chains)
    if rng.randrange(4) == 0:
        # A cast of a constant stays a cast.
        ty = Ty(int(a[1:])) if a.startswith('i') else None
        if ty:
            lines = ['%%k = %s' % const_text(ty, draw_vals(rng, ty)),
                     '%%r = spirv.Bitcast %%k : %s to %s' % (a, b)]
            return Case([], lines, RawTy(b), NOFOLD)
    lines = ['%%i = spirv.Bitcast %%arg0 : %s to %s' % (a, b),
             '%%r = spirv.Bitcast %%i : %s to %s' % (b, c)]
    expect = ('arg', 0) if a == c else ('op', 'spirv.Bitcast')
    return Case([RawTy(a)], lines, RawTy(c), expect)


def nested_insert_case(rng):
    """Extracts at one or two indices through inserts at one or two into an
    array of vectors: an insert at the same index list is the answer, one
    that differs somewhere is walked past, one whose list is a prefix of the
    other (or the other way round) stops the walk."""
    vty = Ty(rng.choice(WIDTHS), 2)
    aty = '!spirv.array<2 x %s>' % vty.text()

    def indices():
        return [rng.randrange(2) for _ in range(rng.choice((1, 2)))]

    def text(idx):
        return ', '.join('%d : i32' % i for i in idx)

    want = indices()
    args = [RawTy(aty)]
    lines = []
    prev = '%arg0'
    inserts = []
    for step in range(rng.randrange(1, 4)):
        at = indices()
        args.append(vty if len(at) == 1 else Ty(vty.w))
        lines.append('%%w%d = spirv.CompositeInsert %%arg%d, %s[%s] : %s into %s'
                     % (step, len(args) - 1, prev, text(at), args[-1].text(), aty))
        prev = '%%w%d' % step
        inserts.append((at, len(args) - 1))
    lines.append('%%r = spirv.CompositeExtract %s[%s] : %s' % (prev, text(want), aty))
    expect = NOFOLD
    for at, arg in reversed(inserts):
        if at == want:
            expect = ('arg', arg)
            break
        if any(a != b for a, b in zip(at, want)):
            continue
        break
    return Case(args, lines, vty if len(want) == 1 else Ty(vty.w), expect)


def poison_cast_case(rng):
    """Poison is no constant composite to extract from, and a cast of it
    stays a cast."""
    ty = Ty(rng.choice(WIDTHS), rng.choice(VECTOR_SIZES))
    if rng.randrange(2):
        lines = ['%%p = ub.poison : %s' % ty.text(),
                 '%%r = spirv.CompositeExtract %%p[%d : i32] : %s' % (rng.randrange(ty.n), ty.text())]
        return Case([], lines, Ty(ty.w), NOFOLD, poison=True)
    lines = ['%p = ub.poison : i32', '%r = spirv.Bitcast %p : i32 to f32']
    return Case([], lines, RawTy('f32'), NOFOLD, poison=True)


def array_extract_case(rng):
    """An element of a constant array of vectors, of scalars (as an array
    attribute, a dense or a sparse block), or a member of a struct."""
    pick = rng.randrange(4)
    if pick == 0:
        tys = [Ty(rng.choice(WIDTHS)) for _ in range(rng.randrange(1, 4))]
        vals = [draw(rng, t.w) for t in tys]
        sty = '!spirv.struct<(%s)>' % ', '.join(t.text() for t in tys)
        members = ', '.join('%d : %s' % (signed(v, t.w), t.text()) for v, t in zip(vals, tys))
        i = rng.randrange(len(tys))
        lines = ['%%a = spirv.Constant [%s] : %s' % (members, sty),
                 '%%r = spirv.CompositeExtract %%a[%d : i32] : %s' % (i, sty)]
        return Case([], lines, tys[i], ('val', (vals[i],)))
    if pick == 1:
        k = rng.randrange(1, 6)
        ety = Ty(rng.choice(WIDTHS))
        vals = draw_vals(rng, Ty(ety.w, k)) if k > 1 else [draw(rng, ety.w)]
        aty = '!spirv.array<%d x %s>' % (k, ety.text())
        tty = 'tensor<%dx%s>' % (k, ety.text())
        form = rng.randrange(3)
        if form == 0:
            value = '[%s]' % ', '.join('%d : %s' % (signed(v, ety.w), ety.text()) for v in vals)
        elif form == 1:
            value = 'dense<[%s]> : %s' % (', '.join(str(signed(v, ety.w)) for v in vals), tty)
        else:
            at = [j for j, v in enumerate(vals) if v]
            value = 'sparse<[%s], [%s]> : %s' % (', '.join('[%d]' % j for j in at),
                                                 ', '.join(str(signed(vals[j], ety.w)) for j in at), tty)
        i = rng.randrange(k)
        lines = ['%%a = spirv.Constant %s : %s' % (value, aty),
                 '%%r = spirv.CompositeExtract %%a[%d : i32] : %s' % (i, aty)]
        return Case([], lines, ety, ('val', (vals[i],)))
    n, k = rng.choice(VECTOR_SIZES[:3]), rng.randrange(1, 4)
    vty = Ty(rng.choice(WIDTHS), n)
    rows = [draw_vals(rng, vty) for _ in range(k)]
    aty = '!spirv.array<%d x %s>' % (k, vty.text())
    body = ', '.join('%s : %s' % (const_text(vty, r).split(' ', 1)[1].rsplit(' : ', 1)[0], vty.text())
                     for r in rows)
    i, j = rng.randrange(k), rng.randrange(n)
    lines = ['%%a = spirv.Constant [%s] : %s' % (body, aty)]
    if rng.randrange(2):
        lines.append('%%r = spirv.CompositeExtract %%a[%d : i32, %d : i32] : %s' % (i, j, aty))
        return Case([], lines, Ty(vty.w), ('val', (rows[i][j],)))
    lines.append('%%r = spirv.CompositeExtract %%a[%d : i32] : %s' % (i, aty))
    return Case([], lines, vty, ('val', tuple(rows[i])))


def extended_case(rng):
    op = rng.choice(('IAddCarry', 'ISubBorrow', 'SMulExtended', 'UMulExtended'))
    ty = int_type(rng)
    w, m = ty.w, ty.mask()
    sty = '!spirv.struct<(%s, %s)>' % (ty.text(), ty.text())

    def members(a, b):
        if op == 'IAddCarry':
            return (a + b) & m, int(a + b > m)
        if op == 'ISubBorrow':
            return (a - b) & m, int(a < b)
        if op == 'SMulExtended':
            p = signed(a, w) * signed(b, w)
        else:
            p = a * b
        return p & m, (p >> w) & m

    pick = rng.randrange(8)
    x = Operand('const', ty, draw_vals(rng, ty))
    y = Operand('const', ty, draw_vals(rng, ty))
    if pick == 0:
        y = Operand('const', ty, [0] * ty.count())
    if pick == 1 and op == 'UMulExtended':
        y = Operand('const', ty, [1] * ty.count())
    if pick in (2, 3):
        x = Operand('arg', ty, arg=0)
        if rng.randrange(2):
            y = Operand('const', ty, [rng.choice((0, 1))] * ty.count())
    for o in (x, y):
        if o.kind == 'const' and ty.n and rng.randrange(6) == 0:
            o.sparse = True
    lines = operand_text('a', x) + operand_text('b', y)
    lines.append('%%r = spirv.%s %s, %%b : %s' % (op, ref('a', x), sty))
    c2 = y.int_const()
    if x.kind == 'const':
        pairs = [members(a, b) for a, b in zip(x.vals, y.vals)]
        expect = ('struct', (('val', tuple(p[0] for p in pairs)), ('val', tuple(p[1] for p in pairs))))
    elif c2 == 0 and op in ('IAddCarry', 'ISubBorrow'):
        expect = ('struct', (('arg', 0), zero(ty)))
    elif c2 == 0:
        expect = ('struct', (zero(ty), zero(ty)))
    elif c2 == 1 and op == 'UMulExtended':
        expect = ('struct', (('arg', 0), zero(ty)))
    else:
        expect = NOFOLD
    return Case([ty] if x.kind == 'arg' else [], lines, ('struct', sty), expect)


def umod_case(rng):
    """umod(umod(x, c0), c1): rewritten to umod(x, c1) exactly when c1 has
    no zero element and c1 divides c0 element-wise; the value is the same
    either way."""
    ty = int_type(rng)
    c1 = draw_vals(rng, ty)
    if rng.randrange(2):
        c0 = [(v * rng.randrange(1, 4)) & ty.mask() for v in c1]
    else:
        c0 = draw_vals(rng, ty)
    # A divisor of 1 folds the modulo to zero before the pattern has a turn.
    c0, c1 = [[2] * len(c) if c == [1] * len(c) else c for c in (c0, c1)]
    # A sparse inner divisor is no dense constant: the pattern declines it.
    sparse0 = bool(ty.n) and rng.randrange(6) == 0
    lines = ['%%c0 = %s' % const_text(ty, c0, sparse0), '%%c1 = %s' % const_text(ty, c1),
             '%%i = spirv.UMod %%arg0, %%c0 : %s' % ty.text(),
             '%%r = spirv.UMod %%i, %%c1 : %s' % ty.text()]
    rewrite = not sparse0 and all(v != 0 for v in c1) and all(a % b == 0 for a, b in zip(c0, c1))
    # After the rewrite the inner modulo is dead and erased.
    return Case([ty], lines, ty, ('count', 'spirv.UMod', 1 if rewrite else 2), kind='eval')


CHAIN_LEVELS = ['!spirv.array<4 x !spirv.array<4 x !spirv.array<4 x vector<4xi32>>>>',
                '!spirv.array<4 x !spirv.array<4 x vector<4xi32>>>',
                '!spirv.array<4 x vector<4xi32>>', 'vector<4xi32>', 'i32']


def chain_case(rng):
    """Access chains through the result of another: one chain from the
    first base with all the indices, the inner ones first."""
    def ptr(level):
        return '!spirv.ptr<%s, Function>' % CHAIN_LEVELS[level]

    args = [RawTy(ptr(0))]
    lines, want = [], []
    level, prev = 0, '%arg0'
    for step in range(rng.randrange(2, 4)):
        names, types = [], []
        for _ in range(rng.randrange(0, 5 - level if step else 4 - level)):
            if rng.randrange(2):
                args.append(Ty(32))
                names.append('%%arg%d' % (len(args) - 1))
                want.append(('arg', len(args) - 1))
            else:
                v = rng.randrange(4)
                names.append('%%k%d_%d' % (step, len(names)))
                lines.append('%s = spirv.Constant %d : i32' % (names[-1], v))
                want.append(('val', (v,)))
            types.append('i32')
        lines.append('%%c%d = spirv.AccessChain %s[%s] : %s, %s -> %s'
                     % (step, prev, ', '.join(names), ptr(level), ', '.join(types), ptr(level + len(names))))
        prev = '%%c%d' % step
        level += len(names)
    lines.append('%%r = spirv.Load "Function" %s : %s' % (prev, CHAIN_LEVELS[level]))
    rty = RawTy(CHAIN_LEVELS[level])
    return Case(args, lines, rty, ('load', ('chain', ('arg', 0), tuple(want))))


def negation_case(rng):
    op = rng.choice(('IEqual', 'INotEqual', 'LogicalEqual', 'LogicalNotEqual', 'SLessThan', 'UGreaterThanEqual'))
    ty = Ty(1, rng.choice((0,) + VECTOR_SIZES)) if op.startswith('Logical') else int_type(rng)
    lines = ['%%i = spirv.%s %%arg0, %%arg1 : %s' % (op, ty.text()),
             '%%r = spirv.LogicalNot %%i : %s' % ty.bool().text()]
    # Only the equalities have an opposite that replaces the negation.
    count = 0 if 'Equal' in op and not op.startswith(('S', 'U')) else 1
    return Case([ty, ty], lines, ty.bool(), ('count', 'spirv.LogicalNot', count), kind='eval')


class FloatTy:
    """f32 or a vector of it, for the float clamps; its values are drawn
    from a few exact ones."""

    def __init__(self, n):
        self.n = n

    def count(self):
        return self.n or 1

    def text(self):
        return 'f32' if not self.n else 'vector<%dxf32>' % self.n

    def bool(self):
        return Ty(1, self.n)

    def draw(self, rng):
        return [rng.choice((-2.5, -1.0, -0.0, 0.0, 0.5, 1.0, 3.0, 1e30)) for _ in range(self.count())]


def clamp_case(rng):
    cmp = rng.choice(('SLessThan', 'SLessThanEqual', 'ULessThan', 'ULessThanEqual',
                      'FOrdLessThan', 'FOrdLessThanEqual'))
    if cmp.startswith('F'):
        ty = FloatTy(rng.choice((0, 2, 3, 4)))
    else:
        ty = Ty(rng.choice(WIDTHS), rng.choice((0,) + VECTOR_SIZES))
    b, t = ty.bool().text(), ty.text()
    # arg0 the value, arg1 the lower bound, arg2 the upper bound.
    # A chain in which one operand is another value is no clamp.
    wrong = rng.randrange(6) == 0
    bad = '%arg3' if wrong else None
    if rng.randrange(2):
        lines = ['%%c0 = spirv.%s %%arg1, %%arg0 : %s' % (cmp, t),
                 '%%m = spirv.Select %%c0, %%arg0, %%arg1 : %s, %s' % (b, t),
                 '%%c1 = spirv.%s %%m, %%arg2 : %s' % (cmp, t),
                 '%%r = spirv.Select %%c1, %%m, %%arg2 : %s, %s' % (b, t)]
    else:
        lines = ['%%c1 = spirv.%s %%arg2, %%arg0 : %s' % (cmp, t),
                 '%%c0 = spirv.%s %%arg0, %%arg1 : %s' % (cmp, t),
                 '%%m = spirv.Select %%c0, %%arg1, %%arg0 : %s, %s' % (b, t),
                 '%%r = spirv.Select %%c1, %%arg2, %%m : %s, %s' % (b, t)]
    if wrong:
        k = rng.randrange(len(lines))
        names = re.findall(r'%arg\d', lines[k])
        lines[k] = lines[k].replace(rng.choice(names), bad, 1)
    case = Case([ty, ty, ty, ty], lines, ty, ('count', 'spirv.Select', 2 if wrong else 0), kind='eval',
                flags=('--gl-clamp',))
    # A clamp's result is not defined for a lower bound above the upper one
    # (where the second shape of selects still gives one): the inputs are
    # drawn in order.
    key = (lambda v: signed(v, ty.w)) if cmp.startswith('S') else (lambda v: v)
    case.order_args = lambda args: [args[0]] + [list(p) for p in zip(
        *[sorted(pair, key=key) for pair in zip(args[1], args[2])])] + [args[3]]
    return case


def selection_case(rng):
    """A selection whose two arms store through one pointer: a select of
    the two values and one store, which the select folder may fold
    further. Arms that differ in their pointer or memory access stay."""
    # Pointers to vectors of more than four elements need a capability.
    ty = Ty(rng.choice(WIDTHS), rng.choice((0, 2, 3, 4)))
    ptr = '!spirv.ptr<%s, Function>' % ty.text()
    cond = rng.choice(('arg', 'arg', 'true', 'false'))
    t = Operand('const', ty, draw_vals(rng, ty), ident='t') if rng.randrange(3) else Operand('arg', ty, arg=3)
    f = Operand('const', ty, draw_vals(rng, ty), ident='f') if rng.randrange(3) else Operand('arg', ty, arg=4)
    if rng.randrange(6) == 0:
        f = t
    lines = operand_text('t', t) + (operand_text('f', f) if f is not t else [])
    if cond != 'arg':
        lines.append('%%c = spirv.Constant %s' % cond)
    access = ['', ' ["Volatile"]', ' ["Aligned", 4]']
    same = rng.randrange(4) > 0
    a1 = rng.choice(access)
    a2 = a1 if same else rng.choice(access)
    p2 = '%arg1' if same or rng.randrange(2) else '%arg2'
    lines += ['spirv.vexo.selection {',
              '  spirv.BranchConditional %s, ^then, ^else' % ('%arg0' if cond == 'arg' else '%c'),
              '^then:',
              '  spirv.Store "Function" %%arg1, %s%s : %s' % (ref('t', t), a1, ty.text()),
              '  spirv.Branch ^merge',
              '^else:',
              '  spirv.Store "Function" %s, %s%s : %s' % (p2, ref('t' if f is t else 'f', f), a2, ty.text()),
              '  spirv.Branch ^merge',
              '^merge:',
              '  spirv.vexo.merge',
              '}']
    if a1 != a2 or p2 != '%arg1':
        expect = ('selection',)
    elif f is t or (t.kind == 'const' and f.kind == 'const' and t.vals == f.vals):
        expect = t.answer()
    elif cond == 'arg':
        expect = ('op', 'spirv.Select')
    else:
        expect = (t if cond == 'true' else f).answer()
    case = Case([Ty(1), RawTy(ptr), RawTy(ptr), ty, ty], lines, None, expect, kind='store')
    return case


FOLD_OPS = list(BINARY) + list(COMPARE) + ['LogicalAnd', 'LogicalOr']


def make_case(rng):
    pick = rng.randrange(100)
    if pick < 70:
        return binary_case(rng, rng.choice(FOLD_OPS))
    if pick < 78:
        return unary_case(rng, rng.choice(list(UNARY)))
    if pick < 82:
        return select_case(rng)
    if pick < 84:
        return extract_case(rng)
    if pick < 85:
        return rng.choice((array_extract_case, array_extract_case, nested_insert_case, poison_cast_case))(rng)
    if pick < 86:
        return (uconvert_mask_case if rng.randrange(2) else bitcast_case)(rng)
    if pick < 93:
        return extended_case(rng)
    if pick < 96:
        return umod_case(rng)
    if pick < 97:
        return negation_case(rng)
    if pick < 98:
        return (selection_case if rng.randrange(2) else chain_case)(rng)
    return clamp_case(rng)


# ---------------------------------------------------------------- text

def type_text(t):
    """The text of a result type: a struct is kept as its text."""
    return t[1] if isinstance(t, tuple) else t.text()


def func_text(name, case):
    params = ', '.join('%%arg%d: %s' % (k, t.text()) for k, t in enumerate(case.args))
    if case.kind == 'store':
        body = ['  spirv.func @%s(%s) "None" {' % (name, params)]
        body += ['    ' + line for line in case.body]
        body.append('    spirv.Return')
        body.append('  }')
        return body
    rt = type_text(case.rty)
    body = ['  spirv.func @%s(%s) -> %s "None" {' % (name, params, rt)]
    body += ['    ' + line for line in case.body]
    body.append('    spirv.ReturnValue %%r : %s' % rt)
    body.append('  }')
    return body


def toplevel_text(case):
    lines = ['%%arg%d = "test.value%d"() : () -> %s' % (k, k, t.text()) for k, t in enumerate(case.args)]
    lines += case.body
    rt = type_text(case.rty)
    lines.append('"test.keep"(%%r) : (%s) -> ()' % rt)
    return '\n'.join(lines) + '\n'


def chunks_of(cases):
    """Chunks of the input with, per chunk, the cases in it."""
    chunks, plain = [], []
    for c in cases:
        if c.poison:
            chunks.append((toplevel_text(c), [c]))
        else:
            plain.append(c)
    for start in range(0, len(plain), CASES_PER_MODULE):
        group = plain[start:start + CASES_PER_MODULE]
        lines = ['spirv.module Logical GLSL450 {']
        for k, c in enumerate(group):
            lines += func_text('f%d' % k, c)
        lines.append('}')
        chunks.append(('\n'.join(lines) + '\n', group))
    return chunks


# ---------------------------------------------------------------- reading

DEF = re.compile(r'^\s*(%[\w$.-]+) = (.*)$')


def parse_scalar(text, w):
    text = text.strip()
    if text == 'true':
        return 1
    if text == 'false':
        return 0
    return int(text, 0) & ((1 << w) - 1)


def split_top(text):
    """Splits at the commas outside brackets."""
    parts, depth, cur = [], 0, ''
    for ch in text:
        if ch in '[<(':
            depth += 1
        elif ch in ']>)':
            depth -= 1
        if ch == ',' and depth == 0:
            parts.append(cur)
            cur = ''
        else:
            cur += ch
    parts.append(cur)
    return [p.strip() for p in parts]


def parse_value(text, tytext):
    """A constant's value text with its type text -> ('val', elements)."""
    m = re.match(r'(i\d+)$', tytext) or re.match(r'vector<(\d+)xi(\d+)>$', tytext)
    if tytext.startswith('vector'):
        n, w = int(m.group(1)), int(m.group(2))
    else:
        n, w = 1, int(tytext[1:])
    if text.startswith('sparse<'):
        at, vals = split_top(text[len('sparse<'):-1])
        vals = [parse_scalar(v, w) for v in split_top(vals[1:-1]) if v]
        out = [0] * n
        for k, v in zip(split_top(at[1:-1]), vals):
            out[int(k.strip('[]'))] = v
        return ('val', tuple(out))
    if text.startswith('dense<'):
        inner = text[len('dense<'):-1]
        if inner.startswith('['):
            vals = [parse_scalar(v, w) for v in split_top(inner[1:-1])]
        else:
            vals = [parse_scalar(inner, w)] * n
        return ('val', tuple(vals))
    return ('val', (parse_scalar(text, w),))


def parse_constant(rest):
    rest = rest.strip()
    if rest in ('true', 'false'):
        return ('val', (parse_scalar(rest, 1),))
    if rest.startswith('['):
        depth = 0
        for k, ch in enumerate(rest):
            depth += ch in '[<(' and 1 or 0
            depth -= ch in ']>)' and 1 or 0
            if depth == 0:
                break
        members = []
        for part in split_top(rest[1:k]):
            v, t = part.rsplit(' : ', 1)
            members.append(parse_value(v, t))
        return ('struct', tuple(members))
    v, t = rest.rsplit(' : ', 1)
    return parse_value(v, t)


def resolve(name, defs):
    if re.match(r'%arg\d+$', name):
        return ('arg', int(name[4:]))
    rhs = defs.get(name)
    if rhs is None:
        return ('unknown', name)
    m = re.match(r'"test\.value(\d+)"', rhs)
    if m:
        return ('arg', int(m.group(1)))
    if rhs.startswith('ub.poison'):
        return POISON
    if rhs.startswith('spirv.Constant '):
        return parse_constant(rhs[len('spirv.Constant '):])
    m = re.match(r'spirv\.Load "Function" (%[\w$.-]+)', rhs)
    if m:
        return ('load', resolve(m.group(1), defs))
    m = re.match(r'spirv\.AccessChain (%[\w$.-]+)\[([^\]]*)\]', rhs)
    if m:
        indices = [i.strip() for i in m.group(2).split(',') if i.strip()]
        return ('chain', resolve(m.group(1), defs), tuple(resolve(i, defs) for i in indices))
    if rhs.startswith('spirv.CompositeConstruct ') and '!spirv.struct' in rhs:
        ops = rhs[len('spirv.CompositeConstruct '):].split(' : ')[0]
        return ('struct', tuple(resolve(o.strip(), defs) for o in ops.split(',')))
    return ('op', rhs.split(' ', 1)[0])


def read_results(chunk_text):
    """The answers of the functions (or the one top-level case) of a
    printed chunk, in order, with the definitions of each."""
    results = []
    defs, lines = {}, []
    for line in chunk_text.splitlines():
        if re.match(r'\s*spirv\.func @', line):
            defs, lines = {}, []
        lines.append(line)
        m = DEF.match(line)
        if m:
            defs[m.group(1)] = m.group(2)
        m = re.match(r'\s*spirv\.ReturnValue (%[\w$.-]+) :', line) or \
            re.match(r'\s*"test\.keep"\((%[\w$.-]+)\)', line)
        if m:
            results.append((resolve(m.group(1), defs), defs, '\n'.join(lines)))
        elif re.match(r'\s*spirv\.Return$', line):
            # A function that stores its answer: the value stored, or the
            # selection that is still there.
            text = '\n'.join(lines)
            m = re.search(r'^\s*spirv\.Store "Function" %arg1, (%[\w$.-]+)', text, re.M)
            if 'spirv.vexo.selection' in text or not m:
                answer = ('selection',)
            else:
                answer = resolve(m.group(1), defs)
            results.append((answer, defs, text))
    return results


# ---------------------------------------------------------------- evaluation

def eval_function(defs_lines, args, result):
    """Evaluates the operations of a printed function body on the given
    arguments (lists of elements); returns the elements of `result`."""
    env = {'%%arg%d' % k: v for k, v in enumerate(args)}
    for line in defs_lines:
        m = DEF.match(line)
        if not m:
            continue
        name, rhs = m.groups()
        op = rhs.split(' ', 1)[0]
        if op == 'spirv.Constant':
            cv = parse_constant(rhs[len('spirv.Constant '):])
            env[name] = list(cv[1])
            continue
        operands_text, tys = rhs[len(op) + 1:].split(' : ', 1)
        operands = [env[o.strip()] for o in operands_text.split(',')]
        tlist = tys.split(', ')
        t = tlist[-1]
        w = int(re.search(r'i(\d+)', t).group(1)) if re.search(r'i\d', t) else None
        kind = op.split('.')[-1]
        n = len(operands[0])
        if kind in COMPARE or kind in EVAL_ONLY:
            f = COMPARE[kind][0] if kind in COMPARE else EVAL_ONLY[kind]
            env[name] = [int(f(a, b, w)) for a, b in zip(*operands)]
        elif kind == 'UMod':
            env[name] = [a % b if a is not None and b else None for a, b in zip(*operands)]
        elif kind == 'LogicalNot':
            env[name] = [1 - a for a in operands[0]]
        elif kind in ('LogicalEqual', 'LogicalNotEqual'):
            env[name] = [BINARY[kind](a, b, 1) for a, b in zip(*operands)]
        elif kind == 'Select':
            c, tv, fv = operands
            if len(c) == 1 and n > 1:
                c = c * n
            env[name] = [x if k else y for k, x, y in zip(c, tv, fv)]
        elif kind in ('SClamp', 'UClamp', 'FClamp'):
            key = (lambda v: signed(v, w)) if kind == 'SClamp' else (lambda v: v)
            env[name] = [min(max(x, lo, key=key), hi, key=key) for x, lo, hi in zip(*operands)]
        else:
            raise ValueError('cannot evaluate %s' % op)
    return env[result]


def check_eval(rng, case, printed_text):
    """The rewritten function computes what the original does, on random
    inputs, and holds the expected number of the rewritten operation."""
    _, opname, count = case.expect
    body_lines = printed_text.splitlines()
    have = sum(1 for line in body_lines if re.search(r'= %s ' % re.escape(opname), line))
    if have != count:
        return 'holds %d %s, expected %d' % (have, opname, count)
    ret = re.search(r'spirv\.ReturnValue (%[\w$.-]+)', printed_text).group(1)
    orig = ['%s = %s' % (l.split(' = ', 1)[0], l.split(' = ', 1)[1]) for l in case.body]
    for _ in range(8):
        args = [t.draw(rng) if isinstance(t, FloatTy) else draw_vals(rng, t) for t in case.args]
        if case.order_args:
            args = case.order_args(args)
        want = eval_function(orig, args, '%r')
        got = eval_function(body_lines, args, ret)
        if any(a is not None and a != b for a, b in zip(want, got)):
            return 'on %s computes %s, the original %s' % (args, got, want)
    return None


# ---------------------------------------------------------------- driving

def run_driver(driver, text, flags):
    proc = subprocess.run([driver, '--split-input-file', '--allow-unregistered-dialect',
                           '--canonicalize'] + list(flags) + ['-'],
                          input=text.encode(), stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode()


def show(v):
    if v[0] == 'val':
        return '[%s]' % ', '.join(str(x) for x in v[1])
    if v[0] == 'struct':
        return '{%s}' % ', '.join(show(m) for m in v[1])
    return ' '.join(str(x) for x in v)


def run_batch(driver, cases, rng, failures):
    by_flags = {}
    for c in cases:
        by_flags.setdefault(c.flags, []).append(c)
    for flags, group in by_flags.items():
        chunks = chunks_of(group)
        text = '// -----\n'.join(t for t, _ in chunks)
        status, out, err = run_driver(driver, text, flags)
        if status != 0:
            failures.append('driver status %d on a batch:\n%s' % (status, err[:3000]))
            continue
        printed = out.split('// -----\n')
        if len(printed) != len(chunks):
            failures.append('%d chunks printed for %d' % (len(printed), len(chunks)))
            continue
        for (src, ccases), got in zip(chunks, printed):
            results = read_results(got)
            if len(results) != len(ccases):
                failures.append('%d results read for %d cases in:\n%s' % (len(results), len(ccases), got))
                continue
            for k, (case, (answer, defs, ftext)) in enumerate(zip(ccases, results)):
                if case.kind == 'eval':
                    problem = check_eval(rng, case, ftext)
                    if problem:
                        failures.append('input:\n%s\nrewritten:\n%s\n%s'
                                        % ('\n'.join(func_text('f%d' % k, case)), ftext, problem))
                elif answer != case.expect and not (case.expect == NOFOLD and answer == ('op', case.root())):
                    source = toplevel_text(case) if case.poison else '\n'.join(func_text('f%d' % k, case))
                    failures.append('input:\n%s\nexpected: %s\nprinted:  %s\n%s'
                                    % (source, show(case.expect), show(answer), ftext))
        # A second canonicalization of what was printed changes nothing.
        status2, out2, err2 = run_driver(driver, out, flags)
        if status2 != 0:
            failures.append('the folded output does not read back: %s' % err2[:3000])
        elif out2 != out:
            a, b = out.split('// -----\n'), out2.split('// -----\n')
            for x, y in zip(a, b):
                if x != y:
                    failures.append('a second canonicalization changed:\n%s\ninto:\n%s' % (x, y))
                    break


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('driver')
    parser.add_argument('--cases', type=int, default=10000)
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--max-failures', type=int, default=20)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    failures = []
    done = 0
    while done < args.cases:
        n = min(CASES_PER_RUN, args.cases - done)
        run_batch(args.driver, [make_case(rng) for _ in range(n)], rng, failures)
        done += n
        if len(failures) >= args.max_failures:
            break
    for f in failures[:args.max_failures]:
        print(f)
        print('----')
    print('%d cases, seed %d: %d mismatches%s' % (done, args.seed, len(failures),
                                                  '' if len(failures) <= args.max_failures else
                                                  ' (the first %d shown)' % args.max_failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
