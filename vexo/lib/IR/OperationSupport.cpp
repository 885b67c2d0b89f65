// Op names, attribute lists, states and the operand and result ranges.
#include "vexo/IR/OperationSupport.h"

#include "VEXOContextImpl.h"

#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"

#include "tarn/ErrorHandling.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <cstring>
#include <numeric>

using namespace vexo;

namespace {
// The TypeID that every unregistered name shares.
struct UnregisteredOpMarker {};

// Unregistered ops keep their properties as one attribute.
void initAttrProperties(OperationName, void *storage, const void *init) {
  // Placement new, because the storage is raw memory with no Attribute in it yet. A null `init`
  // leaves a null Attribute, which reads as "no properties".
  new (storage) Attribute(init ? *static_cast<const Attribute *>(init) : Attribute());
}
// Nothing is destroyed here, and the storage itself is not freed: that stays with whoever
// allocated it, as `releaseProperties` does for an operation state.
void deleteAttrProperties(void *) {}
void populateNothing(OperationName, void *) {}
// Plain assignment, so `dst` must already hold a constructed Attribute; `initAttrProperties` has
// to run on fresh storage first.
void copyAttrProperties(void *dst, const void *src) {
  *static_cast<Attribute *>(dst) = *static_cast<const Attribute *>(src);
}
bool compareAttrProperties(const void *lhs, const void *rhs) {
  return *static_cast<const Attribute *>(lhs) == *static_cast<const Attribute *>(rhs);
}
// Hashes the same attribute that `compareAttrProperties` compares, so properties that compare
// equal also hash equal.
tarn::hash_code hashAttrProperties(const void *storage) { return hash_value(*static_cast<const Attribute *>(storage)); }
// Takes whatever attribute it is given, null included, and cannot fail, so the error callback goes
// unused.
tarn::LogicalResult setAttrPropertiesFromAttr(OperationName, void *storage, Attribute attr, EmitErrorFn) {
  *static_cast<Attribute *>(storage) = attr;
  return tarn::success();
}
Attribute getAttrPropertiesAsAttr(Operation *op) { return *static_cast<Attribute *>(op->getPropertiesData()); }
// Nullopt says that the name is not an inherent attribute at all, while an optional holding a null
// Attribute would say that it is one but unset. `propertiesHold` tests for both.
std::optional<Attribute> getNoInherentAttr(Operation *, tarn::StringRef) { return std::nullopt; }
std::optional<Attribute> getNoInherentAttrOfProperties(VEXOContext *, const void *, tarn::StringRef) {
  return std::nullopt;
}
void setNoInherentAttr(Operation *, StringAttr, Attribute) {}
void populateNoInherentAttrs(Operation *, NamedAttrList &) {}
tarn::LogicalResult verifyNoInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) { return tarn::success(); }

// The functions in this table cast the properties storage to a single Attribute, which has to
// agree with the size, alignment and TypeID that the OperationName constructor sets. `foldHook` is
// not given here, and `OperationName::foldHook` tests for its absence.
constexpr OperationName::Hooks kUnregisteredHooks = {
    .initProperties = initAttrProperties,
    .deleteProperties = deleteAttrProperties,
    .populateDefaultProperties = populateNothing,
    .copyProperties = copyAttrProperties,
    .compareProperties = compareAttrProperties,
    .hashProperties = hashAttrProperties,
    .setPropertiesFromAttr = setAttrPropertiesFromAttr,
    .getPropertiesAsAttr = getAttrPropertiesAsAttr,
    .getInherentAttr = getNoInherentAttr,
    .getInherentAttrOfProperties = getNoInherentAttrOfProperties,
    .setInherentAttr = setNoInherentAttr,
    .populateInherentAttrs = populateNoInherentAttrs,
    .verifyInherentAttrs = verifyNoInherentAttrs,
};
} // namespace

// A mismatch ends the process instead of returning an error: reading the bytes as another struct
// would be undefined behaviour.
void PropertyRef::checkTypeID(TypeID expected) const {
  if (expected != typeID)
    tarn::report_fatal_error("properties accessed as a struct of another type");
}

//===----------------------------------------------------------------------===//
// Ops registered on first use
//===----------------------------------------------------------------------===//

