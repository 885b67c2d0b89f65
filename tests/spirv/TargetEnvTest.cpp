// The target-environment utilities: what a `TargetEnv` allows (closed under
// the implications of versions and capabilities), the defaults, the lookup
// of the target environment through nested symbol tables, and the models
// chosen from a target's listed capabilities.
#include "TargetEnvTestSupport.h"

#include <optional>
#include <vector>

namespace vexo::spirv::test {
namespace {

// Builds target environments, wraps them in `TargetEnv` or passes them to the free functions, and
// checks the answers. One group of tests asks what a target allows, where the listed entries are
// widened by what they and the version imply. Another parses nested operations from text and looks
// attributes up from operations found by name. The last derives models from the capabilities as
// listed, without widening, so the order and exact content of the list matter there.
class TargetEnvTest : public TargetEnvFixture {
protected:
  // Limits are the defaults, and API, vendor, device type and id stay unknown, so a test states
  // just the version and lists it depends on.
  TargetEnvAttr target(Version version, std::vector<Capability> capabilities,
                       std::vector<Extension> extensions = {}) {
    return TargetEnvAttr::get(VerCapExtAttr::get(version, capabilities, extensions, &context),
                              getDefaultResourceLimits(&context));
  }
};

TEST_F(TargetEnvTest, CapabilitiesAreClosedUnderTheirImplications) {
  // One listed capability must bring in the other three, which are not listed. Matrix, for one, is
  // also implied by Shader alone, as the default target shows further down, so implications have
  // to be followed more than one step.
  TargetEnv env(target(Version::V_1_0, {Capability::StorageImageArrayNonUniformIndexing}));
  for (Capability allowed : {Capability::StorageImageArrayNonUniformIndexing, Capability::ShaderNonUniform,
                             Capability::Shader, Capability::Matrix})
    EXPECT_TRUE(env.allows(allowed)) << stringifyCapability(allowed).str();
  // Closing the list must not let in capabilities that nothing listed implies.
  EXPECT_FALSE(env.allows(Capability::Kernel));
  EXPECT_FALSE(env.allows(Capability::Float64));

  // More than fit inline: every listed capability and its implications.
  TargetEnv many(target(Version::V_1_5, {Capability::Int8, Capability::Int16, Capability::Int64, Capability::Float16,
                                         Capability::Float64, Capability::GroupNonUniformBallot,
                                         Capability::GroupNonUniformShuffle, Capability::StorageBuffer16BitAccess,
                                         Capability::VulkanMemoryModel}));
  // GroupNonUniform is not in the list of nine; it has to come from the ballot and shuffle
  // capabilities that are.
  for (Capability allowed : {Capability::Int8, Capability::VulkanMemoryModel, Capability::GroupNonUniform,
                             Capability::StorageBuffer16BitAccess})
    EXPECT_TRUE(many.allows(allowed)) << stringifyCapability(allowed).str();
  // Nine capabilities together still do not add up to Shader, since none of them implies it.
  EXPECT_FALSE(many.allows(Capability::Shader));
}

TEST_F(TargetEnvTest, ExtensionsAreTheListedOnesAndThoseOfTheVersion) {
  // With no extension listed, what is allowed can come from the version alone. Variable pointers
  // are there at 1.3, while float controls arrive with 1.4, so the two targets sit on either side
  // of that step.
  TargetEnv v13(target(Version::V_1_3, {}));
  EXPECT_TRUE(v13.allows(Extension::SPV_KHR_variable_pointers));
  EXPECT_FALSE(v13.allows(Extension::SPV_KHR_float_controls));
  EXPECT_TRUE(TargetEnv(target(Version::V_1_4, {})).allows(Extension::SPV_KHR_float_controls));

  // At 1.0 the version does not supply variable pointers, which leaves the listed extension to be
  // allowed for its own sake.
  TargetEnv listed(target(Version::V_1_0, {}, {Extension::SPV_EXT_mesh_shader}));
  EXPECT_TRUE(listed.allows(Extension::SPV_EXT_mesh_shader));
  EXPECT_FALSE(listed.allows(Extension::SPV_KHR_variable_pointers));
}

TEST_F(TargetEnvTest, AlternativesAnswerWithTheFirstAllowed) {
  // The default target lists Shader alone, and Matrix is allowed through it.
  TargetEnv env(getDefaultTargetEnv(&context));
  // Float64 is passed over because the target lacks it, and the answer names the alternative that
  // matched, not merely that one did.
  EXPECT_EQ(env.allows(tarn::ArrayRef<Capability>{Capability::Float64, Capability::Shader}), Capability::Shader);
  // Both are allowed, so the order of the question decides, not the order of the target's list:
  // Matrix wins although it is just implied.
  EXPECT_EQ(env.allows(tarn::ArrayRef<Capability>{Capability::Matrix, Capability::Shader}), Capability::Matrix);
  EXPECT_EQ(env.allows(tarn::ArrayRef<Capability>{Capability::Kernel, Capability::Float64}), std::nullopt);
  // An empty set of alternatives counts as not met. A caller with no requirement has to skip the
  // question, as it would otherwise read this as a refusal.
  EXPECT_EQ(env.allows(tarn::ArrayRef<Capability>{}), std::nullopt);

  TargetEnv withExtensions(target(Version::V_1_0, {}, {Extension::SPV_KHR_16bit_storage}));
  EXPECT_EQ(withExtensions.allows(
                tarn::ArrayRef<Extension>{Extension::SPV_KHR_8bit_storage, Extension::SPV_KHR_16bit_storage}),
            Extension::SPV_KHR_16bit_storage);
  EXPECT_EQ(withExtensions.allows(tarn::ArrayRef<Extension>{}), std::nullopt);
}

// A triple built from raw attributes with entries that name nothing: those
// entries allow nothing, the rest works as usual.
TEST_F(TargetEnvTest, EntriesThatNameNothingAllowNothing) {
  // The good entry comes last in both lists, so a scan that stopped at the first bad entry would
  // miss it.
  VerCapExtAttr triple = VerCapExtAttr::get(i32(0), array({i32(123456), str("Kernel"), i32(1)}),
                                            array({str("SPV_bogus"), i32(0), str("SPV_KHR_16bit_storage")}));
  TargetEnv env(TargetEnvAttr::get(triple, getDefaultResourceLimits(&context)));
  EXPECT_TRUE(env.allows(Capability::Shader));
  // Matrix is not listed; it shows that implications are still followed for the good entry beside
  // the bad ones.
  EXPECT_TRUE(env.allows(Capability::Matrix));
  EXPECT_FALSE(env.allows(Capability(123456)));
  // This is the value that the string entry reads as when the list is walked. It must not count as
  // allowed just because such an entry is present.
  EXPECT_FALSE(env.allows(Capability(0xFFFFFFFF)));
  // The list holds the string "Kernel", but capabilities are stored as numbers, so the name grants
  // nothing.
  EXPECT_FALSE(env.allows(Capability::Kernel));
  EXPECT_TRUE(env.allows(Extension::SPV_KHR_16bit_storage));
  EXPECT_FALSE(env.allows(Extension(0xFFFFFFFF)));
}

TEST_F(TargetEnvTest, QueriesForwardToTheAttribute) {
  // Version, vendor, device type and id all differ from the defaults, so a query that answered
  // with a default would show up.
  TargetEnvAttr attr = TargetEnvAttr::get(VerCapExtAttr::get(Version::V_1_2, {}, {}, &context),
                                          getDefaultResourceLimits(&context), ClientAPI::OpenCL, Vendor::Intel,
                                          DeviceType::CPU, 12);
  TargetEnv env(attr);
  EXPECT_EQ(env.getAttr(), attr);
  EXPECT_EQ(env.getVersion(), Version::V_1_2);
  EXPECT_EQ(env.getVendorID(), Vendor::Intel);
  EXPECT_EQ(env.getDeviceType(), DeviceType::CPU);
  EXPECT_EQ(env.getDeviceID(), 12u);
  EXPECT_EQ(env.getResourceLimits(), getDefaultResourceLimits(&context));
  EXPECT_EQ(env.getContext(), &context);
}

TEST_F(TargetEnvTest, DefaultsAreUniquedAttributesOfTheDefaultValues) {
  ResourceLimitsAttr limits = getDefaultResourceLimits(&context);
  EXPECT_EQ(limits, getDefaultResourceLimits(&context));
  EXPECT_EQ(limits.getMaxComputeSharedMemorySize(), 16384);
  EXPECT_EQ(limits.getMaxComputeWorkgroupInvocations(), 128);
  // The workgroup size is held as an array of i32 attributes, hence the comparison with an
  // attribute and not with plain numbers.
  EXPECT_EQ(limits.getMaxComputeWorkgroupSize(), b.getI32ArrayAttr({128, 128, 64}));
  EXPECT_EQ(limits.getSubgroupSize(), 32);
  // The subgroup bounds have no default: they are absent, which differs from a bound of 0.
  EXPECT_EQ(limits.getMinSubgroupSize(), std::nullopt);
  EXPECT_EQ(limits.getMaxSubgroupSize(), std::nullopt);
  EXPECT_FALSE(limits.getCooperativeMatrixPropertiesKhr());
  EXPECT_FALSE(limits.getCooperativeMatrixPropertiesNv());
  // The same attribute as the reader's defaults.
  EXPECT_EQ(parseAttr("#spirv.resource_limits<>"), limits);

  TargetEnvAttr env = getDefaultTargetEnv(&context);
  EXPECT_EQ(env, getDefaultTargetEnv(&context));
  EXPECT_EQ(env.getTripleAttr(), VerCapExtAttr::get(Version::V_1_0, {Capability::Shader}, {}, &context));
  EXPECT_EQ(env.getResourceLimits(), limits);
  EXPECT_EQ(env.getClientAPI(), ClientAPI::Unknown);
  EXPECT_EQ(env.getVendorID(), Vendor::Unknown);
  EXPECT_EQ(env.getDeviceType(), DeviceType::Unknown);
  EXPECT_EQ(env.getDeviceID(), 0x7FFFFFFFu);
  // Every default part is left out of the text, so neither the unknown vendor nor the id
  // 0x7FFFFFFF shows.
  EXPECT_EQ(print(env), "#spirv.target_env<#spirv.vce<v1.0, [Shader], []>, #spirv.resource_limits<>>");
}

TEST_F(TargetEnvTest, AttributeNames) {
  // These are the full keys, dialect prefix included, under which the attributes sit on
  // operations; the lookup tests write the same keys in their text.
  EXPECT_EQ(getInterfaceVarABIAttrName(), "spirv.interface_var_abi");
  EXPECT_EQ(getEntryPointABIAttrName(), "spirv.entry_point_abi");
  EXPECT_EQ(getTargetEnvAttrName(), "spirv.target_env");
  EXPECT_EQ(getLoopControlAttrName(), "spirv.loop_control");
  EXPECT_EQ(getSelectionControlAttrName(), "spirv.selection_control");
}

// Modules nest; the innermost target environment on the chain of enclosing
// symbol tables wins, and a "spirv.target_env" of another kind is skipped.
TEST_F(TargetEnvTest, LookupWalksOutThroughSymbolTables) {
  // Three modules nest on one branch: the outer carries v1.3, the middle nothing, and the inner a
  // bare triple under the target environment's name. The sibling module carries v1.5.
  // `test.outside` lies directly in the fixture's own module, which has no such attribute.
  const char *ir = R"(
    "builtin.module"() ({
      "test.in_outer"() : () -> ()
      "builtin.module"() ({
        "test.in_middle"() : () -> ()
        "builtin.module"() ({
          "test.in_inner"() ({
            "test.nested"() : () -> ()
          }) : () -> ()
        }) {spirv.target_env = #spirv.vce<v1.0, [], []>} : () -> ()
      }) : () -> ()
      "builtin.module"() ({
        "test.in_sibling"() : () -> ()
      }) {spirv.target_env = #spirv.target_env<#spirv.vce<v1.5, [Kernel], []>, #spirv.resource_limits<>>} : () -> ()
    }) {spirv.target_env = #spirv.target_env<#spirv.vce<v1.3, [Shader], []>, #spirv.resource_limits<>>} : () -> ()
    "test.outside"() : () -> ()
  )";
  // The assertion ends the test early, as find would return null for every name after a failed
  // parse; the captured errors are printed with it.
  ASSERT_NE(parseOps(ir), nullptr) << testing::PrintToString(errors());
  TargetEnvAttr outer = lookupTargetEnv(find("test.in_outer"));
  // Needed before the comparisons below: were outer null, lookups that find nothing would equal it
  // and pass.
  ASSERT_TRUE(outer);
  EXPECT_EQ(outer.getVersion(), Version::V_1_3);
  EXPECT_EQ(lookupTargetEnv(find("test.in_middle")), outer);
  // The inner module has an attribute with the right name but of the triple's class, so the walk
  // goes on past it, past the bare middle module, and ends at v1.3.
  EXPECT_EQ(lookupTargetEnv(find("test.in_inner")), outer);
  // The operation right around this one is no module, so the walk also has to pass through plain
  // operations with regions.
  EXPECT_EQ(lookupTargetEnv(find("test.nested")), outer);
  // A symbol table finds its own attribute first.
  Operation *outerModule = find("test.in_outer")->getParentOp();
  EXPECT_EQ(lookupTargetEnv(outerModule), outer);
  // The enclosing outer module has an environment as well, but the nearer v1.5 must win over v1.3.
  TargetEnvAttr sibling = lookupTargetEnv(find("test.in_sibling"));
  ASSERT_TRUE(sibling);
  EXPECT_EQ(sibling.getVersion(), Version::V_1_5);

  // Outside every module that carries one: nothing, and the default.
  EXPECT_FALSE(lookupTargetEnv(find("test.outside")));
  EXPECT_EQ(lookupTargetEnvOrDefault(find("test.outside")), getDefaultTargetEnv(&context));
  // The default is a fallback only: an environment found on the way out takes precedence.
  EXPECT_EQ(lookupTargetEnvOrDefault(find("test.nested")), outer);
}

TEST_F(TargetEnvTest, LookupsOfANullOperationFindNothing) {
  EXPECT_FALSE(lookupTargetEnv(nullptr));
  // Null comes back even here, not the default environment, so the result needs a null check when
  // the operation may be null.
  EXPECT_FALSE(lookupTargetEnvOrDefault(nullptr));
  EXPECT_FALSE(lookupEntryPointABI(nullptr));
  EXPECT_FALSE(lookupLocalWorkGroupSize(nullptr));
}

// Without a function-like operation around it, an operation has no
// entry-point ABI, whatever its enclosing operations carry.
TEST_F(TargetEnvTest, EntryPointABIIsOnlyThatOfAFunction) {
  ASSERT_NE(parseOps(R"(
    "test.not_a_function"() ({
      "test.body"() : () -> ()
    }) {spirv.entry_point_abi = #spirv.entry_point_abi<workgroup_size = [4, 1, 1]>} : () -> ()
  )"),
            nullptr)
      << testing::PrintToString(errors());
  EXPECT_FALSE(lookupEntryPointABI(find("test.body")));
  // Starting at the operation that carries the attribute makes no difference, as it is not
  // function-like.
  EXPECT_FALSE(lookupEntryPointABI(find("test.not_a_function")));
  // The size [4, 1, 1] is written on the parent but can't be reached, because the ABI that holds
  // it is not found.
  EXPECT_FALSE(lookupLocalWorkGroupSize(find("test.body")));
}

TEST_F(TargetEnvTest, ModelsFollowTheFirstDecisiveListedCapability) {
  // One row gives the answers of all four model functions for a capability list; an empty optional
  // means that the function reports failure.
  struct Case {
    std::vector<Capability> capabilities;
    bool needsABI;
    AddressingModel addressing32;
    AddressingModel addressing64;
    std::optional<ExecutionModel> execution;
    std::optional<MemoryModel> memory;
  };
  // Each question has its own deciding capabilities. {Kernel, Shader} follows Kernel because it
  // comes first. In {Shader, PhysicalStorageBufferAddresses} Shader settles execution and memory,
  // yet the addressing model still comes from the second entry. With nothing decisive, addressing
  // falls back to Logical, while execution and memory have no fallback and fail.
  const Case cases[] = {
      {{}, false, AddressingModel::Logical, AddressingModel::Logical, std::nullopt, std::nullopt},
      {{Capability::Matrix, Capability::Float64}, false, AddressingModel::Logical, AddressingModel::Logical,
       std::nullopt, std::nullopt},
      {{Capability::Shader}, true, AddressingModel::Logical, AddressingModel::Logical, ExecutionModel::GLCompute,
       MemoryModel::GLSL450},
      {{Capability::Kernel, Capability::Shader}, false, AddressingModel::Physical32, AddressingModel::Physical64,
       ExecutionModel::Kernel, MemoryModel::OpenCL},
      {{Capability::Shader, Capability::PhysicalStorageBufferAddresses}, true,
       AddressingModel::PhysicalStorageBuffer64, AddressingModel::PhysicalStorageBuffer64, ExecutionModel::GLCompute,
       MemoryModel::GLSL450},
      {{Capability::PhysicalStorageBufferAddresses, Capability::Kernel}, false,
       AddressingModel::PhysicalStorageBuffer64, AddressingModel::PhysicalStorageBuffer64, ExecutionModel::Kernel,
       MemoryModel::OpenCL},
      // Capabilities that decide nothing are passed over.
      {{Capability::Int64, Capability::Kernel}, false, AddressingModel::Physical32, AddressingModel::Physical64,
       ExecutionModel::Kernel, MemoryModel::OpenCL},
  };
  for (const Case &c : cases) {
    TargetEnvAttr attr = target(Version::V_1_0, c.capabilities);
    std::string what = print(attr);
    EXPECT_EQ(needsInterfaceVarABIAttrs(attr), c.needsABI) << what;
    EXPECT_EQ(getAddressingModel(attr, false), c.addressing32) << what;
    // The flag asks for 64-bit addressing. It matters where Kernel decides, giving Physical64
    // instead of Physical32; the other rows expect the same model for both values.
    EXPECT_EQ(getAddressingModel(attr, true), c.addressing64) << what;
    tarn::FailureOr<ExecutionModel> execution = getExecutionModel(attr);
    // Success and failure are folded into an optional, so one comparison covers both and a failed
    // result is not dereferenced.
    EXPECT_EQ(tarn::succeeded(execution) ? std::optional<ExecutionModel>(*execution) : std::nullopt, c.execution)
        << what;
    tarn::FailureOr<MemoryModel> memory = getMemoryModel(attr);
    EXPECT_EQ(tarn::succeeded(memory) ? std::optional<MemoryModel>(*memory) : std::nullopt, c.memory) << what;
  }
  // A capability that implies Shader is not Shader.
  EXPECT_FALSE(needsInterfaceVarABIAttrs(target(Version::V_1_0, {Capability::StorageImageArrayNonUniformIndexing})));
}

} // namespace
} // namespace vexo::spirv::test
