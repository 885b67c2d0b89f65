// A small dialect written by hand for the core's tests: parametric,
// singleton and mutable types, a parametric attribute, and ops that exercise
// properties, interfaces, traits, regions, successors, symbols and the
// verifier's ordering (traits record when they run).
#ifndef VEXO_TESTS_TESTDIALECT_H
#define VEXO_TESTS_TESTDIALECT_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"
#include "vexo/Interfaces/FunctionInterfaces.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <string>
#include <vector>

namespace test {
using namespace vexo;

// What the ordering ops and the dialect hook saw, in order.
std::vector<std::string> &verificationLog();

// Answers the core's callbacks for the "test" namespace: it prints the dialect's types and
// attributes and may refuse an attribute found on an operation, a region argument or a region
// result. The types, attributes and ops declared below belong to it, and their handles compare
// equal when their identifying parameters do. The fixture in TypesAttributesTest.cpp loads it into
// its context before making any of them. Interface calls start at a handle, go through a per-op
// model and end in the concrete op's own method, while the logging traits all go through logCheck.
class TestDialect : public Dialect {
public:
  // Explicit, so a bare context pointer is not turned silently into a dialect.
  explicit TestDialect(VEXOContext *context);
  // The same text starts the name of each type, attribute and op below, and is the key by which
  // the tests look up the loaded dialect.
  static constexpr tarn::StringLiteral getDialectNamespace() { return "test"; }
  void printType(Type type, DialectAsmPrinter &printer) const override;
  void printAttribute(Attribute attr, DialectAsmPrinter &printer) const override;
  // Returning failure is how the dialect refuses an attribute; the op is passed along so that the
  // verdict can depend on where the attribute sits.
  tarn::LogicalResult verifyOperationAttribute(Operation *op, NamedAttribute attribute) override;
  // `region` and `index` together pick one argument, since an op may have several regions and each
  // numbers its own arguments.
  tarn::LogicalResult verifyRegionArgAttribute(Operation *op, unsigned region, unsigned index,
                                               NamedAttribute attribute) override;
  tarn::LogicalResult verifyRegionResultAttribute(Operation *op, unsigned region, unsigned index,
                                                  NamedAttribute attribute) override;
};

//===----------------------------------------------------------------------===//
// Types and attributes
//===----------------------------------------------------------------------===//

namespace detail {
// Only declared here, so accessors such as getWidth() and getMembers() need their bodies in a
// source file where the storage types are complete.
struct ParamTypeStorage;
struct StructTypeStorage;
struct ParamAttrStorage;
} // namespace detail

// `!test.singleton`
class SingletonType : public Type::TypeBase<SingletonType, Type, TypeStorage> {
public:
  using Base::Base;
  // The tests read this back through getAbstractType().getName(), so changing it changes what they
  // see.
  static constexpr tarn::StringLiteral name = "test.singleton";
};

// `!test.param<W, "tag">`, uniqued by (width, tag); widths must be 1..64.
class ParamType : public Type::TypeBase<ParamType, Type, detail::ParamTypeStorage> {
public:
  using Base::Base;
  // ParamAttr uses the same text. Types and attributes are separate class families, so the two do
  // not stand for one another.
  static constexpr tarn::StringLiteral name = "test.param";
  // Equal parameters give equal handles, so comparing two handles compares both parameters: (8,
  // "x") asked for twice is one type, while (16, "x") and (8, "y") are two others.
  static ParamType get(VEXOContext *context, unsigned width, tarn::StringRef tag);
  // Unlike get, a width out of range is reported through `emitError` and a null handle comes back:
  // width 0 gives "width must be in 1..64, got 0", while 64 is still accepted.
  static ParamType getChecked(EmitErrorFn emitError, VEXOContext *context, unsigned width, tarn::StringRef tag);
  // Static and fed the raw parameters, because the check has to run when there is no type object
  // yet to ask.
  static tarn::LogicalResult verifyInvariants(EmitErrorFn emitError, unsigned width, tarn::StringRef tag);
  unsigned getWidth() const;
  tarn::StringRef getTag() const;
};

// `!test.struct<"name", (members)>`: identified by name, body set once.
class StructType : public Type::TypeBase<StructType, Type, detail::StructTypeStorage, TypeTrait::IsMutable> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "test.struct";
  // The name alone is the identity: a second call with "node" gives the same type, whether or not
  // its body has been set by then. That lets a struct be named first and then appear among its own
  // members.
  static StructType getIdentified(VEXOContext *context, tarn::StringRef identifier);
  // Succeeds when the body is unset or already equal.
  tarn::LogicalResult trySetBody(tarn::ArrayRef<Type> members);
  tarn::StringRef getIdentifier() const;
  // False after getIdentified makes a new struct, true once trySetBody has succeeded. Ask this
  // before relying on getMembers().
  bool isBodySet() const;
  // The list may hold the struct itself, as in {i32, node} for "node", so code that walks members
  // recursively needs a guard against endless recursion.
  tarn::ArrayRef<Type> getMembers() const;
};

