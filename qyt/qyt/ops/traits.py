"""Trait lists of generated operation classes.

The structural traits (region, result, successor and operand counts) follow
from the definition and come first; the definition's own list follows in
its order. `OpInvariants` marks where the generated invariant check runs
(first of the definition's list when it is not written); the bytecode
interface follows it for every operation with properties; the token
`Availability` stands for the dialect's availability interfaces.
"""

from .errors import QytError

OP_TRAIT = "::vexo::OpTrait::"

# Short names of traits without parameters.
PLAIN_TRAITS = {
    "OpInvariants", "IsTerminator", "IsCommutative", "ReturnLike", "NoTerminator", "NoRegionArguments",
    "SingleBlock", "IsIsolatedFromAbove", "SymbolTable", "AutomaticAllocationScope", "ConstantLike",
    "AlwaysSpeculatableImplTrait", "SameTypeOperands", "SameOperandsAndResultShape",
    "SameOperandsAndResultType", "AttrSizedOperandSegments",
}

# Short names of interfaces, each installed through its `Trait`.
INTERFACES = {
    "BytecodeOpInterface", "ConditionallySpeculatable", "MemoryEffectOpInterface", "InferTypeOpInterface",
    "BranchOpInterface", "SymbolOpInterface", "FunctionOpInterface", "CallOpInterface",
    "CallableOpInterface", "SymbolUserOpInterface", "OpAsmOpInterface", "RegionBranchTerminatorOpInterface",
    "SelectLikeOpInterface", "ArgAndResultAttrsOpInterface",
}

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
}


def HasParent(*parents):
    return f"{OP_TRAIT}HasParent<{', '.join(parents)}>::Impl"


def SingleBlockImplicitTerminator(terminator):
    return f"{OP_TRAIT}SingleBlockImplicitTerminator<{terminator}>::Impl"


def qualify(name, op):
    if name.startswith("::"):
        return name
    if name in PLAIN_TRAITS:
        return OP_TRAIT + name
    if name in INTERFACES:
        return f"::vexo::{name}::Trait"
    raise QytError(f"{op.where()}: unknown trait '{name}' (write a qualified C++ name starting with '::')")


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
            own.append(qualify(name, op))
    invariants = OP_TRAIT + "OpInvariants"
    if invariants not in own:
        own.insert(0, invariants)
    bytecode = "::vexo::BytecodeOpInterface::Trait"
    if op.has_properties and bytecode not in own:
        own.insert(own.index(invariants) + 1, bytecode)
    traits = structural_traits(op) + own
    seen = set()
    for trait in traits:
        if trait in seen:
            raise QytError(f"{op.where()}: trait {trait} is listed twice")
        seen.add(trait)
    return traits


def has_interface(op, dialect, short_name):
    return f"::vexo::{short_name}::Trait" in trait_list(op, dialect)
