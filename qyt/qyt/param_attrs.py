"""Generates parameter-struct attribute classes from a table of parameters.

    qyt.py param-attrs --defs DEFS.py --out-header OUT.h.inc --out-source OUT.cpp
                       [--header-include PATH]

DEFS.py makes one `ParamAttrDefinitions` and adds one class per `attr` call,
in registration order:

    attrs = ParamAttrDefinitions(dialect="spirv", namespace="vexo::spirv", display_name="SPIR-V")
    attrs.attr("EntryPointABIAttr", mnemonic="entry_point_abi",
               definition_name="SPIRV_EntryPointABIAttr", form=ALL_OPTIONAL, params='''
        # parameter     kind               declared type        default
        workgroup_size  DenseI32ArrayAttr  DenseI32ArrayAttr    -
        subgroup_size   optional_i32       std::optional<int>   -
    ''')

A class is written `#<dialect>.<mnemonic><name = value, ...>`. Its storage
holds the parameters in table order, all of them the uniquing key; its
accessor for `subgroup_size` is `getSubgroupSize`. The kinds (KINDS below)
say how a value is stored, read and printed; the declared type is the text
that the parameter's failure message names ("failed to parse
SPIRV_EntryPointABIAttr parameter 'subgroup_size' which is to be a
`std::optional<int>`").

Two reading forms: in ALL_REQUIRED every parameter must be written, in any
order; in ALL_OPTIONAL any may be left out and takes its default ("-":
absent or null; an integer; `i32[a,b,...]` for an array attribute of 32-bit
integers). The printer writes every parameter of an all-required class and,
of an all-optional one, those that differ from their default.

The header (OUT.h.inc) declares the classes, the enum field readers that
they use and `ParamAttributeClasses`, the list of all classes; the source
defines the storages and members over the shared reading and printing code
of `qyt/cpp/ParamStruct.inc`.
"""

import os
import re

from . import attr_tables
from .attr_tables import IDENTIFIER as _IDENTIFIER
from .emit import quote
from .errors import QytError

ALL_REQUIRED = "all-required"
ALL_OPTIONAL = "all-optional"

_PARAM_NAME = re.compile(r"[a-z][a-z0-9_]*\Z")
_I32_ARRAY = re.compile(r"i32\[(-?\d+(?:,-?\d+)*)\]\Z")
_COLUMNS = ("parameter", "kind", "declared type", "default")
_SUPPORT = os.path.join(os.path.dirname(__file__), "cpp", "ParamStruct.inc")


class Kind:
    """How one kind of parameter is stored, read and printed.

    `cpp` is the stored C++ type; `reader` the shared reading function that
    `value` is handed to (with `{dialect}` for the dialect a value needs
    loaded); `default_kind` what a default may be written as."""

    def __init__(self, cpp, reader, default_kind, nullable=False):
        self.cpp = cpp
        self.reader = reader
        self.default_kind = default_kind
        self.nullable = nullable


KINDS = {
    "i32": Kind("int32_t", "readInteger(parser, {value})", "integer"),
    "u32": Kind("uint32_t", "readInteger(parser, {value})", "integer"),
    "bool": Kind("bool", "readInteger(parser, {value})", None),
    "optional_i32": Kind("std::optional<int32_t>", "readOptionalInteger(parser, {value})", "absent"),
    "type": Kind("::vexo::Type", "readType(parser, {value})", None, nullable=True),
    "StringAttr": Kind("::vexo::StringAttr", 'readAttribute(parser, {value}, "builtin")', "absent", nullable=True),
    "ArrayAttr": Kind("::vexo::ArrayAttr", 'readAttribute(parser, {value}, "builtin")', "i32_array", nullable=True),
    "DenseI32ArrayAttr": Kind("::vexo::DenseI32ArrayAttr", "readDenseI32Array(parser, {value})", "absent",
                              nullable=True),
}
# `enum_attr:Class`: an enum attribute class of the dialect, read in its
# stripped or full form. `enum:Enumeration`: a bare enum value.
_ENUM_ATTR = "enum_attr:"
_ENUM = "enum:"


