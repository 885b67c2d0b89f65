// The group operations and the non-uniform reductions through their API:
// builders (inference, no checks, the optional cluster size), a syntax entry
// under a property name, availability answers that depend on the stored
// scope and group operation, traits and purity, and what an operation
// lacking its properties does instead of crashing.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGroupOps.h.inc"
#include "spirv/SPIRVNonUniformReductionOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

using C = Capability;

// Builds uniform, KHR, INTEL and non-uniform group operations in a function body and checks their
// builders, verifier messages, traits and availability. Operands come from the base fixture's
// value(), which takes the text of a type, or from constant(), which parses a constant and moves
// it into the entry block. Creation checks nothing, so incomplete operations can be built and then
// passed to verifyErrors or requirementsOf. Availability is read from the operation's own lists
// joined with those of its stored scope and group operation, which is why many operations here are
// queried without being valid.
class GroupOpsTest : public FunctionBodyFixture {
protected:
  ScopeAttr scope(Scope value) { return ScopeAttr::get(getContext(), value); }
  GroupOperationAttr groupOperation(GroupOperation value) { return GroupOperationAttr::get(getContext(), value); }
  NamedAttribute named(const char *name, Attribute value) { return b.getNamedAttr(name, value); }
  // The text must spell out its type after ": ", because that part is reused as the result type.
  // For "4 : i32" the separator is found at 2, the tail from 4 is "i32", and the parsed operation
  // ends in `() -> i32`.
  Value constant(const std::string &text) {
    Operation *op = parse("\"spirv.Constant\"() {value = " + text + "} : () -> " + text.substr(text.find(": ") + 2));
    // The ASSERT macros return without a value and so cannot be used in a function that returns
    // one. The failure is recorded instead, and the caller gets a null value.
    if (!op) {
      ADD_FAILURE() << joinedErrors();
      return Value();
    }
    // The operation was parsed on its own and has to join the function. Going in front of the
    // block's last operation keeps a terminator last; the block must not be empty.
    op->moveBefore(&entry->back());
    return op->getResult(0);
  }
};

//===----------------------------------------------------------------------===//
// Builders
//===----------------------------------------------------------------------===//

TEST_F(GroupOpsTest, UniformBuildersInferOrTakeTheResultTypeAndCheckNothing) {
  Value f = value("f32"), v = value("vector<4xi32>"), id = value("vector<3xi32>");
  // A given result type is kept even when it differs from the value's.
  auto add = GroupFAddOp::create(b, loc(), b.getF16Type(), scope(Scope::Workgroup),
                                 groupOperation(GroupOperation::Reduce), f);
  EXPECT_EQ(add->getName().getStringRef(), "spirv.GroupFAdd");
  // The f16 result stays although the value is f32; only the verifier compares the two.
  EXPECT_EQ(add.getResult().getType(), b.getF16Type());
  EXPECT_EQ(verifyErrors(add), Strings{"'spirv.GroupFAdd' op failed to verify that all of {x, result} have same type"});
  // This overload takes plain enum values and no result type, so the result has to be inferred
  // from the operand, here vector<4xi32>.
  auto iadd = GroupIAddOp::create(b, loc(), Scope::Device, GroupOperation::ClusteredReduce, v);
  EXPECT_EQ(iadd.getResult().getType(), v.getType());
  EXPECT_EQ(iadd.getExecutionScope(), Scope::Device);
  EXPECT_EQ(iadd.getGroupOperation(), GroupOperation::ClusteredReduce);
  auto smax = GroupSMaxOp::create(b, loc(), Scope::Device, GroupOperation::ClusteredReduce, v);
  EXPECT_EQ(smax->getName().getStringRef(), "spirv.GroupSMax");
  // Both operations hold the same scope and group operation under the same property names, so
  // their dictionaries are equal although the operations differ.
  EXPECT_EQ(smax->getPropertiesAsAttribute(), iadd->getPropertiesAsAttribute());
  // The result type follows the broadcast value and not the id: f32 here, while the id is
  // vector<3xi32>.
  auto broadcast = GroupBroadcastOp::create(b, loc(), Scope::Subgroup, f, id);
  EXPECT_EQ(broadcast.getResult().getType(), f.getType());
  EXPECT_EQ(values(broadcast->getOperands()), (Values{f, id}));
  EXPECT_EQ(verifyErrors(broadcast), Strings{});
}

