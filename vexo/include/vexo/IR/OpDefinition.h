// The base of op classes and traits.
//
// An op class is a value handle over an Operation:
//   class AddOp : public Op<AddOp, OpTrait::ZeroRegions, OpTrait::OneResult,
//                           OpTrait::NOperands<2>::Impl, OpTrait::OpInvariants,
//                           MemoryEffectOpInterface::Trait> { ... };
// Traits are CRTP templates listed in declaration order. A trait may have
//   static LogicalResult verifyTrait(Operation *)        (the op pass)
//   static LogicalResult verifyRegionTrait(Operation *)  (the region pass)
// and interface traits (`Iface::Trait`) install their model at
// registration. The framework verifies an op by running each trait's
// `verifyTrait` in declaration order, stopping at the first failure, then the
// class's `verify()`; the region pass runs each `verifyRegionTrait` in order,
// then `verifyRegions()`. The framework never calls an op's own
// `verifyInvariants()`.
//
// Registration (`RegisteredOperationName::insert<OpT>`) reads these static
// members of the class, each optional unless said otherwise:
//   getOperationName()               (required) the name, "dialect.op"
//   getAttributeNames()              inherent names, sorted by bytes
//   Properties                       the inline properties struct
//                                    (EmptyProperties when absent)
//   setPropertiesFromAttr, getPropertiesAsAttr, computePropertiesHash,
//   getInherentAttr, setInherentAttr, populateInherentAttrs,
//   verifyInherentAttrs              the property hooks (populateInherentAttrs
//                                    may also take the OperationName, to name
//                                    the attributes by its interned names)
//   parse(OpAsmParser&, OperationState&), print(OpAsmPrinter&)
//   fold(FoldAdaptor) or fold(FoldAdaptor, SmallVectorImpl<OpFoldResult>&),
//                                    with FoldAdaptor constructible from
//                                    (ArrayRef<Attribute>, OpT)
//   getCanonicalizationPatterns(RewritePatternSet&, VEXOContext*)
#ifndef VEXO_IR_OPDEFINITION_H
#define VEXO_IR_OPDEFINITION_H

#include "vexo/IR/Dialect.h"
#include "vexo/IR/Operation.h"

#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"

#include <array>
#include <optional>
#include <type_traits>

namespace vexo {
// Forward declarations are enough here, since the hooks take the parser, the printer and the
// pattern set by reference.
class OpAsmParser;
class OpAsmPrinter;
class OpBuilder;
class RewritePatternSet;

// What a fold gives: nothing, an existing value, or a constant attribute.
class OpFoldResult {
public:
  OpFoldResult() = default;
  // Lets a `fold` end with `return nullptr;` to say that it found nothing, the same null state as
  // the default constructor gives.
  OpFoldResult(std::nullptr_t) {}
  OpFoldResult(Attribute attr) : pointer(attr.getAsOpaquePointer()), isValueKind(false) {}
  OpFoldResult(Value value) : pointer(value.getAsOpaquePointer()), isValueKind(true) {}
  // Derived attribute classes match this template exactly and are passed on as a plain Attribute.
  // For an argument that is already an Attribute, overload resolution prefers the non-template
  // constructor above, so the delegation does not call itself.
  template <typename AttrT>
    requires std::is_base_of_v<Attribute, AttrT>
  OpFoldResult(AttrT attr) : OpFoldResult(Attribute(attr)) {}
  // The same for typed values. Value itself is left out by the constraint and goes to its own
  // constructor.
  template <typename ValueT>
    requires(std::is_base_of_v<Value, ValueT> && !std::is_same_v<Value, ValueT>)
  OpFoldResult(ValueT value) : OpFoldResult(Value(value)) {}

  // Only the pointer counts: a result built from a null value or attribute is as empty as a
  // default one, and foldHookFor takes it as a failed fold.
  explicit operator bool() const { return pointer != nullptr; }
  bool isNull() const { return pointer == nullptr; }
  // A null result is of neither kind: both `is<Attribute>()` and `is<Value>()` are false for it,
  // although isValueKind has a definite value.
  template <typename T> bool is() const {
    static_assert(std::is_same_v<T, Attribute> || std::is_same_v<T, Value>);
    return pointer && isValueKind == std::is_same_v<T, Value>;
  }
  // Reinterprets the stored pointer as T without looking at isValueKind. Call it only after
  // `is<T>()` has answered true, or use dyn_cast, which makes that test first.
  template <typename T> T get() const {
    if constexpr (std::is_same_v<T, Value>)
      return Value::getFromOpaquePointer(pointer);
    else
      return Attribute::getFromOpaquePointer(pointer);
  }
  // The held value or attribute, null when the other kind is held.
  template <typename T> T dyn_cast() const { return is<T>() ? get<T>() : T(); }
  // The kind takes part in the comparison, so two results are equal only when both the pointer and
  // the flag agree.
  bool operator==(const OpFoldResult &rhs) const { return pointer == rhs.pointer && isValueKind == rhs.isValueKind; }
  // The bare pointer, without its kind; a caller that has to turn it back into a value or an
  // attribute must keep the answer of `is` beside it.
  const void *getOpaqueValue() const { return pointer; }

private:
  // One type-erased pointer serves both kinds, and isValueKind tells which class may rebuild a
  // handle from it. The two must be set together.
  const void *pointer = nullptr;
  bool isValueKind = false;
};

// The state shared by every op class: the handle and the default hooks.
class OpState {
public:
  using Properties = EmptyProperties;

  // The bool test and the conversions to Operation * work on a null handle. The members that
  // forward through `state`, from getContext on, dereference it and need a real operation.
  explicit operator bool() const { return state != nullptr; }
  operator Operation *() const { return state; }
  Operation *operator->() const { return state; }
  Operation *getOperation() const { return state; }
  VEXOContext *getContext() const { return state->getContext(); }
  Location getLoc() const { return state->getLoc(); }
  Dialect *getDialect() const { return state->getDialect(); }

