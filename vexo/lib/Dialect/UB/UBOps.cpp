// The ub dialect: the poison attribute and op.
#include "vexo/Dialect/UB/UBOps.h"

#include "vexo/IR/DialectImplementation.h"

using namespace vexo;
using namespace vexo::ub;

// Defines a dialect with one attribute, printed as `poison`, and one op that carries such an
// attribute in its properties. Building and parsing fill that property, printing and folding read
// it, and the verifier rejects an op where it is still null. The remaining hooks move the property
// to and from dictionary and named-attribute form. Folding and `materializeConstant` are
// counterparts: the attribute that one returns is what the other turns back into an op.
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::ub::UBDialect)
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::ub::PoisonOp)
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::ub::PoisonOp::Properties)

UBDialect::UBDialect(VEXOContext *context) : Dialect(getDialectNamespace(), context, TypeID::get<UBDialect>()) {
  addAttributes<PoisonAttr>();
  addOperations<PoisonOp>();
}

UBDialect::~UBDialect() = default;

Attribute UBDialect::parseAttribute(DialectAsmParser &parser, Type) const {
  // Taken before the keyword is consumed, so that the error below points at the keyword itself.
  tarn::SMLoc loc = parser.getCurrentLocation();
  tarn::StringRef keyword;
  if (parser.parseKeyword(&keyword))
    return Attribute();
  if (keyword != "poison") {
    (void)(parser.emitError(loc) << "unknown ub attribute '" << keyword << "'");
    return Attribute();
  }
  return PoisonAttr::get(getContext());
}

// Writes the keyword alone, because `AsmPrinter::printAttribute` has already written `#`, the
// namespace and a dot. The word must stay the one `parseAttribute` accepts.
void UBDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  if (tarn::isa<PoisonAttr>(attr))
    printer.getStream() << "poison";
}

// Answers null for a value that is not a poison attribute, so no op is created for it.
Operation *UBDialect::materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) {
  auto poison = tarn::dyn_cast<PoisonAttrInterface>(value);
  if (!poison)
    return nullptr;
  return PoisonOp::create(builder, loc, type, poison);
}

PoisonAttr PoisonAttr::get(VEXOContext *context) { return Base::get(context); }

//===----------------------------------------------------------------------===//
// PoisonOp
//===----------------------------------------------------------------------===//

tarn::ArrayRef<tarn::StringRef> PoisonOp::getAttributeNames() {
  // `verifyInherentAttrs` looks up entry 0, so `value` must stay first. The array is static
  // because the returned ArrayRef does not own its elements.
  static const tarn::StringRef names[] = {"value"};
  return names;
}

void PoisonOp::build(OpBuilder &, OperationState &state, Type type, PoisonAttrInterface value) {
  state.getOrAddProperties<Properties>().value = value;
  state.addTypes(type);
}

void PoisonOp::build(OpBuilder &builder, OperationState &state, Type type) {
  build(builder, state, type, PoisonAttrInterface(PoisonAttr::get(state.getContext())));
}

PoisonOp PoisonOp::create(OpBuilder &builder, Location loc, Type type, PoisonAttrInterface value) {
  OperationState state(loc, getOperationName());
  build(builder, state, type, value);
  return tarn::dyn_cast<PoisonOp>(builder.create(state));
}

PoisonOp PoisonOp::create(OpBuilder &builder, Location loc, Type type) {
  OperationState state(loc, getOperationName());
  build(builder, state, type);
  return tarn::dyn_cast<PoisonOp>(builder.create(state));
}

