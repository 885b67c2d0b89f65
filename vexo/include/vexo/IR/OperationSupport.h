// What operations are made from and described by: OperationName (a pointer
// to the registered info of an op class, or to an unregistered name),
// NamedAttrList, OperationState, PropertyRef and EmptyProperties, and the
// operand, result and region ranges.
//
// A registered name holds the op's hooks as plain function pointers (parse,
// print, verification, fold, canonicalization patterns and the property
// hooks), its trait ids in declaration order, its interface map (sorted by
// TypeID) and its attribute-name table, interned once at registration.
// Nothing on the hot paths goes through a virtual call or a hash lookup.
#ifndef VEXO_IR_OPERATIONSUPPORT_H
#define VEXO_IR_OPERATIONSUPPORT_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/InterfaceSupport.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/TypeID.h"
#include "vexo/IR/TypeRange.h"
#include "vexo/IR/Value.h"

#include "tarn/ArrayRef.h"
#include "tarn/DenseMap.h"
#include "tarn/Hashing.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vexo {
class Block;
class BlockOperand;
class Dialect;
class InFlightDiagnostic;
class NamedAttrList;
class OpAsmParser;
class OpAsmPrinter;
class OpFoldResult;
class Operation;
class OperationState;
class Region;
class RegisteredOperationName;
class RewritePatternSet;
class VEXOContext;

using EmitErrorFn = tarn::function_ref<InFlightDiagnostic()>;

//===----------------------------------------------------------------------===//
// Properties
//===----------------------------------------------------------------------===//

// The properties of an op without inherent attributes.
struct EmptyProperties {
  bool operator==(const EmptyProperties &) const { return true; }
  bool operator!=(const EmptyProperties &) const { return false; }
};

// A type-erased pointer to a properties struct, with its TypeID.
class PropertyRef {
public:
  PropertyRef() = default;
  PropertyRef(void *initData, TypeID initTypeID) : data(initData), typeID(initTypeID) {}
  template <typename T> static PropertyRef get(T &props) { return PropertyRef(&props, TypeID::get<T>()); }
  // The struct as T: null when empty; a fatal error for another type.
  template <typename T> T *as() const {
    if (!data)
      return nullptr;
    checkTypeID(TypeID::get<T>());
    return static_cast<T *>(data);
  }
  void *getData() const { return data; }
  TypeID getTypeID() const { return typeID; }
  explicit operator bool() const { return data != nullptr; }

private:
  void checkTypeID(TypeID expected) const;
  void *data = nullptr;
  TypeID typeID;
};
using OpaqueProperties = PropertyRef;

//===----------------------------------------------------------------------===//
// OperationName
//===----------------------------------------------------------------------===//

class OperationName {
public:
  using ParseAssemblyFn = tarn::ParseResult (*)(OpAsmParser &, OperationState &);
  using PrintAssemblyFn = void (*)(Operation *, OpAsmPrinter &);
  using VerifyFn = tarn::LogicalResult (*)(Operation *);
  using FoldHookFn = tarn::LogicalResult (*)(Operation *, tarn::ArrayRef<Attribute>,
                                             tarn::SmallVectorImpl<OpFoldResult> &);
  using CanonicalizationPatternsFn = void (*)(RewritePatternSet &, VEXOContext *);

  // The hooks of one op class: constant data made at compile time, one
  // table per class, that every context's description points to.
  struct Hooks {
    ParseAssemblyFn parseAssembly = nullptr;
    PrintAssemblyFn printAssembly = nullptr;
    VerifyFn verifyInvariants = nullptr;
    VerifyFn verifyRegionInvariants = nullptr;
    FoldHookFn foldHook = nullptr;
    CanonicalizationPatternsFn getCanonicalizationPatterns = nullptr;

