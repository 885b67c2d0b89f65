# The atomic and barrier operations: the atomic read-modify-write updates,
# increment and decrement, exchange, load, store and compare-exchange on the
# scalar a SPIR-V pointer points to, each with a memory scope and memory
# semantics held as properties; the control and memory barriers, the split
# control barrier and the named barriers.
from qyt.ops import *

import constraints as C
from vocabulary import attr_checker, type_checker

subsystem = Subsystem("SPIRVAtomicOps", C.dialect, hand_source="ops/AtomicOps.cpp",
                      header_includes=['"spirv/SPIRVOpsBase.h"'],
                      source_includes=[])
define = subsystem.add

# --- constraints of these operations -------------------------------------------

MemorySemanticsAttr = attr_checker(3, "valid SPIR-V MemorySemantics")
NamedBarrier = type_checker(52, "any SPIR-V named barrier type")

# The pointee type of `pointer`'s type; verification and the parser have made
# it a pointer before this is evaluated.
POINTEE = "::tarn::cast<::vexo::spirv::PointerType>($_self).getPointeeType()"

# --- the shape of the atomic operations -----------------------------------------
#
# `pointer` first, then the scope and the semantics (or the compare-exchange
# triple), then the other operands; every other operand and the result are
# of the pointer's pointee type, which is all the text gives of them.

ATOMIC_FORMAT = "{props} operands attr-dict `:` type($pointer)"
SCOPE_AND_SEMANTICS = [attr("memory_scope", C.ScopeAttr), attr("semantics", MemorySemanticsAttr)]


def pointee_match(name):
    """The predicate that `name` has the pointee type, and the relation by
    which the parser takes its type from the pointer's."""
    return types_match_with(f"`{name}` type matches pointee type of `pointer`", name, "pointer", POINTEE)


def atomic(cls, name, properties, operands, result_constraint, matched, result_class=None, extra_traits=(),
           verify=None, availability=None):
    """An atomic operation on `pointer`: `properties` after it in argument
    order, then `operands` ((name, constraint) pairs); a result of
    `result_constraint` (held as `result_class`) when it is not None; the
    pointee predicates in the order of `matched`."""
    args = [operand("pointer", C.AnyPointer)] + properties + [operand(n, c) for n, c in operands]
    results = [] if result_constraint is None else [result("result", result_constraint, cpp_class=result_class)]
    predicates, relations = [], []
    for value in matched:
        predicate, relation = pointee_match(value)
        predicates.append(predicate)
        relations.append(relation)
    props = " ".join(f"${a.name}" for a in properties)
    inferring = ["InferTypeOpInterface"] if results else []
    return Op(cls, name, args=args, results=results,
              traits=["OpInvariants", "BytecodeOpInterface"] + list(extra_traits) + [AVAILABILITY] + inferring,
              predicates=predicates, relations=relations, availability=availability,
              format=ATOMIC_FORMAT.format(props=props),
              infer=infer_rule("pointee_type", 0) if results else None,
              verify=verify)


# The update check of the read-modify-write family and of increment and
# decrement: the pointee's kind, then the ordering bits of `semantics`.
INTEGER_UPDATE = shared("verifyAtomicIntegerUpdateOp", "pointer", "semantics")
FLOAT_UPDATE = shared("verifyAtomicFloatUpdateOp", "pointer", "semantics")

# --- read-modify-write ------------------------------------------------------------

FLOAT_ADD = Availability(extensions=[["SPV_EXT_shader_atomic_float_add"]],
                         capabilities=[["AtomicFloat16AddEXT", "AtomicFloat32AddEXT", "AtomicFloat64AddEXT"]])
VALUE_THEN_RESULT = ["value", "result"]


def integer_update(cls, name, extra_traits):
    return atomic(cls, name, SCOPE_AND_SEMANTICS, [("value", C.Integer)], result_constraint=C.Integer,
                  result_class="IntegerType", matched=VALUE_THEN_RESULT, extra_traits=extra_traits,
                  verify=INTEGER_UPDATE)


for op in rows(integer_update, [
        ("AtomicAndOp", "spirv.AtomicAnd", []),
        ("AtomicIAddOp", "spirv.AtomicIAdd", []),
        ("AtomicISubOp", "spirv.AtomicISub", []),
        ("AtomicOrOp", "spirv.AtomicOr", []),
        ("AtomicSMaxOp", "spirv.AtomicSMax", []),
        ("AtomicSMinOp", "spirv.AtomicSMin", []),
        ("AtomicUMaxOp", "spirv.AtomicUMax", ["UnsignedOp"]),
        ("AtomicUMinOp", "spirv.AtomicUMin", ["UnsignedOp"]),
        ("AtomicXorOp", "spirv.AtomicXor", []),
]):
    define(op)

# The float add checks its result against the pointee before its value.
define(atomic("EXTAtomicFAddOp", "spirv.EXT.AtomicFAdd", SCOPE_AND_SEMANTICS, [("value", C.Float)],
              result_constraint=C.Float, matched=["result", "value"], verify=FLOAT_UPDATE, availability=FLOAT_ADD))

