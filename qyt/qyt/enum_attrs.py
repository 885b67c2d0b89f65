"""Generates the enum attribute classes from a table of enum attributes.

    qyt.py enum-attrs --defs DEFS.py --out-header OUT.h.inc --out-source OUT.cpp
                      [--header-include PATH]

DEFS.py makes one `EnumAttrDefinitions` over the enumerations of an enum
definition file, which it imports (the folder of DEFS.py is on the path),
and gives one row per attribute class, in the declaration order of the
enumerations:

    import SPIRVEnums
    attrs = EnumAttrDefinitions(SPIRVEnums.defs, dialect="spirv")
    attrs.table('''
        #  class       enumeration  kind   mnemonic  definition name
        ScopeAttr      Scope        plain  scope     SPIRV_ScopeAttr
    ''')

and names the enumerations whose values hand-written operation syntax
stores, by default, under the mnemonic of their class:

    attrs.op_syntax_names("Scope StorageClass")

Each class is named after its enumeration with "Attr" appended; its kind
(plain or bit) must be the enumeration's; its registered name is the dialect
name, ".", and the mnemonic; the definition name is what the parameter
failure message of its parser names. The header (OUT.h.inc) declares the
storage types, the classes and their list `EnumAttributeClasses`, and for
each enumeration of `op_syntax_names` the specialisation of
`DefaultAttributeName` that gives its mnemonic; the source
defines their members. The shared parser and the dispatch are hand-written
beside the header that PATH names, which the source includes.
"""

import os
import sys

from . import attr_tables
from .attr_tables import IDENTIFIER as _IDENTIFIER
from .emit import quote
from .enums import BIT, PLAIN, Definitions
from .errors import QytError

_COLUMNS = ("class", "enumeration", "kind", "mnemonic", "definition name")


class EnumAttr:
    """One row of the table."""

    def __init__(self, cls, enum, kind, mnemonic, definition_name):
        self.cls = cls
        self.enum = enum
        self.kind = kind
        self.mnemonic = mnemonic
        self.definition_name = definition_name
        # Operation syntax stores the enumeration under the mnemonic by default.
        self.op_syntax_name = False


class EnumAttrDefinitions:
    """The enum attribute classes of one dialect, over one set of enumerations."""

    def __init__(self, enums, dialect):
        if not isinstance(enums, Definitions):
            raise QytError("EnumAttrDefinitions needs the Definitions object of an enum definition file")
        self.enums = enums
        self.dialect = dialect
        self.attrs = []

    @property
    def namespace(self):
        return self.enums.namespace

    def table(self, text, count=None):
        """Adds the rows of `text`: five columns separated by blanks; lines
        that are empty or start with "#" are skipped."""
        for columns in attr_tables.table_rows(text, _COLUMNS, "table"):
            self._add(*columns)
        if count is not None and len(self.attrs) != count:
            raise QytError(f"the table has {len(self.attrs)} rows, but the definition says {count}")

    def op_syntax_names(self, text):
        """Marks the enumerations named in `text` (blank-separated) as stored
        by operation syntax under the mnemonic of their class."""
        for name in text.split():
            attr = next((attr for attr in self.attrs if attr.enum.name == name), None)
            if attr is None:
                raise QytError(f"op_syntax_names: '{name}' has no row in the table")
            if attr.op_syntax_name:
                raise QytError(f"op_syntax_names: '{name}' is named twice")
            attr.op_syntax_name = True

    def _add(self, cls, enum_name, kind, mnemonic, definition_name):
        context = f"row {cls}"
        enum = next((enum for enum in self.enums.enums if enum.name == enum_name), None)
        if enum is None:
            raise QytError(f"{context}: '{enum_name}' is no enumeration of the enum definitions")
        if cls != enum.name + "Attr":
            raise QytError(f"{context}: the class of {enum.name} is named {enum.name}Attr")
        if kind not in (PLAIN, BIT):
            raise QytError(f"{context}: the kind is '{PLAIN}' or '{BIT}', not '{kind}'")
        if kind != enum.kind:
            raise QytError(f"{context}: {enum.name} is a {enum.kind} enumeration, not {kind}")
        for what, word in (("mnemonic", mnemonic), ("definition name", definition_name)):
            if not _IDENTIFIER.match(word):
                raise QytError(f"{context}: the {what} '{word}' is no identifier")
        for other in self.attrs:
            if other.enum is enum:
                raise QytError(f"{context}: {enum.name} has a row already ({other.cls})")
            if other.mnemonic == mnemonic:
                raise QytError(f"{context}: the mnemonic '{mnemonic}' is taken by {other.cls}")
        if self.attrs and self.enums.enums.index(enum) < self.enums.enums.index(self.attrs[-1].enum):
            raise QytError(f"{context}: rows follow the declaration order of the enumerations, "
                           f"and {enum.name} is declared before {self.attrs[-1].enum.name}")
        self.attrs.append(EnumAttr(cls, enum, kind, mnemonic, definition_name))


