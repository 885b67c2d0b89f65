"""The `build` overloads of an operation class and their `create` companions.

Candidates, in the order they are written out:
- hand-written builders of the definition (declared only); with
  `default_builders=False` on the definition these are all of them;
- typed forms: one `Type` per single result (a `TypeRange` for a variable
  result group), then one with a single `TypeRange` of all result types
  first; operands and attributes follow in declaration order, attributes as
  their handles, the optional attributes at the end (before no successor)
  with a null default, kept only where that reads unlike the other
  overloads;
- value forms: the same two with value forms for required attributes that
  have one;
- the generic form (result types, operands, named attributes) and the
  generic form with properties;
- for operations with result-type inference: the typed and value forms
  without result types and both generic forms without result types.

An overload whose parameter list could be called like one already kept is
left out. Generic forms are kept first, then hand-written ones (an error when
one reads like a generic form), so a typed form
that reads like them is the one dropped.
"""

from .cpp import quote
from .errors import QytError
from .inference import RULES, NamedRule
from .model import SEGMENT_SIZES_NAME

CPP_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "not",
    "operator", "or", "private", "protected", "public", "register", "return", "short", "signed", "sizeof",
    "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
    # Names of the builders' own parameters and locals.
    "builder", "state", "location", "inferredReturnTypes", "prop",
}

BUILD_HEAD = "::vexo::OpBuilder &builder, ::vexo::OperationState &state"
NAMED_ATTRS = "::tarn::ArrayRef<::vexo::NamedAttribute>"


def _param(ctype, name):
    """`T name`, with `&` and `*` next to the name."""
    ctype = ctype.rstrip()
    if ctype.endswith(("&", "*")):
        return f"{ctype[:-1].rstrip()} {ctype[-1]}{name}"
    return f"{ctype} {name}"


def param_name(name):
    return name + "_" if name in CPP_KEYWORDS else name


class Overload:
    def __init__(self, kind, params, hand_written=False, shared=None):
        self.shared = shared      # the shared function of a hand-declared overload, or None
        self.kind = kind          # typed, collective, value, value_collective, generic, generic_props,
                                  # infer_typed, infer_value, infer_generic, infer_generic_props, hand
        self.params = params      # [(type, name, default or None)]
        self.hand_written = hand_written

    def callable_signatures(self):
        """Every list of parameter types that a call can supply (defaults may be left out)."""
        types = [p[0] for p in self.params]
        required = len(self.params)
        while required > 0 and self.params[required - 1][2] is not None:
            required -= 1
        return {tuple(types[:n]) for n in range(required, len(types) + 1)}

    def without_defaults(self):
        return Overload(self.kind, [(t, n, None) for t, n, _ in self.params], self.hand_written, self.shared)

    def declaration_params(self):
        out = []
        for ctype, name, default in self.params:
            out.append(_param(ctype, name) + (f" = {default}" if default is not None else ""))
        return out

    def definition_params(self):
        return [_param(ctype, name) for ctype, name, _ in self.params]

    def argument_names(self):
        return [name for _, name, _ in self.params]


