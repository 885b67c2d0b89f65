// Builder and OpBuilder.
#include "vexo/IR/Builders.h"

#include "vexo/IR/IRMapping.h"

#include "tarn/ErrorHandling.h"

using namespace vexo;

// Wraps the `get` functions of locations, types and attributes, filling in the stored context
// where they want one, and creates operations and blocks at a movable insertion point. The Builder
// methods keep no other state, so they can be called in any order. The OpBuilder methods share a
// current block, an insertion point and an optional listener. Its create and clone functions end
// in `insert`, which links the op in and then tells the listener, while createBlock also moves the
// insertion point, so that ops made next land in the new block.
Location Builder::getUnknownLoc() { return UnknownLoc::get(context); }
Location Builder::getFusedLoc(tarn::ArrayRef<Location> locs, Attribute metadata) {
  return FusedLoc::get(context, locs, metadata);
}

IntegerType Builder::getI1Type() { return IntegerType::get(context, 1); }
IntegerType Builder::getI2Type() { return IntegerType::get(context, 2); }
IntegerType Builder::getI4Type() { return IntegerType::get(context, 4); }
IntegerType Builder::getI8Type() { return IntegerType::get(context, 8); }
IntegerType Builder::getI16Type() { return IntegerType::get(context, 16); }
IntegerType Builder::getI32Type() { return IntegerType::get(context, 32); }
IntegerType Builder::getI64Type() { return IntegerType::get(context, 64); }
IntegerType Builder::getIntegerType(unsigned width) { return IntegerType::get(context, width); }
// False selects Unsigned, not a type without signedness; the overload that takes only a width
// leaves signedness to the default of IntegerType::get.
IntegerType Builder::getIntegerType(unsigned width, bool isSigned) {
  return IntegerType::get(context, width, isSigned ? IntegerType::Signed : IntegerType::Unsigned);
}
IndexType Builder::getIndexType() { return IndexType::get(context); }
FloatType Builder::getBF16Type() { return BFloat16Type::get(context); }
FloatType Builder::getF16Type() { return Float16Type::get(context); }
FloatType Builder::getF32Type() { return Float32Type::get(context); }
FloatType Builder::getF64Type() { return Float64Type::get(context); }
NoneType Builder::getNoneType() { return NoneType::get(context); }
FunctionType Builder::getFunctionType(TypeRange inputs, TypeRange results) {
  return FunctionType::get(context, inputs, results);
}
GraphType Builder::getGraphType(TypeRange inputs, TypeRange results) { return GraphType::get(context, inputs, results); }

// The name becomes a StringAttr here, which lets DictionaryAttr compare names as attributes as
// well as by their text.
NamedAttribute Builder::getNamedAttr(tarn::StringRef name, Attribute value) {
  return NamedAttribute(getStringAttr(name), value);
}
UnitAttr Builder::getUnitAttr() { return UnitAttr::get(context); }
BoolAttr Builder::getBoolAttr(bool value) { return BoolAttr::get(context, value); }
DictionaryAttr Builder::getDictionaryAttr(tarn::ArrayRef<NamedAttribute> value) {
  return DictionaryAttr::get(context, value);
}
IntegerAttr Builder::getIntegerAttr(Type type, int64_t value) { return IntegerAttr::get(type, value); }
IntegerAttr Builder::getIntegerAttr(Type type, const tarn::APInt &value) { return IntegerAttr::get(type, value); }
FloatAttr Builder::getFloatAttr(Type type, double value) { return FloatAttr::get(type, value); }
FloatAttr Builder::getFloatAttr(Type type, const tarn::APFloat &value) { return FloatAttr::get(type, value); }
StringAttr Builder::getStringAttr(const tarn::Twine &bytes) { return StringAttr::get(context, bytes); }
ArrayAttr Builder::getArrayAttr(tarn::ArrayRef<Attribute> value) { return ArrayAttr::get(context, value); }
TypeAttr Builder::getTypeAttr(Type type) { return TypeAttr::get(type); }
IntegerAttr Builder::getI8IntegerAttr(int8_t value) { return IntegerAttr::get(getI8Type(), value); }
IntegerAttr Builder::getI16IntegerAttr(int16_t value) { return IntegerAttr::get(getI16Type(), value); }
IntegerAttr Builder::getI32IntegerAttr(int32_t value) { return IntegerAttr::get(getI32Type(), value); }
// The type is explicitly signed, so the result differs from getI32IntegerAttr of the same number:
// the type is part of an integer attribute's content.
IntegerAttr Builder::getSI32IntegerAttr(int32_t value) { return IntegerAttr::get(getIntegerType(32, true), value); }
// Goes through an unsigned 32-bit APInt instead of the int64_t overload, which builds its APInt as
// signed. 4294967295 is thus kept as 32 set bits and reads back unchanged through getUInt.
IntegerAttr Builder::getUI32IntegerAttr(uint32_t value) {
  return IntegerAttr::get(getIntegerType(32, false), tarn::APInt(32, value));
}
IntegerAttr Builder::getI64IntegerAttr(int64_t value) { return IntegerAttr::get(getI64Type(), value); }
IntegerAttr Builder::getIndexAttr(int64_t value) { return IntegerAttr::get(getIndexType(), value); }
// Widening float to double is exact; the rounding to half precision happens in FloatAttr::get.
// 2049.0 lies midway between two f16 values and becomes 2048.0, the even one.
FloatAttr Builder::getF16FloatAttr(float value) { return FloatAttr::get(getF16Type(), double(value)); }
FloatAttr Builder::getF32FloatAttr(float value) { return FloatAttr::get(getF32Type(), double(value)); }
FloatAttr Builder::getF64FloatAttr(double value) { return FloatAttr::get(getF64Type(), value); }

