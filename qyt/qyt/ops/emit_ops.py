"""C++ for the operation classes of one subsystem: a header with the class
declarations and a source with their members, the constraint checkers the
subsystem uses, and the TypeIDs.

Every member is one function, written out in the order of the class. The
names used inside generated code (`builder`, `state`, `prop`, ...) are
local and never seen by users of the classes.
"""

from . import traits as traitlib
from .builders import BUILD_HEAD, BuilderSet
from .cpp import Writer, quote
from .errors import QytError
from .formats import ParserEmitter, PrinterEmitter, compile_format
from .model import SEGMENT_SIZES_NAME, camel
from .shared import value_params

# The keyword of `Op(...)` that delegates each stand-alone member.
SHARED_MEMBER_OF = {"verify": "verify", "verifyRegions": "verify_regions"}
from .inventory import checker_conflict

EMITTER = "::tarn::function_ref<::vexo::InFlightDiagnostic()>"
EFFECTS = "::tarn::SmallVectorImpl<::vexo::SideEffects::EffectInstance<::vexo::MemoryEffects::Effect>>"
INFER_PARAMS = ("::vexo::VEXOContext *context, ::std::optional<::vexo::Location> location, "
                "::vexo::ValueRange operands, ::vexo::DictionaryAttr attributes, "
                "::vexo::PropertyRef properties, ::vexo::RegionRange regions, "
                "::tarn::SmallVectorImpl<::vexo::Type> &inferredReturnTypes")

# The declarations of the hand-written members that stand alone; parse,
# availability and inferReturnTypes are declared with their generated kin.
HAND_WRITTEN_DECLARATIONS = {
    "verify": "::tarn::LogicalResult verify();",
    "verifyRegions": "::tarn::LogicalResult verifyRegions();",
    "fold": "::vexo::OpFoldResult fold(FoldAdaptor adaptor);",
    "canonicalize": "static void getCanonicalizationPatterns(::vexo::RewritePatternSet &results, "
                    "::vexo::VEXOContext *context);",
    "result_names": "void getAsmResultNames(::tarn::function_ref<void(::vexo::Value, ::tarn::StringRef)> setNameFn);",
}


def attr_value_type(attr):
    c = attr.constraint
    return c.value_type if c.has_value_form else attr.storage


def attr_value_of(attr, handle):
    c = attr.constraint
    return c.get_value.format(handle) if c.has_value_form else handle


def attr_make(attr, value, ctx):
    return attr.constraint.make_value.format(value, ctx=ctx)


class ValueKind:
    """The operands or the results of an operation: what their position,
    range and group accessors differ in."""

    def __init__(self, noun, groups, variable_index, segmented, range_type, as_value):
        self.noun = noun                      # "Operand" or "Result"
        self.groups = groups
        self.variable_index = variable_index  # the one optional or variadic group
        self.segmented = segmented            # positions from the segment sizes
        self.range_type = range_type
        self.as_value = as_value              # element of a range ({0}) as a ::vexo::Value

    @property
    def has_positions(self):
        return self.segmented or self.variable_index is not None

    @property
    def getter(self):
        return f"getQYT{self.noun}s"

    @property
    def positions(self):
        return f"getQYT{self.noun}IndexAndLength"

    def accessor_type(self, group):
        return self.range_type if group.is_variadic else "::vexo::Value"

    def range_body(self, values):
        """The lines of `getQYT<Noun>s(index)` over the range `values`."""
        if self.has_positions:
            first = f"auto range = {self.positions}(index);"
        else:
            first = "std::pair<unsigned, unsigned> range(index, 1u);"
        return [first, f"return {values}.slice(range.first, range.second);"]

    def accessor_body(self, index, group, null):
        """The lines of a group's accessor; `null` is the value of an absent
        optional one."""
        values = f"{self.getter}({index})"
        if group.is_variadic:
            return [f"return {values};"]
        if group.is_optional:
            local = self.noun.lower() + "s"
            return [f"auto {local} = {values};",
                    f"return {local}.empty() ? {null} : {self.as_value.format('*' + local + '.begin()')};"]
        return [f"return *{values}.begin();"]


def mutable_type(group):
    return "::vexo::MutableOperandRangeRange" if group.sized_by else "::vexo::MutableOperandRange"


def value_kinds(op):
    return (ValueKind("Operand", op.operands, op.variable_operand_index, op.segmented, "::vexo::OperandRange", "{0}"),
            ValueKind("Result", op.results, op.variable_result_index, False, "::vexo::ResultRange",
                      "::vexo::Value({0})"))


def segment_positions(w, sizes):
    """The start and length of group `index` from the segment sizes `sizes`."""
    w.line("unsigned start = 0;")
    w.line("for (unsigned i = 0; i < index; ++i)")
    w.line(f"  start += static_cast<unsigned>({sizes}[i]);")
    w.line(f"return {{start, static_cast<unsigned>({sizes}[index])}};")


def lines_in_block(w, head, lines):
    with w.block(head):
        for line in lines:
            w.line(line)


def inline_member(w, head, lines):
    """A member defined in its class: a one-line body on the head's line."""
    if len(lines) == 1:
        w.line(f"{head} {{ {lines[0]} }}")
    else:
        lines_in_block(w, head, lines)


