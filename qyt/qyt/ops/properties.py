"""The property members of an operation class: conversion from and to a
dictionary, the hash, single inherent attributes by name, their list and
their verification, the parsed-dictionary conversion of hand-written
parsers, and the bytecode reading and writing at versions 5 and 6.

Every member walks the attributes in name order except
`setPropertiesFromParsedAttr`, which walks them in declaration order. The
segment sizes are written as "operandSegmentSizes"; reading from a
dictionary or by name accepts "operand_segment_sizes" too.
"""

from .cpp import quote
from .model import SEGMENT_SIZES_LEGACY_NAME, SEGMENT_SIZES_NAME

EMITTER = "::tarn::function_ref<::vexo::InFlightDiagnostic()>"
SEGMENTS = SEGMENT_SIZES_NAME


class PropertyHooks:
    def __init__(self, emitter):
        self.e = emitter
        self.op = emitter.op
        self.cls = emitter.cls
        self.p = self.op.properties_type
        self.n = len(self.op.operands)

    def define(self, w):
        if self.op.has_properties:
            self.set_from_attr(w)
            self.get_as_attr(w)
            self.hash(w)
            self.get_inherent(w)
            self.set_inherent(w)
            self.populate(w)
            self.verify_inherent(w)
            if self.op.hand_parser:
                self.set_from_parsed(w)
            self.read(w)
            self.write(w)
        else:
            self.empty(w)

    def segments_attr(self, ctx, prop="prop"):
        return f"::vexo::DenseI32ArrayAttr::get({ctx}, ::tarn::ArrayRef<int32_t>({prop}.{SEGMENTS}.data(), {self.n}))"

    def by_name(self, w, signature, each, segments=(), head=(), tail=()):
        """One hook that walks the attributes in name order: the lines of
        `head`, of `each(attr)` per attribute, of `segments` when the
        operation has segment sizes, and of `tail`."""
        with w.block(signature):
            lines = list(head)
            for attr in self.op.attributes_by_name:
                lines += each(attr)
            if self.op.segmented:
                lines += segments
            for line in lines + list(tail):
                w.line(line)
        w.line("")

    @staticmethod
    def expect_dictionary(w):
        w.line("auto dict = ::tarn::dyn_cast_or_null<::vexo::DictionaryAttr>(attr);")
        with w.block("if (!dict)"):
            w.line("if (emitError)")
            w.line('  emitError() << "expected DictionaryAttr to set properties";')
            w.line("return ::tarn::failure();")

    @staticmethod
    def store_converted(w, attr):
        """Stores `value` into the attribute's property when it has the
        storage class; otherwise reports it and fails."""
        w.line(f"auto converted = ::tarn::dyn_cast<{attr.storage}>(value);")
        with w.block("if (!converted)"):
            message = f"Invalid attribute `{attr.name}` in property conversion: "
            w.line("if (emitError)")
            w.line(f"  emitError() << {quote(message)} << value;")
            w.line("return ::tarn::failure();")
        w.line(f"prop.{attr.name} = converted;")

    @staticmethod
    def is_segments(name):
        """The C++ test that the text `name` names the segment sizes."""
        return f"{name} == {quote(SEGMENTS)} || {name} == {quote(SEGMENT_SIZES_LEGACY_NAME)}"

    # -- conversion ----------------------------------------------------------

    def set_from_attr(self, w):
        op = self.op
        with w.block(f"::tarn::LogicalResult {self.cls}::setPropertiesFromAttr({self.p} &prop, ::vexo::Attribute attr, {EMITTER} emitError)"):
            self.expect_dictionary(w)
            for attr in op.attributes_by_name:
                with w.block(""):
                    w.line(f"::vexo::Attribute value = dict.get({quote(attr.name)});")
                    with w.block("if (value)"):
                        self.store_converted(w, attr)
            if op.segmented:
                with w.block(""):
                    w.line(f"::vexo::Attribute value = dict.get({quote(SEGMENTS)});")
                    w.line("if (!value)")
                    w.line(f"  value = dict.get({quote(SEGMENT_SIZES_LEGACY_NAME)});")
                    w.line("if (!value)")
                    w.line("  return ::tarn::success();")
                    w.line("auto segmentEmitter = [&]() -> ::vexo::InFlightDiagnostic {")
                    w.line(f"  ::vexo::InFlightDiagnostic diag = emitError();")
                    w.line(f"  diag << {quote('for `' + SEGMENTS + '`: ')};")
                    w.line("  return diag;")
                    w.line("};")
                    w.line(f"::tarn::MutableArrayRef<int32_t> entries(prop.{SEGMENTS}.data(), {self.n});")
                    w.line("if (emitError)")
                    w.line("  return ::vexo::convertFromAttribute(entries, value, segmentEmitter);")
                    w.line(f"return ::vexo::convertFromAttribute(entries, value, {EMITTER}());")
            w.line("return ::tarn::success();")
        w.line("")

    def get_as_attr(self, w):
        named = "::vexo::NamedAttribute(::vexo::StringAttr::get(ctx, "
        self.by_name(
            w, f"::vexo::Attribute {self.cls}::getPropertiesAsAttr(::vexo::VEXOContext *ctx, const {self.p} &prop)",
            head=["::tarn::SmallVector<::vexo::NamedAttribute, 4> attrs;"],
            each=lambda a: [f"if (prop.{a.name})",
                            f"  attrs.push_back({named}{quote(a.name)}), prop.{a.name}));"],
            segments=[f"attrs.push_back({named}{quote(SEGMENTS)}),",
                      f"                                       {self.segments_attr('ctx')}));"],
            tail=["if (attrs.empty())", "  return {};", "return ::vexo::DictionaryAttr::get(ctx, attrs);"])

    def hash(self, w):
        op = self.op
        with w.block(f"::tarn::hash_code {self.cls}::computePropertiesHash(const {self.p} &prop)"):
            terms = [f"::tarn::hash_value(prop.{a.name}.getAsOpaquePointer())" for a in op.attributes_by_name]
            if op.segmented:
                terms.append(f"::tarn::hash_combine_range(prop.{SEGMENTS}.begin(), prop.{SEGMENTS}.end())")
            w.line(f"return ::tarn::hash_combine({', '.join(terms)});")
        w.line("")

    # -- single inherent attributes ---------------------------------------------

    def get_inherent(self, w):
        self.by_name(
            w, f"::std::optional<::vexo::Attribute> {self.cls}::getInherentAttr(::vexo::VEXOContext *ctx, "
               f"const {self.p} &prop, ::tarn::StringRef name)",
            head=["(void)ctx;"],
            each=lambda a: [f"if (name == {quote(a.name)})", f"  return ::vexo::Attribute(prop.{a.name});"],
            segments=[f"if ({self.is_segments('name')})", f"  return ::vexo::Attribute({self.segments_attr('ctx')});"],
            tail=["return ::std::nullopt;"])

    def set_inherent(self, w):
        self.by_name(
            w, f"void {self.cls}::setInherentAttr({self.p} &prop, ::tarn::StringRef name, ::vexo::Attribute value)",
            each=lambda a: [f"if (name == {quote(a.name)}) {{",
                            f"  prop.{a.name} = ::tarn::dyn_cast_or_null<{a.storage}>(value);",
                            "  return;",
                            "}"],
            segments=[f"if ({self.is_segments('name')}) {{",
                      "  auto array = ::tarn::dyn_cast_or_null<::vexo::DenseI32ArrayAttr>(value);",
                      f"  if (!array || array.size() != {self.n})",
                      "    return;",
                      f"  ::std::copy(array.asArrayRef().begin(), array.asArrayRef().end(), prop.{SEGMENTS}.begin());",
                      "  return;",
                      "}"],
            tail=["(void)prop;", "(void)value;"])

    def populate(self, w):
        self.by_name(
            w, f"void {self.cls}::populateInherentAttrs(::vexo::VEXOContext *ctx, const {self.p} &prop, "
               "::vexo::NamedAttrList &attrs)",
            head=["(void)ctx;"],
            each=lambda a: [f"if (prop.{a.name})", f"  attrs.append({quote(a.name)}, prop.{a.name});"],
            segments=[f"attrs.append({quote(SEGMENTS)}, {self.segments_attr('ctx')});"])
        # The same list named by the registered (interned) names, which
        # costs no uniquing of a name per attribute: what the framework's
        # hooks call on an op.
        names = {name: index for index, name in enumerate(self.op.attribute_name_table)}
        self.by_name(
            w, f"void {self.cls}::populateInherentAttrs(::vexo::OperationName opName, const {self.p} &prop, "
               "::vexo::NamedAttrList &attrs)",
            each=lambda a: [f"if (prop.{a.name})",
                            f"  attrs.append(getAttributeNameForIndex(opName, {names[a.name]}), prop.{a.name});"],
            segments=[f"attrs.append(getAttributeNameForIndex(opName, {names.get(SEGMENTS)}), "
                      f"{self.segments_attr('opName.getContext()')});"])

    def verify_inherent(self, w):
        op = self.op
        prefix = self.e.dialect.checker_prefix
        with w.block(f"::tarn::LogicalResult {self.cls}::verifyInherentAttrs(::vexo::OperationName opName, ::vexo::NamedAttrList &attrs, {EMITTER} emitError)"):
            checked = [name for name in op.attribute_name_table
                       if name != SEGMENTS and op.find_arg(name).constraint.checked]
            if not checked:
                w.line("(void)opName;")
                w.line("(void)attrs;")
                w.line("(void)emitError;")
            for index, name in enumerate(op.attribute_name_table):
                if name not in checked:
                    continue
                attr = op.find_arg(name)
                checker = attr.constraint.checker_name(prefix)
                with w.block(""):
                    w.line(f"::vexo::Attribute attr = attrs.get(getAttributeNameForIndex(opName, {index}));")
                    w.line(f"if (attr && ::tarn::failed({checker}(attr, {quote(name)}, emitError)))")
                    w.line("  return ::tarn::failure();")
            w.line("return ::tarn::success();")
        w.line("")

    def set_from_parsed(self, w):
        op = self.op
        with w.block(f"::tarn::LogicalResult {self.cls}::setPropertiesFromParsedAttr({self.p} &prop, ::vexo::Attribute attr, {EMITTER} emitError)"):
            self.expect_dictionary(w)
            w.line(f"::vexo::StringAttr knownKeys[{len(op.attributes)}];")
            for i, attr in enumerate(op.attributes):
                with w.block(""):
                    w.line(f"knownKeys[{i}] = ::vexo::StringAttr::get(dict.getContext(), {quote(attr.name)});")
                    w.line(f"::vexo::Attribute value = dict.get(knownKeys[{i}]);")
                    with w.block("if (!value)"):
                        if attr.required:
                            message = f"expected key entry for {attr.name} in DictionaryAttr to set Properties."
                            w.line("if (emitError)")
                            w.line(f"  emitError() << {quote(message)};")
                            w.line("return ::tarn::failure();")
                    with w.block("else"):
                        self.store_converted(w, attr)
            with w.block("for (const ::vexo::NamedAttribute &entry : dict.getValue())"):
                w.line("if (::std::find(::std::begin(knownKeys), ::std::end(knownKeys), entry.getName()) != ::std::end(knownKeys))")
                w.line("  continue;")
                w.line("if (emitError)")
                w.line("  emitError() << \"unknown key '\" << entry.getName().getValue() << \"' when parsing properties dictionary\";")
                w.line("return ::tarn::failure();")
            w.line("return ::tarn::success();")
        w.line("")

    # -- bytecode ------------------------------------------------------------------

    def read(self, w):
        version_5 = ["if (reader.getBytecodeVersion() < 6) {",
                     "  ::vexo::DenseI32ArrayAttr sizes;",
                     "  if (::tarn::failed(reader.readAttribute(sizes)))",
                     "    return ::tarn::failure();",
                     f"  if (sizes.size() > {self.n})",
                     '    return reader.emitError("size mismatch for operand/result_segment_size");',
                     f"  ::std::copy(sizes.asArrayRef().begin(), sizes.asArrayRef().end(), prop.{SEGMENTS}.begin());",
                     "  return ::tarn::success();",
                     "}"]
        sparse = f"return reader.readSparseArray(::tarn::MutableArrayRef<int32_t>(prop.{SEGMENTS}.data(), {self.n}));"
        each = lambda a: [f"if (::tarn::failed(reader.{'readAttribute' if a.required else 'readOptionalAttribute'}"
                          f"(prop.{a.name})))",
                          "  return ::tarn::failure();"]
        tail = [] if self.op.segmented else ["return ::tarn::success();"]
        # The reads go into properties that already exist (the bytecode
        # reader's, made by the op's hooks, need no operation state); the
        # operation-state form reads into the state's properties through it.
        self.by_name(
            w, f"::tarn::LogicalResult {self.cls}::readPropertiesInPlace(::vexo::DialectBytecodeReader &reader, "
               "Properties &prop)",
            head=["(void)reader;", "(void)prop;"],
            each=each, segments=version_5 + [sparse], tail=tail)
        with w.block(f"::tarn::LogicalResult {self.cls}::readProperties(::vexo::DialectBytecodeReader &reader, "
                     "::vexo::OperationState &state)"):
            w.line("return readPropertiesInPlace(reader, state.getOrAddProperties<Properties>());")
        w.line("")

    def write(self, w):
        self.by_name(
            w, f"void {self.cls}::writeProperties(::vexo::DialectBytecodeWriter &writer)",
            head=["auto &prop = getProperties();"],
            each=lambda a: [f"writer.{'writeAttribute' if a.required else 'writeOptionalAttribute'}(prop.{a.name});"],
            segments=["if (writer.getBytecodeVersion() < 6)",
                      f"  writer.writeAttribute({self.segments_attr('getContext()')});",
                      "else",
                      f"  writer.writeSparseArray(::tarn::ArrayRef<int32_t>(prop.{SEGMENTS}.data(), {self.n}));"])

    # -- empty properties --------------------------------------------------------------

    def empty(self, w):
        """Empty properties: the op base class has the trivial hooks; only the
        parsed-dictionary conversion of a hand-written parser is generated."""
        cls, p = self.cls, self.p
        if self.op.hand_parser:
            with w.block(f"::tarn::LogicalResult {cls}::setPropertiesFromParsedAttr({p} &prop, ::vexo::Attribute attr, {EMITTER} emitError)"):
                w.line("(void)prop;")
                self.expect_dictionary(w)
                w.line("if (dict.empty())")
                w.line("  return ::tarn::success();")
                w.line("if (emitError)")
                w.line("  emitError() << \"unknown key '\" << dict.getValue().front().getName().getValue()")
                w.line("              << \"' when parsing properties dictionary\";")
                w.line("return ::tarn::failure();")
            w.line("")
