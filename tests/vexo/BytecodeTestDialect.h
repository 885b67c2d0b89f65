// A small dialect for the bytecode tests: ops whose properties go through
// their own bytecode hooks (with operand segment sizes in the form of the
// bytecode version), an op whose properties only have a dictionary form, and
// an op whose hooks run callbacks installed by a test.
#ifndef VEXO_TESTS_VEXO_BYTECODETESTDIALECT_H
#define VEXO_TESTS_VEXO_BYTECODETESTDIALECT_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/AsmParser.h"
#include "vexo/IR/DialectImplementation.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/Interfaces/BytecodeOpInterface.h"

#include <array>
#include <functional>

namespace vexo::bctest {

class BytecodeTestDialect : public Dialect {
public:
  explicit BytecodeTestDialect(VEXOContext *context);
  static constexpr tarn::StringLiteral getDialectNamespace() { return "bctest"; }

  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;
  void printAttribute(Attribute attr, DialectAsmPrinter &printer) const override;

  // Whether the dialect's bytecode interface encodes PairAttr itself; when
  // not, the attribute is stored as its text.
  static bool encodePairsInBinary;
};

namespace detail {
struct PairAttrStorage;
} // namespace detail

// `#bctest.pair<7, "label">`, uniqued by (value, label).
class PairAttr : public Attribute::AttrBase<PairAttr, Attribute, detail::PairAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "bctest.pair";
  static PairAttr get(VEXOContext *context, int64_t value, tarn::StringRef label);
  int64_t getValue() const;
  tarn::StringRef getLabel() const;
};

// "bctest.props": a required `value`, an optional integer `count` and two
// operand segment sizes, written as a dense array attribute up to version 5
// and as a sparse array from version 6.
class PropsOp : public Op<PropsOp, OpTrait::VariadicRegions, OpTrait::VariadicResults, OpTrait::VariadicSuccessors,
                          OpTrait::VariadicOperands, BytecodeOpInterface::Trait> {
public:
  using Op::Op;
  struct Properties {
    IntegerAttr count;
    std::array<int32_t, 2> operandSegmentSizes = {0, 0};
    Attribute value;
    bool operator==(const Properties &rhs) const {
      return count == rhs.count && operandSegmentSizes == rhs.operandSegmentSizes && value == rhs.value;
    }
  };
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  static constexpr tarn::StringLiteral getOperationName() { return "bctest.props"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props, tarn::StringRef name);
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
  static tarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) {
    return tarn::success();
  }

  static tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state);
  void writeProperties(DialectBytecodeWriter &writer);
};

// "bctest.dict_props": a `value` property without bytecode hooks, so that
// it travels in its dictionary form.
class DictPropsOp : public Op<DictPropsOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroSuccessors,
                              OpTrait::VariadicOperands> {
public:
  using Op::Op;
  struct Properties {
    Attribute value;
    bool operator==(const Properties &rhs) const { return value == rhs.value; }
  };
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  static constexpr tarn::StringLiteral getOperationName() { return "bctest.dict_props"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props, tarn::StringRef name);
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
  static tarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) {
    return tarn::success();
  }
};

// "bctest.hook": its bytecode hooks run the callbacks a test installs, to
// drive the reader and writer primitives directly. `payload` keeps what the
// read callback produced.
class HookOp : public Op<HookOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                         OpTrait::ZeroOperands, BytecodeOpInterface::Trait> {
public:
  using Op::Op;
  struct Properties {
    Attribute payload;
    bool operator==(const Properties &rhs) const { return payload == rhs.payload; }
  };
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  static constexpr tarn::StringLiteral getOperationName() { return "bctest.hook"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props, tarn::StringRef name);
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
  static tarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) {
    return tarn::success();
  }

  static tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state);
  void writeProperties(DialectBytecodeWriter &writer);

  // Installed by a test; when unset the hooks write and read `payload`.
  static std::function<void(DialectBytecodeWriter &)> writeHook;
  static std::function<tarn::LogicalResult(DialectBytecodeReader &, Properties &)> readHook;
};

// "bctest.inplace_hook": "bctest.hook" whose properties are read in place,
// into the storage of the op being made, through the same callbacks.
class InPlaceHookOp : public Op<InPlaceHookOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                                OpTrait::ZeroOperands, BytecodeOpInterface::Trait> {
public:
  using Op::Op;
  using Properties = HookOp::Properties;
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  static constexpr tarn::StringLiteral getOperationName() { return "bctest.inplace_hook"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames() { return HookOp::getAttributeNames(); }

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
    return HookOp::setPropertiesFromAttr(props, attr, emitError);
  }
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
    return HookOp::getPropertiesAsAttr(context, props);
  }
  static tarn::hash_code computePropertiesHash(const Properties &props) {
    return HookOp::computePropertiesHash(props);
  }
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props,
                                                  tarn::StringRef name) {
    return HookOp::getInherentAttr(context, props, name);
  }
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value) {
    HookOp::setInherentAttr(props, name, value);
  }
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
    HookOp::populateInherentAttrs(context, props, attrs);
  }
  static tarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) {
    return tarn::success();
  }

  static tarn::LogicalResult readProperties(DialectBytecodeReader &reader, OperationState &state);
  static tarn::LogicalResult readPropertiesInPlace(DialectBytecodeReader &reader, Properties &props);
  void writeProperties(DialectBytecodeWriter &writer);
};

} // namespace vexo::bctest

#endif