class OpEmitter:
    def __init__(self, op, dialect):
        self.op = op
        self.dialect = dialect
        self.cls = op.cls
        self.base = f"detail::{op.cls}GenericAdaptorBase"
        self.fmt = compile_format(op) if op.format is not None else None
        self.traits = traitlib.trait_list(op, dialect)
        self.builders = BuilderSet(op)
        self.has_effects = "::vexo::MemoryEffectOpInterface::Trait" in self.traits
        self.has_availability = dialect.has_availability
        self.operand_kind, self.result_kind = value_kinds(op)
        if traitlib.has_interface(op, dialect, "InferTypeOpInterface") and not op.has_inference:
            raise QytError(f"{op.where()}: InferTypeOpInterface without an inference rule")
        if op.infer is not None:
            op.infer.check(op, dialect)

    @property
    def props(self):
        return self.op.properties_type

    # =====================================================================
    # Header

    def declare(self, w):
        self.declare_adaptor_base(w)
        self.declare_generic_adaptor(w)
        self.declare_adaptor(w)
        self.declare_class(w)

    def declare_adaptor_base(self, w):
        op = self.op
        w.line("namespace detail {")
        if op.has_properties:
            # Defined before the adaptor base so that its member initializers
            # serve the base's default arguments.
            self.declare_properties_struct(w)
        with w.block(f"class {op.cls}GenericAdaptorBase", ";"):
            w.access("public")
            if op.has_properties:
                w.line(f"using Properties = {op.cls}Properties;")
            w.access("protected")
            w.line("::vexo::DictionaryAttr attributes_;")
            w.line("::std::optional<::vexo::OperationName> opName_;")
            if op.has_properties:
                w.line("Properties properties;")
            w.line("::vexo::RegionRange regions_;")
            w.line("")
            w.access("public")
            w.line(f"{op.cls}GenericAdaptorBase(::vexo::DictionaryAttr attrs = {{}}, "
                   f"const {self.props} &props = {{}}, ::vexo::RegionRange regions = {{}});")
            w.line(f"{op.cls}GenericAdaptorBase({op.cls} op);")
            if op.has_operand_positions:
                w.line("std::pair<unsigned, unsigned> getQYTOperandIndexAndLength(unsigned index, unsigned operandCount);")
            if op.has_properties:
                w.line("const Properties &getProperties() { return properties; }")
            w.line("::vexo::DictionaryAttr getAttributes() { return attributes_; }")
            for attr in op.attributes:
                self.declare_attribute_getters(w, attr)
            w.line("::vexo::RegionRange getRegions() { return regions_; }")
            for i, region in enumerate(op.regions):
                w.line(f"::vexo::Region &{region.accessor}() {{ return *regions_[{i}]; }}")
        w.line("} // namespace detail")
        w.line("")

    def declare_properties_struct(self, w):
        op = self.op
        with w.block(f"struct {op.cls}Properties", ";"):
            for attr in op.attributes_by_name:
                w.line(f"{attr.storage} {attr.name};")
            if op.segmented:
                w.line(f"::std::array<int32_t, {len(op.operands)}> {SEGMENT_SIZES_NAME} = {{}};")
            w.line("")
            # Handles compare by identity.
            terms = [f"{a.name} == rhs.{a.name}" for a in op.attributes_by_name]
            if op.segmented:
                terms.append(f"{SEGMENT_SIZES_NAME} == rhs.{SEGMENT_SIZES_NAME}")
            w.line(f"bool operator==(const {op.cls}Properties &rhs) const {{")
            w.line(f"  return {' && '.join(terms)};")
            w.line("}")
            w.line(f"bool operator!=(const {op.cls}Properties &rhs) const {{ return !(*this == rhs); }}")

    def declare_generic_adaptor(self, w):
        op = self.op
        name = f"{op.cls}GenericAdaptor"
        w.line("template <typename RangeT>")
        with w.block(f"class {name} : public {self.base}", ";"):
            w.line("using ValueT = ::std::remove_cvref_t<decltype(*::std::declval<RangeT>().begin())>;")
            w.line(f"using Base = {self.base};")
            w.line("")
            w.access("public")
            w.line(f"{name}(RangeT values, ::vexo::DictionaryAttr attrs = {{}}, const {self.props} &props = {{}},")
            w.line(f"    ::vexo::RegionRange regions = {{}})")
            w.line("    : Base(attrs, props, regions), operands_(values) {}")
            w.line(f"template <typename LateInst = {op.cls}, typename = ::std::enable_if_t<::std::is_same_v<LateInst, {op.cls}>>>")
            w.line(f"{name}(RangeT values, LateInst op) : Base(op), operands_(values) {{}}")
            if op.has_operand_positions:
                w.line("std::pair<unsigned, unsigned> getQYTOperandIndexAndLength(unsigned index) {")
                w.line("  return Base::getQYTOperandIndexAndLength(index, static_cast<unsigned>(operands_.size()));")
                w.line("}")
            kind = self.operand_kind
            lines_in_block(w, "RangeT getQYTOperands(unsigned index)", kind.range_body("operands_"))
            for i, group in enumerate(op.operands):
                if group.positional:
                    continue
                value_type = "RangeT" if group.is_variadic else "ValueT"
                inline_member(w, f"{value_type} {group.accessor}()", kind.accessor_body(i, group, "ValueT{}"))
            w.line("RangeT getOperands() { return operands_; }")
            w.line("")
            w.access("private")
            w.line("RangeT operands_;")
        w.line("")

    def declare_adaptor(self, w):
        op = self.op
        with w.block(f"class {op.cls}Adaptor : public {op.cls}GenericAdaptor<::vexo::ValueRange>", ";"):
            w.access("public")
            w.line(f"using {op.cls}GenericAdaptor::{op.cls}GenericAdaptor;")
            w.line(f"{op.cls}Adaptor({op.cls} op);")
            w.line("::tarn::LogicalResult verify(::vexo::Location loc);")
        w.line("")

    def getter_type(self, attr):
        value = attr_value_type(attr)
        return f"::std::optional<{value}>" if attr.optional else value

    def declare_class(self, w):
        op = self.op
        traits = ",\n    ".join(self.traits)
        w.line(f"class {op.cls} : public ::vexo::Op<{op.cls},")
        w.line(f"    {traits}> {{")
        w.depth += 1
        w.access("public")
        w.line("using Op::Op;")
        w.line("using Op::print;")
        w.line("using ::vexo::OpState::getOperation;")
        w.line(f"using Adaptor = {op.cls}Adaptor;")
        w.line(f"template <typename RangeT> using GenericAdaptor = {op.cls}GenericAdaptor<RangeT>;")
        w.line("using FoldAdaptor = GenericAdaptor<::tarn::ArrayRef<::vexo::Attribute>>;")
        if op.has_properties:
            w.line(f"using Properties = {self.base}::Properties;")
            w.line("Properties &getProperties() { return getOperation()->getProperties<Properties>(); }")
        w.line(f"static constexpr ::tarn::StringLiteral getOperationName() {{ return ::tarn::StringLiteral({quote(op.name)}); }}")
        self.declare_attribute_names(w)
        self.declare_value_accessors(w)
        self.declare_attribute_accessors(w)
        self.declare_property_hooks(w)
        self.builders.declare(w, self.cls)
        if op.has_inference:
            w.line(f"static ::tarn::LogicalResult inferReturnTypes({INFER_PARAMS});")
        if self.inference_match is not None:
            w.line("static bool resultTypesMatchInference(::vexo::Operation *op);")
        w.line("::tarn::LogicalResult verifyInvariantsImpl();")
        w.line("::tarn::LogicalResult verifyInvariants();")
        self.declare_hand_written(w, "verify", "verifyRegions")
        w.line("static ::tarn::ParseResult parse(::vexo::OpAsmParser &parser, ::vexo::OperationState &result);")
        w.line("void print(::vexo::OpAsmPrinter &printer);")
        w.line("using ::vexo::OpState::print;")
        self.declare_hand_written(w, "fold", "canonicalize", "result_names")
        if self.has_effects:
            w.line(f"void getEffects({EFFECTS} &effects);")
        if self.has_availability:
            self.declare_availability(w)
        if op.extra_decls:
            with w.from_definition(op.extra_decls_site):
                w.lines_of(op.extra_decls)
        if op.attributes or op.segmented:
            w.line("")
            w.access("private")
            w.line("::vexo::StringAttr getAttributeNameForIndex(unsigned index) {")
            w.line("  return getAttributeNameForIndex((*this)->getName(), index);")
            w.line("}")
            w.line("static ::vexo::StringAttr getAttributeNameForIndex(::vexo::OperationName name, unsigned index) {")
            w.line("  return name.getAttributeNames()[index];")
            w.line("}")
        w.depth -= 1
        w.line("};")
        w.line("")

    def declare_hand_written(self, w, *members):
        for member in members:
            if member in self.op.hand or SHARED_MEMBER_OF.get(member) in self.op.shared:
                w.line(HAND_WRITTEN_DECLARATIONS[member])

    def shared_declarations(self):
        """The declarations of the shared functions that this class's members call."""
        op = self.op
        out = []
        for member in ("verify", "verify_regions"):
            helper = op.shared.get(member)
            if helper is not None:
                params = ["::vexo::Operation *op"] + [
                    f"{t} {n[:1].lower() + camel(n)[1:]}"
                    for (t, _), n in zip(value_params(op, member, helper.values), helper.values)]
                out.append(f"::tarn::LogicalResult {helper.function}({', '.join(params)});")
        if "parse" in op.shared:
            out.append(f"::tarn::ParseResult {op.shared['parse'].function}(::vexo::OpAsmParser &parser, "
                       "::vexo::OperationState &state);")
            out.append(f"void {op.shared['print'].function}(::vexo::Operation *op, ::vexo::OpAsmPrinter &printer);")
        if "infer" in op.shared:
            out.append(f"::tarn::LogicalResult {op.shared['infer'].function}({INFER_PARAMS});")
        for overload in self.builders.overloads:
            if overload.shared is not None:
                params = [BUILD_HEAD] + overload.definition_params()
                out.append(f"void {overload.shared.function}({', '.join(params)});")
        return out

    def declare_attribute_names(self, w):
        op = self.op
        if not op.attribute_name_table:
            return
        w.line("static ::tarn::ArrayRef<::tarn::StringRef> getAttributeNames();")
        for index, name in enumerate(op.attribute_name_table):
            upper = camel(name) if name != SEGMENT_SIZES_NAME else "OperandSegmentSizes"
            w.line(f"::vexo::StringAttr get{upper}AttrName() {{ return getAttributeNameForIndex({index}); }}")
            w.line(f"static ::vexo::StringAttr get{upper}AttrName(::vexo::OperationName name) {{")
            w.line(f"  return getAttributeNameForIndex(name, {index});")
            w.line("}")

    def declare_value_accessors(self, w):
        op = self.op
        self.declare_group_accessors(w, self.operand_kind)
        for group in op.operands:
            if group.is_variable_length:
                w.line(f"{mutable_type(group)} {group.accessor}Mutable();")
        self.declare_group_accessors(w, self.result_kind)
        for i, region in enumerate(op.regions):
            w.line(f"::vexo::Region &{region.accessor}() {{ return (*this)->getRegion({i}); }}")
        for i, successor in enumerate(op.successors):
            if successor.variadic:
                w.line(f"::vexo::SuccessorRange {successor.accessor}();")
            else:
                w.line(f"::vexo::Block *{successor.accessor}() {{ return (*this)->getSuccessor({i}); }}")

    def declare_group_accessors(self, w, kind):
        if kind.has_positions:
            w.line(f"std::pair<unsigned, unsigned> {kind.positions}(unsigned index);")
        w.line(f"{kind.range_type} {kind.getter}(unsigned index);")
        for group in kind.groups:
            if not group.positional:
                w.line(f"{kind.accessor_type(group)} {group.accessor}();")

    def declare_attribute_getters(self, w, attr):
        w.line(f"{attr.storage} get{attr.upper}Attr();")
        w.line(f"{self.getter_type(attr)} get{attr.upper}();")

    def declare_attribute_accessors(self, w):
        for attr in self.op.attributes:
            u = attr.upper
            self.declare_attribute_getters(w, attr)
            w.line(f"void set{u}Attr({attr.storage} attr);")
            if attr.constraint.has_value_form:
                w.line(f"void set{u}({self.getter_type(attr)} value);")
            if attr.optional:
                w.line(f"::vexo::Attribute remove{u}Attr();")

    def declare_property_hooks(self, w):
        op, p = self.op, self.props
        if not op.has_properties:
            # The hooks of empty properties come from the op base class.
            if op.hand_parser:
                w.line(f"static ::tarn::LogicalResult setPropertiesFromParsedAttr({p} &prop, ::vexo::Attribute attr, {EMITTER} emitError);")
            return
        w.line(f"static ::tarn::LogicalResult setPropertiesFromAttr({p} &prop, ::vexo::Attribute attr, {EMITTER} emitError);")
        w.line(f"static ::vexo::Attribute getPropertiesAsAttr(::vexo::VEXOContext *ctx, const {p} &prop);")
        w.line(f"static ::tarn::hash_code computePropertiesHash(const {p} &prop);")
        w.line(f"static ::std::optional<::vexo::Attribute> getInherentAttr(::vexo::VEXOContext *ctx, const {p} &prop, ::tarn::StringRef name);")
        w.line(f"static void setInherentAttr({p} &prop, ::tarn::StringRef name, ::vexo::Attribute value);")
        w.line(f"static void populateInherentAttrs(::vexo::VEXOContext *ctx, const {p} &prop, ::vexo::NamedAttrList &attrs);")
        w.line(f"static void populateInherentAttrs(::vexo::OperationName opName, const {p} &prop, ::vexo::NamedAttrList &attrs);")
        w.line(f"static ::tarn::LogicalResult verifyInherentAttrs(::vexo::OperationName opName, ::vexo::NamedAttrList &attrs, {EMITTER} emitError);")
        if op.hand_parser:
            w.line(f"static ::tarn::LogicalResult setPropertiesFromParsedAttr({p} &prop, ::vexo::Attribute attr, {EMITTER} emitError);")
        if op.has_properties:
            w.line("static ::tarn::LogicalResult readProperties(::vexo::DialectBytecodeReader &reader, ::vexo::OperationState &state);")
            w.line("static ::tarn::LogicalResult readPropertiesInPlace(::vexo::DialectBytecodeReader &reader, Properties &prop);")
            w.line("void writeProperties(::vexo::DialectBytecodeWriter &writer);")

    def declare_availability(self, w):
        d = self.dialect
        w.line(f"::tarn::SmallVector<::tarn::ArrayRef<{d.capability_enum}>, 1> getCapabilities();")
        w.line(f"::tarn::SmallVector<::tarn::ArrayRef<{d.extension_enum}>, 1> getExtensions();")
        w.line(f"::std::optional<{d.version_enum}> getMinVersion();")
        w.line(f"::std::optional<{d.version_enum}> getMaxVersion();")

    # =====================================================================
    # Source

    def define(self, w):
        self.define_adaptors(w)
        self.define_attribute_names(w)
        self.define_value_accessors(w)
        self.define_attribute_accessors(w)
        self.define_property_hooks(w)
        self.builders.define(w, self.cls)
        self.define_inference(w)
        self.define_verifiers(w)
        self.define_shared_members(w)
        self.define_syntax(w)
        self.define_effects(w)
        if self.has_availability and "availability" not in self.op.hand:
            self.define_availability(w)

    # -- adaptors ------------------------------------------------------------

    def define_adaptors(self, w):
        op, cls, base = self.op, self.cls, self.base
        init = ["attributes_(attrs)"]
        if op.has_properties:
            init.append("properties(props)")
        init.append("regions_(regions)")
        w.line(f"{base}::{cls}GenericAdaptorBase(::vexo::DictionaryAttr attrs, const {self.props} &props,")
        w.line(f"    ::vexo::RegionRange regions)")
        w.line(f"    : {', '.join(init)} {{")
        if not op.has_properties:
            w.line("  (void)props;")
        w.line("  if (attributes_)")
        w.line(f"    opName_.emplace({quote(op.name)}, attributes_.getContext());")
        w.line("}")
        w.line("")
        init = ["attributes_(op->getDiscardableAttrDictionary())", "opName_(op->getName())"]
        if op.has_properties:
            init.append("properties(op.getProperties())")
        init.append("regions_(op->getRegions())")
        w.line(f"{base}::{cls}GenericAdaptorBase({cls} op)")
        w.line(f"    : {', '.join(init)} {{}}")
        w.line("")
        if op.has_operand_positions:
            with w.block(f"std::pair<unsigned, unsigned> {base}::getQYTOperandIndexAndLength(unsigned index, unsigned operandCount)"):
                if op.segmented:
                    w.line("(void)operandCount;")
                    segment_positions(w, f"properties.{SEGMENT_SIZES_NAME}")
                else:
                    self.positions_body(w, op.operands, op.variable_operand_index, "operandCount")
            w.line("")
        for attr in op.attributes:
            self.define_attribute_getters(w, base, attr, "properties")
        w.line(f"{cls}Adaptor::{cls}Adaptor({cls} op) : {cls}GenericAdaptor(op->getOperands(), op) {{}}")
        w.line("")
        with w.block(f"::tarn::LogicalResult {cls}Adaptor::verify(::vexo::Location loc)"):
            self.adaptor_verify_body(w)
        w.line("")

    def positions_body(self, w, groups, variable, count):
        singles = sum(1 for g in groups if g.is_single)
        w.line(f"unsigned variableSize = {count} > {singles}u ? {count} - {singles}u : 0u;")
        if variable > 0:
            w.line(f"if (index < {variable}u)")
            w.line("  return {index, 1u};")
        # With fewer operands than single groups (an operation that fails its
        # count check) the variable group is empty and starts within the list.
        w.line(f"if (index == {variable}u)")
        w.line(f"  return {{index < {count} ? index : {count}, variableSize}};")
        w.line("return {index + variableSize - 1u, 1u};")

    def getter_body(self, w, attr):
        handle = f"get{attr.upper}Attr()"
        if attr.optional:
            w.line(f"auto attr = {handle};")
            if attr.constraint.has_value_form:
                w.line(f"return attr ? ::std::optional<{attr_value_type(attr)}>({attr_value_of(attr, 'attr')}) : ::std::nullopt;")
            else:
                w.line(f"return attr ? ::std::optional<{attr.storage}>(attr) : ::std::nullopt;")
        else:
            w.line(f"auto attr = {handle};")
            w.line(f"return {attr_value_of(attr, 'attr')};")

    def adaptor_verify_body(self, w):
        op = self.op
        if not any(a.required or a.constraint.narrower_than_storage for a in op.attributes):
            w.line("(void)loc;")
            w.line("return ::tarn::success();")
            return
        used = [a for a in op.attributes_by_name if a.required or a.constraint.narrower_than_storage]
        for attr in used:
            w.line(f"auto {attr.name}Attr = getProperties().{attr.name};")
        for attr in op.attributes_by_name:
            if attr.required:
                w.line(f"if (!{attr.name}Attr)")
                message = f"'{op.name}' op requires attribute '{attr.name}'"
                w.line(f"  return ::vexo::emitError(loc, {quote(message)});")
        for attr in op.attributes:
            c = attr.constraint
            if not c.narrower_than_storage:
                continue
            message = f"'{op.name}' op attribute '{attr.name}' failed to satisfy constraint: {c.description}"
            w.line(f"if ({attr.name}Attr && !({c.extra_test(attr.name + 'Attr')}))")
            w.line(f"  return ::vexo::emitError(loc, {quote(message)});")
        w.line("return ::tarn::success();")

    # -- names and accessors -----------------------------------------------------

    def define_attribute_names(self, w):
        op = self.op
        if not op.attribute_name_table:
            return
        with w.block(f"::tarn::ArrayRef<::tarn::StringRef> {self.cls}::getAttributeNames()"):
            names = ", ".join(f"::tarn::StringRef({quote(n)})" for n in op.attribute_name_table)
            w.line(f"static constexpr ::tarn::StringRef attrNames[] = {{{names}}};")
            w.line("return ::tarn::ArrayRef<::tarn::StringRef>(attrNames);")
        w.line("")

    def define_value_accessors(self, w):
        op, cls = self.op, self.cls
        self.define_group_accessors(w, self.operand_kind)
        for i, group in enumerate(op.operands):
            if not group.is_variable_length:
                continue
            with w.block(f"{mutable_type(group)} {cls}::{group.accessor}Mutable()"):
                w.line(f"auto range = getQYTOperandIndexAndLength({i});")
                if op.segmented:
                    w.line("::vexo::MutableOperandRange::OperandSegment segment{")
                    w.line(f"    {i}u, ::vexo::NamedAttribute(getOperandSegmentSizesAttrName(),")
                    w.line(f"              ::vexo::DenseI32ArrayAttr::get(getContext(), getProperties().{SEGMENT_SIZES_NAME}))}};")
                    w.line("::vexo::MutableOperandRange operands(getOperation(), range.first, range.second, segment);")
                else:
                    w.line("::vexo::MutableOperandRange operands(getOperation(), range.first, range.second);")
                if group.sized_by:
                    sizes = op.find_arg(group.sized_by)
                    # An operation not yet verified may lack the sizes: no ranges then.
                    w.line(f"::vexo::DenseI32ArrayAttr sizes = getProperties().{sizes.name};")
                    w.line("if (!sizes)")
                    w.line("  sizes = ::vexo::DenseI32ArrayAttr::get(getContext(), {});")
                    w.line(f"return ::vexo::MutableOperandRangeRange(operands, ::vexo::NamedAttribute(get{sizes.upper}AttrName(), sizes));")
                else:
                    w.line("return operands;")
            w.line("")
        self.define_group_accessors(w, self.result_kind)
        singles = sum(1 for s in op.successors if not s.variadic)
        for successor in op.successors:
            if successor.variadic:
                with w.block(f"::vexo::SuccessorRange {cls}::{successor.accessor}()"):
                    w.line("::vexo::SuccessorRange all = (*this)->getSuccessors();")
                    w.line(f"if (all.size() <= {singles}u)")
                    w.line("  return {};")
                    w.line(f"return ::vexo::SuccessorRange(all.getBase() + {singles}, all.size() - {singles}u);")
                w.line("")

    def define_group_accessors(self, w, kind):
        cls = self.cls
        if kind.has_positions:
            with w.block(f"std::pair<unsigned, unsigned> {cls}::{kind.positions}(unsigned index)"):
                if kind.segmented:
                    w.line(f"const auto &sizes = getProperties().{SEGMENT_SIZES_NAME};")
                    segment_positions(w, "sizes")
                else:
                    w.line(f"unsigned count = (*this)->getNum{kind.noun}s();")
                    self.positions_body(w, kind.groups, kind.variable_index, "count")
            w.line("")
        lines_in_block(w, f"{kind.range_type} {cls}::{kind.getter}(unsigned index)",
                       kind.range_body(f"(*this)->get{kind.noun}s()"))
        w.line("")
        for i, group in enumerate(kind.groups):
            if group.positional:
                continue
            lines_in_block(w, f"{kind.accessor_type(group)} {cls}::{group.accessor}()",
                           kind.accessor_body(i, group, "::vexo::Value()"))
            w.line("")

    def define_attribute_getters(self, w, owner, attr, props):
        with w.block(f"{attr.storage} {owner}::get{attr.upper}Attr()"):
            w.line(f"return {props}.{attr.name};")
        w.line("")
        with w.block(f"{self.getter_type(attr)} {owner}::get{attr.upper}()"):
            self.getter_body(w, attr)
        w.line("")

    def define_attribute_accessors(self, w):
        cls = self.cls
        for attr in self.op.attributes:
            u = attr.upper
            self.define_attribute_getters(w, cls, attr, "getProperties()")
            # A changed property means the op must verify again.
            with w.block(f"void {cls}::set{u}Attr({attr.storage} attr)"):
                w.line("getOperation()->clearKnownVerified();")
                w.line(f"getProperties().{attr.name} = attr;")
            w.line("")
            if attr.constraint.has_value_form:
                with w.block(f"void {cls}::set{u}({self.getter_type(attr)} value)"):
                    w.line("getOperation()->clearKnownVerified();")
                    if attr.optional:
                        w.line("if (!value) {")
                        w.line(f"  getProperties().{attr.name} = nullptr;")
                        w.line("  return;")
                        w.line("}")
                        made = attr_make(attr, "*value", "getContext()")
                    else:
                        made = attr_make(attr, "value", "getContext()")
                    w.line(f"getProperties().{attr.name} = {made};")
                w.line("")
            if attr.optional:
                with w.block(f"::vexo::Attribute {cls}::remove{u}Attr()"):
                    w.line("getOperation()->clearKnownVerified();")
                    w.line(f"::vexo::Attribute old = getProperties().{attr.name};")
                    w.line(f"getProperties().{attr.name} = nullptr;")
                    w.line("return old;")
                w.line("")

    # -- property hooks ------------------------------------------------------------

    def define_property_hooks(self, w):
        from .properties import PropertyHooks
        PropertyHooks(self).define(w)

    # -- inference -------------------------------------------------------------------

    def define_shared_members(self, w):
        """Each shared member: one call of its function."""
        op, cls = self.op, self.cls
        for member, name in (("verify", "verify"), ("verify_regions", "verifyRegions")):
            helper = op.shared.get(member)
            if helper is None:
                continue
            args = ", ".join(["getOperation()"] + [a for _, a in value_params(op, member, helper.values)])
            with w.block(f"::tarn::LogicalResult {cls}::{name}()"):
                w.line(f"return {helper.function}({args});")
            w.line("")
        if "parse" in op.shared:
            with w.block(f"::tarn::ParseResult {cls}::parse(::vexo::OpAsmParser &parser, ::vexo::OperationState &result)"):
                w.line(f"return {op.shared['parse'].function}(parser, result);")
            w.line("")
            with w.block(f"void {cls}::print(::vexo::OpAsmPrinter &printer)"):
                w.line(f"{op.shared['print'].function}(getOperation(), printer);")
            w.line("")
        if "infer" in op.shared:
            with w.block(f"::tarn::LogicalResult {cls}::inferReturnTypes({INFER_PARAMS})"):
                w.line(f"return {op.shared['infer'].function}(context, location, operands, attributes, properties, "
                       "regions, inferredReturnTypes);")
            w.line("")

    @property
    def inference_match(self):
        """The body of the check that the result types are the inferred
        ones, for an inference by a named rule; None for other inferences."""
        infer = self.op.infer
        return infer.match_parts(self.dialect) if hasattr(infer, "match_parts") else None

    def define_inference(self, w):
        op = self.op
        if op.infer is None:
            return
        with w.block(f"::tarn::LogicalResult {self.cls}::inferReturnTypes({INFER_PARAMS})"):
            w.line("(void)context;")
            w.line("(void)location;")
            w.line("(void)operands;")
            w.line("(void)attributes;")
            w.line("(void)properties;")
            w.line("(void)regions;")
            self.write_parts(w, op.infer.body_parts(self.dialect))
        w.line("")
        if self.inference_match is not None:
            with w.block(f"bool {self.cls}::resultTypesMatchInference(::vexo::Operation *op)"):
                self.write_parts(w, self.inference_match)
            w.line("")

    @staticmethod
    def write_parts(w, parts):
        """Lines of (text, site) parts, each under the `#line` of its definition."""
        for text, site in parts:
            with w.from_definition(site):
                w.lines_of(text)

    # -- verification -----------------------------------------------------------------

    def define_verifiers(self, w):
        op, cls = self.op, self.cls
        prefix = self.dialect.checker_prefix
        with w.block(f"::tarn::LogicalResult {cls}::verifyInvariantsImpl()"):
            for attr in op.attributes_by_name:
                w.line(f"auto {attr.name}Attr = getProperties().{attr.name};")
                if attr.required:
                    w.line(f"if (!{attr.name}Attr)")
                    w.line(f"  return emitOpError({quote(f'requires attribute {chr(39)}{attr.name}{chr(39)}')});")
            for attr in op.attributes:
                if not attr.constraint.checked:
                    w.line(f"(void){attr.name}Attr;")
                    continue
                checker = attr.constraint.checker_name(prefix)
                w.line(f"if (::tarn::failed({checker}(*this, {attr.name}Attr, {quote(attr.name)})))")
                w.line("  return ::tarn::failure();")
            self.verify_groups(w, op.operands, "operand", "getQYTOperands")
            self.verify_groups(w, op.results, "result", "getQYTResults")
            if op.predicates:
                w.line("::vexo::Operation *op = getOperation();")
                w.line("(void)op;")
            for predicate in op.predicates:
                with w.from_definition(predicate.site):
                    w.line(f"if (!({predicate.cpp}))")
                w.line(f"  return emitOpError({quote('failed to verify that ' + predicate.summary)});")
            for i, region in enumerate(op.regions):
                c = region.constraint
                if c is None:
                    continue
                with w.block(""):
                    w.line(f"::vexo::Region &region = (*this)->getRegion({i});")
                    w.line(f"if (!({c.predicate.replace('$_self', 'region')}))")
                    text = f" ('{region.name}') "
                    w.line(f"  return emitOpError(\"region #\") << {i}u << {quote(text)}")
                    w.line(f"         << {quote('failed to verify constraint: ' + c.description)};")
            w.line("return ::tarn::success();")
        w.line("")
        with w.block(f"::tarn::LogicalResult {cls}::verifyInvariants()"):
            if op.has_verify():
                w.line("if (::tarn::succeeded(verifyInvariantsImpl()) && ::tarn::succeeded(verify()))")
                w.line("  return ::tarn::success();")
                w.line("return ::tarn::failure();")
            else:
                w.line("return verifyInvariantsImpl();")
        w.line("")

    def verify_groups(self, w, groups, kind, getter):
        if not groups:
            return
        prefix = self.dialect.checker_prefix
        if all(g.is_single and not getattr(g, "sized_by", None) for g in groups):
            # One value per group: group i is value i, and the count trait
            # before this check has made sure that there are that many.
            self.verify_single_values(w, groups, kind)
            return
        with w.block(""):
            w.line("unsigned index = 0;")
            w.line("(void)index;")
            for i, group in enumerate(groups):
                c = group.constraint
                w.line(f"auto valueGroup{i} = {getter}({i});")
                if group.is_optional:
                    w.line(f"if (valueGroup{i}.size() > 1)")
                    w.line(f"  return emitOpError(\"{kind} group starting at #\") << index")
                    w.line(f"         << \" requires 0 or 1 element, but found \" << valueGroup{i}.size();")
                if getattr(group, "sized_by", None):
                    w.line(f"if (::tarn::failed(::vexo::OpTrait::impl::verifyValueSizeAttr(getOperation(), "
                           f"{quote(group.sized_by)}, {quote(group.name)}, valueGroup{i}.size())))")
                    w.line("  return ::tarn::failure();")
                if c is None:
                    w.line(f"index += static_cast<unsigned>(valueGroup{i}.size());")
                    continue
                with w.block(f"for (auto value : valueGroup{i})"):
                    if c.inline:
                        # The checker's test and message, written out here.
                        w.line("::vexo::Type valueType = value.getType();")
                        w.line(f"if (!({c.test('valueType')}))")
                        text = f" must be {c.description}, but got "
                        w.line(f"  return emitOpError({quote(kind)}) << \" #\" << index << {quote(text)} << valueType;")
                        w.line("++index;")
                    else:
                        w.line(f"if (::tarn::failed({c.checker_name(prefix)}(getOperation(), value.getType(), "
                               f"{quote(kind)}, index++)))")
                        w.line("  return ::tarn::failure();")

    def verify_single_values(self, w, groups, kind):
        prefix = self.dialect.checker_prefix
        value = "getOperand" if kind == "operand" else "getResult"
        for i, group in enumerate(groups):
            c = group.constraint
            if c is None:
                continue
            if c.inline:
                # The checker's test and message, written out here.
                with w.block(""):
                    w.line(f"const unsigned index = {i}u;")
                    w.line(f"::vexo::Type valueType = (*this)->{value}(index).getType();")
                    w.line(f"if (!({c.test('valueType')}))")
                    text = f" must be {c.description}, but got "
                    w.line(f"  return emitOpError({quote(kind)}) << \" #\" << index << {quote(text)} << valueType;")
            else:
                w.line(f"if (::tarn::failed({c.checker_name(prefix)}(getOperation(), (*this)->{value}({i}).getType(), "
                       f"{quote(kind)}, {i}u)))")
                w.line("  return ::tarn::failure();")

    # -- syntax --------------------------------------------------------------------------

    def define_syntax(self, w):
        if self.fmt is None:
            return
        with w.block(f"::tarn::ParseResult {self.cls}::parse(::vexo::OpAsmParser &parser, ::vexo::OperationState &result)"):
            ParserEmitter(self.fmt, w, self.props).emit()
        w.line("")
        with w.block(f"void {self.cls}::print(::vexo::OpAsmPrinter &printer)"):
            PrinterEmitter(self.fmt, w).emit()
        w.line("")

    def define_effects(self, w):
        if not self.has_effects:
            return
        with w.block(f"void {self.cls}::getEffects({EFFECTS} &effects)"):
            w.line("(void)effects;")
        w.line("")

    # -- availability --------------------------------------------------------------------

    def enum_attrs_for(self, kind):
        """Required enum attributes whose enumeration has availability of `kind`."""
        return [a for a in self.op.attributes
                if a.required and a.is_enum and kind in a.constraint.availability]

    def merge_enum_values(self, w, kind, function, local, use):
        """For each required enum attribute with availability of `kind`: asks
        `function` about its value (each set bit of a bit enum) and, when
        there is an answer `local`, runs the statement `use`."""
        for attr in self.enum_attrs_for(kind):
            enum = attr.constraint.enum
            with w.block(f"if (auto attr = get{attr.upper}Attr())"):
                if attr.constraint.bit_enum:
                    w.line("uint32_t bits = static_cast<uint32_t>(attr.getValue());")
                    with w.block("for (unsigned i = 0; i != 32; ++i)"):
                        w.line("uint32_t bit = bits & (1u << i);")
                        w.line("if (bit == 0)")
                        w.line("  continue;")
                        w.line(f"if (auto {local} = {function}(static_cast<{enum}>(bit)))")
                        w.line(f"  {use}")
                else:
                    w.line(f"if (auto {local} = {function}(attr.getValue()))")
                    w.line(f"  {use}")

    def define_availability(self, w):
        d, op, cls = self.dialect, self.op, self.cls
        ns = d.availability_namespace
        avail = op.availability
        for kind, enum, requirements, method in (
                ("capabilities", d.capability_enum, avail.capabilities, "getCapabilities"),
                ("extensions", d.extension_enum, avail.extensions, "getExtensions")):
            with w.block(f"::tarn::SmallVector<::tarn::ArrayRef<{enum}>, 1> {cls}::{method}()"):
                w.line(f"::tarn::SmallVector<::tarn::ArrayRef<{enum}>, 1> lists;")
                for i, alternatives in enumerate(requirements):
                    values = ", ".join(f"{enum}::{v}" for v in alternatives)
                    w.line(f"static const {enum} own{i}[] = {{{values}}};")
                    w.line(f"lists.push_back(::tarn::ArrayRef<{enum}>(own{i}));")
                self.merge_enum_values(w, kind, f"{ns}::{method}", "list", "lists.push_back(*list);")
                w.line("return lists;")
            w.line("")
        version = d.version_enum
        with w.block(f"::std::optional<{version}> {cls}::getMinVersion()"):
            w.line(f"{version} minimum = {version}::{avail.min_version or d.default_min_version};")
            self.merge_enum_values(w, "min_version", f"{ns}::getMinVersion", "version",
                                   "minimum = ::std::max(minimum, *version);")
            w.line("return minimum;")
        w.line("")
        with w.block(f"::std::optional<{version}> {cls}::getMaxVersion()"):
            w.line(f"return {version}::{avail.max_version or d.default_max_version};")
        w.line("")


