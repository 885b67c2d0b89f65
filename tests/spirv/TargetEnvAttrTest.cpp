// The version/capability/extension triple and the target environment
// attribute: uniquing, accessors and their iterators, checked construction,
// the text form where only the API can build the attribute, and how the
// dialect registers its attribute classes.
#include "TargetEnvTestSupport.h"

#include "vexo/Interfaces/GPUTargetAttrInterface.h"
#include "vexo/Transforms/InliningUtils.h"

#include <optional>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

// Builds attributes in the fixture's context, from enums or from raw attributes, and compares the
// handles, where equality means one uniqued object. Expected values often come by a second route,
// such as raw numbers, text or spelled-out defaults, so a test ties two constructions together.
// Failures are read from the fixture's captured diagnostics, which pile up until cleared: parsing
// clears them, while checked construction leaves that to the test. The list helpers copy an
// iterator range into a vector, which gtest can compare and print.
class TargetEnvAttrTest : public TargetEnvFixture {
protected:
  // begin and end come from two separate calls, so both returned ranges have to walk the same
  // stored list; that holds because they are views of one triple.
  std::vector<Capability> capabilitiesOf(VerCapExtAttr triple) {
    return std::vector<Capability>(triple.getCapabilities().begin(), triple.getCapabilities().end());
  }
  std::vector<Extension> extensionsOf(VerCapExtAttr triple) {
    return std::vector<Extension>(triple.getExtensions().begin(), triple.getExtensions().end());
  }
  // The default limits print as an empty `#spirv.resource_limits<>`, which the expected texts
  // below rely on.
  ResourceLimitsAttr limits() { return getDefaultResourceLimits(&context); }
};

TEST_F(TargetEnvAttrTest, TriplesAreUniquedByListsInOrderWithRepeats) {
  // Version and extension stay fixed, so two triples from this lambda can differ in their
  // capability list alone.
  auto triple = [&](std::vector<Capability> capabilities) {
    return VerCapExtAttr::get(Version::V_1_3, capabilities, {Extension::SPV_KHR_16bit_storage}, &context);
  };
  VerCapExtAttr shaderKernel = triple({Capability::Shader, Capability::Kernel});
  EXPECT_EQ(shaderKernel, triple({Capability::Shader, Capability::Kernel}));
  // The list is neither sorted nor treated as a set: the same two capabilities swapped give
  // another attribute.
  EXPECT_NE(shaderKernel, triple({Capability::Kernel, Capability::Shader}));
  // The second Shader is kept in its place. If construction dropped repeats, this would collapse
  // into shaderKernel and the next check would fail.
  VerCapExtAttr repeated = triple({Capability::Shader, Capability::Kernel, Capability::Shader});
  EXPECT_NE(shaderKernel, repeated);
  EXPECT_EQ(capabilitiesOf(repeated),
            (std::vector<Capability>{Capability::Shader, Capability::Kernel, Capability::Shader}));
  EXPECT_EQ(repeated.getVersion(), Version::V_1_3);
}

TEST_F(TargetEnvAttrTest, EnumBasedGetStoresNumbersAndKeywords) {
  VerCapExtAttr triple =
      VerCapExtAttr::get(Version::V_1_5, {Capability::Float64, Capability::GroupNonUniform},
                         {Extension::SPV_KHR_storage_buffer_storage_class, Extension::SPV_EXT_mesh_shader}, &context);
  // The raw form shows what the enum overload stores: the version as i32 5 for v1.5, capabilities
  // as i32 numbers (10 for Float64, 61 for GroupNonUniform) and extensions as keyword strings.
  // Because attributes are uniqued, equality here means the two overloads can be mixed freely.
  EXPECT_EQ(triple, VerCapExtAttr::get(i32(5), array({i32(10), i32(61)}),
                                       array({str("SPV_KHR_storage_buffer_storage_class"),
                                              str("SPV_EXT_mesh_shader")})));
  EXPECT_EQ(extensionsOf(triple),
            (std::vector<Extension>{Extension::SPV_KHR_storage_buffer_storage_class, Extension::SPV_EXT_mesh_shader}));
  // The text uses names for the version and capabilities although numbers are stored, and writes
  // the extension strings without quotes.
  EXPECT_EQ(print(triple), "#spirv.vce<v1.5, [Float64, GroupNonUniform], [SPV_KHR_storage_buffer_storage_class, "
                           "SPV_EXT_mesh_shader]>");

  // Empty lists are present but empty, not null, so the accessors can be walked; in print they
  // remain as `[]` and are not left out.
  VerCapExtAttr empty = VerCapExtAttr::get(Version::V_1_0, {}, {}, &context);
  EXPECT_TRUE(empty.getCapabilities().empty());
  EXPECT_TRUE(empty.getExtensions().empty());
  EXPECT_EQ(print(empty), "#spirv.vce<v1.0, [], []>");
}

