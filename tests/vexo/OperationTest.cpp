// Operations: creation with inline properties, attributes, interfaces and
// traits, regions and blocks, use lists, successors, builders and cloning;
// the owning handle of a top-level op and parsing into an owned module.
#include "TestDialect.h"

#include "../../vexo/lib/IR/OperationAllocator.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/IRMapping.h"
#include "vexo/IR/OwningOpRef.h"
#include "vexo/Dialect/UB/UBOps.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

using namespace vexo;

namespace {

// Makes ops of a small test dialect, by name through an OperationState or by class through the
// builder, and checks what their accessors, use lists and blocks report as the IR is changed and
// destroyed. The fixture gives each test a fresh context and module, with the builder at the
// module's end, so ops created without further ado belong to the module and are freed with it. Ops
// made with Operation::create or cloned are in no block, and the test has to insert or destroy
// them, or hand them to an owning handle. Blocks are made by createBlock, which also moves the
// builder into them; tests therefore guard or reset the insertion point.
class OperationTest : public ::testing::Test {
protected:
  // `loc` and `builder` are set by their initialisers before this body runs. The dialects are
  // loaded before any test makes ops by name, since an op name is tied to its class through its
  // dialect.
  OperationTest() {
    context.loadDialect<test::TestDialect, ub::UBDialect>();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module.getBody());
  }
  // The body of a destructor runs before the members are destroyed, so the module and its ops are
  // gone while the context they refer to is still alive.
  ~OperationTest() override { module->erase(); }

  // Makes a new op on each call, at the builder's current insertion point, and gives its only
  // result. The value is cut to 32 bits. Without an insertion point the op is in no block, and the
  // caller has to destroy it.
  Value constant(int64_t value) {
    return builder.create<test::ConstantOp>(loc, builder.getI32IntegerAttr(int32_t(value)))->getResult(0);
  }

  // Comes first, as the location and the builder below take its address; being first it is also
  // destroyed last.
  VEXOContext context;
  Location loc = UnknownLoc::get(&context);
  OpBuilder builder{&context};
  ModuleOp module;
};

TEST_F(OperationTest, InlinePropertiesAndAttributeRouting) {
  OperationState state(loc, "test.props");
  state.getOrAddProperties<test::PropsOp::Properties>().count = builder.getI32IntegerAttr(1);
  // An inherent entry in the list wins over the properties set before it;
  // other entries become discardables, sorted, the last of a name winning.
  state.addAttribute("count", builder.getI32IntegerAttr(2));
  state.addAttribute("zz", builder.getI32IntegerAttr(1));
  state.addAttribute("aa", builder.getI32IntegerAttr(1));
  state.addAttribute("zz", builder.getI32IntegerAttr(9));
  auto op = tarn::cast<test::PropsOp>(builder.create(state));
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getProperties().count, builder.getI32IntegerAttr(2));
  EXPECT_FALSE(op->getDiscardableAttr("count"));
  // Of the four entries added, "count" went to the properties and the two for "zz" became one,
  // which leaves "aa" and "zz" in that order, although "zz" was added first.
  ASSERT_EQ(op->getDiscardableAttrs().size(), 2u);
  EXPECT_EQ(op->getDiscardableAttrs()[0].getName(), "aa");
  EXPECT_EQ(op->getDiscardableAttr("zz"), builder.getI32IntegerAttr(9));

  // getInherentAttr is engaged for an inherent name even when null.
  std::optional<Attribute> label = op->getInherentAttr("label");
  ASSERT_TRUE(label.has_value());
  EXPECT_FALSE(*label);
  EXPECT_FALSE(op->getInherentAttr("zz").has_value());

  // setAttr routes inherent names to the properties.
  op->setAttr("label", builder.getStringAttr("hi"));
  EXPECT_EQ(op.getProperties().label, "hi");
  EXPECT_FALSE(op->getDiscardableAttr("label"));
  EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("hi"));
  // A value of the wrong kind leaves the attribute null.
  op->setAttr("label", builder.getUnitAttr());
  EXPECT_FALSE(op.getProperties().label);

  DictionaryAttr all = op->getAttrDictionary();
  // Two discardables and "count"; "label" is null again and is left out. Inherent and discardable
  // entries are merged in one sorted order, with "count" between the other two.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.getValue()[0].getName(), "aa");
  EXPECT_EQ(all.getValue()[1].getName(), "count");
  EXPECT_EQ(all.getValue()[2].getName(), "zz");
  // Gathered without making the dictionary: the same entries in its order,
  // also when a discardable shares an inherent name (the dictionary keeps
  // one of them).
  auto expectGatheredAsDictionary = [&] {
    // The vector starts with an unrelated entry, so the comparison also fails if the call appends
    // to what is there instead of replacing it.
    tarn::SmallVector<NamedAttribute, 4> gathered = {builder.getNamedAttr("stale", builder.getUnitAttr())};
    op->getAttrsInDictionaryOrder(gathered);
    EXPECT_EQ(std::vector<NamedAttribute>(gathered.begin(), gathered.end()),
              std::vector<NamedAttribute>(op->getAttrs().begin(), op->getAttrs().end()));
  };
  expectGatheredAsDictionary();
  // setAttr would have routed this name to the properties. Set this way, a discardable "count" of
  // 7 exists beside the inherent 2.
  op->setDiscardableAttr(builder.getStringAttr("count"), builder.getI32IntegerAttr(7));
  expectGatheredAsDictionary();
  // The shared name where the discardables start, right after the
  // inherent one.
  op->removeDiscardableAttr(builder.getStringAttr("aa"));
  expectGatheredAsDictionary();
  op->removeDiscardableAttr(builder.getStringAttr("count"));
  expectGatheredAsDictionary();
  op->setDiscardableAttr(builder.getStringAttr("aa"), builder.getI32IntegerAttr(1));

  auto props = tarn::dyn_cast_or_null<DictionaryAttr>(op->getPropertiesAsAttribute());
  ASSERT_TRUE(props);
  // The inherent value, not the discardable 7 that shared its name for a while.
  EXPECT_EQ(props.get("count"), builder.getI32IntegerAttr(2));
  // The storage takes whole eight-byte words.
  EXPECT_EQ(op->getPropertiesStorageSize() % 8, 0u);
  EXPECT_TRUE(op->getPropertiesStorage());
}

TEST_F(OperationTest, PropertiesFromAttributeConvertAndReport) {
  OperationState state(loc, "test.props");
  Operation *op = builder.create(state);
  // Takes in the diagnostics from here on, so the expected errors can be compared as text.
  CapturingDiagnosticHandler handler(&context);
  // A callback and not a ready diagnostic: it is called when there is an error to report, so the
  // successful conversions below emit nothing.
  auto emitError = [&] { return vexo::emitError(loc); };
  EXPECT_TRUE(tarn::failed(op->setPropertiesFromAttribute(builder.getUnitAttr(), emitError)));
  EXPECT_TRUE(tarn::failed(op->setPropertiesFromAttribute(
      builder.getDictionaryAttr({builder.getNamedAttr("count", builder.getStringAttr("no"))}), emitError)));
  // Without an emitter a conversion fails silently.
  EXPECT_TRUE(tarn::failed(op->setPropertiesFromAttribute(builder.getUnitAttr(), {})));
  // Three conversions failed but two messages arrived, the third having had no emitter. The order
  // is that of the calls.
  EXPECT_EQ(handler.getMessages(), (std::vector<std::string>{"expected DictionaryAttr to set properties",
                                                             "Invalid attribute `count` in property conversion: \"no\""}));
  // The op can still be set after the failures: the same key with an integer value is accepted.
  EXPECT_TRUE(tarn::succeeded(op->setPropertiesFromAttribute(
      builder.getDictionaryAttr({builder.getNamedAttr("count", builder.getI32IntegerAttr(5))}), emitError)));
  EXPECT_EQ(op->getInherentAttr("count"), Attribute(builder.getI32IntegerAttr(5)));

  // An op without properties accepts any dictionary.
  Operation *add = builder.create<test::AddOp>(loc, constant(1), constant(2));
  EXPECT_TRUE(tarn::succeeded(add->setPropertiesFromAttribute(builder.getDictionaryAttr({}), emitError)));
  // An op class without properties has neither an attribute form of them nor storage, so callers
  // have to allow for null from both.
  EXPECT_FALSE(add->getPropertiesAsAttribute());
  EXPECT_FALSE(add->getPropertiesStorage());
}

// An effect of another family than the memory effects.
struct OtherEffect : public SideEffects::Effect::Base<OtherEffect> {};

// Wraps the cast as a plain function, so that one instantiation per kind can be put in a table.
template <typename Kind> bool isKind(const SideEffects::Effect *effect) { return tarn::isa<Kind>(effect); }