# --- increment and decrement ------------------------------------------------------


def increment(cls, name):
    return atomic(cls, name, SCOPE_AND_SEMANTICS, [], result_constraint=C.Integer, result_class="IntegerType",
                  matched=["result"], verify=INTEGER_UPDATE)


for op in rows(increment, [
        ("AtomicIDecrementOp", "spirv.AtomicIDecrement"),
        ("AtomicIIncrementOp", "spirv.AtomicIIncrement"),
]):
    define(op)

# --- exchange, load and store ---------------------------------------------------
#
# Integers or floats; no rule on the semantics bits.

define(atomic("AtomicExchangeOp", "spirv.AtomicExchange", SCOPE_AND_SEMANTICS, [("value", C.IntegerOrFloat)],
              result_constraint=C.IntegerOrFloat, matched=VALUE_THEN_RESULT))
define(atomic("AtomicLoadOp", "spirv.AtomicLoad", SCOPE_AND_SEMANTICS, [], result_constraint=C.IntegerOrFloat,
              matched=["result"]))
define(atomic("AtomicStoreOp", "spirv.AtomicStore", SCOPE_AND_SEMANTICS, [("value", C.IntegerOrFloat)],
              result_constraint=None, matched=["value"]))

# --- compare-exchange --------------------------------------------------------------
#
# Separate semantics for the outcome in which the stored integer equals the
# comparator and for the other; stored in name order (`equal_semantics`
# first), declared and written with the scope first. No rule on the bits.


def compare_exchange(cls, name, availability):
    return atomic(cls, name,
                  [attr("memory_scope", C.ScopeAttr), attr("equal_semantics", MemorySemanticsAttr),
                   attr("unequal_semantics", MemorySemanticsAttr)],
                  [("value", C.Integer), ("comparator", C.Integer)], result_constraint=C.Integer,
                  result_class="IntegerType", matched=["result", "value", "comparator"], availability=availability)


for op in rows(compare_exchange, [
        ("AtomicCompareExchangeOp", "spirv.AtomicCompareExchange", None),
        ("AtomicCompareExchangeWeakOp", "spirv.AtomicCompareExchangeWeak",
         Availability(max_version="V_1_3", capabilities=[["Kernel"]])),
]):
    define(op)

# --- control and memory barriers ----------------------------------------------------

BARRIER_TRAITS = ["OpInvariants", "BytecodeOpInterface", AVAILABILITY]
BARRIER_SEMANTICS = shared("verifyBarrierSemantics", "memory_semantics")
SPLIT_BARRIER = Availability(extensions=[["SPV_INTEL_split_barrier"]], capabilities=[["SplitBarrierINTEL"]])


def barrier(cls, name, with_execution_scope, separator, verify, availability):
    """Properties only: the scopes and the semantics, in this order in the
    text, joined by `separator`."""
    scopes = ["execution_scope"] if with_execution_scope else []
    properties = ([attr(s, C.ScopeAttr) for s in scopes + ["memory_scope"]]
                  + [attr("memory_semantics", MemorySemanticsAttr)])
    text = separator.join(f"${a.name}" for a in properties)
    return Op(cls, name, args=properties, traits=BARRIER_TRAITS, availability=availability,
              format=f"{text} attr-dict", verify=verify)


for op in rows(barrier, ("cls", "name", "with_execution_scope", "separator", "verify", "availability"), [
        ("ControlBarrierOp", "spirv.ControlBarrier", True, " `,` ", BARRIER_SEMANTICS, None),
        ("INTELControlBarrierArriveOp", "spirv.INTEL.ControlBarrierArrive", True, " ", None, SPLIT_BARRIER),
        ("INTELControlBarrierWaitOp", "spirv.INTEL.ControlBarrierWait", True, " ", None, SPLIT_BARRIER),
        ("MemoryBarrierOp", "spirv.MemoryBarrier", False, " `,` ", BARRIER_SEMANTICS, None),
]):
    define(op)

# --- named barriers -------------------------------------------------------------------

NAMED_BARRIER = Availability(min_version="V_1_1", capabilities=[["NamedBarrier"]])

define(Op("NamedBarrierInitializeOp", "spirv.NamedBarrierInitialize",
          args=[operand("subgroup_count", C.Int32, cpp_class="IntegerType")],
          results=[result("result", NamedBarrier)],
          traits=["OpInvariants", AVAILABILITY],
          availability=NAMED_BARRIER,
          format="$subgroup_count attr-dict `:` type($subgroup_count) `->` type($result)"))

define(Op("MemoryNamedBarrierOp", "spirv.MemoryNamedBarrier",
          args=[operand("named_barrier", NamedBarrier), attr("memory_scope", C.ScopeAttr),
                attr("memory_semantics", MemorySemanticsAttr)],
          traits=BARRIER_TRAITS,
          availability=NAMED_BARRIER,
          verify=BARRIER_SEMANTICS,
          format="$named_barrier `,` $memory_scope `,` $memory_semantics attr-dict `:` type($named_barrier)"))
