"""Members that delegate to a named C++ function shared by several operations.

A definition writes `verify=shared("verifyShiftOp")` (likewise
`verify_regions=`, `parse=` with `print=`, `infer=`, and
`Builder(..., body=shared(...))`); the generated member is one call of the
function, and the generated header declares the function, with the
signature that the member gives it, in the dialect's namespace. The function
itself is written once by hand, in any source of the library; the compiler
checks its definition against the declaration, and the linker finds it.

Signatures (`op` is the operation, the values named in `shared(...)`
follow it: a single or optional operand or result as `::vexo::Value`, a
variadic group as `::vexo::ValueRange`, an attribute as its handle):
- verify, verify_regions: `::tarn::LogicalResult f(::vexo::Operation *op, values...)`
- parse: `::tarn::ParseResult f(::vexo::OpAsmParser &parser, ::vexo::OperationState &state)`
- print: `void f(::vexo::Operation *op, ::vexo::OpAsmPrinter &printer)`
- infer: the parameters of `inferReturnTypes`
- a builder: `void f(::vexo::OpBuilder &builder, ::vexo::OperationState &state, params...)`
  with the builder's own parameters.
"""

import re

from .errors import QytError

_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")

# The members that a definition may delegate, with the keyword it uses.
MEMBERS = ("verify", "verify_regions", "parse", "print", "infer")


class Shared:
    """A call of the C++ function `function` with the named values of the operation."""

    def __init__(self, function, values):
        if not isinstance(function, str) or not _IDENTIFIER.fullmatch(function):
            raise QytError(f"shared(...): '{function}' is not a C++ function name (an unqualified identifier)")
        self.function = function
        self.values = list(values)


def shared(function, *values):
    """The member calls `function`, passing the operation and then the
    accessor of each named operand, result or attribute."""
    return Shared(function, values)


def value_params(op, member, values):
    """(declared type, call argument) for each value named in a verifier's call."""
    params = []
    for name in values:
        group = op.find_value(name)
        if group is not None:
            ctype = "::vexo::ValueRange" if group.is_variadic else "::vexo::Value"
            params.append((ctype, f"{group.accessor}()"))
            continue
        arg = op.find_arg(name)
        if arg is not None and arg.is_attribute:
            params.append((arg.storage, f"get{arg.upper}Attr()"))
            continue
        raise QytError(f"{op.where()}: {member}=shared(...) names '{name}', which is no operand, result or "
                       "attribute of the operation")
    return params


def check(op):
    """Refuses what a definition's shared members cannot mean."""
    for member in ("parse", "print", "infer"):
        helper = op.shared.get(member)
        if helper is not None and helper.values:
            raise QytError(f"{op.where()}: {member}=shared(...) takes no values; its function receives "
                           "what the member receives")
    for member in ("verify", "verify_regions"):
        helper = op.shared.get(member)
        if helper is not None:
            value_params(op, member, helper.values)
    for builder in op.builders:
        if builder.body is not None and builder.body.values:
            raise QytError(f"{op.where()}: Builder(..., body=shared(...)) takes no values; its function "
                           "receives the builder's parameters")
