"""The declarative assembly format: its syntax, its checks and the
straight-line parser and printer generated from it.

A format is a sequence of elements separated by blanks:

    `lit`                  a literal: punctuation (`,` `:` `(` `)` `[` `]` `{` `}`
                           `<` `>` `=` `->` `*` `|` `?` `+` `-` `...`) or a keyword
    $name                  an operand group, an inherent attribute, a region or a successor
    type($name)            the type(s) of an operand or result group
    type(operands)         the types of all operands; type(results) likewise
    operands               all operands, as one comma-separated list
    functional-type(operands, results)
                           all operand and result types as one function type
    attr-dict              the optional attribute dictionary (required once);
    attr-dict-with-keyword the same after the keyword `attributes`
    custom<Name>(args)     hand-written `parseName(parser, ...)` and
                           `printName(printer, op, ...)`; args are $name and type($name),
                           and ref($name) or ref(type($name)) for what an earlier
                           element read (passed to the parser, not read again)
    ( elements )?          an optional group; one element carries the anchor ^
                           ($name^ or type($name)^) and decides whether it prints

The parser reads the elements in order; at the end it computes the types
that type relations give, adds the result types (or infers them), resolves
the operands in operand order (an optional operand that was not written
leaves the types written for it unused) and sets the segment sizes. The
printer writes each element in order with one blank before it, except:
nothing before the attribute dictionary (its printer writes its own blank),
before `,` `)` `]` `}` `>`, after `(` `[` `{` `<`, and before a `(` `[` or `<`
that follows a keyword, an operand, an attribute or a successor.
"""

import re

from .cpp import quote
from .errors import QytError
from .model import SEGMENT_SIZES_NAME, Attribute, Operand, Region, Result, Successor

# Punctuation: (required parser call, optional parser call or None).
PUNCTUATION = {
    ",": ("parseComma", "parseOptionalComma"),
    ":": ("parseColon", "parseOptionalColon"),
    "(": ("parseLParen", "parseOptionalLParen"),
    ")": ("parseRParen", "parseOptionalRParen"),
    "[": ("parseLSquare", "parseOptionalLSquare"),
    "]": ("parseRSquare", "parseOptionalRSquare"),
    "{": ("parseLBrace", "parseOptionalLBrace"),
    "}": ("parseRBrace", "parseOptionalRBrace"),
    "<": ("parseLess", "parseOptionalLess"),
    ">": ("parseGreater", "parseOptionalGreater"),
    "=": ("parseEqual", "parseOptionalEqual"),
    "->": ("parseArrow", "parseOptionalArrow"),
    "*": ("parseStar", "parseOptionalStar"),
    "|": ("parseVerticalBar", "parseOptionalVerticalBar"),
    "?": ("parseQuestion", "parseOptionalQuestion"),
    "+": ("parsePlus", "parseOptionalPlus"),
    "-": ("parseMinus", "parseOptionalMinus"),
    "...": ("parseEllipsis", "parseOptionalEllipsis"),
}
KEYWORD = re.compile(r"[A-Za-z_][A-Za-z0-9_$.-]*\Z")
PRINT_TYPE = "[&](::vexo::Type type) { printer.printType(type); }"
NO_SPACE_BEFORE = {",", ")", "]", "}", ">"}
OPENING = {"(", "[", "{", "<"}


# ---------------------------------------------------------------------------
# Elements


class Literal:
    def __init__(self, text):
        self.text = text

    @property
    def is_keyword(self):
        return self.text not in PUNCTUATION


class Var:
    def __init__(self, name):
        self.name = name
        self.ref = None  # the Operand, Result, Attribute, Region or Successor
        self.anchor = False


class TypeOf:
    def __init__(self, target):
        self.target = target  # a Var, or "operands" / "results"
        self.anchor = False


class OperandsDirective:
    pass


class FunctionalType:
    def __init__(self, inputs, outputs):
        self.inputs = inputs
        self.outputs = outputs


class AttrDict:
    def __init__(self, with_keyword):
        self.with_keyword = with_keyword


class Custom:
    def __init__(self, name, args):
        self.name = name
        self.args = args  # Var or TypeOf(Var)
        self.anchor = False


class Ref:
    """A custom directive argument that an earlier element has read."""

    def __init__(self, inner):
        self.inner = inner  # a Var or a TypeOf(Var)


class Group:
    def __init__(self, elements):
        self.elements = elements

    @property
    def anchor(self):
        return next(e for e in self.elements if getattr(e, "anchor", False))


# ---------------------------------------------------------------------------
# Reading a format string


