"""Result-type inference rules.

A rule is the body of the operation's static `inferReturnTypes`. The body
sees the parameters `context`, `location`, `operands`, `attributes`,
`properties`, `regions` and `inferredReturnTypes`.

Definitions pick a rule by name from the table `RULES` (and from the rules
that the dialect adds, `Dialect(inference_rules=...)`):

    infer=infer_rule("operand_type", 1)
    infer=infer_rule("fixed", "i1")
    infer=infer_rule("bool_like", 0, reset=True)

Every named rule gives exactly one type. It first makes the list of inferred
types one entry long: by default by resizing it (an added entry is a null
type, a first entry it held stays), with `reset=True` by emptying it to one
null entry, so that a failure leaves nothing of what the list held. A rule
over operand i fails without a message when there are not that many
operands, and when its type gives no inferred type.

`InferRule(code)` remains for an inference that no named rule states, and
`infer=shared("function")` hands the whole member to a shared C++ function.
"""

import re

from .errors import QytError
from .sites import snippet_site


class InferRule:
    """An inference written out as the C++ body of `inferReturnTypes`;
    `name` is how the operation inventory shows the rule."""

    def __init__(self, code, name="custom rule"):
        self.code = code
        self.name = name
        # Where the definition wrote `code`: the generated member points there.
        self.site = snippet_site(code)

    def body_parts(self, dialect=None):
        """The body as (text, site) parts: the site of the definition that
        wrote the text, None for qyt's own."""
        return [(self.code, self.site)]

    def check(self, op, dialect=None):
        pass


# Rules over the type of one operand: name -> (what it infers, the C++ of the
# inferred type over `$_self`, the operand's type; null when there is none).
OPERAND_RULES = {
    "operand_type": ("the type of operand i", "$_self"),
    "element_type": ("the element type of operand i's shaped type, or its type when it is not shaped",
                     "::vexo::getElementTypeOrSelf($_self)"),
    "bool_like": ("i1 in the shape of operand i: i1 for a scalar, the shaped type with i1 elements otherwise",
                  "([](::vexo::Type type) -> ::vexo::Type { "
                  "::vexo::Type i1 = ::vexo::IntegerType::get(type.getContext(), 1); "
                  "if (auto shaped = ::tarn::dyn_cast<::vexo::ShapedType>(type)) return shaped.clone(i1); "
                  "return i1; })($_self)"),
}

# The types that the rule "fixed" names by their text.
_INTEGER_WORD = re.compile(r"i([1-9][0-9]*)")
_FLOAT_WORDS = {"f16": "::vexo::Float16Type", "f32": "::vexo::Float32Type", "f64": "::vexo::Float64Type",
                "bf16": "::vexo::BFloat16Type"}
_OTHER_WORDS = {"index": "::vexo::IndexType", "none": "::vexo::NoneType"}

RULES = dict(OPERAND_RULES)
RULES["fixed"] = ("one type named by its text: i1, i8, i32 (any width), f16, f32, f64, bf16, index, none", None)


def fixed_type(word):
    """The C++ that makes the builtin type written `word` in `context`."""
    match = _INTEGER_WORD.fullmatch(word)
    if match:
        return f"::vexo::IntegerType::get(context, {int(match[1])})"
    cls = _FLOAT_WORDS.get(word) or _OTHER_WORDS.get(word)
    if cls is None:
        raise QytError(f"infer_rule('fixed', ...): '{word}' names no type of the rule "
                       f"(write i<width>, {', '.join(list(_FLOAT_WORDS) + list(_OTHER_WORDS))})")
    return f"{cls}::get(context)"


def _first_line(reset):
    return "inferredReturnTypes.assign(1, ::vexo::Type());" if reset else "inferredReturnTypes.resize(1);"


def _joined(parts):
    return "\n".join(text for text, _ in parts)


def _operand_parts(index, expr, reset, may_be_null, site=None):
    """The body of a rule over operand `index` as (text, site) parts; the
    line that computes `expr` (over `$_self`) stands at `site`."""
    expr = expr.replace("$_self", f"operands[{index}].getType()")
    # A missing or null operand (a build from null values) has no type to
    # infer from: the rule fails, and an inferring build ends with its fatal
    # message rather than reading through the null.
    guard = "\n".join([_first_line(reset),
                       f"if (operands.size() <= {index}u || !operands[{index}])",
                       "  return ::tarn::failure();"])
    if not may_be_null:
        return [(guard, None), (f"inferredReturnTypes[0] = {expr};", site), ("return ::tarn::success();", None)]
    return [(guard, None), (f"::vexo::Type inferred = {expr};", site),
            ("\n".join(["if (!inferred)",
                        "  return ::tarn::failure();",
                        "inferredReturnTypes[0] = inferred;",
                        "return ::tarn::success();"]), None)]