TEST_F(GroupOpsTest, NonUniformBuildersTakeAnOptionalClusterSize) {
  Value i = value("i32"), c = constant("4 : i32");
  // The null value at the end means that there is no cluster size; it adds no operand.
  auto without = GroupNonUniformIAddOp::create(b, loc(), i.getType(), Scope::Subgroup, GroupOperation::Reduce, i,
                                               Value());
  EXPECT_EQ(without->getNumOperands(), 1u);
  // The pair is the start and the length of operand group 1: it would begin at operand 1 and holds
  // nothing.
  EXPECT_EQ(without.getQYTOperandIndexAndLength(1), (std::pair<unsigned, unsigned>(1, 0)));
  EXPECT_TRUE(without.getClusterSizeMutable().empty());
  EXPECT_FALSE(without.getClusterSize());
  // Assigning to the empty group inserts the operand.
  without.setGroupOperation(GroupOperation::ClusteredReduce);
  // The operation was valid with Reduce. Switching it to ClusteredReduce makes the cluster size
  // compulsory, and it is still missing.
  EXPECT_EQ(verifyErrors(without), Strings{"'spirv.GroupNonUniformIAdd' op cluster size operand must be provided for "
                                           "'ClusteredReduce' group operation"});
  // Grows the operand list from one to two, after which both the getter and the verifier find the
  // constant.
  without.getClusterSizeMutable().assign(c);
  EXPECT_EQ(values(without->getOperands()), (Values{i, c}));
  EXPECT_EQ(without.getClusterSize(), c);
  EXPECT_EQ(verifyErrors(without), Strings{});

  // The cluster size is an i32 constant beside an f32 value; the two need not share a type.
  auto with = GroupNonUniformFMulOp::create(b, loc(), TypeRange{b.getF32Type()}, scope(Scope::Workgroup),
                                            groupOperation(GroupOperation::ClusteredReduce), value("f32"), c);
  EXPECT_EQ(with.getQYTOperandIndexAndLength(1), (std::pair<unsigned, unsigned>(1, 1)));
  EXPECT_EQ(with.getClusterSize(), c);
  // No check at build time: three operands make a group of two.
  auto three = GroupNonUniformIAddOp::create(b, loc(), TypeRange{i.getType()}, ValueRange{i, c, c});
  // The group takes whatever follows the one fixed operand: 3 operands minus 1 leaves a length of
  // 2, starting at index 1.
  EXPECT_EQ(three.getQYTOperandIndexAndLength(1), (std::pair<unsigned, unsigned>(1, 2)));
  // This build gets only types and operands, so both properties are left as null handles.
  EXPECT_FALSE(three.getProperties().execution_scope);
  EXPECT_FALSE(three.getProperties().group_operation);
}

//===----------------------------------------------------------------------===//
// Adaptors and the property protocol
//===----------------------------------------------------------------------===//

// A dictionary entry under a property name that the operation's own syntax
// already set is refused, not taken in place of what the syntax said.
TEST_F(GroupOpsTest, APropertyNamedDictionaryEntryIsRefused) {
  // `<Subgroup>` sets the scope first, and the dictionary then names `execution_scope` again with
  // another value.
  Operation *module = parse("spirv.module Logical GLSL450 {\n"
                            "  spirv.func @f(%a: i32) \"None\" {\n"
                            "    %0 = spirv.GroupIAdd <Subgroup> <Reduce> %a {execution_scope = #spirv.scope<Workgroup>} : i32\n"
                            "    spirv.Return\n"
                            "  }\n"
                            "}");
  // The parser itself refuses the text, so there is no module to verify.
  EXPECT_FALSE(module);
  EXPECT_EQ(errors(), Strings{"attribute 'execution_scope' occurs more than once in the attribute list"});
}

//===----------------------------------------------------------------------===//
// An operation lacking its properties
//===----------------------------------------------------------------------===//

