// Symbol tables: lookups, nested tables, uniqueness and symbol uses.
#include "TestDialect.h"

#include "vexo/IR/Verifier.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

class SymbolTableTest : public ::testing::Test {
protected:
  SymbolTableTest() {
    context.loadDialect<test::TestDialect>();
    module = ModuleOp::create(loc, "top");
    builder.setInsertionPointToEnd(module.getBody());
  }
  ~SymbolTableTest() override { module->erase(); }

  Operation *symbol(tarn::StringRef name) {
    OperationState state(loc, "test.symbol");
    state.addAttribute("sym_name", builder.getStringAttr(name));
    return builder.create(state);
  }
  Operation *table(tarn::StringRef name) {
    OperationState state(loc, "test.table");
    state.addAttribute("sym_name", builder.getStringAttr(name));
    state.addRegion()->push_back(new Block());
    return builder.create(state);
  }
  Operation *use(SymbolRefAttr callee) {
    OperationState state(loc, "test.use");
    state.addAttribute("callee", callee);
    return builder.create(state);
  }

  VEXOContext context;
  Location loc = UnknownLoc::get(&context);
  OpBuilder builder{&context};
  ModuleOp module;
};

TEST_F(SymbolTableTest, LookupsThroughNestedTables) {
  Operation *f = symbol("f");
  Operation *inner = table("inner");
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Operation *g = symbol("g");
  Operation *deeper = table("deeper");
  builder.setInsertionPointToEnd(&deeper->getRegion(0).front());
  Operation *h = symbol("h");

  SymbolTable top(module);
  EXPECT_EQ(top.lookup("f"), f);
  EXPECT_EQ(top.lookup("inner"), inner);
  EXPECT_EQ(top.lookup("g"), nullptr); // not directly in the module
  EXPECT_EQ(SymbolTable::getSymbolAttrName(), "sym_name");
  EXPECT_EQ(SymbolTable::getSymbolName(g), "g");

  EXPECT_EQ(SymbolTable::getNearestSymbolTable(h), deeper);
  EXPECT_EQ(SymbolTable::getNearestSymbolTable(deeper), deeper);
  EXPECT_EQ(SymbolTable::getNearestSymbolTable(module), module.getOperation());
  EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(h, builder.getStringAttr("h")), h);
  // The nearest table only: f is not visible from inside `deeper`.
  EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(h, builder.getStringAttr("f")), nullptr);
  auto path = SymbolRefAttr::get(&context, "inner", {SymbolRefAttr::get(&context, "deeper"), SymbolRefAttr::get(&context, "h")});
  EXPECT_EQ(SymbolTable::lookupSymbolIn(module, path), h);
  EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(f, path), h);
  auto broken = SymbolRefAttr::get(&context, "f", {SymbolRefAttr::get(&context, "x")});
  EXPECT_EQ(SymbolTable::lookupSymbolIn(module, broken), nullptr);
  EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(nullptr, path), nullptr);

  SymbolTableCollection collection;
  EXPECT_EQ(collection.lookupNearestSymbolFrom(f, path), h);
  EXPECT_EQ(&collection.getSymbolTable(inner), &collection.getSymbolTable(inner));
  EXPECT_EQ(collection.lookupSymbolIn(inner, builder.getStringAttr("g")), g);
  EXPECT_EQ(module.getName(), std::optional<tarn::StringRef>("top"));
}

TEST_F(SymbolTableTest, InsertRenamesOnClashAndEraseForgets) {
  symbol("f");
  SymbolTable top(module);
  OperationState state(loc, "test.symbol");
  state.addAttribute("sym_name", builder.getStringAttr("f"));
  Operation *loose = Operation::create(state);
  StringAttr name = top.insert(loose);
  EXPECT_NE(name.getValue(), "f");
  EXPECT_EQ(top.lookup(name), loose);
  EXPECT_EQ(loose->getBlock(), module.getBody());
  top.erase(loose);
  EXPECT_EQ(top.lookup(name), nullptr);
}

TEST_F(SymbolTableTest, VerifierChecksUniquenessAndUses) {
  symbol("f");
  use(SymbolRefAttr::get(&context, "f"));
  EXPECT_TRUE(tarn::succeeded(verify(module)));

  Operation *badUse = use(SymbolRefAttr::get(&context, "missing"));
  {
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(verify(module)));
    EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"'test.use' op 'missing' does not reference a valid symbol"});
  }
  badUse->erase();

  Operation *duplicate = symbol("f");
  CapturingDiagnosticHandler handler(&context);
  EXPECT_TRUE(tarn::failed(verify(module)));
  ASSERT_EQ(handler.getDiagnostics().size(), 1u);
  EXPECT_EQ(handler.getDiagnostics()[0].message, "redefinition of symbol named 'f'");
  EXPECT_EQ(handler.getDiagnostics()[0].notes.size(), 1u);
  duplicate->erase();
}

} // namespace