namespace {
using LazyOperations = detail::VEXOContextImpl::LazyOperations;
using LazyEntry = RegisteredOperationName::LazyEntry;

// Where a lazy table holds `name` with its class not registered yet: the
// table's index and the row's. Runs under the uniquer's lock.
std::optional<std::pair<size_t, size_t>> findLazyEntry(detail::VEXOContextImpl &state, tarn::StringRef name) {
  // Tables are tried in the order they were added. The first and last names bound what a table can
  // hold, so a table with another name range costs two comparisons and no search. Reading
  // `front()` and `back()` relies on tables not being empty, which `insertLazily` ensures by
  // returning early.
  for (size_t t = 0; t < state.lazyOperations.size(); ++t) {
    const LazyOperations &table = state.lazyOperations[t];
    if (table.remaining == 0 || name < table.entries.front().name || table.entries.back().name < name)
      continue;
    // A binary search, so the rows must be sorted by name in the order `StringRef` compares them;
    // an unsorted table would make some of its ops impossible to find.
    const LazyEntry *row = std::lower_bound(table.entries.begin(), table.entries.end(), name,
                                            [](const LazyEntry &entry, tarn::StringRef key) { return entry.name < key; });
    // `lower_bound` gives the first name not less than the key, hence the equality test. A row
    // already registered does not count as found, which is also how a registration in progress
    // avoids finding itself.
    if (row != table.entries.end() && row->name == name && !table.registered[size_t(row - table.entries.begin())])
      return std::pair(t, size_t(row - table.entries.begin()));
  }
  return std::nullopt;
}

// Registers the class of row `row` of table `table`. Runs under the
// uniquer's lock (which is recursive: the registration takes it again).
void registerLazyEntry(detail::VEXOContextImpl &state, size_t table, size_t row) {
  LazyOperations &lazy = state.lazyOperations[table];
  // Marked first, so that the registration is not taken for a second one.
  lazy.registered[row] = true;
  // Kept equal to the number of false flags in `registered`; at zero, searches skip the whole
  // table.
  --lazy.remaining;
  // Copied out of the table, because `entry.name` is still read after the insertion below.
  LazyEntry entry = lazy.entries[row];
  // The registration may load another dialect, which may add a table: no
  // reference into the tables is kept across it.
  entry.insert(*lazy.dialect);
  // The row's name and the name its class registers itself under come from different places. If
  // they differ, the row would count as done while its name stayed unknown, so this stops at once.
  auto it = state.opNames.find(entry.name);
  if (it == state.opNames.end() || !it->second->isRegistered)
    tarn::report_fatal_error("operation '" + entry.name + "' of a table of lazily registered operations "
                             "registered under another name");
}

// Registers the op `name` when a lazy table holds it; whether it did.
bool registerLazily(detail::VEXOContextImpl &state, tarn::StringRef name) {
  // Must run under the uniquer's lock. When it returns true, `opNames` has changed, so callers
  // repeat their lookup instead of keeping the old iterator.
  if (state.lazyOperations.empty())
    return false;
  std::optional<std::pair<size_t, size_t>> found = findLazyEntry(state, name);
  if (!found)
    return false;
  registerLazyEntry(state, found->first, found->second);
  return true;
}
} // namespace

//===----------------------------------------------------------------------===//
// OperationName
//===----------------------------------------------------------------------===//

namespace {
// A per-thread cache of recent name lookups, without lock or hashing.
// Generated `create` functions name their op by the same literal each time,
// so the text's address picks the slot; a hit compares the bytes with the
// interned name, so any text is safe.
struct NameCacheEntry {
  // Null in a slot not used yet. It cannot equal a real context, so an unused slot does not match,
  // even for an empty name.
  VEXOContext *context = nullptr;
  // Compared along with the context's address, so an entry filled under one generation is not used
  // under another, even when the address is the same.
  uint64_t generation = 0;
  // Points at the interned name and not at the text that was looked up, whose storage may be gone
  // by the next lookup.
  const char *data = nullptr;
  size_t size = 0;
  OperationName::Impl *impl = nullptr;
};
constexpr size_t kNameCacheSize = 64;
thread_local NameCacheEntry nameCache[kNameCacheSize];

// Drops the low three address bits and takes the rest modulo 64: address 0x1008 gives 513 and so
// slot 1. Addresses 512 bytes apart share a slot, where the later lookup replaces the earlier one;
// that costs a locked lookup next time, not a wrong answer.
NameCacheEntry &getNameCacheSlot(tarn::StringRef name) {
  return nameCache[(reinterpret_cast<uintptr_t>(name.data()) >> 3) % kNameCacheSize];
}
} // namespace