// A triple built from raw attributes may hold entries that name nothing;
// walking it reads them as values that name nothing instead of failing.
TEST_F(TargetEnvAttrTest, RawEntriesThatNameNothingAreSafeToWalk) {
  // Each list mixes one good entry, one of the right kind with an unknown value, and one of the
  // wrong kind. This overload takes them without checking, in contrast to getChecked.
  VerCapExtAttr triple = VerCapExtAttr::get(i32(0), array({i32(1), i32(123456), str("Shader")}),
                                            array({str("SPV_KHR_16bit_storage"), str("SPV_bogus"), i32(3)}));
  // An integer entry keeps its number even when no capability has it, so 123456 comes back as it
  // is. The string entry has no number and reads as 0xFFFFFFFF, although its text spells a real
  // capability. The length stays 3: bad entries hold their place.
  EXPECT_EQ(capabilitiesOf(triple),
            (std::vector<Capability>{Capability::Shader, Capability(123456), Capability(0xFFFFFFFF)}));
  // An extension is found by its keyword, so an unknown string has no number to fall back on. It
  // reads as 0xFFFFFFFF, just like the integer entry.
  EXPECT_EQ(extensionsOf(triple), (std::vector<Extension>{Extension::SPV_KHR_16bit_storage, Extension(0xFFFFFFFF),
                                                          Extension(0xFFFFFFFF)}));
  // Printing does not fail either.
  EXPECT_FALSE(print(triple).empty());
}

// Runs one table through getChecked, where a bad part must give a null attribute and exactly one
// error, and a good triple must match the unchecked get.
TEST_F(TargetEnvAttrTest, CheckedTripleConstruction) {
  struct Case {
    const char *what;
    IntegerAttr version;
    ArrayAttr capabilities;
    ArrayAttr extensions;
    const char *message; // null: valid
  };
  // The third row is wrong in all three parts (i64 version, string capability, integer extension)
  // yet expects just the version message, which fixes the order of the checks. The signed row
  // shows that 32 bits are not enough: the type must be signless. The last row shows that keywords
  // are matched with regard to case.
  const Case cases[] = {
      {"valid", i32(3), array({i32(1), i32(5347)}), array({str("SPV_KHR_16bit_storage")}), nullptr},
      {"empty lists", i32(0), array({}), array({}), nullptr},
      {"version checked first", i64(0), array({str("x")}), array({i32(1)}), "expected 32-bit integer for version"},
      {"signed version", IntegerAttr::get(IntegerType::get(&context, 32, IntegerType::Signed), 0), array({}),
       array({}), "expected 32-bit integer for version"},
      {"string capability", i32(0), array({str("Shader")}), array({}), "unknown capability in capability list"},
      {"unknown capability number", i32(0), array({i32(1), i32(123456)}), array({}),
       "unknown capability in capability list"},
      {"integer extension", i32(0), array({}), array({i32(0)}), "unknown extension in extension list"},
      {"unknown extension", i32(0), array({}), array({str("SPV_KHR_nothing")}),
       "unknown extension in extension list"},
      {"extension case matters", i32(0), array({}), array({str("spv_khr_16bit_storage")}),
       "unknown extension in extension list"},
  };
  for (const Case &c : cases) {
    // getChecked does not go through parseOps, so without this an error from an earlier row would
    // still be in the list compared below.
    diagnostics.clear();
    VerCapExtAttr checked = VerCapExtAttr::getChecked(errorAtUnknown(), &context, c.version, c.capabilities,
                                                      c.extensions);
    if (!c.message) {
      // Checking adds no second identity: a valid triple is the very attribute that the unchecked
      // overload gives.
      EXPECT_EQ(checked, VerCapExtAttr::get(c.version, c.capabilities, c.extensions)) << c.what;
      EXPECT_TRUE(errors().empty()) << c.what;
      continue;
    }
    EXPECT_FALSE(checked) << c.what;
    // Comparing the whole vector also catches a second message, which a check for the text alone
    // would miss.
    EXPECT_EQ(errors(), std::vector<std::string>{c.message}) << c.what;
  }
}

