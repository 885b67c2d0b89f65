// The builtin dialect and the module op.
#include "vexo/IR/BuiltinDialect.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/OpAsmPrinter.h"

using namespace vexo;

// Registers the builtin types, attributes and the module op with a context, and implements that
// op. A module keeps its name and visibility as two string attributes in its Properties, and
// either may be null when unset. Builders and the parser fill an OperationState with those
// properties and one region, from which the operation is created; the printer writes the same
// parts back in the order the parser reads them. The remaining methods carry the properties to and
// from generic attributes, by dictionary or by name, so both names must be spelled alike
// throughout.
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::BuiltinDialect)
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::ModuleOp)
VEXO_DEFINE_EXPLICIT_TYPE_ID(vexo::ModuleOp::Properties)

BuiltinDialect::BuiltinDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<BuiltinDialect>()) {
  // Lists the concrete classes that have a `get` of their own. FloatType and FixedVectorType are
  // absent because their `classof` only tests for classes or contents found here.
  addTypes<IntegerType, IndexType, Float16Type, BFloat16Type, Float32Type, Float64Type, Float80Type, Float128Type,
           FloatTF32Type, Float8E4M3FNType, Float8E5M2Type, Float8E4M3Type, NoneType, TokenType, VectorType,
           RankedTensorType, UnrankedTensorType, FunctionType, GraphType>();
  // Locations are attributes too, which is why the three Loc classes are registered here.
  addAttributes<StringAttr, IntegerAttr, FloatAttr, ArrayAttr, DictionaryAttr, UnitAttr, SymbolRefAttr, TypeAttr,
                DenseIntOrFPElementsAttr, DenseStringElementsAttr, SparseElementsAttr, DenseArrayAttr, FileLineColLoc,
                UnknownLoc, FusedLoc>();
  addOperations<ModuleOp>();
}

BuiltinDialect::~BuiltinDialect() = default;

//===----------------------------------------------------------------------===//
// ModuleOp
//===----------------------------------------------------------------------===//

tarn::ArrayRef<tarn::StringRef> ModuleOp::getAttributeNames() {
  // Static, because the returned ArrayRef only points at the array and must outlive the call.
  static const tarn::StringRef names[] = {"sym_name", "sym_visibility"};
  return names;
}

// Leaves the state with one region holding one block, which verifyInvariantsImpl requires. Without
// a name the properties are not touched.
void ModuleOp::build(OpBuilder &, OperationState &state, std::optional<tarn::StringRef> name) {
  Region *body = state.addRegion();
  body->push_back(new Block());
  if (name)
    state.getOrAddProperties<Properties>().sym_name = StringAttr::get(state.getContext(), *name);
}

ModuleOp ModuleOp::create(Location loc, std::optional<tarn::StringRef> name) {
  OpBuilder builder(loc.getContext());
  OperationState state(loc, getOperationName());
  build(builder, state, name);
  return ModuleOp(Operation::create(state));
}

// An unset name gives nullopt, whereas a name set to an empty string comes back as an engaged,
// empty StringRef.
std::optional<tarn::StringRef> ModuleOp::getName() {
  StringAttr name = getProperties().sym_name;
  if (!name)
    return std::nullopt;
  return name.getValue();
}

// Passing nullopt clears the name by storing a null attribute.
void ModuleOp::setSymName(std::optional<tarn::StringRef> name) {
  getProperties().sym_name = name ? StringAttr::get(getContext(), *name) : StringAttr();
}

tarn::LogicalResult ModuleOp::verifyInvariantsImpl() {
  // The body must be one block (an empty region is refused too).
  if (getBodyRegion().empty())
    return emitOpError() << "expects a non-empty body";
  return tarn::success();
}

tarn::ParseResult ModuleOp::parse(OpAsmParser &parser, OperationState &state) {
  StringAttr name;
  if (tarn::succeeded(parser.parseOptionalSymbolName(name)))
    state.getOrAddProperties<Properties>().sym_name = name;
  // Taken before the dictionary is read, so an error about an attribute's kind points at its start
  // and not past its end.
  tarn::SMLoc attrsLoc = parser.getCurrentLocation();
  if (parser.parseOptionalAttrDictWithKeyword(state))
    return tarn::failure();
  auto emitAtAttrs = [&]() { return parser.emitError(attrsLoc); };
  if (tarn::failed(verifyInherentAttrs(state.name, state.attributes, emitAtAttrs)))
    return tarn::failure();
  Region *body = state.addRegion();
  if (parser.parseRegion(*body))
    return tarn::failure();
  // `{}` parses to a region with no block; adding one gives the same shape as `build`.
  if (body->empty())
    body->push_back(new Block());
  return tarn::success();
}