// `#test.param<42, "label">`
class ParamAttr : public Attribute::AttrBase<ParamAttr, Attribute, detail::ParamAttrStorage> {
public:
  using Base::Base;
  static constexpr tarn::StringLiteral name = "test.param";
  // Uniqued by both parameters: (42, "l") twice is one attribute, while changing either the value
  // or the label gives another.
  static ParamAttr get(VEXOContext *context, int64_t value, tarn::StringRef label);
  int64_t getValue() const;
  tarn::StringRef getLabel() const;
};

//===----------------------------------------------------------------------===//
// A dialect-defined op interface and traits
//===----------------------------------------------------------------------===//

namespace detail {
// Type erasure for the interface: Concept is the virtual face that callers see, and Model fills it
// in for one op class, so the op classes themselves need no virtual methods.
struct MagicOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual int getMagic(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    // Wraps the generic operation in its concrete class and calls that class's plain getMagic().
    // An op that lists the interface's trait therefore has to define getMagic(), or the model does
    // not compile.
    int getMagic(Operation *op) const override { return ConcreteOp(op).getMagic(); }
  };
};
} // namespace detail

// A handle usable on an op whose class is not known at compile time. Calls go from here to the
// Concept for that op and on to the concrete method.
class MagicOpInterface : public OpInterface<MagicOpInterface, detail::MagicOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  // getImpl() selects the model for the op held, so one call gives 7 for a "test.add" and 42 for a
  // "test.props".
  int getMagic() { return getImpl()->getMagic(getOperation()); }
};

// Record their run; fail when the op carries "fail_first" / "fail_second".
template <typename ConcreteType> class FirstCheck : public OpTrait::TraitBase<ConcreteType, FirstCheck> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op);
};
template <typename ConcreteType> class SecondCheck : public OpTrait::TraitBase<ConcreteType, SecondCheck> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op);
};
template <typename ConcreteType> class RegionCheck : public OpTrait::TraitBase<ConcreteType, RegionCheck> {
public:
  // Hooks in under the region entry point instead of verifyTrait, so the log can show where region
  // checks fall relative to the plain ones.
  static tarn::LogicalResult verifyRegionTrait(Operation *op);
};
// A marker with no check.
template <typename ConcreteType> class Marker : public OpTrait::TraitBase<ConcreteType, Marker> {};

// Shared by the three traits. It has to be declared ahead of the template bodies below, since
// their calls do not depend on the template parameter and the name is looked up where the template
// is defined.
tarn::LogicalResult logCheck(Operation *op, const char *entry, tarn::StringRef failAttr);

