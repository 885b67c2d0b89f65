// The binary encoding of the builtin types, attributes and locations. Kinds
// without an encoding here (dense and sparse elements, for instance) are
// stored as their text.
#ifndef VEXO_LIB_BYTECODE_BUILTINBYTECODE_H
#define VEXO_LIB_BYTECODE_BUILTINBYTECODE_H

#include "vexo/Bytecode/BytecodeImplementation.h"

#include <cstdint>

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

// Read what the writers wrote; null after a diagnostic on failure.
Attribute readBuiltinAttribute(DialectBytecodeReader &reader);
Type readBuiltinType(DialectBytecodeReader &reader);

} // namespace vexo::bytecode

#endif