    // Properties: stored inline in the op (see Impl). All hooks are set,
    // trivial ones for no properties.
    void (*initProperties)(OperationName, void *storage, const void *init) = nullptr;
    void (*deleteProperties)(void *storage) = nullptr;
    void (*populateDefaultProperties)(OperationName, void *storage) = nullptr;
    void (*copyProperties)(void *dst, const void *src) = nullptr;
    bool (*compareProperties)(const void *, const void *) = nullptr;
    tarn::hash_code (*hashProperties)(const void *) = nullptr;
    tarn::LogicalResult (*setPropertiesFromAttr)(OperationName, void *, Attribute, EmitErrorFn) = nullptr;
    Attribute (*getPropertiesAsAttr)(Operation *) = nullptr;
    std::optional<Attribute> (*getInherentAttr)(Operation *, tarn::StringRef) = nullptr;
    // The same read from a properties struct that is not in an op yet.
    std::optional<Attribute> (*getInherentAttrOfProperties)(VEXOContext *, const void *, tarn::StringRef) = nullptr;
    void (*setInherentAttr)(Operation *, StringAttr, Attribute) = nullptr;
    void (*populateInherentAttrs)(Operation *, NamedAttrList &) = nullptr;
    tarn::LogicalResult (*verifyInherentAttrs)(OperationName, NamedAttrList &, EmitErrorFn) = nullptr;
  };

  // The shared description of one op name. Unregistered names fill only the
  // first fields; a registered op fills the rest at registration.
  struct Impl {
    StringAttr name;
    VEXOContext *context = nullptr;
    // The owning dialect; for an unregistered name, the loaded dialect of
    // its prefix (filled in when that dialect loads), or null.
    Dialect *dialect = nullptr;
    TypeID typeID;
    bool isRegistered = false;

    detail::InterfaceMap interfaceMap;
    tarn::ArrayRef<TypeID> traitIDs;           // declaration order, one array per class
    tarn::ArrayRef<StringAttr> attributeNames; // in the context's arena

    const Hooks *hooks = nullptr;

    // Properties: stored inline in the op, `propertiesSize` bytes aligned to
    // `propertiesAlign`.
    TypeID propertiesTypeID;
    unsigned propertiesSize = 0;
    unsigned propertiesAlign = 1;
  };

  // The name `name` in `context`: the registered op of that name, or an
  // unregistered name made on first use.
  OperationName(tarn::StringRef name, VEXOContext *context);
  OperationName() = default;
  explicit OperationName(Impl *initImpl) : impl(initImpl) {}

  tarn::StringRef getStringRef() const { return impl->name.getValue(); }
  StringAttr getIdentifier() const { return impl->name; }
  // The text before the first dot ("spirv" in "spirv.IAdd").
  tarn::StringRef getDialectNamespace() const;
  // The op's dialect; for an unregistered name, the loaded dialect its
  // prefix names, or null.
  Dialect *getDialect() const;
  VEXOContext *getContext() const { return impl->context; }

  bool isRegistered() const { return impl->isRegistered; }
  std::optional<RegisteredOperationName> getRegisteredInfo() const;
  // The op class's TypeID; for an unregistered name, a shared marker id.
  TypeID getTypeID() const { return impl->typeID; }

  bool hasTrait(TypeID traitID) const {
    for (TypeID id : impl->traitIDs)
      if (id == traitID)
        return true;
    return false;
  }
  template <template <typename> class Trait> bool hasTrait() const { return hasTrait(TypeID::get<Trait>()); }
  // Like hasTrait, but true when unknown (an unregistered op may have it).
  template <template <typename> class Trait> bool mightHaveTrait() const {
    return !isRegistered() || hasTrait<Trait>();
  }
  tarn::ArrayRef<TypeID> getTraitIDs() const { return impl->traitIDs; }

  bool hasInterface(TypeID interfaceID) const { return impl->interfaceMap.contains(interfaceID); }
  template <typename Interface> bool hasInterface() const { return hasInterface(Interface::getInterfaceID()); }
  template <typename Interface> typename Interface::Concept *getInterface() const {
    return impl->interfaceMap.lookup<Interface>();
  }

  // The inherent attribute names, sorted by bytes.
  tarn::ArrayRef<StringAttr> getAttributeNames() const { return impl->attributeNames; }

