// Reading bytecode written by `writeBytecodeToFile` back into IR: into a
// block, or into a module that the caller owns.
//
// The reader trusts nothing in the file: every count, length and index is
// checked against what remains before anything is allocated, so a damaged or
// forged file ends in a diagnostic (naming the byte offset where reading
// stopped), never in a crash or a huge allocation. A file of a version this
// build does not read is refused with a message naming both versions.
#ifndef VEXO_BYTECODE_BYTECODEREADER_H
#define VEXO_BYTECODE_BYTECODEREADER_H

#include "vexo/Parser/Parser.h"

#include "tarn/LogicalResult.h"
#include "tarn/StringRef.h"

namespace vexo {
class Block;

// Whether `buffer` starts with the bytecode magic number.
bool isBytecode(tarn::StringRef buffer);

// Reads the operations of `buffer` and appends them to `block`. On failure
// nothing is appended. Diagnostics are reported at `sourceName`.
tarn::LogicalResult readBytecodeFile(tarn::StringRef buffer, Block *block, const ParserConfig &config,
                                     tarn::StringRef sourceName = "");

// Reads `buffer` into a module that the caller owns, as `parseSourceString`
// does for text: the one `builtin.module` that the file holds, or else a new
// module, located at `sourceName`, whose body holds the file's top-level
// operations. Null (after the diagnostics) on failure.
OwningOpRef<ModuleOp> readBytecodeFile(tarn::StringRef buffer, const ParserConfig &config,
                                       tarn::StringRef sourceName = "");

} // namespace vexo

#endif