  InFlightDiagnostic emitError(const tarn::Twine &message = {}) { return state->emitError(message); }
  InFlightDiagnostic emitOpError(const tarn::Twine &message = {}) { return state->emitOpError(message); }
  InFlightDiagnostic emitWarning(const tarn::Twine &message = {}) { return state->emitWarning(message); }
  InFlightDiagnostic emitRemark(const tarn::Twine &message = {}) { return state->emitRemark(message); }

  template <WalkOrder Order = WalkOrder::PostOrder, typename FnT> auto walk(FnT &&callback) {
    return state->walk<Order>(std::forward<FnT>(callback));
  }
  // `state` is left as it was, so after this call the handle and all its copies still hold the
  // erased operation's pointer and must not be used.
  void erase() { state->erase(); }
  void print(tarn::raw_ostream &os, const OpPrintingFlags &flags = OpPrintingFlags()) { state->print(os, flags); }
  void dump() { state->dump(); }

  // Defaults, hidden by op classes that define their own.
  tarn::LogicalResult verify() { return tarn::success(); }
  // There is nothing virtual here. The hooks in Op call verify and verifyRegions on a ConcreteType
  // handle, so name lookup finds the class's own version before these defaults; a call through an
  // OpState or Op reference would get the defaults instead.
  tarn::LogicalResult verifyRegions() { return tarn::success(); }
  // Does nothing, so that makeOpHooks can take this address for a class that has no patterns of
  // its own.
  static void getCanonicalizationPatterns(RewritePatternSet &, VEXOContext *) {}

  // The property hooks of an op without properties.
  static tarn::LogicalResult setPropertiesFromAttr(EmptyProperties &, Attribute attr, EmitErrorFn emitError);
  // These defaults take EmptyProperties. A class that declares its own Properties struct must
  // bring its own versions as well: OpPropertyHooks passes them that struct, which an
  // EmptyProperties reference does not bind to unless the struct derives from it.
  static Attribute getPropertiesAsAttr(VEXOContext *, const EmptyProperties &) { return Attribute(); }
  static tarn::hash_code computePropertiesHash(const EmptyProperties &);
  // The optional separates "no such inherent attribute" (nullopt) from an inherent name whose
  // attribute is null (an optional that holds a null Attribute).
  static std::optional<Attribute> getInherentAttr(VEXOContext *, const EmptyProperties &, tarn::StringRef) {
    return std::nullopt;
  }
  static void setInherentAttr(EmptyProperties &, tarn::StringRef, Attribute) {}
  static void populateInherentAttrs(VEXOContext *, const EmptyProperties &, NamedAttrList &) {}
  static tarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &, EmitErrorFn) {
    return tarn::success();
  }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames() { return {}; }

protected:
  // Protected, so a state is made only as the base of an op class.
  explicit OpState(Operation *initState) : state(initState) {}
  // Not owned: there is no destructor and a copy copies just the pointer, so op handles are cheap
  // to pass by value and several may name one operation.
  Operation *state;
};

namespace OpTrait {
// The base of op traits.
template <typename ConcreteType, template <typename> class TraitType> class TraitBase {
protected:
  // The downcast holds because a trait is a base of the very class it is instantiated with. A
  // trait given any other ConcreteType would read the handle from the wrong object.
  Operation *getOperation() const { return static_cast<const ConcreteType *>(this)->getOperation(); }
};
} // namespace OpTrait

namespace detail {
// The trait's verifier is found by whether the call compiles. A trait without one counts as
// passed, and so does one whose function has another name or cannot take an Operation *; such a
// mistake gives no compile error.
template <typename TraitT> tarn::LogicalResult verifyTraitIfAny(Operation *op) {
  if constexpr (requires { TraitT::verifyTrait(op); })
    return TraitT::verifyTrait(op);
  else
    return tarn::success();
}
// The region pass looks for its own function, so one trait may take part in either pass or in
// both.
template <typename TraitT> tarn::LogicalResult verifyRegionTraitIfAny(Operation *op) {
  if constexpr (requires { TraitT::verifyRegionTrait(op); })
    return TraitT::verifyRegionTrait(op);
  else
    return tarn::success();
}

// A OneTypedResult<T>::Impl trait, told by its marker.
template <typename TraitT>
concept TypedResultTrait = requires { typename TraitT::TypedResultMarker; };
// The first typed-result trait of a list, or void.
template <typename... TraitTs> struct FirstTypedResultTrait {
  using type = void;
};
// Walks the list from the front and keeps the first match. For (OneResult,
// OneTypedResult<T>::Impl) the first entry has no TypedResultMarker, so the answer comes from the
// rest of the list and is the second; an empty list ends in the primary template's void.
template <typename TraitT, typename... Rest> struct FirstTypedResultTrait<TraitT, Rest...> {
  using type = std::conditional_t<TypedResultTrait<TraitT>, TraitT, typename FirstTypedResultTrait<Rest...>::type>;
};

// The traits of an op class as its bases. With a typed-result trait beside
// OneResult (generated ops have both) the result accessors, found in two
// bases, would be ambiguous: the typed ones are brought in and win.
template <bool HasTypedResult, typename ConcreteType, template <typename T> class... Traits>
class OpTraitBases : public Traits<ConcreteType>... {};
// A separate specialization is needed because the using-declarations are ill-formed when Typed is
// void. Accessors that only OneResult has, such as replaceAllUsesWith, are in one base and stay
// reachable without being named here.
template <typename ConcreteType, template <typename T> class... Traits>
class OpTraitBases<true, ConcreteType, Traits...> : public Traits<ConcreteType>... {
  using Typed = typename FirstTypedResultTrait<Traits<ConcreteType>...>::type;

public:
  using Typed::getResult;
  using Typed::getType;
  using Typed::operator Value;
};
} // namespace detail

