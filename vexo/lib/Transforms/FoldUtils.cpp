// OperationFolder: folding with unique, hoisted constants.
#include "vexo/Transforms/FoldUtils.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/FixedRegionContents.h"

#include "tarn/Hashing.h"

#include <unordered_map>

using namespace vexo;
using tarn::LogicalResult;

namespace {
// Constants are unique per insertion region, dialect, value and type.
struct ConstantKey {
  Region *region;
  Dialect *dialect;
  Attribute value;
  Type type;
  bool operator==(const ConstantKey &rhs) const {
    return region == rhs.region && dialect == rhs.dialect && value == rhs.value && type == rhs.type;
  }
};
struct ConstantKeyHash {
  size_t operator()(const ConstantKey &key) const {
    return size_t(tarn::hash_combine(key.region, key.dialect, key.value.getAsOpaquePointer(),
                                     key.type.getAsOpaquePointer()));
  }
};
} // namespace

struct OperationFolder::Impl {
  Impl(VEXOContext *context, OpBuilder::Listener *listener) : rewriter(context, listener) {}

  IRRewriter rewriter;
  std::unordered_map<ConstantKey, Operation *, ConstantKeyHash> constants;
  // The keys under which each known constant is filed.
  std::unordered_map<Operation *, tarn::SmallVector<ConstantKey, 1>> keysOfConstant;
  // Per insertion block, the last known constant of the run of constants at
  // its start; new and moved constants go right after it.
  std::unordered_map<Block *, Operation *> lastLeadingConstant;
  // The topmost regions constants may go to; none means any.
  Operation *scope = nullptr;

  Region *getInsertionRegion(Block *block) const;
  void placeConstant(Operation *op, Block *entry);
  void setInsertionPointForConstant(Block *entry);
  Value materialize(Region *region, Dialect *dialect, Attribute value, Type type, Location loc,
                    tarn::SmallVectorImpl<Operation *> *created);
  void fileConstant(Operation *op, const ConstantKey &key) {
    constants[key] = op;
    keysOfConstant[op].push_back(key);
  }
};

// The region whose entry block holds the constants used in `block`: the
// nearest one whose parent op is (or might be) isolated from above, is the
// scope, or is outermost. When that region's op has a fixed entry block,
// the outermost region below it whose entry block may take them; none when
// every region up to there has a fixed entry block.
Region *OperationFolder::Impl::getInsertionRegion(Block *block) const {
  // A block inside an op with fixed region contents takes no constants.
  if (Operation *owner = block->getParentOp();
      owner && (owner->hasTrait<OpTrait::FixedRegionContents>() || isInFixedRegionContents(owner)))
    return nullptr;
  Region *candidate = nullptr;
  for (Region *region = block->getParent(); region;) {
    Operation *parent = region->getParentOp();
    if (!parent || !parent->hasTrait<OpTrait::FixedEntryBlock>())
      candidate = region;
    if (!parent || parent == scope || parent->mightHaveTrait<OpTrait::IsIsolatedFromAbove>())
      break;
    region = parent->getParentRegion();
  }
  return candidate;
}

void OperationFolder::Impl::setInsertionPointForConstant(Block *entry) {
  auto it = lastLeadingConstant.find(entry);
  if (it == lastLeadingConstant.end())
    rewriter.setInsertionPointToStart(entry);
  else
    rewriter.setInsertionPointAfter(it->second);
}

// Moves the known constant `op` to the end of the leading constants of
// `entry`, unless it is there already.
void OperationFolder::Impl::placeConstant(Operation *op, Block *entry) {
  auto it = lastLeadingConstant.find(entry);
  Operation *last = it == lastLeadingConstant.end() ? nullptr : it->second;
  bool inPlace = op->getBlock() == entry && op->getPrevNode() == last;
  if (!inPlace) {
    if (last)
      rewriter.moveOpAfter(op, last);
    else
      rewriter.moveOpBefore(op, &entry->front());
  }
  lastLeadingConstant[entry] = op;
}

// The known constant for the key, or a new one from the dialect.
Value OperationFolder::Impl::materialize(Region *region, Dialect *dialect, Attribute value, Type type,
                                         Location loc, tarn::SmallVectorImpl<Operation *> *created) {
  ConstantKey key{region, dialect, value, type};
  auto it = constants.find(key);
  if (it != constants.end())
    return it->second->getResult(0);

  Block *entry = &region->front();
  OpBuilder::InsertionGuard guard(rewriter);
  setInsertionPointForConstant(entry);
  Operation *constant = dialect->materializeConstant(rewriter, value, type, loc);
  if (!constant)
    return Value();
  // Anything but one value of the asked type is no constant for this use.
  if (constant->getNumResults() != 1 || constant->getResult(0).getType() != type) {
    if (constant->use_empty())
      rewriter.eraseOp(constant);
    return Value();
  }
  // A dialect may materialize its constants as another dialect's operations
  // (poison, for one). File the constant under its own dialect as well, so
  // that it and an equal constant already in the IR become one.
  Dialect *ownDialect = constant->getDialect();
  if (ownDialect && ownDialect != dialect) {
    ConstantKey ownKey{region, ownDialect, value, type};
    auto known = constants.find(ownKey);
    if (known != constants.end()) {
      rewriter.eraseOp(constant);
      fileConstant(known->second, key);
      return known->second->getResult(0);
    }
    fileConstant(constant, ownKey);
  }
  fileConstant(constant, key);
  if (constant->getBlock() == entry)
    lastLeadingConstant[entry] = constant;
  if (created)
    created->push_back(constant);
  return constant->getResult(0);
}