// Each memory effect kind is told from the others and from other effects by
// tarn::isa, cast and dyn_cast.
TEST(MemoryEffectKindsTest, CastsTellEachKind) {
  const SideEffects::Effect *kinds[] = {MemoryEffects::Allocate::get(), MemoryEffects::Free::get(),
                                        MemoryEffects::Read::get(), MemoryEffects::Write::get()};
  // In the same order as `kinds`, which the comparison with `i == j` relies on: a new kind has to
  // be added at the same place in both arrays.
  bool (*tests[])(const SideEffects::Effect *) = {isKind<MemoryEffects::Allocate>, isKind<MemoryEffects::Free>,
                                                  isKind<MemoryEffects::Read>, isKind<MemoryEffects::Write>};
  for (size_t i = 0; i < std::size(kinds); ++i) {
    for (size_t j = 0; j < std::size(tests); ++j)
      EXPECT_EQ(tests[j](kinds[i]), i == j) << "effect " << i << ", kind " << j;
    EXPECT_TRUE(tarn::isa<MemoryEffects::Effect>(kinds[i]));
  }
  EXPECT_FALSE(tarn::isa<MemoryEffects::Effect>(OtherEffect::get()));
  EXPECT_FALSE(tarn::isa<MemoryEffects::Read>(OtherEffect::get()));

  // As an op lists them: an instance's effect.
  MemoryEffects::EffectInstance write(MemoryEffects::Write::get());
  // With several kinds listed, isa is true if one of them matches; here it is the second.
  EXPECT_TRUE((tarn::isa<MemoryEffects::Read, MemoryEffects::Write>(write.getEffect())));
  EXPECT_EQ(tarn::dyn_cast<MemoryEffects::Write>(write.getEffect()), MemoryEffects::Write::get());
  EXPECT_EQ(tarn::dyn_cast<MemoryEffects::Read>(write.getEffect()), nullptr);
  EXPECT_EQ(tarn::cast<MemoryEffects::Write>(write.getEffect()), MemoryEffects::Write::get());
}

TEST_F(OperationTest, InterfacesAreAnsweredPerClassAndTraitsQueried) {
  Operation *add = builder.create<test::AddOp>(loc, constant(1), constant(2));
  OperationState state(loc, "test.props");
  Operation *props = builder.create(state);
  Operation *constantOp = constant(3).getDefiningOp();

  ASSERT_TRUE(tarn::isa<test::MagicOpInterface>(add));
  // Two classes give their own answer through one interface: 7 for add and 42 for props. The
  // constant op does not implement it, and the cast below gives null.
  EXPECT_EQ(tarn::cast<test::MagicOpInterface>(add).getMagic(), 7);
  EXPECT_EQ(tarn::cast<test::MagicOpInterface>(props).getMagic(), 42);
  EXPECT_FALSE(tarn::dyn_cast<test::MagicOpInterface>(constantOp));
  // The two properties are asked separately: add has no memory effects and is still not
  // speculatable, whereas the constant counts as pure.
  EXPECT_TRUE(isMemoryEffectFree(add));
  EXPECT_FALSE(isSpeculatable(add));
  EXPECT_TRUE(isPure(constantOp));

  EXPECT_TRUE(add->hasTrait<OpTrait::IsCommutative>());
  EXPECT_TRUE(add->getName().hasTrait<OpTrait::SameOperandsAndResultType>());
  EXPECT_FALSE(add->hasTrait<OpTrait::ConstantLike>());
  EXPECT_TRUE(constantOp->hasTrait<OpTrait::ConstantLike>());
  EXPECT_TRUE(tarn::isa<test::AddOp>(add));
  EXPECT_FALSE(tarn::isa<test::ConstantOp>(add));
  EXPECT_FALSE(tarn::dyn_cast<test::ConstantOp>(add));
  EXPECT_TRUE(test::AddOp::hasTrait<OpTrait::NOperands<2>::Impl>());
  // The trait list is kept in declaration order.
  tarn::ArrayRef<TypeID> traits = add->getName().getTraitIDs();
  // The two lookups by index below need at least two entries.
  ASSERT_GE(traits.size(), 2u);
  EXPECT_EQ(traits[0], TypeID::get<OpTrait::ZeroRegions>());
  EXPECT_EQ(traits[1], TypeID::get<OpTrait::OneResult>());

  // Unregistered ops have no traits or interfaces, and their dialect is the
  // loaded dialect their prefix names.
  context.allowUnregisteredDialects();
  OperationState unknown(loc, "test.unknown_thing");
  Operation *unregistered = builder.create(unknown);
  EXPECT_FALSE(unregistered->isRegistered());
  EXPECT_EQ(unregistered->getDialect(), context.getLoadedDialect("test"));
  EXPECT_FALSE(tarn::isa<test::MagicOpInterface>(unregistered));
  // For an op of unknown class the cautious answer is yes, since nothing rules the trait out.
  EXPECT_TRUE(unregistered->mightHaveTrait<OpTrait::IsTerminator>());
  OperationState noDialect(loc, "other.thing");
  // Created directly and in no block, so it has to be destroyed by hand at the end of the test. No
  // loaded dialect has the prefix "other", so its dialect is null.
  Operation *loose = Operation::create(noDialect);
  EXPECT_EQ(loose->getDialect(), nullptr);
  loose->destroy();
}

// An op with both OneResult and OneTypedResult<T> answers the result
// accessors through the typed trait; they must compile unambiguously.
TEST_F(OperationTest, TypedResultAccessorsWinOverTheUntypedOnes) {
  auto constantOp = builder.create<test::ConstantOp>(loc, builder.getI32IntegerAttr(3));
  // These checks are made by the compiler. The typed trait gives an IntegerType, so the width can
  // be asked below without a cast.
  static_assert(std::is_same_v<decltype(constantOp.getType()), IntegerType>);
  static_assert(std::is_same_v<decltype(constantOp.getResult()), Value>);
  static_assert(std::is_convertible_v<test::ConstantOp, Value>);
  EXPECT_EQ(constantOp.getType().getWidth(), 32u);
  EXPECT_EQ(constantOp.getResult(), constantOp->getResult(0));
  // Uses the implicit conversion of a one-result op to its value, which also lets the op be passed
  // where an operand is expected.
  Value converted = constantOp;
  EXPECT_EQ(converted, constantOp->getResult(0));
  // With OneResult alone the type is the plain one.
  auto add = builder.create<test::AddOp>(loc, converted, converted);
  static_assert(std::is_same_v<decltype(add.getType()), Type>);
  EXPECT_EQ(add.getType(), Type(constantOp.getType()));
}

TEST(OperationNameTest, UnregisteredNameFindsItsDialectOnceLoaded) {
  // A context of its own instead of the fixture's, because the names have to be made before the
  // test dialect is loaded.
  VEXOContext context;
  OperationName early("test.not_an_op", &context);
  OperationName noDot("test", &context);
  EXPECT_EQ(early.getDialect(), nullptr);
  context.loadDialect<test::TestDialect>();
  // The same name object, made before the load, now finds the dialect: the earlier null answer was
  // not kept for good.
  EXPECT_EQ(early.getDialect(), context.getLoadedDialect("test"));
  EXPECT_EQ(OperationName("test.made_later", &context).getDialect(), context.getLoadedDialect("test"));
  // Only the text before the first dot names the dialect.
  EXPECT_EQ(noDot.getDialect(), nullptr);
  // "testing" begins with "test" but is not equal to it; the whole prefix has to match.
  EXPECT_EQ(OperationName("testing.op", &context).getDialect(), nullptr);
  EXPECT_EQ(OperationName("builtin.unknown", &context).getDialect(), context.getLoadedDialect("builtin"));
}

TEST_F(OperationTest, UseListsFollowSetOperandReplaceAndErase) {
  Value one = constant(1), two = constant(2);
  auto add = builder.create<test::AddOp>(loc, one, one);
  auto second = builder.create<test::AddOp>(loc, one, two);
  // Walks the list and counts, so it sees the entries themselves: an op that uses a value twice
  // counts twice.
  auto countUses = [](Value v) { return std::distance(v.use_begin(), v.use_end()); };
  // Two uses by `add` and one by `second`.
  EXPECT_EQ(countUses(one), 3);
  EXPECT_EQ(countUses(two), 1);
  EXPECT_TRUE(two.hasOneUse());

  // Moves one use: `one` keeps a use in each op, and `two` has the second operand of each.
  add->setOperand(1, two);
  EXPECT_EQ(countUses(one), 2);
  EXPECT_EQ(countUses(two), 2);
  EXPECT_EQ(add->getOpOperand(1).getOperandNumber(), 1u);

  one.replaceAllUsesWith(two);
  EXPECT_TRUE(one.use_empty());
  // The two uses `two` had, plus the two taken over.
  EXPECT_EQ(countUses(two), 4);
  for (OpOperand &use : two.getUses())
    EXPECT_EQ(use.get(), two);

  // Takes back just the uses in `second`. Replacing relinks the visited uses into another list,
  // which the walk has to survive: both operands of `second` are moved, not just the first.
  two.replaceUsesWithIf(one, [&](OpOperand &use) { return use.getOwner() == second.getOperation(); });
  EXPECT_EQ(countUses(one), 2);
  EXPECT_EQ(second->getOperand(0), one);

  // Erasing a user removes its uses.
  second->erase();
  EXPECT_TRUE(one.use_empty());
  EXPECT_EQ(countUses(two), 2);
  add->erase();
  EXPECT_TRUE(two.use_empty());
}