class _Reader:
    TOKEN = re.compile(r"\s*(`[^`]*`|\$[A-Za-z_][A-Za-z0-9_]*|[A-Za-z_][A-Za-z0-9_-]*|\^|\?|\(|\)|<|>|,|\S)")

    def __init__(self, text, where):
        self.where = where
        self.tokens = []
        pos = 0
        text = text.strip()
        while pos < len(text):
            match = self.TOKEN.match(text, pos)
            if not match:
                break
            self.tokens.append(match.group(1))
            pos = match.end()
        self.pos = 0

    def error(self, message):
        raise QytError(f"{self.where}: format: {message}")

    def peek(self):
        return self.tokens[self.pos] if self.pos < len(self.tokens) else None

    def take(self, expected=None):
        token = self.peek()
        if token is None:
            self.error(f"expected '{expected}' at the end" if expected else "unexpected end")
        if expected is not None and token != expected:
            self.error(f"expected '{expected}', found '{token}'")
        self.pos += 1
        return token

    def elements(self, in_group=False):
        out = []
        while True:
            token = self.peek()
            if token is None:
                if in_group:
                    self.error("optional group is not closed")
                return out
            if token == ")" and in_group:
                return out
            out.append(self.element())

    def element(self):
        token = self.take()
        if token.startswith("`"):
            text = token[1:-1]
            if not text:
                self.error("empty literal")
            if text not in PUNCTUATION and not KEYWORD.match(text):
                self.error(f"'{text}' is neither punctuation nor a keyword")
            return Literal(text)
        if token.startswith("$"):
            return self.anchored(Var(token[1:]))
        if token == "(":
            elements = self.elements(in_group=True)
            self.take(")")
            self.take("?")
            return Group(elements)
        if token == "type":
            self.take("(")
            target = self.type_target()
            self.take(")")
            return self.anchored(TypeOf(target))
        if token == "operands":
            return OperandsDirective()
        if token == "functional-type":
            self.take("(")
            inputs = self.type_target()
            self.take(",")
            outputs = self.type_target()
            self.take(")")
            return FunctionalType(inputs, outputs)
        if token == "attr-dict":
            return AttrDict(False)
        if token == "attr-dict-with-keyword":
            return AttrDict(True)
        if token == "custom":
            self.take("<")
            name = self.take()
            if not re.match(r"[A-Za-z_][A-Za-z0-9_]*\Z", name):
                self.error(f"bad custom directive name '{name}'")
            self.take(">")
            self.take("(")
            args = []
            while self.peek() != ")":
                args.append(self.custom_arg())
                if self.peek() == ",":
                    self.take(",")
            self.take(")")
            return self.anchored(Custom(name, args))
        self.error(f"unknown element '{token}'")

    def type_target(self):
        token = self.take()
        if token in ("operands", "results"):
            return token
        if token.startswith("$"):
            return Var(token[1:])
        self.error(f"expected $name, operands or results, found '{token}'")

    def custom_arg(self):
        token = self.take()
        if token == "ref":
            self.take("(")
            inner = self.custom_arg()
            self.take(")")
            if isinstance(inner, Ref):
                self.error("ref() does not nest")
            return Ref(inner)
        if token.startswith("$"):
            return Var(token[1:])
        if token == "type":
            self.take("(")
            target = self.type_target()
            self.take(")")
            if not isinstance(target, Var):
                self.error("custom directive arguments take type($name) only")
            return TypeOf(target)
        self.error(f"bad custom directive argument '{token}'")

    def anchored(self, element):
        if self.peek() == "^":
            self.take()
            element.anchor = True
        return element


# ---------------------------------------------------------------------------
# The checked format of one operation