tarn::ParseResult PoisonOp::parse(OpAsmParser &parser, OperationState &state) {
  Properties &props = state.getOrAddProperties<Properties>();
  // The default is set before looking for `<`, so `: i32` alone yields the plain poison value, the
  // case in which `print` leaves the brackets out.
  props.value = PoisonAttr::get(state.getContext());
  if (tarn::succeeded(parser.parseOptionalLess())) {
    tarn::SMLoc valueLoc = parser.getCurrentLocation();
    Attribute value;
    if (parser.parseAttribute(value) || parser.parseGreater())
      return tarn::failure();
    // Any attribute parses between the brackets; one without the poison interface becomes null
    // here and is reported at its own start.
    props.value = tarn::dyn_cast<PoisonAttrInterface>(value);
    if (!props.value)
      return parser.emitError(valueLoc) << "expected a poison attribute, but got: " << value;
  }
  Type type;
  if (parser.parseOptionalAttrDict(state) || parser.parseColonType(type))
    return tarn::failure();
  state.addTypes(type);
  return tarn::success();
}

void PoisonOp::print(OpAsmPrinter &printer) {
  PoisonAttrInterface value = getValue();
  // Only a value other than the default is spelled out; `parse` restores the default when the
  // brackets are missing.
  if (Attribute(value) != PoisonAttr::get(getContext())) {
    printer.getStream() << " <";
    printer.printAttribute(value);
    printer.getStream() << '>';
  }
  // `value` is left out of the dictionary because the brackets, or their absence, already express
  // it.
  printer.printOptionalAttrDict(getOperation(), {"value"});
  printer.getStream() << " : ";
  printer.printType(getType());
}

OpFoldResult PoisonOp::fold(FoldAdaptor) { return Attribute(getValue()); }

// Adds nothing to the list, so the op reports no memory effects.
void PoisonOp::getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &) {}

tarn::LogicalResult PoisonOp::verifyInvariantsImpl() {
  // The value can be null here, since `setPropertiesFromAttr` accepts a dictionary without it and
  // `setInherentAttr` can clear it.
  if (!getProperties().value)
    return emitOpError() << "requires attribute 'value'";
  return tarn::success();
}

// Writes `props` only once the value has the right kind, so a failure leaves it unchanged. A null
// or non-dictionary `attr` fails, and `emitError` may be empty, in which case the failure is
// silent.
tarn::LogicalResult PoisonOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  Attribute value = dict.get("value");
  // A missing entry succeeds and keeps the current value; requiring one is left to
  // `verifyInvariantsImpl`.
  if (!value)
    return tarn::success();
  auto poison = tarn::dyn_cast<PoisonAttrInterface>(value);
  if (!poison) {
    if (emitError)
      emitError() << "Invalid attribute `value` in property conversion: " << value;
    return tarn::failure();
  }
  props.value = poison;
  return tarn::success();
}

// An unset value gives a null attribute, not an empty dictionary.
Attribute PoisonOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  if (!props.value)
    return Attribute();
  NamedAttribute entry(StringAttr::get(context, "value"), props.value);
  // A single entry is trivially sorted; a second property would have to be added in name order.
  return DictionaryAttr::getWithSorted(context, entry);
}

tarn::hash_code PoisonOp::computePropertiesHash(const Properties &props) { return tarn::hash_combine(Attribute(props.value)); }

// `nullopt` means the name is not an inherent attribute, while a null Attribute inside the
// optional means `value` is known but unset.
std::optional<Attribute> PoisonOp::getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name) {
  if (name == "value")
    return Attribute(props.value);
  return std::nullopt;
}

void PoisonOp::setInherentAttr(Properties &props, tarn::StringRef name, Attribute value) {
  // A null attribute or one of another kind clears the property without an error; other names are
  // ignored.
  if (name == "value")
    props.value = tarn::dyn_cast_or_null<PoisonAttrInterface>(value);
}

void PoisonOp::populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
  if (props.value)
    attrs.append(StringAttr::get(context, "value"), props.value);
}

// Checks only the kind of a `value` that is present; an absent one passes.
tarn::LogicalResult PoisonOp::verifyInherentAttrs(OperationName name, NamedAttrList &attrs, EmitErrorFn emitError) {
  Attribute value = attrs.get(name.getAttributeNames()[0]);
  if (value && !tarn::isa<PoisonAttrInterface>(value)) {
    if (emitError)
      emitError() << "attribute 'value' failed to satisfy constraint: poison attribute interface";
    return tarn::failure();
  }
  return tarn::success();
}
