// The binary encoding of the builtin types, attributes and locations. Kinds
// without an encoding here (dense and sparse elements, for instance) are
// stored as their text.
#ifndef VEXO_LIB_BYTECODE_BUILTINBYTECODE_H
#define VEXO_LIB_BYTECODE_BUILTINBYTECODE_H

#include "vexo/Bytecode/BytecodeImplementation.h"

namespace vexo::bytecode {

// Write `attr` or `type` and answer true, or answer false (writing nothing)
// when the kind has no binary encoding.
bool writeBuiltinAttribute(Attribute attr, DialectBytecodeWriter &writer);
bool writeBuiltinType(Type type, DialectBytecodeWriter &writer);

// Read what the writers wrote; null after a diagnostic on failure.
Attribute readBuiltinAttribute(DialectBytecodeReader &reader);
Type readBuiltinType(DialectBytecodeReader &reader);

} // namespace vexo::bytecode

#endif