TEST_F(OperationTest, OperandStorageGrowsAndShrinksInPlace) {
  Value a = constant(1), b = constant(2), c = constant(3);
  OperationState state(loc, "test.props");
  state.addOperands({a});
  Operation *op = builder.create(state);
  // An empty range behind the first operand. The op's other operands are outside of it, so `a` has
  // to stay at index 0 through all changes made by the range.
  MutableOperandRange range(op, 1, 0);
  // The operands are now a, b, c, b, and the range has grown along to cover the last three.
  range.append({b, c, b});
  ASSERT_EQ(op->getNumOperands(), 4u);
  EXPECT_EQ(op->getOperand(2), c);
  EXPECT_EQ(std::distance(b.use_begin(), b.use_end()), 2);
  EXPECT_EQ(range.size(), 3u);
  // Positions count from the start of the range, not of the op: this removes b and c at the op's
  // indices 1 and 2 and leaves a, b.
  range.erase(0, 2);
  ASSERT_EQ(op->getNumOperands(), 2u);
  EXPECT_EQ(op->getOperand(1), b);
  EXPECT_TRUE(c.use_empty());
  // Replaces the one operand left in the range by five, which gives a and five times c.
  range.assign(ValueRange{c, c, c, c, c});
  EXPECT_EQ(op->getNumOperands(), 6u);
  EXPECT_EQ(std::distance(c.use_begin(), c.use_end()), 5);
  // The new operands are a view of the op's own, so they have to be read before the storage is
  // rewritten. a and the first c remain.
  op->setOperands(op->getOperands().slice(0, 2));
  EXPECT_EQ(op->getNumOperands(), 2u);
  EXPECT_EQ(op->getOperand(1), c);
  EXPECT_EQ(std::distance(c.use_begin(), c.use_end()), 1);
}

// Results past the first few are stored in a wider form; every view of
// them (numbers, owners, types, ranges and slices, uses, clones) must agree
// on both sides of that boundary.
TEST_F(OperationTest, ResultsOnBothSidesOfTheInlineFormAgree) {
  // Counts on either side of where the form changes, and one well past it.
  for (unsigned count : {1u, 5u, 6u, 7u, 20u}) {
    SCOPED_TRACE("results: " + std::to_string(count));
    tarn::SmallVector<Type, 20> types;
    // Result i gets an integer type of width i + 1, so no two types are alike and a lookup that is
    // off by one is noticed.
    for (unsigned i = 0; i < count; ++i)
      types.push_back(builder.getIntegerType(i + 1));
    OperationState state(loc, "test.many");
    state.addTypes(TypeRange(tarn::ArrayRef<Type>(types)));
    Operation *op = builder.create(state);
    ASSERT_EQ(op->getNumResults(), count);
    for (unsigned i = 0; i < count; ++i) {
      OpResult result = op->getResult(i);
      EXPECT_EQ(result.getResultNumber(), i);
      EXPECT_EQ(result.getOwner(), op);
      EXPECT_EQ(Value(result).getDefiningOp(), op);
      EXPECT_TRUE(tarn::isa<OpResult>(Value(result)));
      EXPECT_FALSE(tarn::isa<BlockArgument>(Value(result)));
      EXPECT_EQ(result.getType(), types[i]);
      EXPECT_EQ(op->getResults()[i], result);
    }
    EXPECT_EQ(op->getResultTypes(), TypeRange(types));
    // Slices starting at each position, so that some begin before the boundary and some after it.
    // The numbers have to stay those in the op, not in the slice.
    for (unsigned start = 0; start < count; ++start) {
      ResultRange tail = op->getResults().slice(start, count - start);
      EXPECT_EQ(tail.front().getResultNumber(), start);
      EXPECT_EQ(tail.getTypes(), TypeRange(types).slice(start, count - start));
      ValueRange values = ValueRange(op->getResults()).drop_front(start);
      EXPECT_EQ(values.back(), Value(op->getResult(count - 1)));
      EXPECT_EQ(TypeRange(values), tail.getTypes());
    }

    // Retyping keeps what the value is.
    OpResult last = op->getResult(count - 1);
    last.setType(builder.getF32Type());
    EXPECT_EQ(last.getResultNumber(), count - 1);
    EXPECT_EQ(last.getOwner(), op);
    EXPECT_EQ(last.getType(), Type(builder.getF32Type()));
    last.setType(types.back());

    // One user per result, then every use moved to another op's results.
    OperationState useState(loc, "test.props");
    useState.addOperands(ValueRange(op->getResults()));
    Operation *user = builder.create(useState);
    // Cloning gives an op in no block with results of its own; inserting it makes it erasable like
    // the others.
    Operation *copy = op->clone();
    builder.insert(copy);
    for (unsigned i = 0; i < count; ++i) {
      EXPECT_EQ(user->getOperand(i), Value(op->getResult(i)));
      EXPECT_EQ(copy->getResult(i).getType(), types[i]);
      EXPECT_EQ(copy->getResult(i).getOwner(), copy);
    }
    // Result i is replaced by result i of the other op, so both must have the same number of
    // results.
    op->replaceAllUsesWith(copy);
    EXPECT_TRUE(op->use_empty());
    for (unsigned i = 0; i < count; ++i)
      EXPECT_EQ(user->getOperand(i), Value(copy->getResult(i)));
    // The user goes first, so that the other two have no uses left when they are erased.
    user->erase();
    op->erase();
    copy->erase();
  }
}

TEST_F(OperationTest, RetypedBlockArgumentsStayArguments) {
  OperationState state(loc, "test.region");
  state.addRegion();
  Operation *op = builder.create(state);
  // createBlock moves the builder into the new block; the guard puts it back when the test ends.
  OpBuilder::InsertionGuard guard(builder);
  // Two arguments, and the second is the one retyped, so its number 1 cannot be mistaken for a
  // default of 0. One location is given per argument.
  Block *entry = builder.createBlock(&op->getRegion(0), {}, {builder.getI32Type(), builder.getI1Type()}, {loc, loc});
  BlockArgument arg = entry->getArgument(1);
  Value(arg).setType(builder.getF32Type());
  EXPECT_TRUE(tarn::isa<BlockArgument>(Value(arg)));
  EXPECT_FALSE(Value(arg).getDefiningOp());
  EXPECT_EQ(arg.getArgNumber(), 1u);
  EXPECT_EQ(arg.getOwner(), entry);
  EXPECT_EQ(arg.getType(), Type(builder.getF32Type()));
}

// Operands of an op made without any grow into heap storage; the parts laid
// out after the operands (properties, regions, successors) stay intact.
TEST_F(OperationTest, OperandsGrowFromNoneWithoutDisturbingTheRest) {
  struct Case {
    const char *name;
    bool withRegion;
    bool withSuccessor;
  };
  const Case cases[] = {{"test.props", false, false}, {"test.region", true, false}, {"test.br", false, true}};
  OperationState holderState(loc, "test.region");
  holderState.addRegion();
  Operation *holder = builder.create(holderState);
  OpBuilder::InsertionGuard guard(builder);
  // Serves both as the place where the tested ops are inserted and as the target of the branch.
  Block *target = builder.createBlock(&holder->getRegion(0));
  builder.setInsertionPointToEnd(target);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Nine separate values, each used once, so that a lost or doubled use can be told for each
    // operand.
    std::vector<Value> values;
    for (int i = 0; i < 9; ++i)
      values.push_back(constant(i));
    OperationState state(loc, c.name);
    if (c.withRegion)
      state.addRegion();
    if (c.withSuccessor)
      state.addSuccessors(target);
    Operation *op = builder.create(state);
    // Not all the op classes used here have properties. "label" serves as a mark that a write past
    // the operands would destroy.
    bool hasProperties = op->getPropertiesStorageSize() != 0;
    if (hasProperties)
      op->setAttr("label", builder.getStringAttr("kept"));
    Block *inner = c.withRegion ? builder.createBlock(&op->getRegion(0)) : nullptr;
    // The inner block, if there is one, has taken the builder with it; the next case's constants
    // have to go into `target` again.
    builder.setInsertionPointToEnd(target);

    ASSERT_EQ(op->getNumOperands(), 0u);
    // Appends one operand at a time and rechecks all earlier ones after each step, since a move to
    // larger storage has to carry the operands and their use lists along.
    for (unsigned i = 0; i < values.size(); ++i) {
      op->insertOperands(i, values[i]);
      ASSERT_EQ(op->getNumOperands(), i + 1);
      for (unsigned j = 0; j <= i; ++j) {
        EXPECT_EQ(op->getOperand(j), values[j]);
        EXPECT_EQ(op->getOpOperand(j).getOperandNumber(), j);
        EXPECT_TRUE(values[j].hasOneUse());
      }
    }
    // Shrink to nothing and grow again, from the front.
    op->eraseOperands(0, op->getNumOperands());
    for (Value value : values)
      EXPECT_TRUE(value.use_empty());
    // Gives 3, 4, 5, and the next insertion at the front shifts them up to 8, 3, 4, 5. The shifted
    // operands have to keep their uses.
    op->insertOperands(0, {values[3], values[4], values[5]});
    op->insertOperands(0, values[8]);
    OperandRange operands = op->getOperands();
    EXPECT_EQ(std::vector<Value>(operands.begin(), operands.end()),
              (std::vector<Value>{values[8], values[3], values[4], values[5]}));
    EXPECT_EQ(values[8].getUses().begin()->getOwner(), op);

    if (hasProperties) {
      EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("kept"));
    }
    if (c.withRegion) {
      EXPECT_EQ(op->getRegion(0).getParentOp(), op);
      EXPECT_EQ(&op->getRegion(0).front(), inner);
      EXPECT_EQ(inner->getParentOp(), op);
    }
    if (c.withSuccessor) {
      EXPECT_EQ(op->getSuccessor(0), target);
      // The branch is in `target` and jumps to `target`, so the block is its own single
      // predecessor.
      EXPECT_EQ(target->getSinglePredecessor(), op->getBlock());
    }
    // Takes the uses and the successor along, so the next case starts with `target` free of
    // predecessors.
    op->erase();
    for (Value value : values)
      EXPECT_TRUE(value.use_empty());
  }
}