// Tries three sources in turn: this thread's cache, the context's table of names (registering a
// lazy op if one matches), and finally a new unregistered description. `impl` is thus set on each
// path, and an unknown name is not an error here, unlike in `RegisteredOperationName::lookup`.
OperationName::OperationName(tarn::StringRef name, VEXOContext *context) {
  detail::VEXOContextImpl &state = context->getImpl();
  NameCacheEntry &slot = getNameCacheSlot(name);
  // The sizes are compared before the bytes, so `memcmp` stays within both texts. An empty name
  // skips it because its data pointer may be null, which `memcmp` does not allow even for zero
  // bytes.
  if (slot.context == context && slot.generation == state.generation && slot.size == name.size() &&
      (name.empty() || std::memcmp(slot.data, name.data(), name.size()) == 0)) {
    impl = slot.impl;
    return;
  }
  // The search and the creation share one locked section, so two threads asking for the same new
  // name get the same description.
  state.uniquer.runLocked([&] {
    auto it = state.opNames.find(name);
    // The name is looked up again after a lazy registration, since `it` still holds the end
    // position from before the insertion.
    if (it == state.opNames.end() && registerLazily(state, name))
      it = state.opNames.find(name);
    if (it != state.opNames.end()) {
      impl = it->second;
      return;
    }
    Impl *info = state.makeOpName();
    info->name = StringAttr::get(context, name);
    info->context = context;
    info->typeID = TypeID::get<UnregisteredOpMarker>();
    // These three fields describe one Attribute, the layout that `kUnregisteredHooks` assumes;
    // change them and the hooks together.
    info->propertiesTypeID = TypeID::get<Attribute>();
    info->propertiesSize = sizeof(Attribute);
    info->propertiesAlign = alignof(Attribute);
    info->hooks = &kUnregisteredHooks;
    // The prefix's dialect when it is loaded; loading it later fills it in.
    auto dialect = state.dialectsByName.find(std::string_view(name.split('.').first));
    // Without a dot, `split` returns the whole name, so an op called `foo` would be given to a
    // dialect `foo`. Requiring the dot leaves such a name without a dialect here, while `foo.bar`
    // finds it.
    if (name.contains('.') && dialect != state.dialectsByName.end())
      info->dialect = dialect->second;
    impl = info;
    // The key is a view of the interned text. Keying by `name` would leave the map pointing into
    // the caller's buffer.
    tarn::StringRef key = impl->name.getValue();
    state.opNames[key] = impl;
  });
  // The cached bytes are the interned name's, which live with the context.
  slot = NameCacheEntry{context, state.generation, impl->name.getValue().data(), name.size(), impl};
}

// A registered op asks its dialect. Otherwise the text before the first dot is returned, which is
// the whole name when there is no dot, and no dialect of that namespace need be loaded.
tarn::StringRef OperationName::getDialectNamespace() const {
  if (impl->isRegistered)
    return impl->dialect->getNamespace();
  return getStringRef().split('.').first;
}

Dialect *OperationName::getDialect() const { return impl->dialect; }

tarn::LogicalResult OperationName::foldHook(Operation *op, tarn::ArrayRef<Attribute> operands,
                                            tarn::SmallVectorImpl<OpFoldResult> &results) const {
  // No hook gives the same result as a hook that could not fold, so callers need no separate test.
  if (!impl->hooks->foldHook)
    return tarn::failure();
  return impl->hooks->foldHook(op, operands, results);
}

void OperationName::print(tarn::raw_ostream &os) const { os << getStringRef(); }
void OperationName::dump() const { print(tarn::errs()); }
tarn::raw_ostream &vexo::operator<<(tarn::raw_ostream &os, OperationName name) {
  name.print(os);
  return os;
}

// Fills in the description first and publishes it under the lock at the end. `info` must arrive
// with its TypeID and hooks set; the name, context, dialect, registered flag and attribute names
// are set here.
void RegisteredOperationName::insert(Impl &&info, tarn::StringRef name, tarn::ArrayRef<tarn::StringRef> attributeNames,
                                     Dialect &dialect) {
  VEXOContext *context = dialect.getContext();
  detail::VEXOContextImpl &state = context->getImpl();
  info.name = StringAttr::get(context, name);
  info.context = context;
  info.dialect = &dialect;
  info.isRegistered = true;
  // The interned attribute names live in the context's arena, with the
  // names themselves.
  if (!attributeNames.empty()) {
    // The arena returns raw memory, so the elements are constructed in place below. The array is
    // not freed one by one; it goes with the arena.
    auto *names = static_cast<StringAttr *>(context->getAttributeUniquer().getAllocator().allocate(
        sizeof(StringAttr) * attributeNames.size(), alignof(StringAttr)));
    for (size_t i = 0; i < attributeNames.size(); ++i)
      ::new (static_cast<void *>(names + i)) StringAttr(StringAttr::get(context, attributeNames[i]));
    info.attributeNames = tarn::ArrayRef<StringAttr>(names, attributeNames.size());
  }
  state.uniquer.runLocked([&] {
    // One lookup finds an earlier description or makes the entry, keyed by
    // the interned text, which lives as long as the context.
    auto [it, inserted] = state.opNames.try_emplace(info.name.getValue(), nullptr);
    // A newly made entry maps to null until `it->second` is set further down. Both happen inside
    // this locked section, so other lookups under the lock do not meet the null.
    Impl *target = nullptr;
    if (!inserted) {
      if (it->second->isRegistered)
        tarn::report_fatal_error("operation '" + name + "' registered twice");
      // Upgrade the unregistered description in place: handles made from it
      // stay valid.
      target = it->second;
    } else {
      // A class registered in the ordinary way under a name that a lazy
      // table holds is registered twice, as it would be had the table's
      // classes been registered one by one.
      if (!state.lazyOperations.empty() && findLazyEntry(state, info.name.getValue()))
        tarn::report_fatal_error("operation '" + name + "' registered twice");
      target = state.makeOpName();
      it->second = target;
    }
    *target = std::move(info);
    // The TypeID is read from `target` because `info` has just been moved from. Unregistered names
    // are not entered by their TypeID, as they all share one.
    state.registeredOpsByTypeID[target->typeID.getAsOpaquePointer()] = target;
  });
}

