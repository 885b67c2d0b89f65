// The attributes of the SPIR-V dialect, gathered in one header. The enum
// attributes (one class per enumeration) come from SPIRVEnumAttrs.h.
#ifndef SPIRV_SPIRVATTRIBUTES_H
#define SPIRV_SPIRVATTRIBUTES_H

#include "spirv/SPIRVEnumAttrs.h"
#include "spirv/SPIRVTargetAttributes.h"

#endif // SPIRV_SPIRVATTRIBUTES_H
