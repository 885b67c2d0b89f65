// The parts of the enumerations that are not tables: the implication closure
// and the attribute names of decorations.

#include "spirv/SPIRVEnums.h"

#include "tarn/STLExtras.h"
#include "tarn/StringExtras.h"

namespace vexo::spirv {

tarn::SmallVector<Capability, 0> getRecursiveImpliedCapabilities(Capability capability) {
  // The result doubles as the set of capabilities seen: closures are a few
  // entries long, so a linear membership test is cheapest.
  tarn::SmallVector<Capability, 0> closure;
  auto addAll = [&closure](tarn::ArrayRef<Capability> implied) {
    for (Capability next : implied)
      if (!tarn::is_contained(closure, next))
        closure.push_back(next);
  };
  addAll(getDirectImpliedCapabilities(capability));
  for (size_t index = 0; index < closure.size(); ++index)
    addAll(getDirectImpliedCapabilities(closure[index]));
  return closure;
}

std::string getDecorationString(Decoration decoration) {
  return tarn::convertToSnakeFromCamelCase(stringifyDecoration(decoration));
}

} // namespace vexo::spirv