void detail::registerAllLazyOperations(VEXOContextImpl &state) {
  state.uniquer.runLocked([&] {
    // Sizes, flags and counts are read afresh at each step, by index. A registration may load a
    // dialect that adds a table, which can move the vector's elements, and may also register rows
    // that this loop has not reached. Tables added meanwhile are visited too.
    for (size_t t = 0; t < state.lazyOperations.size(); ++t)
      for (size_t row = 0; state.lazyOperations[t].remaining != 0 && row < state.lazyOperations[t].entries.size();
           ++row)
        if (!state.lazyOperations[t].registered[row])
          registerLazyEntry(state, t, row);
  });
}

// `entries` must be sorted by name, as `findLazyEntry` searches them by halving. Apart from names
// that were already in use, no class is registered here; each waits for a lookup.
void RegisteredOperationName::insertLazily(tarn::ArrayRef<LazyEntry> entries, Dialect &dialect) {
  if (entries.empty())
    return;
  detail::VEXOContextImpl &state = dialect.getContext()->getImpl();
  state.uniquer.runLocked([&] {
    // `make_unique` zeroes the flags, so all rows start unregistered and `remaining` starts at the
    // number of rows.
    state.lazyOperations.push_back({&dialect, entries, std::make_unique<bool[]>(entries.size()), entries.size()});
    // A name made unregistered before the dialect loaded is registered now,
    // in place, as registering the classes one by one would have done: ops
    // that already hold it see it registered.
    std::vector<tarn::StringRef> madeBefore;
    // Collected before any is registered, because a registration can make new names and so change
    // the storage being walked.
    for (OperationName::Impl *opName : state.opNameStorage)
      if (!opName->isRegistered)
        madeBefore.push_back(opName->name.getValue());
    // A name that no table holds stays unregistered, and one registered meanwhile by an earlier
    // step is not found again, so the result can be ignored.
    for (tarn::StringRef name : madeBefore)
      registerLazily(state, name);
  });
}

// Unlike the OperationName constructor, this makes no description for an unknown name, and it
// returns nullopt for one that is known but unregistered.
std::optional<RegisteredOperationName> RegisteredOperationName::lookup(tarn::StringRef name, VEXOContext *context) {
  detail::VEXOContextImpl &state = context->getImpl();
  std::optional<RegisteredOperationName> result;
  state.uniquer.runLocked([&] {
    auto it = state.opNames.find(name);
    if (it == state.opNames.end() && registerLazily(state, name))
      it = state.opNames.find(name);
    if (it != state.opNames.end() && it->second->isRegistered)
      result = RegisteredOperationName(it->second);
  });
  return result;
}

std::optional<RegisteredOperationName> RegisteredOperationName::lookup(TypeID typeID, VEXOContext *context) {
  detail::VEXOContextImpl &state = context->getImpl();
  std::optional<RegisteredOperationName> result;
  // Set by `find` under the lock, so that the decision below does not read the tables without it.
  bool lazyLeft = false;
  auto find = [&] {
    auto it = state.registeredOpsByTypeID.find(typeID.getAsOpaquePointer());
    if (it != state.registeredOpsByTypeID.end())
      result = RegisteredOperationName(it->second);
    for (const detail::VEXOContextImpl::LazyOperations &table : state.lazyOperations)
      lazyLeft = lazyLeft || table.remaining != 0;
  };
  state.uniquer.runLocked(find);
  // A lazy table is not indexed by TypeID: a miss registers all it holds.
  if (!result && lazyLeft) {
    // A costly path, since it registers the remaining ops of all tables to find one class. It
    // happens at most once per call, and later misses are cheap again until another table is
    // added.
    detail::registerAllLazyOperations(state);
    state.uniquer.runLocked(find);
  }
  return result;
}

//===----------------------------------------------------------------------===//
// NamedAttrList
//===----------------------------------------------------------------------===//

void NamedAttrList::append(tarn::StringRef name, Attribute value) {
  // Adds without looking for an existing entry, so duplicates are possible; `set` replaces
  // instead. The context that interns the name comes from `value`, which therefore has to be a
  // real attribute.
  attrs.push_back(NamedAttribute(StringAttr::get(value.getContext(), name), value));
}

