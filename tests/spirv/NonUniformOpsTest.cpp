// The non-uniform vote, ballot, broadcast, shuffle, quad swap and rotate
// operations through their API: the builders and their inferred results,
// availability that depends on the stored scope and group operation, purity,
// and the cluster-size rule on built operations.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVNonUniformOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/Interfaces/SideEffectInterfaces.h"
#include "vexo/IR/Builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds group operations through their different builder forms, reads back the stored scope,
// group operation, direction and operands, and then verifies them or asks for their requirements
// or purity. scope() supplies the attribute form of a scope where a builder or attribute list
// takes one, and constant() supplies ids and cluster sizes as real constants, whose value the
// cluster-size check needs to read. Everything is created through the same builder, so operands
// are defined ahead of their uses. Availability and purity are queried without verification, which
// lets a table include a scope the verifier would refuse.
class NonUniformOpsTest : public FunctionBodyFixture {
protected:
  ScopeAttr scope(Scope value) { return ScopeAttr::get(getContext(), value); }
  // The text carries value and type together: "4 : i32" becomes an integer attribute whose i32
  // type is also the constant's result type. Text for anything but an integer attribute breaks the
  // cast.
  Value constant(const std::string &text) {
    auto integer = tarn::cast<IntegerAttr>(attr(text));
    return ConstantOp::create(b, loc(), integer.getType(), integer).getResult();
  }
};

//===----------------------------------------------------------------------===//
// Builders
//===----------------------------------------------------------------------===//

TEST_F(NonUniformOpsTest, InferringBuildersGiveABoolOrTheValueType) {
  Value p = value("i1");
  Value v = value("vector<4xf32>");
  Value id = constant("0 : i32");
  auto all = GroupNonUniformAllOp::create(b, loc(), Scope::Subgroup, p);
  // Takes the scope as an attribute where its neighbours take the plain enum value; both forms
  // must lead to an operation that verifies.
  auto equal = GroupNonUniformAllEqualOp::create(b, loc(), scope(Scope::Subgroup), v);
  auto elect = GroupNonUniformElectOp::create(b, loc(), Scope::Workgroup);
  auto broadcast = GroupNonUniformBroadcastOp::create(b, loc(), Scope::Subgroup, v, id);
  auto first = GroupNonUniformBroadcastFirstOp::create(b, loc(), Scope::Subgroup, v);
  auto shuffle = GroupNonUniformShuffleXorOp::create(b, loc(), Scope::Workgroup, v, id);
  // The votes yield i1 whatever they look at: the all-equal vote is given a vector<4xf32> and
  // still answers with a single bool, and elect has no value operand at all.
  for (Operation *op : {all.getOperation(), equal.getOperation(), elect.getOperation()}) {
    EXPECT_EQ(op->getResult(0).getType(), type("i1"));
    EXPECT_EQ(verifyErrors(op), Strings{});
  }
  // These hand on a value from some invocation, so the result has the value's type, here
  // vector<4xf32>, and not that of the i32 id or mask.
  for (Operation *op : {broadcast.getOperation(), first.getOperation(), shuffle.getOperation()}) {
    EXPECT_EQ(op->getResult(0).getType(), v.getType());
    EXPECT_EQ(verifyErrors(op), Strings{});
  }
  EXPECT_EQ(all.getPredicate(), p);
  EXPECT_EQ(all.getExecutionScope(), Scope::Subgroup);
  EXPECT_EQ(broadcast.getId(), id);
  EXPECT_EQ(shuffle.getMask(), id);
  // The typed results of the vote operations are integer types.
  EXPECT_EQ(all.getType().getWidth(), 1u);
}

