// What the generated operation classes of the SPIR-V dialect build on besides
// the framework: the dialect, its types and attributes, the availability
// interfaces that every operation implements, the dialect's own traits and
// the helpers that generated checks call (placement predicates).
#ifndef SPIRV_SPIRVOPSBASE_H
#define SPIRV_SPIRVOPSBASE_H

#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVEnumAttrs.h"
#include "spirv/SPIRVEnums.h"
#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpUtils.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/OpDefinition.h"

#endif // SPIRV_SPIRVOPSBASE_H