// A linear search that compares interned handles; the overload below compares text and so needs no
// interning. With duplicates the first one wins. A null result can mean a missing name or a null
// value, which `getNamed` tells apart.
Attribute NamedAttrList::get(StringAttr name) const {
  for (const NamedAttribute &attr : attrs)
    if (attr.getName() == name)
      return attr.getValue();
  return Attribute();
}
Attribute NamedAttrList::get(tarn::StringRef name) const {
  for (const NamedAttribute &attr : attrs)
    if (attr.getName().getValue() == name)
      return attr.getValue();
  return Attribute();
}
std::optional<NamedAttribute> NamedAttrList::getNamed(tarn::StringRef name) const {
  for (const NamedAttribute &attr : attrs)
    if (attr.getName().getValue() == name)
      return attr;
  return std::nullopt;
}
std::optional<NamedAttribute> NamedAttrList::getNamed(StringAttr name) const {
  for (const NamedAttribute &attr : attrs)
    if (attr.getName() == name)
      return attr;
  return std::nullopt;
}

// Returns the replaced value, or null when the name was added. Just the first match changes, and a
// null `value` is stored, not treated as an erasure.
Attribute NamedAttrList::set(StringAttr name, Attribute value) {
  for (NamedAttribute &attr : attrs)
    if (attr.getName() == name) {
      Attribute old = attr.getValue();
      attr.setValue(value);
      return old;
    }
  attrs.push_back(NamedAttribute(name, value));
  return Attribute();
}
Attribute NamedAttrList::set(tarn::StringRef name, Attribute value) {
  for (NamedAttribute &attr : attrs)
    if (attr.getName().getValue() == name) {
      Attribute old = attr.getValue();
      attr.setValue(value);
      return old;
    }
  // The context is taken from the value here, so adding a new name by text needs a non-null
  // attribute, while the StringAttr overload does not.
  append(name, value);
  return Attribute();
}

Attribute NamedAttrList::erase(StringAttr name) { return erase(name.getValue()); }
// Removes all entries of that name, moving the others down in place and keeping their order.
// Erasing `a` from [a=1, b=2, a=3] moves `b` to the front, cuts the list to one entry and returns
// 1.
Attribute NamedAttrList::erase(tarn::StringRef name) {
  Attribute first;
  auto *out = attrs.begin();
  for (NamedAttribute &attr : attrs) {
    if (attr.getName().getValue() == name) {
      // Later duplicates are dropped without replacing the value to be returned.
      if (!first)
        first = attr.getValue();
      continue;
    }
    *out++ = attr;
  }
  attrs.resize(size_t(out - attrs.begin()));
  return first;
}

std::optional<NamedAttribute> NamedAttrList::findDuplicate() const {
  // Works on a copy, so the order of this list does not change.
  tarn::SmallVector<NamedAttribute, 8> sorted(attrs.begin(), attrs.end());
  return DictionaryAttr::findDuplicate(sorted, false);
}

DictionaryAttr NamedAttrList::getDictionary(VEXOContext *context) const { return DictionaryAttr::get(context, attrs); }

//===----------------------------------------------------------------------===//
// Ranges
//===----------------------------------------------------------------------===//

unsigned OperandRange::getBeginOperandIndex() const {
  // An empty range has no first operand to ask, so its answer is 0 wherever it was taken from; do
  // not use that as a position.
  return count ? operands->getOperandNumber() : 0;
}

bool ResultRange::use_empty() const {
  for (size_t i = 0; i < count; ++i)
    if (!(*this)[i].use_empty())
      return false;
  return true;
}
bool ResultRange::hasOneUse() const {
  size_t uses = 0;
  for (size_t i = 0; i < count; ++i)
    for (OpOperand &use : (*this)[i].getUses()) {
      (void)use;
      // Uses are summed over all results, and the count stops at the second. Two results used once
      // each make 2, so the answer is false.
      if (++uses > 1)
        return false;
    }
  return uses == 1;
}
// Duplicates are kept: an op that uses two of these results is listed for each of them.
std::vector<Operation *> ResultRange::getUsers() const {
  std::vector<Operation *> users;
  for (size_t i = 0; i < count; ++i)
    for (Operation *user : (*this)[i].getUsers())
      users.push_back(user);
  return users;
}
void ResultRange::replaceAllUsesWith(ValueRange values) const {
  // Checked before any use is changed, so a mismatch does not leave half of the results replaced.
  // Values pair with results by position.
  if (values.size() != count)
    tarn::report_fatal_error("replacing results with a different number of values");
  for (size_t i = 0; i < count; ++i)
    (*this)[i].replaceAllUsesWith(values[i]);
}
void ResultRange::replaceAllUsesWith(Operation *op) const { replaceAllUsesWith(ValueRange(op->getResults())); }
void ResultRange::replaceUsesWithIf(ValueRange values, tarn::function_ref<bool(OpOperand &)> shouldReplace) const {
  if (values.size() != count)
    tarn::report_fatal_error("replacing results with a different number of values");
  for (size_t i = 0; i < count; ++i)
    (*this)[i].replaceUsesWithIf(values[i], shouldReplace);
}

RegionRange::RegionRange(tarn::MutableArrayRef<Region> regions)
    : base(regions.data()), count(regions.size()), kind(Kind::Inline) {}
