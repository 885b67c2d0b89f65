// Locations.
#include "vexo/IR/Location.h"

#include "AttributeDetail.h"
#include "StorageReserve.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinAttributes.h"

#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <new>

using namespace vexo;

bool LocationAttr::classof(Attribute attr) { return tarn::isa<FileLineColLoc, UnknownLoc, FusedLoc>(attr); }

FileLineColLoc FileLineColLoc::get(VEXOContext *context, tarn::StringRef filename, unsigned line, unsigned column) {
  return get(StringAttr::get(context, filename), line, column);
}
namespace {
uint64_t hashFileLineCol(StringAttr filename, unsigned line, unsigned column) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(filename.getAsOpaquePointer())) * 0x9E3779B97F4A7C15ull;
  h ^= ((uint64_t(line) << 32) | column) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}

// The location in the context's table of locations (through `findUniqued`).
[[gnu::always_inline]] inline detail::FileLineColLocStorage *findFileLineCol(VEXOContext *context, StringAttr filename,
                                                                             unsigned line, unsigned column) {
  using Storage = detail::FileLineColLocStorage;
  return context->getImpl().fileLineColLocs.find(
      hashFileLineCol(filename, line, column),
      [&](const Storage &candidate) {
        return candidate.filename == filename && candidate.line == line && candidate.column == column;
      },
      [&](void *memory) { return new (memory) Storage(filename, line, column); });
}
} // namespace

FileLineColLoc FileLineColLoc::get(StringAttr filename, unsigned line, unsigned column) {
  VEXOContext *context = filename.getDialect().getContext();
  detail::VEXOContextImpl &impl = context->getImpl();
  return FileLineColLoc(
      detail::findUniqued<findFileLineCol>(impl.uniquer, impl.fileLineColLocs, context, filename, line, column));
}

void detail::prefetchFileLineColLoc(StringAttr filename, unsigned line, unsigned column) {
  detail::VEXOContextImpl &impl = filename.getDialect().getContext()->getImpl();
  if (!impl.uniquer.isLocking())
    impl.fileLineColLocs.prefetch(hashFileLineCol(filename, line, column));
}

StringAttr FileLineColLoc::getFilename() const { return getImpl()->filename; }
unsigned FileLineColLoc::getLine() const { return getImpl()->line; }
unsigned FileLineColLoc::getColumn() const { return getImpl()->column; }

UnknownLoc UnknownLoc::get(VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return impl.unknownLoc ? impl.unknownLoc : Base::get(context);
}

namespace {
void flattenInto(Location loc, tarn::SmallVectorImpl<Location> &out) {
  if (auto fused = tarn::dyn_cast<FusedLoc>(loc)) {
    if (!fused.getMetadata()) {
      for (Location nested : fused.getLocations())
        flattenInto(nested, out);
      return;
    }
  }
  if (tarn::isa<UnknownLoc>(loc))
    return;
  if (std::find(out.begin(), out.end(), loc) != out.end())
    return;
  out.push_back(loc);
}
} // namespace

Location FusedLoc::get(tarn::ArrayRef<Location> locations, Attribute metadata, VEXOContext *context) {
  return get(context, locations, metadata);
}

Location FusedLoc::get(VEXOContext *context, tarn::ArrayRef<Location> locations, Attribute metadata) {
  tarn::SmallVector<Location, 4> flat;
  for (Location loc : locations)
    flattenInto(loc, flat);
  if (flat.empty()) {
    if (!metadata)
      return UnknownLoc::get(context);
  } else if (flat.size() == 1 && !metadata) {
    return flat.front();
  }
  return Base::get(context, tarn::ArrayRef<Location>(flat), metadata);
}
tarn::ArrayRef<Location> FusedLoc::getLocations() const { return getImpl()->locations; }
Attribute FusedLoc::getMetadata() const { return getImpl()->metadata; }

tarn::raw_ostream &vexo::operator<<(tarn::raw_ostream &os, const Location &loc) {
  loc.print(os);
  return os;
}
