"""What every TOSA operation of the dialect shares: the subsystem it is
defined in, the forms of its attribute values, the one shape of its syntax,
its traits, availability and graph placement, and the vocabulary of the
rules that relate its element types and dimensions.

A TOSA definition module writes:

    import tosa as T
    subsystem = T.subsystem("SPIRVTosaOps")
    define = subsystem.add
    define(T.op("TosaMaxPool2DOp", "MaxPool2D",
                attrs=[("kernel", Kernel), ("stride", Stride), ("pad", Pad), ("nan_mode", T.NaNMode)],
                operands=[("input", Input)], result=("output", Output),
                predicates=[...], pure=True, verify=True))

Attribute values by kind, chosen by the attribute's constraint:
- integer list: a constraint whose storage is `DenseIntElementsAttr` (the
  vocabulary's "32-bit signless int elements attribute of shape [N] Attr
  with type = spirv::TensorArmType ..."), written `[1, 2]` through the
  integer-list directive (`parseSPIRV_I32_1DArmTensor`,
  `printSPIRV_I32_1DArmTensor`, spirv/ops/TosaOps.cpp);
- enumeration: any enum attribute constraint (`NaNMode`, or the worded
  enums of the vocabulary), written stripped, `<Propagate>`; the full
  attribute is read too;
- flag: `Flag`, written `true` / `false`, read and set as a plain bool;
- 32-bit integer: `Axis`, written without a type, read as an unsigned value.

The attribute dictionary of every operation with attributes is checked
while parsing (each entry that names one of the operation's attributes,
in property order, reported where the dictionary began); the generated
parser does that for every operation that has attributes, so a definition
asks for nothing.
"""

from qyt.ops import AVAILABILITY, Op, Predicate, Subsystem, attr, camel, operand
from qyt.ops import result as result_group

import constraints as C
from vocabulary import type_checker

# --- the subsystem -----------------------------------------------------------------


def subsystem(name, hand_source="ops/TosaOps.cpp"):
    """A TOSA definition module's subsystem: its generated source sees the
    integer-list directive and the shape helpers of spirv/ops/TosaOpUtils.h;
    its hand-written members are in `hand_source`."""
    return Subsystem(name, C.dialect, hand_source=hand_source, header_includes=['"spirv/SPIRVOpsBase.h"'],
                     source_includes=['"TosaOpUtils.h"'])


# --- attribute values ----------------------------------------------------------------

Flag = C.with_bool_value(C.BoolAttr)
Axis = C.with_unsigned_value(C.AxisAttr)
NaNMode = C.NaNModeAttr

INT_LIST_DIRECTIVE = "SPIRV_I32_1DArmTensor"


def is_int_list(constraint):
    return constraint.storage == "::vexo::DenseIntElementsAttr"


def _attribute_syntax(name, constraint):
    value = f"custom<{INT_LIST_DIRECTIVE}>(${name})" if is_int_list(constraint) else f"${name}"
    return f"`{name}` `=` {value} `,`"


def syntax(attrs, operands):
    """`key = value, ` per attribute in declaration order, the operands
    joined by commas, the dictionary, `:` the operand types, `->` the result
    type."""
    pieces = [_attribute_syntax(name, constraint) for name, constraint in attrs]
    pieces.append(" `,` ".join(f"${name}" for name, _ in operands))
    pieces.append("attr-dict `:` type(operands) `->` type(results)")
    return " ".join(pieces)


# --- the operation -------------------------------------------------------------------

TENSOR_ARM = "::vexo::spirv::TensorArmType"


def op(cls, mnemonic, operands, result, attrs=(), predicates=(), pure=False, verify=False, result_class=TENSOR_ARM,
       extra_traits=(), **more):
    """The TOSA operation "spirv.Tosa.<mnemonic>": attributes (name,
    constraint) in declaration order, then the operands (name, constraint);
    one result (name, constraint), of `result_class`; no memory effects, and
    always speculatable when `pure`; the predicates in order, then the graph
    placement; with `verify`, a hand-written `verify` after the generated
    checks. `extra_traits` follow the availability interfaces (an
    "InferTypeOpInterface", say); `more` goes to the record as it is
    (`infer=`, `relations=`, `builders=`, ...)."""
    result_name, result_constraint = result
    return Op(cls, f"spirv.Tosa.{mnemonic}",
              args=[attr(name, constraint) for name, constraint in attrs]
              + [operand(name, constraint) for name, constraint in operands],
              results=[result_group(result_name, result_constraint, cpp_class=result_class)],
              traits=(C.PURE if pure else ["MemoryEffectOpInterface"]) + [AVAILABILITY] + list(extra_traits),
              predicates=list(predicates) + [C.InGraphBlock],
              availability=C.TOSA_AVAILABILITY,
              format=syntax(attrs, operands),
              hand=["verify"] if verify else [],
              **more)