# =====================================================================
# Constraint checkers


def used_constraints(ops):
    types, attrs = {}, {}

    def add(table, constraint, kind):
        if constraint is None or not getattr(constraint, "checked", True) or getattr(constraint, "inline", False):
            return
        if constraint.number is None:
            raise QytError(f"{kind} constraint '{constraint.description}' has no checker number")
        other = table.get(constraint.number)
        if other is not None and other.description != constraint.description:
            raise checker_conflict(kind, constraint.number, other, constraint)
        table.setdefault(constraint.number, constraint)

    for op in ops:
        for group in op.operands + op.results:
            add(types, group.constraint, "type")
        for attr in op.attributes:
            add(attrs, attr.constraint, "attribute")
    return [types[n] for n in sorted(types)], [attrs[n] for n in sorted(attrs)]


def emit_checkers(w, ops, prefix):
    types, attrs = used_constraints(ops)
    helpers = []
    for c in types:
        for helper in c.helpers:
            if helper not in helpers:
                helpers.append(helper)
    for helper in helpers:
        w.lines_of(helper)
        w.line("")
    for c in types:
        # The message is made in a function of its own, out of the way: the
        # checker itself is then the test alone, which its callers inline.
        name = c.checker_name(prefix)
        w.line(f"[[maybe_unused]] [[gnu::noinline, gnu::cold]] static ::tarn::LogicalResult {name}_report(")
        w.line("    ::vexo::Operation *op, ::vexo::Type type, ::tarn::StringRef valueKind, unsigned valueIndex) {")
        w.depth += 1
        text = f" must be {c.description}, but got "
        w.line(f"return op->emitOpError(valueKind) << \" #\" << valueIndex << {quote(text)} << type;")
        w.depth -= 1
        w.line("}")
        w.line("")
        w.line(f"[[maybe_unused]] static ::tarn::LogicalResult {name}(")
        w.line("    ::vexo::Operation *op, ::vexo::Type type, ::tarn::StringRef valueKind, unsigned valueIndex) {")
        w.depth += 1
        w.line(f"if (!({c.test('type')}))")
        w.line(f"  return {name}_report(op, type, valueKind, valueIndex);")
        w.line("return ::tarn::success();")
        w.depth -= 1
        w.line("}")
        w.line("")
    for c in attrs:
        name = c.checker_name(prefix)
        w.line(f"[[maybe_unused]] static ::tarn::LogicalResult {name}(")
        w.line(f"    ::vexo::Attribute attr, ::tarn::StringRef attrName, {EMITTER} emitError) {{")
        w.depth += 1
        w.line(f"if (!attr || {c.test('attr')})")
        w.line("  return ::tarn::success();")
        w.line("if (!emitError)")
        w.line("  return ::tarn::failure();")
        text = "' failed to satisfy constraint: " + c.description
        w.line(f"return emitError() << \"attribute '\" << attrName << {quote(text)};")
        w.depth -= 1
        w.line("}")
        w.line("")
        w.line(f"[[maybe_unused]] static ::tarn::LogicalResult {name}(")
        w.line("    ::vexo::Operation *op, ::vexo::Attribute attr, ::tarn::StringRef attrName) {")
        w.line(f"  return {name}(attr, attrName, [op]() -> ::vexo::InFlightDiagnostic {{ return op->emitOpError(); }});")
        w.line("}")
        w.line("")


