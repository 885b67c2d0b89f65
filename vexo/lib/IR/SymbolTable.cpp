// Symbol tables, symbol lookups and the symbol checks.
#include "vexo/IR/SymbolTable.h"

#include "vexo/IR/IRMapping.h"
#include "vexo/IR/Verifier.h"

#include "tarn/ErrorHandling.h"

#include <array>
#include <cstdint>
#include <string>

using namespace vexo;

namespace {
// Maps symbol names to the ops that carry them in the first block of a table op, resolves plain
// and nested references, and verifies names and uses. A SymbolTable is a hash map built by one
// pass over that block and kept in step by its own insert and remove; a SymbolTableCollection
// builds such maps on demand, one per op. Static lookups scan the block unless a collection is
// active on this thread, and then use its maps. The symbol table check shares that collection, so
// one build serves both. The IRMapping lookups that must succeed close the file.
Block *getSymbolBlock(Operation *symbolTableOp) {
  // No region and an empty region both give null, which the lookups take as a table without
  // symbols and `insert` as a fatal error.
  if (symbolTableOp->getNumRegions() == 0)
    return nullptr;
  Region &region = symbolTableOp->getRegion(0);
  return region.empty() ? nullptr : &region.front();
}
} // namespace

namespace {
// The tables of the verification running on this thread, if any.
thread_local SymbolTableCollection *activeCollection = nullptr;
} // namespace

SymbolTableCollection *detail::getActiveSymbolTableCollection() { return activeCollection; }
// Scopes nest and must end in reverse order on the thread that made them: with A active, a scope
// for B saves A, and its destructor makes A active again. The collection must outlive its scope,
// as only its address is kept.
detail::ActiveSymbolTableCollectionScope::ActiveSymbolTableCollectionScope(SymbolTableCollection &collection)
    : previous(activeCollection) {
  activeCollection = &collection;
}
detail::ActiveSymbolTableCollectionScope::~ActiveSymbolTableCollectionScope() { activeCollection = previous; }

// Keeps the first op of each name: for ops named a, b, a the map holds the first a, and the third
// op only sets `sawRedefinition`.
SymbolTable::SymbolTable(Operation *symbolTableOp) : symbolTableOp(symbolTableOp) {
  Block *block = getSymbolBlock(symbolTableOp);
  if (!block)
    return;
  detail::SymbolModels models;
  for (Operation &op : *block) {
    detail::SymbolModels::Model *model = models.lookup(op);
    if (StringAttr name = model ? model->getNameAttr(&op) : getSymbolName(&op))
      if (!symbols.try_emplace(name.getValue(), &op).second)
        sawRedefinition = true;
  }
}

Operation *SymbolTable::lookup(tarn::StringRef name) const {
  return symbols.lookup(name);
}

// The returned name may differ from the one the op came with. A rename touches the op's own
// attribute only, so references to it must be made from the result.
StringAttr SymbolTable::insert(Operation *symbol, Block::iterator insertPt) {
  Block *block = getSymbolBlock(symbolTableOp);
  if (!block)
    tarn::report_fatal_error("inserting a symbol into a table without a body");
  if (!symbol->getBlock()) {
    // A default-constructed iterator stands for "no position given": the op then goes before the
    // terminator, which has to stay last, or to the end of a block without one.
    if (insertPt == Block::iterator()) {
      Operation *terminator = block->empty() ? nullptr : block->getTerminator();
      insertPt = terminator ? Block::iterator(terminator, &block->getOperations()) : block->end();
    }
    block->getOperations().insert(insertPt, symbol);
  }
  StringAttr name = getSymbolName(symbol);
  if (!name)
    tarn::report_fatal_error("inserting an op without a symbol name into a symbol table");
  // An op already entered under its name does not clash with itself, so inserting it again keeps
  // the name.
  if (lookup(name) && lookup(name) != symbol) {
    std::string base = name.getValue().str();
    std::string candidate;
    // The counter is a member and carries on from the last clash. From 0, with `f` and `f_0`
    // taken, the loop rejects `f_0`, settles on `f_1` and leaves the counter at 2.
    do {
      candidate = base + "_" + std::to_string(uniquingCounter++);
    } while (lookup(candidate));
    setSymbolName(symbol, candidate);
    name = getSymbolName(symbol);
  }
  symbols[name.getValue()] = symbol;
  return name;
}

void SymbolTable::remove(Operation *symbol) {
  if (StringAttr name = getSymbolName(symbol)) {
    auto it = symbols.find(name.getValue());
    // An op that shares its name with another may not be the one in the map; dropping the entry
    // regardless would hide the other op from lookups.
    if (it != symbols.end() && it->second == symbol)
      symbols.erase(it);
  }
  symbol->remove();
}

// The map entry has to go first, while the name can still be read from the op and before the
// pointer in the map would dangle.
void SymbolTable::erase(Operation *symbol) {
  remove(symbol);
  symbol->erase();
}

