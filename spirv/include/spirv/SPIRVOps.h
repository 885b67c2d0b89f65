// The operation classes of the SPIR-V dialect for clients: every class
// generated from the subsystem definitions under spirv/defs/ops/, and the
// function through which the dialect registers them. The library's own
// sources include spirv/SPIRVOpsBase.h and the generated headers of the
// families they name instead, so that a change to one family recompiles only
// what names it.
#ifndef SPIRV_SPIRVOPS_H
#define SPIRV_SPIRVOPS_H

#include "spirv/SPIRVOpRegistration.h"
#include "spirv/SPIRVOpsBase.h"

#include "spirv/SPIRVOpHeaders.h.inc"

#endif // SPIRV_SPIRVOPS_H