// The handle (OpState) and the traits are joined here, and the static hooks below are what
// makeOpHooks records for the class. The base list instantiates every trait while ConcreteType is
// still incomplete, so a trait may use members of ConcreteType inside its function bodies but not
// in its own member declarations.
template <typename ConcreteType, template <typename T> class... Traits>
class Op : public OpState,
           public detail::OpTraitBases<(detail::TypedResultTrait<Traits<ConcreteType>> || ...), ConcreteType,
                                       Traits...> {
public:
  using Base = Op;
  using ConcreteOpType = ConcreteType;

  Op() : OpState(nullptr) {}
  // Implicit, unlike the two constructors below, so a function that returns an op class can
  // `return nullptr;`.
  Op(std::nullptr_t) : OpState(nullptr) {}
  // Does not check that the operation is of this class. Use isa or dyn_cast first where the kind
  // is not known, since the accessors take it for granted.
  explicit Op(Operation *initState) : OpState(initState) {}
  // Drops const: a handle made from a const operation can still change it.
  explicit Op(const Operation *initState) : OpState(const_cast<Operation *>(initState)) {}

  // An op is of this class when its registered name is.
  static bool classof(Operation *op) { return op->getName().getTypeID() == TypeID::get<ConcreteType>(); }
  // The const forms remove const just to reach the check above. That check dereferences `op`, so
  // none of the three takes null.
  static bool classof(const Operation *op) { return classof(const_cast<Operation *>(op)); }
  static bool classof(const Operation &op) { return classof(const_cast<Operation *>(&op)); }
  // Declared again so that lookup on an op finds a single member. OpState and the TraitBase of
  // each trait have a getOperation too, and without this one the call that TraitBase makes through
  // ConcreteType would be ambiguous.
  Operation *getOperation() const { return OpState::getOperation(); }
  // The inverse of getAsOpaquePointer. The class is not checked, so the pointer must come from an
  // operation of this kind, or be null.
  static ConcreteType getFromOpaquePointer(const void *pointer) {
    return ConcreteType(static_cast<Operation *>(const_cast<void *>(pointer)));
  }
  const void *getAsOpaquePointer() const { return state; }

  // Answered at compile time from the declared list. Templates cannot be compared directly, so
  // both sides are applied to ConcreteType first; parameters count, so
  // `hasTrait<NOperands<2>::Impl>` is false for an op that lists `NOperands<3>::Impl`.
  template <template <typename> class Trait> static constexpr bool hasTrait() {
    return (std::is_same_v<Trait<ConcreteType>, Traits<ConcreteType>> || ...);
  }

  // What registration records.
  static detail::InterfaceMap getInterfaceMap() { return detail::InterfaceMap::get<Traits<ConcreteType>...>(); }
  // One array per class for the whole process (trait ids do not depend on
  // the context), so registering the class in a context copies nothing.
  static tarn::ArrayRef<TypeID> getTraitIDs() {
    // The ids are those of the trait templates, not of Traits<ConcreteType>, so a trait has the
    // same id in every op that lists it. A static local is initialised once even when several
    // threads get here together, and it outlives the view returned below.
    static const std::array<TypeID, sizeof...(Traits)> ids = {TypeID::get<Traits>()...};
    return tarn::ArrayRef<TypeID>(ids.data(), ids.size());
  }
  // `verify()` runs only after every trait has passed, so it may rely on what they establish, for
  // example read operand 1 of an op that lists `NOperands<2>::Impl`.
  static tarn::LogicalResult verifyInvariantsHook(Operation *op) {
    if (tarn::failed(verifyTraits(op)))
      return tarn::failure();
    return ConcreteType(op).verify();
  }
  // Meant to follow the op pass: trait checks such as SingleBlockImplicitTerminator's read the
  // first block's operations and count on the one-block rule that SingleBlock checks there.
  static tarn::LogicalResult verifyRegionInvariantsHook(Operation *op) {
    // The comma fold goes through the traits in list order. With traits A, B and C where B fails,
    // A and B are called, and for C the condition is false, so its verifier is skipped and the
    // failure is kept.
    tarn::LogicalResult result = tarn::success();
    ((result = tarn::succeeded(result) ? detail::verifyRegionTraitIfAny<Traits<ConcreteType>>(op) : result), ...);
    if (tarn::failed(result))
      return result;
    return ConcreteType(op).verifyRegions();
  }
  // `print` is a member function, while the hook table holds plain functions, so this wraps it.
  // The body is instantiated only when makeOpHooks takes its address, which is why a class without
  // a `print` still compiles.
  static void printAssemblyHook(Operation *op, OpAsmPrinter &printer) { ConcreteType(op).print(printer); }

private:
  static tarn::LogicalResult verifyTraits(Operation *op) {
    // The order of the list matters: a trait may depend on what an earlier one has checked, so
    // moving a trait forward can make it read operands or results that are not known to exist yet.
    tarn::LogicalResult result = tarn::success();
    ((result = tarn::succeeded(result) ? detail::verifyTraitIfAny<Traits<ConcreteType>>(op) : result), ...);
    return result;
  }
};

// The base of op interfaces: `class FooInterface : public
// OpInterface<FooInterface, detail::FooInterfaceTraits>`.
template <typename ConcreteType, typename Traits>
class OpInterface : public detail::Interface<ConcreteType, Operation *, Traits, Op<ConcreteType>, OpTrait::TraitBase> {
public:
  using Base = OpInterface<ConcreteType, Traits>;
  using InterfaceBase = detail::Interface<ConcreteType, Operation *, Traits, Op<ConcreteType>, OpTrait::TraitBase>;
  using InterfaceBase::InterfaceBase;