// Properties, regions and successors follow the operands in one block; on
// ops with each mix of them every part answers for itself, and erasing the
// op lets go of its successors.
TEST_F(OperationTest, EveryPartOfAnOpKeepsItsPlaceBesideTheOthers) {
  struct Case {
    unsigned numOperands, numRegions, numSuccessors;
  };
  // An op with no parts, one with each kind alone, one with all kinds, and one with a single part
  // of each.
  const Case cases[] = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 3}, {3, 2, 3}, {1, 1, 1}};
  OperationState holderState(loc, "test.region");
  holderState.addRegion();
  Operation *holder = builder.create(holderState);
  OpBuilder::InsertionGuard guard(builder);
  Block *body = builder.createBlock(&holder->getRegion(0));
  // A different target per successor, so that each has a single predecessor and swapped successors
  // are noticed.
  std::vector<Block *> targets;
  for (int i = 0; i < 3; ++i)
    targets.push_back(builder.createBlock(&holder->getRegion(0)));
  builder.setInsertionPointToEnd(body);
  std::vector<Value> values;
  for (int i = 0; i < 3; ++i)
    values.push_back(constant(i));
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.numOperands) + " operands, " + std::to_string(c.numRegions) + " regions, " +
                 std::to_string(c.numSuccessors) + " successors");
    OperationState state(loc, "test.props");
    state.addOperands(tarn::ArrayRef<Value>(values).take_front(c.numOperands));
    // Each case also has two results of different types, which have to stay right however many
    // other parts there are.
    state.addTypes({builder.getI32Type(), builder.getI64Type()});
    for (unsigned i = 0; i < c.numRegions; ++i)
      state.addRegion();
    for (unsigned i = 0; i < c.numSuccessors; ++i)
      state.addSuccessors(targets[i]);
    Operation *op = builder.create(state);
    // Written after creation and read back after the regions got their blocks, so an overlap of
    // the properties with the regions would show.
    op->setAttr("label", builder.getStringAttr("kept"));
    std::vector<Block *> inner;
    for (Region &region : op->getRegions())
      inner.push_back(builder.createBlock(&region));
    // The next case's op has to go into `body` too, which is also the predecessor expected below.
    builder.setInsertionPointToEnd(body);

    EXPECT_EQ(op->getName().getStringRef(), "test.props");
    EXPECT_EQ(op->getLoc(), loc);
    EXPECT_EQ(op->getResultTypes(), TypeRange({builder.getI32Type(), builder.getI64Type()}));
    ASSERT_EQ(op->getNumOperands(), c.numOperands);
    for (unsigned i = 0; i < c.numOperands; ++i)
      EXPECT_EQ(op->getOperand(i), values[i]);
    EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("kept"));
    ASSERT_EQ(op->getNumRegions(), c.numRegions);
    for (unsigned i = 0; i < c.numRegions; ++i) {
      EXPECT_EQ(op->getRegion(i).getParentOp(), op);
      EXPECT_EQ(&op->getRegion(i).front(), inner[i]);
    }
    ASSERT_EQ(op->getNumSuccessors(), c.numSuccessors);
    EXPECT_EQ(op->getSuccessors().size(), c.numSuccessors);
    for (unsigned i = 0; i < c.numSuccessors; ++i) {
      EXPECT_EQ(op->getSuccessor(i), targets[i]);
      EXPECT_EQ(op->getBlockOperands()[i].getOperandNumber(), i);
      EXPECT_EQ(targets[i]->getSinglePredecessor(), body);
    }
    if (c.numSuccessors) {
      // With three successors, the last target now has two edges from this op, and the first has
      // none. The erase below has to drop both.
      op->setSuccessor(targets[2], 0);
      EXPECT_EQ(op->getSuccessor(0), targets[2]);
    }
    op->erase();
    for (Block *target : targets)
      EXPECT_TRUE(target->hasNoPredecessors());
    for (Value value : values)
      EXPECT_TRUE(value.use_empty());
  }
}

#if VEXO_OPERATION_POOL
// An op's block holds its results, the eight-word header, the operand area
// (one word without operands), the properties, the regions and, only when
// there are successors, their count and the successors: consecutive ops of
// one shape lie that far apart in a fresh chunk.
TEST_F(OperationTest, AnOpTakesItsHeaderAndItsPartsAndNothingMore) {
  // No dialect with the prefix "bench" is loaded, and ops of that name are created below.
  context.allowUnregisteredDialects();
  Value a = constant(1), b = constant(2);
  Type i32 = builder.getI32Type();
  OperationState holderState(loc, "test.region");
  holderState.addRegion();
  Operation *holder = builder.create(holderState);
  OpBuilder::InsertionGuard guard(builder);
  Block *body = builder.createBlock(&holder->getRegion(0));
  Block *target = builder.createBlock(&holder->getRegion(0));
  builder.setInsertionPointToEnd(body);
  constexpr size_t kHeader = 64, kResult = sizeof(detail::InlineOpResult), kOperand = sizeof(OpOperand), kWord = 8;
  struct Case {
    const char *name;
    unsigned numResults, numOperands, numRegions, numSuccessors;
    // The distance in bytes expected between two such ops. "bench.none" takes the 64-byte header,
    // one word for the empty operand area and one for the properties, so 80.
    size_t size;
  };
  const Case cases[] = {
      // The unregistered op's properties are one word.
      {"bench.add", 1, 2, 0, 0, kResult + kHeader + 2 * kOperand + kWord},
      {"bench.none", 0, 0, 0, 0, kHeader + kWord + kWord},
      {"bench.br", 0, 1, 0, 2, kHeader + kOperand + kWord + kWord + 2 * sizeof(BlockOperand)},
      {"bench.region", 1, 0, 1, 0, kResult + kHeader + kWord + kWord + sizeof(Region)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Creates the op in no block, and so without going through the builder, which would add
    // nothing to the size anyway.
    auto make = [&] {
      OperationState state(loc, c.name);
      state.addOperands(tarn::ArrayRef<Value>({a, b}).take_front(c.numOperands));
      for (unsigned i = 0; i < c.numResults; ++i)
        state.addTypes(i32);
      for (unsigned i = 0; i < c.numRegions; ++i)
        state.addRegion();
      for (unsigned i = 0; i < c.numSuccessors; ++i)
        state.addSuccessors(target);
      return Operation::create(state);
    };
    Operation *first = make();
    Operation *second = make();
    ASSERT_EQ(first->getPropertiesStorageSize(), kWord);
    // Both pointers are to the op itself, behind its results. As both ops have the same shape, the
    // distance is still one whole block with the results included.
    EXPECT_EQ(size_t(reinterpret_cast<char *>(second) - reinterpret_cast<char *>(first)), c.size);
    // Both ops are alive while the distance is taken; had the first been freed before, the second
    // could have been given the same memory.
    first->destroy();
    second->destroy();
  }
}
#endif

using OperationLimitsDeathTest = OperationTest;

// The one text that refuses more parts than an op holds, for each part.
TEST(OperationLimitsTest, TooManyPartsMessageNamesTheOpThePartAndItsLimit) {
  struct Case {
    Operation::Part part;
    // Chooses between the two wordings: "has more than" for an op being created, "cannot hold more
    // than" for operands added to an existing one.
    bool adding;
    unsigned limit;
    const char *message;
  };
  // 262143 is 2^18 - 1 and 2097151 is 2^21 - 1. The texts are spelled out, so changing a limit
  // means changing them here and in the death tests below.
  const Case cases[] = {
      {Operation::Part::Results, false, Operation::kMaxResults, "operation 't.a' has more than 262143 results"},
      {Operation::Part::Operands, false, Operation::kMaxOperands, "operation 't.a' has more than 2097151 operands"},
      {Operation::Part::Regions, false, Operation::kMaxRegions, "operation 't.a' has more than 262143 regions"},
      {Operation::Part::Operands, true, Operation::kMaxOperands,
       "operation 't.a' cannot hold more than 2097151 operands"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Operation::getMaxParts(c.part), c.limit);
    EXPECT_EQ(Operation::getTooManyPartsMessage("t.a", c.part, c.adding), c.message);
  }
}

// The counts packed in the header have limits, far beyond any real op:
// an op at the limit works, one past it ends the process with a message
// naming the op.
TEST_F(OperationLimitsDeathTest, ResultsUpToTheLimit) {
  std::vector<Type> types(Operation::kMaxResults, builder.getI32Type());
  // The last type differs from the rest, so that reading some other result's type is noticed.
  types.back() = builder.getI64Type();
  OperationState state(loc, "test.props");
  state.addTypes(TypeRange(tarn::ArrayRef<Type>(types)));
  Operation *op = Operation::create(state);
  // The properties lie behind the results and the header; they have to be found with the largest
  // result count too, as do the operand and successor counts checked below.
  op->setAttr("label", builder.getStringAttr("kept"));
  ASSERT_EQ(op->getNumResults(), Operation::kMaxResults);
  OpResult last = op->getResult(Operation::kMaxResults - 1);
  EXPECT_EQ(last.getResultNumber(), Operation::kMaxResults - 1);
  EXPECT_EQ(last.getType(), builder.getI64Type());
  EXPECT_EQ(last.getOwner(), op);
  EXPECT_EQ(op->getNumOperands(), 0u);
  EXPECT_EQ(op->getNumSuccessors(), 0u);
  EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("kept"));
  op->destroy();

  types.push_back(builder.getI32Type());
  OperationState over(loc, "test.props");
  over.addTypes(TypeRange(tarn::ArrayRef<Type>(types)));
  // The statement runs in a child process, which ends with the message; the test itself goes on.
  EXPECT_DEATH((void)Operation::create(over), "operation 'test.props' has more than 262143 results");
}

