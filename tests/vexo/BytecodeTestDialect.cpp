/*
 * Implements a small dialect for exercising bytecode round trips, with an attribute that pairs an
 * integer with a label and operations that store their properties in different ways. PropsOp
 * encodes its fields itself in a layout that depends on the bytecode version, DictPropsOp works
 * through dictionary conversion, and HookOp and InPlaceHookOp let static hooks replace their
 * encoding. Readers and writers come in pairs that must agree on field order and kind, because the
 * stream is consumed in the order it was produced. The hooks and the encodePairsInBinary flag are
 * static, so a change to them affects all contexts in the process until it is undone.
 */
#include "BytecodeTestDialect.h"

#include "tarn/Hashing.h"

using namespace vexo;
using namespace vexo::bctest;
using namespace tarn;

//===----------------------------------------------------------------------===//
// PairAttr and the dialect's bytecode encoding
//===----------------------------------------------------------------------===//

namespace vexo::bctest::detail {
// Uniqued storage behind PairAttr. The comparison uses the integer and the label's text, so two
// requests for the same pair resolve to one storage object.
struct PairAttrStorage : public AttributeStorage {
  using KeyTy = std::tuple<int64_t, StringRef>;
  PairAttrStorage(int64_t value, StringRef label) : value(value), label(label) {}
  bool operator==(const KeyTy &key) const { return key == KeyTy(value, label); }
  static PairAttrStorage *construct(StorageUniquer::StorageAllocator &allocator, const KeyTy &key) {
    // The label is copied into the allocator because the key may refer to a temporary, such as the
    // local std::string in parseAttribute, which dies when that method returns.
    return new (allocator.allocate<PairAttrStorage>())
        PairAttrStorage(std::get<0>(key), allocator.copyInto(std::get<1>(key)));
  }
  int64_t value;
  StringRef label;
};
} // namespace vexo::bctest::detail

PairAttr PairAttr::get(VEXOContext *context, int64_t value, StringRef label) {
  return Base::get(context, value, label);
}
int64_t PairAttr::getValue() const { return getImpl()->value; }
StringRef PairAttr::getLabel() const { return getImpl()->label; }

// While this is false, writeAttribute reports failure even for a PairAttr, so the binary form is
// not produced. Reading is not affected by it.
bool BytecodeTestDialect::encodePairsInBinary = true;

namespace {
class TestBytecodeInterface : public BytecodeDialectInterface {
public:
  using BytecodeDialectInterface::BytecodeDialectInterface;

  Attribute readAttribute(DialectBytecodeReader &reader) const override {
    int64_t value = 0;
    StringRef label;
    // The integer comes first and the label second, as writeAttribute emits them. The first failed
    // read ends the chain, and a null Attribute tells the caller about it.
    if (failed(reader.readSignedVarInt(value)) || failed(reader.readString(label)))
      return Attribute();
    return PairAttr::get(reader.getContext(), value, label);
  }
  LogicalResult writeAttribute(Attribute attr, DialectBytecodeWriter &writer) const override {
    auto pair = dyn_cast<PairAttr>(attr);
    // This check precedes the first write, so a refusal leaves nothing half-written in the stream.
    if (!pair || !BytecodeTestDialect::encodePairsInBinary)
      return failure();
    writer.writeSignedVarInt(pair.getValue());
    // The label lives in the attribute's uniqued storage rather than in a local buffer, so the
    // reference stays valid after this method returns.
    writer.writeOwnedString(pair.getLabel());
    return success();
  }
};
} // namespace

BytecodeTestDialect::BytecodeTestDialect(VEXOContext *context)
    : Dialect(getDialectNamespace(), context, TypeID::get<BytecodeTestDialect>()) {
  addAttributes<PairAttr>();
  addOperations<DictPropsOp, HookOp, InPlaceHookOp, PropsOp>();
  addInterface<TestBytecodeInterface>();
}

