// The registered operation classes answer the trait, interface and
// availability queries that clients make exactly as the reviewed inventory
// says: every line of tests/spirv/ops.inventory names a registered
// operation, every registered operation has a line, each trait below is
// present on an operation exactly when its line lists it, and an operation
// without attributes answers the versions, capabilities and extensions of
// its line (unless its answers are written by hand). The per-operation facts live in the inventory; this test ties
// them to the classes as built.
#include "InventoryTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOpTraits.h"

#include "vexo/IR/Location.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

// The own requirements of an inventory field: "-" is none, "+attr(...)"
// entries are left out.
std::string ownRequirements(const std::string &field) {
  std::string own;
  for (const std::string &requirement : split(field, ", ")) {
    if (requirement == "-" || requirement.rfind("+attr(", 0) == 0)
      continue;
    own += (own.empty() ? "" : ", ") + requirement;
  }
  return own.empty() ? "-" : own;
}

template <typename Enum, typename Stringify>
std::string written(const tarn::SmallVector<tarn::ArrayRef<Enum>, 1> &lists, Stringify stringify) {
  std::string text;
  for (tarn::ArrayRef<Enum> alternatives : lists) {
    text += text.empty() ? "" : ", ";
    for (size_t i = 0; i < alternatives.size(); ++i)
      text += (i ? " or " : "") + stringify(alternatives[i]).str();
  }
  return text.empty() ? "-" : text;
}

// The members of a hand field, without the file that follows each group:
// "availability, verify (ops/DotProductOps.cpp); fold (transforms/SPIRVFolders.cpp)".
std::vector<std::string> handMembers(const std::string &field) {
  std::vector<std::string> members;
  for (const std::string &group : split(field, "; "))
    for (const std::string &member : split(group.substr(0, group.find(" (")), ", "))
      members.push_back(member);
  return members;
}

TEST(OpInventoryTest, OperationsWithoutAttributesAnswerTheirOwnAvailability) {
  std::vector<InventoryLine> inventory = readInventory();
  ASSERT_FALSE(inventory.empty()) << "cannot read " << SPIRV_OPS_INVENTORY;
  VEXOContext context;
  context.getOrLoadDialect<SPIRVDialect>();
  for (const InventoryLine &line : inventory) {
    SCOPED_TRACE(line.name);
    // Hand-written answers look at the operands; those have unit tests.
    std::vector<std::string> hand = handMembers(line.hand);
    if (std::find(hand.begin(), hand.end(), "availability") != hand.end())
      continue;
    // Without attributes no enum value adds to the answers.
    OperationState state(UnknownLoc::get(&context), line.name);
    Operation *op = Operation::create(state);
    std::string versions, lowest = line.versions.substr(0, line.versions.find(' '));
    if (auto min = tarn::dyn_cast<QueryMinVersionInterface>(op))
      if (auto max = tarn::dyn_cast<QueryMaxVersionInterface>(op))
        versions = stringifyVersion(*min.getMinVersion()).str() + ".." + stringifyVersion(*max.getMaxVersion()).str();
    EXPECT_EQ(versions, lowest);
    auto capabilities = tarn::dyn_cast<QueryCapabilityInterface>(op);
    auto extensions = tarn::dyn_cast<QueryExtensionInterface>(op);
    ASSERT_TRUE(capabilities && extensions);
    EXPECT_EQ(written(capabilities.getCapabilities(), stringifyCapability), ownRequirements(line.capabilities));
    EXPECT_EQ(written(extensions.getExtensions(), stringifyExtension), ownRequirements(line.extensions));
    op->destroy();
  }
}

TEST(OpInventoryTest, RegisteredClassesAnswerAsTheInventorySays) {
  std::vector<InventoryLine> inventory = readInventory();
  ASSERT_FALSE(inventory.empty()) << "cannot read " << SPIRV_OPS_INVENTORY;

  VEXOContext context;
  context.getOrLoadDialect<SPIRVDialect>();
  const std::map<std::string, std::function<bool(const RegisteredOperationName &)>> queries = {
      {"IsCommutative", [](auto &op) { return op.template hasTrait<OpTrait::IsCommutative>(); }},
      {"IsTerminator", [](auto &op) { return op.template hasTrait<OpTrait::IsTerminator>(); }},
      {"SingleBlock", [](auto &op) { return op.template hasTrait<OpTrait::SingleBlock>(); }},
      {"ConstantLike", [](auto &op) { return op.template hasTrait<OpTrait::ConstantLike>(); }},
      {"SameOperandsAndResultType",
       [](auto &op) { return op.template hasTrait<OpTrait::SameOperandsAndResultType>(); }},
      {"SameOperandsAndResultShape",
       [](auto &op) { return op.template hasTrait<OpTrait::SameOperandsAndResultShape>(); }},
      {"AlwaysSpeculatableImplTrait",
       [](auto &op) { return op.template hasTrait<OpTrait::AlwaysSpeculatableImplTrait>(); }},
      {"UsableInSpecConstantOp",
       [](auto &op) { return op.template hasTrait<OpTrait::spirv::UsableInSpecConstantOp>(); }},
      {"SignedOp", [](auto &op) { return op.template hasTrait<OpTrait::spirv::SignedOp>(); }},
      {"UnsignedOp", [](auto &op) { return op.template hasTrait<OpTrait::spirv::UnsignedOp>(); }},
      {"MemoryEffectOpInterface", [](auto &op) { return op.template hasInterface<MemoryEffectOpInterface>(); }},
      {"InferTypeOpInterface", [](auto &op) { return op.template hasInterface<InferTypeOpInterface>(); }},
      {"BranchOpInterface", [](auto &op) { return op.template hasInterface<BranchOpInterface>(); }},
      {"QueryCapabilityInterface",
       [](auto &op) { return op.template hasInterface<QueryCapabilityInterface>(); }},
      {"QueryMinVersionInterface",
       [](auto &op) { return op.template hasInterface<QueryMinVersionInterface>(); }},
  };

  std::set<std::string> listed;
  for (const InventoryLine &line : inventory) {
    SCOPED_TRACE(line.name);
    EXPECT_TRUE(listed.insert(line.name).second) << "listed twice";
    std::optional<RegisteredOperationName> op = RegisteredOperationName::lookup(line.name, &context);
    ASSERT_TRUE(op.has_value()) << "not registered";
    for (const auto &[trait, query] : queries)
      EXPECT_EQ(query(*op), line.traits.count(trait) == 1) << trait;
  }
  for (const RegisteredOperationName &op : context.getRegisteredOperations()) {
    std::string name = op.getStringRef().str();
    if (name.rfind("spirv.", 0) == 0) {
      EXPECT_EQ(listed.count(name), 1u) << name << " is registered but not in the inventory";
    }
  }
}

} // namespace
} // namespace vexo::spirv::test