TEST_F(OperationLimitsDeathTest, OperandsUpToTheLimitAtCreationAndWhenGrown) {
  Value value = constant(7);
  // All the operands are one value, so its use list gets more than two million entries, which
  // destroying the op has to drop again.
  std::vector<Value> values(Operation::kMaxOperands, value);
  OperationState state(loc, "test.props");
  state.addOperands(ValueRange(tarn::ArrayRef<Value>(values)));
  state.addTypes(builder.getI32Type());
  Operation *op = Operation::create(state);
  op->setAttr("label", builder.getStringAttr("kept"));
  ASSERT_EQ(op->getNumOperands(), Operation::kMaxOperands);
  EXPECT_EQ(op->getOperand(Operation::kMaxOperands - 1), value);
  EXPECT_EQ(op->getOpOperand(Operation::kMaxOperands - 1).getOperandNumber(), Operation::kMaxOperands - 1);
  EXPECT_EQ(op->getNumResults(), 1u);
  EXPECT_EQ(op->getResult(0).getOwner(), op);
  EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("kept"));
  // Growing past the limit has its own wording, unlike creation at the end of this test. The op
  // here is untouched, as only the child process dies.
  EXPECT_DEATH(op->insertOperands(0, value), "operation 'test.props' cannot hold more than 2097151 operands");
  // Shrunk and grown back to the limit, within the inline area.
  op->eraseOperands(0, 2);
  // Two removed and two added bring the count back to the limit exactly, which is still allowed.
  op->insertOperands(0, {value, value});
  EXPECT_EQ(op->getNumOperands(), Operation::kMaxOperands);
  EXPECT_EQ(op->getAttr("label"), builder.getStringAttr("kept"));
  op->destroy();
  EXPECT_TRUE(value.use_empty());

  values.push_back(value);
  OperationState over(loc, "test.props");
  over.addOperands(ValueRange(tarn::ArrayRef<Value>(values)));
  EXPECT_DEATH((void)Operation::create(over), "operation 'test.props' has more than 2097151 operands");
}

TEST_F(OperationLimitsDeathTest, RegionsOverTheLimitAtCreationAreNamed) {
  OperationState over(loc, "test.props");
  // The loop includes the limit itself, so the state asks for one region more than an op can have.
  for (unsigned i = 0; i <= Operation::kMaxRegions; ++i)
    over.addRegion();
  EXPECT_DEATH((void)Operation::create(over), "operation 'test.props' has more than 262143 regions");
}

// A multithreaded context serves op memory to several threads at once:
// every op keeps exactly the operands it was made with.
TEST(OperationMemoryTest, OpsMadeAndErasedOnSeveralThreadsAtOnce) {
  VEXOContext context;
  Location loc = UnknownLoc::get(&context);
  Type i32 = IntegerType::get(&context, 32);
  // The body of each thread. It reports through `intact` instead of through test macros, and the
  // results are checked after all threads have been joined.
  auto work = [&](unsigned seed, bool &intact) {
    OperationState rootState(loc, "test.root");
    rootState.addTypes(i32);
    // Each thread has its own root op, so the threads share the context and its op memory but not
    // a use list.
    Operation *root = Operation::create(rootState);
    Value value = root->getResult(0);
    std::vector<Operation *> live;
    for (unsigned round = 0; round < 3000; ++round) {
      OperationState state(loc, "test.chain");
      // Zero to four operands and zero to seven results, in changing combinations, so that blocks
      // of many sizes are asked for. The seed shifts the operand counts between threads.
      state.addOperands(tarn::SmallVector<Value, 4>((round + seed) % 5, value));
      state.addTypes(tarn::SmallVector<Type, 8>(round % 8, i32));
      live.push_back(Operation::create(state));
      // Each third round destroys the op made in the round before: round 2 destroys that of round
      // 1, round 5 that of round 4. Freed memory is thus reused while other ops live, and 2000 of
      // 3000 remain.
      if (round % 3 == 2) {
        live[live.size() - 2]->destroy();
        live.erase(live.end() - 2);
      }
    }
    size_t uses = 0;
    intact = true;
    for (Operation *op : live) {
      uses += op->getNumOperands();
      for (Value operand : op->getOperands())
        intact &= operand == value;
      for (OpResult result : op->getResults())
        intact &= result.getOwner() == op && result.getType() == i32;
    }
    // The value's use list has to be as long as the operand counts of the live ops together; the
    // destroyed ones must have left it.
    intact &= size_t(std::distance(value.use_begin(), value.use_end())) == uses;
    // The users go before the root, whose result they use.
    for (Operation *op : live)
      op->destroy();
    root->destroy();
  };
  constexpr unsigned kThreads = 4;
  bool intact[kThreads] = {};
  std::vector<std::thread> threads;
  // std::thread copies its arguments, so the flag is passed through std::ref. Each thread writes
  // to its own element.
  for (unsigned i = 0; i < kThreads; ++i)
    threads.emplace_back(work, i, std::ref(intact[i]));
  for (std::thread &thread : threads)
    thread.join();
  for (unsigned i = 0; i < kThreads; ++i)
    EXPECT_TRUE(intact[i]) << "thread " << i;
}

TEST_F(OperationTest, SegmentBoundRangesUpdateTheirSizes) {
  Value a = constant(1);
  OperationState state(loc, "test.props");
  state.addOperands({a, a});
  Operation *op = builder.create(state);
  // Two segments of one operand each, matching the two operands above. Here the sizes are kept in
  // an ordinary discardable attribute.
  op->setDiscardableAttr("sizes", builder.getDenseI32ArrayAttr({1, 1}));
  NamedAttribute sizes(builder.getStringAttr("sizes"), op->getDiscardableAttr("sizes"));
  // Covers operand 1 and is bound to segment 1 of "sizes", so a change of its length has to be
  // written to that entry of the attribute.
  MutableOperandRange second(op, 1, 1, {OperandSegment{1, sizes}});
  second.append({a, a});
  // The segment went from one operand to three; the first entry is not affected.
  EXPECT_EQ(op->getDiscardableAttr("sizes"), builder.getDenseI32ArrayAttr({1, 3}));
  second.clear();
  // An emptied segment stays in the list with size 0, so the segments keep their positions.
  EXPECT_EQ(op->getDiscardableAttr("sizes"), builder.getDenseI32ArrayAttr({1, 0}));
  EXPECT_EQ(op->getNumOperands(), 1u);
}

