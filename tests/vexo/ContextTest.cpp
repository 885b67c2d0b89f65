// Context services: TypeIDs, dialect loading by name, registered names,
// promised interfaces.
#include "TestDialect.h"

#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/StorageUniquer.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Parser/Parser.h"
#include "vexo/Interfaces/GPUTargetAttrInterface.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexo;

namespace {
struct LocalClass {};
namespace inner {
struct LocalClass {};
} // namespace inner
} // namespace

namespace typeid_test {
struct Named {};
} // namespace typeid_test

// Classes of one short name in the framework's own detail namespace and at
// global scope: their fallback names and ids must differ.
namespace vexo::detail {
struct NameProbe {};
template <typename T> struct NameProbeTemplate {};
template <typename T> struct NameProbeTrait {};
} // namespace vexo::detail
struct NameProbe {};
template <typename T> struct NameProbeTemplate {};

TEST(TypeIDTest, FallbackNamesAreFullyQualifiedUnderEveryCompiler) {
  struct Case {
    std::string name;
    const char *expected;
  };
  const Case cases[] = {
      {detail::getQualifiedTypeName<detail::NameProbe>(), "vexo::detail::NameProbe"},
      {detail::getQualifiedTypeName<::NameProbe>(), "NameProbe"},
      {detail::getQualifiedTypeName<detail::NameProbeTemplate<detail::NameProbe>>(),
       "vexo::detail::NameProbeTemplate<vexo::detail::NameProbe>"},
      {detail::getQualifiedTypeName<::NameProbeTemplate<detail::NameProbe>>(),
       "NameProbeTemplate<vexo::detail::NameProbe>"},
      {detail::getQualifiedTypeName<typeid_test::Named>(), "typeid_test::Named"},
      {detail::getQualifiedTypeName<LocalClass>(), "(anonymous namespace)::LocalClass"},
      {detail::getQualifiedTypeName<detail::NameProbeTemplate<inner::LocalClass>>(),
       "vexo::detail::NameProbeTemplate<(anonymous namespace)::inner::LocalClass>"},
      {detail::getQualifiedTemplateName<detail::NameProbeTrait>(), "vexo::detail::NameProbeTrait"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.name, c.expected);
  EXPECT_NE(TypeID::get<detail::NameProbe>(), TypeID::get<::NameProbe>());
  EXPECT_NE(TypeID::get<detail::NameProbeTemplate<detail::NameProbe>>(),
            TypeID::get<::NameProbeTemplate<detail::NameProbe>>());
}

TEST(TypeIDTest, IdentityOfClasses) {
  EXPECT_EQ(TypeID::get<typeid_test::Named>(), TypeID::get<typeid_test::Named>());
  EXPECT_NE(TypeID::get<typeid_test::Named>(), TypeID::get<int>());
  // Classes of the same name in different anonymous scopes stay apart.
  EXPECT_NE(TypeID::get<LocalClass>(), TypeID::get<inner::LocalClass>());
  // Explicit ids: the dialect's macro-defined id.
  EXPECT_EQ(TypeID::get<test::TestDialect>(), TypeID::get<test::TestDialect>());
  EXPECT_NE(TypeID::get<test::TestDialect>(), TypeID::get<BuiltinDialect>());
  // Template traits have ids of their own.
  EXPECT_NE(TypeID::get<OpTrait::NOperands<2>::Impl>(), TypeID::get<OpTrait::NOperands<3>::Impl>());
  EXPECT_EQ(TypeID::get<OpTrait::ZeroRegions>(), TypeID::get<OpTrait::ZeroRegions>());
}

TEST(ContextTest, DialectsLoadByNameThroughTheRegistry) {
  DialectRegistry registry;
  registry.insert<ub::UBDialect, test::TestDialect>();
  VEXOContext context(registry);
  EXPECT_TRUE(context.getLoadedDialect("builtin"));
  EXPECT_FALSE(context.getLoadedDialect("ub"));
  Dialect *ub = context.getOrLoadDialect("ub");
  ASSERT_TRUE(ub);
  EXPECT_EQ(ub->getNamespace(), "ub");
  EXPECT_EQ(context.getOrLoadDialect<ub::UBDialect>(), ub);
  EXPECT_EQ(context.getOrLoadDialect("nope"), nullptr);
  EXPECT_TRUE(context.isOperationRegistered("ub.poison"));
  EXPECT_TRUE(context.isOperationRegistered("builtin.module"));
  EXPECT_FALSE(context.isOperationRegistered("test.add"));
  context.getOrLoadDialect("test");
  EXPECT_TRUE(context.isOperationRegistered("test.add"));

  std::optional<RegisteredOperationName> add = RegisteredOperationName::lookup("test.add", &context);
  ASSERT_TRUE(add);
  EXPECT_EQ(add->getTypeID(), TypeID::get<test::AddOp>());
  EXPECT_EQ(&add->getDialect(), context.getLoadedDialect("test"));
  EXPECT_EQ(add->getDialectNamespace(), "test");
  OperationName props("test.props", &context);
  ASSERT_EQ(props.getAttributeNames().size(), 2u);
  EXPECT_EQ(props.getAttributeNames()[1], StringAttr::get(&context, "label"));
  OperationName unknown("other.thing", &context);
  EXPECT_FALSE(unknown.isRegistered());
  EXPECT_EQ(unknown, OperationName("other.thing", &context));
  EXPECT_EQ(unknown.getDialectNamespace(), "other");
}

// An operation name whose prefix names a registered dialect that is not
// loaded yet loads it, in the custom and in the generic form.
TEST(ContextTest, ParsingLoadsTheDialectOfAnOperationName) {
  for (const char *text : {"%0 = ub.poison : i32\n", "%0 = \"ub.poison\"() <{value = #ub.poison}> : () -> i32\n"}) {
    DialectRegistry registry;
    registry.insert<ub::UBDialect>();
    VEXOContext context(registry);
    ASSERT_FALSE(context.getLoadedDialect("ub"));
    CapturingDiagnosticHandler handler(&context);
    Block block;
    EXPECT_TRUE(tarn::succeeded(parseSourceString(text, &block, ParserConfig(&context)))) << text;
    EXPECT_TRUE(handler.getMessages().empty()) << text;
    EXPECT_TRUE(context.getLoadedDialect("ub")) << text;
    ASSERT_FALSE(block.empty());
    EXPECT_TRUE(block.front().isRegistered()) << text;
  }
}

TEST(ContextTest, UnregisteredOpsNeedPermission) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  Location loc = UnknownLoc::get(&context);
  ModuleOp module = ModuleOp::create(loc);
  OpBuilder builder = OpBuilder::atBlockEnd(module.getBody());
  OperationState inUB(loc, "ub.unknown");
  builder.create(inUB);
  {
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(verify(module)));
    EXPECT_EQ(handler.getMessages(), std::vector<std::string>{"unregistered operation 'ub.unknown' found in dialect "
                                                              "('ub') that does not allow unknown operations"});
  }
  context.allowUnregisteredDialects();
  EXPECT_TRUE(tarn::succeeded(verify(module)));
  module->erase();
}