// An array attribute of one element made by `make` from each value.
template <typename Range, typename MakeFn> static ArrayAttr getArrayAttrOf(Builder &builder, const Range &values, MakeFn make) {
  // Keeps the order of the values and any duplicates; an empty range gives an empty array
  // attribute.
  tarn::SmallVector<Attribute, 8> attrs;
  for (const auto &value : values)
    attrs.push_back(make(value));
  return builder.getArrayAttr(attrs);
}

ArrayAttr Builder::getBoolArrayAttr(tarn::ArrayRef<bool> values) {
  return getArrayAttrOf(*this, values, [&](bool value) { return getBoolAttr(value); });
}
ArrayAttr Builder::getI32ArrayAttr(tarn::ArrayRef<int32_t> values) {
  return getArrayAttrOf(*this, values, [&](int32_t value) { return getI32IntegerAttr(value); });
}
ArrayAttr Builder::getI64ArrayAttr(tarn::ArrayRef<int64_t> values) {
  return getArrayAttrOf(*this, values, [&](int64_t value) { return getI64IntegerAttr(value); });
}
ArrayAttr Builder::getF32ArrayAttr(tarn::ArrayRef<float> values) {
  return getArrayAttrOf(*this, values, [&](float value) { return getF32FloatAttr(value); });
}
ArrayAttr Builder::getStrArrayAttr(tarn::ArrayRef<tarn::StringRef> values) {
  return getArrayAttrOf(*this, values, [&](tarn::StringRef value) { return getStringAttr(value); });
}
ArrayAttr Builder::getTypeArrayAttr(TypeRange values) {
  return getArrayAttrOf(*this, values, [&](Type value) { return getTypeAttr(value); });
}
// The dense forms keep the numbers as raw bytes in one attribute, where getI32ArrayAttr and its
// like make one attribute per element. The two kinds are different classes, so a reader of one
// cannot cast the other.
DenseI32ArrayAttr Builder::getDenseI32ArrayAttr(tarn::ArrayRef<int32_t> values) {
  return DenseI32ArrayAttr::get(context, values);
}
DenseI64ArrayAttr Builder::getDenseI64ArrayAttr(tarn::ArrayRef<int64_t> values) {
  return DenseI64ArrayAttr::get(context, values);
}
DenseBoolArrayAttr Builder::getDenseBoolArrayAttr(tarn::ArrayRef<bool> values) {
  return DenseBoolArrayAttr::get(context, values);
}
FlatSymbolRefAttr Builder::getSymbolRefAttr(tarn::StringRef value) { return SymbolRefAttr::get(context, value); }

namespace {
// The splat of `element` for an int or float vector or ranked tensor.
TypedAttr getSplatFor(Type type, TypedAttr element) {
  // Passes a null element on as a null result, so the callers need no test of their own.
  if (!element)
    return TypedAttr();
  return TypedAttr(DenseElementsAttr::get(ShapedType(type), tarn::ArrayRef<Attribute>(Attribute(element))));
}
} // namespace

// Returns null for a type without a zero here, so callers must test the result. A vector or ranked
// tensor recurses once, for its element: for 4 x f32 the inner call gives 0.0 as f32, and
// getSplatFor stores that one value for all four elements.
TypedAttr Builder::getZeroAttr(Type type) {
  if (tarn::isa<FloatType>(type))
    return TypedAttr(getFloatAttr(type, 0.0));
  if (type.isIndex() || tarn::isa<IntegerType>(type))
    return TypedAttr(getIntegerAttr(type, 0));
  if (tarn::isa<VectorType, RankedTensorType>(type)) {
    Type element = ShapedType(type).getElementType();
    if (element.isIntOrIndexOrFloat())
      return getSplatFor(type, getZeroAttr(element));
  }
  return TypedAttr();
}