TEST_F(TargetEnvAttrTest, TargetEnvironmentAccessorsAndIdentity) {
  VerCapExtAttr triple = VerCapExtAttr::get(Version::V_1_4, {Capability::Shader, Capability::Int8},
                                            {Extension::SPV_KHR_8bit_storage}, &context);
  // Device id 0 is a real id here, distinct from the value that stands for no id, so it has to
  // survive as 0.
  TargetEnvAttr env =
      TargetEnvAttr::get(triple, limits(), ClientAPI::Vulkan, Vendor::AMD, DeviceType::DiscreteGPU, 0);
  EXPECT_EQ(env.getTripleAttr(), triple);
  EXPECT_EQ(env.getVersion(), triple.getVersion());
  EXPECT_EQ(env.getCapabilitiesAttr(), triple.getCapabilitiesAttr());
  EXPECT_EQ(env.getExtensionsAttr(), triple.getExtensionsAttr());
  // The environment's own ranges must yield the same sequence as the triple it wraps, in the same
  // order.
  EXPECT_EQ(std::vector<Capability>(env.getCapabilities().begin(), env.getCapabilities().end()),
            capabilitiesOf(triple));
  EXPECT_EQ(std::vector<Extension>(env.getExtensions().begin(), env.getExtensions().end()), extensionsOf(triple));
  EXPECT_EQ(env.getClientAPI(), ClientAPI::Vulkan);
  EXPECT_EQ(env.getVendorID(), Vendor::AMD);
  EXPECT_EQ(env.getDeviceType(), DeviceType::DiscreteGPU);
  EXPECT_EQ(env.getDeviceID(), 0u);
  EXPECT_EQ(env.getResourceLimits(), limits());

  // Every part takes part in uniquing; the device id "none" is 0x7FFFFFFF.
  TargetEnvAttr noDeviceID = TargetEnvAttr::get(triple, limits(), ClientAPI::Vulkan, Vendor::AMD,
                                                DeviceType::DiscreteGPU, TargetEnvAttr::kUnknownDeviceID);
  EXPECT_NE(env, noDeviceID);
  EXPECT_EQ(noDeviceID.getDeviceID(), 0x7FFFFFFFu);
  // The short overload fills in the unknown values, and since those are the stored values too,
  // spelling them out gives the same attribute.
  EXPECT_EQ(TargetEnvAttr::get(triple, limits()),
            TargetEnvAttr::get(triple, limits(), ClientAPI::Unknown, Vendor::Unknown, DeviceType::Unknown,
                               0x7FFFFFFF));
}

// Every combination of given and missing vendor, device type and device id
// prints as text that reads back to the same attribute: a device type or id
// under an unknown vendor keeps the vendor written as `Unknown`.
TEST_F(TargetEnvAttrTest, TargetEnvironmentTextReadsBackWhateverPartsAreGiven) {
  // The triple, limits and client API stay the same in every row, so the device part is the one
  // piece of text that varies.
  VerCapExtAttr triple = VerCapExtAttr::get(Version::V_1_0, {Capability::Shader}, {}, &context);
  struct Case {
    Vendor vendor;
    DeviceType deviceType;
    uint32_t deviceID;
    const char *device; // as printed after the triple, before the limits
  };
  // Unknown parts are dropped from the right end and kept when a known part follows. NVIDIA with
  // neither type nor id prints `NVIDIA`, while id 0 with nothing else known prints
  // `Unknown:Unknown:0`. The last row takes the largest 32-bit id, which a signed reading would
  // turn into -1.
  const Case cases[] = {
      {Vendor::Unknown, DeviceType::Unknown, TargetEnvAttr::kUnknownDeviceID, ""},
      {Vendor::NVIDIA, DeviceType::Unknown, TargetEnvAttr::kUnknownDeviceID, ", NVIDIA"},
      {Vendor::NVIDIA, DeviceType::DiscreteGPU, TargetEnvAttr::kUnknownDeviceID, ", NVIDIA:DiscreteGPU"},
      {Vendor::NVIDIA, DeviceType::DiscreteGPU, 7, ", NVIDIA:DiscreteGPU:7"},
      {Vendor::Unknown, DeviceType::IntegratedGPU, TargetEnvAttr::kUnknownDeviceID, ", Unknown:IntegratedGPU"},
      {Vendor::Unknown, DeviceType::Unknown, 0, ", Unknown:Unknown:0"},
      {Vendor::ARM, DeviceType::Unknown, 4294967295u, ", ARM:Unknown:4294967295"},
  };
  for (const Case &c : cases) {
    TargetEnvAttr env = TargetEnvAttr::get(triple, limits(), ClientAPI::Unknown, c.vendor, c.deviceType, c.deviceID);
    std::string text = print(env);
    // An unknown client API leaves no `api=` in the text.
    EXPECT_EQ(text, std::string("#spirv.target_env<#spirv.vce<v1.0, [Shader], []>") + c.device +
                        ", #spirv.resource_limits<>>");
    // Parsing replaces the operations in the fixture's module, but env stays usable because
    // attributes belong to the context.
    EXPECT_EQ(parseAttr(text), env) << text;
    EXPECT_TRUE(errors().empty()) << text;
  }
}