// Kept in the header because each op that lists the trait instantiates the body.
template <typename ConcreteType> tarn::LogicalResult FirstCheck<ConcreteType>::verifyTrait(Operation *op) {
  return logCheck(op, "first", "fail_first");
}
template <typename ConcreteType> tarn::LogicalResult SecondCheck<ConcreteType>::verifyTrait(Operation *op) {
  return logCheck(op, "second", "fail_second");
}
// Follows the same pattern as the two above: "fail_region" is the attribute that makes this check
// fail.
template <typename ConcreteType> tarn::LogicalResult RegionCheck<ConcreteType>::verifyRegionTrait(Operation *op) {
  return logCheck(op, "region", "fail_region");
}

//===----------------------------------------------------------------------===//
// Ops
//===----------------------------------------------------------------------===//

// "test.constant" with a `value` property; folds to it. Its one result is
// also typed, as generated ops are.
class ConstantOp : public Op<ConstantOp, OpTrait::ZeroRegions, OpTrait::OneResult,
                             OpTrait::OneTypedResult<IntegerType>::Impl, OpTrait::ZeroSuccessors,
                             OpTrait::ZeroOperands, OpTrait::OpInvariants, OpTrait::ConstantLike,
                             MemoryEffectOpInterface::Trait, ConditionallySpeculatable::Trait,
                             OpTrait::AlwaysSpeculatableImplTrait> {
public:
  using Op::Op;
  // The field is a plain Attribute although build takes an IntegerAttr, so its static type
  // promises nothing about the kind, and a default-made Properties holds a null handle.
  struct Properties {
    Attribute value;
    // Comparing handles is enough, because integer attributes are uniqued by type and value.
    bool operator==(const Properties &rhs) const { return value == rhs.value; }
  };
  static constexpr tarn::StringLiteral getOperationName() { return "test.constant"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();
  static void build(OpBuilder &builder, OperationState &state, IntegerAttr value);
  // Goes with OpTrait::OpInvariants in the trait list; the ops here that name that trait both
  // declare this method.
  tarn::LogicalResult verifyInvariantsImpl();
  // Leaves the list untouched, which reports that the op has no memory effects.
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &) {}
  // Reads the property stored with the operation; the ConstantOp object is only a handle to it.
  // The result can be null if the property was not set.
  Attribute getValue() { return getOperation()->getProperties<Properties>().value; }

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  // Counterpart of setPropertiesFromAttr; a property added to the struct has to be handled in
  // both, or it is lost on the way through an attribute.
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  // Has to agree with operator==: two equal Properties must give the same hash.
  static tarn::hash_code computePropertiesHash(const Properties &props);
  // An optional around a nullable handle can express two kinds of absence, so test the optional
  // before the attribute inside it.
  static std::optional<Attribute> getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name);
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
};

// "test.add": two operands of the result's type, commutative.
class AddOp : public Op<AddOp, OpTrait::ZeroRegions, OpTrait::OneResult, OpTrait::ZeroSuccessors,
                        OpTrait::NOperands<2>::Impl, OpTrait::SameOperandsAndResultType, OpTrait::IsCommutative,
                        MemoryEffectOpInterface::Trait, MagicOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.add"; }
  // Takes no result type, because SameOperandsAndResultType ties it to the operands; both values
  // must therefore have the same type.
  static void build(OpBuilder &builder, OperationState &state, Value lhs, Value rhs);
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &) {}
  // Differs from the value in PropsOp, so a test can tell which op's method an interface call
  // reached.
  int getMagic() { return 7; }
};

// "test.props": inline properties `count` (IntegerAttr) and `label`
// (StringAttr), in name order.
class PropsOp : public Op<PropsOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::VariadicOperands,
                          OpTrait::OpInvariants, MagicOpInterface::Trait> {
public:
  using Op::Op;
  // Both handles start out null. A new field must also be added to operator== and to the static
  // property functions below.
  struct Properties {
    IntegerAttr count;
    StringAttr label;
    bool operator==(const Properties &rhs) const { return count == rhs.count && label == rhs.label; }
  };
  static constexpr tarn::StringLiteral getOperationName() { return "test.props"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();
  tarn::LogicalResult verifyInvariantsImpl();
  // Returns a reference into the operation, so assigning to a field changes the op in place.
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }
  int getMagic() { return 42; }

  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name);
  // `value` is generic while the fields have specific kinds, so it has to be narrowed to
  // IntegerAttr or StringAttr before it is stored.
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
};