  // Hooks.
  bool hasProperties() const { return impl->propertiesSize != 0; }
  unsigned getPropertiesStorageSize() const { return impl->propertiesSize; }
  TypeID getPropertiesTypeID() const { return impl->propertiesTypeID; }
  void initOpProperties(void *storage, const void *init) const { impl->hooks->initProperties(*this, storage, init); }
  void destroyOpProperties(void *storage) const { impl->hooks->deleteProperties(storage); }
  void populateDefaultProperties(void *storage) const { impl->hooks->populateDefaultProperties(*this, storage); }
  void copyOpProperties(void *dst, const void *src) const { impl->hooks->copyProperties(dst, src); }
  bool compareOpProperties(const void *lhs, const void *rhs) const { return impl->hooks->compareProperties(lhs, rhs); }
  tarn::hash_code hashOpProperties(const void *storage) const { return impl->hooks->hashProperties(storage); }
  tarn::LogicalResult setOpPropertiesFromAttribute(void *storage, Attribute attr, EmitErrorFn emitError) const {
    return impl->hooks->setPropertiesFromAttr(*this, storage, attr, emitError);
  }
  // The inherent attribute `name` as the properties struct `storage` (of
  // this op's properties type) holds it: nullopt when `name` is not
  // inherent, a null attribute when it is unset.
  std::optional<Attribute> getInherentAttr(const void *storage, tarn::StringRef name) const {
    return impl->hooks->getInherentAttrOfProperties(impl->context, storage, name);
  }
  tarn::LogicalResult verifyInherentAttrs(NamedAttrList &attrs, EmitErrorFn emitError) const {
    return impl->hooks->verifyInherentAttrs(*this, attrs, emitError);
  }
  ParseAssemblyFn getParseAssemblyFn() const { return impl->hooks->parseAssembly; }
  PrintAssemblyFn getPrintAssemblyFn() const { return impl->hooks->printAssembly; }
  tarn::LogicalResult foldHook(Operation *op, tarn::ArrayRef<Attribute> operands,
                               tarn::SmallVectorImpl<OpFoldResult> &results) const;
  void getCanonicalizationPatterns(RewritePatternSet &patterns, VEXOContext *context) const {
    if (impl->hooks->getCanonicalizationPatterns)
      impl->hooks->getCanonicalizationPatterns(patterns, context);
  }

  void print(tarn::raw_ostream &os) const;
  void dump() const;

  Impl *getImpl() const { return impl; }
  const void *getAsOpaquePointer() const { return impl; }
  static OperationName getFromOpaquePointer(const void *pointer) {
    return OperationName(static_cast<Impl *>(const_cast<void *>(pointer)));
  }
  bool operator==(const OperationName &rhs) const { return impl == rhs.impl; }
  bool operator!=(const OperationName &rhs) const { return impl != rhs.impl; }
  friend tarn::hash_code hash_value(OperationName name) { return tarn::hash_value(name.impl); }

protected:
  Impl *impl = nullptr;
};

tarn::raw_ostream &operator<<(tarn::raw_ostream &os, OperationName name);

// A registered op name. `insert<OpT>(dialect)` records the class: its name,
// TypeID, dialect, traits, interfaces, attribute names and hooks.
class RegisteredOperationName : public OperationName {
public:
  explicit RegisteredOperationName(Impl *initImpl) : OperationName(initImpl) {}

  template <typename OpT> static void insert(Dialect &dialect);
  // Registers a filled description (made by `insert<OpT>`) under `name`,
  // interning `attributeNames` (sorted by bytes) as its inherent names.
  static void insert(Impl &&impl, tarn::StringRef name, tarn::ArrayRef<tarn::StringRef> attributeNames,
                     Dialect &dialect);

  // One row of a dialect's table of ops registered on first use: the op's
  // full name and the function that registers its class (by `insert<OpT>`)
  // under that name.
  struct LazyEntry {
    tarn::StringRef name;
    void (*insert)(Dialect &dialect);
  };
  // Records `entries` (constant data, sorted by name in byte order, no name
  // twice) as ops of `dialect` that are registered when first needed: a
  // lookup or an OperationName of the name registers that op; a lookup by
  // TypeID that misses, and a listing of the registered ops, register all
  // that are left. To every caller the ops behave as registered from the
  // start, but loading the dialect builds nothing per op and touches neither
  // the descriptions nor the registration code of ops never used. Generated
  // dialects register this way; `insert<OpT>` stays the ordinary way.
  static void insertLazily(tarn::ArrayRef<LazyEntry> entries, Dialect &dialect);
  // The registered op of `name`, if any.
  static std::optional<RegisteredOperationName> lookup(tarn::StringRef name, VEXOContext *context);
  static std::optional<RegisteredOperationName> lookup(TypeID typeID, VEXOContext *context);

