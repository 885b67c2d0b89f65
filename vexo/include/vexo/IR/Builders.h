// Builder makes types, attributes and locations in a context; OpBuilder
// also creates operations at an insertion point (which may be unset) and
// tells a listener what it inserted.
//
// `Builder::getFloatAttr` rounds the value into the type;
// `getI32ArrayAttr` makes an ArrayAttr of signless i32 IntegerAttrs;
// `getZeroAttr` gives 0, false, 0.0 or a zero splat for integer and float
// vectors and ranked tensors, and null for any other type.
#ifndef VEXO_IR_BUILDERS_H
#define VEXO_IR_BUILDERS_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"

namespace vexo {
class IRMapping;

class Builder {
public:
  explicit Builder(VEXOContext *initContext) : context(initContext) {}
  explicit Builder(Operation *op) : Builder(op->getContext()) {}

  VEXOContext *getContext() const { return context; }

  // Locations.
  Location getUnknownLoc();
  Location getFusedLoc(tarn::ArrayRef<Location> locs, Attribute metadata = Attribute());

  // Types.
  IntegerType getI1Type();
  IntegerType getI2Type();
  IntegerType getI4Type();
  IntegerType getI8Type();
  IntegerType getI16Type();
  IntegerType getI32Type();
  IntegerType getI64Type();
  IntegerType getIntegerType(unsigned width);
  IntegerType getIntegerType(unsigned width, bool isSigned);
  IndexType getIndexType();
  FloatType getBF16Type();
  FloatType getF16Type();
  FloatType getF32Type();
  FloatType getF64Type();
  NoneType getNoneType();
  FunctionType getFunctionType(TypeRange inputs, TypeRange results);
  GraphType getGraphType(TypeRange inputs, TypeRange results);

  // Attributes.
  NamedAttribute getNamedAttr(tarn::StringRef name, Attribute value);
  UnitAttr getUnitAttr();
  BoolAttr getBoolAttr(bool value);
  DictionaryAttr getDictionaryAttr(tarn::ArrayRef<NamedAttribute> value);
  IntegerAttr getIntegerAttr(Type type, int64_t value);
  IntegerAttr getIntegerAttr(Type type, const tarn::APInt &value);
  FloatAttr getFloatAttr(Type type, double value);
  FloatAttr getFloatAttr(Type type, const tarn::APFloat &value);
  StringAttr getStringAttr(const tarn::Twine &bytes);
  ArrayAttr getArrayAttr(tarn::ArrayRef<Attribute> value);
  TypeAttr getTypeAttr(Type type);
  IntegerAttr getI8IntegerAttr(int8_t value);
  IntegerAttr getI16IntegerAttr(int16_t value);
  IntegerAttr getI32IntegerAttr(int32_t value);
  IntegerAttr getSI32IntegerAttr(int32_t value);
  IntegerAttr getUI32IntegerAttr(uint32_t value);
  IntegerAttr getI64IntegerAttr(int64_t value);
  IntegerAttr getIndexAttr(int64_t value);
  FloatAttr getF16FloatAttr(float value);
  FloatAttr getF32FloatAttr(float value);
  FloatAttr getF64FloatAttr(double value);
  ArrayAttr getBoolArrayAttr(tarn::ArrayRef<bool> values);
  ArrayAttr getI32ArrayAttr(tarn::ArrayRef<int32_t> values);
  ArrayAttr getI64ArrayAttr(tarn::ArrayRef<int64_t> values);
  ArrayAttr getF32ArrayAttr(tarn::ArrayRef<float> values);
  ArrayAttr getStrArrayAttr(tarn::ArrayRef<tarn::StringRef> values);
  ArrayAttr getTypeArrayAttr(TypeRange values);
  DenseI32ArrayAttr getDenseI32ArrayAttr(tarn::ArrayRef<int32_t> values);
  DenseI64ArrayAttr getDenseI64ArrayAttr(tarn::ArrayRef<int64_t> values);
  DenseBoolArrayAttr getDenseBoolArrayAttr(tarn::ArrayRef<bool> values);
  FlatSymbolRefAttr getSymbolRefAttr(tarn::StringRef value);
  TypedAttr getZeroAttr(Type type);
  TypedAttr getOneAttr(Type type);

protected:
  VEXOContext *context;
};

class OpBuilder : public Builder {
public:
  // Told of what the builder inserts.
  struct Listener {
    virtual ~Listener();
    // `previous` is where the op was before (unset for a new op).
    virtual void notifyOperationInserted(Operation *op, Block *previousBlock, Block::iterator previousIt);
    virtual void notifyBlockInserted(Block *block, Region *previousRegion, Region::iterator previousIt);
    // Whether this is a RewriterBase::Listener (which has more hooks).
    virtual bool isRewriterListener() const { return false; }
  };

  // A saved insertion point: a block and a position, or none.
  class InsertPoint {
  public:
    InsertPoint() = default;
    InsertPoint(Block *initBlock, Block::iterator initPoint) : block(initBlock), point(initPoint) {}
    bool isSet() const { return block != nullptr; }
    Block *getBlock() const { return block; }
    Block::iterator getPoint() const { return point; }

  private:
    Block *block = nullptr;
    Block::iterator point;
  };

  // Restores the insertion point when it dies.
  class InsertionGuard {
  public:
    InsertionGuard(OpBuilder &initBuilder) : builder(&initBuilder), ip(initBuilder.saveInsertionPoint()) {}
    ~InsertionGuard() {
      if (builder)
        builder->restoreInsertionPoint(ip);
    }
    InsertionGuard(const InsertionGuard &) = delete;
    InsertionGuard &operator=(const InsertionGuard &) = delete;
    InsertionGuard(InsertionGuard &&other) noexcept : builder(other.builder), ip(other.ip) { other.builder = nullptr; }

