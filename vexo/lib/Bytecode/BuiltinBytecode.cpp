// The binary encoding of builtin types, attributes and locations. Each kind
// is a code followed by its fields; the writer and reader of a kind sit next
// to each other so that they stay mirrors of one another. The reader checks
// every field with the same rules the builtin `get` functions rely on, so a
// forged entry gives a diagnostic instead of a malformed object.
#include "BuiltinBytecode.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/TypeRange.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/SmallVector.h"

using namespace vexo;
using namespace tarn;

namespace vexo::bytecode {
namespace {

//===----------------------------------------------------------------------===//
// Types
//===----------------------------------------------------------------------===//

enum class TypeCode : uint64_t {
  // The numbers in this enum are what the file stores, so giving a kind another value changes the
  // meaning of types already written.
  Integer = 0,        // (width << 2) | signedness
  Index = 1,
  None = 2,
  Token = 3,
  Function = 4,       // inputs, results
  Graph = 5,          // inputs, results
  Vector = 6,         // shape, element type, scalable flags (a list, empty when none)
  RankedTensor = 7,   // shape, element type, optional encoding
  UnrankedTensor = 8, // element type
  // With the ten entries of kFloatKinds the float codes run from 16 to 25. Codes 9 to 15 belong to
  // no kind, and readBuiltinType refuses them.
  FirstFloat = 16,    // the float kinds, in the order of kFloatKinds
};

// The float kinds without parameters, by code.
struct FloatKind {
  // The writer's half of an entry: tells whether a type is of this kind.
  bool (*isa)(Type);
  // The reader's half: these kinds have no fields, so the context is enough to build the type.
  Type (*get)(VEXOContext *);
};
// This and getType wrap calls that differ by type in functions of one signature, so that their
// addresses fit in a FloatKind.
template <typename T> bool isaType(Type type) { return tarn::isa<T>(type); }
template <typename T> Type getType(VEXOContext *context) { return T::get(context); }
template <typename T> constexpr FloatKind floatKind() { return {&isaType<T>, &getType<T>}; }
// The position in this table is part of the format: Float32Type at index 2 is stored as 16 + 2 =
// 18. A new kind goes at the end, since inserting one earlier would shift the codes of those after
// it.
constexpr FloatKind kFloatKinds[] = {
    floatKind<Float16Type>(),     floatKind<BFloat16Type>(),     floatKind<Float32Type>(),
    floatKind<Float64Type>(),     floatKind<Float80Type>(),      floatKind<Float128Type>(),
    floatKind<FloatTF32Type>(),   floatKind<Float8E4M3FNType>(), floatKind<Float8E5M2Type>(),
    floatKind<Float8E4M3Type>(),
};
constexpr uint64_t kNumFloatKinds = sizeof(kFloatKinds) / sizeof(kFloatKinds[0]);

void writeCode(DialectBytecodeWriter &writer, TypeCode code) { writer.writeVarInt(uint64_t(code)); }

// Dimensions go out as signed varints because the marker of a dynamic dimension has to pass
// through as well. The count comes first, as the reader's `readList` takes it.
void writeShape(DialectBytecodeWriter &writer, ArrayRef<int64_t> shape) {
  writer.writeVarInt(shape.size());
  for (int64_t dim : shape)
    writer.writeSignedVarInt(dim);
}

LogicalResult readShape(DialectBytecodeReader &reader, SmallVectorImpl<int64_t> &shape, bool allowDynamic) {
  return reader.readList(shape, [&](int64_t &dim) -> LogicalResult {
    if (failed(reader.readSignedVarInt(dim)))
      return failure();
    // Zero and positive sizes pass. A negative one passes only if it is the dynamic marker and the
    // caller allows it, which the ranked tensor case does and the vector case does not; a -3 is
    // refused in both.
    if (dim < 0 && !(allowDynamic && ShapedType::isDynamic(dim)))
      return reader.emitError() << "invalid dimension " << dim << " in a shaped type";
    return success();
  });
}

template <typename FnType> void writeFunctionLike(DialectBytecodeWriter &writer, TypeCode code, FnType type) {
  writeCode(writer, code);
  writer.writeTypes(type.getInputs());
  writer.writeTypes(type.getResults());
}

// Inputs and results are two lists, each with its own count, so no separator is needed. The `||`
// stops at the first failure, so results are not read from a wrong position after bad inputs.
template <typename FnType> Type readFunctionLike(DialectBytecodeReader &reader) {
  SmallVector<Type, 4> inputs, results;
  if (failed(reader.readTypes(inputs)) || failed(reader.readTypes(results)))
    return Type();
  return FnType::get(reader.getContext(), ArrayRef<Type>(inputs), ArrayRef<Type>(results));
}

} // namespace

// Each branch writes only once its kind has matched, so a false answer leaves the writer untouched
// and the caller can choose another encoding.
bool writeBuiltinType(Type type, DialectBytecodeWriter &writer) {
  if (auto intType = dyn_cast<IntegerType>(type)) {
    writeCode(writer, TypeCode::Integer);
    // The width is widened to 64 bits before the shift so that no high bits are lost. A width of
    // 32 gives 128 plus the signedness in the two low bits.
    writer.writeVarInt((uint64_t(intType.getWidth()) << 2) | uint64_t(intType.getSignedness()));
    return true;
  }
  // The comma operator runs the write and then makes `true` the returned value; the short branches
  // below use the same form.
  if (isa<IndexType>(type))
    return writeCode(writer, TypeCode::Index), true;
  if (isa<NoneType>(type))
    return writeCode(writer, TypeCode::None), true;
  if (isa<TokenType>(type))
    return writeCode(writer, TypeCode::Token), true;
  // The index that matches is itself the code offset, so this loop and the table lookup in
  // readBuiltinType must use the same table.
  for (uint64_t i = 0; i < kNumFloatKinds; ++i) {
    if (kFloatKinds[i].isa(type)) {
      writer.writeVarInt(uint64_t(TypeCode::FirstFloat) + i);
      return true;
    }
  }
  if (auto fnType = dyn_cast<FunctionType>(type))
    return writeFunctionLike(writer, TypeCode::Function, fnType), true;
  if (auto graphType = dyn_cast<GraphType>(type))
    return writeFunctionLike(writer, TypeCode::Graph, graphType), true;
  if (auto vectorType = dyn_cast<VectorType>(type)) {
    writeCode(writer, TypeCode::Vector);
    writeShape(writer, vectorType.getShape());
    writer.writeType(vectorType.getElementType());
    // A vector without scalable dimensions writes an empty list instead of one false per
    // dimension. With shape 4x8 and only the second dimension scalable, the list is false, true.
    ArrayRef<bool> scalable = vectorType.isScalable() ? vectorType.getScalableDims() : ArrayRef<bool>();
    writer.writeList(scalable, [&](bool flag) { writer.writeOwnedBool(flag); });
    return true;
  }
  if (auto tensorType = dyn_cast<RankedTensorType>(type)) {
    writeCode(writer, TypeCode::RankedTensor);
    writeShape(writer, tensorType.getShape());
    writer.writeType(tensorType.getElementType());
    // The encoding may be absent, so its presence is recorded too; the reader has to use the
    // matching optional call to stay in step.
    writer.writeOptionalAttribute(tensorType.getEncoding());
    return true;
  }
  if (auto tensorType = dyn_cast<UnrankedTensorType>(type)) {
    writeCode(writer, TypeCode::UnrankedTensor);
    writer.writeType(tensorType.getElementType());
    return true;
  }
  return false;
}

Type readBuiltinType(DialectBytecodeReader &reader) {
  VEXOContext *context = reader.getContext();
  uint64_t code;
  if (failed(reader.readVarInt(code)))
    return Type();
  // Float codes are handled before the switch because those above 16 have no enumerator of their
  // own. Code 18 gives index 2, Float32Type; code 26 is past the table and ends at the unknown
  // code error.
  if (code >= uint64_t(TypeCode::FirstFloat) && code < uint64_t(TypeCode::FirstFloat) + kNumFloatKinds)
    return kFloatKinds[code - uint64_t(TypeCode::FirstFloat)].get(context);
  // Handed to the `getChecked` calls so that a rule they find broken is reported through this
  // reader.
  auto emitError = [&] { return reader.emitError(); };

  switch (TypeCode(code)) {
  case TypeCode::Integer: {
    uint64_t widthAndSignedness;
    if (failed(reader.readVarInt(widthAndSignedness)))
      return Type();
    uint64_t width = widthAndSignedness >> 2, signedness = widthAndSignedness & 3;
    // Two bits can hold a 3, which is above the last signedness, so that is tested too. The width
    // is compared while still 64 bits wide: narrowed first, 2^32 + 8 would pass as 8.
    if (signedness > IntegerType::Unsigned || width > IntegerType::kMaxWidth) {
      reader.emitError() << "invalid integer type (width " << width << ", signedness " << signedness << ")";
      return Type();
    }
    return IntegerType::getChecked(emitError, context, unsigned(width),
                                   IntegerType::SignednessSemantics(signedness));
  }
  case TypeCode::Index:
    return IndexType::get(context);
  case TypeCode::None:
    return NoneType::get(context);
  case TypeCode::Token:
    return TokenType::get(context);
  case TypeCode::Function:
    return readFunctionLike<FunctionType>(reader);
  case TypeCode::Graph:
    return readFunctionLike<GraphType>(reader);
  case TypeCode::Vector: {
    SmallVector<int64_t, 4> shape;
    Type elementType;
    SmallVector<bool, 4> scalable;
    // The order of these reads is the order of the writes in writeBuiltinType: shape, element
    // type, flags.
    if (failed(readShape(reader, shape, /*allowDynamic=*/false)) || failed(reader.readType(elementType)) ||
        failed(reader.readList(scalable, [&](bool &flag) { return reader.readBool(flag); })))
      return Type();
    // An empty list means no dimension is scalable and fits any rank. Otherwise there must be one
    // flag per dimension: two flags for a shape of three are refused.
    if (!scalable.empty() && scalable.size() != shape.size()) {
      reader.emitError() << "vector type with " << scalable.size() << " scalable flags for " << shape.size()
                         << " dimensions";
      return Type();
    }
    return VectorType::getChecked(emitError, shape, elementType, scalable);
  }
  case TypeCode::RankedTensor: {
    SmallVector<int64_t, 4> shape;
    Type elementType;
    Attribute encoding;
    if (failed(readShape(reader, shape, /*allowDynamic=*/true)) || failed(reader.readType(elementType)) ||
        failed(reader.readOptionalAttribute(encoding)))
      return Type();
    return RankedTensorType::get(shape, elementType, encoding);
  }
  case TypeCode::UnrankedTensor: {
    Type elementType;
    if (failed(reader.readType(elementType)))
      return Type();
    return UnrankedTensorType::get(elementType);
  }
  // Code 16 has already returned before the switch; the case is here so that every enumerator is
  // listed.
  case TypeCode::FirstFloat:
    break;
  }
  // Reached by codes 9 to 15 and by those from 26 up.
  reader.emitError() << "unknown builtin type code " << code;
  return Type();
}

//===----------------------------------------------------------------------===//
// Attributes and locations
//===----------------------------------------------------------------------===//

namespace {
using AttrCode = BuiltinAttrCode;

// Attribute codes are numbered apart from type codes: 0 is Integer in both. The bytes alone do not
// tell which is meant, so the caller must know whether to read a type or an attribute.
void writeCode(DialectBytecodeWriter &writer, AttrCode code) { writer.writeVarInt(uint64_t(code)); }

// The byte width of one element of a dense array of `elementType`, or 0
// when dense arrays cannot hold it.
unsigned getDenseArrayElementBytes(vexo::Type elementType) {
  if (auto intType = dyn_cast<IntegerType>(elementType)) {
    // Signed and unsigned integers give 0 whatever their width.
    if (!intType.isSignless())
      return 0;
    switch (intType.getWidth()) {
    // A one-bit element takes a whole byte, as an eight-bit one does.
    case 1: case 8: return 1;
    case 16: return 2;
    case 32: return 4;
    case 64: return 8;
    default: return 0;
    }
  }
  if (isa<Float32Type>(elementType))
    return 4;
  if (isa<Float64Type>(elementType))
    return 8;
  return 0;
}

Attribute readDenseArray(DialectBytecodeReader &reader) {
  vexo::Type elementType;
  uint64_t size;
  ArrayRef<char> raw;
  if (failed(reader.readType(elementType)) || failed(reader.readVarInt(size)) || failed(reader.readBlob(raw)))
    return Attribute();
  unsigned elementBytes = getDenseArrayElementBytes(elementType);
  // This must come before the size test: with a width of 0, an empty array of an unsupported type
  // would satisfy 0 * 0 == 0 and be accepted.
  if (!elementBytes) {
    reader.emitError() << "dense array of unsupported element type " << elementType;
    return Attribute();
  }
  // An element takes at least one byte, so a size above the byte count is wrong at once. That
  // first test also keeps the product from wrapping: 2^61 elements of 8 bytes would multiply to 0
  // and match an empty blob. Three 32-bit elements need exactly 12 bytes.
  if (size > raw.size() || size * elementBytes != raw.size()) {
    reader.emitError() << "dense array of " << size << " elements holds " << raw.size() << " bytes";
    return Attribute();
  }
  // Booleans are stored one per byte and must read back as 0 or 1.
  if (elementType.isInteger(1))
    for (char byte : raw)
      if (byte != 0 && byte != 1) {
        reader.emitError() << "dense boolean array holds a byte other than 0 or 1";
        return Attribute();
      }
  return DenseArrayAttr::get(reader.getContext(), elementType, int64_t(size), raw);
}
} // namespace

bool writeBuiltinAttribute(Attribute attr, DialectBytecodeWriter &writer) {
  // The shared template writes the code as well as the fields, so there is no writeCode here.
  if (auto intAttr = dyn_cast<IntegerAttr>(attr))
    return writeIntegerAttribute(writer, intAttr), true;
  if (auto floatAttr = dyn_cast<FloatAttr>(attr)) {
    writeCode(writer, AttrCode::Float);
    writer.writeType(floatAttr.getType());
    // Only the value is written, not its format; the type has to go first because the reader takes
    // the float semantics from it.
    writer.writeAPFloatWithKnownSemantics(floatAttr.getValue());
    return true;
  }
  if (auto strAttr = dyn_cast<StringAttr>(attr)) {
    // A string of type none gets a code of its own and leaves the type out; any other type follows
    // the text.
    bool untyped = isa<NoneType>(strAttr.getType());
    writeCode(writer, untyped ? AttrCode::String : AttrCode::TypedString);
    writer.writeOwnedString(strAttr.getValue());
    if (!untyped)
      writer.writeType(strAttr.getType());
    return true;
  }
  if (auto arrayAttr = dyn_cast<ArrayAttr>(attr)) {
    writeCode(writer, AttrCode::Array);
    writer.writeAttributes(arrayAttr.getValue());
    return true;
  }
  if (auto dictAttr = dyn_cast<DictionaryAttr>(attr)) {
    writeCode(writer, AttrCode::Dictionary);
    writer.writeList(dictAttr.getValue(), [&](const NamedAttribute &entry) {
      writer.writeOwnedString(entry.getName().getValue());
      writer.writeAttribute(entry.getValue());
    });
    return true;
  }
  if (isa<UnitAttr>(attr))
    return writeCode(writer, AttrCode::Unit), true;
  if (auto symbolRef = dyn_cast<SymbolRefAttr>(attr)) {
    writeCode(writer, AttrCode::SymbolRef);
    // The root stands outside the list: a reference @a::@b::@c writes "a", then a list of two, "b"
    // and "c".
    writer.writeOwnedString(symbolRef.getRootReference().getValue());
    writer.writeList(symbolRef.getNestedReferences(),
                     [&](FlatSymbolRefAttr nested) { writer.writeOwnedString(nested.getValue()); });
    return true;
  }
  if (auto typeAttr = dyn_cast<TypeAttr>(attr)) {
    writeCode(writer, AttrCode::Type);
    writer.writeType(typeAttr.getValue());
    return true;
  }
  if (auto arrayAttr = dyn_cast<DenseArrayAttr>(attr)) {
    writeCode(writer, AttrCode::DenseArray);
    writer.writeType(arrayAttr.getElementType());
    // The element count is stored beside the blob, which has a length of its own, so that the
    // reader can check one against the other: three 16-bit elements give 3 and a blob of 6 bytes.
    writer.writeVarInt(uint64_t(arrayAttr.getSize()));
    writer.writeOwnedBlob(arrayAttr.getRawData());
    return true;
  }
  if (isa<UnknownLoc>(attr))
    return writeCode(writer, AttrCode::UnknownLoc), true;
  // A FileLineColLoc (code, file string, line, column) the writer encodes
  // itself: it is in nearly every op record.
  if (auto fusedLoc = dyn_cast<FusedLoc>(attr)) {
    writeCode(writer, AttrCode::FusedLoc);
    // Locations go out as ordinary attributes, so nothing in the list marks them as locations; the
    // reader has to test each one.
    writer.writeList(fusedLoc.getLocations(), [&](Location loc) { writer.writeAttribute(Attribute(loc)); });
    writer.writeOptionalAttribute(fusedLoc.getMetadata());
    return true;
  }
  // A FileLineColLoc ends here too, although readBuiltinAttribute knows its code, so a caller has
  // to deal with it before relying on this answer.
  return false;
}

Attribute readBuiltinAttribute(DialectBytecodeReader &reader) {
  VEXOContext *context = reader.getContext();
  uint64_t code;
  if (failed(reader.readVarInt(code)))
    return Attribute();

  switch (AttrCode(code)) {
  case AttrCode::Integer: {
    // The type is read first and sets how the value is decoded: an integer type gives its own
    // width, index its internal storage width, and any other type is reported as an error.
    IntegerFields fields;
    if (failed(readIntegerFields(reader, fields)))
      return Attribute();
    return IntegerAttr::get(fields.type, fields.value);
  }
  case AttrCode::Float: {
    FloatType type;
    if (failed(reader.readType(type)))
      return Attribute();
    FailureOr<APFloat> value = reader.readAPFloatWithKnownSemantics(type.getFloatSemantics());
    if (failed(value))
      return Attribute();
    return FloatAttr::get(type, *value);
  }
  case AttrCode::String: {
    StringAttr text;
    if (failed(reader.readStringAttr(text)))
      return Attribute();
    return text;
  }
  case AttrCode::TypedString: {
    // The text is read raw here, not as a StringAttr as in the case above, because the attribute
    // can be built only once the type after it is known.
    StringRef text;
    if (failed(reader.readString(text)))
      return Attribute();
    vexo::Type type;
    if (failed(reader.readType(type)))
      return Attribute();
    return StringAttr::get(text, type);
  }
  case AttrCode::Array: {
    SmallVector<Attribute, 8> elements;
    if (failed(reader.readAttributes(elements)))
      return Attribute();
    return ArrayAttr::get(context, elements);
  }
  case AttrCode::Dictionary: {
    SmallVector<NamedAttribute, 8> entries;
    auto readEntry = [&](NamedAttribute &entry) -> LogicalResult {
      StringAttr name;
      Attribute value;
      if (failed(reader.readStringAttr(name)) || failed(reader.readAttribute(value)))
        return failure();
      entry = NamedAttribute(name, value);
      return success();
    };
    if (failed(reader.readList(entries, readEntry)))
      return Attribute();
    // The writer stores entries sorted with unique names; anything else is
    // sorted (the last of equal names winning) as any dictionary is.
    for (size_t i = 1; i < entries.size(); ++i)
      if (!(entries[i - 1] < entries[i]))
        return DictionaryAttr::get(context, entries);
    // Reached only when each entry is strictly less than the next, which makes the whole list
    // sorted and free of duplicates, as `getWithSorted` needs. Names a, c, b or a, b, b leave
    // through the return above; lists of zero or one entry come straight here.
    return DictionaryAttr::getWithSorted(context, entries);
  }
  case AttrCode::Unit:
    return UnitAttr::get(context);
  case AttrCode::SymbolRef: {
    StringAttr root;
    SmallVector<FlatSymbolRefAttr, 2> nested;
    auto readNested = [&](FlatSymbolRefAttr &ref) -> LogicalResult {
      StringAttr name;
      if (failed(reader.readStringAttr(name)))
        return failure();
      // Only the name is stored for a nested reference, so the flat reference is rebuilt around
      // it.
      ref = FlatSymbolRefAttr::get(name);
      return success();
    };
    if (failed(reader.readStringAttr(root)) || failed(reader.readList(nested, readNested)))
      return Attribute();
    return SymbolRefAttr::get(root, nested);
  }
  case AttrCode::Type: {
    vexo::Type type;
    if (failed(reader.readType(type)))
      return Attribute();
    return TypeAttr::get(type);
  }
  case AttrCode::DenseArray:
    return readDenseArray(reader);
  case AttrCode::UnknownLoc:
    return UnknownLoc::get(context);
  case AttrCode::FileLineColLoc: {
    // The helper refuses a line or column above UINT32_MAX before narrowing it, so a large number
    // is never cut down to a valid-looking one.
    FileLineColFields fields;
    if (failed(readFileLineColFields(reader, fields)))
      return Attribute();
    return FileLineColLoc::get(fields.filename, fields.line, fields.column);
  }
  case AttrCode::FusedLoc: {
    SmallVector<Attribute, 4> locAttrs;
    Attribute metadata;
    if (failed(reader.readAttributes(locAttrs)) || failed(reader.readOptionalAttribute(metadata)))
      return Attribute();
    SmallVector<Location, 4> locations;
    for (Attribute locAttr : locAttrs) {
      // The list may hold attributes of any kind, and the construction from the bare `getImpl`
      // pointer below relies on this test having passed.
      if (!LocationAttr::classof(locAttr)) {
        reader.emitError() << "expected a location, but got: " << locAttr;
        return Attribute();
      }
      locations.push_back(LocationAttr(locAttr.getImpl()));
    }
    Location fused = FusedLoc::get(context, locations, metadata);
    return Attribute(fused);
  }
  }
  // Every case above returns, so only a code without an enumerator, 13 or higher, gets here.
  reader.emitError() << "unknown builtin attribute code " << code;
  return Attribute();
}

} // namespace vexo::bytecode