// The result type has to be given in these builds, as it does not follow from the operands: the
// same vector<4xi32> ballot yields an i32 count in one and a ui16 index in the other.
TEST_F(NonUniformOpsTest, BallotsTakeTheirResultTypeAndBitCountItsOperationAfterTheScope) {
  Value p = value("i1");
  Value ballot = value("vector<4xi32>");
  auto make = GroupNonUniformBallotOp::create(b, loc(), type("vector<4xi32>"), Scope::Subgroup, p);
  auto count = GroupNonUniformBallotBitCountOp::create(b, loc(), type("i32"), Scope::Subgroup,
                                                       GroupOperation::InclusiveScan, ballot);
  auto lsb = GroupNonUniformBallotFindLSBOp::create(b, loc(), TypeRange{type("ui16")}, scope(Scope::Workgroup), ballot);
  EXPECT_EQ(make.getType(), type("vector<4xi32>"));
  EXPECT_EQ(count.getGroupOperation(), GroupOperation::InclusiveScan);
  EXPECT_EQ(count.getExecutionScope(), Scope::Subgroup);
  EXPECT_EQ(count.getValue(), ballot);
  EXPECT_EQ(lsb.getResult().getType(), type("ui16"));
  for (Operation *op : {make.getOperation(), count.getOperation(), lsb.getOperation()})
    EXPECT_EQ(verifyErrors(op), Strings{});
  // Changed only after verification, so this covers the setter and what it stores, not whether a
  // clustered count is valid.
  count.setGroupOperation(GroupOperation::ClusteredReduce);
  EXPECT_EQ(count.getGroupOperationAttr(), GroupOperationAttr::get(getContext(), GroupOperation::ClusteredReduce));
}

// The direction follows the value in both forms, as an enum in the first and as an attribute in
// the second, where the result type leads. Only the first form infers its type, from the value.
TEST_F(NonUniformOpsTest, QuadSwapTakesItsDirectionAfterTheValue) {
  Value v = value("f32");
  auto swap = GroupNonUniformQuadSwapOp::create(b, loc(), Scope::Subgroup, v, QuadSwapDirection::Diagonal);
  EXPECT_EQ(swap.getType(), v.getType());
  EXPECT_EQ(swap.getDirection(), QuadSwapDirection::Diagonal);
  EXPECT_EQ(swap.getExecutionScope(), Scope::Subgroup);
  EXPECT_EQ(verifyErrors(swap), Strings{});
  auto typed = GroupNonUniformQuadSwapOp::create(b, loc(), type("f32"), scope(Scope::Subgroup), v,
                                                 QuadSwapDirectionAttr::get(getContext(), QuadSwapDirection::Vertical));
  EXPECT_EQ(typed.getDirection(), QuadSwapDirection::Vertical);
  // Replaces Vertical with a third direction, so neither the initial value nor the one of the
  // other swap could satisfy the next check.
  typed.setDirection(QuadSwapDirection::Horizontal);
  EXPECT_EQ(typed.getDirectionAttr(), QuadSwapDirectionAttr::get(getContext(), QuadSwapDirection::Horizontal));
}

TEST_F(NonUniformOpsTest, RotateAddsTheClusterSizeOnlyWhenThereIsOne) {
  Value v = value("f32");
  Value delta = value("i32");
  // A null cluster size adds no operand, leaving just value and delta.
  auto plain = GroupNonUniformRotateKHROp::create(b, loc(), Scope::Subgroup, v, delta, Value());
  EXPECT_EQ(plain->getNumOperands(), 2u);
  EXPECT_FALSE(plain.getClusterSize());
  EXPECT_EQ(verifyErrors(plain), Strings{});

  // Made with constant() because the verifier looks at the number itself; 4 is a power of two and
  // passes.
  Value four = constant("4 : i32");
  auto clustered = GroupNonUniformRotateKHROp::create(b, loc(), Scope::Workgroup, v, delta, four);
  EXPECT_EQ(clustered.getClusterSize(), four);
  EXPECT_EQ(clustered.getType(), v.getType());
  EXPECT_EQ(verifyErrors(clustered), Strings{});

  // A generic build with four operands passes the checks of the first two
  // and fails on the optional group.
  OperationState state(loc(), GroupNonUniformRotateKHROp::getOperationName());
  // This form has no scope parameter, so the scope goes in by its attribute name. Without it the
  // verification could stop at the missing attribute and never reach the operand group.
  GroupNonUniformRotateKHROp::build(b, state, TypeRange{v.getType()}, ValueRange{v, delta, four, four},
                                    {b.getNamedAttr("execution_scope", scope(Scope::Subgroup))});
  Operation *fourOperands = b.create(state);
  // Value and delta take operands 0 and 1, so the optional group starts at 2 and holds the
  // remaining 4 - 2 = 2 operands, one too many.
  EXPECT_EQ(verifyErrors(fourOperands),
            Strings{"'spirv.GroupNonUniformRotateKHR' op operand group starting at #2 requires 0 or 1 element, "
                    "but found 2"});
}