TEST_F(OperationTest, RegionsBlocksAndArguments) {
  OperationState state(loc, "test.region");
  state.addRegion();
  state.addRegion();
  Operation *op = builder.create(state);
  ASSERT_EQ(op->getNumRegions(), 2u);
  // The second of two regions, so that the region number checked below is not simply 0.
  Region &region = op->getRegion(1);
  EXPECT_EQ(region.getParentOp(), op);
  EXPECT_EQ(region.getRegionNumber(), 1u);
  EXPECT_TRUE(region.empty());

  OpBuilder::InsertionGuard guard(builder);
  Block *entry = builder.createBlock(&region, {}, {builder.getI32Type(), builder.getF32Type()}, {loc, loc});
  EXPECT_EQ(builder.getInsertionBlock(), entry);
  EXPECT_TRUE(entry->isEntryBlock());
  EXPECT_EQ(entry->getParentOp(), op);
  ASSERT_EQ(entry->getNumArguments(), 2u);
  BlockArgument arg = entry->getArgument(1);
  EXPECT_EQ(arg.getOwner(), entry);
  EXPECT_EQ(arg.getArgNumber(), 1u);
  EXPECT_EQ(arg.getType(), Type(builder.getF32Type()));
  EXPECT_FALSE(Value(arg).getDefiningOp());
  EXPECT_TRUE(tarn::isa<BlockArgument>(Value(arg)));

  // createBlock left the builder at the end of the new block, so the return becomes its last op
  // and terminator.
  Operation *ret = builder.create<test::ReturnOp>(loc);
  EXPECT_EQ(entry->getTerminator(), ret);
  EXPECT_EQ(ret->getParentOp(), op);
  EXPECT_EQ(ret->getParentRegion(), &region);
  EXPECT_TRUE(op->isProperAncestor(ret));

  // Inserting in front moves the f32 argument from 1 to 2, and erasing moves it back. The handle
  // `arg` follows, since it refers to the argument and not to a position.
  entry->insertArgument(0u, builder.getI1Type(), loc);
  EXPECT_EQ(arg.getArgNumber(), 2u);
  entry->eraseArgument(0);
  EXPECT_EQ(arg.getArgNumber(), 1u);

  // takeBody moves the blocks.
  Region moved;
  // The blocks are the same objects afterwards, as the address of `entry` shows; the source is
  // left empty.
  moved.takeBody(region);
  EXPECT_TRUE(region.empty());
  EXPECT_EQ(&moved.front(), entry);
  // The blocks go back to the op before `moved` goes out of scope, as a region destroys the blocks
  // it holds.
  region.takeBody(moved);
  EXPECT_EQ(&region.front(), entry);
}

TEST_F(OperationTest, SuccessorsKeepBlockUses) {
  OperationState state(loc, "test.region");
  state.addRegion();
  Operation *op = builder.create(state);
  OpBuilder::InsertionGuard guard(builder);
  Block *entry = builder.createBlock(&op->getRegion(0));
  Block *target = builder.createBlock(&op->getRegion(0), {}, {builder.getI32Type()}, {loc});
  Block *other = builder.createBlock(&op->getRegion(0));
  // createBlock left the builder in `other`; the constant and the branch belong in `entry`.
  builder.setInsertionPointToEnd(entry);
  Value c = constant(5);
  OperationState branch(loc, "test.br");
  branch.addOperands({c});
  branch.addSuccessors(target);
  Operation *br = builder.create(branch);
  EXPECT_EQ(br->getSuccessor(0), target);
  // The predecessor is found through the branch's use of the block, so it is there as soon as the
  // op is in `entry`.
  EXPECT_EQ(target->getSinglePredecessor(), entry);
  EXPECT_TRUE(other->hasNoPredecessors());
  ASSERT_EQ(entry->getNumSuccessors(), 1u);
  EXPECT_EQ(entry->getSuccessor(0), target);
  // Moves the block use from one target to the other: the first loses its predecessor in the same
  // step.
  br->setSuccessor(other, 0);
  EXPECT_TRUE(target->hasNoPredecessors());
  EXPECT_EQ(other->getUniquePredecessor(), entry);
  auto branchOp = tarn::cast<BranchOpInterface>(br);
  // The branch passes its one operand on to its successor.
  EXPECT_EQ(branchOp.getSuccessorOperands(0).size(), 1u);
  EXPECT_EQ(branchOp.getSuccessorOperands(0)[0], c);
}

// Erasing an op frees everything nested in it: values from outside lose
// the uses inside, users outside of values inside are left with null
// operands, and branches and arguments between its blocks go with them.
TEST_F(OperationTest, ErasingAnOpFreesItsNestedIRAndTheUsesAcrossIt) {
  Value outer = constant(7);
  OperationState state(loc, "test.region");
  state.addRegion();
  state.addTypes(builder.getI32Type());
  Operation *op = builder.create(state);
  // Declared outside of the scope below, since the value is used later by an op outside the
  // region.
  Value inner;
  {
    OpBuilder::InsertionGuard guard(builder);
    Block *entry = builder.createBlock(&op->getRegion(0));
    Block *later = builder.createBlock(&op->getRegion(0), {}, {builder.getI32Type()}, {loc});
    builder.setInsertionPointToEnd(entry);
    inner = builder.create<test::AddOp>(loc, outer, outer)->getResult(0);
    OperationState nestedState(loc, "test.region");
    nestedState.addRegion();
    Operation *nested = builder.create(nestedState);
    OperationState branch(loc, "test.br");
    branch.addOperands({inner});
    branch.addSuccessors(later);
    builder.create(branch);
    // The nested op uses a value of the outer block and an argument of a
    // later block, whose own op uses the nested result.
    builder.createBlock(&nested->getRegion(0));
    builder.create<test::AddOp>(loc, inner, later->getArgument(0));
    builder.create<test::AddOp>(loc, outer, outer);
    builder.setInsertionPointToEnd(later);
    builder.create<test::AddOp>(loc, later->getArgument(0), inner);
  }
  // A user outside of a value inside (what a rewrite may leave for a while).
  Operation *outside = builder.create<test::AddOp>(loc, inner, op->getResult(0));
  // Two from the addition in the entry block and two from the one in the nested op. The other
  // additions use values from inside.
  EXPECT_EQ(std::distance(outer.use_begin(), outer.use_end()), 4);

  op->erase();
  EXPECT_TRUE(outer.use_empty());
  // Both operands referred to something erased, one to a value inside the op and one to the op's
  // own result. The user itself stays, with null in their place.
  EXPECT_EQ(outside->getOperand(0), Value());
  EXPECT_EQ(outside->getOperand(1), Value());
  EXPECT_EQ(&module.getBody()->back(), outside);
  // With this op gone too, the constant is the last op of the module again, so nothing of the
  // nested IR was left behind.
  outside->erase();
  EXPECT_EQ(&module.getBody()->back(), outer.getDefiningOp());
}

// Destroying a module frees its ops whichever way their uses point: an op
// using the op after it, a value of a later block used in an earlier one, a
// branch back to the first block, uses of values from outside the module
// and an op outside using a value inside. What stays is exactly the uses
// outside: the outside user's operand from inside becomes null.
TEST_F(OperationTest, DestroyingAModuleDropsEveryUseWhicheverWayItPoints) {
  Type i32 = builder.getI32Type();
  Value outer = constant(3);
  Operation *bystander = builder.create<test::AddOp>(loc, outer, outer);
  // A handle on the heap, so that the module can be destroyed at a chosen moment, while the
  // fixture's module lives on.
  auto inner = std::make_unique<OwningOpRef<ModuleOp>>(ModuleOp::create(loc));
  Value late;
  {
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointToEnd((*inner)->getBody());
    OperationState state(loc, "test.region");
    state.addRegion();
    state.addTypes(i32);
    Operation *regionOp = builder.create(state);
    Block *first = builder.createBlock(&regionOp->getRegion(0));
    Block *second = builder.createBlock(&regionOp->getRegion(0), {}, {i32}, {loc});
    builder.setInsertionPointToEnd(first);
    Operation *early = builder.create<test::AddOp>(loc, outer, outer);
    Operation *next = builder.create<test::AddOp>(loc, early->getResult(0), outer);
    // Makes an op use the result of the op that follows it. This can only be done afterwards,
    // because `next` does not exist when `early` is made.
    early->setOperand(1, next->getResult(0));
    OperationState forward(loc, "test.br");
    forward.addOperands({next->getResult(0)});
    forward.addSuccessors(second);
    builder.create(forward);
    builder.setInsertionPointToEnd(second);
    late = builder.create<test::AddOp>(loc, second->getArgument(0), outer)->getResult(0);
    // Now an op of the first block uses a value of the second. Neither operand of `early` is
    // `outer` any longer.
    early->setOperand(0, late);
    OperationState backward(loc, "test.br");
    backward.addSuccessors(first);
    builder.create(backward);
    builder.setInsertionPointAfter(regionOp);
    builder.create<test::AddOp>(loc, regionOp->getResult(0), outer);
  }
  Operation *outsideUser = builder.create<test::AddOp>(loc, late, outer);
  // `bystander` has two of these; `next`, `late`, the addition after the region op and
  // `outsideUser` have one each.
  EXPECT_EQ(std::distance(outer.use_begin(), outer.use_end()), 6);
  // One use inside, by `early`, and one outside.
  EXPECT_EQ(std::distance(late.use_begin(), late.use_end()), 2);

  inner.reset();
  // The three uses inside the module are gone; the two of `bystander` and the one of `outsideUser`
  // remain.
  EXPECT_EQ(std::distance(outer.use_begin(), outer.use_end()), 3);
  for (OpOperand &use : outer.getUses())
    EXPECT_TRUE(use.getOwner() == bystander || use.getOwner() == outsideUser);
  EXPECT_EQ(outsideUser->getOperand(0), Value());
  EXPECT_EQ(outsideUser->getOperand(1), outer);
  outsideUser->erase();
  bystander->erase();
  EXPECT_TRUE(outer.use_empty());
}