TEST_F(GroupOpsTest, AnOperationWithoutItsPropertiesFailsCleanly) {
  Value i = value("i32");
  // The default Properties leave the scope and the group operation null. The single operand means
  // that there is no cluster size either.
  auto op = GroupNonUniformIAddOp::create(b, loc(), TypeRange{i.getType()}, ValueRange{i},
                                          GroupNonUniformIAddOp::Properties{});
  // The cluster-size rule on its own refuses rather than read a null handle.
  clear();
  // Calling verify() directly runs the operation's own rule without the attribute checks that
  // normally come before it, so the rule has to cope with the null group operation by itself.
  EXPECT_TRUE(tarn::failed(op.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.GroupNonUniformIAdd' op requires attribute 'group_operation'"});
  // Availability leaves the missing values out.
  Requirements r = requirementsOf(op);
  // Just the operation's own list is left. With its properties set, the scope and the group
  // operation could each add a further list.
  EXPECT_EQ(r.capabilities, (CapabilityLists{{C::GroupNonUniformArithmetic, C::GroupNonUniformClustered,
                                              C::GroupNonUniformPartitionedNV}}));
  EXPECT_EQ(r.extensions, ExtensionLists{});
  // The minimum version of the operation itself, which does not depend on the missing properties.
  EXPECT_EQ(r.minVersion, Version::V_1_3);
  // An unverified operation prints generically.
  std::string text;
  tarn::raw_string_ostream os(text);
  op->print(os);
  os.flush();
  // The quoted name followed by a parenthesis is the mark of the generic form.
  EXPECT_NE(text.find("\"spirv.GroupNonUniformIAdd\"("), std::string::npos) << text;

  // Here the scope is the missing property; the answer shrinks to the operation's own capability.
  auto broadcast = GroupBroadcastOp::create(b, loc(), TypeRange{i.getType()}, ValueRange{i, i},
                                            GroupBroadcastOp::Properties{});
  EXPECT_EQ(requirementsOf(broadcast).capabilities, (CapabilityLists{{C::Groups}}));
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(GroupOpsTest, AvailabilityJoinsTheOwnListTheScopeAndTheGroupOperation) {
  Value f = value("f32"), i = value("i32");
  // What GroupOperation::Reduce adds, as alternatives to each other. The inclusive scan case
  // expects the same list.
  const std::vector<C> reduce = {C::GroupNonUniformArithmetic, C::GroupNonUniformBallot, C::Kernel};
  // The own list that the non-uniform reductions below share, again alternatives.
  const std::vector<C> nonUniformOwn = {C::GroupNonUniformArithmetic, C::GroupNonUniformClustered,
                                        C::GroupNonUniformPartitionedNV};
  const std::vector<Extension> partitioned = {Extension::SPV_NV_shader_subgroup_partitioned};
  // Each outer list is ordered: the operation's own list, then the scope's, then the group
  // operation's, with nothing in the place of one that adds none. The minimum version is the
  // highest of the three: clustered over the queue family gives 1.5 from the scope, although the
  // clustered reduction alone asks for 1.3. `build` is a function so that each operation is made
  // only when its case runs.
  const struct {
    const char *name;
    std::function<Operation *()> build;
    CapabilityLists capabilities;
    ExtensionLists extensions;
    Version minimum;
  } cases[] = {
      {"uniform add, reduce",
       [&] { return GroupFAddOp::create(b, loc(), Scope::Workgroup, GroupOperation::Reduce, f); },
       {{C::Groups}, reduce}, {}, Version::V_1_0},
      {"uniform add, inclusive scan",
       [&] { return GroupFAddOp::create(b, loc(), Scope::Workgroup, GroupOperation::InclusiveScan, f); },
       {{C::Groups}, reduce}, {}, Version::V_1_0},
      {"KHR multiply, clustered",
       [&] { return GroupIMulKHROp::create(b, loc(), Scope::Subgroup, GroupOperation::ClusteredReduce, i); },
       {{C::GroupUniformArithmeticKHR}, {C::GroupNonUniformClustered}}, {}, Version::V_1_3},
      {"uniform minimum, partitioned",
       [&] { return GroupSMinOp::create(b, loc(), Scope::Workgroup, GroupOperation::PartitionedInclusiveScanNV, i); },
       {{C::Groups}, {C::GroupNonUniformPartitionedNV}}, {partitioned}, Version::V_1_0},
      {"queue family, clustered",
       [&] { return GroupUMaxOp::create(b, loc(), Scope::QueueFamily, GroupOperation::ClusteredReduce, i); },
       {{C::Groups}, {C::VulkanMemoryModel}, {C::GroupNonUniformClustered}}, {}, Version::V_1_5},
      {"shader call",
       [&] { return GroupFMulKHROp::create(b, loc(), Scope::ShaderCallKHR, GroupOperation::Reduce, f); },
       {{C::GroupUniformArithmeticKHR}, {C::RayTracingKHR}, reduce}, {}, Version::V_1_0},
      {"broadcast", [&] { return GroupBroadcastOp::create(b, loc(), Scope::Subgroup, f, i); }, {{C::Groups}}, {},
       Version::V_1_0},
      {"broadcast, queue family", [&] { return GroupBroadcastOp::create(b, loc(), Scope::QueueFamily, f, i); },
       {{C::Groups}, {C::VulkanMemoryModel}}, {}, Version::V_1_5},
      {"block read",
       [&] { return INTELSubgroupBlockReadOp::create(b, loc(), f.getType(), value("!spirv.ptr<f32, Workgroup>")); },
       {{C::SubgroupBufferBlockIOINTEL}}, {{Extension::SPV_INTEL_subgroups}}, Version::V_1_0},
      {"block write",
       [&] { return INTELSubgroupBlockWriteOp::create(b, loc(), value("!spirv.ptr<i32, Function>"), i); },
       {{C::SubgroupBufferBlockIOINTEL}}, {{Extension::SPV_INTEL_subgroups}}, Version::V_1_0},
      {"ballot", [&] { return KHRSubgroupBallotOp::create(b, loc(), type("vector<4xi32>"), value("i1")); },
       {{C::SubgroupBallotKHR}}, {{Extension::SPV_KHR_shader_ballot}}, Version::V_1_0},
      // The own list and the clustered list repeat a capability: both kept.
      {"non-uniform add, clustered",
       [&] {
         // The constant is parsed when the case runs, just before the operation that uses it.
         return GroupNonUniformIAddOp::create(b, loc(), i.getType(), Scope::Subgroup, GroupOperation::ClusteredReduce,
                                              i, constant("4 : i32"));
       },
       {nonUniformOwn, {C::GroupNonUniformClustered}}, {}, Version::V_1_3},
      {"non-uniform logical and, reduce",
       [&] {
         // Workgroup adds no list of its own, and Reduce needs no cluster size. The minimum of 1.3
         // comes from the operation, since the uniform add with the same scope and group operation
         // asks for only 1.0.
         return GroupNonUniformLogicalAndOp::create(b, loc(), type("i1"), Scope::Workgroup, GroupOperation::Reduce,
                                                    value("i1"), Value());
       },
       {nonUniformOwn, reduce}, {}, Version::V_1_3},
      {"non-uniform xor, partitioned",
       [&] {
         // The partitioned group operation adds an extension as well as a capability list, but
         // does not raise the minimum version.
         return GroupNonUniformBitwiseXorOp::create(b, loc(), i.getType(), Scope::Subgroup,
                                                    GroupOperation::PartitionedReduceNV, i, Value());
       },
       {nonUniformOwn, {C::GroupNonUniformPartitionedNV}}, {partitioned}, Version::V_1_3},
      {"non-uniform, queue family",
       [&] {
         // A clustered reduction without a cluster size would not verify, but the query reads the
         // stored attributes alone and answers all the same.
         return GroupNonUniformFMulOp::create(b, loc(), f.getType(), Scope::QueueFamily,
                                              GroupOperation::ClusteredReduce, f, Value());
       },
       {nonUniformOwn, {C::VulkanMemoryModel}, {C::GroupNonUniformClustered}}, {}, Version::V_1_5},
      {"non-uniform, shader call",
       [&] {
         // The scope's list stands between the operation's own and that of the group operation;
         // the comparison depends on this order.
         return GroupNonUniformFMulOp::create(b, loc(), f.getType(), Scope::ShaderCallKHR, GroupOperation::Reduce, f,
                                              Value());
       },
       {nonUniformOwn, {C::RayTracingKHR}, reduce}, {}, Version::V_1_3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Operation *op = c.build();
    // The operation is not verified first, because several cases are deliberately incomplete.
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
    EXPECT_EQ(r.minVersion, c.minimum);
    // No case lowers the upper bound, so it is a fixed expectation and not a column of the table.
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    // Takes the operation out before the next case is built; the shared operands `f` and `i` stay
    // for later cases.
    op->erase();
  }
}

TEST_F(GroupOpsTest, NonUniformAnswersIgnoreTypesAndOperands) {
  Value bools = value("vector<4xi1>"), f = value("f32");
  // Four booleans with a cluster size of 2, set against a single f32 without one: everything that
  // must not matter differs.
  auto logical = GroupNonUniformLogicalXorOp::create(b, loc(), bools.getType(), Scope::Workgroup,
                                                     GroupOperation::ClusteredReduce, bools, constant("2 : i32"));
  // Scope and group operation are the same as above, and the two operations have equal own lists,
  // so every answer has to agree.
  auto mul = GroupNonUniformFMulOp::create(b, loc(), f.getType(), Scope::Workgroup, GroupOperation::ClusteredReduce,
                                           f, Value());
  Requirements a = requirementsOf(logical), c = requirementsOf(mul);
  EXPECT_EQ(a.capabilities, c.capabilities);
  EXPECT_EQ(a.extensions, c.extensions);
  EXPECT_EQ(a.minVersion, c.minVersion);
}

//===----------------------------------------------------------------------===//
// Traits, purity and scalable vectors
//===----------------------------------------------------------------------===//

TEST_F(GroupOpsTest, UniformOperationsArePureAndOnlyNonUniformMinMaxCarryASign) {
  Value i = value("i32");
  Operation *uniform = GroupSMaxOp::create(b, loc(), Scope::Subgroup, GroupOperation::Reduce, i);
  Operation *broadcast = GroupBroadcastOp::create(b, loc(), Scope::Subgroup, i, i);
  EXPECT_TRUE(isPure(uniform));
  EXPECT_TRUE(isPure(broadcast));
  // The uniform signed maximum has no signedness trait in spite of its name, so code that asks for
  // the trait cannot tell it from the unsigned one.
  EXPECT_FALSE(uniform->hasTrait<OpTrait::spirv::SignedOp>());
  // The argument is a null operation handle, passed only so that decltype can name the class to
  // build; its value is never read.
  auto nonUniform = [&](auto tag) -> Operation * {
    using OpT = decltype(tag);
    // All of these are built with the same scope, group operation and operand, so only the class
    // can account for a difference in traits.
    return OpT::create(b, loc(), i.getType(), Scope::Subgroup, GroupOperation::Reduce, i, Value());
  };
  Operation *smax = nonUniform(GroupNonUniformSMaxOp());
  Operation *umin = nonUniform(GroupNonUniformUMinOp());
  Operation *iadd = nonUniform(GroupNonUniformIAddOp());
  EXPECT_TRUE(smax->hasTrait<OpTrait::spirv::SignedOp>());
  EXPECT_FALSE(smax->hasTrait<OpTrait::spirv::UnsignedOp>());
  EXPECT_TRUE(umin->hasTrait<OpTrait::spirv::UnsignedOp>());
  // An integer add gives the same bits for signed and unsigned operands, and it carries neither
  // trait.
  EXPECT_FALSE(iadd->hasTrait<OpTrait::spirv::SignedOp>());
  EXPECT_FALSE(iadd->hasTrait<OpTrait::spirv::UnsignedOp>());
  // The non-uniform reductions and the block and ballot operations state no effects.
  EXPECT_FALSE(isPure(iadd));
  // Not pure because the effects are unknown, not because one is declared: the operation does not
  // implement the effect interface at all.
  EXPECT_FALSE(tarn::isa<MemoryEffectOpInterface>(iadd));
  Operation *ballot = KHRSubgroupBallotOp::create(b, loc(), type("vector<4xi32>"), value("i1"));
  EXPECT_FALSE(tarn::isa<MemoryEffectOpInterface>(ballot));
}

TEST_F(GroupOpsTest, ScalableVectorsPassWhereTheCheckersAdmitThem) {
  Value ptr = value("!spirv.ptr<i32, StorageBuffer>"), predicate = value("i1"), id = value("i32");
  // `[4]` marks a scalable dimension, whose real length is a multiple of 4 known only at run time.
  Operation *read = INTELSubgroupBlockReadOp::create(b, loc(), type("vector<[4]xi32>"), ptr);
  Operation *broadcast = GroupBroadcastOp::create(b, loc(), Scope::Subgroup, value("vector<[4]xf32>"), id);
  // The result constraint asks for length 4 and rank 1; the scalable type meets it with its base
  // size of 4.
  Operation *ballot = KHRSubgroupBallotOp::create(b, loc(), type("vector<[4]xi32>"), predicate);
  EXPECT_EQ(verifyErrors(read), Strings{});
  EXPECT_EQ(verifyErrors(broadcast), Strings{});
  EXPECT_EQ(verifyErrors(ballot), Strings{});
  // A ballot built with a scalar result is reported, not read as a vector.
  Operation *scalar = KHRSubgroupBallotOp::create(b, loc(), b.getI32Type(), predicate);
  // The type constraint reports the scalar with an ordinary message, so nothing has asked an i32
  // for its vector length.
  EXPECT_EQ(verifyErrors(scalar), Strings{"'spirv.KHR.SubgroupBallot' op result #0 must be vector of 32-bit integer "
                                          "values of length 4 of ranks 1, but got 'i32'"});
}

} // namespace
