// The interface map.
#include "vexo/IR/InterfaceSupport.h"

#include <utility>

using namespace vexo;

void detail::InterfaceMap::insert(TypeID id, void *model, void (*deleter)(void *)) {
  // A class files its few interfaces one by one: a step of insertion sort
  // from the end keeps the array sorted in a few comparisons, without the
  // general search and the shifting insert of the vector.
  size_t at = entries.size();
  while (at > 0 && id < entries[at - 1].id)
    --at;
  if (at > 0 && entries[at - 1].id == id) {
    Entry &entry = entries[at - 1];
    entry.deleter(entry.model);
    entry.model = model;
    entry.deleter = deleter;
    return;
  }
  entries.push_back(Entry{id, model, deleter});
  for (size_t i = entries.size() - 1; i > at; --i)
    std::swap(entries[i], entries[i - 1]);
}
