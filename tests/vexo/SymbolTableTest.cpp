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
  // A symbol in no block.
  Operation *looseSymbol(tarn::StringRef name) {
    OperationState state(loc, "test.symbol");
    state.addAttribute("sym_name", builder.getStringAttr(name));
    return Operation::create(state);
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
  Operation *loose = looseSymbol("f");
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

// Each verification builds its tables from the IR as it stands: names
// changed, symbols added and erased through the API between verifications
// are seen, in the module and in a nested table, and so is a change made
// while tables built before it are active.
TEST_F(SymbolTableTest, VerificationsFollowTheSymbolsBetweenThem) {
  Operation *f = symbol("f");
  Operation *g = symbol("g");
  use(SymbolRefAttr::get(&context, "f"));
  Operation *inner = table("inner");
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  symbol("f"); // the module's name again, in another table: no redefinition
  Operation *h = symbol("h");
  use(SymbolRefAttr::get(&context, "h"));
  builder.setInsertionPointToEnd(module.getBody());

  // Verifies the module and gives the messages reported, none when it verifies.
  auto messages = [&] {
    CapturingDiagnosticHandler handler(&context);
    bool failed = tarn::failed(verify(module));
    EXPECT_EQ(failed, !handler.getMessages().empty());
    return handler.getMessages();
  };
  using Messages = std::vector<std::string>;
  EXPECT_EQ(messages(), Messages{});

  SymbolTable::setSymbolName(g, "f");
  EXPECT_EQ(messages(), Messages{"redefinition of symbol named 'f'"});
  SymbolTable::setSymbolName(g, "g");
  EXPECT_EQ(messages(), Messages{});

  SymbolTable::setSymbolName(f, "renamed");
  EXPECT_EQ(messages(), Messages{"'test.use' op 'f' does not reference a valid symbol"});
  SymbolTable::setSymbolName(f, "f");
  EXPECT_EQ(messages(), Messages{});

  // Three of one name in the nested table: the second is reported, once.
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Operation *second = symbol("h");
  Operation *third = symbol("h");
  builder.setInsertionPointToEnd(module.getBody());
  h->setLoc(FileLineColLoc::get(&context, "symbols", 1, 1));
  second->setLoc(FileLineColLoc::get(&context, "symbols", 2, 1));
  third->setLoc(FileLineColLoc::get(&context, "symbols", 3, 1));
  {
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(verify(module)));
    ASSERT_EQ(handler.getDiagnostics().size(), 1u);
    const CapturedDiagnostic &diag = handler.getDiagnostics()[0];
    EXPECT_EQ(diag.message, "redefinition of symbol named 'h'");
    EXPECT_EQ(diag.line, 2u);
    ASSERT_EQ(diag.notes.size(), 1u);
    EXPECT_EQ(diag.notes[0].message, "see existing symbol definition here");
    EXPECT_EQ(diag.notes[0].line, 1u);
  }
  // A table built while the names repeat, then rid of the repeats.
  SymbolTable innerTable(inner);
  EXPECT_TRUE(innerTable.mayHaveRedefinitions());
  EXPECT_EQ(innerTable.lookup("h"), h);
  innerTable.erase(second);
  EXPECT_EQ(messages(), Messages{"redefinition of symbol named 'h'"});
  innerTable.erase(third);
  EXPECT_EQ(messages(), Messages{});
  EXPECT_EQ(innerTable.lookup("h"), h);
  EXPECT_FALSE(SymbolTable(inner).mayHaveRedefinitions());

  // Tables active from before a change do not answer for a verification.
  SymbolTableCollection earlier;
  vexo::detail::ActiveSymbolTableCollectionScope scope(earlier);
  EXPECT_FALSE(earlier.getSymbolTable(module).mayHaveRedefinitions());
  EXPECT_EQ(earlier.lookupSymbolIn(module, builder.getStringAttr("f")), f);
  Operation *late = symbol("g");
  EXPECT_EQ(messages(), Messages{"redefinition of symbol named 'g'"});
  late->erase();
  f->erase();
  EXPECT_EQ(messages(), Messages{"'test.use' op 'f' does not reference a valid symbol"});
}