OperationFolder::OperationFolder(VEXOContext *context, OpBuilder::Listener *listener)
    : impl(std::make_unique<Impl>(context, listener)) {}
OperationFolder::~OperationFolder() = default;

void OperationFolder::setScope(Operation *scopeOp) { impl->scope = scopeOp; }

bool OperationFolder::isKnownConstant(Operation *op) const { return impl->keysOfConstant.count(op) != 0; }

LogicalResult OperationFolder::tryToFold(Operation *op, bool *inPlaceUpdate) {
  if (inPlaceUpdate)
    *inPlaceUpdate = false;
  // An op that is part of a fixed shape is neither replaced nor moved.
  if (isInFixedRegionContents(op))
    return tarn::failure();
  if (op->hasTrait<OpTrait::ConstantLike>()) {
    if (op->getNumOperands() != 0 || op->getNumResults() != 1 || isKnownConstant(op))
      return tarn::failure();
    return tarn::success(insertKnownConstant(op));
  }

  tarn::SmallVector<Attribute, 4> operandConstants;
  // A null operand (left by erasing a definition that was still used):
  // the op does not verify, and no fold hook is written for that.
  for (Value operand : op->getOperands())
    if (!operand)
      return tarn::failure();
  getOperandConstants(op, operandConstants);
  tarn::SmallVector<OpFoldResult, 2> results;
  if (tarn::failed(foldOperation(op, operandConstants, results)))
    return tarn::failure();

  bool inPlace = results.size() == op->getNumResults() || results.empty();
  for (unsigned i = 0, e = unsigned(results.size()); inPlace && i != e; ++i)
    inPlace = results[i].dyn_cast<Value>() == op->getResult(i);
  if (inPlace) {
    if (inPlaceUpdate)
      *inPlaceUpdate = true;
    impl->rewriter.finalizeOpModification(op);
    return tarn::success();
  }
  if (results.size() != op->getNumResults())
    return tarn::failure();

  Region *region = op->getBlock() ? impl->getInsertionRegion(op->getBlock()) : nullptr;
  tarn::SmallVector<Value, 2> replacements;
  tarn::SmallVector<Operation *, 2> created;
  auto dropFold = [&] {
    for (Operation *constant : created) {
      if (!constant->use_empty())
        continue;
      notifyRemoval(constant);
      impl->rewriter.eraseOp(constant);
    }
    return tarn::failure();
  };
  for (unsigned i = 0, e = op->getNumResults(); i != e; ++i) {
    Type type = op->getResult(i).getType();
    if (Value value = results[i].dyn_cast<Value>()) {
      if (value == op->getResult(i) || value.getType() != type)
        return dropFold();
      replacements.push_back(value);
      continue;
    }
    Attribute attr = results[i].dyn_cast<Attribute>();
    Dialect *dialect = op->getDialect();
    if (!attr || !region || !dialect)
      return dropFold();
    Value constant = impl->materialize(region, dialect, attr, type, op->getLoc(), &created);
    if (!constant)
      return dropFold();
    replacements.push_back(constant);
  }
  impl->rewriter.replaceOp(op, replacements);
  return tarn::success();
}

bool OperationFolder::insertKnownConstant(Operation *op, Attribute value) {
  Block *block = op->getBlock();
  if (!block || isKnownConstant(op) || op->getNumResults() != 1)
    return false;
  Region *region = impl->getInsertionRegion(block);
  if (!region)
    return false;
  if (!value)
    value = getConstantValue(op);
  if (!value)
    return false;

  ConstantKey key{region, op->getDialect(), value, op->getResult(0).getType()};
  auto it = impl->constants.find(key);
  if (it != impl->constants.end()) {
    Operation *known = it->second;
    impl->rewriter.replaceOp(op, known->getResults());
    return true;
  }
  impl->fileConstant(op, key);
  impl->placeConstant(op, &region->front());
  return false;
}

void OperationFolder::notifyRemoval(Operation *op) {
  auto it = impl->keysOfConstant.find(op);
  if (it == impl->keysOfConstant.end())
    return;
  for (const ConstantKey &key : it->second) {
    auto known = impl->constants.find(key);
    if (known != impl->constants.end() && known->second == op)
      impl->constants.erase(known);
  }
  impl->keysOfConstant.erase(it);
  // The run of leading constants now ends before `op`.
  if (Block *block = op->getBlock()) {
    auto last = impl->lastLeadingConstant.find(block);
    if (last != impl->lastLeadingConstant.end() && last->second == op) {
      Operation *previous = op->getPrevNode();
      if (previous && isKnownConstant(previous))
        last->second = previous;
      else
        impl->lastLeadingConstant.erase(last);
    }
  }
}

void OperationFolder::clear() {
  impl->constants.clear();
  impl->keysOfConstant.clear();
  impl->lastLeadingConstant.clear();
}

Value OperationFolder::getOrCreateConstant(Block *block, Dialect *dialect, Attribute value, Type type,
                                           Location loc) {
  Region *region = block ? impl->getInsertionRegion(block) : nullptr;
  if (!region || !dialect)
    return Value();
  return impl->materialize(region, dialect, value, type, loc, nullptr);
}
