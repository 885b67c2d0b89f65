// The GLSL clamp patterns, which no canonicalization hook adds: a client that
// wants select-and-compare chains turned into GLSL clamps appends them to its
// own pattern set.
#ifndef SPIRV_SPIRVGLCANONICALIZATION_H
#define SPIRV_SPIRVGLCANONICALIZATION_H

#include "vexo/IR/PatternMatch.h"

namespace vexo::spirv {

// Appends the twelve clamp patterns (benefit 4, rooted at "spirv.Select").
void populateSPIRVGLCanonicalizationPatterns(RewritePatternSet &patterns);

} // namespace vexo::spirv

#endif