# =====================================================================
# Files


def _namespace_open(w, ns):
    w.line(f"namespace {ns} {{")


def _namespace_close(w, ns):
    w.line(f"}} // namespace {ns}")


def generate_header(subsystem, source_name, out_path=None, line_root=None):
    """The header's text; with `out_path` (where it is written) the C++ text
    of the definitions stands under `#line` directives naming its lines,
    relative to `line_root` when that is given."""
    d = subsystem.dialect
    emitters = [OpEmitter(op, d) for op in subsystem.ops]
    guard = subsystem.header_guard or f"QYT_GENERATED_{subsystem.name.upper()}_H"
    w = Writer(out_path=out_path, line_root=line_root)
    w.line(f"// Operation classes of {subsystem.name}, generated by qyt from {source_name}.")
    w.line("// Do not edit: change the definitions and rebuild.")
    w.line(f"#ifndef {guard}")
    w.line(f"#define {guard}")
    w.line("")
    framework = ["vexo/IR/OpDefinition.h", "vexo/IR/Builders.h",
                 "vexo/IR/BuiltinAttributes.h", "vexo/IR/BuiltinTypes.h"]
    for emitter in emitters:
        for trait in emitter.traits:
            header = traitlib.TRAIT_HEADERS.get(trait) or d.trait_headers.get(trait)
            if header and header not in framework:
                framework.append(header)
    for include in framework:
        w.line(f'#include "{include}"')
    for include in subsystem.header_includes:
        w.line(f"#include {include}")
    w.line("")
    w.line("#include <array>")
    w.line("#include <optional>")
    w.line("")
    _namespace_open(w, d.cpp_namespace)
    for op in subsystem.ops:
        w.line(f"class {op.cls};")
    w.line("")
    for emitter in emitters:
        emitter.declare(w)
    helpers = []
    for emitter in emitters:
        for declaration in emitter.shared_declarations():
            if declaration not in helpers:
                helpers.append(declaration)
    if helpers:
        w.line("// The shared functions that members of these classes call, written by hand.")
        for declaration in helpers:
            w.line(declaration)
        w.line("")
    w.line("namespace detail {")
    for op in subsystem.ops:
        w.line(f"void register{op.cls}(::vexo::Dialect &dialect);")
    w.line("} // namespace detail")
    _namespace_close(w, d.cpp_namespace)
    w.line("")
    # Explicit ids: a class's id is then one object, not resolved by name
    # when the dialect loads.
    for op in subsystem.ops:
        w.line(f"VEXO_DECLARE_EXPLICIT_TYPE_ID({d.cpp_namespace}::{op.cls})")
        if op.has_properties:
            w.line(f"VEXO_DECLARE_EXPLICIT_TYPE_ID({d.cpp_namespace}::detail::{op.cls}Properties)")
    w.line("")
    w.line(f"#endif // {guard}")
    return w.text()


