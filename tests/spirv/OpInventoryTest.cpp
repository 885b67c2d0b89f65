// The registered operation classes answer the trait and interface queries
// that clients make exactly as the reviewed inventory says: every line of
// tests/spirv/ops.inventory names a registered operation, every
// registered operation has a line, and each trait below is present on an
// operation exactly when its line lists it. The per-operation facts live in
// the inventory; this test ties them to the classes as built.
#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVOpTraits.h"

#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Interfaces/ControlFlowInterfaces.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

struct InventoryLine {
  std::string name, cls;
  std::set<std::string> traits;
};

std::string trim(const std::string &text) {
  size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
  return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
}

// Splits at `separator` outside angle brackets (trait arguments hold commas).
std::vector<std::string> split(const std::string &text, const std::string &separator) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (depth == 0 && text.compare(i, separator.size(), separator) == 0) {
      parts.push_back(trim(current));
      current.clear();
      i += separator.size() - 1;
      continue;
    }
    depth += text[i] == '<' ? 1 : text[i] == '>' ? -1 : 0;
    current += text[i];
  }
  parts.push_back(trim(current));
  return parts;
}

std::vector<InventoryLine> readInventory() {
  std::ifstream in(SPIRV_OPS_INVENTORY);
  std::vector<InventoryLine> lines;
  std::string text;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#')
      continue;
    std::vector<std::string> fields = split(text, " | ");
    EXPECT_GE(fields.size(), 3u) << text;
    if (fields.size() < 3 || fields[2].rfind("traits: ", 0) != 0)
      continue;
    InventoryLine line{fields[0], fields[1], {}};
    for (const std::string &trait : split(fields[2].substr(8), ", "))
      line.traits.insert(trait);
    lines.push_back(line);
  }
  return lines;
}

TEST(OpInventoryTest, RegisteredClassesAnswerAsTheInventorySays) {
  std::vector<InventoryLine> inventory = readInventory();
  ASSERT_FALSE(inventory.empty()) << "cannot read " << SPIRV_OPS_INVENTORY;

  VEXOContext context;
  context.getOrLoadDialect<SPIRVDialect>();
  const std::map<std::string, std::function<bool(const RegisteredOperationName &)>> queries = {
      {"IsCommutative", [](auto &op) { return op.template hasTrait<OpTrait::IsCommutative>(); }},
      {"IsTerminator", [](auto &op) { return op.template hasTrait<OpTrait::IsTerminator>(); }},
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
