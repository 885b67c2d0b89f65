// Locations.
#include "vexo/IR/Location.h"

#include "AttributeDetail.h"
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
FileLineColLoc FileLineColLoc::get(StringAttr filename, unsigned line, unsigned column) {
  VEXOContext *context = filename.getContext();
  return FileLineColLoc(context->getImpl().fileLineColLocs.get(context, filename, line, column));
}

namespace {
uint64_t hashFileLineCol(StringAttr filename, unsigned line, unsigned column) {
  uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(filename.getAsOpaquePointer())) * 0x9E3779B97F4A7C15ull;
  h ^= ((uint64_t(line) << 32) | column) * 0xC2B2AE3D27D4EB4Full;
  return h ^ (h >> 29);
}
} // namespace

detail::FileLineColLocStorage *detail::FileLineColLocUniquer::storageAt(uint32_t index) const {
  return chunks[index >> kChunkBits] + (index & ((1u << kChunkBits) - 1));
}

detail::FileLineColLocStorage *detail::FileLineColLocUniquer::get(VEXOContext *context, StringAttr filename,
                                                                 unsigned line, unsigned column) {
  detail::FileLineColLocStorage *result = nullptr;
  StorageUniquer &uniquer = context->getAttributeUniquer();
  uniquer.runLocked([&] {
    if (!abstractAttribute)
      abstractAttribute = &AbstractAttribute::lookup(FileLineColLoc::getTypeID(), context);
    // Grow at four fifths full: a probe reads the tag, not the storage.
    if ((count + 1) * 5 > slots.size() * 4)
      grow();
    // The slot comes from the tag too, so growing needs no storage reads.
    uint32_t tag = uint32_t(hashFileLineCol(filename, line, column) >> 32);
    size_t mask = slots.size() - 1;
    size_t position = tag & mask;
    for (; slots[position].index; position = (position + 1) & mask) {
      if (slots[position].tag != tag)
        continue;
      detail::FileLineColLocStorage *candidate = storageAt(slots[position].index - 1);
      if (candidate->filename == filename && candidate->line == line && candidate->column == column) {
        result = candidate;
        return;
      }
    }
    if ((count >> kChunkBits) == chunks.size())
      chunks.push_back(static_cast<detail::FileLineColLocStorage *>(uniquer.getAllocator().allocate(
          sizeof(detail::FileLineColLocStorage) << kChunkBits, alignof(detail::FileLineColLocStorage))));
    result = new (storageAt(count)) detail::FileLineColLocStorage(filename, line, column);
    result->initialize(*abstractAttribute);
    slots[position] = {tag, ++count};
  });
  return result;
}

void detail::FileLineColLocUniquer::grow() { growTo(slots.empty() ? 64 : slots.size() * 2); }

void detail::FileLineColLocUniquer::reserve(size_t additional) {
  size_t size = slots.empty() ? 64 : slots.size();
  while ((count + additional + 1) * 5 > size * 4)
    size *= 2;
  if (size != slots.size())
    growTo(size);
  chunks.reserve(((count + additional) >> kChunkBits) + 1);
}

void detail::FileLineColLocUniquer::growTo(size_t size) {
  std::vector<Slot> old(size);
  old.swap(slots);
  size_t mask = slots.size() - 1;
  for (const Slot &slot : old) {
    if (!slot.index)
      continue;
    size_t position = slot.tag & mask;
    while (slots[position].index)
      position = (position + 1) & mask;
    slots[position] = slot;
  }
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