def generate_source(subsystem, source_name, header_path, out_path=None, line_root=None):
    """The source's text; `out_path` and `line_root` as for `generate_header`."""
    d = subsystem.dialect
    emitters = [OpEmitter(op, d) for op in subsystem.ops]
    w = Writer(out_path=out_path, line_root=line_root)
    w.line(f"// Members of the operation classes of {subsystem.name}, generated by qyt from {source_name}.")
    w.line("// Do not edit: change the definitions and rebuild.")
    w.line(f"#include \"{header_path}\"")
    w.line("")
    for include in ["vexo/Bytecode/BytecodeImplementation.h", "vexo/IR/AsmParser.h", "vexo/IR/Diagnostics.h",
                    "vexo/IR/OpAsmPrinter.h", "tarn/ErrorHandling.h"]:
        w.line(f'#include "{include}"')
    for include in subsystem.source_includes:
        w.line(f"#include {include}")
    w.line("")
    _namespace_open(w, d.cpp_namespace)
    w.line("")
    emit_checkers(w, subsystem.ops, d.checker_prefix)
    for emitter in emitters:
        w.line(f"//===--- {emitter.op.cls} ({emitter.op.name}) ---===//")
        w.line("")
        emitter.define(w)
    w.line("namespace detail {")
    for op in subsystem.ops:
        with w.block(f"void register{op.cls}(::vexo::Dialect &dialect)"):
            w.line(f"::vexo::RegisteredOperationName::insert<{op.cls}>(dialect);")
    w.line("} // namespace detail")
    _namespace_close(w, d.cpp_namespace)
    w.line("")
    for op in subsystem.ops:
        w.line(f"VEXO_DEFINE_EXPLICIT_TYPE_ID({d.cpp_namespace}::{op.cls})")
        if op.has_properties:
            w.line(f"VEXO_DEFINE_EXPLICIT_TYPE_ID({d.cpp_namespace}::detail::{op.cls}Properties)")
    return w.text()