Attribute BytecodeTestDialect::parseAttribute(DialectAsmParser &parser, Type) const {
  int64_t value = 0;
  std::string label;
  // Parser calls convert to true on failure, so the chain stops at the first mismatch. For pair<5,
  // "ab"> it leaves value at 5 and label as ab.
  if (parser.parseKeyword("pair") || parser.parseLess() || parser.parseInteger(value) || parser.parseComma() ||
      parser.parseString(&label) || parser.parseGreater())
    return Attribute();
  return PairAttr::get(getContext(), value, label);
}

void BytecodeTestDialect::printAttribute(Attribute attr, DialectAsmPrinter &printer) const {
  auto pair = cast<PairAttr>(attr);
  printer << "pair<" << pair.getValue() << ", ";
  // printString quotes and escapes the label, which parseString in parseAttribute needs to read it
  // back.
  printer.printString(pair.getLabel());
  printer << ">";
}

namespace {
// The property hooks of an op with one attribute property named `name`.
template <typename PropsT, Attribute PropsT::*field>
LogicalResult setSingle(PropsT &props, Attribute attr, EmitErrorFn emitError, StringRef name) {
  // A null attribute and one of another kind both end up as a null dict here and are rejected the
  // same way.
  auto dict = dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    // The emitter is optional; without one the failure is reported only through the result.
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return failure();
  }
  // A missing key is not an error: the field keeps its current value, so an empty dictionary
  // succeeds and changes nothing. Other keys are ignored.
  if (Attribute value = dict.get(name))
    props.*field = value;
  return success();
}
template <typename PropsT, Attribute PropsT::*field>
Attribute getSingle(VEXOContext *context, const PropsT &props, StringRef name) {
  // An unset field gives a null Attribute, not an empty dictionary.
  if (!(props.*field))
    return Attribute();
  NamedAttribute entry(StringAttr::get(context, name), props.*field);
  return DictionaryAttr::get(context, ArrayRef<NamedAttribute>(entry));
}
} // namespace

//===----------------------------------------------------------------------===//
// PropsOp
//===----------------------------------------------------------------------===//

ArrayRef<StringRef> PropsOp::getAttributeNames() {
  // Static because the returned ArrayRef points into this array and must outlive the call.
  static const StringRef names[] = {"count", "value", "operandSegmentSizes"};
  return names;
}

LogicalResult PropsOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  auto dict = dyn_cast_or_null<DictionaryAttr>(attr);
  if (!dict) {
    if (emitError)
      emitError() << "expected DictionaryAttr to set properties";
    return failure();
  }
  if (Attribute count = dict.get("count")) {
    // The cast result is stored before it is checked, so a count of the wrong kind, such as a
    // string attribute, leaves props.count null when the method fails. Callers should not rely on
    // props after a failure.
    props.count = dyn_cast<IntegerAttr>(count);
    if (!props.count) {
      if (emitError)
        emitError() << "Invalid attribute `count` in property conversion: " << count;
      return failure();
    }
  }
  if (Attribute value = dict.get("value"))
    props.value = value;
  if (Attribute sizes = dict.get("operandSegmentSizes")) {
    auto segmentEmitter = [&]() -> InFlightDiagnostic { return emitError() << "for `operandSegmentSizes`: "; };
    // The prefixing lambda is always callable, even when the emitError it captures is empty.
    // Passing it on in that case would make a conversion error call an empty function, so an empty
    // emitter is passed instead.
    if (emitError)
      return convertFromAttribute(props.operandSegmentSizes, sizes, segmentEmitter);
    return convertFromAttribute(props.operandSegmentSizes, sizes, EmitErrorFn());
  }
  return success();
}

// The dictionary is never empty, since populateInherentAttrs adds the segment sizes
// unconditionally and leaves out only a null count or value.
Attribute PropsOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  NamedAttrList attrs;
  populateInherentAttrs(context, props, attrs);
  return attrs.getDictionary(context);
}

