"""The enumeration back end: resolved enum definitions to a C++ header and source.

The header declares, in the definitions' namespace, every enumeration as an
`enum class` over `uint32_t`, then for each its three conversions
(`stringifyX`, `symbolizeX` from text and from a number), the bit operators
of the bit sets, the per-value requirement functions that the data gives,
the implication lookups and an `EnumTraits<X>` specialisation for generic
code. The source holds the constant tables and the functions over them.
"""

import os

from .emit import Writer, generated_banner, hex32, quote
from .enums import CAPABILITIES, EXTENSIONS, MAX_VERSION, MIN_VERSION, REQUIREMENT_KINDS

_FUNCTION_OF_KIND = {
    MIN_VERSION: "getMinVersion",
    MAX_VERSION: "getMaxVersion",
    EXTENSIONS: "getExtensions",
    CAPABILITIES: "getCapabilities",
}

_SUPPORT = os.path.join(os.path.dirname(__file__), "cpp", "EnumLookup.inc")


def _value_literal(enum, value):
    if enum.is_bit or value > 0xFFFFFF:
        return hex32(value)
    return f"{value}u"


def _enumerator_value(enum, value):
    if enum.is_bit or value > 0xFFFFFF:
        return f"0x{value:X}"
    return str(value)


class EnumEmitter:
    """Writes the header and source text for one resolved definition set."""

    def __init__(self, resolved, source_name, header_include):
        self.defs = resolved
        self.source_name = source_name
        self.header_include = header_include
        self.version = resolved.version_enum
        self.extension = resolved.extension_enum
        self.capability = resolved.capability_enum
        # Requirement lists shared across enumerations: target enum name ->
        # {tuple of keywords: array name}.
        self.pools = {}

    # --- header ------------------------------------------------------------------

    def header(self):
        w = Writer()
        for line in generated_banner(self.source_name):
            w.line(line)
        guard = "QYT_GENERATED_" + self.defs.namespace.replace("::", "_").upper() + "_ENUMS_H"
        w.line(f"#ifndef {guard}")
        w.line(f"#define {guard}")
        w.line()
        for include in ('"tarn/ArrayRef.h"', '"tarn/StringRef.h"', "<cstdint>", "<optional>", "<string>"):
            w.line(f"#include {include}")
        w.line()
        w.line(f"namespace {self.defs.namespace} {{")
        w.line()
        self._emit_generic_templates(w)
        for enum in self.defs.enums:
            self._emit_enum_class(w, enum)
        for enum in self.defs.enums:
            self._emit_declarations(w, enum)
        self._emit_implication_declarations(w)
        for enum in self.defs.enums:
            self._emit_traits(w, enum)
        w.line(f"}} // namespace {self.defs.namespace}")
        w.line()
        w.line(f"#endif // {guard}")
        return w.text()

    @staticmethod
    def _emit_generic_templates(w):
        w.line("// What generic code knows of an enumeration: its name, whether it is a")
        w.line("// bit set, its keywords and cases in declaration order, its conversions.")
        w.line("template <typename EnumT> struct EnumTraits;")
        w.line()
        w.line("template <typename EnumT> std::optional<EnumT> symbolizeEnum(tarn::StringRef text) {")
        w.line("  return EnumTraits<EnumT>::symbolize(text);")
        w.line("}")
        w.line("template <typename EnumT> auto stringifyEnum(EnumT value) { return EnumTraits<EnumT>::stringify(value); }")
        w.line()

    @staticmethod
    def _emit_enum_class(w, enum):
        w.open(f"enum class {enum.name} : uint32_t")
        for case in enum.cases:
            w.line(f"{case.identifier} = {_enumerator_value(enum, case.value)},")
        w.close("};")
        w.line()

    def _emit_declarations(self, w, enum):
        name = enum.name
        w.line(f"// {name}")
        text_type = "std::string" if enum.is_bit else "tarn::StringRef"
        w.line(f"{text_type} stringify{name}({name} value);")
        w.line(f"std::optional<{name}> symbolize{name}(tarn::StringRef text);")
        w.line(f"std::optional<{name}> symbolize{name}(uint32_t value);")
        if enum.is_bit:
            self._emit_bit_operators(w, enum)
        for kind in REQUIREMENT_KINDS:
            if kind in self.defs.answers[name]:
                w.line(f"{self._result_type(kind)} {_FUNCTION_OF_KIND[kind]}({name} value);")
        w.line()

    @staticmethod
    def _emit_bit_operators(w, enum):
        name, mask = enum.name, hex32(enum.mask)
        for op in "|&^":
            w.line(f"inline constexpr {name} operator{op}({name} lhs, {name} rhs) {{")
            w.line(f"  return {name}(uint32_t(lhs) {op} uint32_t(rhs));")
            w.line("}")
        w.line(f"inline constexpr {name} operator~({name} value) {{ return {name}(~uint32_t(value) & {mask}); }}")
        for op in "|&":
            w.line(f"inline {name} &operator{op}=({name} &lhs, {name} rhs) {{ return lhs = lhs {op} rhs; }}")
        w.line(f"inline constexpr bool bitEnumContainsAll({name} bits, {name} wanted) {{ return (bits & wanted) == wanted; }}")
        w.line(f"inline constexpr bool bitEnumContainsAny({name} bits, {name} wanted) {{")
        w.line("  return uint32_t(bits & wanted) != 0;")
        w.line("}")
        w.line(f"inline constexpr {name} bitEnumClear({name} bits, {name} cleared) {{ return bits & ~cleared; }}")

    def _result_type(self, kind):
        if kind in (MIN_VERSION, MAX_VERSION):
            return f"std::optional<{self.version.name}>"
        target = self.extension if kind == EXTENSIONS else self.capability
        return f"std::optional<tarn::ArrayRef<{target.name}>>"

    def _emit_implication_declarations(self, w):
        if self.version is not None and self.extension is not None:
            w.line(f"// The extensions that a version includes.")
            w.line(f"tarn::ArrayRef<{self.extension.name}> getImpliedExtensions({self.version.name} version);")
        if self.capability is not None:
            name = self.capability.name
            w.line(f"// The capabilities that a capability implies directly, in table order.")
            w.line(f"tarn::ArrayRef<{name}> getDirectImpliedCapabilities({name} capability);")
        w.line()

    @staticmethod
    def _emit_traits(w, enum):
        name = enum.name
        w.open(f"template <> struct EnumTraits<{name}>")
        w.line(f"static constexpr tarn::StringLiteral name = {quote(name)};")
        w.line(f"static constexpr bool isBitEnum = {'true' if enum.is_bit else 'false'};")
        if enum.is_bit:
            w.line(f"static constexpr uint32_t validMask = {hex32(enum.mask)};")
        w.line("static tarn::ArrayRef<tarn::StringRef> keywords();")
        w.line(f"static tarn::ArrayRef<{name}> cases();")
        text_type = "std::string" if enum.is_bit else "tarn::StringRef"
        w.line(f"static {text_type} stringify({name} value) {{ return stringify{name}(value); }}")
        w.line(f"static std::optional<{name}> symbolize(tarn::StringRef text) {{ return symbolize{name}(text); }}")
        w.line(f"static std::optional<{name}> symbolize(uint32_t value) {{ return symbolize{name}(value); }}")
        w.close("};")
        w.line()

    # --- source ------------------------------------------------------------------

    def source(self):
        tables = Writer()
        functions = Writer()
        for enum in self.defs.enums:
            self._emit_tables(tables, enum)
            self._emit_conversions(functions, enum)
            self._emit_requirements(functions, enum)
        self._emit_implications(tables, functions)

        w = Writer()
        for line in generated_banner(self.source_name):
            w.line(line)
        w.line()
        w.line(f'#include "{self.header_include}"')
        w.line()
        for include in ('"tarn/SmallVector.h"', "<algorithm>", "<cstring>"):
            w.line(f"#include {include}")
        w.line()
        w.line(f"namespace {self.defs.namespace} {{")
        w.line("namespace {")
        w.line()
        with open(_SUPPORT, encoding="utf-8") as support:
            w.lines.extend(support.read().rstrip("\n").split("\n"))
        w.line()
        for pool_target, pool in self.pools.items():
            w.line(f"// Requirement lists of {pool_target} alternatives, shared by the values that need them.")
            for keywords, array in pool.items():
                w.wrapped([f"{pool_target}::{keyword}" for keyword in keywords],
                          prefix=f"constexpr {pool_target} {array}[] = {{", suffix="};")
            w.line()
        w.lines.extend(tables.lines)
        w.line("} // namespace")
        w.line()
        w.lines.extend(functions.lines)
        w.line(f"}} // namespace {self.defs.namespace}")
        return w.text()

    def _emit_tables(self, w, enum):
        name = enum.name
        if len(enum.cases) >= 0x7FFF:
            raise ValueError(f"enum {name} has too many cases for the generated tables")
        w.line(f"// --- {name}")
        w.wrapped([quote(case.keyword) for case in enum.cases],
                  prefix=f"constexpr tarn::StringRef k{name}Keywords[] = {{", suffix="};")
        w.wrapped([f"{name}::{case.identifier}" for case in enum.cases],
                  prefix=f"constexpr {name} k{name}Cases[] = {{", suffix="};")
        if enum.is_bit:
            w.wrapped([f"{{{quote(case.keyword)}, {hex32(case.value)}}}" for case in enum.named_bits],
                      prefix=f"constexpr BitCase k{name}Bits[] = {{", suffix="};")
            w.line()
            return
        self._emit_keyword_index(w, enum)
        self._emit_value_index(w, enum)
        w.line()

    @staticmethod
    def _emit_keyword_index(w, enum):
        name = enum.name
        slots = sorted(range(len(enum.cases)), key=lambda slot: (len(enum.cases[slot].keyword.encode()),
                                                                  enum.cases[slot].keyword.encode()))
        w.wrapped([f"{{{quote(enum.cases[slot].keyword)}, {slot}}}" for slot in slots],
                  prefix=f"constexpr KeywordEntry k{name}KeywordEntries[] = {{", suffix="};")
        max_length = max(len(case.keyword.encode()) for case in enum.cases)
        starts = []
        position = 0
        lengths = [len(enum.cases[slot].keyword.encode()) for slot in slots]
        for length in range(max_length + 2):
            while position < len(lengths) and lengths[position] < length:
                position += 1
            starts.append(str(position))
        w.wrapped(starts, prefix=f"constexpr uint16_t k{name}LengthStarts[] = {{", suffix="};")
        w.line(f"constexpr KeywordIndex k{name}KeywordIndex = {{k{name}KeywordEntries, k{name}LengthStarts, {max_length}}};")

    @staticmethod
    def _emit_value_index(w, enum):
        name = enum.name
        values = [case.value for case in enum.cases]
        low, high = min(values), max(values)
        span = high - low + 1
        if span <= 2 * len(values):
            slot_of = {case.value: slot for slot, case in enumerate(enum.cases)}
            w.wrapped([str(slot_of.get(low + offset, -1)) for offset in range(span)],
                      prefix=f"constexpr int16_t k{name}DenseSlots[] = {{", suffix="};")
            w.line(f"constexpr ValueIndex k{name}ValueIndex = {{{low}u, k{name}DenseSlots, nullptr, nullptr, {span}}};")
            return
        order = sorted(range(len(enum.cases)), key=lambda slot: enum.cases[slot].value)
        w.wrapped([_value_literal(enum, enum.cases[slot].value) for slot in order],
                  prefix=f"constexpr uint32_t k{name}SortedValues[] = {{", suffix="};")
        w.wrapped([str(slot) for slot in order], prefix=f"constexpr uint16_t k{name}SortedSlots[] = {{", suffix="};")
        w.line(f"constexpr ValueIndex k{name}ValueIndex = {{0u, nullptr, k{name}SortedValues, k{name}SortedSlots, "
               f"{len(order)}}};")

    @staticmethod
    def _emit_conversions(w, enum):
        name = enum.name
        if enum.is_bit:
            w.line(f"std::string stringify{name}({name} value) {{ return stringifyBits(uint32_t(value), k{name}Bits); }}")
            w.line()
            w.open(f"std::optional<{name}> symbolize{name}(tarn::StringRef text)")
            w.line(f"std::optional<uint32_t> bits = symbolizeBits(text, k{name}Bits);")
            w.line(f"if (!bits)")
            w.line(f"  return std::nullopt;")
            w.line(f"return {name}(*bits);")
            w.close()
            w.line()
            w.open(f"std::optional<{name}> symbolize{name}(uint32_t value)")
            w.line(f"if (value & ~EnumTraits<{name}>::validMask)")
            w.line(f"  return std::nullopt;")
            w.line(f"return {name}(value);")
            w.close()
        else:
            w.open(f"tarn::StringRef stringify{name}({name} value)")
            w.line(f"int slot = findValue(k{name}ValueIndex, uint32_t(value));")
            w.line(f"return slot < 0 ? tarn::StringRef() : k{name}Keywords[slot];")
            w.close()
            w.line()
            w.open(f"std::optional<{name}> symbolize{name}(tarn::StringRef text)")
            w.line(f"int slot = findKeyword(k{name}KeywordIndex, text);")
            w.line(f"if (slot < 0)")
            w.line(f"  return std::nullopt;")
            w.line(f"return k{name}Cases[slot];")
            w.close()
            w.line()
            w.open(f"std::optional<{name}> symbolize{name}(uint32_t value)")
            w.line(f"if (findValue(k{name}ValueIndex, value) < 0)")
            w.line(f"  return std::nullopt;")
            w.line(f"return {name}(value);")
            w.close()
        w.line()
        w.line(f"tarn::ArrayRef<tarn::StringRef> EnumTraits<{name}>::keywords() {{ return k{name}Keywords; }}")
        w.line(f"tarn::ArrayRef<{name}> EnumTraits<{name}>::cases() {{ return k{name}Cases; }}")
        w.line()

    def _pool(self, target, cases):
        pool = self.pools.setdefault(target.name, {})
        keywords = tuple(case.identifier for case in cases)
        if keywords not in pool:
            pool[keywords] = f"k{target.name}List{len(pool)}"
        return pool[keywords]

    def _answer_expression(self, kind, answer):
        if kind in (MIN_VERSION, MAX_VERSION):
            return f"{self.version.name}::{answer.identifier}"
        target = self.extension if kind == EXTENSIONS else self.capability
        return f"tarn::ArrayRef<{target.name}>({self._pool(target, answer)})"

    def _emit_requirements(self, w, enum):
        for kind, entries in self.defs.answers[enum.name].items():
            w.open(f"{self._result_type(kind)} {_FUNCTION_OF_KIND[kind]}({enum.name} value)")
            w.line("switch (value) {")
            for answer, cases in entries:
                for case in cases:
                    w.line(f"case {enum.name}::{case.identifier}:")
                w.line(f"  return {self._answer_expression(kind, answer)};")
            w.line("default:")
            w.line("  return std::nullopt;")
            w.line("}")
            w.close()
            w.line()

    def _emit_implications(self, tables, w):
        if self.version is not None and self.extension is not None:
            implied = self.defs.implied_extensions
            extension, version = self.extension.name, self.version.name
            everything = implied[-1][1] if implied else ()
            if everything:
                tables.line("// The extensions of each version: a version's list is a prefix of the next one's.")
                tables.wrapped([f"{extension}::{case.identifier}" for case in everything],
                               prefix=f"constexpr {extension} kImpliedExtensions[] = {{", suffix="};")
                tables.line()
            w.open(f"tarn::ArrayRef<{extension}> getImpliedExtensions({version} version)")
            if implied:
                w.line("switch (version) {")
                for version_case, extensions in implied:
                    w.line(f"case {version}::{version_case.identifier}:")
                    w.line(f"  return tarn::ArrayRef<{extension}>(kImpliedExtensions, {len(extensions)});")
                w.line("default:")
                w.line("  return {};")
                w.line("}")
            else:
                w.line("(void)version;")
                w.line("return {};")
            w.close()
            w.line()
        if self.capability is not None:
            name = self.capability.name
            w.open(f"tarn::ArrayRef<{name}> getDirectImpliedCapabilities({name} capability)")
            w.line("switch (capability) {")
            for implied, implying in self.defs.implied_capabilities:
                for case in implying:
                    w.line(f"case {name}::{case.identifier}:")
                w.line(f"  return tarn::ArrayRef<{name}>({self._pool(self.capability, implied)});")
            w.line("default:")
            w.line("  return {};")
            w.line("}")
            w.close()
            w.line()


def generate(resolved, source_name, header_include):
    """(header text, source text) for resolved enumeration definitions."""
    emitter = EnumEmitter(resolved, source_name, header_include)
    header = emitter.header()
    # The source fills the shared requirement pools while it is written.
    return header, emitter.source()