// Tables of many symbols, past what a table holds before it grows, answer
// for each of them, before and after symbols are erased and inserted, and
// the check finds a name repeated at the end. The name of a symbol comes
// from its properties or from its discardable attribute alike.
TEST_F(SymbolTableTest, ManySymbolsAndWhereTheirNamesLive) {
  std::vector<Operation *> symbols;
  for (unsigned i = 0; i < 100; ++i)
    symbols.push_back(symbol("s" + std::to_string(i)));
  Operation *inner = table("inner");
  use(SymbolRefAttr::get(&context, "s99"));
  SymbolTable top(module);
  for (unsigned i = 0; i < 100; ++i)
    EXPECT_EQ(top.lookup("s" + std::to_string(i)), symbols[i]) << i;
  EXPECT_EQ(top.lookup("inner"), inner);
  EXPECT_EQ(top.lookup("s100"), nullptr);
  EXPECT_FALSE(top.mayHaveRedefinitions());
  EXPECT_TRUE(tarn::succeeded(verify(module)));

  for (unsigned i = 0; i < 100; i += 2)
    top.erase(symbols[i]);
  for (unsigned i = 0; i < 100; ++i)
    EXPECT_EQ(top.lookup("s" + std::to_string(i)), i % 2 ? symbols[i] : nullptr) << i;
  Operation *clash = looseSymbol("s1");
  StringAttr renamed = top.insert(clash);
  EXPECT_NE(renamed.getValue(), "s1");
  EXPECT_EQ(top.lookup(renamed), clash);
  EXPECT_EQ(top.lookup("s1"), symbols[1]);
  EXPECT_TRUE(tarn::succeeded(verify(module)));

  builder.setInsertionPointToEnd(module.getBody());
  symbol("s99");
  CapturingDiagnosticHandler handler(&context);
  EXPECT_TRUE(tarn::failed(verify(module)));
  EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"redefinition of symbol named 's99'"});

  // The builtin module keeps its name among its properties, "test.symbol"
  // in its discardable attributes; the interface and the table read both.
  auto named = ModuleOp::create(loc, "named");
  EXPECT_EQ(SymbolOpInterface(named.getOperation()).getNameAttr(), builder.getStringAttr("named"));
  EXPECT_EQ(SymbolOpInterface(symbols[1]).getNameAttr(), builder.getStringAttr("s1"));
  EXPECT_EQ(SymbolOpInterface(inner).getName(), "inner");
  module.getBody()->push_back(named.getOperation());
  EXPECT_EQ(SymbolTable(module).lookup("named"), named.getOperation());
  EXPECT_EQ(SymbolTable::getSymbolName(named.getOperation()), builder.getStringAttr("named"));
}

// Every symbol user is checked, wherever it stands among ops of many other
// names (more than the check keeps answers for) and in nested regions that
// are no tables, and in a nested table (by that table's own check).
TEST_F(SymbolTableTest, UsesAreCheckedAmongOpsOfManyNames) {
  context.allowUnregisteredDialects();
  symbol("f");
  OperationState region(loc, "test.region");
  region.addRegion()->push_back(new Block());
  Operation *holder = builder.create(region);
  Block *body = &holder->getRegion(0).front();
  for (unsigned i = 0; i < 100; ++i) {
    builder.setInsertionPointToEnd(i % 2 ? body : module.getBody());
    OperationState other(loc, "other.op" + std::to_string(i));
    builder.create(other);
    use(SymbolRefAttr::get(&context, "f"));
  }
  builder.setInsertionPointToEnd(body);
  builder.create<test::ReturnOp>(loc);
  EXPECT_TRUE(tarn::succeeded(verify(module)));

  struct Case {
    const char *what;
    Block *block;
    const char *callee;
  };
  const Case cases[] = {{"last op of the module", module.getBody(), "missing"},
                        {"last op but the terminator of a nested region", body, "lost"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.block == body)
      builder.setInsertionPoint(&body->back());
    else
      builder.setInsertionPointToEnd(c.block);
    Operation *bad = use(SymbolRefAttr::get(&context, c.callee));
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(verify(module)));
    EXPECT_EQ(handler.getMessages(),
              std::vector<std::string>{std::string("'test.use' op '") + c.callee + "' does not reference a valid symbol"});
    bad->erase();
  }

  builder.setInsertionPointToEnd(module.getBody());
  Operation *inner = table("inner");
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  use(SymbolRefAttr::get(&context, "f")); // f is not visible from inside `inner`
  CapturingDiagnosticHandler handler(&context);
  EXPECT_TRUE(tarn::failed(verify(module)));
  EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"'test.use' op 'f' does not reference a valid symbol"});
}