hash_code PropsOp::computePropertiesHash(const Properties &props) {
  // The segment sizes are hashed element by element, so equal contents give equal hashes wherever
  // the arrays are stored.
  return hash_combine(props.count, props.value, hash_combine_range(props.operandSegmentSizes.begin(),
                                                                   props.operandSegmentSizes.end()));
}

// Distinguishes two kinds of absence: a known name whose field is unset gives an optional holding
// a null Attribute, while an unknown name gives nullopt.
std::optional<Attribute> PropsOp::getInherentAttr(VEXOContext *context, const Properties &props, StringRef name) {
  if (name == "count")
    return props.count;
  if (name == "value")
    return props.value;
  if (name == "operandSegmentSizes")
    return convertToAttribute(context, props.operandSegmentSizes);
  return std::nullopt;
}

// Has no way to report an error. A null value, or one that is not an IntegerAttr, clears count; a
// failed size conversion is dropped silently; unknown names are ignored.
void PropsOp::setInherentAttr(Properties &props, StringRef name, Attribute value) {
  if (name == "count")
    props.count = dyn_cast_or_null<IntegerAttr>(value);
  else if (name == "value")
    props.value = value;
  else if (name == "operandSegmentSizes")
    (void)convertFromAttribute(props.operandSegmentSizes, value, EmitErrorFn());
}

void PropsOp::populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs) {
  if (props.count)
    attrs.append("count", props.count);
  if (props.value)
    attrs.append("value", props.value);
  attrs.append("operandSegmentSizes", convertToAttribute(context, props.operandSegmentSizes));
}

// The form the generated ops use.
LogicalResult PropsOp::readProperties(DialectBytecodeReader &reader, OperationState &state) {
  // A reference into the operation state, so the reads below fill the properties that the new
  // operation will be built from.
  auto &prop = state.getOrAddProperties<Properties>();
  if (failed(reader.readOptionalAttribute(prop.count)) || failed(reader.readAttribute(prop.value)))
    return failure();
  // Below version 6 the sizes are stored as a dense array attribute, from 6 on as a sparse array.
  // writeProperties must branch at the same version.
  if (reader.getBytecodeVersion() < 6) {
    DenseI32ArrayAttr sizes;
    if (failed(reader.readAttribute(sizes)))
      return failure();
    // The copy below has no bound of its own, so a longer array would run past the fixed-size
    // property. A shorter one is accepted: two stored sizes overwrite the first two entries and
    // the rest keep their values.
    if (sizes.size() > prop.operandSegmentSizes.size())
      return reader.emitError("size mismatch for operand/result_segment_size");
    std::copy(sizes.asArrayRef().begin(), sizes.asArrayRef().end(), prop.operandSegmentSizes.begin());
    return success();
  }
  return reader.readSparseArray(MutableArrayRef<int32_t>(prop.operandSegmentSizes));
}

void PropsOp::writeProperties(DialectBytecodeWriter &writer) {
  auto &prop = getProperties();
  // count uses the optional form because it may be unset, while value uses the required form.
  // readProperties makes the matching calls in the same order.
  writer.writeOptionalAttribute(prop.count);
  writer.writeAttribute(prop.value);
  if (writer.getBytecodeVersion() < 6)
    writer.writeAttribute(DenseI32ArrayAttr::get(getContext(), prop.operandSegmentSizes));
  else
    writer.writeSparseArray(ArrayRef<int32_t>(prop.operandSegmentSizes));
}

//===----------------------------------------------------------------------===//
// DictPropsOp
//===----------------------------------------------------------------------===//

ArrayRef<StringRef> DictPropsOp::getAttributeNames() {
  static const StringRef names[] = {"value"};
  return names;
}

// Shares setSingle with HookOp; the member pointer selects the field and the string selects the
// dictionary key.
LogicalResult DictPropsOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  return setSingle<Properties, &Properties::value>(props, attr, emitError, "value");
}

Attribute DictPropsOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  return getSingle<Properties, &Properties::value>(context, props, "value");
}