RegionRange::RegionRange(Region *regions, size_t count) : base(regions), count(count), kind(Kind::Inline) {}
RegionRange::RegionRange(tarn::ArrayRef<std::unique_ptr<Region>> regions)
    : base(regions.data()), count(regions.size()), kind(Kind::Owned) {}
RegionRange::RegionRange(tarn::ArrayRef<Region *> regions)
    : base(regions.data()), count(regions.size()), kind(Kind::Pointers) {}
// `base` has lost its type, and `kind`, set by the constructor, says what to cast it back to. The
// index is not checked against `count`.
Region *RegionRange::operator[](size_t i) const {
  switch (kind) {
  case Kind::Inline:
    // Here the regions themselves lie side by side, so the step is a whole Region; the other two
    // cases step over pointers.
    return const_cast<Region *>(static_cast<const Region *>(base)) + i;
  case Kind::Owned:
    return static_cast<const std::unique_ptr<Region> *>(base)[i].get();
  case Kind::Pointers:
    return static_cast<Region *const *>(base)[i];
  }
  return nullptr;
}

//===----------------------------------------------------------------------===//
// MutableOperandRange
//===----------------------------------------------------------------------===//

MutableOperandRange::MutableOperandRange(Operation *owner, unsigned start, unsigned length,
                                         tarn::ArrayRef<OperandSegment> operandSegments)
    : owner(owner), start(start), length(length), operandSegments(operandSegments.begin(), operandSegments.end()) {}
MutableOperandRange::MutableOperandRange(Operation *owner) : MutableOperandRange(owner, 0, owner->getNumOperands()) {}
MutableOperandRange::MutableOperandRange(OpOperand &operand)
    : MutableOperandRange(operand.getOwner(), operand.getOperandNumber(), 1) {}

// `subStart` counts from the start of this range: slicing (1, 2) from a range starting at operand
// 2 gives operands 3 and 4. The segments already held are kept and the new one is added, so a
// later change of length updates each enclosing group as well.
MutableOperandRange MutableOperandRange::slice(unsigned subStart, unsigned subLen,
                                               std::optional<OperandSegment> segment) const {
  MutableOperandRange result = *this;
  result.start += subStart;
  result.length = subLen;
  if (segment)
    result.operandSegments.push_back(*segment);
  return result;
}

void MutableOperandRange::append(ValueRange values) {
  if (values.empty())
    return;
  // Inserts right behind the range's last operand, which also works for an empty range. The length
  // is updated afterwards, since `start + length` must still be the old end here.
  owner->insertOperands(start + length, values);
  updateLength(length + unsigned(values.size()));
}

void MutableOperandRange::assign(ValueRange values) {
  owner->setOperands(start, length, values);
  // With an equal count the segment sizes are still right, and building new size attributes is
  // avoided.
  if (length != values.size())
    updateLength(unsigned(values.size()));
}

void MutableOperandRange::assign(Value value) {
  // Replacing one operand by one changes no sizes, so it needs neither a range nor an update of
  // the segments.
  if (length == 1) {
    owner->setOperand(start, value);
    return;
  }
  owner->setOperands(start, length, ValueRange(value));
  updateLength(1);
}

void MutableOperandRange::erase(unsigned subStart, unsigned subLen) {
  // `subStart` is relative to the range. The check keeps the erasure from reaching operands of the
  // next group, whose recorded size would then be wrong.
  if (subStart + subLen > length)
    tarn::report_fatal_error("erasing operands past the end of a range");
  if (subLen == 0)
    return;
  owner->eraseOperands(start + subStart, subLen);
  updateLength(length - subLen);
}

void MutableOperandRange::clear() {
  if (length == 0)
    return;
  owner->eraseOperands(start, length);
  updateLength(0);
}

MutableOperandRange::operator OperandRange() const { return owner->getOperands().slice(start, length); }

OpOperand &MutableOperandRange::operator[](unsigned index) const { return owner->getOpOperand(start + index); }
OpOperand *MutableOperandRange::begin() const { return owner->getOpOperands().data() + start; }
OpOperand *MutableOperandRange::end() const { return begin() + length; }

// Each change of the operand count in this class ends here, so that the op's segment sizes keep
// matching its operands. With sizes [1, 2, 3], segment index 1 and a length going from 2 to 4,
// `diff` is 2 and the op gets [1, 4, 3]. The difference is signed because ranges also shrink.
void MutableOperandRange::updateLength(unsigned newLength) {
  int32_t diff = int32_t(newLength) - int32_t(length);
  length = newLength;
  for (OperandSegment &segment : operandSegments) {
    auto sizes = tarn::cast<DenseI32ArrayAttr>(segment.sizes.getValue());
    tarn::SmallVector<int32_t, 8> newSizes(sizes.asArrayRef().begin(), sizes.asArrayRef().end());
    newSizes[segment.index] += diff;
    DenseI32ArrayAttr newAttr = DenseI32ArrayAttr::get(owner->getContext(), newSizes);
    // The segment keeps the new sizes as well, so the next change through this range starts from
    // them.
    segment.sizes.setValue(newAttr);
    owner->setAttr(segment.sizes.getName(), newAttr);
  }
}