TEST(ContextTest, PromisedInterfacesAnswerButDoNotCast) {
  VEXOContext context;
  auto *dialect = context.getOrLoadDialect<test::TestDialect>();
  dialect->declarePromisedInterface<gpu::TargetAttrInterface, test::ParamAttr>();
  EXPECT_TRUE((dialect->hasPromisedInterface<test::ParamAttr, gpu::TargetAttrInterface>()));
  EXPECT_FALSE((dialect->hasPromisedInterface<test::ParamAttr, TypedAttr>()));
  Attribute attr = test::ParamAttr::get(&context, 1, "x");
  EXPECT_FALSE(tarn::dyn_cast<gpu::TargetAttrInterface>(attr));
}

TEST(ContextTest, PoisonAttributePrintsThroughItsDialect) {
  VEXOContext context;
  context.loadDialect<ub::UBDialect>();
  std::string text;
  tarn::raw_string_ostream os(text);
  ub::PoisonAttr::get(&context).print(os);
  EXPECT_EQ(text, "#ub.poison");
  EXPECT_TRUE(tarn::isa<ub::PoisonAttrInterface>(Attribute(ub::PoisonAttr::get(&context))));
}

TEST(ContextTest, OpNamesBelongToTheirContext) {
  // A later context (maybe at the same address) gets names of its own.
  OperationName::Impl *first = nullptr;
  {
    auto context = std::make_unique<VEXOContext>();
    first = OperationName("x.op", context.get()).getImpl();
    EXPECT_EQ(OperationName("x.op", context.get()).getImpl(), first);
  }
  for (int i = 0; i < 3; ++i) {
    auto context = std::make_unique<VEXOContext>();
    OperationName name("x.op", context.get());
    EXPECT_EQ(name.getContext(), context.get());
    EXPECT_EQ(name.getStringRef(), "x.op");
    std::string text = "x.other";
    EXPECT_EQ(OperationName(text, context.get()).getStringRef(), "x.other");
    text = "x.third"; // same buffer, other bytes
    EXPECT_EQ(OperationName(text, context.get()).getStringRef(), "x.third");
  }
}