// Erasing IR whose regions nest two thousand deep, its innermost block
// holding a chain of ops, drops every use they make of a value outside.
// How its cost grows with the depth is BM_EraseNestedRegions' to measure.
TEST_F(OperationTest, ErasingDeeplyNestedIRDropsEveryUseInside) {
  constexpr unsigned kDepth = 2000, kInnermostOps = 2000;
  Value outer = constant(1);
  Operation *top = nullptr;
  {
    OpBuilder::InsertionGuard guard(builder);
    for (unsigned level = 0; level < kDepth; ++level) {
      OperationState state(loc, "test.region");
      state.addRegion();
      Operation *op = builder.create(state);
      if (!top)
        top = op;
      // Moves the builder into the new block, so the next level's op is created inside this one.
      builder.createBlock(&op->getRegion(0));
      builder.create<test::AddOp>(loc, outer, outer);
    }
    Value last = outer;
    // Each op uses the result of the one before and `outer`. Together with the two uses per level,
    // `outer` has 6001 uses: 4000 from the levels and 2001 from this chain, whose first op uses it
    // twice.
    for (unsigned i = 0; i < kInnermostOps; ++i)
      last = builder.create<test::AddOp>(loc, last, outer)->getResult(0);
  }
  EXPECT_FALSE(outer.use_empty());
  top->erase();
  EXPECT_TRUE(outer.use_empty());
  // Erasing the outermost op took everything below it along, and the module ends with the constant
  // again.
  EXPECT_EQ(&module.getBody()->back(), outer.getDefiningOp());
}

TEST_F(OperationTest, BuilderInsertionPoints) {
  Value first = constant(1);
  Operation *firstOp = first.getDefiningOp();
  Value last = constant(3);
  // New ops go before the given op, so the value 2 made last ends up between the other two.
  builder.setInsertionPoint(last.getDefiningOp());
  Value middle = constant(2);
  Block *body = module.getBody();
  std::vector<Operation *> order;
  for (Operation &op : *body)
    order.push_back(&op);
  EXPECT_EQ(order, (std::vector<Operation *>{firstOp, middle.getDefiningOp(), last.getDefiningOp()}));
  // The order asked for is that in the block, not that of creation: the middle op was made after
  // the last one.
  EXPECT_TRUE(firstOp->isBeforeInBlock(middle.getDefiningOp()));
  EXPECT_FALSE(last.getDefiningOp()->isBeforeInBlock(middle.getDefiningOp()));

  builder.setInsertionPointAfter(firstOp);
  Value afterFirst = constant(4);
  EXPECT_EQ(firstOp->getNextNode(), afterFirst.getDefiningOp());

  // Stands after the op just made. The guard below has to return the builder to this place even
  // though an op was inserted elsewhere in the meantime.
  OpBuilder::InsertPoint saved = builder.saveInsertionPoint();
  {
    OpBuilder::InsertionGuard guard(builder);
    builder.setInsertionPointToStart(body);
    Operation *atStart = constant(0).getDefiningOp();
    EXPECT_EQ(atStart, &body->front());
  }
  EXPECT_EQ(builder.getInsertionPoint(), saved.getPoint());

  // With no insertion point, ops are made but not inserted; restoring "none"
  // leaves none.
  builder.clearInsertionPoint();
  OpBuilder::InsertPoint none = builder.saveInsertionPoint();
  EXPECT_FALSE(none.isSet());
  Operation *loose = constant(9).getDefiningOp();
  EXPECT_FALSE(loose->getBlock());
  // No block owns this op, so the module's end does not free it.
  loose->destroy();
  // Gives the builder a point first, so that restoring "none" has something to clear.
  builder.setInsertionPointToEnd(body);
  builder.restoreInsertionPoint(none);
  EXPECT_FALSE(builder.getInsertionBlock());

  // The listener hears of each insertion.
  struct Recorder : OpBuilder::Listener {
    std::vector<Operation *> ops;
    std::vector<Block *> blocks;
    void notifyOperationInserted(Operation *op, Block *, Block::iterator) override { ops.push_back(op); }
    void notifyBlockInserted(Block *block, Region *, Region::iterator) override { blocks.push_back(block); }
  } recorder;
  OpBuilder listening(&context, &recorder);
  listening.setInsertionPointToEnd(body);
  Operation *heard = listening.create<test::ConstantOp>(loc, builder.getI32IntegerAttr(1));
  // The ops made earlier through the fixture's builder are not in the list: a listener belongs to
  // one builder.
  EXPECT_EQ(recorder.ops, std::vector<Operation *>{heard});
}

TEST_F(OperationTest, PoisonIsAPureConstantFoldingToItsValue) {
  auto poison = ub::PoisonOp::create(builder, loc, builder.getI32Type());
  ASSERT_TRUE(poison);
  EXPECT_TRUE(tarn::isa<ub::PoisonAttr>(Attribute(poison.getValue())));
  EXPECT_TRUE(poison->hasTrait<OpTrait::ConstantLike>());
  EXPECT_TRUE(isPure(poison));
  // The attribute carries no type of its own; the type is that of the op's result.
  EXPECT_FALSE(tarn::isa<TypedAttr>(Attribute(poison.getValue())));
  tarn::SmallVector<OpFoldResult, 1> folded;
  // Calls the fold hook through the op's name, with no constant operands since the op has none. It
  // has to give an attribute and not a value.
  ASSERT_TRUE(tarn::succeeded(poison->getName().foldHook(poison, {}, folded)));
  EXPECT_EQ(folded[0].get<Attribute>(), Attribute(poison.getValue()));
}

TEST_F(OperationTest, CloneMapsOperandsRegionsAndBlocks) {
  OperationState state(loc, "test.region");
  state.addRegion();
  Operation *op = builder.create(state);
  {
    OpBuilder::InsertionGuard guard(builder);
    Block *entry = builder.createBlock(&op->getRegion(0), {}, {builder.getI32Type()}, {loc});
    Block *exit = builder.createBlock(&op->getRegion(0), {}, {builder.getI32Type()}, {loc});
    builder.setInsertionPointToEnd(entry);
    OperationState branch(loc, "test.br");
    branch.addOperands({entry->getArgument(0)});
    // The branch comes before the block it jumps to, so cloning has to map the blocks before it
    // copies the ops in them.
    branch.addSuccessors(exit);
    builder.create(branch);
    builder.setInsertionPointToEnd(exit);
    Value sum = builder.create<test::AddOp>(loc, exit->getArgument(0), exit->getArgument(0))->getResult(0);
    OperationState ret(loc, "test.return");
    ret.addOperands({sum});
    builder.create(ret);
  }
  // Filled by the clone; afterwards it leads from each cloned block argument to its copy, as the
  // last check shows.
  IRMapping mapper;
  Operation *copy = op->clone(mapper);
  ASSERT_EQ(copy->getRegion(0).size(), 2u);
  Block &newEntry = copy->getRegion(0).front();
  Block &newExit = copy->getRegion(0).back();
  // The copy must branch to its own second block and use its own argument. A reference not mapped
  // would still lead into the original op.
  EXPECT_EQ(newEntry.back().getSuccessor(0), &newExit);
  EXPECT_EQ(newEntry.back().getOperand(0), Value(newEntry.getArgument(0)));
  Operation &newAdd = newExit.front();
  EXPECT_EQ(newAdd.getOperand(0), Value(newExit.getArgument(0)));
  EXPECT_EQ(newExit.back().getOperand(0), newAdd.getResult(0));
  EXPECT_EQ(mapper.lookup(Value(op->getRegion(0).front().getArgument(0))), Value(newEntry.getArgument(0)));
  // The clone was not inserted anywhere, so nothing else destroys it.
  copy->destroy();
}