  // The op's model: from its registered name, else from its dialect.
  static typename InterfaceBase::Concept *getInterfaceFor(Operation *op);
  // Accepts null, which is simply not of the interface, unlike the classof of an op class.
  static bool classof(Operation *op) { return op && getInterfaceFor(op) != nullptr; }
};

namespace detail {
// Type-erased, since the lookup goes by id. The pointer must refer to the Concept of the interface
// that `interfaceID` names, because getInterfaceFor casts it back unchecked.
void *getDialectInterfaceForOp(TypeID interfaceID, Operation *op);
} // namespace detail

template <typename ConcreteType, typename Traits>
typename OpInterface<ConcreteType, Traits>::InterfaceBase::Concept *
OpInterface<ConcreteType, Traits>::getInterfaceFor(Operation *op) {
  OperationName name = op->getName();
  // The op's own model wins. The dialect is asked for an unregistered name, and also for a
  // registered op that does not have the interface itself.
  if (name.isRegistered())
    if (auto *model = name.template getInterface<ConcreteType>())
      return model;
  // A null answer stays null through the cast, and classof then reports that the op does not
  // implement the interface.
  return static_cast<typename InterfaceBase::Concept *>(
      detail::getDialectInterfaceForOp(ConcreteType::getInterfaceID(), op));
}

//===----------------------------------------------------------------------===//
// Registration
//===----------------------------------------------------------------------===//

namespace detail {
// Adapters between the untyped hook table and the typed functions of an op class. Each casts its
// raw storage back to Props, so that storage must belong to an op of this very class.
template <typename OpT> struct OpPropertyHooks {
  using Props = typename OpT::Properties;
  static Props &props(Operation *op) { return *static_cast<Props *>(op->getPropertiesData()); }

  // Constructs in raw memory: a copy of `initial` when given, otherwise a value-initialised
  // struct, in which the fields of a plain aggregate without initialisers start as zero. The
  // storage must not hold a live Props yet.
  static void init(OperationName, void *storage, const void *initial) {
    if (initial)
      new (storage) Props(*static_cast<const Props *>(initial));
    else
      new (storage) Props();
  }
  // Ends the object's life but does not free the memory, which remains the caller's.
  static void destroy(void *storage) { static_cast<Props *>(storage)->~Props(); }
  // Takes the struct by reference, so `init` must have run on the storage first. A class without
  // populateDefaultProperties keeps what `init` left there.
  static void populateDefault(OperationName name, void *storage) {
    if constexpr (requires { OpT::populateDefaultProperties(name, *static_cast<Props *>(storage)); })
      OpT::populateDefaultProperties(name, *static_cast<Props *>(storage));
  }
  // Assigns rather than constructs, so unlike in `init` the destination must already hold a live
  // Props.
  static void copy(void *dst, const void *src) { *static_cast<Props *>(dst) = *static_cast<const Props *>(src); }
  // Needs an operator== on the struct. It has to agree with computePropertiesHash: two structs
  // that compare equal must also hash alike, or hashed lookups would miss equal ops.
  static bool compare(const void *lhs, const void *rhs) {
    return *static_cast<const Props *>(lhs) == *static_cast<const Props *>(rhs);
  }
  static tarn::hash_code hash(const void *storage) {
    return OpT::computePropertiesHash(*static_cast<const Props *>(storage));
  }
  // Works on bare storage, not on an op, so properties can be filled in before the operation
  // exists.
  static tarn::LogicalResult setFromAttr(OperationName, void *storage, Attribute attr, EmitErrorFn emitError) {
    return OpT::setPropertiesFromAttr(*static_cast<Props *>(storage), attr, emitError);
  }
  static Attribute getAsAttr(Operation *op) { return OpT::getPropertiesAsAttr(op->getContext(), props(op)); }
  static std::optional<Attribute> getInherent(Operation *op, tarn::StringRef name) {
    return OpT::getInherentAttr(op->getContext(), props(op), name);
  }
  // The form for properties that are not in an operation, which is why the context has to be
  // passed in rather than taken from the op.
  static std::optional<Attribute> getInherentOfProperties(VEXOContext *context, const void *storage,
                                                          tarn::StringRef name) {
    return OpT::getInherentAttr(context, *static_cast<const Props *>(storage), name);
  }
  // Returns nothing, so a caller does not learn from this hook whether the name was known or the
  // value was accepted.
  static void setInherent(Operation *op, StringAttr name, Attribute value) {
    OpT::setInherentAttr(props(op), name.getValue(), value);
  }
  // An op may also list its attributes under the interned names of its
  // registration, which spares uniquing each name again.
  static void populateInherent(Operation *op, NamedAttrList &attrs) {
    // The OperationName form is preferred when the class has it. The other branch also serves
    // classes that inherit the default in OpState, which takes a context.
    if constexpr (requires { OpT::populateInherentAttrs(op->getName(), props(op), attrs); })
      OpT::populateInherentAttrs(op->getName(), props(op), attrs);
    else
      OpT::populateInherentAttrs(op->getContext(), props(op), attrs);
  }
  // Checks attributes that are still in a list, by op name alone; no operation or properties
  // struct is needed.
  static tarn::LogicalResult verifyInherent(OperationName name, NamedAttrList &attrs, EmitErrorFn emitError) {
    return OpT::verifyInherentAttrs(name, attrs, emitError);
  }
};

template <typename OpT>
tarn::LogicalResult foldHookFor(Operation *op, tarn::ArrayRef<Attribute> operands,
                                tarn::SmallVectorImpl<OpFoldResult> &results) {
  using Adaptor = typename OpT::FoldAdaptor;
  // Chooses between the two shapes of `fold`: the one that fills a result list and returns a
  // LogicalResult is tried first, and what remains must be the one that returns a single
  // OpFoldResult.
  if constexpr (requires(OpT o, Adaptor a, tarn::SmallVectorImpl<OpFoldResult> &r) {
                  { o.fold(a, r) } -> std::convertible_to<tarn::LogicalResult>;
                }) {
    // The op's answer is passed on unchanged, so this shape can succeed while adding nothing to
    // `results`.
    return OpT(op).fold(Adaptor(operands, OpT(op)), results);
  } else {
    // The single-result shape is translated here: null becomes failure with `results` untouched,
    // and anything else becomes success with one entry added. An op that changed itself in place
    // must therefore return something non-null, such as its own result, for the fold to count as
    // successful.
    OpFoldResult result = OpT(op).fold(Adaptor(operands, OpT(op)));
    if (!result)
      return tarn::failure();
    results.push_back(result);
    return tarn::success();
  }
}

// Both FoldAdaptor and a callable `fold` are needed. With either one absent the hook is not set,
// and foldHookFor is never instantiated for the class.
template <typename OpT> constexpr bool hasFoldHook() {
  if constexpr (requires { typename OpT::FoldAdaptor; })
    return requires(OpT o, typename OpT::FoldAdaptor a, tarn::SmallVectorImpl<OpFoldResult> &r) { o.fold(a); } ||
           requires(OpT o, typename OpT::FoldAdaptor a, tarn::SmallVectorImpl<OpFoldResult> &r) { o.fold(a, r); };
  else
    return false;
}

} // namespace detail