// The text parser starts the lookup of the next line's location and of each
// integer literal (for the type of the literal before it) ahead of time, and
// an op or literal that has the key it started is looked up with the hash it
// computed then. Guessed right or wrong (a line at another column, a line
// skipped, a literal of another type), what it makes must be the context's
// own storage: the very attribute that FileLineColLoc::get and
// IntegerAttr::get give.
TEST(ContextTest, ParsedLocationsAndIntegersAreTheContextsOwnStorage) {
  const char *text = "\"test.c\"() {v = 5 : i32} : () -> ()\n"
                     "\"test.c\"() {v = 6 : i32} : () -> ()\n"
                     "  \"test.c\"() {v = -7 : si16} : () -> ()\n"
                     "\n"
                     "\"test.c\"() {v = 1 : i1} : () -> ()\n"
                     "\"test.c\"() {v = 255 : ui8} : () -> ()\n"
                     "\"test.c\"() {v = -1 : i64} : () -> ()\n"
                     "\"test.c\"() {v = 5 : i32} : () -> ()\n";
  const unsigned lines[] = {1, 2, 3, 5, 6, 7, 8}, columns[] = {1, 1, 3, 1, 1, 1, 1};
  VEXOContext context;
  context.allowUnregisteredDialects();
  // One of the integers and one of the locations are in the context before
  // the parse.
  IntegerAttr six = IntegerAttr::get(IntegerType::get(&context, 32), 6);
  CapturingDiagnosticHandler handler(&context);
  Block block;
  ASSERT_TRUE(tarn::succeeded(parseSourceString(text, &block, ParserConfig(&context))));
  EXPECT_TRUE(handler.getMessages().empty());
  ASSERT_EQ(block.getOperations().size(), 7u);
  size_t i = 0;
  for (Operation &op : block) {
    auto loc = tarn::dyn_cast<FileLineColLoc>(op.getLoc());
    ASSERT_TRUE(loc) << "op " << i;
    EXPECT_EQ(loc.getLine(), lines[i]) << "op " << i;
    EXPECT_EQ(loc.getColumn(), columns[i]) << "op " << i;
    EXPECT_EQ(loc, FileLineColLoc::get(loc.getFilename(), lines[i], columns[i])) << "op " << i;
    auto value = tarn::dyn_cast<IntegerAttr>(op.getAttr("v"));
    ASSERT_TRUE(value) << "op " << i;
    EXPECT_EQ(value, IntegerAttr::get(value.getType(), value.getValue())) << "op " << i;
    ++i;
  }
  EXPECT_EQ(block.front().getNextNode()->getAttr("v"), Attribute(six));
  EXPECT_EQ(block.front().getAttr("v"), block.back().getAttr("v"));
}

// What the driver asks before reading another chunk in a context: whether a
// mutable storage was ever changed in it, and how much its arena holds.
TEST(ContextTest, UniquerCountsMutationsAndArenaBytes) {
  VEXOContext context;
  context.loadDialect<test::TestDialect>();
  StorageUniquer &uniquer = context.getTypeUniquer();
  EXPECT_EQ(&uniquer, &context.getAttributeUniquer());
  size_t arenaBefore = uniquer.getArenaSize();
  // The builtin types and attributes made with the context are in it.
  EXPECT_GT(arenaBefore, 0u);
  EXPECT_EQ(uniquer.getNumMutations(), 0u);

  // Naming an identified type makes it without a body: nothing changed yet.
  test::StructType node = test::StructType::getIdentified(&context, "Node");
  EXPECT_EQ(uniquer.getNumMutations(), 0u);
  ASSERT_TRUE(tarn::succeeded(node.trySetBody({IntegerType::get(&context, 32)})));
  EXPECT_EQ(uniquer.getNumMutations(), 1u);
  // A body that differs is refused, but the storage was asked to change.
  EXPECT_TRUE(tarn::failed(node.trySetBody({IntegerType::get(&context, 8)})));
  EXPECT_EQ(uniquer.getNumMutations(), 2u);

  // The arena grows by whole chunks as storage is made, and never shrinks.
  size_t arenaAfterTypes = uniquer.getArenaSize();
  EXPECT_GE(arenaAfterTypes, arenaBefore);
  for (int i = 0; i < 20000; ++i)
    (void)StringAttr::get(&context, "string number " + std::to_string(i));
  EXPECT_GT(uniquer.getArenaSize(), arenaAfterTypes + 20000 * 16);
  EXPECT_EQ(uniquer.getNumMutations(), 2u);
}