TEST_F(OperationTest, WalkOrdersAndInterrupts) {
  OperationState state(loc, "test.region");
  state.addRegion();
  Operation *outer = builder.create(state);
  {
    OpBuilder::InsertionGuard guard(builder);
    builder.createBlock(&outer->getRegion(0));
    constant(1);
    builder.create<test::ReturnOp>(loc);
  }
  std::vector<std::string> pre, post;
  module->walk<WalkOrder::PreOrder>([&](Operation *op) { pre.push_back(op->getName().getStringRef().str()); });
  // Without an order given, a walk is post-order: nested ops come before the op around them, which
  // is what lets a callback erase the op it is given.
  module->walk([&](Operation *op) { post.push_back(op->getName().getStringRef().str()); });
  EXPECT_EQ(pre, (std::vector<std::string>{"builtin.module", "test.region", "test.constant", "test.return"}));
  EXPECT_EQ(post, (std::vector<std::string>{"test.constant", "test.return", "test.region", "builtin.module"}));
  int seen = 0;
  // The parameter type filters: the callback runs for constants alone and the other ops are passed
  // over. The result tells the caller that the walk ended early.
  WalkResult result = module->walk([&](test::ConstantOp) {
    ++seen;
    return WalkResult::interrupt();
  });
  EXPECT_TRUE(result.wasInterrupted());
  EXPECT_EQ(seen, 1);
}

} // namespace

namespace {
// The owning handle of a top-level op: the op is gone (its uses with it)
// when the handle dies or takes another op, and stays after release().
TEST_F(OperationTest, OwningHandlesEraseTheirOpUnlessReleased) {
  Value used = constant(1);
  // An op in no block, which a handle may own. Its use of `used` shows from outside whether the op
  // is still there.
  auto makeUser = [&] {
    OperationState state(loc, "test.use");
    state.addOperands(used);
    return Operation::create(state);
  };
  {
    OwningOpRef<Operation *> handle(makeUser());
    EXPECT_FALSE(used.use_empty());
  }
  EXPECT_TRUE(used.use_empty());

  OwningOpRef<Operation *> first(makeUser());
  // Moving hands the op over and leaves the source empty, so a single handle erases it.
  OwningOpRef<Operation *> moved(std::move(first));
  EXPECT_FALSE(first);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->getName().getStringRef(), "test.use");
  // The op held so far is erased when the new one is taken in: one use is left, not two.
  moved = OwningOpRef<Operation *>(makeUser());
  EXPECT_TRUE(used.hasOneUse());
  // From here on the op is the test's to erase. The reset below finds the handle empty and leaves
  // the op alone.
  Operation *released = moved.release();
  EXPECT_FALSE(moved);
  moved.reset();
  EXPECT_TRUE(used.hasOneUse());
  released->erase();
  EXPECT_TRUE(used.use_empty());

  OwningOpRef<ModuleOp> typed(ModuleOp::create(loc, "m"));
  EXPECT_EQ(typed->getName(), std::optional<tarn::StringRef>("m"));
  EXPECT_EQ((*typed).getOperation(), typed.get().getOperation());
}

// The handle's own misuse is refused by its type where it can be: no copy,
// no conversion that would make a second owner, and giving it back the op
// it holds changes nothing.
TEST_F(OperationTest, OwningHandlesAdoptOnlyWhenAskedAndKeepTheOpTheyAreGivenBack) {
  static_assert(!std::is_copy_constructible_v<OwningOpRef<ModuleOp>>);
  static_assert(!std::is_copy_assignable_v<OwningOpRef<ModuleOp>>);
  // The handle can be built from an op but not converted to silently, so taking ownership is
  // visible where it happens. The last line confirms that the explicit form works.
  static_assert(!std::is_convertible_v<ModuleOp, OwningOpRef<ModuleOp>>);
  static_assert(!std::is_convertible_v<Operation *, OwningOpRef<Operation *>>);
  static_assert(std::is_constructible_v<OwningOpRef<ModuleOp>, ModuleOp>);

  Value used = constant(1);
  OperationState state(loc, "test.use");
  state.addOperands(used);
  OwningOpRef<Operation *> handle(Operation::create(state));
  // Erasing the old op before storing the new one would leave the handle with a freed op here, as
  // they are the same.
  handle.reset(handle.get());
  EXPECT_TRUE(used.hasOneUse());
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->getName().getStringRef(), "test.use");
  handle.reset();
  EXPECT_TRUE(used.use_empty());
}

using OwningOpRefDeathTest = OperationTest;

// An op in a block belongs to the block: a handle would erase it twice.
TEST_F(OwningOpRefDeathTest, AnOpInABlockIsRefused) {
  Operation *inBlock = constant(1).getDefiningOp();
  EXPECT_DEATH(OwningOpRef<Operation *> handle(inBlock),
               "OwningOpRef given the operation 'test.constant', which is in a block: the block owns it");
}

// Debug builds keep account of the ops that handles own: erasing one behind
// its handle, handing it to a second handle, and destroying its context
// first end the process with a message instead of freeing memory twice.
TEST_F(OwningOpRefDeathTest, DebugBuildsCatchOwnedOpsErasedOrOutlivingTheirContext) {
#ifdef NDEBUG
  GTEST_SKIP() << "the ownership checks are made by debug builds only";
#else
  // Called inside the death statements, so those ops are made in the child process and the test's
  // own process has none to free.
  auto makeOp = [&] { return Operation::create(OperationState(loc, "test.use")); };
  // The expected text is a regular expression, hence the escaped parentheses after "release".
  EXPECT_DEATH(
      {
        OwningOpRef<Operation *> handle(makeOp());
        handle->erase();
      },
      "erasing the operation 'test.use', which an OwningOpRef owns: release\\(\\) it from the handle first");
  EXPECT_DEATH(
      {
        OwningOpRef<Operation *> first(makeOp());
        OwningOpRef<Operation *> second(first.get());
      },
      "OwningOpRef given the operation 'test.use', which another OwningOpRef owns already");
  EXPECT_DEATH(
      {
        auto shortLived = std::make_unique<VEXOContext>();
        OwningOpRef<ModuleOp> module(ModuleOp::create(UnknownLoc::get(shortLived.get())));
        shortLived.reset();
      },
      "VEXOContext destroyed while OwningOpRef handles own 1 of its operations: operations must die before "
      "their context");

  // Given up, moved or dropped, an op is no longer accounted for.
  OwningOpRef<Operation *> moved(makeOp());
  OwningOpRef<Operation *> target(std::move(moved));
  Operation *released = target.release();
  released->erase();
  {
    auto shortLived = std::make_unique<VEXOContext>();
    OwningOpRef<ModuleOp> module(ModuleOp::create(UnknownLoc::get(shortLived.get())));
    // The handle is emptied while its context is alive; the context then dies with no owned op on
    // its account.
    module.reset();
  }
#endif
}

// Parsing into an owned module: the module that the text is, or a new one,
// located at the source, around the top-level ops; null on failure.
TEST(ParseToModuleTest, GivesTheModuleOfTheTextOrOneAroundItsOps) {
  VEXOContext context;
  context.loadDialect<test::TestDialect>();
  CapturingDiagnosticHandler diagnostics(&context);
  ParserConfig config(&context);

  OwningOpRef<ModuleOp> named =
      parseSourceString("module @m {\n  %0 = \"test.constant\"() <{value = 1 : i32}> : () -> i32\n}", config,
                        "named.vexo");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->getName(), std::optional<tarn::StringRef>("m"));
  EXPECT_EQ(named->getBody()->getOperations().size(), 1u);
  // The parsed module is a top-level op in no block, as the handle requires.
  EXPECT_EQ(named->getOperation()->getBlock(), nullptr);

  // Two top-level ops cannot be one result, so a new module is made around them. Its location is
  // the source name with line and column 0.
  OwningOpRef<ModuleOp> wrapped = parseSourceString("module {\n}\nmodule {\n}", config, "two.vexo");
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(wrapped->getBody()->getOperations().size(), 2u);
  EXPECT_EQ(wrapped->getLoc(), Location(FileLineColLoc::get(&context, "two.vexo", 0, 0)));
  std::string text;
  tarn::raw_string_ostream os(text);
  wrapped->print(os);
  os.flush();
  EXPECT_EQ(text, "module {\n  module {\n  }\n  module {\n  }\n}\n");

  // The missing closing brace makes the parse fail; the handle is empty and the reason is reported
  // once.
  EXPECT_FALSE(parseSourceString("module {", config, "bad.vexo"));
  EXPECT_EQ(diagnostics.getMessages().size(), 1u);
}
} // namespace