namespace detail {
// The hook table of `OpT`, made at compile time.
template <typename OpT> constexpr OperationName::Hooks makeOpHooks() {
  using Hooks = OpPropertyHooks<OpT>;
  // The hooks assigned under a condition keep the defaults of the Hooks struct when the class
  // lacks them. Those defaults must exist, because a constexpr table cannot hold an uninitialised
  // member.
  OperationName::Hooks hooks;
  if constexpr (requires(OpAsmParser &p, OperationState &s) { OpT::parse(p, s); })
    hooks.parseAssembly = &OpT::parse;
  // Tests the class's own `print(OpAsmPrinter &)` but stores the static wrapper. OpState's `print`
  // takes a stream, so it does not pass for a custom form.
  if constexpr (requires(OpT op, OpAsmPrinter &p) { op.print(p); })
    hooks.printAssembly = &OpT::printAssemblyHook;
  // From here on the hooks are set unconditionally, apart from the fold hook: OpState or Op
  // supplies a default wherever the class has nothing of its own.
  hooks.verifyInvariants = &OpT::verifyInvariantsHook;
  hooks.verifyRegionInvariants = &OpT::verifyRegionInvariantsHook;
  if constexpr (hasFoldHook<OpT>())
    hooks.foldHook = &foldHookFor<OpT>;
  hooks.getCanonicalizationPatterns = &OpT::getCanonicalizationPatterns;
  hooks.initProperties = &Hooks::init;
  hooks.deleteProperties = &Hooks::destroy;
  hooks.populateDefaultProperties = &Hooks::populateDefault;
  hooks.copyProperties = &Hooks::copy;
  hooks.compareProperties = &Hooks::compare;
  hooks.hashProperties = &Hooks::hash;
  hooks.setPropertiesFromAttr = &Hooks::setFromAttr;
  hooks.getPropertiesAsAttr = &Hooks::getAsAttr;
  hooks.getInherentAttr = &Hooks::getInherent;
  hooks.getInherentAttrOfProperties = &Hooks::getInherentOfProperties;
  hooks.setInherentAttr = &Hooks::setInherent;
  hooks.populateInherentAttrs = &Hooks::populateInherent;
  hooks.verifyInherentAttrs = &Hooks::verifyInherent;
  return hooks;
}
// An inline variable, so the whole program shares one table per op class, with static lifetime.
// Registration stores its address without copying it.
template <typename OpT> inline constexpr OperationName::Hooks kOpHooks = makeOpHooks<OpT>();
} // namespace detail

template <typename OpT> void RegisteredOperationName::insert(Dialect &dialect) {
  // Filled here and moved into the context's storage: no allocation of its
  // own; the hooks are a constant table of the class.
  Impl description;
  description.typeID = TypeID::get<OpT>();
  description.interfaceMap = OpT::getInterfaceMap();
  // Only a view: it points at the class's static array, which lives as long as the process.
  description.traitIDs = OpT::getTraitIDs();
  description.hooks = &detail::kOpHooks<OpT>;
  using Props = typename OpT::Properties;
  // Records which struct the untyped storage holds, so that its type can be compared before a
  // cast.
  description.propertiesTypeID = TypeID::get<Props>();
  // Rounds the size up to a multiple of 8: 12 bytes give (12 + 7) & ~7 = 16, and 8 stay 8. An
  // empty struct has a sizeof of 1 and would take 8 bytes, so it is set to 0 explicitly.
  description.propertiesSize = std::is_empty_v<Props> ? 0 : unsigned((sizeof(Props) + 7) & ~size_t(7));
  description.propertiesAlign = unsigned(alignof(Props));
  // Turns a struct that asks for more, say alignas(16), into a compile error instead of misaligned
  // storage at run time.
  static_assert(alignof(Props) <= 8, "properties are stored with 8-byte alignment");
  // Calls the non-template overload, not this function again. `description` has been moved from
  // afterwards and must not be read.
  insert(std::move(description), OpT::getOperationName(), OpT::getAttributeNames(), dialect);
}

