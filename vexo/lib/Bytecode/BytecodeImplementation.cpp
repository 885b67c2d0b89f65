// The shared parts of the dialect-facing bytecode reader and writer, the
// default bytecode dialect interface, and the conversions of 32-bit integer
// arrays held in properties.
#include "vexo/Bytecode/BytecodeImplementation.h"

#include "BytecodeEncoding.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Dialect.h"

using namespace vexo;
using namespace tarn;

// Compound reads and writes are built here from the reader's and writer's primitive ones, and a
// read fails as soon as one of its primitives does. Floats travel as the integer of their bits, so
// they share the integer path. A dialect that overrides none of the interface's hooks fails on
// every attribute or type. The last two functions convert between int32 storage of a fixed size
// and a dense array attribute.
DialectBytecodeReader::~DialectBytecodeReader() = default;
DialectBytecodeWriter::~DialectBytecodeWriter() = default;

// Fallback built on readString; EncodingReaderImpl overrides it to make the attribute once per
// string of the file's table.
LogicalResult DialectBytecodeReader::readStringAttr(StringAttr &result) {
  StringRef text;
  if (failed(readString(text)))
    return failure();
  result = StringAttr::get(getContext(), text);
  return success();
}

//===----------------------------------------------------------------------===//
// Integers and floats of a known width
//===----------------------------------------------------------------------===//

// See `bytecode::writeAPIntWithKnownWidth`, which the bytecode writer
// shares.
void DialectBytecodeWriter::writeAPIntWithKnownWidth(const APInt &value) {
  bytecode::writeAPIntWithKnownWidth(*this, value);
}

FailureOr<APInt> DialectBytecodeReader::readAPIntWithKnownWidth(unsigned bitWidth) {
  // Up to 64 bits the value is one signed varint: for width 8, the raw byte 1 decodes to -1 and is
  // kept as 0xFF. ShortEntryFields decodes the same form, so the two must change together.
  if (bitWidth <= 64) {
    int64_t value;
    if (failed(readSignedVarInt(value)))
      return failure();
    return APInt(bitWidth, uint64_t(value), /*isSigned=*/true);
  }
  unsigned numWords = APInt::getNumWords(bitWidth);
  // Every word takes at least one byte.
  if (numWords > remainingBytes())
    return emitError() << "integer of " << bitWidth << " bits is longer than the data that remains";
  // Allocated only after the check, so a huge width cannot claim more than eight bytes per byte of
  // input left.
  SmallVector<uint64_t, 4> words(numWords, 0);
  for (uint64_t &word : words)
    if (failed(readVarInt(word)))
      return failure();
  return APInt(bitWidth, ArrayRef<uint64_t>(words));
}

void DialectBytecodeWriter::writeAPFloatWithKnownSemantics(const APFloat &value) {
  writeAPIntWithKnownWidth(value.bitcastToAPInt());
}

FailureOr<APFloat> DialectBytecodeReader::readAPFloatWithKnownSemantics(const fltSemantics &semantics) {
  // The width comes from the semantics, not from the data, so both sides must use the same
  // semantics.
  FailureOr<APInt> bits = readAPIntWithKnownWidth(APFloat::semanticsSizeInBits(semantics));
  if (failed(bits))
    return failure();
  return APFloat(semantics, *bits);
}

//===----------------------------------------------------------------------===//
// BytecodeDialectInterface
//===----------------------------------------------------------------------===//

BytecodeDialectInterface::~BytecodeDialectInterface() = default;

// The null result signals failure; the error goes through the reader, so resolveEntry sees it
// counted and adds no second one.
Attribute BytecodeDialectInterface::readAttribute(DialectBytecodeReader &reader) const {
  reader.emitError() << "dialect '" << getDialect()->getNamespace() << "' cannot read attributes from bytecode";
  return Attribute();
}

Type BytecodeDialectInterface::readType(DialectBytecodeReader &reader) const {
  reader.emitError() << "dialect '" << getDialect()->getNamespace() << "' cannot read types from bytecode";
  return Type();
}

LogicalResult BytecodeDialectInterface::writeAttribute(Attribute, DialectBytecodeWriter &) const {
  return failure();
}

LogicalResult BytecodeDialectInterface::writeType(Type, DialectBytecodeWriter &) const { return failure(); }

//===----------------------------------------------------------------------===//
// 32-bit integer arrays in properties
//===----------------------------------------------------------------------===//

LogicalResult vexo::convertFromAttribute(MutableArrayRef<int32_t> storage, Attribute attr,
                                         function_ref<InFlightDiagnostic()> emitError) {
  // A null attribute is accepted here and takes the mismatch path.
  auto array = dyn_cast_or_null<DenseI32ArrayAttr>(attr);
  if (!array) {
    if (emitError)
      emitError() << "expected a dense i32 array attribute, but got: " << attr;
    return failure();
  }
  // The storage cannot grow: three elements for a storage of four are refused, and the storage
  // stays untouched.
  if (array.size() != storage.size()) {
    if (emitError)
      emitError() << "expected a dense i32 array of " << storage.size() << " elements, but got "
                  << array.size();
    return failure();
  }
  std::copy(array.begin(), array.end(), storage.begin());
  return success();
}

Attribute vexo::convertToAttribute(VEXOContext *context, ArrayRef<int32_t> storage) {
  return DenseI32ArrayAttr::get(context, storage);
}