// Null both when the attribute is absent and when it is not a string, so callers treat the two
// alike.
StringAttr SymbolTable::getSymbolName(Operation *symbol) {
  return tarn::dyn_cast_or_null<StringAttr>(symbol->getAttr(getSymbolAttrName()));
}
void SymbolTable::setSymbolName(Operation *symbol, StringAttr name) { symbol->setAttr(getSymbolAttrName(), name); }
void SymbolTable::setSymbolName(Operation *symbol, tarn::StringRef name) {
  setSymbolName(symbol, StringAttr::get(symbol->getContext(), name));
}

// The walk starts at `from` itself, so a table op is its own nearest table. Unregistered ops are
// passed over in favour of the next table further out.
Operation *SymbolTable::getNearestSymbolTable(Operation *from) {
  for (Operation *op = from; op; op = op->getParentOp())
    if (op->mightHaveTrait<OpTrait::SymbolTable>() && op->isRegistered())
      return op;
  return nullptr;
}

Operation *SymbolTable::lookupSymbolIn(Operation *symbolTableOp, StringAttr name) {
  return lookupSymbolIn(symbolTableOp, name.getValue());
}

// With a repeated name both paths answer with the first op in block order, since the map also
// keeps the first.
Operation *SymbolTable::lookupSymbolIn(Operation *symbolTableOp, tarn::StringRef name) {
  // A verification in progress does not change the IR, so its shared
  // tables answer in constant time what the scan below answers linearly.
  if (SymbolTableCollection *tables = detail::getActiveSymbolTableCollection())
    return tables->getSymbolTable(symbolTableOp).lookup(name);
  Block *block = getSymbolBlock(symbolTableOp);
  if (!block)
    return nullptr;
  for (Operation &op : *block) {
    StringAttr symbolName = getSymbolName(&op);
    if (symbolName && symbolName.getValue() == name)
      return &op;
  }
  return nullptr;
}

namespace {
// Resolves one component at a time: for a::b::c it finds a in the given table, b inside a, then c
// inside b. `lookupIn` does each step, so the scanning and the cached lookups share this walk.
template <typename LookupFn>
Operation *lookupNested(Operation *symbolTableOp, SymbolRefAttr name, LookupFn lookupIn) {
  Operation *symbol = lookupIn(symbolTableOp, name.getRootReference());
  for (FlatSymbolRefAttr nested : name.getNestedReferences()) {
    // Only a symbol with something nested below it has to be a table; the last one may be any op.
    if (!symbol || !symbol->hasTrait<OpTrait::SymbolTable>())
      return nullptr;
    symbol = lookupIn(symbol, nested.getAttr());
  }
  return symbol;
}
} // namespace

Operation *SymbolTable::lookupSymbolIn(Operation *symbolTableOp, SymbolRefAttr name) {
  return lookupNested(symbolTableOp, name,
                      [](Operation *table, StringAttr symbol) { return lookupSymbolIn(table, symbol); });
}

// Only the nearest table is searched: a miss there is not retried in the tables around it.
Operation *SymbolTable::lookupNearestSymbolFrom(Operation *from, StringAttr symbol) {
  if (!from)
    return nullptr;
  Operation *table = getNearestSymbolTable(from);
  return table ? lookupSymbolIn(table, symbol) : nullptr;
}

Operation *SymbolTable::lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol) {
  if (!from || !symbol)
    return nullptr;
  Operation *table = getNearestSymbolTable(from);
  return table ? lookupSymbolIn(table, symbol) : nullptr;
}

//===----------------------------------------------------------------------===//
// SymbolTableCollection
//===----------------------------------------------------------------------===//

SymbolTable &SymbolTableCollection::getSymbolTable(Operation *op) {
  // The map is built at the first request and not rebuilt if the block changes later, so a change
  // must go through the returned table to be seen.
  auto &slot = tables[op];
  if (!slot)
    slot = std::make_unique<SymbolTable>(op);
  // The table has its own heap allocation, so this reference stays good when `tables` grows.
  return *slot;
}

Operation *SymbolTableCollection::lookupSymbolIn(Operation *symbolTableOp, StringAttr symbol) {
  return getSymbolTable(symbolTableOp).lookup(symbol);
}

Operation *SymbolTableCollection::lookupSymbolIn(Operation *symbolTableOp, SymbolRefAttr name) {
  return lookupNested(symbolTableOp, name,
                      [this](Operation *table, StringAttr symbol) { return lookupSymbolIn(table, symbol); });
}

Operation *SymbolTableCollection::lookupNearestSymbolFrom(Operation *from, StringAttr symbol) {
  if (!from)
    return nullptr;
  Operation *table = SymbolTable::getNearestSymbolTable(from);
  return table ? lookupSymbolIn(table, symbol) : nullptr;
}

