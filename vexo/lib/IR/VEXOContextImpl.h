// The context's private state: uniquer, dialects, abstract types and
// attributes, op names, and the builtin types and attributes made once so
// that asking for them needs no lookup.
#ifndef VEXO_LIB_IR_VEXOCONTEXTIMPL_H
#define VEXO_LIB_IR_VEXOCONTEXTIMPL_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/StorageUniquer.h"

#include "OperationAllocator.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexo::detail {
struct FileLineColLocStorage;

// FileLineColLoc storage, uniqued apart from the other attributes: a parse
// makes one per operation, so the key is hashed in a few instructions, the
// abstract attribute is found once, and a table slot is 8 bytes (a tag from
// the hash and an index into chunks of storage) instead of a general entry.
class FileLineColLocUniquer {
public:
  FileLineColLocStorage *get(VEXOContext *context, StringAttr filename, unsigned line, unsigned column);
  // Makes room for `additional` more locations at once.
  void reserve(size_t additional);

private:
  static constexpr unsigned kChunkBits = 8;
  struct Slot {
    uint32_t tag = 0;
    uint32_t index = 0; // 1 + the storage's index; 0 for an empty slot
  };
  FileLineColLocStorage *storageAt(uint32_t index) const;
  void grow();
  void growTo(size_t size);

  const AbstractAttribute *abstractAttribute = nullptr;
  std::vector<Slot> slots;
  std::vector<FileLineColLocStorage *> chunks;
  uint32_t count = 0;
};

struct TypeIDHasher {
  size_t operator()(TypeID id) const { return std::hash<const void *>()(id.getAsOpaquePointer()); }
};

class VEXOContextImpl {
public:
  // First, so that it outlives whatever else might still hold ops.
  OperationAllocator operationAllocator;
  StorageUniquer uniquer;
  DiagnosticEngine diagEngine;
  DialectRegistry registry;
  bool allowUnregistered = false;
  bool printDebugInfo = false;
  bool threadingDisabled = false;
  // Distinguishes this context from an earlier one at the same address (for
  // per-thread caches).
  uint64_t generation;

  std::vector<std::unique_ptr<Dialect>> dialects;
  std::unordered_map<std::string_view, Dialect *> dialectsByName;

  std::unordered_map<TypeID, std::unique_ptr<AbstractType>, TypeIDHasher> abstractTypes;
  std::unordered_map<TypeID, std::unique_ptr<AbstractAttribute>, TypeIDHasher> abstractAttributes;

  std::vector<std::unique_ptr<OperationName::Impl>> opNameStorage;
  std::unordered_map<std::string_view, OperationName::Impl *> opNames;
  std::unordered_map<TypeID, OperationName::Impl *, TypeIDHasher> registeredOpsByTypeID;

  // Builtin instances made when the context is.
  IntegerType int1Ty, int8Ty, int16Ty, int32Ty, int64Ty;
  IndexType indexTy;
  Float16Type f16Ty;
  BFloat16Type bf16Ty;
  Float32Type f32Ty;
  Float64Type f64Ty;
  NoneType noneTy;
  UnitAttr unitAttr;
  BoolAttr trueAttr, falseAttr;
  UnknownLoc unknownLoc;
  FileLineColLocUniquer fileLineColLocs;
  DictionaryAttr emptyDictionary;
  StringAttr emptyString;

  VEXOContextImpl();
  ~VEXOContextImpl();
};

} // namespace vexo::detail

#endif
