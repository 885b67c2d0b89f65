// The function through which the dialect registers its operation classes.
// It is declared apart from the classes so that its callers need none of them.
#ifndef SPIRV_SPIRVOPREGISTRATION_H
#define SPIRV_SPIRVOPREGISTRATION_H

namespace vexo {
class Dialect;
} // namespace vexo

namespace vexo::spirv {

// Registers every operation class, each when first needed, from one
// constant table in byte-wise order of operation name (generated).
void registerSPIRVOperations(::vexo::Dialect &dialect);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVOPREGISTRATION_H