void ModuleOp::print(OpAsmPrinter &printer) {
  if (StringAttr name = getSymNameAttr()) {
    printer.getStream() << ' ';
    printer.printSymbolName(name.getValue());
  }
  // The name is already printed as a symbol, so it is left out here; a visibility still shows in
  // the dictionary.
  printer.printOptionalAttrDictWithKeyword(getOperation(), {"sym_name"});
  printer.getStream() << ' ';
  printer.printRegion(getBodyRegion(), /*printEntryBlockArgs=*/false);
}

// A name missing from the dictionary leaves its field as it was, and other keys are ignored.
// `emitError` may be null, in which case a failure is silent.
tarn::LogicalResult ModuleOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return tarn::failure();
  }
  auto take = [&](tarn::StringRef name, StringAttr &field) -> tarn::LogicalResult {
    Attribute value = dict.get(name);
    if (!value)
      return tarn::success();
    auto typed = tarn::dyn_cast<StringAttr>(value);
    if (!typed) {
      if (emitError)
        emitError() << "Invalid attribute `" << name << "` in property conversion: " << value;
      return tarn::failure();
    }
    field = typed;
    return tarn::success();
  };
  if (tarn::failed(take("sym_name", props.sym_name)))
    return tarn::failure();
  return take("sym_visibility", props.sym_visibility);
}

Attribute ModuleOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  tarn::SmallVector<NamedAttribute, 2> attrs;
  if (props.sym_name)
    attrs.push_back(NamedAttribute(StringAttr::get(context, "sym_name"), props.sym_name));
  if (props.sym_visibility)
    attrs.push_back(NamedAttribute(StringAttr::get(context, "sym_visibility"), props.sym_visibility));
  // With neither field set the result is a null attribute, not an empty dictionary.
  if (attrs.empty())
    return Attribute();
  // getWithSorted relies on the order of the pushes above: "sym_name" sorts before
  // "sym_visibility".
  return DictionaryAttr::getWithSorted(context, attrs);
}

tarn::hash_code ModuleOp::computePropertiesHash(const Properties &props) {
  return tarn::hash_combine(props.sym_name, props.sym_visibility);
}

// Two kinds of absence differ here: nullopt means the name is not inherent to the op, while an
// engaged optional holding a null attribute means it is inherent but unset.
std::optional<Attribute> ModuleOp::getInherentAttr(VEXOContext *, const Properties &props, tarn::StringRef name) {
  if (name == "sym_name")
    return props.sym_name;
  if (name == "sym_visibility")
    return props.sym_visibility;
  return std::nullopt;
}

// A null or non-string value clears the field, and an unknown name changes nothing.
void ModuleOp::setInherentAttr(Properties &props, tarn::StringRef name, Attribute value) {
  if (name == "sym_name")
    props.sym_name = tarn::dyn_cast_or_null<StringAttr>(value);
  else if (name == "sym_visibility")
    props.sym_visibility = tarn::dyn_cast_or_null<StringAttr>(value);
}

void ModuleOp::populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
  if (props.sym_name)
    attrs.append(StringAttr::get(context, "sym_name"), props.sym_name);
  if (props.sym_visibility)
    attrs.append(StringAttr::get(context, "sym_visibility"), props.sym_visibility);
}

// Absent attributes pass; the first one present that is not a string ends the check.
tarn::LogicalResult ModuleOp::verifyInherentAttrs(OperationName name, NamedAttrList &attrs, EmitErrorFn emitError) {
  for (StringAttr attrName : name.getAttributeNames()) {
    Attribute value = attrs.get(attrName);
    if (value && !tarn::isa<StringAttr>(value)) {
      if (emitError)
        emitError() << "attribute '" << attrName.getValue() << "' failed to satisfy constraint: string attribute";
      return tarn::failure();
    }
  }
  return tarn::success();
}
