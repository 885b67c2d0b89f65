// The enum attributes of the SPIR-V dialect: one uniqued, immutable attribute
// class per enumeration (`ScopeAttr` for `Scope`), written as
// `#spirv.<mnemonic><Name>` or, for bit sets, `#spirv.<mnemonic><A|B>`.
// The classes are generated from spirv/defs/SPIRVEnumAttrs.py; this header
// holds what they share and the dialect's dispatch by mnemonic and class.
#ifndef SPIRV_SPIRVENUMATTRS_H
#define SPIRV_SPIRVENUMATTRS_H

#include "spirv/SPIRVEnums.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/AttributeSupport.h"
#include "vexo/IR/Attributes.h"
#include "vexo/IR/OpImplementation.h"

#include "tarn/ArrayRef.h"
#include "tarn/Hashing.h"
#include "tarn/LogicalResult.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>

namespace vexo::spirv {

// A list of attribute classes, for registering and dispatching over them.
template <typename... AttrTs> struct AttributeClassList {};

// The name under which hand-written operation syntax stores an enumeration
// by default: the mnemonic of its attribute class. Only the enumerations
// that spirv/defs/SPIRVEnumAttrs.py lists have one (the generated header
// below specialises this); using another is a compile error.
template <typename EnumClass> struct DefaultAttributeName;

namespace detail {

// Reads the body of the attribute whose class in the list has `mnemonic`
// into `result`; no value when no class has it. The dialect's dispatch over
// its enum and parameter-struct attribute classes.
template <typename... AttrTs>
tarn::OptionalParseResult parseOneOf(AttributeClassList<AttrTs...>, tarn::StringRef mnemonic, AsmParser &parser,
                                     Type type, Attribute &result) {
  bool found = ((mnemonic == AttrTs::mnemonic && (result = AttrTs::parse(parser, type), true)) || ...);
  if (!found)
    return std::nullopt;
  return tarn::ParseResult(tarn::success(bool(result)));
}

// Prints `attr`, mnemonic and body, when its class is in the list; false
// when it is not.
template <typename... AttrTs> bool printOneOf(AttributeClassList<AttrTs...>, Attribute attr, AsmPrinter &printer) {
  auto print = [&](auto typed) {
    printer.getStream() << decltype(typed)::mnemonic;
    typed.print(printer);
    return true;
  };
  return ((tarn::isa<AttrTs>(attr) && print(tarn::cast<AttrTs>(attr))) || ...);
}

// The storage of every enum attribute: the 32-bit value, which is the key.
// Each class has its own storage type (`ScopeAttrStorage`) derived from this.
template <typename Derived> struct EnumAttrStorage : public AttributeStorage {
  using KeyTy = uint32_t;

  explicit EnumAttrStorage(uint32_t initValue) : value(initValue) {}
  bool operator==(KeyTy key) const { return key == value; }
  static tarn::hash_code hashKey(KeyTy key) { return tarn::hash_value(key); }
  static Derived *construct(StorageUniquer::StorageAllocator &allocator, KeyTy key) {
    return new (allocator.allocate<Derived>()) Derived(key);
  }

  const uint32_t value;
};

// What the text form of one enum attribute class needs to know.
struct EnumAttrSyntax {
  // The enumeration as the messages name it ("::vexo::spirv::Scope").
  tarn::StringRef qualifiedEnumName;
  // The name that the parameter failure message gives ("SPIRV_ScopeAttr").
  tarn::StringRef definitionName;
  // A bit set reads names separated by "|" and ORs them.
  bool isBitEnum;
  // The keywords in declaration order ("None" first for a bit set).
  tarn::ArrayRef<tarn::StringRef> (*keywords)();
  // One name (or, for a bit set, a text of names joined by "|") to its value.
  std::optional<uint32_t> (*symbolize)(tarn::StringRef text);
};

template <typename EnumT> std::optional<uint32_t> symbolizeAsNumber(tarn::StringRef text) {
  if (std::optional<EnumT> value = EnumTraits<EnumT>::symbolize(text))
    return uint32_t(*value);
  return std::nullopt;
}

// Reads the stripped form "<" name ">" (a bit set: names separated by "|").
// A missing or unknown name reports two errors: "expected valid keyword or
// string" or the keyword list (at the first name), then the parameter
// failure message at the current token. A missing bracket reports only the
// parser's own error. Nothing is returned after an error.
// A bit set also reads numbers among its names ("Unroll|0x80000000"), for the
// bits that no flag names.
std::optional<uint32_t> parseEnumAttrValue(AsmParser &parser, const EnumAttrSyntax &syntax);

// Writes the stripped form of `value`, whose case or flag names are `names`
// (what the enumeration's stringify gives). A bit set writes the bits that no
// flag names as one hexadecimal number after the names, so that every value
// reads back; a plain value that names no case writes "<>".
void printEnumAttrValue(AsmPrinter &printer, const EnumAttrSyntax &syntax, uint32_t value, tarn::StringRef names);

} // namespace detail
} // namespace vexo::spirv

// The 44 classes and `EnumAttributeClasses`, their list in the declaration
// order of the enumerations.
#include "spirv/SPIRVEnumAttrs.h.inc"

namespace vexo::spirv {

// Reads the enum attribute of `mnemonic` (the dialect's hook has read the
// prefix and the mnemonic). No value when `mnemonic` names no enum
// attribute; otherwise whether the parse succeeded, with the attribute (or
// null) in `result`.
tarn::OptionalParseResult parseEnumAttribute(tarn::StringRef mnemonic, AsmParser &parser, Type type,
                                             Attribute &result);

// Writes the mnemonic and the stripped form of an enum attribute; false,
// writing nothing, for any other attribute.
bool printEnumAttribute(Attribute attr, AsmPrinter &printer);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVENUMATTRS_H