  private:
    OpBuilder *builder;
    InsertPoint ip;
  };

  explicit OpBuilder(VEXOContext *initContext, Listener *initListener = nullptr)
      : Builder(initContext), listener(initListener) {}
  // Inserts before `op`.
  explicit OpBuilder(Operation *op, Listener *initListener = nullptr) : OpBuilder(op->getContext(), initListener) {
    setInsertionPoint(op);
  }
  OpBuilder(Region *region, Listener *initListener = nullptr) : OpBuilder(region->getContext(), initListener) {
    if (!region->empty())
      setInsertionPointToStart(&region->front());
  }
  OpBuilder(Region &region, Listener *initListener = nullptr) : OpBuilder(&region, initListener) {}
  OpBuilder(Block *initBlock, Block::iterator point, Listener *initListener = nullptr)
      : OpBuilder(initBlock->getParent() ? initBlock->getParent()->getContext() : nullptr, initListener) {
    setInsertionPoint(initBlock, point);
  }
  static OpBuilder atBlockBegin(Block *block, Listener *listener = nullptr) {
    return OpBuilder(block, block->begin(), listener);
  }
  static OpBuilder atBlockEnd(Block *block, Listener *listener = nullptr) {
    return OpBuilder(block, block->end(), listener);
  }
  static OpBuilder atBlockTerminator(Block *block, Listener *listener = nullptr);

  void setListener(Listener *newListener) { listener = newListener; }
  Listener *getListener() const { return listener; }

  void clearInsertionPoint() {
    block = nullptr;
    insertPoint = Block::iterator();
  }
  InsertPoint saveInsertionPoint() const { return InsertPoint(block, insertPoint); }
  // Restoring an unset point leaves none.
  void restoreInsertionPoint(InsertPoint ip) {
    if (ip.isSet())
      setInsertionPoint(ip.getBlock(), ip.getPoint());
    else
      clearInsertionPoint();
  }
  void setInsertionPoint(Block *newBlock, Block::iterator newPoint) {
    block = newBlock;
    insertPoint = newPoint;
  }
  void setInsertionPoint(Operation *op) { setInsertionPoint(op->getBlock(), Block::iterator(op, &op->getBlock()->getOperations())); }
  void setInsertionPointAfter(Operation *op) {
    setInsertionPoint(op->getBlock(), std::next(Block::iterator(op, &op->getBlock()->getOperations())));
  }
  void setInsertionPointAfterValue(Value value);
  void setInsertionPointToStart(Block *newBlock) { setInsertionPoint(newBlock, newBlock->begin()); }
  void setInsertionPointToEnd(Block *newBlock) { setInsertionPoint(newBlock, newBlock->end()); }
  Block *getInsertionBlock() const { return block; }
  Block::iterator getInsertionPoint() const { return insertPoint; }
  Block *getBlock() const { return block; }

  // Makes a block in `parent` before `insertPt` with the given arguments and
  // moves the insertion point to its end.
  Block *createBlock(Region *parent, Region::iterator insertPt = {}, TypeRange argTypes = {},
                     tarn::ArrayRef<Location> locs = {});
  Block *createBlock(Block *insertBefore, TypeRange argTypes = {}, tarn::ArrayRef<Location> locs = {});

  // Inserts `op` at the insertion point (if any) and notifies the listener.
  Operation *insert(Operation *op);
  // Creates the op described by `state`; it is inserted when a point is set.
  Operation *create(const OperationState &state);
  Operation *create(Location loc, StringAttr opName, ValueRange operands, TypeRange types = {},
                    tarn::ArrayRef<NamedAttribute> attributes = {}, BlockRange successors = {},
                    tarn::MutableArrayRef<std::unique_ptr<Region>> regions = {});
  // Builds an OpTy through its `build`; null when the result is of another
  // class.
  template <typename OpTy, typename... Args> OpTy create(Location location, Args &&...args) {
    OperationState state(location, getCheckedOperationName<OpTy>(location.getContext()));
    OpTy::build(*this, state, std::forward<Args>(args)...);
    Operation *op = create(state);
    return tarn::dyn_cast<OpTy>(op);
  }

  // Clones `op` (through `mapper`) and inserts the copy.
  Operation *clone(Operation &op, IRMapping &mapper);
  Operation *clone(Operation &op);
  template <typename OpT> OpT cloneWithoutRegions(OpT op);

protected:
  template <typename OpTy> static OperationName getCheckedOperationName(VEXOContext *context) {
    return OperationName(OpTy::getOperationName(), context);
  }
  void notifyInserted(Operation *op);

  Listener *listener = nullptr;

private:
  Block *block = nullptr;
  Block::iterator insertPoint;
};

// An OpBuilder that carries a location for every op it makes.
class ImplicitLocOpBuilder : public OpBuilder {
public:
  template <typename... Args>
  ImplicitLocOpBuilder(Location loc, Args &&...args) : OpBuilder(std::forward<Args>(args)...), curLoc(loc) {}
  ImplicitLocOpBuilder(Location loc, const OpBuilder &builder) : OpBuilder(builder), curLoc(loc) {}
  Location getLoc() const { return curLoc; }
  void setLoc(Location loc) { curLoc = loc; }
  template <typename OpTy, typename... Args> OpTy create(Args &&...args) {
    return OpBuilder::create<OpTy>(curLoc, std::forward<Args>(args)...);
  }
  Operation *create(const OperationState &state) { return OpBuilder::create(state); }

private:
  Location curLoc;
};

} // namespace vexo

#endif