// An unknown client API, vendor or device type is reported and fails the
// whole attribute: a parse that reports an error gives no attribute.
TEST_F(TargetEnvAttrTest, UnknownTargetPartsFailTheAttribute) {
  const char *limitsText = "#spirv.resource_limits<>";
  struct Case {
    std::string parts;
    const char *message;
  };
  // Each row has one unknown name. The last one puts it between a good API and a good device type
  // and id, so the error must neither be hidden by the parts before it nor lead to further ones
  // from the parts after it.
  const Case cases[] = {
      {"api=Direct3D, ", "unknown client API: Direct3D"},
      {"Acme, ", "unknown vendor: Acme"},
      {"AMD:Quantum, ", "unknown device type: Quantum"},
      {"api=Vulkan, Acme:DiscreteGPU:3, ", "unknown vendor: Acme"},
  };
  for (const Case &c : cases) {
    std::string text = "#spirv.target_env<#spirv.vce<v1.0, [], []>, " + c.parts + limitsText + ">";
    EXPECT_FALSE(parseAttr(text)) << text;
    // parseAttr returns null for whatever reason a parse fails; the message shows that it failed
    // on the intended part and reported it once.
    EXPECT_EQ(errors(), std::vector<std::string>{c.message}) << text;
  }
}

TEST_F(TargetEnvAttrTest, DialectRegistersItsAttributeClassesAndInterfaces) {
  struct Registered {
    TypeID id;
    const char *name;
  };
  // The registered name need not match the text form: the triple is registered as
  // `spirv.ver_cap_ext` but written as `#spirv.vce`, as its kind name below shows.
  const Registered classes[] = {
      {InterfaceVarABIAttr::getTypeID(), "spirv.interface_var_abi"},
      {TargetEnvAttr::getTypeID(), "spirv.target_env"},
      {VerCapExtAttr::getTypeID(), "spirv.ver_cap_ext"},
      {EntryPointABIAttr::getTypeID(), "spirv.entry_point_abi"},
      {LinkageAttributesAttr::getTypeID(), "spirv.linkage_attributes"},
      {CooperativeMatrixPropertiesKHRAttr::getTypeID(), "spirv.coop_matrix_props_khr"},
      {CacheControlLoadINTELAttr::getTypeID(), "spirv.cache_control_load_intel"},
      {CacheControlStoreINTELAttr::getTypeID(), "spirv.cache_control_store_intel"},
      {ResourceLimitsAttr::getTypeID(), "spirv.resource_limits"},
      {ScopeAttr::getTypeID(), "spirv.scope"},
  };
  Dialect *dialect = context.getLoadedDialect("spirv");
  for (const Registered &registered : classes) {
    // The lookup goes by type id in this context, so it depends on the fixture having loaded the
    // dialect.
    const AbstractAttribute &abstract = AbstractAttribute::lookup(registered.id, &context);
    EXPECT_EQ(abstract.getName(), registered.name);
    // Addresses are compared, so the class must belong to this very dialect instance and not just
    // to one of the same name.
    EXPECT_EQ(&abstract.getDialect(), dialect) << registered.name;
  }
  EXPECT_EQ(VerCapExtAttr::getKindName(), "vce");
  EXPECT_EQ(TargetEnvAttr::getKindName(), "target_env");
  EXPECT_EQ(InterfaceVarABIAttr::getKindName(), "interface_var_abi");

  // The GPU target-attribute interface is promised for the target
  // environment, and implemented nowhere.
  EXPECT_TRUE((dialect->hasPromisedInterface<TargetEnvAttr, gpu::TargetAttrInterface>()));
  // A promise by itself does not make the attribute answer to the interface.
  EXPECT_FALSE(tarn::isa<gpu::TargetAttrInterface>(Attribute(getDefaultTargetEnv(&context))));
  // Loading the dialect is enough to register its inliner interface; the fixture adds none.
  EXPECT_NE(dialect->getRegisteredInterface<DialectInlinerInterface>(), nullptr);
}

} // namespace
} // namespace vexo::spirv::test
