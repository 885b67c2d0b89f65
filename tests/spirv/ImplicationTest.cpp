// Implied extensions of versions, implied capabilities and decoration names.

#include "EnumTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace vexo::spirv::test {
namespace {

// Turns enum values into their keywords, in order, so that a failed comparison prints names
// instead of numbers. The type argument has to be spelled out for a SmallVector, since the
// implicit conversion to ArrayRef takes no part in template deduction.
template <typename EnumT> std::vector<std::string> keywordsOf(tarn::ArrayRef<EnumT> values) {
  std::vector<std::string> keywords;
  for (EnumT value : values)
    keywords.push_back(EnumTraits<EnumT>::stringify(value).str());
  return keywords;
}

// Takes the first list by value and appends to that copy, so v13 + {...} leaves v13 unchanged for
// later use. Unqualified lookup finds this operator only from the enclosing namespaces, because
// the operands' own namespace is std.
std::vector<std::string> operator+(std::vector<std::string> first, const std::vector<std::string> &second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(ImpliedExtensionsTest, EachVersionExtendsThePreviousList) {
  // The comparison is between vectors, so the order of the names counts as much as their presence.
  // The sizes run 6, 10, 16 and 20.
  const std::vector<std::string> v13 = {"SPV_KHR_shader_draw_parameters", "SPV_KHR_16bit_storage",
                                        "SPV_KHR_device_group",           "SPV_KHR_multiview",
                                        "SPV_KHR_storage_buffer_storage_class", "SPV_KHR_variable_pointers"};
  const std::vector<std::string> v14 = v13 + std::vector<std::string>{"SPV_KHR_no_integer_wrap_decoration",
                                                                      "SPV_GOOGLE_decorate_string",
                                                                      "SPV_GOOGLE_hlsl_functionality1",
                                                                      "SPV_KHR_float_controls"};
  const std::vector<std::string> v15 =
      v14 + std::vector<std::string>{"SPV_KHR_8bit_storage", "SPV_EXT_descriptor_indexing",
                                     "SPV_EXT_shader_viewport_index_layer", "SPV_EXT_physical_storage_buffer",
                                     "SPV_KHR_physical_storage_buffer", "SPV_KHR_vulkan_memory_model"};
  const std::vector<std::string> v16 =
      v15 + std::vector<std::string>{"SPV_KHR_non_semantic_info", "SPV_KHR_integer_dot_product",
                                     "SPV_KHR_terminate_invocation", "SPV_EXT_demote_to_helper_invocation"};
  // Versions 1.0 to 1.2 imply no extension. The two raw values at the end must come back empty
  // too, and not with the list of the newest version.
  const std::pair<Version, std::vector<std::string>> cases[] = {
      {Version::V_1_0, {}}, {Version::V_1_1, {}}, {Version::V_1_2, {}}, {Version::V_1_3, v13},
      {Version::V_1_4, v14}, {Version::V_1_5, v15}, {Version::V_1_6, v16}, {Version(7), {}},
      {Version(0xFFFFFFFF), {}},
  };
  for (const auto &[version, expected] : cases)
    EXPECT_EQ(keywordsOf(getImpliedExtensions(version)), expected) << uint32_t(version);
  // Guards the expected data itself: 6 + 4 + 6 + 4 = 20, so a name dropped from one of the lists
  // above is noticed.
  EXPECT_EQ(v16.size(), 20u);
}

TEST(ImpliedCapabilitiesTest, DirectImplicationsInTableOrder) {
  // One step only: Geometry lists Shader but not the Matrix that Shader implies in turn. The order
  // inside a list matters as well, so TensorsARM has to come before Shader. Raw values such as 16
  // expect an empty list.
  const std::pair<Capability, std::vector<std::string>> cases[] = {
      {Capability::Matrix, {}},
      {Capability::Kernel, {}},
      {Capability::Shader, {"Matrix"}},
      {Capability::Geometry, {"Shader"}},
      {Capability::InputAttachmentArrayNonUniformIndexing, {"InputAttachment", "ShaderNonUniform"}},
      {Capability::StorageTensorArrayDynamicIndexingEXT, {"TensorsARM", "Shader"}},
      {Capability::Float8CooperativeMatrixEXT, {"Float8EXT", "CooperativeMatrixKHR"}},
      {Capability::WorkgroupMemoryExplicitLayout16BitAccessKHR, {"Shader"}},
      {Capability::WorkgroupMemoryExplicitLayout8BitAccessKHR, {"WorkgroupMemoryExplicitLayoutKHR"}},
      {Capability::RayTraversalPrimitiveCullingKHR, {"RayQueryKHR", "RayTracingKHR"}},
      {Capability::VectorComputeINTEL, {"VectorAnyINTEL"}},
      {Capability(16), {}},
      {Capability(0xFFFFFFFF), {}},
  };
  for (const auto &[capability, expected] : cases)
    EXPECT_EQ(keywordsOf(getDirectImpliedCapabilities(capability)), expected) << uint32_t(capability);
}

TEST(ImpliedCapabilitiesTest, OneHundredEighteenCapabilitiesImplyOthers) {
  size_t implying = 0;
  size_t implyShader = 0;
  for (Capability capability : EnumTraits<Capability>::cases()) {
    tarn::ArrayRef<Capability> direct = getDirectImpliedCapabilities(capability);
    // The bool adds 0 or 1, so this counts capabilities and not the number of implications.
    implying += !direct.empty();
    // Counts the capabilities whose list is exactly {Shader}. Geometry is counted;
    // StorageTensorArrayDynamicIndexingEXT, with TensorsARM and Shader, is not. The size test
    // comes first so that direct[0] is never read from an empty list.
    implyShader += direct.size() == 1 && direct[0] == Capability::Shader;
  }
  // Both totals depend on the whole table, so adding or changing an implication for any capability
  // means updating them.
  EXPECT_EQ(implying, 118u);
  EXPECT_EQ(implyShader, 56u);
}

TEST(ImpliedCapabilitiesTest, RecursiveClosureIsBreadthFirst) {
  // For StorageTensorArrayNonUniformIndexingEXT the direct pair TensorsARM, ShaderNonUniform comes
  // first, then Int8 and Shader from the next level, then Matrix, which Shader implies. A
  // depth-first walk would place Int8 ahead of ShaderNonUniform.
  const std::pair<Capability, std::vector<std::string>> cases[] = {
      {Capability::Shader, {"Matrix"}},
      {Capability::Matrix, {}},
      {Capability::Kernel, {}},
      {Capability::StorageImageArrayNonUniformIndexing, {"ShaderNonUniform", "Shader", "Matrix"}},
      {Capability::StorageTensorArrayNonUniformIndexingEXT,
       {"TensorsARM", "ShaderNonUniform", "Int8", "Shader", "Matrix"}},
      {Capability::ShaderStereoViewNV,
       {"ShaderViewportMaskNV", "ShaderViewportIndexLayerEXT", "MultiViewport", "Geometry", "Shader", "Matrix"}},
      {Capability::SubgroupDispatch, {"DeviceEnqueue", "Kernel"}},
      {Capability::Float8CooperativeMatrixEXT, {"Float8EXT", "CooperativeMatrixKHR"}},
      {Capability::InputAttachmentArrayNonUniformIndexing, {"InputAttachment", "ShaderNonUniform", "Shader", "Matrix"}},
      {Capability(26), {}},
  };
  for (const auto &[capability, expected] : cases) {
    tarn::SmallVector<Capability, 0> closure = getRecursiveImpliedCapabilities(capability);
    EXPECT_EQ(keywordsOf<Capability>(closure), expected) << uint32_t(capability);
  }
}

// For every capability the closure holds each capability once, never the
// capability itself, and everything its members imply.
TEST(ImpliedCapabilitiesTest, ClosureIsClosed) {
  size_t longest = 0;
  for (Capability capability : EnumTraits<Capability>::cases()) {
    SCOPED_TRACE(stringifyCapability(capability).str());
    tarn::SmallVector<Capability, 0> closure = getRecursiveImpliedCapabilities(capability);
    std::set<Capability> members(closure.begin(), closure.end());
    // A set drops repeats, so equal sizes mean that the closure holds no duplicate.
    EXPECT_EQ(members.size(), closure.size());
    EXPECT_EQ(members.count(capability), 0u);
    // Together with the nested loop below this shows closure by induction: the direct implications
    // are members, and so is whatever a member directly implies.
    for (Capability direct : getDirectImpliedCapabilities(capability))
      EXPECT_EQ(members.count(direct), 1u);
    for (Capability member : closure)
      for (Capability implied : getDirectImpliedCapabilities(member))
        EXPECT_EQ(members.count(implied), 1u);
    longest = std::max(longest, closure.size());
  }
  // Six is reached by ShaderStereoViewNV, whose chain from ShaderViewportMaskNV down to Matrix is
  // spelled out in the breadth-first test.
  EXPECT_EQ(longest, 6u);
}

TEST(DecorationStringTest, SnakeCaseNames) {
  // An inner capital starts a new word, so BuiltIn becomes built_in, while Binding has none and is
  // merely lowercased. A value without a name gives an empty string.
  const std::pair<Decoration, std::string> cases[] = {
      {Decoration::DescriptorSet, "descriptor_set"},
      {Decoration::Binding, "binding"},
      {Decoration::BuiltIn, "built_in"},
      {Decoration::AliasedPointer, "aliased_pointer"},
      {Decoration::RestrictPointer, "restrict_pointer"},
      {Decoration::NoSignedWrap, "no_signed_wrap"},
      {Decoration(12), ""},
      {Decoration(0xFFFFFFFF), ""},
  };
  for (const auto &[decoration, expected] : cases)
    EXPECT_EQ(getDecorationString(decoration), expected) << uint32_t(decoration);
}

} // namespace
} // namespace vexo::spirv::test