TypedAttr Builder::getOneAttr(Type type) {
  if (tarn::isa<FloatType>(type))
    return TypedAttr(getFloatAttr(type, 1.0));
  if (type.isIndex() || tarn::isa<IntegerType>(type))
    return TypedAttr(getIntegerAttr(type, 1));
  // The element test keeps the recursion one level deep, since a scalar element is answered by the
  // branches above.
  if (tarn::isa<VectorType, RankedTensorType>(type)) {
    Type element = ShapedType(type).getElementType();
    if (element.isIntOrIndexOrFloat())
      return getSplatFor(type, getOneAttr(element));
  }
  return TypedAttr();
}

//===----------------------------------------------------------------------===//
// OpBuilder
//===----------------------------------------------------------------------===//

OpBuilder::Listener::~Listener() = default;
void OpBuilder::Listener::notifyOperationInserted(Operation *, Block *, Block::iterator) {}
void OpBuilder::Listener::notifyBlockInserted(Block *, Region *, Region::iterator) {}

// Ops made by the returned builder go in front of the terminator, which therefore stays last. A
// block without one stops the program, as there would be no op to build the iterator from.
OpBuilder OpBuilder::atBlockTerminator(Block *block, Listener *listener) {
  Operation *terminator = block->getTerminator();
  if (!terminator)
    tarn::report_fatal_error("the block has no terminator to insert before");
  return OpBuilder(block, Block::iterator(terminator, &block->getOperations()), listener);
}

// A value is either an op's result or a block argument. An argument exists from the start of its
// block, so the first place after it is before the block's first op.
void OpBuilder::setInsertionPointAfterValue(Value value) {
  if (Operation *op = value.getDefiningOp()) {
    setInsertionPointAfter(op);
    return;
  }
  setInsertionPointToStart(tarn::cast<BlockArgument>(value).getOwner());
}

Block *OpBuilder::createBlock(Region *parent, Region::iterator insertPt, TypeRange argTypes,
                              tarn::ArrayRef<Location> locs) {
  if (argTypes.size() != locs.size())
    tarn::report_fatal_error("a block argument needs one location per type");
  Block *block = new Block();
  // Arguments are added before the block is linked in and announced, so a listener sees them in
  // place.
  block->addArguments(argTypes, locs);
  // A default-constructed iterator stands for the end of the region, so callers can leave the
  // position open.
  if (insertPt == Region::iterator())
    insertPt = parent->end();
  parent->getBlocks().insert(insertPt, block);
  setInsertionPointToEnd(block);
  if (listener)
    listener->notifyBlockInserted(block, nullptr, Region::iterator());
  return block;
}

Block *OpBuilder::createBlock(Block *insertBefore, TypeRange argTypes, tarn::ArrayRef<Location> locs) {
  Region *parent = insertBefore->getParent();
  return createBlock(parent, Region::iterator(insertBefore, &parent->getBlocks()), argTypes, locs);
}

// Inserts before `insertPoint` and leaves that iterator where it is, so ops inserted one after
// another keep their order. With no current block the op is returned unlinked and the listener
// hears nothing; the caller then has to place or destroy it.
Operation *OpBuilder::insert(Operation *op) {
  if (block) {
    block->getOperations().insert(insertPoint, op);
    if (listener)
      listener->notifyOperationInserted(op, nullptr, Block::iterator());
  }
  return op;
}

Operation *OpBuilder::create(const OperationState &state) { return insert(Operation::create(state)); }

Operation *OpBuilder::create(Location loc, StringAttr opName, ValueRange operands, TypeRange types,
                             tarn::ArrayRef<NamedAttribute> attributes, BlockRange successors,
                             tarn::MutableArrayRef<std::unique_ptr<Region>> regions) {
  // The context comes from the location, not from the builder, so both must belong to the same
  // one.
  OperationState state(loc, OperationName(opName.getValue(), loc.getContext()));
  state.addOperands(operands);
  state.addTypes(types);
  state.addAttributes(attributes);
  for (Block *successor : successors)
    state.addSuccessors(successor);
  // The array is mutable because a unique_ptr can only be moved from, not copied.
  state.addRegions(regions);
  return create(state);
}

Operation *OpBuilder::clone(Operation &op, IRMapping &mapper) { return insert(op.clone(mapper)); }
// The mapper lives for this call only, so whatever the clone records in it is lost. To clone
// several ops that use each other's results, share one mapper through the other overload.
Operation *OpBuilder::clone(Operation &op) {
  IRMapping mapper;
  return clone(op, mapper);
}