MutableOperandRangeRange::MutableOperandRangeRange(const MutableOperandRange &operands,
                                                   NamedAttribute operandSegmentAttr)
    : operands(operands), operandSegmentAttr(operandSegmentAttr) {}

// The number of groups, not of operands; changing a group's length does not alter it.
size_t MutableOperandRangeRange::size() const {
  return tarn::cast<DenseI32ArrayAttr>(operandSegmentAttr.getValue()).size();
}

// The sizes as the op holds them now, since a range handed out earlier may
// have changed them; else those the range of ranges was made with.
static DenseI32ArrayAttr getCurrentSizes(Operation *owner, NamedAttribute sizes) {
  // The stored sizes are the fallback when the op has no such attribute or holds one of another
  // kind.
  auto current = tarn::dyn_cast_or_null<DenseI32ArrayAttr>(owner->getAttr(sizes.getName()));
  return current ? current : tarn::cast<DenseI32ArrayAttr>(sizes.getValue());
}

// A group starts where the sizes before it add up to: with [1, 2, 3], index 2 starts at 3 and
// holds 3 operands. That offset is relative to `operands`, and `slice` adds the range's own start.
// `index` must be below `size()`.
MutableOperandRange MutableOperandRangeRange::operator[](size_t index) const {
  DenseI32ArrayAttr sizesAttr = getCurrentSizes(operands.getOwner(), operandSegmentAttr);
  tarn::ArrayRef<int32_t> sizes = sizesAttr.asArrayRef();
  unsigned start = 0;
  for (size_t i = 0; i < index; ++i)
    start += unsigned(sizes[i]);
  // Pairs the attribute's name with the current sizes, so that a change through the new range
  // builds on those and not on the ones first stored.
  NamedAttribute current(operandSegmentAttr.getName(), sizesAttr);
  return operands.slice(start, unsigned(sizes[index]), OperandSegment{unsigned(index), current});
}

tarn::SmallVector<MutableOperandRange, 2> MutableOperandRangeRange::getRanges() const {
  DenseI32ArrayAttr sizesAttr = getCurrentSizes(operands.getOwner(), operandSegmentAttr);
  NamedAttribute current(operandSegmentAttr.getName(), sizesAttr);
  tarn::SmallVector<MutableOperandRange, 2> ranges;
  // One pass with a running start, where calling `operator[]` for each group would add up the
  // sizes again each time. For [1, 2, 3] the starts are 0, 1 and 3.
  unsigned start = 0, index = 0;
  for (int32_t size : sizesAttr.asArrayRef()) {
    ranges.push_back(operands.slice(start, unsigned(size), OperandSegment{index++, current}));
    start += unsigned(size);
  }
  return ranges;
}

std::vector<OperandRange> MutableOperandRangeRange::getOperandRanges() const {
  std::vector<OperandRange> ranges;
  // Each range converts to an OperandRange, which drops the segment information and with it the
  // means to resize.
  for (const MutableOperandRange &range : getRanges())
    ranges.push_back(range);
  return ranges;
}

//===----------------------------------------------------------------------===//
// OperationState
//===----------------------------------------------------------------------===//

OperationState::OperationState(Location location, tarn::StringRef name)
    : location(location), name(name, location.getContext()) {}
OperationState::OperationState(Location location, OperationName name) : location(location), name(name) {}
OperationState::OperationState(Location location, OperationName name, ValueRange operands, TypeRange types,
                               tarn::ArrayRef<NamedAttribute> attributes, tarn::ArrayRef<Block *> successors)
    : location(location), name(name) {
  addOperands(operands);
  addTypes(types);
  addAttributes(attributes);
  addSuccessors(successors);
}

OperationState::~OperationState() { releaseProperties(); }

void OperationState::releaseProperties() {
  // Properties that the state does not own are just forgotten. Owned ones are freed in one of two
  // ways: a deleter takes care of both object and storage, while without one the op's hook
  // destroys the object and the storage goes back to `operator delete`.
  if (properties && ownsProperties) {
    if (propertiesDeleter) {
      propertiesDeleter(properties);
    } else {
      propertiesOwner.destroyOpProperties(properties);
      ::operator delete(properties);
    }
  }
  // Clearing both fields makes a second call do nothing, so the destructor may follow an explicit
  // release.
  properties = nullptr;
  ownsProperties = false;
}

bool OperationState::propertiesHold(tarn::StringRef attrName) const {
  PropertyRef props = getRawProperties();
  // The hook reads the data as this op's own properties type, so properties of any other type
  // count as not holding the attribute.
  if (!props || props.getTypeID() != name.getPropertiesTypeID())
    return false;
  std::optional<Attribute> inherent = name.getInherentAttr(props.getData(), attrName);
  return inherent && *inherent;
}