//===----------------------------------------------------------------------===//
// Traits
//===----------------------------------------------------------------------===//

namespace OpTrait {
// The count traits test their count in place and call out only to report:
// every op runs several of them.
namespace impl {
// The count traits below call these once the inline test has already found a mismatch, and return
// their answer as the verdict, so a function here that returned success would let the wrong count
// through.
tarn::LogicalResult verifyZeroRegions(Operation *op);
tarn::LogicalResult verifyOneRegion(Operation *op);
tarn::LogicalResult verifyNRegions(Operation *op, unsigned numRegions);
tarn::LogicalResult verifyAtLeastNRegions(Operation *op, unsigned numRegions);
tarn::LogicalResult verifyZeroResults(Operation *op);
tarn::LogicalResult verifyOneResult(Operation *op);
tarn::LogicalResult verifyNResults(Operation *op, unsigned numResults);
tarn::LogicalResult verifyAtLeastNResults(Operation *op, unsigned numResults);
tarn::LogicalResult verifyZeroSuccessors(Operation *op);
tarn::LogicalResult verifyOneSuccessor(Operation *op);
tarn::LogicalResult verifyNSuccessors(Operation *op, unsigned numSuccessors);
tarn::LogicalResult verifyAtLeastNSuccessors(Operation *op, unsigned numSuccessors);
tarn::LogicalResult verifyZeroOperands(Operation *op);
tarn::LogicalResult verifyOneOperand(Operation *op);
tarn::LogicalResult verifyNOperands(Operation *op, unsigned numOperands);
tarn::LogicalResult verifyAtLeastNOperands(Operation *op, unsigned numOperands);
tarn::LogicalResult verifyOperandSizeAttr(Operation *op, tarn::StringRef sizeAttrName);
tarn::LogicalResult verifyResultSizeAttr(Operation *op, tarn::StringRef sizeAttrName);
// The sizes in `attrName` must be non-negative and sum to `expectedCount`.
tarn::LogicalResult verifyValueSizeAttr(Operation *op, tarn::StringRef attrName, tarn::StringRef valueGroupName,
                                        size_t expectedCount);
// These checks have no inline shortcut: their traits call them for every op that lists the trait,
// so they must handle the valid case too.
tarn::LogicalResult verifySameTypeOperands(Operation *op);
tarn::LogicalResult verifySameOperandsAndResultShape(Operation *op);
tarn::LogicalResult verifySameOperandsAndResultType(Operation *op);
tarn::LogicalResult verifyIsTerminator(Operation *op);
tarn::LogicalResult verifyNoRegionArguments(Operation *op);
tarn::LogicalResult verifyOneBlock(Operation *op);
tarn::LogicalResult verifyIsIsolatedFromAbove(Operation *op);
// Moves constant operands (those defined by ConstantLike ops) to the end,
// keeping their order; succeeds only when something moved.
tarn::LogicalResult foldCommutative(Operation *op, tarn::ArrayRef<Attribute> operands,
                                    tarn::SmallVectorImpl<OpFoldResult> &results);
} // namespace impl

template <typename ConcreteType> class ZeroRegions : public TraitBase<ConcreteType, ZeroRegions> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumRegions() == 0 ? tarn::success() : impl::verifyZeroRegions(op);
  }
};
template <typename ConcreteType> class OneRegion : public TraitBase<ConcreteType, OneRegion> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumRegions() == 1 ? tarn::success() : impl::verifyOneRegion(op);
  }
  // Takes region 0 to exist, which holds once verifyTrait has passed. On an op that is still being
  // built or has not been verified, check the count first.
  Region &getRegion() { return this->getOperation()->getRegion(0); }
};
// Op accepts traits with one type parameter only, so the number sits on an outer class and the
// trait proper is the nested Impl, listed as `NRegions<2>::Impl`. The other numbered traits below
// have the same shape.
template <unsigned N> class NRegions {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, NRegions<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumRegions() == N ? tarn::success() : impl::verifyNRegions(op, N);
    }
  };
};
// A lower bound only; with N = 0 any number of regions passes.
template <unsigned N> class AtLeastNRegions {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, AtLeastNRegions<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumRegions() >= N ? tarn::success() : impl::verifyAtLeastNRegions(op, N);
    }
  };
};
// Has no verifyTrait, so verifyTraitIfAny counts it as passed whatever the number of regions. The
// other Variadic traits work the same way.
template <typename ConcreteType> class VariadicRegions : public TraitBase<ConcreteType, VariadicRegions> {};

template <typename ConcreteType> class ZeroResults : public TraitBase<ConcreteType, ZeroResults> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumResults() == 0 ? tarn::success() : impl::verifyZeroResults(op);
  }
};
template <typename ConcreteType> class OneResult : public TraitBase<ConcreteType, OneResult> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumResults() == 1 ? tarn::success() : impl::verifyOneResult(op);
  }
  // Reads result 0 without a check and relies on verifyTrait above for there being exactly one.
  Value getResult() { return this->getOperation()->getResult(0); }
  Type getType() { return getResult().getType(); }
  // Implicit, so an op handle can be passed directly where a Value is expected, for example as the
  // operand of another op.
  operator Value() { return getResult(); }
  void replaceAllUsesWith(Value value) { this->getOperation()->getResult(0).replaceAllUsesWith(value); }
};
// A typed view of the one result; no check of its own.
template <typename ResultType> class OneTypedResult {
public:
  // The marker type is what the TypedResultTrait concept looks for; without it OpTraitBases would
  // not bring these accessors in, and they would clash with those of OneResult.
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, OneTypedResult<ResultType>::Impl> {
  public:
    using TypedResultMarker = ResultType;
    Value getResult() { return this->getOperation()->getResult(0); }
    // The cast expects the result to have this type already. Since the trait checks nothing,
    // another check of the op has to establish it.
    ResultType getType() { return tarn::cast<ResultType>(getResult().getType()); }
    operator Value() { return getResult(); }
  };
};
template <unsigned N> class NResults {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, NResults<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumResults() == N ? tarn::success() : impl::verifyNResults(op, N);
    }
  };
};
template <unsigned N> class AtLeastNResults {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, AtLeastNResults<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumResults() >= N ? tarn::success() : impl::verifyAtLeastNResults(op, N);
    }
  };
};
template <typename ConcreteType> class VariadicResults : public TraitBase<ConcreteType, VariadicResults> {};

