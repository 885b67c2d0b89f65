// The availability interfaces seen from outside the library: a cast of an
// operation to an interface, and the answers it forwards unchanged.
#include "spirv/SPIRVAvailability.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/VEXOContext.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::spirv;

namespace {

// An op that needs [[Shader, Kernel], [Int64]] and SPV_KHR_16bit_storage in
// v1.3 to v1.5.
class DemandingOp : public Op<DemandingOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroOperands,
                              QueryMinVersionInterface::Trait, QueryMaxVersionInterface::Trait,
                              QueryExtensionInterface::Trait, QueryCapabilityInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "avail.demanding"; }
  // Both bounds lie strictly inside the v1.0 to v1.6 range that PlainOp gives, so a default or
  // another op's answer coming through the interface would fail the comparison.
  std::optional<Version> getMinVersion() { return Version::V_1_3; }
  std::optional<Version> getMaxVersion() { return Version::V_1_5; }
  ExtensionRequirements getExtensions() {
    // The array is static because an ArrayRef views elements without owning them: the returned
    // list is read after this call has ended, when a local array would be gone.
    static const Extension storage[] = {Extension::SPV_KHR_16bit_storage};
    return {tarn::ArrayRef<Extension>(storage)};
  }
  CapabilityRequirements getCapabilities() {
    static const Capability shaderOrKernel[] = {Capability::Shader, Capability::Kernel};
    static const Capability int64[] = {Capability::Int64};
    // The outer list holds requirements that must all be met, and each inner list holds
    // alternatives of which one is enough. Here that reads (Shader or Kernel) and Int64; joining
    // the two arrays into one would turn Int64 into a third alternative.
    return {tarn::ArrayRef<Capability>(shaderOrKernel), tarn::ArrayRef<Capability>(int64)};
  }
};

// An op without requirements, as every version-independent op answers.
class PlainOp : public Op<PlainOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroOperands,
                          QueryMinVersionInterface::Trait, QueryMaxVersionInterface::Trait,
                          QueryExtensionInterface::Trait, QueryCapabilityInterface::Trait> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "avail.plain"; }
  // Having no version requirement is expressed as the two ends of the range, v1.0 here and v1.6
  // below, not as an empty optional.
  std::optional<Version> getMinVersion() { return Version::V_1_0; }
  std::optional<Version> getMaxVersion() { return Version::V_1_6; }
  // The outer list itself is empty, so there is nothing to meet. A list holding one empty inner
  // list would have size 1 and fail the empty() checks.
  ExtensionRequirements getExtensions() { return {}; }
  CapabilityRequirements getCapabilities() { return {}; }
};

// An op that implements none of the interfaces.
class OtherOp : public Op<OtherOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "avail.other"; }
};

class AvailDialect : public Dialect {
public:
  explicit AvailDialect(VEXOContext *context) : Dialect(getDialectNamespace(), context, TypeID::get<AvailDialect>()) {
    // Registration ties each operation name to its class, and with it to the interfaces among the
    // class's traits. The casts in the tests depend on it, since they start from a plain Operation
    // pointer.
    addOperations<DemandingOp, OtherOp, PlainOp>();
  }
  // Must equal the part before the dot in the names of the three ops, as in "avail.plain".
  static constexpr tarn::StringLiteral getDialectNamespace() { return "avail"; }
};

class AvailabilityInterfaceTest : public ::testing::Test {
protected:
  // Runs before each test body with a fresh context, so the ops are registered by the time make()
  // looks up a name.
  AvailabilityInterfaceTest() { context.loadDialect<AvailDialect>(); }
  // Builds an op from its name alone, with no operands, results or regions, as the Zero traits of
  // the three classes require. The op is put in no block, so each test erases it itself.
  Operation *make(tarn::StringRef name) {
    OperationState state(UnknownLoc::get(&context), name);
    return Operation::create(state);
  }
  VEXOContext context;
};

TEST_F(AvailabilityInterfaceTest, ForwardsTheOperationsOwnAnswers) {
  Operation *op = make("avail.demanding");
  auto minVersion = tarn::dyn_cast<QueryMinVersionInterface>(op);
  auto maxVersion = tarn::dyn_cast<QueryMaxVersionInterface>(op);
  auto extensions = tarn::dyn_cast<QueryExtensionInterface>(op);
  auto capabilities = tarn::dyn_cast<QueryCapabilityInterface>(op);
  // A failed dyn_cast gives an interface that tests false. The assertion ends the test here,
  // before the calls below would go through a null interface.
  ASSERT_TRUE(minVersion && maxVersion && extensions && capabilities);
  EXPECT_EQ(minVersion.getMinVersion(), Version::V_1_3);
  EXPECT_EQ(maxVersion.getMaxVersion(), Version::V_1_5);

  ExtensionRequirements exts = extensions.getExtensions();
  ASSERT_EQ(exts.size(), 1u);
  EXPECT_EQ(exts[0].vec(), std::vector<Extension>{Extension::SPV_KHR_16bit_storage});

  // Two requirements stay apart, each with its alternatives in order.
  CapabilityRequirements caps = capabilities.getCapabilities();
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[0].vec(), (std::vector<Capability>{Capability::Shader, Capability::Kernel}));
  EXPECT_EQ(caps[1].vec(), std::vector<Capability>{Capability::Int64});
  op->erase();
}

TEST_F(AvailabilityInterfaceTest, NoRequirementsGiveEmptyListsAndTheFullVersionRange) {
  Operation *op = make("avail.plain");
  // cast, unlike dyn_cast, presumes that the op implements the interface, which PlainOp does for
  // all four.
  EXPECT_EQ(tarn::cast<QueryMinVersionInterface>(op).getMinVersion(), Version::V_1_0);
  EXPECT_EQ(tarn::cast<QueryMaxVersionInterface>(op).getMaxVersion(), Version::V_1_6);
  EXPECT_TRUE(tarn::cast<QueryExtensionInterface>(op).getExtensions().empty());
  EXPECT_TRUE(tarn::cast<QueryCapabilityInterface>(op).getCapabilities().empty());
  op->erase();
}

TEST_F(AvailabilityInterfaceTest, AnOpWithoutTheInterfacesCastsToNull) {
  Operation *op = make("avail.other");
  EXPECT_FALSE(tarn::isa<QueryMinVersionInterface>(op));
  EXPECT_FALSE(tarn::dyn_cast<QueryMaxVersionInterface>(op));
  EXPECT_FALSE(tarn::dyn_cast<QueryExtensionInterface>(op));
  EXPECT_FALSE(tarn::dyn_cast<QueryCapabilityInterface>(op));
  op->erase();
}

} // namespace