# --- C++ -------------------------------------------------------------------------


def _qualified(namespace, name):
    return f"::{namespace}::{name}"


def generate_header(defs, source_name):
    storages = []
    for attr in defs.attrs:
        storage = f"{attr.cls}Storage"
        storages += [f"struct {storage} final : EnumAttrStorage<{storage}> {{",
                     f"  using EnumAttrStorage<{storage}>::EnumAttrStorage;",
                     "};"]
    return attr_tables.write_header(
        defs, source_name, "// Included by the enum attribute header, after the shared storage and syntax.",
        storages, _emit_class, "// Every enum attribute class, in the declaration order of the enumerations.",
        "EnumAttributeClasses", after=lambda w: _emit_op_syntax_names(w, defs))


def _emit_op_syntax_names(w, defs):
    stored = [attr for attr in defs.attrs if attr.op_syntax_name]
    if not stored:
        return
    w.line()
    w.line(f"namespace {defs.namespace} {{")
    w.line("// The names under which operation syntax stores these enumerations by default.")
    for attr in stored:
        w.line(f"template <> struct DefaultAttributeName<{attr.enum.name}> {{")
        w.line(f"  static constexpr ::tarn::StringLiteral value = {quote(attr.mnemonic)};")
        w.line("};")
    w.line(f"}} // namespace {defs.namespace}")


def _emit_class(w, defs, attr):
    enum, cls = attr.enum.name, attr.cls
    example = "|".join(case.keyword for case in attr.enum.named_bits[:2]) if attr.kind == BIT \
        else attr.enum.cases[0].keyword
    about = (f"// `#{defs.dialect}.{attr.mnemonic}<{example}>`: {'a set of flags' if attr.kind == BIT else 'one value'}"
             f" of {enum}.")
    attr_tables.open_class(w, defs, attr, about, aliases=[f"using ValueType = {enum};"])
    w.line("// Any 32-bit value is accepted, also one that names no case.")
    w.line(f"static {cls} get(::vexo::VEXOContext *context, {enum} value);")
    w.line(f"{enum} getValue() const {{ return {enum}(getImpl()->value); }}")
    attr_tables.close_class(w, "// The stripped form, from \"<\" to \">\"; the type is not used.")


def generate_source(defs, source_name, header_include):
    w = attr_tables.open_source(source_name, header_include)
    w.line(f"using namespace {defs.namespace};")
    w.line()
    attr_tables.write_type_ids(w, defs, "VEXO_DEFINE_EXPLICIT_TYPE_ID")
    w.line()
    w.line("namespace {")
    for attr in defs.attrs:
        enum = attr.enum.name
        w.line(f"constexpr detail::EnumAttrSyntax k{attr.cls}Syntax = {{")
        w.line(f"    {quote(_qualified(defs.namespace, enum))}, {quote(attr.definition_name)}, "
               f"{'true' if attr.kind == BIT else 'false'},")
        w.line(f"    &EnumTraits<{enum}>::keywords, &detail::symbolizeAsNumber<{enum}>}};")
    w.line("} // namespace")
    for attr in defs.attrs:
        _emit_members(w, attr)
    return w.text()


def _emit_members(w, attr):
    enum, cls = attr.enum.name, attr.cls
    w.line()
    w.line(f"{cls} {cls}::get(::vexo::VEXOContext *context, {enum} value) {{")
    w.line("  return Base::get(context, uint32_t(value));")
    w.line("}")
    w.line(f"::vexo::Attribute {cls}::parse(::vexo::AsmParser &parser, ::vexo::Type) {{")
    w.line(f"  std::optional<uint32_t> value = detail::parseEnumAttrValue(parser, k{cls}Syntax);")
    w.line(f"  return value ? get(parser.getContext(), {enum}(*value)) : ::vexo::Attribute();")
    w.line("}")
    w.line(f"void {cls}::print(::vexo::AsmPrinter &printer) const {{")
    w.line(f"  detail::printEnumAttrValue(printer, k{cls}Syntax, uint32_t(getValue()), stringify{enum}(getValue()));")
    w.line("}")


# --- command ---------------------------------------------------------------------


def add_arguments(parser):
    attr_tables.add_arguments(parser, "the enum attribute table (Python)")


def run(args):
    # The table imports the enum definitions that sit beside it.
    folder = os.path.dirname(os.path.abspath(args.defs))
    if folder not in sys.path:
        sys.path.insert(0, folder)
    attr_tables.run(args, EnumAttrDefinitions, "the table has no rows", generate_header, generate_source)