template <typename ConcreteType> class ZeroSuccessors : public TraitBase<ConcreteType, ZeroSuccessors> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumSuccessors() == 0 ? tarn::success() : impl::verifyZeroSuccessors(op);
  }
};
template <typename ConcreteType> class OneSuccessor : public TraitBase<ConcreteType, OneSuccessor> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumSuccessors() == 1 ? tarn::success() : impl::verifyOneSuccessor(op);
  }
  Block *getSuccessor() { return this->getOperation()->getSuccessor(0); }
  // The successor comes before the index here, whereas Operation::setOperand takes the index
  // first.
  void setSuccessor(Block *succ) { this->getOperation()->setSuccessor(succ, 0); }
};
template <unsigned N> class NSuccessors {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, NSuccessors<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumSuccessors() == N ? tarn::success() : impl::verifyNSuccessors(op, N);
    }
  };
};
template <unsigned N> class AtLeastNSuccessors {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, AtLeastNSuccessors<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumSuccessors() >= N ? tarn::success() : impl::verifyAtLeastNSuccessors(op, N);
    }
  };
};
template <typename ConcreteType> class VariadicSuccessors : public TraitBase<ConcreteType, VariadicSuccessors> {};

template <typename ConcreteType> class ZeroOperands : public TraitBase<ConcreteType, ZeroOperands> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumOperands() == 0 ? tarn::success() : impl::verifyZeroOperands(op);
  }
};
template <typename ConcreteType> class OneOperand : public TraitBase<ConcreteType, OneOperand> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return op->getNumOperands() == 1 ? tarn::success() : impl::verifyOneOperand(op);
  }
  // Valid once the count is known to be one, like the other index-0 accessors. OpInvariants and
  // `verify()` may use it when this trait is listed, as it has run by then.
  Value getOperand() { return this->getOperation()->getOperand(0); }
  void setOperand(Value value) { this->getOperation()->setOperand(0, value); }
};
template <unsigned N> class NOperands {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, NOperands<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumOperands() == N ? tarn::success() : impl::verifyNOperands(op, N);
    }
  };
};
template <unsigned N> class AtLeastNOperands {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, AtLeastNOperands<N>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      return op->getNumOperands() >= N ? tarn::success() : impl::verifyAtLeastNOperands(op, N);
    }
  };
};
template <typename ConcreteType> class VariadicOperands : public TraitBase<ConcreteType, VariadicOperands> {};

// The operand groups' sizes live in "operandSegmentSizes".
template <typename ConcreteType>
class AttrSizedOperandSegments : public TraitBase<ConcreteType, AttrSizedOperandSegments> {
public:
  // The attribute name is kept in one function, so that the verifier and code that splits the
  // operands into groups use the same spelling. Three groups of 1, 0 and 2 operands are stored as
  // the sizes 1, 0, 2 on an op with 3 operands.
  static tarn::StringRef getOperandSegmentSizeAttr() { return "operandSegmentSizes"; }
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return impl::verifyOperandSizeAttr(op, getOperandSegmentSizeAttr());
  }
};
template <typename ConcreteType>
class AttrSizedResultSegments : public TraitBase<ConcreteType, AttrSizedResultSegments> {
public:
  // A separate name from the operand sizes, so an op may have both traits at once.
  static tarn::StringRef getResultSegmentSizeAttr() { return "resultSegmentSizes"; }
  static tarn::LogicalResult verifyTrait(Operation *op) {
    return impl::verifyResultSizeAttr(op, getResultSegmentSizeAttr());
  }
};

// Runs the class's generated `verifyInvariantsImpl` at its position.
template <typename ConcreteType> class OpInvariants : public TraitBase<ConcreteType, OpInvariants> {
public:
  // List it after the count traits, so that verifyInvariantsImpl can index operands and results
  // freely. A class that lists this trait without having that function fails to compile, rather
  // than skipping the check.
  static tarn::LogicalResult verifyTrait(Operation *op) { return ConcreteType(op).verifyInvariantsImpl(); }
};

template <typename ConcreteType> class SameTypeOperands : public TraitBase<ConcreteType, SameTypeOperands> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifySameTypeOperands(op); }
};
template <typename ConcreteType>
class SameOperandsAndResultShape : public TraitBase<ConcreteType, SameOperandsAndResultShape> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifySameOperandsAndResultShape(op); }
};
template <typename ConcreteType>
class SameOperandsAndResultType : public TraitBase<ConcreteType, SameOperandsAndResultType> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifySameOperandsAndResultType(op); }
};

