// The SPIR-V enumerations of the dialect: their conversions between values
// and keywords, the versions, extensions and capabilities that single values
// need, and the implications between versions, extensions and capabilities.
#ifndef SPIRV_SPIRVENUMS_H
#define SPIRV_SPIRVENUMS_H

#include "tarn/SmallVector.h"

#include <string>

// The enumerations, their keyword conversions and their tables come from
// spirv/defs/SPIRVEnums.py.
#include "spirv/SPIRVEnums.h.inc"

namespace vexo::spirv {

// Every capability reachable from `capability` through direct implications,
// breadth first in discovery order, each once; `capability` itself is not
// listed.
tarn::SmallVector<Capability, 0> getRecursiveImpliedCapabilities(Capability capability);

// The snake_case attribute name that carries `decoration` on IR
// ("descriptor_set" for DescriptorSet); empty for a value that is no
// decoration.
std::string getDecorationString(Decoration decoration);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVENUMS_H