class Param:
    """One row of a class's parameter table."""

    def __init__(self, name, kind_name, kind, declared_type, default):
        self.name = name
        self.kind_name = kind_name
        self.kind = kind
        self.declared_type = declared_type
        self.default = default

    @property
    def camel(self):
        return "".join(part[:1].upper() + part[1:] for part in self.name.split("_"))

    @property
    def accessor(self):
        return "get" + self.camel

    @property
    def local(self):
        return self.camel[:1].lower() + self.camel[1:]

    @property
    def enum(self):
        """The enumeration of an `enum:` parameter, else None."""
        return self.kind_name[len(_ENUM):] if self.kind_name.startswith(_ENUM) else None


class ParamAttr:
    """One class: its names, its reading form and its parameters."""

    def __init__(self, cls, mnemonic, definition_name, form, params):
        self.cls = cls
        self.mnemonic = mnemonic
        self.definition_name = definition_name
        self.form = form
        self.params = params


class ParamAttrDefinitions:
    """The parameter-struct attribute classes of one dialect."""

    def __init__(self, dialect, namespace, display_name):
        if not _IDENTIFIER.match(dialect):
            raise QytError(f"the dialect name '{dialect}' is no identifier")
        self.dialect = dialect
        self.namespace = namespace
        # How reports name the dialect ("expected keyword for valid SPIR-V X").
        self.display_name = display_name
        self.attrs = []

    def attr(self, cls, mnemonic, definition_name, form, params):
        context = f"class {cls}"
        for what, word in (("class", cls), ("mnemonic", mnemonic), ("definition name", definition_name)):
            if not _IDENTIFIER.match(word):
                raise QytError(f"{context}: the {what} '{word}' is no identifier")
        if form not in (ALL_REQUIRED, ALL_OPTIONAL):
            raise QytError(f"{context}: the form is '{ALL_REQUIRED}' or '{ALL_OPTIONAL}', not '{form}'")
        for other in self.attrs:
            if other.cls == cls:
                raise QytError(f"{context}: the class is defined twice")
            if other.mnemonic == mnemonic:
                raise QytError(f"{context}: the mnemonic '{mnemonic}' is taken by {other.cls}")
        rows = self._params(context, form, params)
        if not rows:
            raise QytError(f"{context}: the class has no parameters")
        if len(rows) > 64:
            raise QytError(f"{context}: at most 64 parameters, not {len(rows)}")
        self.attrs.append(ParamAttr(cls, mnemonic, definition_name, form, rows))

    def _params(self, context, form, text):
        rows = []
        for name, kind_name, declared_type, default in attr_tables.table_rows(text, _COLUMNS,
                                                                             f"{context}: parameter"):
            where = f"{context}: parameter '{name}'"
            if not _PARAM_NAME.match(name):
                raise QytError(f"{where}: a parameter name is lower-case snake_case")
            if any(row.name == name for row in rows):
                raise QytError(f"{where}: the name is given twice")
            kind = self._kind(where, kind_name)
            self._check_default(where, form, kind, default)
            rows.append(Param(name, kind_name, kind, declared_type, default))
        return rows

    def _kind(self, where, kind_name):
        if kind_name in KINDS:
            return KINDS[kind_name]
        if kind_name.startswith(_ENUM_ATTR):
            cls = kind_name[len(_ENUM_ATTR):]
            if not _IDENTIFIER.match(cls):
                raise QytError(f"{where}: '{cls}' is no class name")
            return Kind(cls, f'readCustomAttribute(parser, {{value}}, "{self.dialect}")', None, nullable=True)
        if kind_name.startswith(_ENUM):
            enum = kind_name[len(_ENUM):]
            if not _IDENTIFIER.match(enum):
                raise QytError(f"{where}: '{enum}' is no enumeration name")
            return Kind(enum, "readEnum(parser, {value})", None)
        raise QytError(f"{where}: unknown kind '{kind_name}'; the kinds are {', '.join(KINDS)}, "
                       f"{_ENUM_ATTR}<class> and {_ENUM}<enumeration>")

    @staticmethod
    def _check_default(where, form, kind, default):
        if form == ALL_REQUIRED:
            if default != "-":
                raise QytError(f"{where}: an all-required class has no defaults; write '-'")
            return
        allowed = kind.default_kind
        if default == "-":
            if allowed not in ("absent", "i32_array"):
                raise QytError(f"{where}: this kind needs a default in an all-optional class")
            return
        if allowed == "integer" and re.fullmatch(r"-?\d+", default):
            return
        if allowed == "i32_array" and _I32_ARRAY.match(default):
            return
        raise QytError(f"{where}: '{default}' is no default of this kind")