def generate_registration(subsystems, dialect, function_name, includes):
    """One function that registers the classes of every subsystem, each on
    first use, from one constant table in ascending byte-wise order of
    operation name.

    Each class is registered by a function of its own subsystem's source; the
    registration source declares those functions itself, so it includes none
    of the class headers and a change to one subsystem does not recompile it
    unless the set of classes changes. The table is constant data: loading
    the dialect hands it to the context, which registers a class when its
    name is first looked up (see `RegisteredOperationName::insertLazily`)."""
    ops = sorted((op for s in subsystems for op in s.ops), key=lambda o: o.cls.encode())
    by_name = sorted(ops, key=lambda o: o.name.encode())
    w = Writer()
    w.line("// Registration of the dialect's operation classes, generated by qyt.")
    w.line("// Do not edit: change the definitions and rebuild.")
    for include in includes:
        w.line(f"#include {include}")
    w.line('#include "vexo/IR/OperationSupport.h"')
    w.line("")
    _namespace_open(w, dialect.cpp_namespace)
    w.line("namespace detail {")
    for op in ops:
        w.line(f"void register{op.cls}(::vexo::Dialect &dialect);")
    w.line("} // namespace detail")
    w.line("")
    if by_name:
        w.line("namespace {")
        w.line("// Every operation by name, in byte order, with the function that registers its class.")
        w.line("constinit const ::vexo::RegisteredOperationName::LazyEntry kOperations[] = {")
        for op in by_name:
            w.line(f'    {{"{op.name}", &detail::register{op.cls}}},')
        w.line("};")
        w.line("} // namespace")
        w.line("")
    with w.block(f"void {function_name}(::vexo::Dialect &dialect)"):
        if by_name:
            w.line("::vexo::RegisteredOperationName::insertLazily(kOperations, dialect);")
        else:
            w.line("(void)dialect;")
    _namespace_close(w, dialect.cpp_namespace)
    return w.text()


def generate_header_list(header_paths):
    """The header that includes every subsystem's generated header."""
    w = Writer()
    w.line("// The generated operation headers, one per subsystem, written by qyt op-registration.")
    w.line("// Do not edit: change the definitions and rebuild.")
    for path in header_paths:
        w.line(f"#include \"{path}\"")
    return w.text()