  Dialect &getDialect() const { return *impl->dialect; }
};

inline std::optional<RegisteredOperationName> OperationName::getRegisteredInfo() const {
  if (!isRegistered())
    return std::nullopt;
  return RegisteredOperationName(impl);
}

//===----------------------------------------------------------------------===//
// NamedAttrList
//===----------------------------------------------------------------------===//

// An ordered list of named attributes. Appending keeps duplicates;
// `getDictionary` sorts, and the last of equal names wins there.
class NamedAttrList {
public:
  using iterator = tarn::SmallVectorImpl<NamedAttribute>::iterator;
  using const_iterator = tarn::SmallVectorImpl<NamedAttribute>::const_iterator;

  NamedAttrList() = default;
  NamedAttrList(tarn::ArrayRef<NamedAttribute> attributes) { assign(attributes); }
  NamedAttrList(DictionaryAttr attributes) {
    if (attributes)
      assign(attributes.getValue());
  }
  NamedAttrList(std::initializer_list<NamedAttribute> attributes) { attrs.append(attributes.begin(), attributes.end()); }

  void push_back(NamedAttribute attr) { attrs.push_back(attr); }
  void append(StringAttr name, Attribute value) { attrs.push_back(NamedAttribute(name, value)); }
  void append(tarn::StringRef name, Attribute value);
  void append(NamedAttribute attr) { push_back(attr); }
  template <typename Range> void append(const Range &range) {
    for (const NamedAttribute &attr : range)
      push_back(attr);
  }
  void assign(tarn::ArrayRef<NamedAttribute> attributes) { attrs.assign(attributes.begin(), attributes.end()); }
  void clear() { attrs.clear(); }

  // The value of the first entry named `name`, or null.
  Attribute get(StringAttr name) const;
  Attribute get(tarn::StringRef name) const;
  std::optional<NamedAttribute> getNamed(tarn::StringRef name) const;
  std::optional<NamedAttribute> getNamed(StringAttr name) const;
  // Replaces the first entry named `name` (or appends); returns the old value.
  Attribute set(StringAttr name, Attribute value);
  Attribute set(tarn::StringRef name, Attribute value);
  // Removes every entry named `name`; returns the first removed value.
  Attribute erase(StringAttr name);
  Attribute erase(tarn::StringRef name);

  // A repeated name, if any.
  std::optional<NamedAttribute> findDuplicate() const;
  DictionaryAttr getDictionary(VEXOContext *context) const;
  tarn::ArrayRef<NamedAttribute> getAttrs() const { return attrs; }
  operator tarn::ArrayRef<NamedAttribute>() const { return attrs; }

  size_t size() const { return attrs.size(); }
  bool empty() const { return attrs.empty(); }
  iterator begin() { return attrs.begin(); }
  iterator end() { return attrs.end(); }
  const_iterator begin() const { return attrs.begin(); }
  const_iterator end() const { return attrs.end(); }
  bool operator==(const NamedAttrList &other) const { return tarn::ArrayRef<NamedAttribute>(attrs) == tarn::ArrayRef<NamedAttribute>(other.attrs); }

private:
  tarn::SmallVector<NamedAttribute, 4> attrs;
};

//===----------------------------------------------------------------------===//
// Ranges
//===----------------------------------------------------------------------===//

// The operands of an operation, as values.
class OperandRange {
public:
  using iterator = detail::IndexedIterator<OperandRange, Value>;
  using value_type = Value;
  using type_range = TypeRange;

  OperandRange() = default;
  OperandRange(OpOperand *initOperands, size_t initCount) : operands(initOperands), count(initCount) {}

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Value operator[](size_t i) const { return operands[i].get(); }
  Value front() const { return operands[0].get(); }
  Value back() const { return operands[count - 1].get(); }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  OperandRange slice(size_t start, size_t length) const { return OperandRange(operands + start, length); }
  OperandRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  OperandRange take_front(size_t n = 1) const { return slice(0, n); }
  TypeRange getTypes() const { return TypeRange(*this); }
  TypeRange getType() const { return getTypes(); }
  // The index of the first operand among the owner's operands.
  unsigned getBeginOperandIndex() const;
  OpOperand *getBase() const { return operands; }

private:
  OpOperand *operands = nullptr;
  size_t count = 0;
};

