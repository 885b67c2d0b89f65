/*
 * Implements a dialect for tests: uniqued types and an attribute with their storage, the printing
 * of both, and ops with properties and verifiers. The get methods hand a key to the uniquer, which
 * compares it with existing storage or constructs new storage whose strings are copied into the
 * allocator. Ops that keep inherent attributes in a Properties struct convert it to and from a
 * dictionary by attribute name. Many of the verification hooks append an entry to one shared log
 * before they check anything, so a test can read back which hooks ran and in what order, including
 * one that failed.
 */
#include "TestDialect.h"

#include "vexo/IR/DialectImplementation.h"
#include "vexo/IR/Verifier.h"

#include <tuple>

using namespace vexo;
using namespace test;

VEXO_DEFINE_EXPLICIT_TYPE_ID(test::TestDialect)

std::vector<std::string> &test::verificationLog() {
  // One log for the whole process, created on the first call. Nothing in these functions empties
  // it, so entries pile up until a caller clears it through the returned reference.
  static std::vector<std::string> log;
  return log;
}

// Fails when `op` carries a discardable attribute named `failAttr`, whatever its value. The entry
// is logged first, so a failing check leaves its mark too.
tarn::LogicalResult test::logCheck(Operation *op, const char *entry, tarn::StringRef failAttr) {
  verificationLog().push_back(entry);
  if (op->getDiscardableAttr(failAttr))
    return op->emitOpError() << entry << " check failed";
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Storage
//===----------------------------------------------------------------------===//

namespace test::detail {
// The key only borrows its tag, so construct copies the characters into the allocator. Without the
// copy, the stored tag would dangle once the caller's string is gone.
struct ParamTypeStorage : public TypeStorage {
  using KeyTy = std::tuple<unsigned, tarn::StringRef>;
  ParamTypeStorage(unsigned width, tarn::StringRef tag) : width(width), tag(tag) {}
  // Both parts must match: the same width with another tag is a different type.
  bool operator==(const KeyTy &key) const { return key == KeyTy(width, tag); }
  static ParamTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<ParamTypeStorage>())
        ParamTypeStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  unsigned width;
  tarn::StringRef tag;
};

// Uniqued by identifier only; the body is set later, once.
struct StructTypeStorage : public TypeStorage {
  using KeyTy = tarn::StringRef;
  explicit StructTypeStorage(tarn::StringRef identifier) : identifier(identifier) {}
  bool operator==(const KeyTy &key) const { return key == identifier; }
  static StructTypeStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<StructTypeStorage>()) StructTypeStorage(allocator.copyInto(key));
  }
  // The first call sets the body. A later one changes nothing and succeeds only if it names the
  // same members: after a body of (i32), setting (i32) again succeeds and setting (i64) fails.
  tarn::LogicalResult mutate(StorageUniquer::StorageAllocator &allocator, tarn::ArrayRef<Type> newMembers) {
    if (bodySet)
      return tarn::success(newMembers == members);
    // The array passed in belongs to the caller, so the storage keeps its own copy.
    members = allocator.copyInto(newMembers);
    bodySet = true;
    return tarn::success();
  }
  tarn::StringRef identifier;
  tarn::ArrayRef<Type> members;
  // Tells a struct with no body yet from one whose body was set to no members, as `members` is
  // empty in both.
  bool bodySet = false;
};

// As with ParamTypeStorage, the label is copied into the allocator because the key does not own
// it.
struct ParamAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<int64_t, tarn::StringRef>;
  ParamAttrStorage(int64_t value, tarn::StringRef label) : value(value), label(label) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(value, label); }
  static ParamAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    return new (allocator.allocate<ParamAttrStorage>())
        ParamAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  int64_t value;
  tarn::StringRef label;
};
} // namespace test::detail

ParamType ParamType::get(VEXOContext *context, unsigned width, tarn::StringRef tag) {
  return Base::get(context, width, tag);
}
ParamType ParamType::getChecked(EmitErrorFn emitError, VEXOContext *context, unsigned width, tarn::StringRef tag) {
  return Base::getChecked(emitError, context, width, tag);
}
// Widths 1 and 64 pass, 0 and 65 fail. The tag is left unnamed because any tag is accepted.
tarn::LogicalResult ParamType::verifyInvariants(EmitErrorFn emitError, unsigned width, tarn::StringRef) {
  if (width == 0 || width > 64)
    return emitError() << "width must be in 1..64, got " << width;
  return tarn::success();
}
unsigned ParamType::getWidth() const { return getImpl()->width; }
tarn::StringRef ParamType::getTag() const { return getImpl()->tag; }