class Format:
    """A format bound to its operation, with every check done."""

    def __init__(self, op):
        self.op = op
        self.where = op.where()
        reader = _Reader(op.format, self.where)
        self.elements = reader.elements()
        self.attr_dict = None
        self.operands_directive = False
        self.all_operand_types = False   # type(operands) or functional-type
        self.all_result_types = False
        self.typed = {}                  # value name -> the TypeOf/Custom giving its type
        self.covered = {}                # name -> element that covers it
        self._bind(self.elements, group=None)
        self._check_coverage()
        self.derived = self._order_relations()
        self.infers_results = self._results_need_inference()

    def error(self, message):
        raise QytError(f"{self.where}: format: {message}")

    # -- binding -------------------------------------------------------------

    def _lookup(self, var):
        op = self.op
        for item in op.args + op.results + op.regions + op.successors:
            if item.name == var.name:
                var.ref = item
                return item
        self.error(f"unknown name '${var.name}'")

    def _cover(self, name, element):
        if name in self.covered:
            self.error(f"'{name}' appears more than once")
        self.covered[name] = element

    def _set_type(self, name, element):
        if name in self.typed:
            self.error(f"the type of '{name}' appears more than once")
        self.typed[name] = element

    def _bind(self, elements, group):
        for element in elements:
            if isinstance(element, Group):
                if group is not None:
                    self.error("optional groups do not nest")
                self._bind_group(element)
            elif isinstance(element, Var):
                ref = self._lookup(element)
                if isinstance(ref, Result):
                    self.error(f"result '{ref.name}' cannot stand for itself; use type(${ref.name})")
                self._cover(ref.name, element)
                if group is not None:
                    self._check_optional_member(ref, group)
            elif isinstance(element, TypeOf):
                self._bind_type(element, group)
            elif isinstance(element, OperandsDirective):
                if self.operands_directive:
                    self.error("'operands' appears more than once")
                self.operands_directive = True
                for operand in self.op.operands:
                    self._cover(operand.name, element)
            elif isinstance(element, FunctionalType):
                self._bind_all_types(element.inputs, "operands", element)
                self._bind_all_types(element.outputs, "results", element)
            elif isinstance(element, AttrDict):
                if group is not None:
                    self.error("attr-dict cannot stand in an optional group")
                if self.attr_dict is not None:
                    self.error("attr-dict appears more than once")
                self.attr_dict = element
            elif isinstance(element, Custom):
                for arg in element.args:
                    if isinstance(arg, Ref):
                        self._bind_ref(arg)
                    elif isinstance(arg, Var):
                        ref = self._lookup(arg)
                        if isinstance(ref, Result):
                            self.error(f"custom directive takes result '{ref.name}' only as type(${ref.name})")
                        self._cover(ref.name, element)
                    else:
                        ref = self._lookup(arg.target)
                        self._set_type(ref.name, arg)

    def _bind_ref(self, arg):
        inner = arg.inner
        if isinstance(inner, TypeOf):
            ref = self._lookup(inner.target)
            if ref.name not in self.typed:
                self.error(f"ref(type(${ref.name})) before the type of '{ref.name}' is read")
            return
        ref = self._lookup(inner)
        if isinstance(ref, (Result, Region)):
            self.error(f"ref(${ref.name}) of a result or region")
        if ref.name not in self.covered:
            self.error(f"ref(${ref.name}) before '{ref.name}' is read")

    def _bind_all_types(self, target, expected, element):
        if target != expected:
            self.error(f"functional-type takes (operands, results), found {target!r}")
        if expected == "operands":
            if self.all_operand_types:
                self.error("the operand types appear more than once")
            self.all_operand_types = True
            for operand in self.op.operands:
                self._set_type(operand.name, element)
        else:
            if self.all_result_types:
                self.error("the result types appear more than once")
            self.all_result_types = True
            for result in self.op.results:
                self._set_type(result.name, element)

    def _bind_type(self, element, group):
        target = element.target
        if target in ("operands", "results"):
            if group is not None:
                self.error(f"type({target}) cannot stand in an optional group")
            self._bind_all_types(target, target, element)
            return
        ref = self._lookup(target)
        if not isinstance(ref, (Operand, Result)):
            self.error(f"type() of '{ref.name}', which is not an operand or a result")
        self._set_type(ref.name, element)
        if group is not None:
            self._check_optional_member(ref, group)

    def _check_optional_member(self, ref, group):
        if isinstance(ref, (Operand, Result)) and ref.is_single:
            self.error(f"'{ref.name}' is a single value and cannot stand in an optional group")
        if isinstance(ref, Attribute) and ref.required:
            self.error(f"required attribute '{ref.name}' cannot stand in an optional group")
        if isinstance(ref, Successor):
            self.error(f"successor '{ref.name}' cannot stand in an optional group")

    def _bind_group(self, group):
        if not group.elements:
            self.error("empty optional group")
        anchors = [e for e in group.elements if getattr(e, "anchor", False)]
        if len(anchors) != 1:
            self.error("an optional group needs exactly one anchor (^)")
        self._bind(group.elements, group)
        anchor = anchors[0]
        if isinstance(anchor, Custom):
            self.error("a custom directive cannot be an anchor")
        first = group.elements[0]
        if isinstance(first, Var):
            ref = first.ref
            if isinstance(ref, Attribute) and ref.constraint.custom_syntax:
                self.error(f"attribute '{ref.name}' has no optional form; open the group with a literal")
            if isinstance(ref, (Region, Successor)):
                self.error(f"'{ref.name}' cannot open an optional group")
        elif not isinstance(first, (Literal, TypeOf)):
            self.error("an optional group must open with a literal, an operand, an attribute or a type")

    # -- coverage ------------------------------------------------------------

    def _check_coverage(self):
        op = self.op
        if self.attr_dict is None:
            self.error("has no attr-dict")
        for operand in op.operands:
            if operand.name not in self.covered:
                self.error(f"does not cover operand '{operand.name}'")
        for region in op.regions:
            if region.name not in self.covered:
                self.error(f"does not cover region '{region.name}'")
        for successor in op.successors:
            if successor.name not in self.covered:
                self.error(f"does not cover successor '{successor.name}'")
        for attr in op.attributes:
            if attr.name not in self.covered and self.attr_dict is None:
                self.error(f"does not cover attribute '{attr.name}'")

    def _order_relations(self):
        """Relations that give a missing type, in an order that computes each
        source before its target."""
        op = self.op
        pending = [r for r in op.relations if r.target not in self.typed]
        known = set(self.typed)
        # Single values of a buildable type need no type in the format.
        self.built = [v for v in op.operands + op.results
                      if v.name not in known and v.is_single and v.constraint is not None
                      and v.constraint.buildable is not None
                      and v.name not in {r.target for r in pending}]
        known |= {v.name for v in self.built}
        ordered = []
        while True:
            # Relations whose target is known already give nothing more.
            pending = [r for r in pending if r.target not in known]
            ready = [r for r in pending if r.source in known]
            if not ready:
                break
            relation = ready[0]
            pending.remove(relation)
            for item in (op.find_value(relation.source), op.find_value(relation.target)):
                if not item.is_single:
                    self.error(f"type relation between '{relation.source}' and '{relation.target}' "
                               "needs single values")
            given = self.typed.get(relation.source)
            if given is not None and not (isinstance(given, TypeOf) and isinstance(given.target, Var)):
                self.error(f"type relation source '{relation.source}' needs a type(${relation.source}) of its own")
            ordered.append(relation)
            known.add(relation.target)
        for operand in op.operands:
            if operand.name not in known:
                self.error(f"does not give the type of operand '{operand.name}'")
        return ordered

    def _results_need_inference(self):
        op = self.op
        missing = [r.name for r in op.results
                   if r.name not in self.typed and r.name not in {x.target for x in self.derived}
                   and r not in self.built]
        if not missing:
            return False
        if not op.has_inference:
            self.error(f"does not give the type of result '{missing[0]}' and the operation infers none")
        if len(missing) != len(op.results):
            self.error("gives some result types but not all, and inference gives all or none")
        return True

    # -- helpers for the emitters ----------------------------------------------

    def elided_attributes(self):
        names = [a.name for a in self.op.attributes_by_name if a.name in self.covered]
        if self.op.segmented:
            names.append(SEGMENT_SIZES_NAME)
        return names