void OperationState::addAttribute(tarn::StringRef attrName, Attribute attr) {
  attributes.append(StringAttr::get(getContext(), attrName), attr);
}

Region *OperationState::addRegion() {
  regions.push_back(std::make_unique<Region>());
  // The state owns the region. The pointer stays good when more regions are added, because the
  // list holds pointers and the region itself does not move.
  return regions.back().get();
}
void OperationState::addRegion(std::unique_ptr<Region> &&region) { regions.push_back(std::move(region)); }
// Takes ownership of the regions, which leaves null pointers in the caller's array.
void OperationState::addRegions(tarn::MutableArrayRef<std::unique_ptr<Region>> newRegions) {
  for (std::unique_ptr<Region> &region : newRegions)
    regions.push_back(std::move(region));
}

tarn::LogicalResult OperationState::setPropertiesFromAttr() {
  // Nothing to convert: the attributes stay in the state's list as they are, and this counts as
  // success.
  if (!name.isRegistered() || !name.hasProperties())
    return tarn::success();
  if (!properties) {
    // Owned storage of the op's own properties type, made through its hooks.
    properties = ::operator new(name.getPropertiesStorageSize());
    // The new storage is raw, so it has to be initialised before the conversion below writes to
    // it.
    name.initOpProperties(properties, nullptr);
    propertiesTypeID = name.getPropertiesTypeID();
    // No deleter tells `releaseProperties` to go through the hooks of `propertiesOwner`, which
    // matches storage taken from `operator new` above.
    propertiesDeleter = nullptr;
    propertiesOwner = name;
    ownsProperties = true;
  }
  // Passes no error callback, so a failure shows in the returned result alone.
  return name.setOpPropertiesFromAttribute(properties, attributes.getDictionary(getContext()), nullptr);
}

tarn::LogicalResult OperationState::setProperties(Operation *op, EmitErrorFn emitError) const {
  // The attribute form is applied first. When the state holds both forms, the copy of the struct
  // at the end overwrites what the attribute set.
  if (propertiesAttr)
    if (tarn::failed(op->setPropertiesFromAttribute(propertiesAttr, emitError)))
      return tarn::failure();
  if (!properties)
    return tarn::success();
  if (!op->getPropertiesStorageSize())
    return tarn::success();
  // The copy hook casts both pointers to the op's properties type, so a struct of another type
  // must not reach it.
  if (propertiesTypeID != op->getName().getPropertiesTypeID())
    tarn::report_fatal_error("an operation state holds properties of another op: '" + op->getName().getStringRef() +
                             "'");
  op->getName().copyOpProperties(op->getPropertiesData(), properties);
  return tarn::success();
}

void detail::reportFatalInferReturnTypesError(OperationState &state) {
  tarn::report_fatal_error("Failed to infer result type(s) for '" + state.name.getStringRef() + "'");
}

void detail::reportFatalNullBuildValue(const OperationState &state, const char *name) {
  tarn::report_fatal_error("Cannot build '" + state.name.getStringRef() + "': the value '" + name + "' is null");
}

void detail::reportFatalNullBuildOp(const OperationState &state, const char *name) {
  tarn::report_fatal_error("Cannot build '" + state.name.getStringRef() + "': the op '" + name + "' is null");
}

void detail::checkOperandsForInference(const OperationState &state) {
  // Stops at the first null operand and names its position, counted from 0.
  for (size_t i = 0, e = state.operands.size(); i < e; ++i)
    if (!state.operands[i])
      tarn::report_fatal_error("Failed to infer result type(s) for '" + state.name.getStringRef() + "': operand #" +
                               tarn::Twine(unsigned(i)) + " is null");
}

//===----------------------------------------------------------------------===//
// Default property hooks of ops without properties
//===----------------------------------------------------------------------===//

tarn::LogicalResult OpState::setPropertiesFromAttr(EmptyProperties &, Attribute attr, EmitErrorFn emitError) {
  // Any dictionary will do, and its entries are not looked at, since there is nothing to store
  // them in. A null attribute is rejected.
  if (tarn::isa_and_nonnull<DictionaryAttr>(attr))
    return tarn::success();
  // The callback may be null, as when `OperationState::setPropertiesFromAttr` converts, and then
  // the failure goes unexplained.
  if (emitError)
    emitError() << "expected DictionaryAttr to set properties";
  return tarn::failure();
}

tarn::hash_code OpState::computePropertiesHash(const EmptyProperties &) {
  // Hashes zero bytes, so the null pointer is not read and the result is the same on each call, as
  // it must be for values that are all equal.
  return tarn::hash_code(size_t(tarn::xxh3_64bits(static_cast<const uint8_t *>(nullptr), 0) ^ 0xff51afd7ed558ccdULL));
}