// The identifier alone is the key, so two calls with one identifier in a context name the same
// struct, along with any body already set on it.
StructType StructType::getIdentified(VEXOContext *context, tarn::StringRef identifier) {
  return Base::get(context, identifier);
}
// Goes through the uniquer to StructTypeStorage::mutate, which supplies the allocator for the
// copy. Setting the body affects every holder of this type.
tarn::LogicalResult StructType::trySetBody(tarn::ArrayRef<Type> members) { return Base::mutate(members); }
tarn::StringRef StructType::getIdentifier() const { return getImpl()->identifier; }
bool StructType::isBodySet() const { return getImpl()->bodySet; }
// Empty for an unset body as well as for a body without members; isBodySet tells them apart.
tarn::ArrayRef<Type> StructType::getMembers() const { return getImpl()->members; }

ParamAttr ParamAttr::get(VEXOContext *context, int64_t value, tarn::StringRef label) {
  return Base::get(context, value, label);
}
int64_t ParamAttr::getValue() const { return getImpl()->value; }
tarn::StringRef ParamAttr::getLabel() const { return getImpl()->label; }

//===----------------------------------------------------------------------===//
// Dialect
//===----------------------------------------------------------------------===//

TestDialect::TestDialect(VEXOContext *context) : Dialect(getDialectNamespace(), context, TypeID::get<TestDialect>()) {
  addTypes<SingletonType, ParamType, StructType>();
  addAttributes<ParamAttr>();
  addOperations<ConstantOp, AddOp, PropsOp, OrderedOp, RegionOp, ReturnOp, BranchOp, SymbolOp, TableOp, UseOp,
                IsolatedOp, FuncOp>();
  allowUnknownOperations();
}

// Picks the form by type, and the last case casts without a test. A type added to the
// constructor's addTypes list therefore needs a branch before that cast.
void TestDialect::printType(Type type, DialectAsmPrinter &printer) const {
  if (tarn::isa<SingletonType>(type)) {
    printer << "singleton";
    return;
  }
  if (auto param = tarn::dyn_cast<ParamType>(type)) {
    printer << "param<" << param.getWidth() << ", ";
    printer.printString(param.getTag());
    printer << ">";
    return;
  }
  // What is neither of the types above must be a StructType here.
  auto structType = tarn::cast<StructType>(type);
  printer << "struct<";
  printer.printString(structType.getIdentifier());
  // A struct that contains itself prints its name only inside.
  tarn::FailureOr<AsmPrinter::CyclicPrintReset> cyclic = printer.tryStartCyclicPrint(structType);
  // The start fails when this struct is already being printed further out, which ends the
  // recursion. `cyclic` must live until the members are printed, since it marks the struct as in
  // progress. An unset body prints the name alone, while a set but empty one also prints ", ()".
  if (tarn::succeeded(cyclic) && structType.isBodySet()) {
    printer << ", (";
    bool first = true;
    for (Type member : structType.getMembers()) {
      printer << (first ? "" : ", ") << member;
      first = false;
    }
    printer << ")";
  }
  printer << ">";
}

// ParamAttr is the one attribute the constructor registers, so the cast needs no test before it.
void TestDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  auto param = tarn::cast<ParamAttr>(attr);
  printer << "param<" << param.getValue() << ", ";
  printer.printString(param.getLabel());
  printer << ">";
}

// Only the name "test.bad" is rejected, whatever its value. It is logged as "attr:test.bad" before
// the error is emitted.
tarn::LogicalResult TestDialect::verifyOperationAttribute(Operation *op, NamedAttribute attribute) {
  verificationLog().push_back("attr:" + attribute.getName().str());
  if (attribute.getName().getValue() == "test.bad")
    return op->emitError() << "bad test attribute";
  return tarn::success();
}