class NamedRule:
    """A rule of the table, with its argument: an operand index, or the text
    of a type for "fixed"."""

    def __init__(self, name, argument, reset):
        self.name = name
        self.argument = argument
        self.reset = reset

    @property
    def display(self):
        """How the operation inventory shows the rule."""
        return f"{self.name}({self.argument})" + (", else null" if self.reset else "")

    def _dialect_rules(self, dialect):
        return dict(getattr(dialect, "inference_rules", None) or {})

    def _transform(self, dialect):
        if self.name in OPERAND_RULES:
            return OPERAND_RULES[self.name][1]
        return self._dialect_rules(dialect)[self.name][1]

    def _site(self, dialect):
        """Where the dialect's definition wrote the rule; None for qyt's own."""
        return (getattr(dialect, "inference_rule_sites", None) or {}).get(self.name)

    def check(self, op, dialect):
        known = set(RULES) | set(self._dialect_rules(dialect))
        if self.name not in known:
            raise QytError(f"{op.where()}: unknown inference rule '{self.name}' (known: {', '.join(sorted(known))})")
        if self.name == "fixed":
            fixed_type(self.argument)
            return
        if not isinstance(self.argument, int) or isinstance(self.argument, bool) or self.argument < 0:
            raise QytError(f"{op.where()}: inference rule '{self.name}' takes an operand index, not "
                           f"{self.argument!r}")
        if self.argument >= len(op.operands):
            raise QytError(f"{op.where()}: inference rule '{self.name}' names operand {self.argument}, but the "
                           f"operation has {len(op.operands)} operand groups")

    def match_parts(self, dialect=None):
        """The body of the class's static `resultTypesMatchInference(op)` as
        (text, site) parts: true when the op's result types are exactly what
        the rule infers from its operands, so that the verifier need not run
        the inference (false leaves the verdict, and the message, to the
        inference)."""
        if self.name == "fixed":
            return [("\n".join(["if (op->getNumResults() != 1u)",
                                "  return false;",
                                "::vexo::VEXOContext *context = op->getContext();",
                                f"return op->getResult(0).getType() == {fixed_type(self.argument)};"]), None)]
        return _match_parts(self.argument, self._transform(dialect), self._site(dialect))

    def body_parts(self, dialect=None):
        """The body as (text, site) parts; the line of a dialect's rule
        stands at the rule's definition."""
        if self.name == "fixed":
            return [("\n".join([_first_line(self.reset),
                                f"inferredReturnTypes[0] = {fixed_type(self.argument)};",
                                "return ::tarn::success();"]), None)]
        transform = self._transform(dialect)
        return _operand_parts(self.argument, transform, self.reset, may_be_null=transform != "$_self",
                              site=self._site(dialect))

def _match_parts(index, expr, site):
    """The body of `resultTypesMatchInference` for a rule over operand
    `index` whose inferred type is `expr` (over `$_self`, the operand's
    type) as (text, site) parts: the one result has that type."""
    operand = f"op->getOperand({index})"
    return [(f"if (op->getNumResults() != 1u || op->getNumOperands() <= {index}u || !{operand})\n"
             "  return false;", None),
            (f"return op->getResult(0).getType() == {expr.replace('$_self', operand + '.getType()')};", site)]


def infer_rule(name, argument, reset=False):
    """The named inference rule `name` of the table (see the module's docstring)."""
    if not isinstance(name, str):
        raise QytError(f"infer_rule: the rule's name must be a string, not {name!r}")
    return NamedRule(name, argument, reset)


# The earlier spellings, kept for definitions written with them.

def infer_operand_type(index):
    """The type of operand `index`: `infer_rule("operand_type", index)`."""
    return infer_rule("operand_type", index)


def infer_fixed(type_expr):
    """A type made from the context alone (`context` is in scope), as C++."""
    return InferRule(
        "inferredReturnTypes.resize(1);\n"
        f"inferredReturnTypes[0] = {type_expr};\n"
        "return ::tarn::success();", f"fixed {type_expr}")


def infer_from_operand(index, transform):
    """A type computed from operand `index`'s type, written `$_self` in `transform`;
    the transform may give a null type to fail."""
    return InferRule(_joined(_operand_parts(index, transform, False, may_be_null=True)),
                     f"from operand {index}: {transform}")
