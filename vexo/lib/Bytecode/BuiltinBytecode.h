// The binary encoding of the builtin types, attributes and locations. Kinds
// without an encoding here (dense and sparse elements, for instance) are
// stored as their text.
#ifndef VEXO_LIB_BYTECODE_BUILTINBYTECODE_H
#define VEXO_LIB_BYTECODE_BUILTINBYTECODE_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"

#include "tarn/APInt.h"

#include <cstdint>
#include <optional>

namespace vexo::bytecode {

// The code that starts each builtin attribute or location, then its fields.
enum class BuiltinAttrCode : uint64_t {
  Integer = 0,         // type, value
  Float = 1,           // type, value bits
  String = 2,          // string (of type none)
  TypedString = 3,     // string, type
  Array = 4,           // elements
  Dictionary = 5,      // (name string, value) pairs
  Unit = 6,
  SymbolRef = 7,       // root string, nested strings
  Type = 8,            // type
  DenseArray = 9,      // element type, size, raw bytes
  UnknownLoc = 10,
  FileLineColLoc = 11, // file string, line, column
  FusedLoc = 12,       // locations, optional metadata
};

// Write `attr` or `type` and answer true, or answer false (writing nothing)
// when the kind has no binary encoding. File locations are written by the
// bytecode writer itself.
bool writeBuiltinAttribute(Attribute attr, DialectBytecodeWriter &writer);
bool writeBuiltinType(Type type, DialectBytecodeWriter &writer);

// An integer attribute: its code, its type, then its value. `Writer` is a
// `DialectBytecodeWriter`, or any writer with the calls used: the bytecode
// writer writes one-word integers, most of the entries of a constant-heavy
// file, through one of its own that writes straight into the entries.
template <typename Writer> void writeIntegerAttribute(Writer &writer, IntegerAttr attr) {
  writer.writeVarInt(uint64_t(BuiltinAttrCode::Integer));
  writer.writeType(attr.getType());
  writer.writeAPIntWithKnownWidth(attr.getValue());
}

// Read what the writers wrote; null after a diagnostic on failure.
Attribute readBuiltinAttribute(DialectBytecodeReader &reader);
Type readBuiltinType(DialectBytecodeReader &reader);

// The fields, after their code, of the two entries that nearly every file
// is made of, each decoded by the one function below. `Reader` is a
// `DialectBytecodeReader`, or any reader with the calls they use: the
// bytecode reader decodes these entries ahead through one that fails
// quietly on whatever it does not take, and decodes those again through
// the reader that reports. Inline: they run for nearly every entry.
struct FileLineColFields {
  StringAttr filename;
  unsigned line = 0, column = 0;
};
template <typename Reader>
[[gnu::always_inline]] inline tarn::LogicalResult readFileLineColFields(Reader &reader, FileLineColFields &fields) {
  uint64_t line, column;
  if (tarn::failed(reader.readStringAttr(fields.filename)) || tarn::failed(reader.readVarInt(line)) ||
      tarn::failed(reader.readVarInt(column)))
    return tarn::failure();
  if (line > UINT32_MAX || column > UINT32_MAX)
    return reader.emitError() << "location line or column out of range";
  fields.line = unsigned(line);
  fields.column = unsigned(column);
  return tarn::success();
}

// The width in bits of an integer attribute's value.
inline std::optional<unsigned> getIntegerStorageWidth(Type type) {
  if (auto intType = tarn::dyn_cast<IntegerType>(type))
    return intType.getWidth();
  if (tarn::isa<IndexType>(type))
    return IndexType::kInternalStorageBitWidth;
  return std::nullopt;
}

// The same, as `reader` works it out: a reader that reads many integers of
// one type may keep the width of the type it read last (an overload for
// the reader says so).
template <typename Reader> std::optional<unsigned> getIntegerStorageWidth(Reader &, Type type) {
  return getIntegerStorageWidth(type);
}

struct IntegerFields {
  Type type;
  tarn::APInt value;
};
template <typename Reader>
[[gnu::always_inline]] inline tarn::LogicalResult readIntegerFields(Reader &reader, IntegerFields &fields) {
  if (tarn::failed(reader.readType(fields.type)))
    return tarn::failure();
  std::optional<unsigned> width = getIntegerStorageWidth(reader, fields.type);
  if (!width)
    return reader.emitError() << "integer attribute of non-integer type " << fields.type;
  tarn::FailureOr<tarn::APInt> value = reader.readAPIntWithKnownWidth(*width);
  if (tarn::failed(value))
    return tarn::failure();
  fields.value = std::move(*value);
  return tarn::success();
}

} // namespace vexo::bytecode

#endif