// Accepts everything and only logs. An attribute test.x on argument 1 of region 0 gives
// "arg:0:1:test.x".
tarn::LogicalResult TestDialect::verifyRegionArgAttribute(Operation *, unsigned region, unsigned index,
                                                          NamedAttribute attribute) {
  verificationLog().push_back("arg:" + std::to_string(region) + ":" + std::to_string(index) + ":" +
                              attribute.getName().str());
  return tarn::success();
}
// The same entry form for results, with "result:" in front so that the two hooks can be told apart
// in the log.
tarn::LogicalResult TestDialect::verifyRegionResultAttribute(Operation *, unsigned region, unsigned index,
                                                             NamedAttribute attribute) {
  verificationLog().push_back("result:" + std::to_string(region) + ":" + std::to_string(index) + ":" +
                              attribute.getName().str());
  return tarn::success();
}

//===----------------------------------------------------------------------===//
// Ops
//===----------------------------------------------------------------------===//

tarn::LogicalResult FuncOp::verifyType() {
  // Logged before the check, so the entry appears even when the function type is absent.
  verificationLog().push_back("type");
  if (!getFunctionType())
    return emitOpError() << "requires a function type";
  return tarn::success();
}
tarn::LogicalResult FuncOp::verifyBody() {
  verificationLog().push_back("body");
  return tarn::success();
}

// The array is static because the returned reference only points at it. Its name must match the
// one that the property methods below compare against.
tarn::ArrayRef<tarn::StringRef> ConstantOp::getAttributeNames() {
  static const tarn::StringRef names[] = {"value"};
  return names;
}
// `value` must not be null: its type becomes the type of the single result.
void ConstantOp::build(OpBuilder &, OperationState &state, IntegerAttr value) {
  state.getOrAddProperties<Properties>().value = value;
  state.addTypes(value.getType());
}
// Setting properties from a dictionary without "value" succeeds, so this is where the absence is
// reported.
tarn::LogicalResult ConstantOp::verifyInvariantsImpl() {
  if (!getValue())
    return emitOpError() << "requires attribute 'value'";
  return tarn::success();
}
// A null or non-dictionary attribute fails, silently if no `emitError` is given. A dictionary
// without "value" succeeds and leaves `props` as it was, and a value of any attribute kind is
// taken.
tarn::LogicalResult ConstantOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  if (Attribute value = dict.get("value"))
    props.value = value;
  return tarn::success();
}
Attribute ConstantOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  if (!props.value)
    return Attribute();
  return DictionaryAttr::get(context, {NamedAttribute(StringAttr::get(context, "value"), props.value)});
}
tarn::hash_code ConstantOp::computePropertiesHash(const Properties &props) { return tarn::hash_combine(props.value); }
// No optional value means that the name is not inherent to this op. An optional holding a null
// attribute means that it is inherent but unset.
std::optional<Attribute> ConstantOp::getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name) {
  if (name == "value")
    return props.value;
  return std::nullopt;
}
// Other names are ignored, and a null `value` clears the property.
void ConstantOp::setInherentAttr(Properties &props, tarn::StringRef name, Attribute value) {
  if (name == "value")
    props.value = value;
}
// An unset value is skipped so that the list never receives a null attribute from here.
void ConstantOp::populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
  if (props.value)
    attrs.append(StringAttr::get(context, "value"), props.value);
}

// The result takes the type of `lhs`; the type of `rhs` is not compared with it here.
void AddOp::build(OpBuilder &, OperationState &state, Value lhs, Value rhs) {
  state.addOperands({lhs, rhs});
  state.addTypes(lhs.getType());
}