// The results of an operation.
class ResultRange {
public:
  using iterator = detail::IndexedIterator<ResultRange, OpResult>;
  using value_type = OpResult;
  using type_range = TypeRange;
  using use_iterator = Value::use_iterator;

  ResultRange() = default;
  // Results `offset` to `offset + count - 1` of the op whose result 0 is
  // `firstResult`.
  ResultRange(detail::OpResultImpl *firstResult, size_t initCount, size_t initOffset = 0)
      : first(firstResult), count(initCount), offset(uint32_t(initOffset)) {}

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  OpResult operator[](size_t i) const { return OpResult(detail::OpResultImpl::getAt(first, offset + i)); }
  OpResult front() const { return (*this)[0]; }
  OpResult back() const { return (*this)[count - 1]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }
  ResultRange slice(size_t start, size_t length) const { return ResultRange(first, length, offset + start); }
  ResultRange drop_front(size_t n = 1) const { return slice(n, count - n); }
  ResultRange take_front(size_t n = 1) const { return slice(0, n); }
  TypeRange getTypes() const { return TypeRange(*this); }
  TypeRange getType() const { return getTypes(); }

  bool use_empty() const;
  bool hasOneUse() const;
  // Every user of every result (a user appears once per use).
  std::vector<Operation *> getUsers() const;
  void replaceAllUsesWith(ValueRange values) const;
  void replaceAllUsesWith(Operation *op) const;
  void replaceUsesWithIf(ValueRange values, tarn::function_ref<bool(OpOperand &)> shouldReplace) const;

  // Result 0 of the owner, and the number of this range's first result.
  detail::OpResultImpl *getBase() const { return first; }
  uint32_t getOffset() const { return offset; }

private:
  detail::OpResultImpl *first = nullptr;
  size_t count = 0;
  uint32_t offset = 0;
};

inline ValueRange::ValueRange(OperandRange operands) : ValueRange(operands.getBase(), operands.size()) {}
inline ValueRange::ValueRange(ResultRange results)
    : ValueRange(results.getBase(), results.size(), results.getOffset()) {}
inline TypeRange::TypeRange(OperandRange operands) : TypeRange(ValueRange(operands)) {}
inline TypeRange::TypeRange(ResultRange results) : TypeRange(ValueRange(results)) {}

// A segment of a variadic operand group bound to its sizes attribute: the
// group index, and the named DenseI32ArrayAttr holding every group's size.
struct OperandSegment {
  unsigned index;
  NamedAttribute sizes;
};

// A range of an operation's operands that can grow and shrink in place. When
// bound to segments, every change updates their size attributes through
// the op's `setAttr`, so the properties stay in step.
class MutableOperandRange {
public:
  using OperandSegment = vexo::OperandSegment;

  MutableOperandRange(Operation *owner, unsigned start, unsigned length,
                      tarn::ArrayRef<OperandSegment> operandSegments = {});
  // All operands of `owner`.
  MutableOperandRange(Operation *owner);
  // The single operand `operand`.
  MutableOperandRange(OpOperand &operand);

  // The same range additionally bound to `segment`.
  MutableOperandRange slice(unsigned subStart, unsigned subLen,
                            std::optional<OperandSegment> segment = std::nullopt) const;
  void append(ValueRange values);
  void assign(ValueRange values);
  void assign(Value value);
  void erase(unsigned subStart, unsigned subLen = 1);
  void clear();
  unsigned size() const { return length; }
  bool empty() const { return length == 0; }
  operator OperandRange() const;
  OperandRange getAsOperandRange() const { return *this; }
  OpOperand &operator[](unsigned index) const;
  Operation *getOwner() const { return owner; }
  unsigned getStart() const { return start; }
  OpOperand *begin() const;
  OpOperand *end() const;

private:
  void updateLength(unsigned newLength);

  Operation *owner;
  unsigned start, length;
  tarn::SmallVector<OperandSegment, 1> operandSegments;
};

