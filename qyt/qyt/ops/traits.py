"""Trait lists of generated operation classes.

The structural traits (region, result, successor and operand counts) follow
from the definition and come first; the definition's own list follows in
its order. `OpInvariants` marks where the generated invariant check runs
(first of the definition's list when it is not written); the bytecode
interface follows it for every operation with properties; the token
`Availability` stands for the dialect's availability interfaces.

A definition names a trait or an interface by its short name, which the
tables below (and the dialect's own `traits`) give the C++ name of. A
qualified C++ name is accepted when it is one of those C++ names, a
dialect's availability interface, or an instance of a known trait template
(`HasParent(...)`, `SingleBlockImplicitTerminator(...)`); any other name is
refused when the definitions are read, so a misspelt trait is an error of
generation, not of the compiler.
"""

import re

from .errors import QytError

OP_TRAIT = "::vexo::OpTrait::"

# Short names of traits without parameters.
PLAIN_TRAITS = {
    "OpInvariants", "IsTerminator", "IsCommutative", "ReturnLike", "NoTerminator", "NoRegionArguments",
    "SingleBlock", "IsIsolatedFromAbove", "SymbolTable", "AutomaticAllocationScope", "ConstantLike",
    "AlwaysSpeculatableImplTrait", "SameTypeOperands", "SameOperandsAndResultShape",
    "SameOperandsAndResultType", "AttrSizedOperandSegments", "Elementwise", "Scalarizable", "Vectorizable",
    "Tensorizable", "HasOnlyGraphRegion", "HasRecursiveMemoryEffects", "FixedRegionContents",
    "FixedEntryBlock",
}

# Short names of interfaces, each installed through its `Trait`.
INTERFACES = {
    "BytecodeOpInterface", "ConditionallySpeculatable", "MemoryEffectOpInterface", "InferTypeOpInterface",
    "BranchOpInterface", "SymbolOpInterface", "FunctionOpInterface", "CallOpInterface",
    "CallableOpInterface", "SymbolUserOpInterface", "OpAsmOpInterface", "RegionBranchTerminatorOpInterface",
    "SelectLikeOpInterface", "ArgAndResultAttrsOpInterface",
}

# Short names of interfaces that are no member of the table above, with
# their C++ names.
OTHER_INTERFACES = {
    "AlignmentAttrOpInterface": "::vexo::AlignmentAttrOpInterface::Trait",
}

# Every trait and interface of the framework that qyt knows: short name ->
# C++ name.
FRAMEWORK_TRAITS = {name: OP_TRAIT + name for name in sorted(PLAIN_TRAITS)}
FRAMEWORK_TRAITS.update({name: f"::vexo::{name}::Trait" for name in sorted(INTERFACES)})
FRAMEWORK_TRAITS.update(OTHER_INTERFACES)

# Trait templates, by the form of their C++ names.
_TEMPLATES = re.compile(r"::vexo::OpTrait::(HasParent|SingleBlockImplicitTerminator)<.+>::Impl")

AVAILABILITY = "Availability"

# The framework header that declares each trait or interface beyond the
# ones of OpDefinition.h.
TRAIT_HEADERS = {
    "::vexo::MemoryEffectOpInterface::Trait": "vexo/Interfaces/SideEffectInterfaces.h",
    "::vexo::ConditionallySpeculatable::Trait": "vexo/Interfaces/SideEffectInterfaces.h",
    "::vexo::OpTrait::AlwaysSpeculatableImplTrait": "vexo/Interfaces/SideEffectInterfaces.h",
    "::vexo::InferTypeOpInterface::Trait": "vexo/Interfaces/InferTypeOpInterface.h",
    "::vexo::BytecodeOpInterface::Trait": "vexo/Interfaces/BytecodeOpInterface.h",
    "::vexo::OpAsmOpInterface::Trait": "vexo/Interfaces/OpAsmInterface.h",
    "::vexo::BranchOpInterface::Trait": "vexo/Interfaces/ControlFlowInterfaces.h",
    "::vexo::RegionBranchTerminatorOpInterface::Trait": "vexo/Interfaces/ControlFlowInterfaces.h",
    "::vexo::SelectLikeOpInterface::Trait": "vexo/Interfaces/ControlFlowInterfaces.h",
    "::vexo::CallOpInterface::Trait": "vexo/Interfaces/CallInterfaces.h",
    "::vexo::CallableOpInterface::Trait": "vexo/Interfaces/CallInterfaces.h",
    "::vexo::ArgAndResultAttrsOpInterface::Trait": "vexo/Interfaces/CallInterfaces.h",
    "::vexo::FunctionOpInterface::Trait": "vexo/Interfaces/FunctionInterfaces.h",
    "::vexo::SymbolOpInterface::Trait": "vexo/IR/SymbolTable.h",
    "::vexo::SymbolUserOpInterface::Trait": "vexo/IR/SymbolTable.h",
    "::vexo::OpTrait::SymbolTable": "vexo/IR/SymbolTable.h",
    "::vexo::OpTrait::FixedRegionContents": "vexo/IR/FixedRegionContents.h",
    "::vexo::OpTrait::FixedEntryBlock": "vexo/IR/FixedRegionContents.h",
    "::vexo::AlignmentAttrOpInterface::Trait": "vexo/Interfaces/AlignmentAttrInterface.h",
}