tarn::ArrayRef<tarn::StringRef> PropsOp::getAttributeNames() {
  static const tarn::StringRef names[] = {"count", "label"};
  return names;
}
// Only `count` is required; an op without `label` verifies.
tarn::LogicalResult PropsOp::verifyInvariantsImpl() {
  if (!getProperties().count)
    return emitOpError() << "requires attribute 'count'";
  return tarn::success();
}
// Each entry is optional, but one that is present must have the right kind. They are stored in
// turn, so with a valid count and an integer as label, `count` has already changed when the label
// makes the call fail.
tarn::LogicalResult PropsOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  if (Attribute count = dict.get("count")) {
    auto typed = tarn::dyn_cast<IntegerAttr>(count);
    if (!typed) {
      if (emitError)
        emitError() << "Invalid attribute `count` in property conversion: " << count;
      return tarn::failure();
    }
    props.count = typed;
  }
  if (Attribute label = dict.get("label")) {
    auto typed = tarn::dyn_cast<StringAttr>(label);
    if (!typed) {
      if (emitError)
        emitError() << "Invalid attribute `label` in property conversion: " << label;
      return tarn::failure();
    }
    props.label = typed;
  }
  return tarn::success();
}
// Builds on populateInherentAttrs so that both list the same attributes. With neither property set
// the result is a null attribute, not an empty dictionary.
Attribute PropsOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  NamedAttrList attrs;
  populateInherentAttrs(context, props, attrs);
  return attrs.empty() ? Attribute() : Attribute(attrs.getDictionary(context));
}
tarn::hash_code PropsOp::computePropertiesHash(const Properties &props) {
  return tarn::hash_combine(props.count, props.label);
}
// As in ConstantOp, a known but unset name gives an engaged optional with a null attribute, and an
// unknown name gives no value.
std::optional<Attribute> PropsOp::getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name) {
  if (name == "count")
    return props.count;
  if (name == "label")
    return props.label;
  return std::nullopt;
}
void PropsOp::setInherentAttr(Properties &props, tarn::StringRef name, Attribute value) {
  // A value of the wrong kind clears the attribute.
  if (name == "count")
    props.count = tarn::dyn_cast_or_null<IntegerAttr>(value);
  else if (name == "label")
    props.label = tarn::dyn_cast_or_null<StringAttr>(value);
}
void PropsOp::populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
  if (props.count)
    attrs.append(StringAttr::get(context, "count"), props.count);
  if (props.label)
    attrs.append(StringAttr::get(context, "label"), props.label);
}

namespace {
// Must select the same ops as the walk in checkReturns, or the handed-over list and the list found
// here could lead to different results.
bool isTestReturn(Operation &op) { return tarn::isa<ReturnOp>(&op); }

// The returns below `op` (those handed over, else found here): one marked
// "bad" fails. Logs which of them it checked.
tarn::LogicalResult checkReturns(Operation *op, const std::vector<Operation *> *found) {
  // The entry tells a test which path ran: "returns:handed" for a list from the verifier's walk,
  // "returns:own" for one collected here.
  verificationLog().push_back(found ? "returns:handed" : "returns:own");
  std::vector<Operation *> own;
  if (!found) {
    op->walk([&](Operation *nested) {
      if (tarn::isa<ReturnOp>(nested))
        own.push_back(nested);
    });
    // From here on one loop serves both cases. `own` is a local of this function, so the pointer
    // stays valid until the return.
    found = &own;
  }
  // Stops at the first marked return, so two bad ones give one error.
  for (Operation *returnOp : *found)
    if (returnOp->hasAttr("bad"))
      return returnOp->emitOpError() << "is bad";
  return tarn::success();
}
} // namespace

// With "check_returns", a check of the returns below it, which it hands to
// the verifier's walk when it can.
tarn::LogicalResult OrderedOp::verify() {
  verificationLog().push_back("verify");
  if (!getOperation()->hasAttr("check_returns"))
    return tarn::success();
  // Facts are absent when no verifier walk is active. If deferNestedCheck accepts, success here
  // only means that the check was passed on: checkReturns gives its verdict later with the
  // collected returns. If it declines, the check runs at once with its own walk.
  vexo::detail::VerifierWalkFacts *facts = vexo::detail::getActiveVerifierWalkFacts();
  if (facts && facts->deferNestedCheck(getOperation(), isTestReturn, checkReturns))
    return tarn::success();
  return checkReturns(getOperation(), nullptr);
}
tarn::LogicalResult OrderedOp::verifyRegions() {
  verificationLog().push_back("regions");
  return tarn::success();
}

// A nested reference is not a FlatSymbolRefAttr, so it gets the same error as an absent callee.
tarn::LogicalResult UseOp::verifySymbolUses(SymbolTableCollection &symbolTable) {
  auto callee = getOperation()->getAttrOfType<FlatSymbolRefAttr>("callee");
  if (!callee)
    return emitOpError() << "requires a 'callee' symbol reference";
  // The search starts at this op and stops at the nearest symbol table, so a symbol of an outer
  // table does not count. Going through `symbolTable` lets the uses under one table share its
  // lookups instead of scanning for each.
  if (!symbolTable.lookupNearestSymbolFrom(getOperation(), callee))
    return emitOpError() << "'" << callee.getValue() << "' does not reference a valid symbol";
  return tarn::success();
}