// "test.ordered": FirstCheck, SecondCheck, RegionCheck in that order, then
// its own verify and verifyRegions, all logged.
class OrderedOp : public Op<OrderedOp, FirstCheck, OpTrait::VariadicOperands, SecondCheck, RegionCheck, Marker,
                            OpTrait::NoTerminator> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.ordered"; }
  tarn::LogicalResult verify();
  tarn::LogicalResult verifyRegions();
};

// "test.region": any regions; blocks must end in a terminator.
class RegionOp : public Op<RegionOp, OpTrait::VariadicRegions, OpTrait::VariadicResults, OpTrait::VariadicOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.region"; }
};

// "test.return": a terminator forwarding its operands.
class ReturnOp : public Op<ReturnOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                           OpTrait::VariadicOperands, OpTrait::IsTerminator, OpTrait::ReturnLike> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.return"; }
  // Without operands it makes a plain terminator; only operands are added, in keeping with the
  // zero results and successors in the trait list.
  static void build(OpBuilder &, OperationState &state, ValueRange operands = {}) { state.addOperands(operands); }
};

// "test.br": a terminator passing all its operands to its one successor.
class BranchOp : public Op<BranchOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::OneSuccessor,
                           OpTrait::VariadicOperands, OpTrait::IsTerminator, BranchOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.br"; }
  // The index is ignored because there is a single successor. The range covers the whole operand
  // list, so operand i feeds block argument i.
  SuccessorOperands getSuccessorOperands(unsigned) { return SuccessorOperands(MutableOperandRange(getOperation())); }
};

// "test.symbol": a symbol named by its discardable "sym_name".
class SymbolOp : public Op<SymbolOp, OpTrait::ZeroRegions, OpTrait::VariadicResults, OpTrait::ZeroOperands,
                           SymbolOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.symbol"; }
};

// "test.table": a nameable symbol table with one block and no terminator.
class TableOp : public Op<TableOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::SingleBlock,
                          OpTrait::NoTerminator, OpTrait::SymbolTable, SymbolOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.table"; }
  // Lets a table go without a symbol name; SymbolOp, which uses the same interface, does not
  // override this.
  bool isOptionalSymbol() { return true; }
};

// "test.use": refers to the symbol in its "callee" attribute.
class UseOp : public Op<UseOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroOperands,
                        SymbolUserOpInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.use"; }
  tarn::LogicalResult verifySymbolUses(SymbolTableCollection &symbolTable);
};

// "test.isolated": one region isolated from above, no terminator.
class IsolatedOp : public Op<IsolatedOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::NoTerminator,
                             OpTrait::IsIsolatedFromAbove> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.isolated"; }
};

// "test.func": a function whose type is the discardable "function_type";
// its verifyType and verifyBody are logged.
class FuncOp : public Op<FuncOp, OpTrait::OneRegion, OpTrait::ZeroResults, SymbolOpInterface::Trait,
                         FunctionOpInterface::Trait, OpTrait::NoTerminator> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "test.func"; }
  // Gives a null type both when the attribute is absent or of another kind and when it holds a
  // type that is not a function type, so callers must test the result.
  FunctionType getFunctionType() {
    auto type = getOperation()->getAttrOfType<TypeAttr>("function_type");
    return type ? tarn::dyn_cast<FunctionType>(type.getValue()) : FunctionType();
  }
  tarn::LogicalResult verifyType();
  tarn::LogicalResult verifyBody();
};

} // namespace test

// Stands outside namespace test, after the class is declared, and so spells the class name in
// full.
VEXO_DECLARE_EXPLICIT_TYPE_ID(test::TestDialect)

#endif