def HasParent(*parents):
    return f"{OP_TRAIT}HasParent<{', '.join(parents)}>::Impl"


def SingleBlockImplicitTerminator(terminator):
    return f"{OP_TRAIT}SingleBlockImplicitTerminator<{terminator}>::Impl"


def known_traits(dialect):
    """Short name -> C++ name of every trait and interface a definition of
    `dialect` may name."""
    known = dict(FRAMEWORK_TRAITS)
    known.update(getattr(dialect, "traits", None) or {})
    return known


def qualify(name, op, dialect=None):
    """The C++ name of the trait or interface `name`; refuses a name that qyt
    does not know, saying so with the definition's name."""
    if not isinstance(name, str):
        raise QytError(f"{op.where()}: a trait is named by a string, not {name!r}")
    known = known_traits(dialect)
    if not name.startswith("::"):
        if name in known:
            return known[name]
        raise QytError(f"{op.where()}: unknown trait '{name}' (the short names qyt knows are the "
                       "tables of qyt/qyt/ops/traits.py and the dialect's traits; add a new one there)")
    availability = list(getattr(dialect, "availability_interfaces", None) or [])
    if name in known.values() or name in availability or _TEMPLATES.fullmatch(name):
        return name
    raise QytError(f"{op.where()}: unknown trait '{name}' (qyt takes the short names of "
                   "qyt/qyt/ops/traits.py and the dialect's traits; add a new one to a table and write its short "
                   "name)")


def _count_trait(kind, singles, variable):
    """ZeroX, OneX, NX<n>::Impl, AtLeastNX<n>::Impl or VariadicX."""
    if variable:
        return f"{OP_TRAIT}AtLeastN{kind}<{singles}u>::Impl" if singles else f"{OP_TRAIT}Variadic{kind}"
    if singles == 0:
        return f"{OP_TRAIT}Zero{kind}"
    if singles == 1:
        return f"{OP_TRAIT}One{kind[:-1] if kind.endswith('s') else kind}"
    return f"{OP_TRAIT}N{kind}<{singles}u>::Impl"


def structural_traits(op):
    traits = []
    regions = len(op.regions)
    traits.append(_count_trait("Regions", regions, False))
    results = op.results
    variable_results = any(r.is_variable_length for r in results)
    if variable_results:
        traits.append(f"{OP_TRAIT}VariadicResults")
    elif len(results) == 0:
        traits.append(f"{OP_TRAIT}ZeroResults")
    elif len(results) == 1:
        traits.append(f"{OP_TRAIT}OneResult")
        traits.append(f"{OP_TRAIT}OneTypedResult<{results[0].cpp_class or '::vexo::Type'}>::Impl")
    else:
        traits.append(f"{OP_TRAIT}NResults<{len(results)}u>::Impl")
    singles = sum(1 for s in op.successors if not s.variadic)
    traits.append(_count_trait("Successors", singles, any(s.variadic for s in op.successors)))
    singles = sum(1 for o in op.operands if o.is_single)
    traits.append(_count_trait("Operands", singles, any(o.is_variable_length for o in op.operands)))
    if op.segmented:
        traits.append(f"{OP_TRAIT}AttrSizedOperandSegments")
    return traits


def trait_list(op, dialect):
    """The full, ordered list of C++ trait names of the class."""
    own = []
    for name in op.traits:
        if name == AVAILABILITY:
            own.extend(dialect.availability_interfaces)
        elif name == "AttrSizedOperandSegments":
            raise QytError(f"{op.where()}: segment sizes come from segmented=True, not from the trait list")
        else:
            own.append(qualify(name, op, dialect))
    invariants = OP_TRAIT + "OpInvariants"
    if invariants not in own:
        own.insert(0, invariants)
    bytecode = "::vexo::BytecodeOpInterface::Trait"
    if op.has_properties and bytecode not in own:
        own.insert(own.index(invariants) + 1, bytecode)
    implicit_terminator = f"{OP_TRAIT}SingleBlockImplicitTerminator<"
    for i, trait in enumerate(own):
        if trait.startswith(implicit_terminator) and (i == 0 or own[i - 1] != OP_TRAIT + "SingleBlock"):
            raise QytError(f"{op.where()}: {trait} must follow 'SingleBlock' directly in the trait list (the "
                           "one-block check and the body accessors are that trait's)")
    traits = structural_traits(op) + own
    seen = set()
    for trait in traits:
        if trait in seen:
            raise QytError(f"{op.where()}: trait {trait} is listed twice")
        seen.add(trait)
    return traits


def has_interface(op, dialect, short_name):
    return f"::vexo::{short_name}::Trait" in trait_list(op, dialect)