# --- C++ -------------------------------------------------------------------------


def _default_expression(param):
    """The C++ value that a parameter not written takes (with a `builder`)."""
    if param.default == "-":
        return "{}"
    match = _I32_ARRAY.match(param.default)
    if match:
        return f"builder.getI32ArrayAttr({{{', '.join(match.group(1).split(','))}}})"
    return param.default


def _needs_builder(attr):
    return attr.form == ALL_OPTIONAL and any(_I32_ARRAY.match(p.default) for p in attr.params)


def _enums(defs):
    """The enumerations that `enum:` parameters use, in first use order."""
    seen = []
    for attr in defs.attrs:
        for param in attr.params:
            if param.enum and param.enum not in seen:
                seen.append(param.enum)
    return seen


def generate_header(defs, source_name):
    def field_parsers(w):
        enums = _enums(defs)
        if not enums:
            return
        w.line()
        w.line("namespace vexo {")
        w.line("// The readers of bare enum values in parameter structs: a keyword or a")
        w.line("// string naming a case; a failure reports what was expected.")
        for enum in enums:
            qualified = f"::{defs.namespace}::{enum}"
            w.line(f"template <> struct FieldParser<{qualified}, {qualified}> {{")
            w.line(f"  static ::tarn::FailureOr<{qualified}> parse(::vexo::AsmParser &parser);")
            w.line("};")
        w.line("} // namespace vexo")

    return attr_tables.write_header(
        defs, source_name, "// Included by the attribute header, after the enum attributes.",
        [f"struct {attr.cls}Storage;" for attr in defs.attrs], _emit_class,
        "// Every parameter-struct attribute class, in registration order.", "ParamAttributeClasses",
        after=field_parsers)


def _emit_class(w, defs, attr):
    names = ", ".join(f"{p.name} = ..." for p in attr.params[:2])
    more = ", ..." if len(attr.params) > 2 else ""
    optional = "any of them may be left out" if attr.form == ALL_OPTIONAL else "all of them required"
    attr_tables.open_class(
        w, defs, attr, f"// `#{defs.dialect}.{attr.mnemonic}<{names}{more}>`: {len(attr.params)} parameters, {optional}.")
    w.line("// The unique attribute of exactly these values; nothing is checked or filled in.")
    w.wrapped([f"{p.kind.cpp} {p.local}" for p in attr.params],
              prefix=f"static {attr.cls} get(::vexo::VEXOContext *context,", suffix=");")
    for param in attr.params:
        w.line(f"{param.kind.cpp} {param.accessor}() const;")
    attr_tables.close_class(w, "// The struct from \"<\" to \">\"; the type is not used.")


def generate_source(defs, source_name, header_include):
    w = attr_tables.open_source(source_name, header_include)
    w.line('#include "vexo/IR/AttributeSupport.h"')
    w.line('#include "vexo/IR/Builders.h"')
    w.line('#include "vexo/IR/VEXOContext.h"')
    w.line()
    w.line("#include <optional>")
    w.line("#include <string>")
    w.line("#include <tuple>")
    w.line()
    w.line(f"using namespace {defs.namespace};")
    w.line("using namespace vexo;")
    w.line()
    attr_tables.write_type_ids(w, defs, "VEXO_DEFINE_EXPLICIT_TYPE_ID")
    w.line()
    w.line("namespace {")
    with open(_SUPPORT, encoding="utf-8") as support:
        for line in support.read().rstrip("\n").split("\n"):
            w.line(line)
    w.line()
    for attr in defs.attrs:
        names = ", ".join(quote(p.name) for p in attr.params)
        w.line(f"constexpr ::tarn::StringRef k{attr.cls}Names[] = {{{names}}};")
    w.line("} // namespace")
    w.line()
    for enum in _enums(defs):
        qualified = f"::{defs.namespace}::{enum}"
        w.line(f"::tarn::FailureOr<{qualified}> FieldParser<{qualified}, {qualified}>::parse(AsmParser &parser) {{")
        w.line(f"  return parseEnumField<{qualified}>(parser, {quote(defs.display_name)});")
        w.line("}")
        w.line()
    for attr in defs.attrs:
        _emit_storage(w, defs, attr)
        _emit_members(w, attr)
    return w.text()


