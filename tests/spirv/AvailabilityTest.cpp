// Per-value availability: minimum and maximum versions, extensions and
// capabilities of single enumeration values.

#include "EnumTestSupport.h"

#include <gtest/gtest.h>

namespace vexo::spirv::test {
namespace {

// Every answer seen as an optional list of keywords, so that one table can
// hold answers of every kind.
using Answer = std::optional<std::vector<std::string>>;
using List = std::vector<std::string>;

// Turns a list answer into keywords in the order given. An empty optional stays empty and an
// engaged empty list becomes an engaged empty List, so the two remain distinguishable in a
// comparison.
template <typename EnumT> Answer names(std::optional<tarn::ArrayRef<EnumT>> answer) {
  if (!answer)
    return std::nullopt;
  List list;
  for (EnumT value : *answer)
    list.push_back(EnumTraits<EnumT>::stringify(value).str());
  return list;
}

// Version answers come here because an optional Version cannot match the ArrayRef parameter of the
// template above. The one version becomes a one-element list, so v1.3 is compared as List{"v1.3"}.
Answer names(std::optional<Version> version) {
  if (!version)
    return std::nullopt;
  return List{stringifyVersion(*version).str()};
}

// One row of the table: the source text of the query for the failure message, the answer already
// computed when the row is built, and the answer wanted.
struct AnswerCase {
  const char *query;
  Answer actual;
  Answer expected;
};

// The expected answer is variadic because the preprocessor does not treat braces as grouping:
// List{"Geometry", "Tessellation"} arrives as two macro arguments, and __VA_ARGS__ joins them
// again with their comma. The expression is a single parameter, so a comma in it must stand inside
// parentheses.
#define QUERY(expression, ...) AnswerCase{#expression, names(expression), __VA_ARGS__}

TEST(AvailabilityTest, AnswersInListOrder) {
  // Expected lists follow the order of the returned view, so reordering a list's alternatives
  // breaks its row. Some rows pass a number cast to the enumeration: MemorySemantics(0x42) has two
  // bits set and must answer nothing, although UniformMemory alone answers Shader.
  // GroupOperation(4), GroupOperation(5) and StorageClass(13) must answer nothing as well.
  const AnswerCase cases[] = {
      QUERY(getCapabilities(BuiltIn::PrimitiveId),
            List{"Geometry", "RayTracingKHR", "RayTracingNV", "MeshShadingEXT", "Tessellation"}),
      QUERY(getCapabilities(BuiltIn::Layer),
            List{"Geometry", "MeshShadingEXT", "ShaderLayer", "ShaderViewportIndexLayerEXT"}),
      QUERY(getCapabilities(BuiltIn::Position), List{"Shader"}),
      QUERY(getCapabilities(BuiltIn::WorkgroupSize), std::nullopt),
      QUERY(getExtensions(BuiltIn::DrawIndex), List{"SPV_KHR_shader_draw_parameters", "SPV_EXT_mesh_shader"}),
      QUERY(getExtensions(BuiltIn::HitTNV), List{"SPV_NV_ray_tracing"}),
      QUERY(getMinVersion(BuiltIn::SubgroupLtMask), List{"v1.3"}),
      QUERY(getMinVersion(BuiltIn::SubgroupSize), std::nullopt),
      QUERY(getCapabilities(MemorySemantics::UniformMemory), List{"Shader"}),
      QUERY(getCapabilities(MemorySemantics::Acquire), std::nullopt),
      QUERY(getCapabilities(MemorySemantics(0x42)), std::nullopt),
      QUERY(getCapabilities(MemorySemantics::None), std::nullopt),
      QUERY(getCapabilities(MemorySemantics::Volatile), List{"VulkanMemoryModel"}),
      QUERY(getExtensions(MemorySemantics::Volatile), List{"SPV_KHR_vulkan_memory_model"}),
      QUERY(getMinVersion(MemorySemantics::MakeVisible), List{"v1.5"}),
      QUERY(getMinVersion(ImageOperands::Nontemporal), List{"v1.6"}),
      QUERY(getMinVersion(ImageOperands::SignExtend), List{"v1.4"}),
      QUERY(getMinVersion(ImageOperands::Offsets), std::nullopt),
      QUERY(getCapabilities(ImageOperands::ConstOffsets), List{"ImageGatherExtended"}),
      QUERY(getMaxVersion(Decoration::BufferBlock), List{"v1.3"}),
      QUERY(getMinVersion(Decoration::MaxByteOffset), List{"v1.1"}),
      QUERY(getCapabilities(Decoration::SpecId), List{"Kernel", "Shader"}),
      QUERY(getCapabilities(Decoration::Uniform), List{"Shader", "UniformDecoration"}),
      QUERY(getExtensions(Decoration::PerVertexKHR),
            List{"SPV_KHR_fragment_shader_barycentric", "SPV_NV_fragment_shader_barycentric"}),
      QUERY(getCapabilities(Decoration::BuiltIn), std::nullopt),
      QUERY(getMinVersion(Capability::ReplicatedCompositesEXT), List{"v1.0"}),
      QUERY(getMinVersion(Capability::Shader), std::nullopt),
      QUERY(getMinVersion(Capability::CooperativeMatrixKHR), List{"v1.6"}),
      QUERY(getExtensions(Capability::RayTraversalPrimitiveCullingKHR),
            List{"SPV_KHR_ray_query", "SPV_KHR_ray_tracing"}),
      QUERY(getExtensions(Capability::StorageTensorArrayNonUniformIndexingEXT), List{"SPV_ARM_tensors"}),
      QUERY(getExtensions(Capability::BlockingPipesALTERA), List{"SPV_ALTERA_blocking_pipes"}),
      QUERY(getExtensions(Capability::Shader), std::nullopt),
      QUERY(getCapabilities(Dim::Dim2D), List{"ImageMSArray", "Kernel", "Shader"}),
      QUERY(getCapabilities(Dim::Dim3D), std::nullopt),
      QUERY(getCapabilities(ImageFormat::Unknown), std::nullopt),
      QUERY(getCapabilities(ImageFormat::R64i), List{"Int64ImageEXT"}),
      QUERY(getCapabilities(ExecutionMode::LocalSize), std::nullopt),
      QUERY(getCapabilities(ExecutionMode::OutputVertices), List{"Geometry", "MeshShadingEXT", "Tessellation"}),
      QUERY(getExtensions(ExecutionMode::StencilRefLessBackAMD),
            List{"SPV_AMD_shader_early_and_late_fragment_tests", "SPV_EXT_shader_stencil_export"}),
      QUERY(getMinVersion(ExecutionMode::LocalSizeId), List{"v1.2"}),
      QUERY(getCapabilities(ExecutionModel::MissKHR), List{"RayTracingKHR", "RayTracingNV"}),
      QUERY(getCapabilities(FPEncoding::Float8E5M2EXT), List{"Float8EXT"}),
      QUERY(getCapabilities(FunctionControl::OptNoneINTEL), List{"OptNoneINTEL"}),
      QUERY(getCapabilities(FunctionControl::Inline), std::nullopt),
      QUERY(getCapabilities(GroupOperation::Reduce), List{"GroupNonUniformArithmetic", "GroupNonUniformBallot", "Kernel"}),
      QUERY(getCapabilities(GroupOperation(4)), std::nullopt),
      QUERY(getCapabilities(GroupOperation(5)), std::nullopt),
      QUERY(getExtensions(GroupOperation::PartitionedExclusiveScanNV), List{"SPV_NV_shader_subgroup_partitioned"}),
      QUERY(getMinVersion(GroupOperation::ClusteredReduce), List{"v1.3"}),
      QUERY(getExtensions(AddressingModel::PhysicalStorageBuffer64),
            List{"SPV_EXT_physical_storage_buffer", "SPV_KHR_physical_storage_buffer"}),
      QUERY(getCapabilities(AddressingModel::Physical32), List{"Addresses"}),
      QUERY(getCapabilities(AddressingModel::Logical), std::nullopt),
      QUERY(getExtensions(LinkageType::Weak), List{"SPV_AMD_weak_linkage"}),
      QUERY(getCapabilities(LinkageType::LinkOnceODR), List{"Linkage"}),
      QUERY(getMinVersion(LoopControl::PartialCount), List{"v1.4"}),
      QUERY(getExtensions(LoopControl::NoFusionINTEL), List{"SPV_INTEL_fpga_loop_controls"}),
      QUERY(getCapabilities(LoopControl::MaxConcurrencyINTEL), List{"FPGALoopControlsINTEL"}),
      QUERY(getMinVersion(MemoryAccess::NonPrivatePointer), List{"v1.5"}),
      QUERY(getExtensions(MemoryAccess::NoAliasINTELMask), List{"SPV_INTEL_memory_access_aliasing"}),
      QUERY(getCapabilities(MemoryAccess::Aligned), std::nullopt),
      QUERY(getExtensions(MemoryModel::Vulkan), List{"SPV_KHR_vulkan_memory_model"}),
      QUERY(getCapabilities(MemoryModel::GLSL450), List{"Shader"}),
      QUERY(getMinVersion(Scope::QueueFamily), List{"v1.5"}),
      QUERY(getCapabilities(Scope::ShaderCallKHR), List{"RayTracingKHR"}),
      QUERY(getCapabilities(Scope::Device), std::nullopt),
      QUERY(getMinVersion(StorageClass::TaskPayloadWorkgroupEXT), List{"v1.4"}),
      QUERY(getExtensions(StorageClass::StorageBuffer),
            List{"SPV_KHR_storage_buffer_storage_class", "SPV_KHR_variable_pointers"}),
      QUERY(getExtensions(StorageClass::Uniform), std::nullopt),
      QUERY(getCapabilities(StorageClass::Private), List{"Shader", "VectorComputeINTEL"}),
      QUERY(getCapabilities(StorageClass::Function), std::nullopt),
      QUERY(getMinVersion(PackedVectorFormat::PackedVectorFormat4x8Bit), List{"v1.6"}),
      QUERY(getExtensions(PackedVectorFormat::PackedVectorFormat4x8Bit), List{"SPV_KHR_integer_dot_product"}),
      QUERY(getCapabilities(FPFastMathMode::AllowReassocINTEL), List{"FPFastMathModeINTEL"}),
      QUERY(getCapabilities(FPFastMathMode::Fast), std::nullopt),
      QUERY(getCapabilities(StorageClass(13)), std::nullopt),
  };
  // Comparing two optionals checks first that both are engaged or both empty, then the keywords
  // one by one. EXPECT lets the loop go on after a mismatch, so one run reports every wrong row,
  // each with its query text.
  for (const AnswerCase &c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.query;
}

// Which of the four per-value functions each enumeration has.
template <typename EnumT> std::string availabilityFunctions() {
  std::string kinds;
  // The requires expression is false, not an error, when no overload accepts an EnumT. That works
  // because value has a type dependent on the template parameter; outside a template, a missing
  // function would stop compilation. The kinds are appended in the fixed order min, max, ext, cap,
  // each with a trailing space, so Decoration gives "min max ext cap ".
  if constexpr (requires(EnumT value) { getMinVersion(value); })
    kinds += "min ";
  if constexpr (requires(EnumT value) { getMaxVersion(value); })
    kinds += "max ";
  if constexpr (requires(EnumT value) { getExtensions(value); })
    kinds += "ext ";
  if constexpr (requires(EnumT value) { getCapabilities(value); })
    kinds += "cap ";
  return kinds;
}

// Expands to one map entry per type, with the enumeration's name as key. An enumeration without
// any of the functions still gets an entry, holding an empty string. Two types with the same name
// would collapse into one entry, since a map keeps the first of equal keys.
template <typename... EnumTs> std::map<std::string, std::string> functionsOf() {
  return {{std::string(EnumTraits<EnumTs>::name), availabilityFunctions<EnumTs>()}...};
}

TEST(AvailabilityTest, FunctionsExistExactlyWhereValuesHaveRequirements) {
  // The whole maps are compared, so an enumeration present on one side alone fails the test. A
  // type added to SPIRV_TEST_ALL_ENUMS needs an entry here, even when it has no availability
  // function.
  std::map<std::string, std::string> expected;
  for (const char *name : {"Version", "DeviceType", "Vendor", "ClientAPI", "Extension", "FPRoundingMode",
                           "SelectionControl", "ImageDepthInfo", "ImageArrayedInfo", "ImageSamplingInfo",
                           "ImageSamplerUseInfo", "MatrixLayout", "CooperativeMatrixUseKHR",
                           "CooperativeMatrixLayoutKHR", "CooperativeMatrixOperandsKHR", "LoadCacheControl",
                           "StoreCacheControl", "QuadSwapDirection", "Opcode", "TosaExtAccType",
                           "TosaExtResizeModeType", "TosaExtNaNPropagationModeType", "TosaExtRoundingModeType"})
    expected[name] = "";
  // The strings must match availabilityFunctions() exactly, including the order of the kinds and
  // the space at the end.
  expected["Capability"] = "min ext ";
  expected["AddressingModel"] = "ext cap ";
  expected["BuiltIn"] = "min ext cap ";
  expected["Decoration"] = "min max ext cap ";
  expected["Dim"] = "cap ";
  expected["ExecutionMode"] = "min ext cap ";
  expected["ExecutionModel"] = "cap ";
  expected["FPEncoding"] = "cap ";
  expected["FunctionControl"] = "cap ";
  expected["GroupOperation"] = "min ext cap ";
  expected["ImageFormat"] = "cap ";
  expected["ImageOperands"] = "min cap ";
  expected["LinkageType"] = "ext cap ";
  expected["LoopControl"] = "min ext cap ";
  expected["MemoryAccess"] = "min ext cap ";
  expected["MemoryModel"] = "ext cap ";
  expected["MemorySemantics"] = "min ext cap ";
  expected["Scope"] = "min cap ";
  expected["StorageClass"] = "min ext cap ";
  expected["PackedVectorFormat"] = "min ext ";
  expected["FPFastMathMode"] = "cap ";
  std::map<std::string, std::string> actual = functionsOf<SPIRV_TEST_ALL_ENUMS>();
  EXPECT_EQ(actual, expected);
}

// How many cases of each enumeration have an answer from each function.
template <typename EnumT> std::map<std::string, size_t> answerCounts() {
  // A key appears as soon as its function exists, because operator[] creates it with 0 before the
  // addition. A function that answers for no value would therefore show up as a count of 0,
  // whereas a function that does not exist leaves no key.
  std::map<std::string, size_t> counts;
  for (EnumT value : EnumTraits<EnumT>::cases()) {
    // has_value() adds 1 or 0, so this counts values with an answer and not the keywords in the
    // answers: BuiltIn::PrimitiveId lists five capabilities but adds 1 to "cap".
    if constexpr (requires { getMinVersion(value); })
      counts["min"] += getMinVersion(value).has_value();
    if constexpr (requires { getMaxVersion(value); })
      counts["max"] += getMaxVersion(value).has_value();
    if constexpr (requires { getExtensions(value); })
      counts["ext"] += getExtensions(value).has_value();
    if constexpr (requires { getCapabilities(value); })
      counts["cap"] += getCapabilities(value).has_value();
  }
  return counts;
}

TEST(AvailabilityTest, NumberOfValuesWithEachRequirement) {
  // Holds the enumerations whose entry in the previous test is not empty, with the same kinds for
  // each. Adding an enumeration value that has a requirement, or giving an existing value a new
  // one, changes a count here.
  const std::map<std::string, std::map<std::string, size_t>> expected = {
      {"Capability", {{"min", 35}, {"ext", 130}}},
      {"AddressingModel", {{"ext", 1}, {"cap", 3}}},
      {"BuiltIn", {{"min", 5}, {"ext", 50}, {"cap", 83}}},
      {"Decoration", {{"min", 7}, {"max", 1}, {"ext", 24}, {"cap", 91}}},
      {"Dim", {{"cap", 6}}},
      {"ExecutionMode", {{"min", 7}, {"ext", 30}, {"cap", 74}}},
      {"ExecutionModel", {{"cap", 15}}},
      {"FPEncoding", {{"cap", 3}}},
      {"FunctionControl", {{"cap", 1}}},
      {"GroupOperation", {{"min", 1}, {"ext", 3}, {"cap", 7}}},
      {"ImageFormat", {{"cap", 41}}},
      {"ImageOperands", {{"min", 7}, {"cap", 8}}},
      {"LinkageType", {{"ext", 2}, {"cap", 4}}},
      {"LoopControl", {{"min", 7}, {"ext", 8}, {"cap", 8}}},
      {"MemoryAccess", {{"min", 3}, {"ext", 2}, {"cap", 5}}},
      {"MemoryModel", {{"ext", 1}, {"cap", 4}}},
      {"MemorySemantics", {{"min", 3}, {"ext", 1}, {"cap", 6}}},
      {"Scope", {{"min", 1}, {"cap", 2}}},
      {"StorageClass", {{"min", 1}, {"ext", 12}, {"cap", 18}}},
      {"PackedVectorFormat", {{"min", 1}, {"ext", 1}}},
      {"FPFastMathMode", {{"cap", 2}}},
  };
  std::map<std::string, std::map<std::string, size_t>> actual;
  // The lambda takes its enumeration as an explicit template parameter and has no ordinary
  // argument, so the type cannot be deduced and must be named by whoever calls it. Results are
  // gathered in actual through the reference capture.
  forEachEnum([&actual]<typename EnumT>() {
    std::map<std::string, size_t> counts = answerCounts<EnumT>();
    // An enumeration with none of the four functions yields an empty map and is left out, which is
    // why the expected table does not list names such as Vendor or Opcode.
    if (!counts.empty())
      actual[std::string(EnumTraits<EnumT>::name)] = counts;
  });
  EXPECT_EQ(actual, expected);
}

// Over every case: an engaged list is never empty, an engaged minimum
// version is never v1.0 (but for one capability), only BufferBlock has a
// maximum, and a bit set answers for single named bits only.
template <typename EnumT> void checkAnswerShapes() {
  using Traits = EnumTraits<EnumT>;
  for (EnumT value : Traits::cases()) {
    // Adds the enumeration and the value to each failure reported in this iteration, since the
    // checks below do not name them.
    SCOPED_TRACE(std::string(Traits::name) + "::" + std::string(Traits::stringify(value)));
    if constexpr (requires { getExtensions(value); }) {
      // The declaration in the condition tests whether the optional is engaged, so values without
      // a requirement pass. What is ruled out is a second way to say "no requirement", an engaged
      // list of length zero.
      if (auto list = getExtensions(value)) {
        EXPECT_FALSE(list->empty());
      }
    }
    if constexpr (requires { getCapabilities(value); }) {
      if (auto list = getCapabilities(value)) {
        EXPECT_FALSE(list->empty());
      }
    }
    if constexpr (requires { getMinVersion(value); }) {
      // The type is compared as well as the number, because another enumeration might also use
      // 6024. This is ReplicatedCompositesEXT, the capability that the table in AnswersInListOrder
      // expects to answer v1.0.
      bool isReplicated = std::is_same_v<EnumT, Capability> && uint32_t(value) == 6024;
      std::optional<Version> version = getMinVersion(value);
      // Works in both directions: the exception must answer v1.0, and no other value may. For a
      // value without a minimum the left side is false through the short circuit, so the empty
      // optional is never dereferenced; for one answering v1.3 it is false through the comparison.
      EXPECT_EQ(version && *version == Version::V_1_0, isReplicated);
    }
    if constexpr (requires { getMaxVersion(value); }) {
      // The number alone is enough here, because Decoration is the one enumeration expected to
      // have getMaxVersion. If another enumeration gained that function, its value 3 would be
      // taken for BufferBlock, so the type would have to be checked too, as for the capability
      // above.
      bool isBufferBlock = uint32_t(value) == 3;
      EXPECT_EQ(getMaxVersion(value), isBufferBlock ? std::optional<Version>(Version::V_1_3) : std::nullopt);
    }
    // Has to be a compile-time branch: the body names EnumT::None, which an enumeration that is
    // not a bit set need not have, and a discarded branch is not instantiated.
    if constexpr (Traits::isBitEnum) {
      for (EnumT other : Traits::cases()) {
        // Skips pairs whose union is not a real combination: a value joined with itself or with
        // None is that same value again, which may rightly have an answer of its own.
        if (other == value || other == EnumT::None || value == EnumT::None)
          continue;
        // Joins two different named values. With MemorySemantics, for instance, UniformMemory
        // answers Shader alone, but joined with any other named bit it must answer nothing.
        // Callers that hold a combined mask therefore have to query its bits one at a time. Every
        // pair is met twice, once in each order, which is harmless.
        EnumT both = EnumT(uint32_t(value) | uint32_t(other));
        if constexpr (requires { getCapabilities(both); }) {
          EXPECT_EQ(getCapabilities(both), std::nullopt);
        }
        if constexpr (requires { getMinVersion(both); }) {
          EXPECT_EQ(getMinVersion(both), std::nullopt);
        }
        if constexpr (requires { getExtensions(both); }) {
          EXPECT_EQ(getExtensions(both), std::nullopt);
        }
      }
    }
  }
}

// The fold over the comma operator instantiates and runs the check for each type in the order of
// the pack.
template <typename... EnumTs> void checkAllAnswerShapes() { (checkAnswerShapes<EnumTs>(), ...); }

TEST(AvailabilityTest, AnswerShapes) { checkAllAnswerShapes<SPIRV_TEST_ALL_ENUMS>(); }

TEST(AvailabilityTest, AnswersViewStaticTables) {
  std::optional<tarn::ArrayRef<Capability>> first = getCapabilities(StorageClass::Uniform);
  std::optional<tarn::ArrayRef<Capability>> second = getCapabilities(StorageClass::Uniform);
  ASSERT_TRUE(first && second);
  // Compares addresses and not contents: two separate calls must view the same storage. An answer
  // built anew for each call could hold equal keywords and still fail here. The ASSERT above is
  // needed first, as both optionals are dereferenced.
  EXPECT_EQ(first->data(), second->data());
}

} // namespace
} // namespace vexo::spirv::test