// A marker with no check: it shows up in `hasTrait` and in the registered trait ids, and has no
// other effect here. ReturnLike and NoTerminator below are markers as well.
template <typename ConcreteType> class IsCommutative : public TraitBase<ConcreteType, IsCommutative> {};
template <typename ConcreteType> class IsTerminator : public TraitBase<ConcreteType, IsTerminator> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyIsTerminator(op); }
};
template <typename ConcreteType> class ReturnLike : public TraitBase<ConcreteType, ReturnLike> {};
template <typename ConcreteType> class NoTerminator : public TraitBase<ConcreteType, NoTerminator> {};
template <typename ConcreteType> class NoRegionArguments : public TraitBase<ConcreteType, NoRegionArguments> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyNoRegionArguments(op); }
};
// Each region has at most one block: "expects region #N to have 0 or 1
// blocks".
template <typename ConcreteType> class SingleBlock : public TraitBase<ConcreteType, SingleBlock> {
public:
  static tarn::LogicalResult verifyTrait(Operation *op) { return impl::verifyOneBlock(op); }
  Block *getBody(unsigned index = 0) {
    Region &region = this->getOperation()->getRegion(index);
    // Null for a region without a block, which the trait allows, so callers must be ready for it.
    // The region itself has to exist.
    return region.empty() ? nullptr : &region.front();
  }
  Region &getBodyRegion(unsigned index = 0) { return this->getOperation()->getRegion(index); }
  // Needs a body, because getBody's answer is dereferenced without a test. The op goes last, hence
  // behind a terminator that is already there.
  void push_back(Operation *op) { getBody()->push_back(op); }
};
// Every block ends in a TerminatorOpType op (checked in the region pass).
// An op lists SingleBlock right before it: that trait holds the one-block
// check and the body accessors, so that an op has one SingleBlock base and
// `hasTrait<SingleBlock>` answers for it.
template <typename TerminatorOpType> class SingleBlockImplicitTerminator {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, Impl> {
  public:
    using ImplicitTerminatorOpT = TerminatorOpType;
    // Belongs to the region pass because it looks at operations inside the regions, not just at
    // the op itself. It returns at the first region that fails, so one run reports at most one
    // error.
    static tarn::LogicalResult verifyRegionTrait(Operation *op) {
      for (unsigned i = 0, e = op->getNumRegions(); i != e; ++i) {
        Region &region = op->getRegion(i);
        // A region with no block has nothing to terminate and is accepted; a block with no
        // operations is not.
        if (region.empty())
          continue;
        // Looks at the first block only, which covers the region because SingleBlock has ruled out
        // a second one.
        Block &block = region.front();
        // Must come before `back()`, which needs a last operation to refer to.
        if (block.empty())
          return op->emitOpError() << "expects a non-empty block";
        Operation &terminator = block.back();
        if (tarn::isa<TerminatorOpType>(&terminator))
          continue;
        return op->emitOpError() << "expects regions to end with '" << TerminatorOpType::getOperationName()
                                 << "', found '" << terminator.getName() << "'";
      }
      return tarn::success();
    }
  };
};

// The parent op must be one of ParentOpTypes.
template <typename... ParentOpTypes> class HasParent {
public:
  template <typename ConcreteType> class Impl : public TraitBase<ConcreteType, HasParent<ParentOpTypes...>::Impl> {
  public:
    static tarn::LogicalResult verifyTrait(Operation *op) {
      Operation *parent = op->getParentOp();
      // A top-level op has no parent and falls through to the error. Otherwise one matching class
      // is enough, and the tests stop at the first match.
      if (parent && (tarn::isa<ParentOpTypes>(parent) || ...))
        return tarn::success();
      InFlightDiagnostic diag = op->emitOpError();
      // The wording follows the number of allowed parents, and one pair of quotes encloses the
      // whole list: "expects parent op 'a.x'" for one, "expects parent op to be one of 'a.x, a.y'"
      // for two.
      if constexpr (sizeof...(ParentOpTypes) == 1) {
        diag << "expects parent op '";
      } else {
        diag << "expects parent op to be one of '";
      }
      // `first` is cleared inside the fold after each name, so the separator goes before every
      // name but the first.
      bool first = true;
      ((diag << (first ? "" : ", ") << ParentOpTypes::getOperationName(), first = false), ...);
      diag << "'";
      return diag;
    }
    // Without an argument this casts to the first listed parent class. With several allowed
    // parents, name the expected one or test the parent first, since the cast does not try the
    // others.
    template <typename ParentOpType = std::tuple_element_t<0, std::tuple<ParentOpTypes...>>>
    ParentOpType getParentOp() {
      return tarn::cast<ParentOpType>(this->getOperation()->getParentOp());
    }
  };
};

// No region of the op uses a value defined outside it.
template <typename ConcreteType> class IsIsolatedFromAbove : public TraitBase<ConcreteType, IsIsolatedFromAbove> {
public:
  // In the region pass, since the answer depends on the operands of the operations nested inside.
  static tarn::LogicalResult verifyRegionTrait(Operation *op) { return impl::verifyIsIsolatedFromAbove(op); }
};
template <typename ConcreteType>
class AutomaticAllocationScope : public TraitBase<ConcreteType, AutomaticAllocationScope> {};
// A constant: the op folds to its value.
template <typename ConcreteType> class ConstantLike : public TraitBase<ConcreteType, ConstantLike> {};
// The traits from here to the end are bare markers: each adds its id and a true `hasTrait` to the
// op, but no check and no accessor. They are independent, so an op lists each one it wants.
template <typename ConcreteType> class Elementwise : public TraitBase<ConcreteType, Elementwise> {};
template <typename ConcreteType> class Scalarizable : public TraitBase<ConcreteType, Scalarizable> {};
template <typename ConcreteType> class Vectorizable : public TraitBase<ConcreteType, Vectorizable> {};
template <typename ConcreteType> class Tensorizable : public TraitBase<ConcreteType, Tensorizable> {};
template <typename ConcreteType> class HasRecursiveMemoryEffects : public TraitBase<ConcreteType, HasRecursiveMemoryEffects> {};
template <typename ConcreteType> class HasOnlyGraphRegion : public TraitBase<ConcreteType, HasOnlyGraphRegion> {};
} // namespace OpTrait

} // namespace vexo

#endif
