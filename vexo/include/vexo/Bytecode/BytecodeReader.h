// Reading bytecode written by `writeBytecodeToFile` back into IR.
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

} // namespace vexo

#endif
