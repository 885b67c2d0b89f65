// DialectRegistry: the dialects a context may load by name, each with the
// function that constructs it. A context loads "builtin" itself; others
// ("spirv", "ub") load on demand through the registry.
#ifndef VEXO_IR_DIALECTREGISTRY_H
#define VEXO_IR_DIALECTREGISTRY_H

#include "vexo/IR/TypeID.h"

#include "tarn/StringRef.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexo {
class Dialect;
class VEXOContext;

class DialectRegistry {
public:
  using DialectAllocatorFunction = std::function<Dialect *(VEXOContext *)>;

  template <typename... DialectTs> void insert() {
    (insert(TypeID::get<DialectTs>(), DialectTs::getDialectNamespace(),
            [](VEXOContext *context) -> Dialect * { return loadDialectInto<DialectTs>(context); }),
     ...);
  }
  void insert(TypeID typeID, tarn::StringRef name, DialectAllocatorFunction allocator);

  // The allocator for `name`, or null.
  const DialectAllocatorFunction *getDialectAllocator(tarn::StringRef name) const;
  std::vector<tarn::StringRef> getDialectNames() const;
  void appendTo(DialectRegistry &destination) const;
  bool empty() const { return registry.empty(); }

private:
  template <typename DialectT> static Dialect *loadDialectInto(VEXOContext *context);
  std::map<std::string, std::pair<TypeID, DialectAllocatorFunction>, std::less<>> registry;
};

} // namespace vexo

#endif