def compile_format(op):
    """Checks the operation's format; raises QytError with a clear message."""
    return Format(op)


# ---------------------------------------------------------------------------
# The generated parser


UNRESOLVED = "::vexo::OpAsmParser::UnresolvedOperand"


def _raw_operand(name):
    return f"{name}RawOperand"


def _operands(name):
    return f"{name}Operands"


def _raw_type(name):
    return f"{name}RawType"


def _types(name):
    return f"{name}Types"


class ParserEmitter:
    def __init__(self, fmt, w, props_type):
        self.fmt = fmt
        self.op = fmt.op
        self.w = w
        self.props = props_type

    def emit(self):
        self.declare_locals()
        for element in self.fmt.elements:
            self.element(element)
        self.finish()

    # -- locals ----------------------------------------------------------------

    def declare_locals(self):
        w, op, fmt = self.w, self.op, self.fmt
        if op.has_properties:
            w.line(f"{self.props} &properties = result.getOrAddProperties<{self.props}>();")
            # A format may read no property itself (only attr-dict), yet the
            # state must carry them.
            w.line("(void)properties;")
        for operand in op.operands:
            if fmt.operands_directive:
                break
            name = operand.name
            self.declare_values(UNRESOLVED, _raw_operand(name), _operands(name), operand.is_single, 4)
            w.line(f"::tarn::SMLoc {name}OperandsLoc;")
            w.line(f"(void){name}OperandsLoc;")
        if fmt.operands_directive:
            w.line("::tarn::SmallVector<::vexo::OpAsmParser::UnresolvedOperand, 4> allOperands;")
            w.line("::tarn::SMLoc allOperandLoc;")
        if fmt.all_operand_types:
            w.line("::tarn::SmallVector<::vexo::Type, 4> allOperandTypes;")
        if fmt.all_result_types:
            w.line("::tarn::SmallVector<::vexo::Type, 1> allResultTypes;")
        for name, element in fmt.typed.items():
            if not isinstance(element, (TypeOf, Custom)) or \
                    (isinstance(element, TypeOf) and element.target in ("operands", "results")):
                continue
            self.declare_values("::vexo::Type", _raw_type(name), _types(name), op.find_value(name).is_single, 1)
        for successor in op.successors:
            if successor.variadic:
                w.line(f"::tarn::SmallVector<::vexo::Block *, 2> {successor.name}Successors;")
            else:
                w.line(f"::vexo::Block *{successor.name}Successor = nullptr;")
        for region in op.regions:
            w.line(f"::vexo::Region *{region.name}Region = result.addRegion();")

    def declare_values(self, element_type, single_local, local, is_single, inline_size):
        """The locals that a group's parsed values go to: a list `local`,
        over the one value `single_local` for a single group."""
        w = self.w
        if is_single:
            w.line(f"{element_type} {single_local}{{}};")
            w.line(f"::tarn::ArrayRef<{element_type}> {local}(&{single_local}, 1);")
        else:
            w.line(f"::tarn::SmallVector<{element_type}, {inline_size}> {local};")

    # -- elements ----------------------------------------------------------------

    def fail_if(self, call):
        self.w.line(f"if ({call})")
        self.w.line("  return ::tarn::failure();")

    def element(self, element):
        if isinstance(element, Group):
            self.group(element)
        elif isinstance(element, Literal):
            self.literal(element)
        elif isinstance(element, Var):
            self.var(element)
        elif isinstance(element, TypeOf):
            self.type_of(element)
        elif isinstance(element, OperandsDirective):
            self.w.line("allOperandLoc = parser.getCurrentLocation();")
            self.fail_if("parser.parseOperandList(allOperands)")
        elif isinstance(element, FunctionalType):
            w = self.w
            with w.block(""):
                w.line("::vexo::FunctionType functionType;")
                self.fail_if("parser.parseType(functionType)")
                w.line("allOperandTypes.append(functionType.getInputs().begin(), functionType.getInputs().end());")
                w.line("allResultTypes.append(functionType.getResults().begin(), functionType.getResults().end());")
        elif isinstance(element, AttrDict):
            self.attr_dict(element)
        elif isinstance(element, Custom):
            self.custom(element)

    def literal(self, element):
        if element.is_keyword:
            self.fail_if(f"parser.parseKeyword({quote(element.text)})")
        else:
            self.fail_if(f"parser.{PUNCTUATION[element.text][0]}()")

    def var(self, element):
        ref = element.ref
        w = self.w
        if isinstance(ref, Operand):
            name = ref.name
            w.line(f"{name}OperandsLoc = parser.getCurrentLocation();")
            if ref.is_single:
                self.fail_if(f"parser.parseOperand({_raw_operand(name)})")
            elif ref.is_optional:
                self.optional_read(f"{UNRESOLVED} operand", "operand", "parseOptionalOperand", _operands(name))
            else:
                self.fail_if(f"parser.parseOperandList({_operands(name)})")
        elif isinstance(ref, Attribute):
            self.attribute(ref)
        elif isinstance(ref, Region):
            self.fail_if(f"parser.parseRegion(*{ref.name}Region)")
        elif isinstance(ref, Successor):
            if ref.variadic:
                # A list that may be empty: the first one optional, the others after commas.
                self.optional_read("::vexo::Block *successor = nullptr", "successor", "parseOptionalSuccessor",
                                   f"{ref.name}Successors", more="parseSuccessor")
            else:
                self.fail_if(f"parser.parseSuccessor({ref.name}Successor)")

    def optional_read(self, declaration, local, call, into, more=None):
        """Declares `local`, reads one value into it with the optional parser
        `call` and appends it to `into` when it is there; with `more`, further
        ones after commas."""
        w = self.w
        append = f"{into}.push_back({local});"
        with w.block(""):
            w.line(f"{declaration};")
            w.line(f"::tarn::OptionalParseResult parsed = parser.{call}({local});")
            with w.block("if (parsed.has_value())"):
                self.fail_if("::tarn::failed(*parsed)")
                w.line(append)
                if more:
                    with w.block("while (::tarn::succeeded(parser.parseOptionalComma()))"):
                        self.fail_if(f"parser.{more}({local})")
                        w.line(append)

    def store_attribute(self, attr, local):
        self.w.line(f"properties.{attr.name} = {local};")

    def attribute_type(self, attr):
        return attr.constraint.parse_type or "::vexo::Type{}"

    def attribute(self, attr):
        w = self.w
        with w.block(""):
            w.line(f"{attr.storage} {attr.name}Attr;")
            if attr.constraint.custom_syntax:
                self.fail_if(f"parser.parseCustomAttributeWithFallback({attr.name}Attr, ::vexo::Type{{}})")
            else:
                self.fail_if(f"parser.parseAttribute({attr.name}Attr, {self.attribute_type(attr)})")
            self.store_attribute(attr, f"{attr.name}Attr")

    def type_of(self, element):
        w = self.w
        if element.target == "operands":
            self.fail_if("parser.parseTypeList(allOperandTypes)")
            return
        if element.target == "results":
            self.fail_if("parser.parseTypeList(allResultTypes)")
            return
        value = element.target.ref
        name = value.name
        if value.is_single:
            if value.cpp_class:
                with w.block(""):
                    w.line(f"{value.cpp_class} type;")
                    self.fail_if("parser.parseType(type)")
                    w.line(f"{_raw_type(name)} = type;")
            else:
                self.fail_if(f"parser.parseType({_raw_type(name)})")
        elif value.is_optional:
            self.optional_read("::vexo::Type type", "type", "parseOptionalType", _types(name))
        else:
            self.fail_if(f"parser.parseTypeList({_types(name)})")

    def attr_dict(self, element):
        w = self.w
        with w.block(""):
            if self.op.attributes:
                w.line("::tarn::SMLoc attrDictLoc = parser.getCurrentLocation();")
            call = "parseOptionalAttrDictWithKeyword" if element.with_keyword else "parseOptionalAttrDict"
            self.fail_if(f"parser.{call}(result)")
            if self.op.attributes:
                w.line("auto emitError = [&]() -> ::vexo::InFlightDiagnostic {")
                w.line("  return parser.emitError(attrDictLoc) << \"'\" << result.name.getStringRef() << \"' op \";")
                w.line("};")
                self.fail_if("::tarn::failed(verifyInherentAttrs(result.name, result.attributes, emitError))")

    def custom(self, element):
        w = self.w
        args = []
        attrs = []
        with w.block(""):
            for arg in element.args:
                if isinstance(arg, Ref):
                    args.append(self.ref_arg(arg.inner))
                    continue
                ref = None if isinstance(arg, TypeOf) else arg.ref
                if isinstance(ref, Operand):
                    w.line(f"{ref.name}OperandsLoc = parser.getCurrentLocation();")
                if isinstance(ref, Attribute):
                    w.line(f"{ref.storage} {ref.name}Attr;")
                    args.append(f"{ref.name}Attr")
                    attrs.append(ref)
                else:
                    args.append(self.local_of(arg))
            self.fail_if(f"parse{element.name}({', '.join(['parser'] + args)})")
            for attr in attrs:
                self.store_attribute(attr, f"{attr.name}Attr")

    def ref_arg(self, inner):
        """What holds the value that an earlier element read."""
        if not isinstance(inner, TypeOf) and isinstance(inner.ref, Attribute):
            return f"properties.{inner.ref.name}"
        return self.local_of(inner)

    @staticmethod
    def local_of(element):
        """The local that the parser reads a type, operand, region or
        successor element into."""
        if isinstance(element, TypeOf):
            value = element.target.ref
            return _raw_type(value.name) if value.is_single else _types(value.name)
        ref = element.ref
        if isinstance(ref, Operand):
            return _raw_operand(ref.name) if ref.is_single else _operands(ref.name)
        if isinstance(ref, Region):
            return f"*{ref.name}Region"
        return f"{ref.name}Successors" if ref.variadic else f"{ref.name}Successor"

    # -- optional groups -------------------------------------------------------

    def group(self, group):
        w = self.w
        first, rest = group.elements[0], group.elements[1:]
        if isinstance(first, Literal):
            if first.is_keyword:
                condition = f"::tarn::succeeded(parser.parseOptionalKeyword({quote(first.text)}))"
            else:
                condition = f"::tarn::succeeded(parser.{PUNCTUATION[first.text][1]}())"
            with w.block(f"if ({condition})"):
                for element in rest:
                    self.element(element)
            return
        # The group opens with its value: parse it optionally, and go on with
        # the rest only when it was there.
        with w.block(""):
            present = self.optional_first(first)
            with w.block(f"if ({present})"):
                for element in rest:
                    self.element(element)

    def optional_first(self, first):
        """Emits the optional read of a group's first element and returns the
        C++ condition that says it was present."""
        w = self.w
        if isinstance(first, TypeOf):
            value = first.target.ref
            self.type_of(first)
            return f"!{_types(value.name)}.empty()"
        ref = first.ref
        if isinstance(ref, Operand):
            self.var(first)
            return f"!{_operands(ref.name)}.empty()"
        # An optional attribute without a syntax of its own.
        w.line(f"::vexo::Attribute {ref.name}Attr;")
        w.line(f"::tarn::OptionalParseResult {ref.name}Parsed = "
               f"parser.parseOptionalAttribute({ref.name}Attr, {self.attribute_type(ref)});")
        w.line(f"if ({ref.name}Parsed.has_value() && ::tarn::failed(*{ref.name}Parsed))")
        w.line("  return ::tarn::failure();")
        with w.block(f"if ({ref.name}Parsed.has_value())"):
            w.line(f"auto typed = ::tarn::dyn_cast<{ref.storage}>({ref.name}Attr);")
            w.line("if (!typed)")
            w.line("  return parser.emitError(parser.getCurrentLocation(), \"invalid kind of attribute specified\");")
            self.store_attribute(ref, "typed")
        return f"{ref.name}Parsed.has_value()"

    # -- the end of the parse ----------------------------------------------------

    def type_expr(self, name):
        """The C++ expression of a single value's parsed or derived type."""
        if name in self.fmt.typed:
            return _raw_type(name)
        return f"{name}DerivedType"

    def finish(self):
        w, op, fmt = self.w, self.op, self.fmt
        for value in fmt.built:
            w.line(f"::vexo::Type {value.name}DerivedType = {value.constraint.build('parser.getContext()')};")
        for relation in fmt.derived:
            source = op.find_value(relation.source)
            source_type = self.type_expr(relation.source)
            if relation.transform is None:
                w.line(f"::vexo::Type {relation.target}DerivedType = {source_type};")
                continue
            if source.constraint is not None:
                test = source.constraint.test(source_type)
                message = f"'{source.name}' must be {source.constraint.description}, but got "
                with w.block(f"if (!({test}))"):
                    w.line(f"return parser.emitError(parser.getNameLoc()) << {quote(message)} << {source_type};")
            transform = relation.transform.replace("$_self", source_type)
            with w.from_definition(relation.site):
                w.line(f"::vexo::Type {relation.target}DerivedType = {transform};")
        if not fmt.infers_results:
            self.add_result_types()
        self.resolve_operands()
        if op.segmented:
            sizes = ", ".join(self.group_size(g) for g in op.operands)
            w.line(f"properties.{SEGMENT_SIZES_NAME} = {{{sizes}}};")
        for successor in op.successors:
            if successor.variadic:
                w.line(f"result.addSuccessors({successor.name}Successors);")
            else:
                w.line(f"result.addSuccessors({successor.name}Successor);")
        if fmt.infers_results:
            with w.block(""):
                w.line("::tarn::SmallVector<::vexo::Type, 2> inferredReturnTypes;")
                w.line("if (::tarn::failed(inferReturnTypes(parser.getContext(), result.location, result.operands,")
                w.line("                                  result.attributes.getDictionary(parser.getContext()),")
                w.line("                                  result.getRawProperties(), ::vexo::RegionRange(result.regions), inferredReturnTypes)))")
                w.line("  return ::tarn::failure();")
                w.line("result.types.append(inferredReturnTypes.begin(), inferredReturnTypes.end());")
        w.line("return ::tarn::success();")

    def group_size(self, group):
        if group.is_single:
            return "1"
        if self.fmt.operands_directive:
            raise QytError(f"{self.op.where()}: format: segment sizes need each operand group in the format")
        return f"static_cast<int32_t>({_operands(group.name)}.size())"

    def add_result_types(self):
        w, op, fmt = self.w, self.op, self.fmt
        if fmt.all_result_types:
            w.line("result.types.append(allResultTypes.begin(), allResultTypes.end());")
            return
        for res in op.results:
            if res.name in fmt.typed:
                w.line(f"result.types.append({_types(res.name)}.begin(), {_types(res.name)}.end());")
            else:
                w.line(f"result.addTypes({res.name}DerivedType);")

    def resolve_operands(self):
        w, op, fmt = self.w, self.op, self.fmt
        if fmt.operands_directive:
            if fmt.all_operand_types:
                self.fail_if("parser.resolveOperands(allOperands, allOperandTypes, allOperandLoc, result.operands)")
                return
            for operand in op.operands:
                if not operand.is_single:
                    fmt.error("'operands' with types given one by one needs single operand groups")
            types = [self.type_expr(o.name) for o in op.operands]
            # One type derived from another value serves every operand; one
            # written for the operand itself is counted against the list.
            if len(types) == 1 and op.operands[0].name not in fmt.typed:
                self.fail_if(f"parser.resolveOperands(allOperands, {types[0]}, result.operands)")
                return
            with w.block(""):
                w.line(f"::vexo::Type allOperandTypes[] = {{{', '.join(types)}}};")
                self.fail_if("parser.resolveOperands(allOperands, ::tarn::ArrayRef<::vexo::Type>(allOperandTypes), "
                             "allOperandLoc, result.operands)")
            return
        if fmt.all_operand_types:
            # Per-group operands, all types in one list: resolve them together.
            with w.block(""):
                w.line("::tarn::SmallVector<::vexo::OpAsmParser::UnresolvedOperand, 4> allOperands;")
                for operand in op.operands:
                    w.line(f"allOperands.append({_operands(operand.name)}.begin(), {_operands(operand.name)}.end());")
                first = op.operands[0].name if op.operands else None
                at_name = op.resolve_operands_at_name or not first
                loc = "parser.getNameLoc()" if at_name else f"{first}OperandsLoc"
                self.fail_if(f"parser.resolveOperands(allOperands, allOperandTypes, {loc}, result.operands)")
            return
        for operand in op.operands:
            name = operand.name
            if name in fmt.typed and operand.is_optional:
                # An absent optional operand leaves its type, if one was written, unread.
                with w.block(f"if (!{_operands(name)}.empty())"):
                    self.fail_if(f"parser.resolveOperands({_operands(name)}, {_types(name)}, {name}OperandsLoc, "
                                 "result.operands)")
            elif name in fmt.typed:
                self.fail_if(f"parser.resolveOperands({_operands(name)}, {_types(name)}, {name}OperandsLoc, "
                             "result.operands)")
            elif operand.is_single:
                self.fail_if(f"parser.resolveOperand({_raw_operand(name)}, {name}DerivedType, result.operands)")
            else:
                self.fail_if(f"parser.resolveOperands({_operands(name)}, {name}DerivedType, result.operands)")


