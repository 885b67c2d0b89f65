// Locations.
#include "vexo/IR/Location.h"

#include "AttributeDetail.h"
#include "UniquedLookup.h"
#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinAttributes.h"

#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <new>

using namespace vexo;

// Builds and reads source locations, which are uniqued in the context. File positions are looked
// up by a hash computed up front, and the unknown location comes from a cached handle once that is
// set. Fused locations are simplified before uniquing, so a request for one may return a plain or
// an unknown location instead.
bool LocationAttr::classof(Attribute attr) { return tarn::isa<FileLineColLoc, UnknownLoc, FusedLoc>(attr); }

FileLineColLoc FileLineColLoc::get(VEXOContext *context, tarn::StringRef filename, unsigned line, unsigned column) {
  return get(StringAttr::get(context, filename), line, column);
}
FileLineColLoc FileLineColLoc::get(StringAttr filename, unsigned line, unsigned column) {
  return detail::lookUpFileLineCol(filename.getDialect().getContext(), filename, line, column,
                                   detail::hashFileLineCol(filename, line, column));
}

StringAttr FileLineColLoc::getFilename() const { return getImpl()->filename; }
unsigned FileLineColLoc::getLine() const { return getImpl()->line; }
unsigned FileLineColLoc::getColumn() const { return getImpl()->column; }

UnknownLoc UnknownLoc::get(VEXOContext *context) {
  detail::VEXOContextImpl &impl = context->getImpl();
  return impl.unknownLoc ? impl.unknownLoc : Base::get(context);
}

namespace {
// Appends loc to out, expanding nested fused locations recursively. One with metadata stays whole,
// as expanding it would lose the metadata. Unknown locations and repeats are dropped, and first
// occurrences keep their order.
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
  // Without metadata, [a, fused[b, a], unknown] becomes fused[a, b], [a, a] becomes plain a, and
  // an empty list becomes unknown. With metadata the fused location is kept even for zero or one
  // entries, because nothing else could carry it.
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
