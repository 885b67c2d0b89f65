// The undefined-behaviour dialect "ub": the poison attribute `#ub.poison`
// (the one PoisonAttrInterface implementation, tested by exact class; not a
// TypedAttr) and the op "ub.poison" (`ub.poison : T`), a pure constant with
// one result of any type whose `value` property is a PoisonAttrInterface and
// is what it folds to. A value other than `#ub.poison` prints between angle
// brackets: `ub.poison <#other.poison> : T`.
#ifndef VEXO_DIALECT_UB_UBOPS_H
#define VEXO_DIALECT_UB_UBOPS_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

namespace vexo::ub {

// Ties together the pieces that let poison survive constant folding: an op holds a poison
// attribute, folding yields that attribute, and the dialect turns an attribute back into an op.
// The attribute travels without a type, so the type comes from the op's result or from the caller
// at each step where one is needed.
class UBDialect : public Dialect {
public:
  explicit UBDialect(VEXOContext *context);
  ~UBDialect() override;
  // The same prefix is spelled out again in the names of `PoisonAttr` and `PoisonOp`, so a change
  // here has to be made there too.
  static constexpr tarn::StringLiteral getDialectNamespace() { return "ub"; }
  // `#ub.poison`; the attribute has no type, so an expected or trailing
  // type is not kept.
  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;
  void printAttribute(Attribute attr, DialectAsmPrinter &printer) const override;
  // `type` is a separate argument because a poison attribute cannot supply the result type itself.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) override;
};

namespace detail {
struct PoisonAttrInterfaceTraits {
  // Without any method beyond the destructor, the interface is a pure marker: implementing it says
  // that an attribute counts as poison and nothing more.
  struct Concept {
    virtual ~Concept() = default;
  };
  template <typename ConcreteAttr> struct Model : Concept {};
};
} // namespace detail

class PoisonAttrInterface : public AttributeInterface<PoisonAttrInterface, detail::PoisonAttrInterfaceTraits> {
public:
  using AttributeInterface::AttributeInterface;
};

// The storage is the plain `AttributeStorage`, with no parameters, which is why `get` needs only
// the context. The folders in CommonFolders.h test for this class by default, so another
// implementation of the interface passes through them only when given as `PoisonAttrT`.
class PoisonAttr : public Attribute::AttrBase<PoisonAttr, Attribute, AttributeStorage, PoisonAttrInterface::Trait> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "ub.poison";
  static PoisonAttr get(VEXOContext *context);
};

class PoisonOp
    : public Op<PoisonOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors, OpTrait::ZeroOperands,
                OpTrait::OpInvariants, OpTrait::ConstantLike, ConditionallySpeculatable::Trait,
                OpTrait::AlwaysSpeculatableImplTrait, MemoryEffectOpInterface::Trait> {
public:
  using Op::Op;
  // The value is held as the interface, not as `PoisonAttr`, so that another dialect's poison can
  // be stored as well.
  struct Properties {
    PoisonAttrInterface value;
    bool operator==(const Properties &rhs) const { return value == rhs.value; }
  };
  // Only views the operand array, which must outlive the adaptor.
  struct FoldAdaptor {
    FoldAdaptor(tarn::ArrayRef<Attribute> initOperands, Operation *initOp) : operands(initOperands), op(initOp) {}
    tarn::ArrayRef<Attribute> operands;
    Operation *op;
  };

  static constexpr tarn::StringLiteral getOperationName() { return "ub.poison"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();

  // The result type must be passed in, since there are no operands to infer it from.
  static void build(OpBuilder &builder, OperationState &state, Type type, PoisonAttrInterface value);
  static void build(OpBuilder &builder, OperationState &state, Type type);
  static PoisonOp create(OpBuilder &builder, Location loc, Type type, PoisonAttrInterface value);
  static PoisonOp create(OpBuilder &builder, Location loc, Type type);

  PoisonAttrInterface getValue() { return getProperties().value; }
  Value getResult() { return getOperation()->getResult(0); }
  Type getType() { return getResult().getType(); }
  // Returns a reference, so assigning through it changes the op in place.
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  static tarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer);

  OpFoldResult fold(FoldAdaptor adaptor);
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects);
  tarn::LogicalResult verifyInvariantsImpl();
  tarn::LogicalResult verifyInvariants() { return verifyInvariantsImpl(); }

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  // Must agree with `Properties::operator==`: equal properties have to give equal hashes.
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props, tarn::StringRef name);
  // Returns nothing and takes no `emitError`, unlike `setPropertiesFromAttr`, so a caller gets no
  // failure result from it.
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
  static tarn::LogicalResult verifyInherentAttrs(OperationName name, NamedAttrList &attrs, EmitErrorFn emitError);
};

} // namespace vexo::ub

VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::ub::UBDialect)
VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::ub::PoisonOp)
VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::ub::PoisonOp::Properties)

#endif
