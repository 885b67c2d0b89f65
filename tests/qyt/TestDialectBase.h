// What the generated operation classes of the qyt test dialect build on:
// its enumerations (from the enum back end), their attribute classes, and
// the hand-written helpers of a custom format directive.
#ifndef VEXO_TESTS_QYT_TESTDIALECTBASE_H
#define VEXO_TESTS_QYT_TESTDIALECTBASE_H

#include "TestEnums.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Attributes.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"

namespace vexo::qytest {

namespace detail {
// One enumerant, uniqued by its number.
struct EnumValueStorage : public ::vexo::AttributeStorage {
  using KeyTy = uint32_t;
  explicit EnumValueStorage(uint32_t value) : value(value) {}
  bool operator==(KeyTy key) const { return key == value; }
  static EnumValueStorage *construct(::vexo::StorageUniquer::StorageAllocator &allocator, KeyTy key) {
    return new (allocator.allocate<EnumValueStorage>()) EnumValueStorage(key);
  }
  uint32_t value;
};
} // namespace detail

// `#qytest.mode<Device>`; stripped form `<Device>`.
class ModeAttr : public ::vexo::Attribute::AttrBase<ModeAttr, ::vexo::Attribute, detail::EnumValueStorage> {
public:
  using Base::Base;
  static constexpr ::tarn::StringLiteral name = "qytest.mode";
  static constexpr ::tarn::StringLiteral mnemonic = "mode";
  static ModeAttr get(::vexo::VEXOContext *context, Mode value);
  Mode getValue() const;
  static ::vexo::Attribute parse(::vexo::AsmParser &parser, ::vexo::Type type);
  void print(::vexo::AsmPrinter &printer) const;
  using ::vexo::Attribute::print;
};

// `#qytest.flags<Acquire|Release>`; stripped form `<Acquire|Release>`.
class FlagsAttr : public ::vexo::Attribute::AttrBase<FlagsAttr, ::vexo::Attribute, detail::EnumValueStorage> {
public:
  using Base::Base;
  static constexpr ::tarn::StringLiteral name = "qytest.flags";
  static constexpr ::tarn::StringLiteral mnemonic = "flags";
  static FlagsAttr get(::vexo::VEXOContext *context, Flags value);
  Flags getValue() const;
  static ::vexo::Attribute parse(::vexo::AsmParser &parser, ::vexo::Type type);
  void print(::vexo::AsmPrinter &printer) const;
  using ::vexo::Attribute::print;
};

// The custom directive `custom<Pair>($first, $second)`: `[1]` or `[1, 2]`.
::tarn::ParseResult parsePair(::vexo::OpAsmParser &parser, ::vexo::IntegerAttr &first, ::vexo::IntegerAttr &second);
void printPair(::vexo::OpAsmPrinter &printer, ::vexo::Operation *op, ::vexo::IntegerAttr first,
               ::vexo::IntegerAttr second);

} // namespace vexo::qytest

#endif
