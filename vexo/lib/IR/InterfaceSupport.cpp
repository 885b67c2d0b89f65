// The interface map.
#include "vexo/IR/InterfaceSupport.h"

using namespace vexo;

void detail::InterfaceMap::insert(TypeID id, void *model, void (*deleter)(void *)) {
  auto it = std::lower_bound(entries.begin(), entries.end(), id,
                             [](const Entry &e, TypeID key) { return e.id < key; });
  if (it != entries.end() && it->id == id) {
    it->deleter(it->model);
    it->model = model;
    it->deleter = deleter;
    return;
  }
  entries.insert(it, Entry{id, model, deleter});
}