# --- the shared tensor checker -----------------------------------------------------------

# Cast, Concat, Pad, Reshape, Reverse, Slice, Tile and Transpose.
AnyTensor = type_checker(61, "1D/2D/3D/4D/5D/6D tensorArm of bool or 8/16/32-bit integer or Float16 or Float32 or "
                             "BFloat16 or Float8E4M3 or Float8E5M2 values")

# --- element-type rules --------------------------------------------------------------------

# The words of the element-type rules' messages and their tests over a type.
ELEMENT_WORDS = {
    "8-bit signless integer": "$_self.isSignlessInteger(8)",
    "16-bit signless integer": "$_self.isSignlessInteger(16)",
    "32-bit signless integer": "$_self.isSignlessInteger(32)",
    "64-bit signless integer": "$_self.isSignlessInteger(64)",
    "16-bit float": "$_self.isF16()",
    "32-bit float": "$_self.isF32()",
    "bfloat16 type": "::tarn::isa<::vexo::BFloat16Type>($_self)",
    "f8E4M3FN type": "::tarn::isa<::vexo::Float8E4M3FNType>($_self)",
    "f8E5M2 type": "::tarn::isa<::vexo::Float8E5M2Type>($_self)",
}


def element_of(value):
    return f"::vexo::getElementTypeOrSelf(get{camel(value)}())"


def element_is(value, word):
    if word not in ELEMENT_WORDS:
        raise ValueError(f"'{word}' is no element type word of the TOSA rules")
    return ELEMENT_WORDS[word].replace("$_self", element_of(value))


def element_pair_rules(source, target, table):
    """One predicate per row (element type of `source`, allowed element types
    of `target`), in order: it holds when `source`'s element type is not the
    row's, or `target`'s is one of the allowed ones."""
    predicates = []
    for word, allowed in table:
        summary = f"if {source} has type {word} then {target} must have a type in [{','.join(allowed)}]"
        any_allowed = " || ".join(f"({element_is(target, a)})" for a in allowed)
        predicates.append(Predicate(summary, f"!({element_is(source, word)}) || {any_allowed}"))
    return predicates


def accumulator_rules(source, table, attribute="acc_type"):
    """One predicate per row (element type of `source`, allowed accumulator
    keywords), in order."""
    predicates = []
    getter = f"get{camel(attribute)}()"
    for word, allowed in table:
        summary = f"{attribute} must be one in [{','.join(allowed)}] when type has value {word}"
        any_allowed = " || ".join(f"{getter} == ::vexo::spirv::TosaExtAccType::{a}" for a in allowed)
        predicates.append(Predicate(summary, f"!({element_is(source, word)}) || {any_allowed}"))
    return predicates


def same_element_type(*names):
    """All the named values have one element type, compared around the ring
    (first with second, ..., last with first)."""
    summary = "all of {" + ", ".join(names) + "} have same element type"
    ring = list(zip(names, names[1:] + names[:1])) if len(names) > 2 else [names]
    return Predicate(summary, " && ".join(f"{element_of(a)} == {element_of(b)}" for a, b in ring))


# --- dimension rules -------------------------------------------------------------------------

def _type_of(value):
    return f"get{camel(value)}().getType()"


def dims_match(a, i, b, j):
    """Dimension i of a equals dimension j of b, unless either is dynamic."""
    return f"::vexo::spirv::tosa::dimsMatch({_type_of(a)}, {i}, {_type_of(b)}, {j})"


def dim_matches_or_is_one(a, i, b, j):
    """Dimension i of a equals dimension j of b or is 1, unless either is dynamic."""
    return f"::vexo::spirv::tosa::dimMatchesOrIsOne({_type_of(a)}, {i}, {_type_of(b)}, {j})"


def product_matches(a, i, b, j, equals):
    """a[i] * b[j] equals c[k] (`equals` is (c, k)), unless any is dynamic; a
    product beyond the signed 64-bit range matches nothing."""
    c, k = equals
    return f"::vexo::spirv::tosa::productMatches({_type_of(a)}, {i}, {_type_of(b)}, {j}, {_type_of(c)}, {k})"


def shape_rule(summary, *tests):
    """A predicate that holds when every test (in order) holds."""
    return Predicate(summary, " && ".join(f"({t})" for t in tests))