// The static lookups give the same answers with and without the tables that
// a verification shares, and use those tables while they are active.
TEST_F(SymbolTableTest, ActiveTablesAnswerAsTheScanDoes) {
  Operation *f = symbol("f");
  Operation *inner = table("inner");
  builder.setInsertionPointToEnd(&inner->getRegion(0).front());
  Operation *innerF = symbol("f"); // shadows the module's f from inside `inner`
  Operation *g = symbol("g");
  Operation *innerUse = use(SymbolRefAttr::get(&context, "f"));
  builder.setInsertionPointToEnd(module.getBody());
  Operation *topUse = use(SymbolRefAttr::get(&context, "g"));

  auto ref = [&](tarn::StringRef root, std::vector<tarn::StringRef> nested = {}) {
    std::vector<FlatSymbolRefAttr> refs;
    for (tarn::StringRef name : nested)
      refs.push_back(SymbolRefAttr::get(&context, name));
    return SymbolRefAttr::get(&context, root, refs);
  };
  struct Case {
    const char *what;
    Operation *from;
    SymbolRefAttr symbol;
    Operation *expected;
  };
  const Case cases[] = {
      {"found in the module", topUse, ref("f"), f},
      {"not found", topUse, ref("g"), nullptr}, // g is inside `inner`
      {"nested path", topUse, ref("inner", {"g"}), g},
      {"nested path, missing leaf", topUse, ref("inner", {"h"}), nullptr},
      {"nested path through a non-table", topUse, ref("f", {"g"}), nullptr},
      {"shadowed by the nearer table", innerUse, ref("f"), innerF},
      {"the table itself is the nearest", inner, ref("g"), g},
      {"outer symbol invisible from inside", innerUse, ref("inner"), nullptr},
  };
  auto check = [&](const char *mode) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(mode) + ": " + c.what);
      EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(c.from, c.symbol), c.expected);
      if (c.symbol.getNestedReferences().empty()) {
        EXPECT_EQ(SymbolTable::lookupNearestSymbolFrom(c.from, c.symbol.getRootReference()), c.expected);
      }
    }
  };
  check("scan");
  SymbolTableCollection tables;
  {
    vexo::detail::ActiveSymbolTableCollectionScope scope(tables);
    check("active tables");
    // A symbol added behind the tables' back is not seen while they are
    // active: the answers come from them, not from a scan.
    Operation *late = symbol("late");
    EXPECT_EQ(SymbolTable::lookupSymbolIn(module, builder.getStringAttr("late")), nullptr);
    {
      SymbolTableCollection nestedTables;
      vexo::detail::ActiveSymbolTableCollectionScope nestedScope(nestedTables);
      EXPECT_EQ(vexo::detail::getActiveSymbolTableCollection(), &nestedTables);
      EXPECT_EQ(SymbolTable::lookupSymbolIn(module, builder.getStringAttr("late")), late);
    }
    EXPECT_EQ(vexo::detail::getActiveSymbolTableCollection(), &tables);
    EXPECT_EQ(SymbolTable::lookupSymbolIn(module, builder.getStringAttr("late")), nullptr);
    late->erase();
  }
  EXPECT_EQ(vexo::detail::getActiveSymbolTableCollection(), nullptr);
  check("scan after the scope");
}

} // namespace