// The ranges of one operand group split by a sizes attribute (the cases of
// a switch, say): range i holds the operands of segment i.
class MutableOperandRangeRange {
public:
  MutableOperandRangeRange(const MutableOperandRange &operands, NamedAttribute operandSegmentAttr);
  size_t size() const;
  // Range `index`, from the sizes the op holds now (an earlier range may
  // have changed them): a walk over the sizes before it.
  MutableOperandRange operator[](size_t index) const;
  // Every range, in one walk over the sizes. They stay right until one of
  // them changes its length; then ask again.
  tarn::SmallVector<MutableOperandRange, 2> getRanges() const;
  // The plain operand ranges.
  std::vector<OperandRange> getOperandRanges() const;

private:
  MutableOperandRange operands;
  NamedAttribute operandSegmentAttr;
};

// The regions of an op (or of a state), as pointers.
class RegionRange {
public:
  using iterator = detail::IndexedIterator<RegionRange, Region *>;
  using value_type = Region *;

  RegionRange() = default;
  // Regions stored inline, one after the other.
  RegionRange(tarn::MutableArrayRef<Region> regions);
  RegionRange(Region *regions, size_t count);
  RegionRange(tarn::ArrayRef<std::unique_ptr<Region>> regions);
  RegionRange(tarn::ArrayRef<Region *> regions);

  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  Region *operator[](size_t i) const;
  Region *front() const { return (*this)[0]; }
  iterator begin() const { return iterator(this, 0); }
  iterator end() const { return iterator(this, count); }

private:
  enum class Kind : uint8_t { Inline, Owned, Pointers };
  const void *base = nullptr;
  size_t count = 0;
  Kind kind = Kind::Pointers;
};

//===----------------------------------------------------------------------===//
// OperationState
//===----------------------------------------------------------------------===//

// Everything needed to create an operation. Regions are owned until the op
// takes them; properties are owned (getOrAddProperties) or borrowed
// (useProperties) and copied into the op when it is created.
class OperationState {
public:
  Location location;
  OperationName name;
  tarn::SmallVector<Value, 4> operands;
  tarn::SmallVector<Type, 4> types;
  NamedAttrList attributes;
  tarn::SmallVector<Block *, 1> successors;
  tarn::SmallVector<std::unique_ptr<Region>, 1> regions;
  // Properties given as an attribute, converted when the op is created (for
  // unregistered ops, kept as the op's property attribute).
  Attribute propertiesAttr;

  OperationState(Location location, tarn::StringRef name);
  OperationState(Location location, OperationName name);
  OperationState(Location location, OperationName name, ValueRange operands, TypeRange types,
                 tarn::ArrayRef<NamedAttribute> attributes = {}, tarn::ArrayRef<Block *> successors = {});
  ~OperationState();
  OperationState(OperationState &&) = delete;
  OperationState(const OperationState &) = delete;
  OperationState &operator=(const OperationState &) = delete;

  VEXOContext *getContext() const { return location.getContext(); }

  void addOperands(ValueRange newOperands) { operands.append(newOperands.begin(), newOperands.end()); }
  void addTypes(TypeRange newTypes) { types.append(newTypes.begin(), newTypes.end()); }
  void addType(Type type) { types.push_back(type); }
  void addAttribute(tarn::StringRef name, Attribute attr);
  void addAttribute(StringAttr attrName, Attribute attr) { attributes.append(attrName, attr); }
  void addAttributes(tarn::ArrayRef<NamedAttribute> newAttributes) { attributes.append(newAttributes); }
  void addSuccessors(Block *successor) { successors.push_back(successor); }
  void addSuccessors(tarn::ArrayRef<Block *> newSuccessors) {
    successors.append(newSuccessors.begin(), newSuccessors.end());
  }
  Region *addRegion();
  void addRegion(std::unique_ptr<Region> &&region);
  void addRegions(tarn::MutableArrayRef<std::unique_ptr<Region>> newRegions);