def _emit_storage(w, defs, attr):
    storage = f"{attr.cls}Storage"
    types = ", ".join(p.kind.cpp for p in attr.params)
    w.line(f"namespace {defs.namespace}::detail {{")
    w.open(f"struct {storage} : public ::vexo::AttributeStorage")
    w.line(f"using KeyTy = std::tuple<{types}>;")
    w.line()
    w.wrapped([f"std::get<{i}>(key)" for i in range(len(attr.params))],
              prefix=f"explicit {storage}(const KeyTy &key) : {storage}(", suffix=") {}")
    w.wrapped([f"{p.kind.cpp} {p.local}" for p in attr.params], prefix=f"{storage}(", suffix=")")
    w.wrapped([f"{p.local}({p.local})" for p in attr.params], prefix="    :", suffix=" {}")
    w.line("bool operator==(const KeyTy &key) const {")
    w.wrapped([p.local for p in attr.params], prefix="  return key == std::tie(", suffix=");")
    w.line("}")
    w.line(f"static {storage} *construct(::vexo::StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {{")
    w.line(f"  return new (allocator.allocate<{storage}>()) {storage}(key);")
    w.line("}")
    w.line()
    for param in attr.params:
        w.line(f"{param.kind.cpp} {param.local};")
    w.close("};")
    w.line(f"}} // namespace {defs.namespace}::detail")
    w.line()


def _emit_members(w, attr):
    cls, params = attr.cls, attr.params
    w.wrapped([f"{p.kind.cpp} {p.local}" for p in params], prefix=f"{cls} {cls}::get(VEXOContext *context,",
              suffix=") {")
    w.wrapped([p.local for p in params], prefix="  return Base::get(context,", suffix=");")
    w.line("}")
    for param in params:
        w.line(f"{param.kind.cpp} {cls}::{param.accessor}() const {{ return getImpl()->{param.local}; }}")
    w.line()
    _emit_parse(w, attr)
    w.line()
    _emit_print(w, attr)
    w.line()


def _emit_parse(w, attr):
    cls = attr.cls
    w.open(f"Attribute {cls}::parse(AsmParser &parser, Type)")
    w.line("VEXOContext *context = parser.getContext();")
    if _needs_builder(attr):
        w.line("Builder builder(context);")
    for param in attr.params:
        initial = _default_expression(param) if attr.form == ALL_OPTIONAL else "{}"
        w.line(f"{param.kind.cpp} {param.local} = {initial};")
    w.open("auto readValue = [&](unsigned index) -> ::tarn::ParseResult")
    w.line("switch (index) {")
    for index, param in enumerate(attr.params):
        message = (f"failed to parse {attr.definition_name} parameter '{param.name}' which is to be a "
                   f"`{param.declared_type}`")
        w.line(f"case {index}:")
        w.line(f"  return checkValue(parser, {param.kind.reader.format(value=param.local)},")
        w.line(f"                    {quote(message)});")
    w.line("}")
    w.line("return ::tarn::failure();")
    w.close("};")
    all_required = "true" if attr.form == ALL_REQUIRED else "false"
    w.line(f"if (readStruct(parser, k{cls}Names, /*allRequired=*/{all_required}, readValue))")
    w.line("  return {};")
    w.wrapped([p.local for p in attr.params], prefix="return get(context,", suffix=");")
    w.close()


def _emit_print(w, attr):
    cls = attr.cls
    w.open(f"void {cls}::print(AsmPrinter &printer) const")
    if _needs_builder(attr):
        w.line("Builder builder(getContext());")
    w.line("StructPrinter out(printer);")
    for param in attr.params:
        value = f"{param.accessor}()"
        if attr.form == ALL_REQUIRED:
            w.line(f"out.field({quote(param.name)}, {value});")
        elif param.default == "-":
            w.line(f"out.fieldIfSet({quote(param.name)}, {value});")
        else:
            w.line(f"out.fieldUnless({quote(param.name)}, {value}, {_default_expression(param)});")
    w.close()


# --- command ---------------------------------------------------------------------


def add_arguments(parser):
    attr_tables.add_arguments(parser, "the parameter-struct attribute table (Python)")


def run(args):
    attr_tables.run(args, ParamAttrDefinitions, "the table defines no class", generate_header, generate_source)