class BuilderSet:
    def __init__(self, op):
        self.op = op
        self.overloads = self._select()

    # -- choosing the overloads -----------------------------------------------

    def _result_params(self, separate):
        op = self.op
        if not separate:
            return [("::vexo::TypeRange", "resultTypes", None)]
        params = []
        for result in op.results:
            ctype = "::vexo::TypeRange" if result.is_variadic else "::vexo::Type"
            params.append((ctype, param_name(result.name), None))
        return params

    def _arg_params(self, value_forms):
        params = []
        for arg in self.op.args:
            name = param_name(arg.name)
            if arg.is_attribute:
                c = arg.constraint
                if value_forms and arg.required and c.has_value_form:
                    params.append((c.value_type, name, None))
                else:
                    params.append((arg.storage, name, None))
            elif arg.is_variadic:
                params.append(("::vexo::ValueRange", name, None))
            else:
                params.append(("::vexo::Value", name, None))
        # Optional attributes at the end may be left out (null: not set).
        if not self.op.successors:
            for i in range(len(params) - 1, -1, -1):
                arg = self.op.args[i]
                if not (arg.is_attribute and arg.optional):
                    break
                params[i] = (params[i][0], params[i][1], "{}")
        for successor in self.op.successors:
            ctype = "::vexo::BlockRange" if successor.variadic else "::vexo::Block *"
            params.append((ctype, param_name(successor.name), None))
        return params

    def _candidates(self):
        op = self.op
        hand = [Overload("hand", [(t, n, d) for t, n, d in b.params], hand_written=True, shared=b.body)
                for b in op.builders]
        if not op.default_builders:
            return hand, [], []
        props = op.properties_type
        has_value_forms = any(a.required and a.constraint.has_value_form for a in op.attributes)
        typed = [Overload("typed", self._result_params(True) + self._arg_params(False)),
                 Overload("collective", self._result_params(False) + self._arg_params(False))]
        if has_value_forms:
            typed += [Overload("value", self._result_params(True) + self._arg_params(True)),
                      Overload("value_collective", self._result_params(False) + self._arg_params(True))]
        generic = [Overload("generic", [("::vexo::TypeRange", "resultTypes", None),
                                        ("::vexo::ValueRange", "operands", None),
                                        (NAMED_ATTRS, "attributes", "{}")]),
                   Overload("generic_props", [("::vexo::TypeRange", "resultTypes", None),
                                              ("::vexo::ValueRange", "operands", None),
                                              (f"const {props} &", "properties", None),
                                              (NAMED_ATTRS, "discardableAttributes", "{}")])]
        if op.has_inference:
            typed.append(Overload("infer_typed", self._arg_params(False)))
            if has_value_forms:
                typed.append(Overload("infer_value", self._arg_params(True)))
            generic += [Overload("infer_generic", [("::vexo::ValueRange", "operands", None),
                                                   (NAMED_ATTRS, "attributes", "{}")]),
                        Overload("infer_generic_props", [("::vexo::ValueRange", "operands", None),
                                                         (f"const {props} &", "properties", None),
                                                         (NAMED_ATTRS, "discardableAttributes", "{}")])]
        return hand, generic, typed

    def _select(self):
        hand, generic, typed = self._candidates()
        kept = []
        taken = set()
        for overload in generic + hand:
            signatures = overload.callable_signatures()
            if signatures & taken:
                if overload.hand_written:
                    raise QytError(f"{self.op.where()}: hand-written builder ({', '.join(t for t, _, _ in overload.params)}) "
                                   "reads like another builder")
                continue
            kept.append(overload)
            taken |= signatures
        for overload in typed:
            signatures = overload.callable_signatures()
            if signatures & taken:
                # Without its defaults for trailing optional attributes it
                # may still read unlike every kept overload.
                overload = overload.without_defaults()
                signatures = overload.callable_signatures()
                if signatures & taken:
                    continue
            kept.append(overload)
            taken |= signatures
        order = ["hand", "typed", "collective", "value", "value_collective", "generic", "generic_props",
                 "infer_typed", "infer_value", "infer_generic", "infer_generic_props"]
        return sorted(kept, key=lambda o: order.index(o.kind))

    # -- what each overload needs ------------------------------------------------

    def describe(self, overload):
        """One line for the header: what the overload needs and what it infers."""
        op = self.op
        kind = overload.kind
        if overload.hand_written:
            return f"Built by {overload.shared.function}()." if overload.shared is not None else "Written by hand."
        by_name = "attributes by name" + ("; the inherent ones go into the properties" if op.has_properties else "")
        fatal = "; a null operand or a failed inference ends the process."
        if kind == "generic":
            return f"Generic: result types, operands and {by_name}."
        if kind == "generic_props":
            return "Generic: result types, operands, the properties and the discardable attributes."
        if kind == "infer_generic":
            return f"Generic; infers {self._inferred()}. Takes the operands and {by_name}{fatal}"
        if kind == "infer_generic_props":
            return (f"Generic; infers {self._inferred()}. Takes the operands, the properties and the discardable "
                    f"attributes{fatal}")
        if kind in ("infer_typed", "infer_value"):
            head, tail = f"Infers {self._inferred()}", fatal
        elif not op.results:
            head, tail = "No results", "."
        elif kind in ("typed", "value"):
            head, tail = "Needs the type of each result", "."
        else:
            head, tail = "Needs all result types in one range", "."
        if not op.attributes:
            return head + tail
        if kind in ("value", "value_collective", "infer_value"):
            values = [a.name for a in op.attributes if a.required and a.constraint.has_value_form]
            rest = ", the others as attributes" if len(values) < len(op.attributes) else ""
            return f"{head}; {', '.join(values)} as plain values{rest}{tail}"
        return f"{head}; attributes as attribute handles{tail}"

    def _inferred(self):
        """What an inferring overload infers, and from what."""
        op = self.op
        what = "the result type" if len(op.results) == 1 and not op.results[0].is_variadic else "the result types"
        rule = op.infer
        if rule is None:
            shared = op.shared.get("infer")
            return f"{what} with {shared.function}()" if shared is not None else f"{what} by hand-written code"
        if isinstance(rule, NamedRule):
            if rule.name == "fixed":
                return f"{what} (always {rule.argument})"
            dialect = getattr(getattr(op, "subsystem", None), "dialect", None)
            described = dict(RULES, **(getattr(dialect, "inference_rules", None) or {})).get(rule.name)
            if described:
                operand_name = op.operands[rule.argument].name
                return f"{what}: " + described[0].replace("operand i", f"operand {rule.argument} ({operand_name})")
        return f"{what} ({rule.name})"

    # -- declarations -----------------------------------------------------------

    def declare(self, w, cls):
        for overload in self.overloads:
            params = overload.declaration_params()
            w.line(f"// {self.describe(overload)}")
            w.line(f"static void build({', '.join([BUILD_HEAD] + params)});")
            w.line(f"static {cls} create({', '.join(['::vexo::OpBuilder &builder', '::vexo::Location location'] + params)});")
            args = ", ".join(["builder", "builder.getLoc()"] + overload.argument_names())
            w.line(f"static {cls} create({', '.join(['::vexo::ImplicitLocOpBuilder &builder'] + params)}) {{")
            w.line(f"  return create({args});")
            w.line("}")

    # -- definitions ------------------------------------------------------------

    def define(self, w, cls):
        for overload in self.overloads:
            params = overload.definition_params()
            if overload.shared is not None:
                with w.block(f"void {cls}::build({', '.join([BUILD_HEAD] + params)})"):
                    # The shared body may read the values' types.
                    for ctype, name, _ in overload.params:
                        if ctype.strip() in ("Value", "::vexo::Value"):
                            w.line(f"if (!{name})")
                            w.line(f"  ::vexo::detail::reportFatalNullBuildValue(state, {quote(name)});")
                    args = ", ".join(["builder", "state"] + overload.argument_names())
                    w.line(f"{overload.shared.function}({args});")
                w.line("")
            elif not overload.hand_written:
                with w.block(f"void {cls}::build({', '.join([BUILD_HEAD] + params)})"):
                    self.body(w, overload)
                w.line("")
            args = ", ".join(["builder", "state"] + overload.argument_names())
            with w.block(f"{cls} {cls}::create({', '.join(['::vexo::OpBuilder &builder', '::vexo::Location location'] + params)})"):
                w.line("::vexo::OperationState state(location, getOperationName());")
                w.line(f"build({args});")
                w.line("::vexo::Operation *op = builder.create(state);")
                w.line(f"return ::tarn::dyn_cast<{cls}>(op);")
            w.line("")

    def add_regions(self, w):
        for _ in self.op.regions:
            w.line("(void)state.addRegion();")

    def body(self, w, overload):
        kind = overload.kind
        w.line("(void)builder;")
        w.line("(void)state;")
        if kind in ("generic", "infer_generic"):
            self.generic_body(w, overload, with_types=(kind == "generic"))
        elif kind in ("generic_props", "infer_generic_props"):
            self.generic_props_body(w, with_types=(kind == "generic_props"))
        else:
            self.typed_body(w, overload)

    def generic_body(self, w, overload, with_types):
        op = self.op
        w.line("state.addOperands(operands);")
        w.line("state.addAttributes(attributes);")
        if with_types:
            w.line("state.addTypes(resultTypes);")
        self.add_regions(w)
        if op.has_properties:
            with w.block("if (!attributes.empty())"):
                w.line("::tarn::function_ref<::vexo::InFlightDiagnostic()> noEmitter;")
                w.line("::vexo::Attribute dictionary = state.attributes.getDictionary(state.getContext());")
                w.line("if (::tarn::failed(setPropertiesFromAttr(state.getOrAddProperties<Properties>(), dictionary, noEmitter)))")
                w.line(f"  ::tarn::report_fatal_error({quote('Property conversion failed.')});")
        if not with_types:
            self.infer(w, fatal_message=True)

    def generic_props_body(self, w, with_types):
        w.line("state.addOperands(operands);")
        if self.op.has_properties:
            w.line("state.useProperties(const_cast<Properties &>(properties));")
        else:
            w.line("(void)properties;")
        w.line("state.addAttributes(discardableAttributes);")
        if with_types:
            w.line("state.addTypes(resultTypes);")
        self.add_regions(w)
        if not with_types:
            self.infer(w, fatal_message=True)

    def typed_body(self, w, overload):
        op = self.op
        names = {p[1] for p in overload.params}
        if op.has_properties:
            w.line("Properties &prop = state.getOrAddProperties<Properties>();")
        self.add_values(w, op.operands, "addOperands")
        if op.segmented:
            sizes = []
            for operand in op.operands:
                name = param_name(operand.name)
                if operand.is_single:
                    sizes.append("1")
                elif operand.is_optional:
                    sizes.append(f"({name} ? 1 : 0)")
                else:
                    sizes.append(f"static_cast<int32_t>({name}.size())")
            w.line(f"prop.{SEGMENT_SIZES_NAME} = {{{', '.join(sizes)}}};")
        for attr in op.attributes:
            name = param_name(attr.name)
            ctype = next(p[0] for p in overload.params if p[1] == name)
            if ctype != attr.storage:
                made = attr.constraint.make_value.format(name, ctx="builder.getContext()")
                w.line(f"prop.{attr.name} = {made};")
            else:
                w.line(f"prop.{attr.name} = {name};")
        self.add_regions(w)
        for successor in op.successors:
            if successor.variadic:
                w.line(f"for (::vexo::Block *successor : {param_name(successor.name)})")
                w.line("  state.addSuccessors(successor);")
            else:
                w.line(f"state.addSuccessors({param_name(successor.name)});")
        if overload.kind in ("infer_typed", "infer_value"):
            self.infer(w, fatal_message=False)
            return
        if "resultTypes" in names and overload.kind in ("collective", "value_collective"):
            w.line("state.addTypes(resultTypes);")
            return
        self.add_values(w, op.results, "addTypes")

    @staticmethod
    def add_values(w, groups, call):
        """Adds each group's parameter to the state with `call`; an optional
        one only when it is set."""
        for group in groups:
            name = param_name(group.name)
            if group.is_optional:
                w.line(f"if ({name})")
                w.line(f"  state.{call}({name});")
            else:
                w.line(f"state.{call}({name});")

    def infer(self, w, fatal_message):
        w.line("::vexo::detail::checkOperandsForInference(state);")
        w.line("::tarn::SmallVector<::vexo::Type, 2> inferredReturnTypes;")
        w.line("if (::tarn::succeeded(inferReturnTypes(builder.getContext(), state.location, state.operands,")
        w.line("                                       state.attributes.getDictionary(state.getContext()),")
        w.line("                                       state.getRawProperties(), ::vexo::RegionRange(state.regions), inferredReturnTypes)))")
        w.line("  state.addTypes(inferredReturnTypes);")
        w.line("else")
        if fatal_message:
            w.line(f"  ::tarn::report_fatal_error({quote('Failed to infer result type(s).')});")
        else:
            w.line("  ::vexo::detail::reportFatalInferReturnTypesError(state);")