  // The properties, created (every handle null, every count 0) on first use.
  template <typename T> T &getOrAddProperties() {
    if (!properties) {
      properties = new T();
      propertiesTypeID = TypeID::get<T>();
      propertiesDeleter = [](void *p) { delete static_cast<T *>(p); };
      ownsProperties = true;
    }
    return *PropertyRef(properties, propertiesTypeID).as<T>();
  }
  // Borrows `props`; it must live until the op is created.
  template <typename T> void useProperties(T &props) {
    releaseProperties();
    properties = &props;
    propertiesTypeID = TypeID::get<T>();
    ownsProperties = false;
  }
  // Borrows `props`, properties of the op's own class made by its hooks
  // (`OperationName::initOpProperties`); they must live until the op is
  // created, and their owner destroys them.
  void borrowProperties(PropertyRef props) {
    releaseProperties();
    properties = props.getData();
    propertiesTypeID = props.getTypeID();
    ownsProperties = false;
  }
  PropertyRef getRawProperties() const { return PropertyRef(properties, propertiesTypeID); }
  // Whether the properties hold the inherent attribute `name` (set, not
  // null).
  bool propertiesHold(tarn::StringRef attrName) const;
  bool hasProperties() const { return properties != nullptr; }

  // Converts `attributes` (as one dictionary) into the op's properties with
  // its registered conversion and no diagnostics.
  tarn::LogicalResult setPropertiesFromAttr();
  // Copies the state's properties into the new op's storage.
  tarn::LogicalResult setProperties(Operation *op, EmitErrorFn emitError = {}) const;

private:
  void releaseProperties();

  void *properties = nullptr;
  TypeID propertiesTypeID;
  void (*propertiesDeleter)(void *) = nullptr;
  // The op whose hooks made (and so destroy) owned storage without a deleter.
  OperationName propertiesOwner;
  bool ownsProperties = false;
};

// Ends the process: a builder could not infer an op's result types.
namespace detail {
// Ends the process with "Failed to infer result type(s) for '<op>'".
[[noreturn]] void reportFatalInferReturnTypesError(OperationState &state);
// Ends the process with "Failed to infer result type(s) for '<op>':
// operand #<i> is null" when an operand of `state` is null: no inference
// reads a type through a null value.
void checkOperandsForInference(const OperationState &state);
// Ends the process with "Cannot build '<op>': the value '<name>' is null".
[[noreturn]] void reportFatalNullBuildValue(const OperationState &state, const char *name);
// Ends the process with "Cannot build '<op>': the op '<name>' is null", for
// a builder given a null handle of an op it refers to.
[[noreturn]] void reportFatalNullBuildOp(const OperationState &state, const char *name);
} // namespace detail

// The texts of the dialect types and vectors that earlier prints wrote. A
// caller that prints the ops of one context in many prints (the chunks of a
// split file) names one in each print's flags, and a later print writes a
// type met before from its text. It holds types of one context and is to die with
// it, or before; a text shows the type as it was when printed, so it is to
// be named only while no type of the context has changed (an identified
// struct given its body).
struct PrintedTypeTexts {
  tarn::DenseMap<const void *, std::string> texts;
};

// Options of the IR printer. Locations print only with debug info.
class OpPrintingFlags {
public:
  OpPrintingFlags() = default;
  // The dialect-type texts of earlier prints, to use and add to.
  OpPrintingFlags &useTypeTexts(PrintedTypeTexts *texts) { typeTexts = texts; return *this; }
  PrintedTypeTexts *getTypeTexts() const { return typeTexts; }
  OpPrintingFlags &enableDebugInfo(bool enable = true) { debugInfo = enable; return *this; }
  OpPrintingFlags &printGenericOpForm(bool enable = true) { genericForm = enable; return *this; }
  OpPrintingFlags &assumeVerified(bool enable = true) { verified = enable; return *this; }
  OpPrintingFlags &skipRegions(bool skip = true) { noRegions = skip; return *this; }
  bool shouldPrintDebugInfo() const { return debugInfo; }
  bool shouldPrintGenericOpForm() const { return genericForm; }
  bool shouldAssumeVerified() const { return verified; }
  bool shouldSkipRegions() const { return noRegions; }

private:
  bool debugInfo = false;
  bool genericForm = false;
  bool verified = false;
  bool noRegions = false;
  PrintedTypeTexts *typeTexts = nullptr;
};

} // namespace vexo

#endif
