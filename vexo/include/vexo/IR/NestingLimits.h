// How deep regions may nest: the one limit that the text parser, the
// bytecode reader and writer and the transforms (the inliner) apply, so that
// what one of them makes the others take.
//
// The depth of an op is the number of regions around it, counted from the
// top-level ops of a file (which are at depth 0). An op at depth
// kMaxRegionNestingDepth cannot hold a region. The text parser counts the
// nesting of the types and attributes written inside a region on top of
// that region's depth.
#ifndef VEXO_IR_NESTINGLIMITS_H
#define VEXO_IR_NESTINGLIMITS_H

namespace vexo {

inline constexpr unsigned kMaxRegionNestingDepth = 256;

} // namespace vexo

#endif
