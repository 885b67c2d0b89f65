# The shape of the operations of the extended instruction sets (GLSL.std.450
# and OpenCL.std): no properties, one result, a fixed number of operands
# (printf aside), no memory effects, and an availability that is one
# capability for the whole set. Both subsystem modules build their records
# through these functions, so that the two sets share one set of generated
# members and differ only in their tables.
from qyt.ops import *

# The effect and speculation traits, in the order the class declares them.
# `PURE_EFFECTS_FIRST` and `PURE` are both pure; `NOT_SPECULATABLE` lists no
# memory effect but may not be speculated.
PURE = ["ConditionallySpeculatable", "AlwaysSpeculatableImplTrait", "MemoryEffectOpInterface"]
PURE_EFFECTS_FIRST = ["MemoryEffectOpInterface", "ConditionallySpeculatable", "AlwaysSpeculatableImplTrait"]
NOT_SPECULATABLE = ["MemoryEffectOpInterface"]

class InstructionSet:
    """The instruction set's prefix of class and operation names and its capability."""

    def __init__(self, class_prefix, name_prefix, capability):
        self.class_prefix = class_prefix
        self.name_prefix = name_prefix
        self.availability = Availability(capabilities=[[capability]])

    def op(self, instruction, name, effects, args, results, same_type=False, infer=None, **rest):
        """One record: `instruction` names the class (prefix, instruction,
        "Op"), `name` the operation (after the set's prefix)."""
        traits = ["OpInvariants"] + effects + (["SameOperandsAndResultType"] if same_type else [])
        traits += [AVAILABILITY] + (["InferTypeOpInterface"] if infer is not None else [])
        return Op(f"{self.class_prefix}{instruction}Op", self.name_prefix + name, args=args, results=results,
                  traits=traits, infer=infer, availability=self.availability, **rest)

    # -- the shared forms ----------------------------------------------------------

    def one_operand(self, instruction, name, constraint, effects):
        """`%a : T {attrs}`: operand and result of one type, inferred from the operand."""
        return self.op(instruction, name, effects, args=[operand("operand", constraint)],
                       results=[result("result", constraint)], same_type=True, infer=infer_operand_type(0),
                       relations=[same_type("result", "operand")],
                       format="$operand `:` type($operand) attr-dict")

    def same_type_operands(self, instruction, name, constraint, effects, operand_names):
        """`%a, %b {attrs} : T`: N operands and the result of one type,
        inferred from operand #0. Operands named `None` have no accessor."""
        operands = positional_or_named(operand_names, constraint)
        return self.op(instruction, name, effects, args=operands, results=[result("result", constraint)],
                       same_type=True, infer=infer_operand_type(0),
                       relations=[same_type(o.name, "result") for o in operands],
                       format="operands attr-dict `:` type($result)")

    def float_and_integer(self, instruction, name, float_constraint, integer_constraint, exponent, result_name,
                          effects):
        """A float operand `x`, an integer operand (named `exponent`, or known
        by position when that is None) and a result of `x`'s type; the
        hand-written `verify` compares the operands' shapes. The dictionary
        comes first; then `%x : T0, %e : T1 -> R` for a named exponent, else
        `%x, %n : T0, T1 -> R`."""
        same, _ = all_types_match("x", result_name)
        integer = operand(exponent, integer_constraint) if exponent else positional_operand("n", integer_constraint)
        n = integer.name
        if exponent:
            operands = f"$x `:` type($x) `,` ${n} `:` type(${n})"
        else:
            operands = f"$x `,` ${n} `:` type($x) `,` type(${n})"
        return self.op(instruction, name, effects, args=[operand("x", float_constraint), integer],
                       results=[result(result_name, float_constraint)], infer=infer_operand_type(0),
                       predicates=[same], hand=["verify"],
                       format=f"attr-dict {operands} `->` type(${result_name})")

    def clamp_like(self, instruction, name, constraint, effects, operand_names):
        """Three operands and a result, each checked by itself; the syntax is
        the hand-written short or parenthesised form."""
        return self.op(instruction, name, effects, args=positional_or_named(operand_names, constraint),
                       results=[result("result", constraint)], hand=["parse"])


def positional_or_named(names, constraint):
    """One operand per name; a name None makes an operand known by position."""
    return [operand(n, constraint) if n else positional_operand(f"operand{i}", constraint)
            for i, n in enumerate(names)]
