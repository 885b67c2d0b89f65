// Writing IR as bytecode: a compact binary form of an operation and
// everything nested in it, which `readBytecodeFile` reads back unchanged.
//
// The file holds a magic number, the version and then length-prefixed
// sections: strings; dialect and operation names; types, attributes and
// locations (builtin ones in a binary form, a dialect's through its
// BytecodeDialectInterface when it has one, all others as their text); and
// the operations, whose properties go through the op's `writeProperties`
// under BytecodeOpInterface and through their dictionary form otherwise.
// Writing only reads the IR: threads may write, print and verify one op
// that nothing changes meanwhile, all at once.
#ifndef VEXO_BYTECODE_BYTECODEWRITER_H
#define VEXO_BYTECODE_BYTECODEWRITER_H

#include "tarn/LogicalResult.h"

#include <cstdint>

namespace tarn {
class raw_ostream;
}

namespace vexo {
class Block;
class Operation;

// The versions this build writes and reads. Version 6 writes operand
// segment sizes as sparse arrays, version 5 as dense i32 array attributes.
inline constexpr int64_t kBytecodeMinimumVersion = 5;
inline constexpr int64_t kBytecodeCurrentVersion = 6;

struct BytecodeWriterConfig {
  int64_t bytecodeVersion = kBytecodeCurrentVersion;

  void setDesiredBytecodeVersion(int64_t version) { bytecodeVersion = version; }
  int64_t getDesiredBytecodeVersion() const { return bytecodeVersion; }
};

// Writes `op` (with its regions) to `os`. Fails with a diagnostic, writing
// nothing, when the version is not one this build writes or when something
// cannot be encoded (a null attribute where one is required, for instance).
tarn::LogicalResult writeBytecodeToFile(Operation *op, tarn::raw_ostream &os,
                                        const BytecodeWriterConfig &config = {});
// Writes every operation of `block` (a file's top level, say) as the
// top-level operations of the file; reading appends them all.
tarn::LogicalResult writeBytecodeToFile(Block *block, tarn::raw_ostream &os,
                                        const BytecodeWriterConfig &config = {});

} // namespace vexo

#endif
