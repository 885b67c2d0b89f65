// The atomic and barrier operations through their API: the availability of
// all of them (their own requirements first, then those of the scopes and
// of each set semantics bit, in argument order, repeats kept), the builders
// and the inference from the pointer, the update check run by itself and
// the fatal end of an inferring build without a pointer.
#include "BytecodeTestSupport.h"
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVAtomicOps.h.inc"

#include "vexo/IR/Builders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

using MS = MemorySemantics;

// The two helpers make attributes in the fixture's context. They serve the builders that take
// attributes instead of enum values, and the checks on what an operation has stored.
class AtomicOpsTest : public FunctionBodyFixture {
protected:
  ScopeAttr scope(Scope value) { return ScopeAttr::get(getContext(), value); }
  MemorySemanticsAttr semantics(MS value) { return MemorySemanticsAttr::get(getContext(), value); }
  static std::vector<std::string> names(tarn::ArrayRef<tarn::StringRef> list) {
    return std::vector<std::string>(list.begin(), list.end());
  }
};
using AtomicOpsDeathTest = AtomicOpsTest;

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(AtomicOpsTest, AvailabilityOfEveryOperation) {
  // Integer and float pointers both use Workgroup. The rows expect nothing for the pointer or its
  // storage class, so the differences between them come from the operation, its scopes and its
  // semantics.
  Value p = value("!spirv.ptr<i32, Workgroup>"), v = value("i32");
  Value fp = value("!spirv.ptr<f32, Workgroup>"), f = value("f32");
  Value count = value("i32");
  // The named barrier operations need a value of the barrier type, so one initializer is built up
  // front. Its defining operation also serves as the last row of the table.
  Value nb = NamedBarrierInitializeOp::create(b, loc(), type("!spirv.named_barrier"), count).getResult();
  using C = Capability;
  using X = Extension;
  const Version v10 = Version::V_1_0, v11 = Version::V_1_1, v13 = Version::V_1_3, v15 = Version::V_1_5,
                v16 = Version::V_1_6;
  // In the add row the QueueFamily scope raises the minimum to 1.5 and gives VulkanMemoryModel,
  // AcquireRelease gives nothing and UniformMemory gives Shader, so the lists are
  // {VulkanMemoryModel}, {Shader}. Swapping the sources would change the order and fail the
  // comparison.
  const struct {
    const char *name;
    Operation *op;
    // The minimum is the highest one asked for and the maximum the lowest, each worked out without
    // regard to the other. They can cross: the weak compare-exchange ends at 1.3, and the
    // MakeVisible bit raises its minimum to 1.5, so the row expects 1.5 to 1.3 and no version
    // fits.
    Version min, max;
    // Repeats stay because each scope and each bit adds its own list. A control barrier with
    // QueueFamily for both scopes expects VulkanMemoryModel twice. Bits are taken in the order of
    // the mask and not as written, so Volatile | UniformMemory gives Shader first.
    CapabilityLists capabilities;
    // Only some of the bits bring an extension. Volatile alone adds one and leaves the minimum at
    // 1.0, as the umax row shows, while MakeAvailable alone raises the minimum to 1.5 and adds
    // none, as in smax.
    ExtensionLists extensions;
  } cases[] = {
      {"increment, nothing", AtomicIIncrementOp::create(b, loc(), p, Scope::Device, MS::None), v10, v16, {}, {}},
      {"add, scope then bits", AtomicIAddOp::create(b, loc(), p, Scope::QueueFamily,
                                                    MS::AcquireRelease | MS::UniformMemory, v),
       v15, v16, {{C::VulkanMemoryModel}, {C::Shader}}, {}},
      {"load, two bits of one capability", AtomicLoadOp::create(b, loc(), p, Scope::Workgroup,
                                                                 MS::MakeVisible | MS::Volatile),
       v15, v16, {{C::VulkanMemoryModel}, {C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"and", AtomicAndOp::create(b, loc(), p, Scope::ShaderCallKHR, MS::AtomicCounterMemory, v), v10, v16,
       {{C::RayTracingKHR}, {C::AtomicStorage}}, {}},
      {"or, ordering bits add nothing",
       AtomicOrOp::create(b, loc(), p, Scope::Device,
                          MS::Acquire | MS::Release | MS::AcquireRelease | MS::SequentiallyConsistent |
                              MS::SubgroupMemory | MS::WorkgroupMemory | MS::CrossWorkgroupMemory | MS::ImageMemory,
                          v),
       v10, v16, {}, {}},
      {"sub", AtomicISubOp::create(b, loc(), p, Scope::Device, MS::OutputMemory, v), v15, v16,
       {{C::VulkanMemoryModel}}, {}},
      {"smax", AtomicSMaxOp::create(b, loc(), p, Scope::Device, MS::MakeAvailable, v), v15, v16,
       {{C::VulkanMemoryModel}}, {}},
      {"smin", AtomicSMinOp::create(b, loc(), p, Scope::Subgroup, MS::None, v), v10, v16, {}, {}},
      {"umax", AtomicUMaxOp::create(b, loc(), p, Scope::Invocation, MS::Volatile, v), v10, v16,
       {{C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"umin", AtomicUMinOp::create(b, loc(), p, Scope::CrossDevice, MS::None, v), v10, v16, {}, {}},
      {"xor", AtomicXorOp::create(b, loc(), p, Scope::Device, MS::AcquireRelease, v), v10, v16, {}, {}},
      {"decrement", AtomicIDecrementOp::create(b, loc(), p, Scope::QueueFamily, MS::None), v15, v16,
       {{C::VulkanMemoryModel}}, {}},
      {"exchange", AtomicExchangeOp::create(b, loc(), fp, Scope::Device, MS::UniformMemory, f), v10, v16,
       {{C::Shader}}, {}},
      {"store", AtomicStoreOp::create(b, loc(), fp, Scope::QueueFamily, MS::Volatile, f), v15, v16,
       {{C::VulkanMemoryModel}, {C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"float add, own entries first", EXTAtomicFAddOp::create(b, loc(), fp, Scope::ShaderCallKHR, MS::None, f),
       v10, v16, {{C::AtomicFloat16AddEXT, C::AtomicFloat32AddEXT, C::AtomicFloat64AddEXT}, {C::RayTracingKHR}},
       {{X::SPV_EXT_shader_atomic_float_add}}},
      {"float add, merged", EXTAtomicFAddOp::create(b, loc(), fp, Scope::QueueFamily, MS::Volatile, f), v15, v16,
       {{C::AtomicFloat16AddEXT, C::AtomicFloat32AddEXT, C::AtomicFloat64AddEXT}, {C::VulkanMemoryModel},
        {C::VulkanMemoryModel}},
       {{X::SPV_EXT_shader_atomic_float_add}, {X::SPV_KHR_vulkan_memory_model}}},
      // Argument order: the scope, then the equal, then the unequal semantics.
      {"compare-exchange, argument order",
       AtomicCompareExchangeOp::create(b, loc(), p, Scope::QueueFamily, MS::UniformMemory, MS::AtomicCounterMemory,
                                       v, v),
       v15, v16, {{C::VulkanMemoryModel}, {C::Shader}, {C::AtomicStorage}}, {}},
      {"weak compare-exchange, ends at 1.3",
       AtomicCompareExchangeWeakOp::create(b, loc(), p, Scope::Device, MS::None, MS::None, v, v), v10, v13,
       {{C::Kernel}}, {}},
      {"weak compare-exchange, raised", AtomicCompareExchangeWeakOp::create(b, loc(), p, Scope::Device,
                                                                            MS::Volatile, MS::MakeVisible, v, v),
       v15, v13, {{C::Kernel}, {C::VulkanMemoryModel}, {C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"control barrier, both scopes",
       ControlBarrierOp::create(b, loc(), Scope::QueueFamily, Scope::QueueFamily, MS::None), v15, v16,
       {{C::VulkanMemoryModel}, {C::VulkanMemoryModel}}, {}},
      {"control barrier, nothing", ControlBarrierOp::create(b, loc(), Scope::Workgroup, Scope::Workgroup,
                                                            MS::AcquireRelease | MS::WorkgroupMemory),
       v10, v16, {}, {}},
      {"arrive", INTELControlBarrierArriveOp::create(b, loc(), Scope::Workgroup, Scope::ShaderCallKHR,
                                                     MS::MakeVisible),
       v15, v16, {{C::SplitBarrierINTEL}, {C::RayTracingKHR}, {C::VulkanMemoryModel}},
       {{X::SPV_INTEL_split_barrier}}},
      {"wait", INTELControlBarrierWaitOp::create(b, loc(), Scope::Workgroup, Scope::Workgroup, MS::None), v10, v16,
       {{C::SplitBarrierINTEL}}, {{X::SPV_INTEL_split_barrier}}},
      {"memory barrier, bit order", MemoryBarrierOp::create(b, loc(), Scope::Device, MS::Volatile | MS::UniformMemory),
       v10, v16, {{C::Shader}, {C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"named barrier", MemoryNamedBarrierOp::create(b, loc(), nb, Scope::Subgroup, MS::None), v11, v16,
       {{C::NamedBarrier}}, {}},
      {"named barrier, raised", MemoryNamedBarrierOp::create(b, loc(), nb, Scope::QueueFamily, MS::Volatile), v15,
       v16, {{C::NamedBarrier}, {C::VulkanMemoryModel}, {C::VulkanMemoryModel}}, {{X::SPV_KHR_vulkan_memory_model}}},
      {"named barrier initializer", nb.getDefiningOp(), v11, v16, {{C::NamedBarrier}}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The operation is only queried here and not verified, so a failure in this loop concerns its
    // requirements alone.
    Requirements r = requirementsOf(c.op);
    EXPECT_EQ(r.minVersion, std::optional<Version>(c.min));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(c.max));
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

// An absent required property (a generic build, or a wrong-kind attribute
// given by name) adds nothing; the operation's own answers stay.
TEST_F(AtomicOpsTest, AbsentPropertiesAddNothingToAvailability) {
  Value fp = value("!spirv.ptr<f32, Workgroup>"), f = value("f32");
  // Default properties leave the scope and the semantics null. The queries have to skip them and
  // still answer with what the operation itself needs.
  auto add = EXTAtomicFAddOp::create(b, loc(), ValueRange{fp, f}, EXTAtomicFAddOp::Properties());
  Requirements r = requirementsOf(add);
  EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
  EXPECT_EQ(r.capabilities, (CapabilityLists{{Capability::AtomicFloat16AddEXT, Capability::AtomicFloat32AddEXT,
                                              Capability::AtomicFloat64AddEXT}}));
  EXPECT_EQ(r.extensions, ExtensionLists{{Extension::SPV_EXT_shader_atomic_float_add}});

  // The barrier starts with all its properties set, and two are then overwritten with attributes
  // of each other's kind. The setter does not keep a wrong kind: it leaves the property null,
  // which the two checks on the getters confirm.
  auto barrier = ControlBarrierOp::create(b, loc(), Scope::QueueFamily, Scope::QueueFamily, MS::Volatile);
  barrier->setInherentAttr(barrier.getExecutionScopeAttrName(), semantics(MS::None));
  barrier->setInherentAttr(barrier.getMemorySemanticsAttrName(), scope(Scope::Device));
  EXPECT_FALSE(barrier.getExecutionScopeAttr());
  EXPECT_FALSE(barrier.getMemorySemanticsAttr());
  r = requirementsOf(barrier);
  // Only the memory scope is left, and its QueueFamily gives 1.5 and a single VulkanMemoryModel.
  // Had the old values survived, the list would hold three entries, and Volatile would have added
  // its extension.
  EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_5));
  EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::VulkanMemoryModel}});
  EXPECT_EQ(r.extensions, ExtensionLists{});
  // The memory semantics are missing as well, but the execution scope is checked first and ends
  // the verification.
  EXPECT_EQ(verifyErrors(barrier), Strings{"'spirv.ControlBarrier' op requires attribute 'execution_scope'"});
}

//===----------------------------------------------------------------------===//
// Builders and inference
//===----------------------------------------------------------------------===//

TEST_F(AtomicOpsTest, BuildersInferThePointeeOrTakeTheGivenType) {
  // The pointee is ui32 and not i32, so the test also shows that the inferred result keeps the
  // signedness of the pointee.
  Value p = value("!spirv.ptr<ui32, StorageBuffer>"), v = value("ui32");
  // This form takes attributes, where most tests here pass enum values. The getters below must
  // give back the enum values in either case.
  auto inferred = AtomicUMinOp::create(b, loc(), p, scope(Scope::Device), semantics(MS::Acquire), v);
  EXPECT_EQ(inferred.getType(), type("ui32"));
  EXPECT_EQ(values(inferred->getOperands()), (Values{p, v}));
  EXPECT_EQ(inferred.getMemoryScope(), Scope::Device);
  EXPECT_EQ(inferred.getSemantics(), MS::Acquire);
  EXPECT_EQ(verifyErrors(inferred), Strings{});

  // A given type is taken as it is; verification names what differs.
  auto explicitType = AtomicIIncrementOp::create(b, loc(), type("i64"), p, Scope::Device, MS::None);
  // The pointee is i32 and the given result i64. The builder stores the mismatch without
  // complaint, and it surfaces only here.
  EXPECT_EQ(verifyErrors(explicitType),
            Strings{"'spirv.AtomicIIncrement' op failed to verify that `result` type matches pointee type of "
                    "`pointer`"});
  Value fp = value("!spirv.ptr<f32, Workgroup>");
  // Both the result and the value are i32 against a pointee of f32. Only the value is reported, so
  // its check comes before that of the result.
  auto mixed = AtomicAndOp::create(b, loc(), type("i32"), fp, Scope::Device, MS::None, value("i32"));
  EXPECT_EQ(verifyErrors(mixed),
            Strings{"'spirv.AtomicAnd' op failed to verify that `value` type matches pointee type of `pointer`"});

  auto store = AtomicStoreOp::create(b, loc(), p, Scope::Workgroup, MS::Release, v);
  EXPECT_EQ(store->getNumResults(), 0u);
  // The two semantics arguments have the same type, so the compiler would not notice a swap.
  // Acquire for the equal case and None for the unequal one make the order visible in the getters.
  auto exchange = AtomicCompareExchangeOp::create(b, loc(), p, Scope::Device, MS::Acquire, MS::None, v, v);
  EXPECT_EQ(exchange.getType(), type("ui32"));
  EXPECT_EQ(exchange.getEqualSemantics(), MS::Acquire);
  EXPECT_EQ(exchange.getUnequalSemantics(), MS::None);
  // The setter must change the unequal semantics only. It takes an enum value, and the check reads
  // the attribute back to show that the stored form is the same as one made directly.
  exchange.setUnequalSemantics(MS::Release);
  EXPECT_EQ(exchange.getUnequalSemanticsAttr(), semantics(MS::Release));
  EXPECT_EQ(verifyErrors(exchange), Strings{});
}

TEST_F(AtomicOpsTest, InferenceNeedsAPointerFirst) {
  // One list is used for all the calls, so it still holds the f16 of the first when the later ones
  // fail. Those calls are therefore judged by their return value and not by the list.
  tarn::SmallVector<Type, 1> inferred;
  EXPECT_TRUE(tarn::succeeded(inferOn<AtomicLoadOp>(ValueRange{value("!spirv.ptr<f16, Function>")}, inferred)));
  // Comparing the whole list also fixes its length: exactly one type, the pointee, and nothing for
  // the pointer itself.
  EXPECT_EQ(inferred, (tarn::SmallVector<Type, 1>{type("f16")}));
  EXPECT_TRUE(tarn::failed(inferOn<AtomicLoadOp>(ValueRange{}, inferred)));
  // Not a pointer: no type rather than a misread one.
  EXPECT_TRUE(tarn::failed(inferOn<AtomicExchangeOp>(ValueRange{value("i32"), value("i32")}, inferred)));
  EXPECT_TRUE(tarn::failed(inferOn<AtomicCompareExchangeOp>(ValueRange{value("i32")}, inferred)));
}

TEST_F(AtomicOpsTest, BarrierBuildersStoreTheGivenProperties) {
  auto control = ControlBarrierOp::create(b, loc(), scope(Scope::Workgroup), scope(Scope::Device),
                                          semantics(MS::AcquireRelease | MS::WorkgroupMemory));
  EXPECT_EQ(control.getExecutionScope(), Scope::Workgroup);
  EXPECT_EQ(control.getMemoryScope(), Scope::Device);
  EXPECT_EQ(control.getMemorySemantics(), MS::AcquireRelease | MS::WorkgroupMemory);
  // Neither count can be negative, so a sum of zero shows that both are: the scopes and semantics
  // are properties and not operands.
  EXPECT_EQ(control->getNumOperands() + control->getNumResults(), 0u);
  // The setter replaces the whole mask. Acquire and Release as two separate bits break the rule of
  // one ordering at most, while the single AcquireRelease bit stored before counts as one.
  control.setMemorySemantics(MS::Acquire | MS::Release);
  EXPECT_EQ(verifyErrors(control),
            Strings{"expected at most one of these four memory constraints to be set: `Acquire`, "
                    "`Release`,`AcquireRelease` or `SequentiallyConsistent`"});

  // The generic form takes a result type even though a barrier has no results. The build goes
  // through, and the verifier rejects the operation.
  auto memory = MemoryBarrierOp::create(b, loc(), TypeRange{type("i32")}, Scope::Device, MS::None);
  EXPECT_EQ(verifyErrors(memory), Strings{"'spirv.MemoryBarrier' op requires zero results"});
  // The adaptor checks properties without an operation that owns them, which is why verify() is
  // handed a location for its errors. It gets empty properties instead of those of the built
  // barrier, so the first required attribute is reported as missing.
  MemoryBarrierOpAdaptor empty(memory->getOperands(), memory->getAttrDictionary(), MemoryBarrierOp::Properties());
  clear();
  EXPECT_TRUE(tarn::failed(empty.verify(loc())));
  EXPECT_EQ(errors(), Strings{"'spirv.MemoryBarrier' op requires attribute 'memory_scope'"});

  // The initializer has no properties: named attributes stay plain
  // attributes of the operation, whatever their names.
  Type barrierType = type("!spirv.named_barrier");
  // The value is a plain i32 attribute and not a scope. On an operation with a property of this
  // name it would be of the wrong kind; here it must come back unchanged among the discardable
  // attributes.
  NamedAttribute scopeByName = b.getNamedAttr("memory_scope", b.getI32IntegerAttr(1));
  auto init = NamedBarrierInitializeOp::create(b, loc(), TypeRange{barrierType}, ValueRange{value("i32")},
                                               tarn::ArrayRef<NamedAttribute>{scopeByName});
  EXPECT_EQ(init->getDiscardableAttr("memory_scope"), b.getI32IntegerAttr(1));
  EXPECT_EQ(verifyErrors(init), Strings{});
  auto named = MemoryNamedBarrierOp::create(b, loc(), init.getResult(), Scope::Subgroup, MS::Release);
  EXPECT_EQ(named.getMemoryScopeAttr(), scope(Scope::Subgroup));
  EXPECT_EQ(named.getMemorySemanticsAttr(), semantics(MS::Release));
  EXPECT_EQ(verifyErrors(named), Strings{});
}

//===----------------------------------------------------------------------===//
// The update check by itself
//===----------------------------------------------------------------------===//

TEST_F(AtomicOpsTest, UpdateCheckNamesThePointeeKind) {
  Value fp = value("!spirv.ptr<f32, Workgroup>"), p = value("!spirv.ptr<i32, Workgroup>");
  // Result, value and pointee are all f32, so the types agree with each other and only the kind is
  // wrong for an integer operation. The mirrored case below does the same with i32 for the float
  // addition.
  auto integerOnFloat = AtomicIAddOp::create(b, loc(), type("f32"), fp, Scope::Device, MS::None, value("f32"));
  clear();
  EXPECT_TRUE(tarn::failed(integerOnFloat.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.AtomicIAdd' op pointer operand must point to an integer value, found 'f32'"});
  auto floatOnInteger = EXTAtomicFAddOp::create(b, loc(), type("i32"), p, Scope::Device, MS::None, value("i32"));
  clear();
  EXPECT_TRUE(tarn::failed(floatOnInteger.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.EXT.AtomicFAdd' op pointer operand must point to an float value, found 'i32'"});
  // The ordering rule of the semantics, without the operation prefix; the
  // exchange has no such rule.
  auto twoBits = AtomicIDecrementOp::create(b, loc(), p, Scope::Device, MS::Acquire | MS::Release);
  // Unlike the direct verify() calls above, this goes through the full verification, and the error
  // of the semantics check must still arrive without the operation's name.
  EXPECT_EQ(verifyErrors(twoBits),
            Strings{"expected at most one of these four memory constraints to be set: `Acquire`, "
                    "`Release`,`AcquireRelease` or `SequentiallyConsistent`"});
  auto exchange = AtomicExchangeOp::create(b, loc(), p, Scope::Device, MS::Acquire | MS::Release, value("i32"));
  EXPECT_EQ(verifyErrors(exchange), Strings{});
  // The control barrier rejects Acquire | Release in the test above. The split barrier takes the
  // same mask and must verify.
  auto arrive = INTELControlBarrierArriveOp::create(b, loc(), Scope::Device, Scope::Device, MS::Acquire | MS::Release);
  EXPECT_EQ(verifyErrors(arrive), Strings{});
}

//===----------------------------------------------------------------------===//
// Fatal ends of the generic builders
//===----------------------------------------------------------------------===//

TEST_F(AtomicOpsDeathTest, GenericBuildersEndTheProcess) {
  // The i32 stands in for both the pointer and the value. Inference finds no pointee to return,
  // and the builder, which needs a result type to go on, ends the process.
  Value v = value("i32");
  // A first operand that is no pointer ends the inferring builds as well.
  EXPECT_DEATH((void)AtomicXorOp::create(b, loc(), v, Scope::Device, MS::None, v), "Failed to infer result type");
}

} // namespace