Operation *SymbolTableCollection::lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol) {
  if (!from || !symbol)
    return nullptr;
  Operation *table = SymbolTable::getNearestSymbolTable(from);
  return table ? lookupSymbolIn(table, symbol) : nullptr;
}

//===----------------------------------------------------------------------===//
// Checks
//===----------------------------------------------------------------------===//

namespace {
using detail::SymbolUserModels;

// Runs `verifySymbolUses` on the ops under `region`, not entering nested
// symbol tables (their own check covers them).
tarn::LogicalResult verifySymbolUsesIn(Region &region, SymbolTableCollection &collection, SymbolUserModels &models) {
  for (Block &block : region)
    for (Operation &op : block) {
      if (SymbolUserModels::Model *model = models.lookup(op))
        if (tarn::failed(model->verifySymbolUses(&op, collection)))
          return tarn::failure();
      // A nested table op has had its own uses checked just above; only its body is skipped.
      if (op.getNumRegions() == 0 || op.hasTrait<OpTrait::SymbolTable>())
        continue;
      for (Region &nested : op.getRegions())
        if (tarn::failed(verifySymbolUsesIn(nested, collection, models)))
          return tarn::failure();
    }
  return tarn::success();
}

// Reports the first symbol of `block` whose name an earlier one has.
[[gnu::noinline, gnu::cold]] tarn::LogicalResult verifyUniqueSymbolNames(Block &block) {
  tarn::DenseMap<tarn::StringRef, Operation *> seen;
  for (Operation &nested : block) {
    StringAttr name = SymbolTable::getSymbolName(&nested);
    if (!name)
      continue;
    // A failed insertion leaves the earlier op in the entry, which supplies the location for the
    // note.
    auto [it, inserted] = seen.try_emplace(name.getValue(), &nested);
    if (!inserted) {
      InFlightDiagnostic diag = nested.emitError() << "redefinition of symbol named '" << name.getValue() << "'";
      diag.attachNote(it->second->getLoc()) << "see existing symbol definition here";
      return tarn::failure();
    }
  }
  return tarn::success();
}
} // namespace

tarn::LogicalResult detail::verifySymbolTable(Operation *op) {
  // The shape is checked first because the steps below look at the front block alone.
  if (op->getNumRegions() != 1)
    return op->emitOpError() << "Operations with a 'SymbolTable' must have exactly one region";
  Region &region = op->getRegion(0);
  if (!region.empty() && !region.hasOneBlock())
    return op->emitOpError() << "Operations with a 'SymbolTable' must have exactly one block";
  if (region.empty())
    return tarn::success();
  // The verification's shared table of `op`, built once for its lookups
  // and this check alike, says whether a name repeats; the scan then finds
  // the first symbol that repeats one.
  SymbolTableCollection localCollection;
  // Outside a running verification the local collection serves, and its tables last for this call
  // only.
  SymbolTableCollection &tables = getActiveSymbolTableCollectionOr(localCollection);
  if (tables.getSymbolTable(op).mayHaveRedefinitions() && tarn::failed(verifyUniqueSymbolNames(region.front())))
    return tarn::failure();
  SymbolUserModels models;
  // The verifier's walk has usually met the symbol users already.
  if (const VerifierWalkFacts *facts = getActiveVerifierWalkFacts())
    if (const std::vector<Operation *> *users = facts->getSymbolUsers(op)) {
      // The recorded users must all have a model, as the result of the lookup is used without a
      // null test.
      for (Operation *user : *users)
        if (tarn::failed(models.lookup(*user)->verifySymbolUses(user, tables)))
          return tarn::failure();
      return tarn::success();
    }
  return verifySymbolUsesIn(region, tables, models);
}

tarn::LogicalResult detail::verifySymbol(Operation *op, StringAttr name, bool isOptional) {
  // This comes before the test for results, so an op whose optional name is absent may have
  // results.
  if (isOptional && !name)
    return tarn::success();
  if (op->getNumResults() != 0)
    return op->emitOpError() << "symbols must not have results";
  if (!name)
    return op->emitOpError() << "requires string attribute '" << SymbolTable::getSymbolAttrName() << "'";
  Operation *parent = op->getParentOp();
  // A detached op passes, and so does one under an unregistered parent, whose traits are not
  // known.
  if (parent && parent->isRegistered() && !parent->hasTrait<OpTrait::SymbolTable>())
    return op->emitOpError() << "symbol's parent must have the SymbolTable trait";
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// IRMapping
//===----------------------------------------------------------------------===//

Value IRMapping::lookup(Value from) const {
  // For callers that rely on a complete mapping: a miss ends the process here, where
  // `lookupOrNull` reports it as null.
  Value to = lookupOrNull(from);
  if (!to)
    tarn::report_fatal_error("a value missing from the IR mapping");
  return to;
}
Block *IRMapping::lookup(Block *from) const {
  Block *to = lookupOrNull(from);
  if (!to)
    tarn::report_fatal_error("a block missing from the IR mapping");
  return to;
}