// The size is brought to 32 bits and must then have exactly one bit set. 128 : ui8 is
// zero-extended to 128 and passes, while -128 : i8 is sign-extended to 0xFFFFFF80, with many bits
// set, and fails. -2147483648 : i32 passes, since its pattern 0x80000000 is a single bit. Among
// the wide ones 4294967300 is 2^32 + 4 and is cut to 4, whereas 4294967296 is 2^32 and is cut to
// 0, which is refused like a written zero.
TEST_F(NonUniformOpsTest, ClusterSizeReadsUnsignedConstantsZeroExtendedAndCutsWideOnes) {
  Value v = value("f32");
  Value delta = value("i32");
  const struct {
    const char *size;
    Strings errors;
  } cases[] = {
      {"128 : ui8", {}},
      {"32768 : ui16", {}},
      {"2147483648 : ui32", {}},
      {"-2147483648 : i32", {}},
      {"1 : i64", {}},
      {"-128 : i8", {"'spirv.GroupNonUniformRotateKHR' op cluster size operand must be a power of two"}},
      {"0 : i32", {"'spirv.GroupNonUniformRotateKHR' op cluster size operand must be a power of two"}},
      {"6 : ui8", {"'spirv.GroupNonUniformRotateKHR' op cluster size operand must be a power of two"}},
      // Wider values are cut to their low 32 bits.
      {"4294967300 : i64", {}},
      {"4294967300 : ui64", {}},
      {"2147483648 : i64", {}},
      {"4294967296 : i64", {"'spirv.GroupNonUniformRotateKHR' op cluster size operand must be a power of two"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    auto rotate = GroupNonUniformRotateKHROp::create(b, loc(), Scope::Subgroup, v, delta, constant(c.size));
    EXPECT_EQ(verifyErrors(rotate), c.errors);
  }
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(NonUniformOpsTest, AvailabilityMergesTheStoredScopeAndGroupOperation) {
  Value p = value("i1");
  Value ballot = value("vector<4xi32>");
  // Varies just the two attributes that matter here and returns the generic pointer the table
  // stores. The result type and ballot stay fixed.
  auto count = [&](Scope s, GroupOperation operation) {
    return GroupNonUniformBallotBitCountOp::create(b, loc(), type("i32"), s, operation, ballot).getOperation();
  };
  const struct {
    const char *name;
    Operation *op;
    // The highest minimum among the operation and its stored attributes: the operations start at
    // 1.3, and the queue family scope lifts that to 1.5.
    Version minVersion;
    // Entries come in a fixed order: the operation's own, then the scope's, then the group
    // operation's. They are not simplified against each other, so a reducing bit count lists the
    // ballot capability once alone and again among the three alternatives of Reduce.
    CapabilityLists capabilities;
    // Filled by the partitioned group operations only; the ShaderCallKHR scope adds a capability
    // here but no extension.
    ExtensionLists extensions;
  } cases[] = {
      {"all, subgroup", GroupNonUniformAllOp::create(b, loc(), Scope::Subgroup, p), Version::V_1_3,
       {{Capability::GroupNonUniformVote}}, {}},
      // A scope the verifier refuses still reports what it needs.
      {"all, queue family", GroupNonUniformAllOp::create(b, loc(), Scope::QueueFamily, p), Version::V_1_5,
       {{Capability::GroupNonUniformVote}, {Capability::VulkanMemoryModel}}, {}},
      {"elect, shader call", GroupNonUniformElectOp::create(b, loc(), Scope::ShaderCallKHR), Version::V_1_3,
       {{Capability::GroupNonUniform}, {Capability::RayTracingKHR}}, {}},
      {"bit count, reduce", count(Scope::Subgroup, GroupOperation::Reduce), Version::V_1_3,
       {{Capability::GroupNonUniformBallot},
        {Capability::GroupNonUniformArithmetic, Capability::GroupNonUniformBallot, Capability::Kernel}},
       {}},
      {"bit count, clustered", count(Scope::Subgroup, GroupOperation::ClusteredReduce), Version::V_1_3,
       {{Capability::GroupNonUniformBallot}, {Capability::GroupNonUniformClustered}}, {}},
      {"bit count, partitioned", count(Scope::Subgroup, GroupOperation::PartitionedReduceNV), Version::V_1_3,
       {{Capability::GroupNonUniformBallot}, {Capability::GroupNonUniformPartitionedNV}},
       {{Extension::SPV_NV_shader_subgroup_partitioned}}},
      {"bit count, queue family, partitioned", count(Scope::QueueFamily, GroupOperation::PartitionedExclusiveScanNV),
       Version::V_1_5,
       {{Capability::GroupNonUniformBallot}, {Capability::VulkanMemoryModel},
        {Capability::GroupNonUniformPartitionedNV}},
       {{Extension::SPV_NV_shader_subgroup_partitioned}}},
      {"quad swap", GroupNonUniformQuadSwapOp::create(b, loc(), Scope::Subgroup, p, QuadSwapDirection::Vertical),
       Version::V_1_3, {{Capability::GroupNonUniformQuad}}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Requirements r = requirementsOf(c.op);
    EXPECT_EQ(r.minVersion, c.minVersion);
    // The upper bound stays the same for every row, so neither a scope nor a group operation
    // narrows it.
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

//===----------------------------------------------------------------------===//
// Purity
//===----------------------------------------------------------------------===//

TEST_F(NonUniformOpsTest, BroadcastsShufflesAndRotateArePureVotesBallotsAndQuadSwapAreNot) {
  Value p = value("i1");
  Value v = value("f32");
  // Serves as the broadcast's id and the shuffle's id, and again as the rotate's delta, where any
  // i32 will do.
  Value id = constant("0 : i32");
  EXPECT_TRUE(isPure(GroupNonUniformBroadcastOp::create(b, loc(), Scope::Subgroup, v, id)));
  EXPECT_TRUE(isPure(GroupNonUniformShuffleOp::create(b, loc(), Scope::Subgroup, v, id)));
  // Asked without a cluster size; the optional operand is left null as in the plain rotate above.
  EXPECT_TRUE(isPure(GroupNonUniformRotateKHROp::create(b, loc(), Scope::Subgroup, v, id, Value())));
  // A bool vote, a ballot and a quad swap stand for the impure groups. Code that removes or moves
  // pure operations must therefore leave these alone.
  EXPECT_FALSE(isPure(GroupNonUniformAnyOp::create(b, loc(), Scope::Subgroup, p)));
  EXPECT_FALSE(isPure(GroupNonUniformBallotOp::create(b, loc(), type("vector<4xi32>"), Scope::Subgroup, p)));
  EXPECT_FALSE(isPure(GroupNonUniformQuadSwapOp::create(b, loc(), Scope::Subgroup, v, QuadSwapDirection::Vertical)));
}

} // namespace
