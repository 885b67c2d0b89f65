"""Result-type inference rules.

A rule is the body of the operation's static `inferReturnTypes`. The common
rules set the list to exactly one entry, a null type, and then fill it; a
rule that cannot infer leaves the null entry and fails without a message.
The body sees the parameters `context`, `location`, `operands`,
`attributes`, `properties`, `regions` and `inferredReturnTypes`.
"""


class InferRule:
    """`name` is how the operation inventory shows the rule."""

    def __init__(self, code, name="custom rule"):
        self.code = code
        self.name = name

    def body(self):
        return self.code


def infer_operand_type(index):
    """The type of operand `index`; fails when there are not that many operands."""
    return InferRule(
        "inferredReturnTypes.resize(1);\n"
        f"if (operands.size() <= {index}u)\n"
        "  return ::tarn::failure();\n"
        f"inferredReturnTypes[0] = operands[{index}].getType();\n"
        "return ::tarn::success();", f"type of operand {index}")


def infer_fixed(type_expr):
    """A type made from the context alone (`context` is in scope)."""
    return InferRule(
        "inferredReturnTypes.resize(1);\n"
        f"inferredReturnTypes[0] = {type_expr};\n"
        "return ::tarn::success();", f"fixed {type_expr}")


def infer_from_operand(index, transform):
    """A type computed from operand `index`'s type, written `$_self` in `transform`;
    the transform may give a null type to fail."""
    expr = transform.replace("$_self", f"operands[{index}].getType()")
    return InferRule(
        "inferredReturnTypes.resize(1);\n"
        f"if (operands.size() <= {index}u)\n"
        "  return ::tarn::failure();\n"
        f"::vexo::Type inferred = {expr};\n"
        "if (!inferred)\n"
        "  return ::tarn::failure();\n"
        "inferredReturnTypes[0] = inferred;\n"
        "return ::tarn::success();", f"from operand {index}: {transform}")