hash_code DictPropsOp::computePropertiesHash(const Properties &props) { return hash_value(props.value); }

std::optional<Attribute> DictPropsOp::getInherentAttr(VEXOContext *, const Properties &props, StringRef name) {
  if (name == "value")
    return props.value;
  return std::nullopt;
}

void DictPropsOp::setInherentAttr(Properties &props, StringRef name, Attribute value) {
  if (name == "value")
    props.value = value;
}

void DictPropsOp::populateInherentAttrs(VEXOContext *, const Properties &props, NamedAttrList &attrs) {
  if (props.value)
    attrs.append("value", props.value);
}

//===----------------------------------------------------------------------===//
// HookOp
//===----------------------------------------------------------------------===//

std::function<void(DialectBytecodeWriter &)> HookOp::writeHook;
// Replaces the default payload decoding of both HookOp and InPlaceHookOp when set, as writeHook
// does for encoding. Install them as a matching pair, since a reader must consume exactly what was
// written, and assign an empty function to return to the default.
std::function<LogicalResult(DialectBytecodeReader &, HookOp::Properties &)> HookOp::readHook;

ArrayRef<StringRef> HookOp::getAttributeNames() {
  static const StringRef names[] = {"payload"};
  return names;
}

LogicalResult HookOp::setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError) {
  return setSingle<Properties, &Properties::payload>(props, attr, emitError, "payload");
}

Attribute HookOp::getPropertiesAsAttr(VEXOContext *context, const Properties &props) {
  return getSingle<Properties, &Properties::payload>(context, props, "payload");
}

hash_code HookOp::computePropertiesHash(const Properties &props) { return hash_value(props.payload); }

std::optional<Attribute> HookOp::getInherentAttr(VEXOContext *, const Properties &props, StringRef name) {
  if (name == "payload")
    return props.payload;
  return std::nullopt;
}

void HookOp::setInherentAttr(Properties &props, StringRef name, Attribute value) {
  if (name == "payload")
    props.payload = value;
}

void HookOp::populateInherentAttrs(VEXOContext *, const Properties &props, NamedAttrList &attrs) {
  if (props.payload)
    attrs.append("payload", props.payload);
}

LogicalResult HookOp::readProperties(DialectBytecodeReader &reader, OperationState &state) {
  auto &prop = state.getOrAddProperties<Properties>();
  // The hook takes over completely: payload is not read afterwards, so the hook must fill prop
  // itself.
  if (readHook)
    return readHook(reader, prop);
  return reader.readAttribute(prop.payload);
}

void HookOp::writeProperties(DialectBytecodeWriter &writer) {
  // The hook receives only the writer and not the operation, so any property data it needs must be
  // captured when it is installed.
  if (writeHook)
    return writeHook(writer);
  writer.writeAttribute(getProperties().payload);
}

//===----------------------------------------------------------------------===//
// InPlaceHookOp
//===----------------------------------------------------------------------===//

LogicalResult InPlaceHookOp::readProperties(DialectBytecodeReader &reader, OperationState &state) {
  // Only obtains the storage from the state; the decoding is left to readPropertiesInPlace, so
  // both entry points consume the same bytes.
  return readPropertiesInPlace(reader, state.getOrAddProperties<Properties>());
}

// Decodes into properties the caller already holds, without needing an OperationState.
LogicalResult InPlaceHookOp::readPropertiesInPlace(DialectBytecodeReader &reader, Properties &props) {
  // Uses HookOp's hook rather than one of its own, so this op's Properties must be able to bind to
  // HookOp::Properties &.
  if (HookOp::readHook)
    return HookOp::readHook(reader, props);
  return reader.readAttribute(props.payload);
}

void InPlaceHookOp::writeProperties(DialectBytecodeWriter &writer) {
  if (HookOp::writeHook)
    return HookOp::writeHook(writer);
  writer.writeAttribute(getProperties().payload);
}