# ---------------------------------------------------------------------------
# The generated printer


class PrinterEmitter:
    def __init__(self, fmt, w):
        self.fmt = fmt
        self.op = fmt.op
        self.w = w
        # Spacing state: "start", "open" (after an opening bracket), "word"
        # (after a keyword, value, attribute or successor), "punct".
        self.state = "start"

    def emit(self):
        for element in self.fmt.elements:
            self.element(element)

    def space(self, before_text=None):
        if self.state == "open":
            return
        if before_text in NO_SPACE_BEFORE:
            return
        if before_text in ("(", "[", "<") and self.state == "word":
            return
        self.w.line('printer << " ";')

    def element(self, element):
        w = self.w
        if isinstance(element, Group):
            self.group(element)
            return
        if isinstance(element, AttrDict):
            self.attr_dict(element)
            self.state = "word"
            return
        if isinstance(element, Literal):
            self.space(element.text)
            w.line(f"printer << {quote(element.text)};")
            if element.text in OPENING:
                self.state = "open"
            elif element.is_keyword:
                self.state = "word"
            else:
                self.state = "punct"
            return
        self.space()
        self.state = "word"
        if isinstance(element, Var):
            self.var(element.ref)
        elif isinstance(element, TypeOf):
            self.type_of(element)
        elif isinstance(element, OperandsDirective):
            w.line("printer.printOperands(getOperation()->getOperands());")
        elif isinstance(element, FunctionalType):
            w.line("printer.printFunctionalType(getOperation()->getOperandTypes(), getOperation()->getResultTypes());")
        elif isinstance(element, Custom):
            self.custom(element)

    def var(self, ref):
        w = self.w
        if isinstance(ref, Operand):
            self.group_values(ref, "printer << {0};", f"printer.printOperands({ref.accessor}());")
        elif isinstance(ref, Attribute):
            getter = f"get{ref.upper}Attr()"
            # The type is left out only where the parser supplies it; an
            # attribute read with no expected type carries its own.
            if ref.constraint.custom_syntax:
                call = "printStrippedAttrOrType"
            elif ref.constraint.parse_type:
                call = "printAttributeWithoutType"
            else:
                call = "printAttribute"
            if ref.optional:
                w.line(f"if (auto attr = {getter})")
                w.line(f"  printer.{call}(attr);")
            else:
                w.line(f"printer.{call}({getter});")
        elif isinstance(ref, Region):
            w.line(f"printer.printRegion({ref.accessor}());")
        elif isinstance(ref, Successor):
            if ref.variadic:
                w.line(f"::tarn::interleaveComma({ref.accessor}(), printer, "
                       "[&](::vexo::Block *successor) { printer.printSuccessor(successor); });")
            else:
                w.line(f"printer.printSuccessor({ref.accessor}());")

    def type_of(self, element):
        w = self.w
        if element.target == "operands":
            w.line(f"::tarn::interleaveComma(getOperation()->getOperandTypes(), printer, {PRINT_TYPE});")
            return
        if element.target == "results":
            w.line(f"::tarn::interleaveComma(getOperation()->getResultTypes(), printer, {PRINT_TYPE});")
            return
        value = element.target.ref
        self.group_values(value, "printer.printType({0}.getType());",
                          f"::tarn::interleaveComma({value.accessor}().getTypes(), printer, {PRINT_TYPE});")

    def group_values(self, group, each, variadic):
        """Prints what a value group holds: the statement `each` over the
        value ({0}) of a single group or of an optional one that is there, or
        `variadic` for a variadic group."""
        w = self.w
        if group.is_single:
            w.line(each.format(group.value_expr))
        elif group.is_optional:
            w.line(f"if (::vexo::Value value = {group.accessor}())")
            w.line("  " + each.format("value"))
        else:
            w.line(variadic)

    def attr_dict(self, element):
        w = self.w
        elided = self.fmt.elided_attributes()
        call = "printOptionalAttrDictWithKeyword" if element.with_keyword else "printOptionalAttrDict"
        # The attributes in dictionary order, gathered without uniquing a
        # dictionary of them; when the format prints every inherent
        # attribute itself, only the discardable ones are left to show.
        if set(self.op.attribute_name_table) <= set(elided):
            attrs = "getOperation()->getDiscardableAttrs()"
        else:
            attrs = "getOperation()"
        if elided:
            names = ", ".join(quote(n) for n in elided)
            w.line(f"::tarn::StringRef elidedAttrs[] = {{{names}}};")
            w.line(f"printer.{call}({attrs}, elidedAttrs);")
        else:
            w.line(f"printer.{call}({attrs});")

    def custom(self, element):
        args = []
        for arg in element.args:
            if isinstance(arg, Ref):
                arg = arg.inner
            if isinstance(arg, TypeOf):
                value = arg.target.ref
                if value.is_single:
                    args.append(f"{value.value_expr}.getType()")
                elif value.is_optional:
                    args.append(f"({value.accessor}() ? {value.accessor}().getType() : ::vexo::Type())")
                else:
                    args.append(f"{value.accessor}().getTypes()")
                continue
            ref = arg.ref
            if isinstance(ref, Attribute):
                args.append(f"get{ref.upper}Attr()")
            elif isinstance(ref, Operand) and ref.is_single:
                args.append(ref.value_expr)
            else:
                args.append(f"{ref.accessor}()")
        self.w.line(f"print{element.name}({', '.join(['printer', 'getOperation()'] + args)});")

    def condition(self, anchor):
        if isinstance(anchor, TypeOf):
            ref = anchor.target.ref
        else:
            ref = anchor.ref
        if isinstance(ref, Attribute):
            return f"get{ref.upper}Attr()"
        if isinstance(ref, (Operand, Result)) and ref.is_optional:
            return f"{ref.accessor}()"
        return f"!{ref.accessor}().empty()"

    def group(self, group):
        w = self.w
        before = self.state
        with w.block(f"if ({self.condition(group.anchor)})"):
            for element in group.elements:
                self.element(element)
        # After a group the previous element is either the group's last or
        # the one before the group; both are followed by a blank.
        self.state = "word" if before != "open" else "punct"