// What keeping a context keeps: its uniquer's arena and the storage of the
// locations and integers, which lives outside the arena.
TEST(ContextTest, UniquedStorageSizeCountsLocationsAndIntegers) {
  VEXOContext context;
  size_t arenaBefore = context.getTypeUniquer().getArenaSize();
  size_t before = context.getUniquedStorageSize();
  EXPECT_GE(before, arenaBefore);
  constexpr unsigned kLocations = 100000;
  for (unsigned i = 0; i < kLocations; ++i) {
    (void)FileLineColLoc::get(&context, "many", i + 1, 1);
    (void)IntegerAttr::get(IntegerType::get(&context, 32), int64_t(i) * 7 + 3);
  }
  size_t grown = context.getUniquedStorageSize() - before;
  size_t arenaGrown = context.getTypeUniquer().getArenaSize() - arenaBefore;
  EXPECT_GE(grown, arenaGrown + size_t(kLocations) * 2 * sizeof(void *));
}

// The storage of a context's locations and integers lives beside its ops in
// the operation allocator's chunks. Ops of every block size (up to past the
// largest block the allocator pools) made, erased and made again must leave
// every location and integer made before them intact and uniqued.
TEST(ContextTest, LocationsAndIntegersOutliveTheOpsMadeBesideThem) {
  VEXOContext context;
  context.allowUnregisteredDialects();
  constexpr unsigned kConstants = 300;
  std::string constants;
  for (unsigned i = 0; i < kConstants; ++i)
    constants += std::string(i % 7, ' ') + "\"test.c\"() {v = " + std::to_string(i * 1000003u) + " : i32} : () -> ()\n";
  std::string users = "%0 = \"test.v\"() : () -> i32\n";
  for (unsigned round = 0; round < 3; ++round)
    for (unsigned numOperands = 0; numOperands <= 40; ++numOperands) {
      std::string operands, types;
      for (unsigned k = 0; k < numOperands; ++k) {
        operands += k ? ", %0" : "%0";
        types += k ? ", i32" : "i32";
      }
      users += "%r" + std::to_string(round) + "_" + std::to_string(numOperands) + " = \"test.use\"(" + operands +
               ") {n = " + std::to_string(numOperands + 1000 * round) + " : i64} : (" + types + ") -> i32\n";
    }

  Block block;
  ASSERT_TRUE(tarn::succeeded(parseSourceString(constants, &block, ParserConfig(&context), "constants")));
  std::vector<std::pair<FileLineColLoc, IntegerAttr>> made;
  for (Operation &op : block)
    made.emplace_back(tarn::cast<FileLineColLoc>(op.getLoc()), tarn::cast<IntegerAttr>(op.getAttr("v")));
  ASSERT_EQ(made.size(), size_t(kConstants));
  // Last op first: users go before what they use.
  auto eraseAll = [](Block &ops) {
    while (!ops.empty())
      ops.back().erase();
  };
  eraseAll(block);
  for (int parse = 0; parse < 3; ++parse) {
    ASSERT_TRUE(tarn::succeeded(parseSourceString(users, &block, ParserConfig(&context), "users")));
    eraseAll(block);
  }

  for (unsigned i = 0; i < kConstants; ++i) {
    auto [loc, value] = made[i];
    EXPECT_TRUE(tarn::isa<FileLineColLoc>(Attribute(loc))) << "constant " << i;
    EXPECT_EQ(loc.getFilename().getValue(), "constants") << "constant " << i;
    EXPECT_EQ(loc.getLine(), i + 1) << "constant " << i;
    EXPECT_EQ(loc.getColumn(), i % 7 + 1) << "constant " << i;
    EXPECT_EQ(FileLineColLoc::get(&context, "constants", i + 1, i % 7 + 1), loc) << "constant " << i;
    EXPECT_TRUE(tarn::isa<IntegerAttr>(Attribute(value))) << "constant " << i;
    EXPECT_EQ(value.getValue().getZExtValue(), uint64_t(i * 1000003u)) << "constant " << i;
    EXPECT_EQ(IntegerAttr::get(IntegerType::get(&context, 32), int64_t(i * 1000003u)), value) << "constant " << i;
  }
}
