// Declaration orders of the enumerations: the order of their keyword lists.

#include "EnumTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vexo::spirv::test {
namespace {

// Requires first + count to stay within the list, since the iterators are not checked.
std::vector<std::string> slice(const std::vector<std::string> &list, size_t first, size_t count) {
  return std::vector<std::string>(list.begin() + first, list.begin() + first + count);
}

// Lets a test anchor a slice at a keyword instead of a fixed index, so entries added elsewhere in
// the list do not shift the expectation.
size_t positionOf(const std::vector<std::string> &list, const std::string &keyword) {
  auto found = std::find(list.begin(), list.end(), keyword);
  EXPECT_NE(found, list.end()) << keyword;
  return size_t(found - list.begin());
}

// The keywords at which the numbers fall back along the declaration order.
std::vector<std::string> descents(const EnumView &view) {
  std::vector<std::string> found;
  // Starts at 1 because each value is compared with the one before it; a list of fewer than two
  // values has no descent. The keyword recorded is the one after the drop, so a keyword moved
  // forward shows up through its successor.
  for (size_t i = 1; i < view.values.size(); ++i)
    if (view.values[i] < view.values[i - 1])
      found.push_back(view.keywords[i]);
  return found;
}

TEST(EnumOrderTest, CapabilityOrder) {
  const EnumView &view = enumView("Capability");
  // The two slices pin the ends of the list, and the descents pin where the numbering restarts
  // between them. Float8EXT is a descent; Float8CooperativeMatrixEXT (4213) rises again from it
  // and so is not listed.
  EXPECT_EQ(slice(view.keywords, 0, 4), (std::vector<std::string>{"Matrix", "Addresses", "Linkage", "Kernel"}));
  EXPECT_EQ(slice(view.keywords, view.keywords.size() - 2, 2),
            (std::vector<std::string>{"Float8EXT", "Float8CooperativeMatrixEXT"}));
  // Along the list the numbers rise except at these eight keywords.
  EXPECT_EQ(descents(view), (std::vector<std::string>{"MeshShadingEXT", "Shader", "Geometry", "Int64ImageEXT",
                                                      "TessellationPointSize", "ShaderViewportIndexLayerEXT",
                                                      "BFloat16TypeKHR", "Float8EXT"}));
}

TEST(EnumOrderTest, OpcodeOrderExceptions) {
  const EnumView &view = enumView("Opcode");
  size_t noLine = positionOf(view.keywords, "OpNoLine");
  // OpExecutionModeId and OpDecorateId stand before the named barrier opcodes although
  // OpDecorateId has a higher number than OpTypeNamedBarrier. That drop is the first of the two
  // descents checked at the end.
  EXPECT_EQ(slice(view.keywords, noLine, 7),
            (std::vector<std::string>{"OpNoLine", "OpModuleProcessed", "OpExecutionModeId", "OpDecorateId",
                                      "OpTypeNamedBarrier", "OpNamedBarrierInitialize", "OpMemoryNamedBarrier"}));
  size_t typeGraph = positionOf(view.keywords, "OpTypeGraphARM");
  EXPECT_EQ(slice(view.keywords, typeGraph, 3),
            (std::vector<std::string>{"OpTypeGraphARM", "OpGraphConstantARM", "OpSubgroupBallotKHR"}));
  EXPECT_EQ(descents(view), (std::vector<std::string>{"OpTypeNamedBarrier", "OpGraphConstantARM"}));
}

std::string vendorBlock(const std::string &keyword) {
  // Takes the part between "SPV_" (4 characters) and the next underscore: in
  // "SPV_KHR_16bit_storage" that underscore is at index 7, so 3 characters, "KHR", are taken.
  std::string vendor = keyword.substr(4, keyword.find('_', 4) - 4);
  // ALTERA and NVX extensions are numbered and listed inside another vendor's block:
  // SPV_ALTERA_blocking_pipes is 4022, in the INTEL range, and
  // SPV_NVX_multiview_per_view_attributes is 5015, in the NV range.
  if (vendor == "ALTERA")
    return "INTEL";
  if (vendor == "NVX")
    return "NV";
  return vendor;
}

TEST(EnumOrderTest, ExtensionBlocks) {
  const EnumView &view = enumView("Extension");
  // A block is added only when the vendor differs from the last one, so a vendor whose keywords
  // were split up would appear twice and the comparison would fail.
  std::vector<std::string> blocks;
  for (const std::string &keyword : view.keywords)
    if (blocks.empty() || blocks.back() != vendorBlock(keyword))
      blocks.push_back(vendorBlock(keyword));
  EXPECT_EQ(blocks, (std::vector<std::string>{"KHR", "EXT", "ARM", "AMD", "GOOGLE", "INTEL", "NV"}));
  // Pins the seams around ARM, which is declared between EXT and AMD although its numbers start at
  // 6000. That is why the first AMD keyword is a descent.
  size_t float8 = positionOf(view.keywords, "SPV_EXT_float8");
  EXPECT_EQ(slice(view.keywords, float8, 4), (std::vector<std::string>{"SPV_EXT_float8", "SPV_ARM_tensors",
                                                                         "SPV_ARM_graph",
                                                                         "SPV_AMD_gpu_shader_half_float_fetch"}));
  // Each vendor numbers from the start of its block of 1000.
  const std::map<std::string, uint32_t> blockStarts = {{"KHR", 0},       {"EXT", 1000},  {"AMD", 2000}, {"GOOGLE", 3000},
                                                       {"INTEL", 4000}, {"NV", 5000},   {"ARM", 6000}};
  for (size_t i = 0; i < view.keywords.size(); ++i) {
    // at() throws for a vendor without an entry, so a new vendor block needs a start number here.
    // For example, 4022 must satisfy 4000 <= 4022 < 5000.
    uint32_t start = blockStarts.at(vendorBlock(view.keywords[i]));
    EXPECT_TRUE(view.values[i] >= start && view.values[i] < start + 1000) << view.keywords[i];
  }
  // Inside the blocks the order is by number except for three INTEL moves.
  EXPECT_EQ(descents(view), (std::vector<std::string>{"SPV_AMD_gpu_shader_half_float_fetch", "SPV_INTEL_float_controls2",
                                                      "SPV_INTEL_arbitrary_precision_integers"}));
  // SPV_INTEL_vector_compute is the keyword out of place here; the descent list names only its
  // successor, SPV_INTEL_float_controls2.
  size_t subgroups = positionOf(view.keywords, "SPV_INTEL_subgroups");
  EXPECT_EQ(slice(view.keywords, subgroups, 3), (std::vector<std::string>{"SPV_INTEL_subgroups", "SPV_INTEL_vector_compute",
                                                                            "SPV_INTEL_float_controls2"}));
  // The two loop control extensions stand ahead of lower numbers, and the drop comes at
  // SPV_INTEL_arbitrary_precision_integers.
  size_t memory = positionOf(view.keywords, "SPV_INTEL_fpga_memory_attributes");
  EXPECT_EQ(slice(view.keywords, memory, 4),
            (std::vector<std::string>{"SPV_INTEL_fpga_memory_attributes", "SPV_INTEL_unstructured_loop_controls",
                                      "SPV_INTEL_fpga_loop_controls", "SPV_INTEL_arbitrary_precision_integers"}));
}

TEST(EnumOrderTest, SmallEnumerationsOutOfNumberOrder) {
  EXPECT_EQ(enumView("DeviceType").keywords,
            (std::vector<std::string>{"Other", "IntegratedGPU", "DiscreteGPU", "CPU", "Unknown"}));
  // Offsets is the highest bit, 0x10000, but is declared right after SignExtend, 0x1000. The text
  // of a bit set follows this order, so moving it would change printed attributes.
  const EnumView &image = enumView("ImageOperands");
  size_t signExtend = positionOf(image.keywords, "SignExtend");
  EXPECT_EQ(slice(image.keywords, signExtend, 4),
            (std::vector<std::string>{"SignExtend", "Offsets", "ZeroExtend", "Nontemporal"}));
  const EnumView &loop = enumView("LoopControl");
  size_t partial = positionOf(loop.keywords, "PartialCount");
  // The + 1 skips PartialCount itself; the rest of the list is compared. Each bit from 0x10000 to
  // 0x80000 is followed by the one with the same leading digit and one more zero.
  std::vector<uint32_t> intelBits(loop.values.begin() + partial + 1, loop.values.end());
  EXPECT_EQ(intelBits, (std::vector<uint32_t>{0x10000, 0x100000, 0x20000, 0x200000, 0x40000, 0x400000, 0x80000,
                                              0x800000}));
}

// Every other enumeration declares its cases in ascending number order, and
// a bit set declares "None" first.
TEST(EnumOrderTest, OtherEnumerationsAscend) {
  const std::set<std::string> reordered = {"DeviceType", "ImageOperands", "LoopControl",
                                           "Capability", "Opcode",        "Extension"};
  // The list is written by hand: a new enumeration is not checked for order until its name is
  // added here or to the set above.
  for (const char *name :
       {"Version", "Vendor", "ClientAPI", "AddressingModel", "BuiltIn", "Decoration", "Dim", "ExecutionMode",
        "ExecutionModel", "FPEncoding", "FPRoundingMode", "FunctionControl", "GroupOperation", "ImageFormat",
        "LinkageType", "MemoryAccess", "MemoryModel", "MemorySemantics", "Scope", "SelectionControl", "StorageClass",
        "PackedVectorFormat", "ImageDepthInfo", "ImageArrayedInfo", "ImageSamplingInfo", "ImageSamplerUseInfo",
        "MatrixLayout", "CooperativeMatrixUseKHR", "CooperativeMatrixLayoutKHR", "CooperativeMatrixOperandsKHR",
        "LoadCacheControl", "StoreCacheControl", "QuadSwapDirection", "FPFastMathMode", "TosaExtAccType",
        "TosaExtResizeModeType", "TosaExtNaNPropagationModeType", "TosaExtRoundingModeType"}) {
    SCOPED_TRACE(name);
    // Keeps the two lists apart, so that no enumeration is both declared an exception and expected
    // to ascend.
    ASSERT_EQ(reordered.count(name), 0u);
    const EnumView &view = enumView(name);
    EXPECT_TRUE(std::is_sorted(view.values.begin(), view.values.end()));
    if (view.isBitEnum) {
      EXPECT_EQ(view.keywords.front(), "None");
    }
  }
}

TEST(EnumOrderTest, BitSetsDeclareNoneFirst) {
  // Both are in the reordered set above, so the ascending test does not look at their first
  // keyword.
  for (const char *name : {"ImageOperands", "LoopControl"}) {
    EXPECT_EQ(enumView(name).keywords.front(), "None");
    EXPECT_EQ(enumView(name).values.front(), 0u);
  }
}

} // namespace
} // namespace vexo::spirv::test
