// The generated operation pattern on the qyt test dialect: orders, group
// positions, builders and create, invariant verification, adaptors,
// property members, bytecode at versions 5 and 6, declarative syntax and
// availability.
#include "TestDialect.h"

#include "support/PropertyTape.h"

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/Bytecode/BytecodeWriter.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/BytecodeOpInterface.h"
#include "vexo/Parser/Parser.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::qytest;

namespace {

// Fixture for tests that build operations by hand. The builder inserts at the end of the body of
// `module`, and operands come from value(), which adds block arguments to that same body. Tests
// can therefore leave finished or deliberately broken operations behind: they are verified one by
// one through verifyErrors, the enclosing module is not verified here, and the destructor erases
// everything together.
class QytDialect : public ::testing::Test {
protected:
  // The dialect has to be loaded before a test creates one of its operations by class, since an
  // operation whose name is not registered gives a null handle (see
  // CreateGivesNullForAnotherClass).
  QytDialect() : builder(&context), loc(UnknownLoc::get(&context)) {
    context.loadDialect<QytTestDialect>();
    module = ModuleOp::create(loc);
    builder.setInsertionPointToEnd(module.getBody());
    i1 = builder.getIntegerType(1);
    i32 = builder.getI32Type();
    i64 = builder.getI64Type();
    f32 = builder.getF32Type();
  }
  // The destructor body runs before the members are destroyed, so the operations go while the
  // context that holds their types and attributes is still alive.
  ~QytDialect() override { module->erase(); }

  // A fresh value of `type`: an argument of the module's body.
  Value value(Type type) { return module.getBody()->addArgument(type, loc); }

  // The messages that verifying `op` reports.
  std::vector<std::string> verifyErrors(Operation *op) {
    // The handler collects diagnostics for the length of this call. The check below ties the two
    // results together: a verifier that fails without a message, or reports something and still
    // succeeds, fails the calling test even if the returned list looks right.
    CapturingDiagnosticHandler handler(&context);
    bool failed = tarn::failed(vexo::verify(op));
    std::vector<std::string> messages = handler.getMessages();
    EXPECT_EQ(failed, !messages.empty());
    return messages;
  }

  // Runs `fn` and returns what it reported. Unlike verifyErrors it does not look at success or
  // failure, so callers put that expectation inside the lambda. `fn` is a non-owning reference,
  // which is enough because it is called before this returns.
  std::vector<std::string> capture(tarn::function_ref<void()> fn) {
    CapturingDiagnosticHandler handler(&context);
    fn();
    return handler.getMessages();
  }

  FlatSymbolRefAttr symbol(tarn::StringRef name) { return FlatSymbolRefAttr::get(&context, name); }
  ModeAttr mode(Mode value) { return ModeAttr::get(&context, value); }
  FlagsAttr flags(Flags value) { return FlagsAttr::get(&context, value); }
  StringAttr name(tarn::StringRef text) { return StringAttr::get(&context, text); }
  DenseI32ArrayAttr sizes(tarn::ArrayRef<int32_t> entries) { return DenseI32ArrayAttr::get(&context, entries); }

  // Must stay the first member: `builder` and `loc` are initialized from its address, and members
  // are initialized in declaration order and destroyed in the reverse one.
  VEXOContext context;
  OpBuilder builder;
  Location loc;
  ModuleOp module;
  Type i1, i32, i64, f32;
};

using Strings = std::vector<std::string>;
using Values = tarn::SmallVector<Value, 4>;

// Destroys the operations of `block`, uses first.
void clearBlock(Block &block) {
  // Operands and successors are unlinked first, so no operation is destroyed while another of the
  // block still uses its result. That matters for blocks whose operations refer to each other, and
  // makes the order in which clear() destroys them irrelevant.
  block.dropAllReferences();
  block.getOperations().clear();
}

//===----------------------------------------------------------------------===//
// Orders
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, AttributeNameTablesFollowNameOrder) {
  // Copies the names into std::string, so that tables compare by text and a failure prints both
  // lists.
  auto table = [](tarn::ArrayRef<tarn::StringRef> names) { return Strings(names.begin(), names.end()); };
  EXPECT_EQ(table(AddressOfOp::getAttributeNames()), Strings({"variable"}));
  // Declared sym_name, model, flags.
  EXPECT_EQ(table(ModuleLikeOp::getAttributeNames()), Strings({"flags", "model", "sym_name"}));
  // Name order covers the declared attributes; the segment sizes come after them. Sorted purely by
  // name, "operandSegmentSizes" would stand before "weights".
  EXPECT_EQ(table(CondBranchOp::getAttributeNames()), Strings({"weights", "operandSegmentSizes"}));
  EXPECT_EQ(table(CallLikeOp::getAttributeNames()), Strings({"callee", "count", "function_type", "label"}));
  // One variadic group needs no stored sizes, as its length follows from the operand count, so
  // this operation has no inherent attribute at all.
  EXPECT_TRUE(AccessOp::getAttributeNames().empty());
  // The registered names are interned in the same order and reached by position.
  std::optional<RegisteredOperationName> registered = RegisteredOperationName::lookup("qytest.module", &context);
  // The tests below this line dereference the lookup, and "model" is then found as the middle one
  // of three names.
  ASSERT_TRUE(registered);
  ASSERT_EQ(registered->getAttributeNames().size(), 3u);
  EXPECT_EQ(ModuleLikeOp::getModelAttrName(*registered).getValue(), "model");
  EXPECT_EQ(CondBranchOp::getOperandSegmentSizesAttrName(
                *RegisteredOperationName::lookup("qytest.cond_br", &context))
                .getValue(),
            "operandSegmentSizes");
}

// The fields are filled in declaration order (sym_name, model, flags), so a conversion that
// followed the declaration would show up as a different key list. Both the dictionary and the
// appended list have to start with flags.
TEST_F(QytDialect, PropertiesConvertInNameOrder) {
  ModuleLikeOp::Properties prop;
  prop.sym_name = name("m");
  prop.model = mode(Mode::Device);
  prop.flags = flags(Flags::Acquire);
  auto dict = tarn::cast<DictionaryAttr>(ModuleLikeOp::getPropertiesAsAttr(&context, prop));
  Strings keys;
  for (const NamedAttribute &entry : dict.getValue())
    keys.push_back(entry.getName().getValue().str());
  EXPECT_EQ(keys, Strings({"flags", "model", "sym_name"}));
  NamedAttrList list;
  ModuleLikeOp::populateInherentAttrs(&context, prop, list);
  keys.clear();
  for (const NamedAttribute &entry : list)
    keys.push_back(entry.getName().getValue().str());
  EXPECT_EQ(keys, Strings({"flags", "model", "sym_name"}));
}

// Listing the inherent attributes for a context whose dialect is not
// loaded names them by their text, in the order a loaded dialect's
// registration names them, and loads nothing.
TEST_F(QytDialect, InherentAttributesAreListedWhereTheDialectIsNotLoaded) {
  // Checks the listing in the context `where`. The expected attributes are built in that same
  // context because attributes are uniqued per context: equal ones from another context would not
  // compare equal.
  auto listed = [](VEXOContext *where) {
    CondBranchOp::Properties prop;
    prop.weights = ArrayAttr::get(where, {IntegerAttr::get(IntegerType::get(where, 32), 3)});
    prop.operandSegmentSizes = {1, 2, 0};
    NamedAttrList list;
    CondBranchOp::populateInherentAttrs(where, prop, list);
    std::vector<NamedAttribute> expected = {
        NamedAttribute(StringAttr::get(where, "weights"), prop.weights),
        NamedAttribute(StringAttr::get(where, "operandSegmentSizes"), DenseI32ArrayAttr::get(where, {1, 2, 0}))};
    EXPECT_EQ(std::vector<NamedAttribute>(list.begin(), list.end()), expected);
  };
  VEXOContext bare;
  listed(&bare);
  // Checked right after the listing, before the explicit load further down, so a listing that
  // loaded the dialect as a side effect would be caught here.
  EXPECT_EQ(bare.getLoadedDialect("qytest"), nullptr);
  listed(&context);
  // Loaded afterwards, the dialect registers the op and its names as ever.
  bare.loadDialect<QytTestDialect>();
  std::optional<RegisteredOperationName> registered = RegisteredOperationName::lookup("qytest.cond_br", &bare);
  ASSERT_TRUE(registered);
  EXPECT_EQ(CondBranchOp::getWeightsAttrName(*registered).getValue(), "weights");
  // The same context once more, now with registered names: the result has to be the one it gave
  // before the load.
  listed(&bare);
}

//===----------------------------------------------------------------------===//
// Builders, create and group positions
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, TypedAndValueFormBuildersFillProperties) {
  AddressOfOp byHandle = AddressOfOp::create(builder, loc, i32, symbol("x"));
  AddressOfOp byValue = AddressOfOp::create(builder, loc, i64, tarn::StringRef("y"));
  AddressOfOp byRange = AddressOfOp::create(builder, loc, TypeRange({f32}), tarn::StringRef("z"));
  // This form gets neither a result type nor a symbol. The build itself supplies i32 and turns the
  // string into the symbol reference, as the checks of byHand below show.
  AddressOfOp byHand = AddressOfOp::create(builder, loc, name("w"));
  // Carries the location, so create takes no location argument; the check of getLoc() below shows
  // that the operation still received `loc`.
  ImplicitLocOpBuilder implicit(loc, builder);
  AddressOfOp byImplicit = AddressOfOp::create(implicit, i32, symbol("v"));
  ASSERT_TRUE(byHandle && byValue && byRange && byHand && byImplicit);
  EXPECT_EQ(byHandle.getVariable(), "x");
  EXPECT_EQ(byValue.getVariable(), "y");
  EXPECT_EQ(byValue.getPointer().getType(), i64);
  EXPECT_EQ(byRange.getPointer().getType(), f32);
  EXPECT_EQ(byHand.getVariable(), "w");
  EXPECT_EQ(byHand.getPointer().getType(), i32);
  EXPECT_EQ(byImplicit.getVariable(), "v");
  EXPECT_EQ(byImplicit->getLoc(), loc);
  for (Operation *op : {byHandle.getOperation(), byValue.getOperation(), byHand.getOperation()})
    EXPECT_TRUE(verifyErrors(op).empty());
}

TEST_F(QytDialect, CreateGivesNullForAnotherClass) {
  // Without the dialect the name is not registered: the created operation is
  // not of the class.
  VEXOContext bare;
  // Without this the context would refuse an operation of a dialect it does not know, and the test
  // would not get as far as the class check.
  bare.allowUnregisteredDialects();
  OpBuilder other(&bare);
  // A block of its own, because the fixture's module belongs to another context.
  Block holder;
  other.setInsertionPointToEnd(&holder);
  BareOp op = BareOp::create(other, UnknownLoc::get(&bare));
  EXPECT_FALSE(op);
  // The null handle does not mean that nothing was made: the operation is in the block under its
  // plain name, and it has to be destroyed through the block since no handle leads to it.
  ASSERT_FALSE(holder.empty());
  EXPECT_EQ(holder.front().getName().getStringRef(), "qytest.bare");
  clearBlock(holder);
}

// Whether OpT has the generated generic build, and the typed build of an
// operation with one variadic operand group and one successor.
template <typename OpT>
constexpr bool kHasGenericBuild = requires(OpBuilder &builder, OperationState &state) {
  // Result types, operands and attributes, in that order. A call that does not compile makes the
  // requires expression false instead of stopping the build, so a missing overload can be tested
  // like a value.
  OpT::build(builder, state, TypeRange(), ValueRange(), tarn::ArrayRef<NamedAttribute>());
};
// The overload that a single variadic operand group and one successor would give: operands first,
// then the destination. The listed builder of JumpOp takes them the other way round, so it does
// not satisfy this probe.
template <typename OpT>
constexpr bool kHasTypedJumpBuild = requires(OpBuilder &builder, OperationState &state, Block *dest) {
  OpT::build(builder, state, ValueRange(), dest);
};

TEST_F(QytDialect, OperationWithoutDefaultBuildersHasOnlyItsListedOne) {
  EXPECT_FALSE(kHasGenericBuild<JumpOp>);
  EXPECT_FALSE(kHasTypedJumpBuild<JumpOp>);
  // The control case: it shows that the generic probe can be met. Without it, the false result for
  // JumpOp could come from a probe that no class satisfies.
  EXPECT_TRUE(kHasGenericBuild<YieldLikeOp>);

  // Added to the module's region, which owns the block from then on; it is freed with the module,
  // and the test must not delete it.
  Block *target = new Block();
  module.getBody()->getParent()->push_back(target);
  Value a = value(i32), b = value(i1);
  JumpOp withArgs = JumpOp::create(builder, loc, target, ValueRange({a, b}));
  ImplicitLocOpBuilder implicit(loc, builder);
  // The listed builder's operand argument has a default: left out, the jump passes no values.
  JumpOp bare = JumpOp::create(implicit, target);
  ASSERT_TRUE(withArgs && bare);
  EXPECT_EQ(withArgs.getDest(), target);
  EXPECT_EQ(Values(withArgs.getDestArgs().begin(), withArgs.getDestArgs().end()), (Values{a, b}));
  EXPECT_EQ(bare.getDest(), target);
  EXPECT_TRUE(bare.getDestArgs().empty());
  EXPECT_EQ(bare->getNumResults(), 0u);
}

TEST_F(QytDialect, GenericBuildConvertsAttributesIntoProperties) {
  // The generic build sorts the attributes by name. "variable" is inherent to the operation and
  // moves into its property, while the dialect-prefixed "qytest.extra" is kept as a discardable
  // attribute.
  NamedAttribute attrs[] = {builder.getNamedAttr("variable", symbol("g")),
                            builder.getNamedAttr("qytest.extra", builder.getUnitAttr())};
  AddressOfOp op = AddressOfOp::create(builder, loc, TypeRange({i32}), ValueRange(), attrs);
  EXPECT_EQ(op.getVariable(), "g");
  EXPECT_TRUE(op->getDiscardableAttr("qytest.extra"));
  // Only discardable attributes: the conversion ignores them and succeeds.
  NamedAttribute discardable[] = {builder.getNamedAttr("qytest.note", builder.getUnitAttr())};
  // Building does not verify: the operation is created without its required variable, and the
  // missing attribute would be reported by its verification.
  AddressOfOp bare = AddressOfOp::create(builder, loc, TypeRange({i32}), ValueRange(), discardable);
  EXPECT_FALSE(bare.getVariableAttr());
}

TEST_F(QytDialect, GenericBuildWithPropertiesUsesThem) {
  CondBranchOp::Properties prop;
  // Sizes for the condition, the true arguments and the false arguments. Their sum, 1 + 1 + 0, has
  // to equal the two operands passed below, since the getters cut the operand list by these
  // numbers.
  prop.operandSegmentSizes = {1, 1, 0};
  Block *target = new Block();
  module.getBody()->getParent()->push_back(target);
  Values values = {value(i1), value(i32)};
  OperationState state(loc, CondBranchOp::getOperationName());
  CondBranchOp::build(builder, state, TypeRange(), values, prop);
  // The generic build takes types, operands and properties but no successors, so both are added by
  // hand before the operation is created. The same block may serve for both.
  state.addSuccessors(target);
  state.addSuccessors(target);
  auto op = tarn::cast<CondBranchOp>(builder.create(state));
  EXPECT_EQ(op.getTrueArgs().size(), 1u);
  EXPECT_TRUE(op.getFalseArgs().empty());
}

TEST_F(QytDialect, GenericBuildOfWrongKindIsFatal) {
  // The right name with the wrong kind of attribute: a string where the property holds a flat
  // symbol reference. A build returns nothing through which it could report this, so it ends the
  // process. EXPECT_DEATH runs the statement in a child process, which leaves this fixture as it
  // was.
  NamedAttribute attrs[] = {builder.getNamedAttr("variable", name("not a symbol"))};
  EXPECT_DEATH(AddressOfOp::create(builder, loc, TypeRange({i32}), ValueRange(), attrs), "Property conversion failed.");
}

TEST_F(QytDialect, InferringBuildsInferOrFail) {
  Value a = value(i32), b = value(i64);
  // The operands differ on purpose: with i32 and i64 the result shows which operand the rule
  // reads. The operands of this operation should agree, but that is for the verifier, which does
  // not run here.
  AddOp add = AddOp::create(builder, loc, a, b);
  EXPECT_EQ(add.getResult().getType(), i64); // the type of operand 1
  AddOp generic = AddOp::create(builder, loc, ValueRange({a, a}));
  EXPECT_EQ(generic.getResult().getType(), i32);
  EqualOp equal = EqualOp::create(builder, loc, a, a);
  EXPECT_EQ(equal.getResult().getType(), i1);
  // The rule reads operand 1, so zero operands and one operand both leave it without a type. The
  // second call reaches the same failure through the overload that takes ready properties.
  EXPECT_DEATH(AddOp::create(builder, loc, ValueRange()), "Failed to infer result type\\(s\\).");
  EXPECT_DEATH(AddOp::create(builder, loc, ValueRange({a}), AddOp::Properties()), "Failed to infer result type\\(s\\).");
}

// The rules the definitions pick by name: the type of an operand (with the
// list emptied first for "qytest.min"), i1 in an operand's shape, and an
// operand's element type.
TEST_F(QytDialect, NamedInferenceRules) {
  Type v4 = VectorType::get({4}, i32);
  Value scalar = value(i32), vector = value(v4), wide = value(i64);
  EXPECT_EQ(CompareOp::create(builder, loc, scalar, scalar).getResult().getType(), i1);
  EXPECT_EQ(CompareOp::create(builder, loc, vector, vector).getResult().getType(), VectorType::get({4}, i1));
  EXPECT_EQ(ElementOp::create(builder, loc, vector).getResult().getType(), i32);
  EXPECT_EQ(ElementOp::create(builder, loc, scalar).getResult().getType(), i32);
  EXPECT_EQ(MinOp::create(builder, loc, scalar, wide).getResult().getType(), i64);

  // Calls the static inference functions directly, without creating an operation, so failures can
  // be seen as results instead of ending the process as they do in a build.
  const struct {
    const char *name;
    tarn::LogicalResult (*infer)(VEXOContext *, std::optional<Location>, ValueRange, DictionaryAttr, PropertyRef,
                                 RegionRange, tarn::SmallVectorImpl<Type> &);
    Values operands;
    bool succeeds;
    // What the one remaining entry of the result list has to be afterwards. On failure, f32 means
    // that the old entry was left in place, and a null type means that the list was emptied before
    // it was sized again.
    Type entry;
  } cases[] = {
      {"operand type, resized", &AddOp::inferReturnTypes, {scalar}, false, f32},
      {"operand type, reset", &MinOp::inferReturnTypes, {scalar}, false, Type()},
      {"operand type, reset, enough operands", &MinOp::inferReturnTypes, {scalar, wide}, true, i64},
      {"bool of the shape without operands", &CompareOp::inferReturnTypes, {}, false, f32},
      {"element without operands", &ElementOp::inferReturnTypes, {}, false, f32},
      {"fixed without operands", &EqualOp::inferReturnTypes, {}, true, i1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with two entries of a type that none of the rules infers here. The list must come
    // back with one entry, also after a failure: AddOp with one operand shortens {f32, f32} to
    // {f32}, while MinOp leaves one null type.
    tarn::SmallVector<Type, 2> inferred{f32, f32};
    tarn::LogicalResult result = c.infer(&context, std::nullopt, ValueRange(c.operands), DictionaryAttr(),
                                         PropertyRef(), RegionRange(), inferred);
    EXPECT_EQ(tarn::succeeded(result), c.succeeds);
    ASSERT_EQ(inferred.size(), 1u);
    EXPECT_EQ(inferred[0], c.entry);
  }
}

// The verifier holds a result to its named rule: the generated quick test
// accepts exactly the results the rule infers, and anything else gets the
// inference's own message.
TEST_F(QytDialect, ResultsAreVerifiedAgainstTheNamedRules) {
  Type v4 = VectorType::get({4}, i32);
  // Rows with an empty `errors` are valid operations. The others break the result rule alone, with
  // operands that pass their own checks, so the expected message is the single one reported.
  const struct {
    const char *name;
    bool (*matches)(Operation *);
    Values operands;
    Type result;
    Strings errors;
  } cases[] = {
      {"qytest.compare", &CompareOp::resultTypesMatchInference, {value(i32), value(i32)}, i1, {}},
      {"qytest.compare", &CompareOp::resultTypesMatchInference, {value(v4), value(v4)}, VectorType::get({4}, i1), {}},
      {"qytest.compare", &CompareOp::resultTypesMatchInference, {value(v4), value(v4)}, i1,
       {"'qytest.compare' op inferred type(s) 'vector<4xi1>' are incompatible with return type(s) of operation 'i1'"}},
      {"qytest.min", &MinOp::resultTypesMatchInference, {value(i64), value(i64)}, i64, {}},
      {"qytest.min", &MinOp::resultTypesMatchInference, {value(i32), value(i32)}, i64,
       {"'qytest.min' op inferred type(s) 'i32' are incompatible with return type(s) of operation 'i64'"}},
      {"qytest.element", &ElementOp::resultTypesMatchInference, {value(v4)}, i32, {}},
      {"qytest.element", &ElementOp::resultTypesMatchInference, {value(i64)}, i64, {}},
      {"qytest.element", &ElementOp::resultTypesMatchInference, {value(v4)}, v4,
       {"'qytest.element' op inferred type(s) 'i32' are incompatible with return type(s) of operation 'vector<4xi32>'"}},
      {"qytest.equal", &EqualOp::resultTypesMatchInference, {value(i32), value(i32)}, i1, {}},
      {"qytest.equal", &EqualOp::resultTypesMatchInference, {value(i32), value(i32)}, i32,
       {"'qytest.equal' op inferred type(s) 'i1' are incompatible with return type(s) of operation 'i32'"}},
  };
  for (const auto &c : cases) {
    // The operation name repeats between rows, so the trace adds the number of expected messages
    // to tell a valid row from a broken one.
    SCOPED_TRACE(std::string(c.name) + " -> " + std::to_string(c.errors.size()));
    // Created from the name and explicit types instead of through a builder, as the inferring
    // builders would not give a result type that contradicts the rule.
    OperationState state(loc, c.name);
    state.addOperands(c.operands);
    state.addTypes(c.result);
    Operation *op = builder.create(state);
    // The quick test and the full verification have to agree on each row. If the quick test
    // accepted too much, a wrong result type could pass unreported; if it accepted too little,
    // valid operations would lose the shortcut.
    EXPECT_EQ(c.matches(op), c.errors.empty());
    EXPECT_EQ(verifyErrors(op), c.errors);
    op->erase();
  }
}

// One shared verifier and one shared builder serve both operations of the
// family; the verifier runs after the generated invariants.
TEST_F(QytDialect, SharedMembersServeTheWholeFamily) {
  Value a = value(i32), b = value(i64);
  // The shared builder takes one value and uses it for both operands, so `a` gives {a, a} and the
  // inferred result is i32.
  MinOp built = MinOp::create(builder, loc, a);
  EXPECT_EQ(Values(built->getOperands()), (Values{a, a}));
  EXPECT_EQ(built.getResult().getType(), i32);
  EXPECT_EQ(verifyErrors(built), Strings{});
  // Inference takes operand 1, so the result is i64 and agrees with the named rule. What is left
  // for the shared verifier to refuse is the difference between the operands.
  EXPECT_EQ(verifyErrors(MinOp::create(builder, loc, a, b)), Strings{"'qytest.min' op operands differ: 'i32' and 'i64'"});
  EXPECT_EQ(verifyErrors(CompareOp::create(builder, loc, i1, a, b)),
            Strings{"'qytest.compare' op operands differ: 'i32' and 'i64'"});
  // The generated invariant check comes first.
  Value f = value(f32);
  // Operand 0 is f32 and operand 1 is i32, so this breaks the operand constraint and would also
  // fail the shared verifier. Exactly one message shows that the verifier was not reached.
  Strings invariant = verifyErrors(CompareOp::create(builder, loc, i1, f, a));
  ASSERT_EQ(invariant.size(), 1u);
  // rfind with start position 0 succeeds at 0 or not at all, which makes it a prefix test; the
  // wording of the type constraint is left open.
  EXPECT_EQ(invariant[0].rfind("'qytest.compare' op operand #0 must be ", 0), 0u) << invariant[0];
}

TEST_F(QytDialect, OperandGroupPositions) {
  Value base = value(i32);
  AccessOp bare = AccessOp::create(builder, loc, i32, base, ValueRange());
  // The pair is the start and the length of a group within the operand list. The fixed base is (0,
  // 1); an empty variadic group still has a start, one past the base, with length 0.
  EXPECT_EQ(bare.getQYTOperandIndexAndLength(0), std::make_pair(0u, 1u));
  EXPECT_EQ(bare.getQYTOperandIndexAndLength(1), std::make_pair(1u, 0u));
  Values indices = {value(i32), value(i64), value(i32)};
  AccessOp three = AccessOp::create(builder, loc, i32, base, indices);
  // One variadic group takes what the fixed operands leave: four operands less the base gives (1,
  // 3). The adaptor has to compute the same from its own copy of the operand range.
  EXPECT_EQ(three.getQYTOperandIndexAndLength(1), std::make_pair(1u, 3u));
  EXPECT_EQ(three.getIndices().size(), 3u);
  EXPECT_EQ(three.getIndices()[1], indices[1]);
  EXPECT_EQ(AccessOpAdaptor(three).getQYTOperandIndexAndLength(1), std::make_pair(1u, 3u));

  Value count = value(i32);
  ReduceOp clustered = ReduceOp::create(builder, loc, mode(Mode::Device), flags(Flags::None), base, count);
  EXPECT_EQ(clustered.getClusterSize(), count);
  EXPECT_EQ(clustered.getQYTOperandIndexAndLength(1), std::make_pair(1u, 1u));
  // A null value stands for an absent optional operand: nothing is appended, so the group has
  // length 0 and its getter returns a null value.
  ReduceOp plain = ReduceOp::create(builder, loc, mode(Mode::Device), flags(Flags::None), base, Value());
  EXPECT_FALSE(plain.getClusterSize());
  EXPECT_EQ(plain.getQYTOperandIndexAndLength(1), std::make_pair(1u, 0u));
}

TEST_F(QytDialect, SegmentedGroupsAndTheirMutableRanges) {
  Block *dest = new Block();
  module.getBody()->getParent()->push_back(dest);
  Value cond = value(i1);
  Values t = {value(i32), value(i32)};
  Values f = {value(f32)};
  CondBranchOp op = CondBranchOp::create(builder, loc, cond, ArrayAttr(), t, f, dest, dest);
  // One condition, two true arguments, one false argument. With two variadic groups the operand
  // count alone cannot tell where one ends, so positions are sums of these sizes: group 2 starts
  // at 1 + 2 = 3.
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 2, 1}));
  EXPECT_EQ(op.getQYTOperandIndexAndLength(2), std::make_pair(3u, 1u));
  EXPECT_EQ(op.getFalseArgs()[0], f[0]);
  // Growing a range updates the segment sizes.
  op.getTrueArgsMutable().append(ValueRange({value(i64)}));
  // The value is inserted at the end of the middle group, which moves the false argument from
  // operand 3 to operand 4. The getter still finds it because the stored size grew from 2 to 3;
  // without that update it would return the new value instead.
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 3, 1}));
  EXPECT_EQ(op.getFalseArgs()[0], f[0]);
  op.getFalseArgsMutable().clear();
  EXPECT_EQ(op.getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 3, 0}));
  // Emptying the last group removes its operand and sets its size to 0 in one step, so operands
  // and sizes agree again at 1 + 3 + 0 = 4 and the operation verifies.
  EXPECT_EQ(op->getNumOperands(), 4u);
  EXPECT_TRUE(verifyErrors(op).empty());
}

TEST_F(QytDialect, ResultGroupPositions) {
  // The optional result follows the same scheme as optional operands: its length is the number of
  // results created, and the getter gives a null value when there is none.
  CallLikeOp none = CallLikeOp::create(builder, loc, TypeRange(), symbol("f"), IntegerAttr(), ValueRange(),
                                       name("l"), TypeAttr());
  EXPECT_EQ(none.getQYTResultIndexAndLength(0), std::make_pair(0u, 0u));
  EXPECT_FALSE(none.getResult());
  CallLikeOp one = CallLikeOp::create(builder, loc, TypeRange({i32}), symbol("f"), IntegerAttr(), ValueRange(),
                                      name("l"), TypeAttr());
  EXPECT_EQ(one.getQYTResultIndexAndLength(0), std::make_pair(0u, 1u));
  EXPECT_EQ(one.getResult().getType(), i32);
}

//===----------------------------------------------------------------------===//
// Getters and setters
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, ValueFormsAndOptionalSetters) {
  OperationState state(loc, ModuleLikeOp::getOperationName());
  ModuleLikeOp::build(builder, state, StringAttr(), mode(Mode::Workgroup), FlagsAttr());
  // The body has no block yet, which verification would refuse. This test just reads and writes
  // attributes, so it leaves it that way.
  auto op = tarn::cast<ModuleLikeOp>(builder.create(state));
  EXPECT_FALSE(op.getSymName());
  EXPECT_FALSE(op.getFlags());
  EXPECT_EQ(op.getModel(), Mode::Workgroup);
  // The value setters take the plain string or enum and wrap it in the attribute that the property
  // stores, as getModelAttr() shows for the enum below.
  op.setSymName(tarn::StringRef("named"));
  ASSERT_TRUE(op.getSymName());
  EXPECT_EQ(*op.getSymName(), "named");
  op.setModel(Mode::Subgroup);
  EXPECT_EQ(op.getModelAttr(), mode(Mode::Subgroup));
  op.setFlags(Flags::Acquire | Flags::Volatile);
  EXPECT_EQ(op.getFlags(), Flags::Acquire | Flags::Volatile);
  // An empty optional clears the attribute: gone from the inherent attributes.
  op.setSymName(std::nullopt);
  EXPECT_FALSE(op.getSymName());
  EXPECT_FALSE(op.getSymNameAttr());
  EXPECT_FALSE(op->getAttrDictionary().get("sym_name"));
  EXPECT_TRUE(op->getAttrDictionary().get("model"));
  // The adaptor reads the same value forms.
  ModuleLikeOpAdaptor adaptor(op);
  EXPECT_EQ(adaptor.getModel(), Mode::Subgroup);
  EXPECT_FALSE(adaptor.getSymName());
}

//===----------------------------------------------------------------------===//
// Invariant verification
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, MissingAttributeIsReportedFirst) {
  // Assembled by hand so that one required attribute can be left out: scope is set and flags is
  // not. The f32 operand and result are faults as well, so the single message proves that
  // attributes are checked before types.
  OperationState state(loc, ReduceOp::getOperationName());
  state.addOperands({value(f32)}); // also of a wrong type
  state.addTypes({f32});
  state.getOrAddProperties<ReduceOp::Properties>().scope = mode(Mode::Device);
  Operation *op = builder.create(state);
  EXPECT_EQ(verifyErrors(op), Strings({"'qytest.reduce' op requires attribute 'flags'"}));
}

TEST_F(QytDialect, InvariantChecksRunInOrderAndStopAtTheFirst) {
  // A case holds a function instead of an operation, so its operation is created when its turn
  // comes and not while the table is built.
  struct Case {
    const char *what;
    std::function<Operation *()> make;
    std::string message;
  };
  Value i32Value = value(i32), f32Value = value(f32);
  // Builds a reduce with freely chosen types, including ones that the constraints refuse. A null
  // `cluster` adds no operand, which leaves the optional group empty.
  auto reduce = [&](Attribute scope, Value operand, Value cluster, Type result) {
    OperationState state(loc, ReduceOp::getOperationName());
    auto &prop = state.getOrAddProperties<ReduceOp::Properties>();
    prop.scope = tarn::dyn_cast_or_null<ModeAttr>(scope);
    prop.flags = flags(Flags::None);
    state.addOperands(operand);
    if (cluster)
      state.addOperands(cluster);
    state.addTypes(result);
    return builder.create(state);
  };
  // The order shows in the first case, whose operand and result are both f32: the operand is the
  // one reported. The two predicate cases use types that pass the single constraints, so what
  // fails there is the relation between them.
  std::vector<Case> cases = {
      {"operand before result", [&] { return reduce(mode(Mode::Device), f32Value, Value(), f32); },
       "'qytest.reduce' op operand #0 must be 8/16/32/64-bit integer, but got 'f32'"},
      {"optional operand", [&] { return reduce(mode(Mode::Device), i32Value, f32Value, i32); },
       "'qytest.reduce' op operand #1 must be Int32, but got 'f32'"},
      {"result", [&] { return reduce(mode(Mode::Device), i32Value, Value(), f32); },
       "'qytest.reduce' op result #0 must be 8/16/32/64-bit integer, but got 'f32'"},
      {"predicate", [&] { return AddOp::create(builder, loc, i32, i32Value, value(i64)).getOperation(); },
       "'qytest.add' op failed to verify that all of {lhs, rhs, result} have same type"},
      {"transform predicate",
       [&] { return ExtractOp::create(builder, loc, i64, value(VectorType::get({4}, i32))).getOperation(); },
       "'qytest.extract' op failed to verify that result type to be the element type of the vector"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The refused operations stay in the module until the fixture erases it; that module is not
    // verified as a whole, so one case cannot disturb the next.
    EXPECT_EQ(verifyErrors(c.make()), Strings({c.message}));
  }
}

TEST_F(QytDialect, OptionalGroupHoldingTwoValues) {
  // Three operands leave two for the optional cluster-size group.
  OperationState state(loc, ReduceOp::getOperationName());
  auto &prop = state.getOrAddProperties<ReduceOp::Properties>();
  prop.scope = mode(Mode::Device);
  prop.flags = flags(Flags::None);
  // The first operand is the fixed value, so the optional group starts at 1 and gets the remaining
  // 3 - 1 = 2.
  state.addOperands({value(i32), value(i32), value(i32)});
  state.addTypes({i32});
  auto op = tarn::cast<ReduceOp>(builder.create(state));
  CapturingDiagnosticHandler handler(&context);
  // Calls the generated check directly instead of going through verify(), so the captured message
  // is known to come from this check.
  EXPECT_TRUE(tarn::failed(op.verifyInvariantsImpl()));
  EXPECT_EQ(handler.getMessages(),
            Strings({"'qytest.reduce' op operand group starting at #1 requires 0 or 1 element, but found 2"}));
}

TEST_F(QytDialect, AttributeCheckerAndRegionConstraint) {
  OperationState state(loc, ModuleLikeOp::getOperationName());
  ModuleLikeOp::build(builder, state, StringAttr(), mode(Mode::Device), FlagsAttr());
  auto op = tarn::cast<ModuleLikeOp>(builder.create(state));
  // The body has no block.
  EXPECT_EQ(verifyErrors(op),
            Strings({"'qytest.module' op region #0 ('body') failed to verify constraint: region with 1 blocks"}));
  // The region takes ownership of the block. One block is what the constraint asks for, so the
  // same operation now verifies.
  op.getBody().push_back(new Block());
  EXPECT_TRUE(verifyErrors(op).empty());
  // A wrong kind set through the generic interface is caught by the checker.
  op->setInherentAttr(StringAttr::get(&context, "sym_name"), symbol("notAString"));
  EXPECT_FALSE(op.getSymNameAttr()); // the storage-kind test refuses it
  // The count has the right type, a 32-bit integer, and fails on its value alone: 0 is not
  // positive. The wrong type for the same attribute is covered by the adaptor test.
  CallLikeOp call = CallLikeOp::create(builder, loc, TypeRange(), symbol("f"), builder.getI32IntegerAttr(0),
                                       ValueRange(), name("l"), TypeAttr());
  EXPECT_EQ(verifyErrors(call),
            Strings({"'qytest.call' op attribute 'count' failed to satisfy constraint: 32-bit signless integer "
                     "attribute whose value is positive"}));
}

TEST_F(QytDialect, VerifyInvariantsRunsTheHandWrittenVerifier) {
  CallLikeOp call = CallLikeOp::create(builder, loc, TypeRange(), symbol("f"), IntegerAttr(), ValueRange(),
                                       name(""), TypeAttr());
  CapturingDiagnosticHandler handler(&context);
  // verifyInvariantsImpl holds the generated checks, which this call passes because each required
  // attribute is present and of the right kind. verifyInvariants adds the hand-written verifier,
  // so the one message has to come from there.
  EXPECT_TRUE(tarn::succeeded(call.verifyInvariantsImpl()));
  EXPECT_TRUE(tarn::failed(call.verifyInvariants()));
  EXPECT_EQ(handler.getMessages(), Strings({"'qytest.call' op requires a non-empty label"}));
}

//===----------------------------------------------------------------------===//
// Adaptors
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, AdaptorVerifyReportsWithTheOperationName) {
  // An adaptor has no operation to take a location from, so verify gets one from the caller, and
  // the operation name in the message has to come from the adaptor's class.
  Location at = FileLineColLoc::get(&context, "adaptor.vexo", 3, 7);
  auto messages = capture([&] {
    AddressOfOpAdaptor adaptor{ValueRange(), DictionaryAttr(), AddressOfOp::Properties()};
    EXPECT_TRUE(tarn::failed(adaptor.verify(at)));
  });
  EXPECT_EQ(messages, Strings({"'qytest.addressof' op requires attribute 'variable'"}));

  CallLikeOp::Properties prop;
  prop.callee = symbol("f");
  prop.label = name("l");
  // The value 3 is positive, but the type is i64. The constraint joins width and sign in one text,
  // so this gives the same message as a non-positive 32-bit count.
  prop.count = builder.getIntegerAttr(i64, 3);
  messages = capture([&] { EXPECT_TRUE(tarn::failed(CallLikeOpAdaptor(ValueRange(), DictionaryAttr(), prop).verify(at))); });
  EXPECT_EQ(messages, Strings({"'qytest.call' op attribute 'count' failed to satisfy constraint: 32-bit signless "
                               "integer attribute whose value is positive"}));
  // The count is corrected first, as the check stops at the first fault and would otherwise report
  // it again instead of reaching function_type.
  prop.count = builder.getI32IntegerAttr(3);
  prop.function_type = TypeAttr::get(i32);
  messages = capture([&] { EXPECT_TRUE(tarn::failed(CallLikeOpAdaptor(ValueRange(), DictionaryAttr(), prop).verify(at))); });
  EXPECT_EQ(messages,
            Strings({"'qytest.call' op attribute 'function_type' failed to satisfy constraint: type attribute of "
                     "function type"}));
  // No required attribute and no narrower constraint: always success.
  EXPECT_TRUE(tarn::succeeded(AccessOpAdaptor(ValueRange(), DictionaryAttr()).verify(at)));
}

//===----------------------------------------------------------------------===//
// Property members
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, SetPropertiesFromAttr) {
  // Conversions get a function instead of a diagnostic, so that none is started unless there is
  // something to report. The null emitter further down is the form for callers that want just the
  // result.
  auto emitter = [&]() { return vexo::emitError(loc); };
  AddressOfOp::Properties prop;
  // An empty dictionary succeeds and leaves the attribute null.
  EXPECT_TRUE(tarn::succeeded(AddressOfOp::setPropertiesFromAttr(prop, DictionaryAttr::get(&context), emitter)));
  EXPECT_FALSE(prop.variable);
  EmptyProperties empty;
  // The kind of the whole attribute is tested before its entries, so even an operation without
  // properties refuses something that is not a dictionary.
  Strings messages = capture([&] {
    EXPECT_TRUE(tarn::failed(AddressOfOp::setPropertiesFromAttr(prop, name("x"), emitter)));
    EXPECT_TRUE(tarn::failed(AccessOp::setPropertiesFromAttr(empty, name("x"), emitter)));
  });
  EXPECT_EQ(messages, Strings({"expected DictionaryAttr to set properties", "expected DictionaryAttr to set properties"}));
  // A symbol reference with a nested reference is no flat reference.
  Attribute nested = SymbolRefAttr::get(&context, "outer", {symbol("inner")});
  DictionaryAttr dict = DictionaryAttr::get(&context, {builder.getNamedAttr("variable", nested)});
  messages = capture([&] { EXPECT_TRUE(tarn::failed(AddressOfOp::setPropertiesFromAttr(prop, dict, emitter))); });
  EXPECT_EQ(messages, Strings({"Invalid attribute `variable` in property conversion: @outer::@inner"}));
  // Without an emitter the conversion fails silently.
  messages = capture([&] { EXPECT_TRUE(tarn::failed(AddressOfOp::setPropertiesFromAttr(prop, dict, nullptr))); });
  EXPECT_TRUE(messages.empty());
  // Any dictionary is fine for empty properties.
  EXPECT_TRUE(tarn::succeeded(AccessOp::setPropertiesFromAttr(empty, dict, emitter)));
}

TEST_F(QytDialect, SegmentSizesFromADictionary) {
  auto emitter = [&]() { return vexo::emitError(loc); };
  CondBranchOp::Properties prop;
  // The older spelling with underscores is still read into the same property: {1, 0, 2} fills all
  // three groups.
  DictionaryAttr legacy = DictionaryAttr::get(&context, {builder.getNamedAttr("operand_segment_sizes", sizes({1, 0, 2}))});
  EXPECT_TRUE(tarn::succeeded(CondBranchOp::setPropertiesFromAttr(prop, legacy, emitter)));
  EXPECT_EQ(prop.operandSegmentSizes, (std::array<int32_t, 3>{1, 0, 2}));
  // Two entries for three groups. This conversion refuses a short array, unlike the version 5
  // bytecode reader, which fills the rest with zeros.
  DictionaryAttr wrong = DictionaryAttr::get(&context, {builder.getNamedAttr("operandSegmentSizes", sizes({1, 0}))});
  Strings messages = capture([&] { EXPECT_TRUE(tarn::failed(CondBranchOp::setPropertiesFromAttr(prop, wrong, emitter))); });
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("for `operandSegmentSizes`: ", 0), 0u) << messages[0];
  // Absent: success, entries unchanged.
  EXPECT_TRUE(tarn::succeeded(CondBranchOp::setPropertiesFromAttr(prop, DictionaryAttr::get(&context), emitter)));
  EXPECT_EQ(prop.operandSegmentSizes, (std::array<int32_t, 3>{1, 0, 2}));
}

TEST_F(QytDialect, PropertiesAsAttrHashAndEquality) {
  AddressOfOp::Properties empty;
  // With nothing set, the result is a null attribute and not an empty dictionary, so callers have
  // to test it before casting.
  EXPECT_FALSE(AddressOfOp::getPropertiesAsAttr(&context, empty));
  CondBranchOp::Properties branch;
  auto dict = tarn::cast<DictionaryAttr>(CondBranchOp::getPropertiesAsAttr(&context, branch));
  // Segment sizes are not optional: even zeros are written, so this operation gives a dictionary
  // where AddressOfOp gave null. The unset weights are left out of it.
  EXPECT_EQ(dict.get("operandSegmentSizes"), sizes({0, 0, 0}));
  EXPECT_FALSE(dict.get("weights"));

  CondBranchOp::Properties a, b;
  a.operandSegmentSizes = b.operandSegmentSizes = {1, 2, 3};
  a.weights = b.weights = builder.getI32ArrayAttr({1, 2});
  EXPECT_TRUE(a == b);
  EXPECT_EQ(CondBranchOp::computePropertiesHash(a), CondBranchOp::computePropertiesHash(b));
  // Changes the last size only, so a comparison or hash that stopped before the end of the array
  // would be noticed.
  b.operandSegmentSizes[2] = 4;
  EXPECT_FALSE(a == b);
  // Unequal values may share a hash in general. For this pair a difference is expected, which
  // shows that the segment sizes take part in the hash.
  EXPECT_NE(CondBranchOp::computePropertiesHash(a), CondBranchOp::computePropertiesHash(b));
  EXPECT_EQ(AccessOp::computePropertiesHash(EmptyProperties()), AddOp::computePropertiesHash(EmptyProperties()));
}

TEST_F(QytDialect, InherentAttributesByName) {
  CondBranchOp::Properties prop;
  prop.operandSegmentSizes = {1, 2, 3};
  // The lookup has three outcomes: no value for a name that the operation does not have, a null
  // attribute for an inherent name that is not set, and otherwise the attribute. Callers must not
  // treat the first two alike.
  EXPECT_FALSE(CondBranchOp::getInherentAttr(&context, prop, "other").has_value());
  std::optional<Attribute> weights = CondBranchOp::getInherentAttr(&context, prop, "weights");
  ASSERT_TRUE(weights.has_value());
  EXPECT_FALSE(*weights);
  EXPECT_EQ(CondBranchOp::getInherentAttr(&context, prop, "operand_segment_sizes"), Attribute(sizes({1, 2, 3})));
  // Two entries for three groups change nothing; three are taken.
  CondBranchOp::setInherentAttr(prop, "operand_segment_sizes", sizes({5, 6}));
  EXPECT_EQ(prop.operandSegmentSizes, (std::array<int32_t, 3>{1, 2, 3}));
  CondBranchOp::setInherentAttr(prop, "operandSegmentSizes", sizes({4, 5, 6}));
  EXPECT_EQ(prop.operandSegmentSizes, (std::array<int32_t, 3>{4, 5, 6}));

  AddressOfOp::Properties addr;
  addr.variable = symbol("v");
  // A wrong kind does not leave the old value: the symbol "v" set above is gone and the property
  // is null. Segment sizes behave differently, as an array of the wrong length leaves them
  // unchanged.
  AddressOfOp::setInherentAttr(addr, "variable", name("a string"));
  EXPECT_FALSE(addr.variable);
  AddressOfOp::setInherentAttr(addr, "variable", symbol("w"));
  EXPECT_EQ(addr.variable, symbol("w"));
  EXPECT_FALSE(AccessOp::getInherentAttr(&context, EmptyProperties(), "variable").has_value());
}

TEST_F(QytDialect, VerifyInherentAttrsChecksWhatTheListHolds) {
  OperationName opName = *RegisteredOperationName::lookup("qytest.call", &context);
  // The check adds just the constraint text, so the operation prefix has to come from the emitter.
  auto emitter = [&]() { return vexo::emitError(loc) << "'qytest.call' op "; };
  NamedAttrList list;
  EXPECT_TRUE(tarn::succeeded(CallLikeOp::verifyInherentAttrs(opName, list, emitter))); // absent is fine
  // Both entries are of the wrong kind, and label is appended first. The single message about
  // callee shows that the check follows its own order, not the list's, and ends at the first
  // fault.
  list.append("label", symbol("notAString"));
  list.append("callee", name("notASymbol"));
  Strings messages = capture([&] { EXPECT_TRUE(tarn::failed(CallLikeOp::verifyInherentAttrs(opName, list, emitter))); });
  // Name order: callee before label.
  EXPECT_EQ(messages, Strings({"'qytest.call' op attribute 'callee' failed to satisfy constraint: flat symbol "
                               "reference attribute"}));
}

TEST_F(QytDialect, SetPropertiesFromParsedAttr) {
  auto emitter = [&]() { return vexo::emitError(loc); };
  CallLikeOp::Properties prop;
  // Converts entries that have to be refused and returns the messages. This conversion, for
  // properties written out in text, is strict: a missing required entry or an unknown key fails,
  // where setPropertiesFromAttr accepts an empty dictionary and ignores attributes it does not
  // know.
  auto convert = [&](std::vector<NamedAttribute> entries) {
    return capture([&] {
      EXPECT_TRUE(tarn::failed(CallLikeOp::setPropertiesFromParsedAttr(prop, DictionaryAttr::get(&context, entries), emitter)));
    });
  };
  // Declaration order: callee, count, label, function_type.
  EXPECT_EQ(convert({builder.getNamedAttr("label", name("l"))}),
            Strings({"expected key entry for callee in DictionaryAttr to set Properties."}));
  // Count is declared between callee and label but is optional, so its absence is passed over and
  // label is the first entry found missing.
  EXPECT_EQ(convert({builder.getNamedAttr("callee", symbol("f"))}),
            Strings({"expected key entry for label in DictionaryAttr to set Properties."}));
  EXPECT_EQ(convert({builder.getNamedAttr("callee", symbol("f")), builder.getNamedAttr("label", name("l")),
                     builder.getNamedAttr("extra", builder.getUnitAttr())}),
            Strings({"unknown key 'extra' when parsing properties dictionary"}));
  EXPECT_EQ(convert({builder.getNamedAttr("callee", name("f")), builder.getNamedAttr("label", name("l"))}),
            Strings({"Invalid attribute `callee` in property conversion: \"f\""}));
  // An operation without segments has no such key, so the name gets no special treatment and is
  // reported like any other unknown one.
  EXPECT_EQ(convert({builder.getNamedAttr("callee", symbol("f")), builder.getNamedAttr("label", name("l")),
                     builder.getNamedAttr("operandSegmentSizes", sizes({1}))}),
            Strings({"unknown key 'operandSegmentSizes' when parsing properties dictionary"}));
  DictionaryAttr good = DictionaryAttr::get(
      &context, {builder.getNamedAttr("callee", symbol("f")), builder.getNamedAttr("label", name("l"))});
  EXPECT_TRUE(tarn::succeeded(CallLikeOp::setPropertiesFromParsedAttr(prop, good, emitter)));
  EXPECT_EQ(prop.callee, symbol("f"));
  EXPECT_FALSE(prop.count);
  // Empty properties: an empty dictionary succeeds, any entry fails.
  EmptyProperties empty;
  EXPECT_TRUE(tarn::succeeded(BareOp::setPropertiesFromParsedAttr(empty, DictionaryAttr::get(&context), emitter)));
  // The dictionary that was just accepted for CallLikeOp is refused here at its first key, since
  // an operation without properties knows none.
  Strings messages = capture([&] {
    EXPECT_TRUE(tarn::failed(BareOp::setPropertiesFromParsedAttr(empty, good, emitter)));
    EXPECT_TRUE(tarn::failed(BareOp::setPropertiesFromParsedAttr(empty, name("x"), emitter)));
  });
  EXPECT_EQ(messages, Strings({"unknown key 'callee' when parsing properties dictionary",
                               "expected DictionaryAttr to set properties"}));
}

//===----------------------------------------------------------------------===//
// Bytecode of properties
//===----------------------------------------------------------------------===//

// An in-memory stand-in for the bytecode stream: what a writer writes, in
// order, for a reader to read back.
using vexo::test::RecordingWriter;
using vexo::test::TapeEntry;
using vexo::test::TapeReader;

TEST_F(QytDialect, PropertiesWriteInNameOrderAndReadBackAtBothVersions) {
  Block *dest = new Block();
  module.getBody()->getParent()->push_back(dest);
  Values t = {value(i32), value(i32)};
  CondBranchOp branch =
      CondBranchOp::create(builder, loc, value(i1), builder.getI32ArrayAttr({3, 4}), t, ValueRange(), dest, dest);
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    // A new tape for each version, as the tape records everything written to it and the sizes
    // checked below are those of one encoding.
    RecordingWriter writer(version);
    branch.writeProperties(writer);
    ASSERT_FALSE(writer.tape.empty());
    EXPECT_EQ(writer.tape[0].kind, TapeEntry::Optional); // weights
    if (version == 5) {
      // Version 5 stores the sizes as an ordinary attribute: one entry for the weights and one for
      // {1, 2, 0}. Version 6 writes them as plain integers, so the number of entries depends on
      // the values and is not checked.
      ASSERT_EQ(writer.tape.size(), 2u); // one dense array attribute
      EXPECT_EQ(writer.tape[1].attr, Attribute(sizes({1, 2, 0})));
    } else {
      EXPECT_EQ(writer.tape[1].kind, TapeEntry::Integer); // a sparse array
    }
    TapeReader reader(&context, version, writer.tape);
    OperationState state(loc, CondBranchOp::getOperationName());
    ASSERT_TRUE(tarn::succeeded(CondBranchOp::readProperties(reader, state)));
    // Equal properties alone would not show a reader that stops early. In a real stream, entries
    // left unread would be taken for the start of whatever follows.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(state.getOrAddProperties<CondBranchOp::Properties>() == branch.getProperties());
  }

  ModuleLikeOp::Properties prop;
  prop.model = mode(Mode::Device);
  prop.sym_name = name("m");
  OperationState state(loc, ModuleLikeOp::getOperationName());
  state.useProperties(prop);
  // The state is filled by hand here, without the build that would add the region, so the body has
  // to be added before the operation is created.
  state.addRegion();
  auto moduleLike = tarn::cast<ModuleLikeOp>(builder.create(state));
  RecordingWriter writer(6);
  moduleLike.writeProperties(writer);
  // Three attributes give three entries although flags is not set: an absent optional attribute
  // still takes its place, which keeps the reader in step with the writer.
  ASSERT_EQ(writer.tape.size(), 3u);
  EXPECT_EQ(writer.tape[0].kind, TapeEntry::Optional); // flags, absent
  EXPECT_FALSE(writer.tape[0].attr);
  EXPECT_EQ(writer.tape[1].kind, TapeEntry::Required); // model
  EXPECT_EQ(writer.tape[2].kind, TapeEntry::Optional); // sym_name
}

// The bytecode reader reads generated properties straight into storage of
// the op's class; that must read exactly what the state form reads, and fail
// where it fails with the same message.
TEST_F(QytDialect, PropertiesReadInPlaceAsIntoAState) {
  // Finds the bytecode hooks through the operation's name, so no instance is needed, as in a
  // reader that has the properties before the operation exists. The pointer is null if the class
  // does not implement the interface, hence the checks before use.
  auto hooksOf = [&](tarn::StringRef opName) {
    return OperationName(opName, &context).getInterface<BytecodeOpInterface>();
  };
  Block *dest = new Block();
  module.getBody()->getParent()->push_back(dest);
  Values t = {value(i32), value(i32)};
  CondBranchOp branch =
      CondBranchOp::create(builder, loc, value(i1), builder.getI32ArrayAttr({3, 4}), t, ValueRange(), dest, dest);
  const auto *branchHooks = hooksOf(CondBranchOp::getOperationName());
  ASSERT_NE(branchHooks, nullptr);
  EXPECT_TRUE(branchHooks->readsPropertiesInPlace());
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    RecordingWriter writer(version);
    branch.writeProperties(writer);
    TapeReader reader(&context, version, writer.tape);
    // Provided by the caller and already constructed; the hook fills it directly, with no
    // OperationState in between.
    CondBranchOp::Properties prop;
    ASSERT_TRUE(tarn::succeeded(branchHooks->readPropertiesInPlace(reader, &prop)));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(prop == branch.getProperties());
  }

  // A refused attribute: the same failure and message both ways.
  const std::vector<TapeEntry> wrongClass = {{TapeEntry::Required, name("not a symbol")}};
  TapeReader stateReader(&context, 6, wrongClass);
  OperationState state(loc, AddressOfOp::getOperationName());
  Strings viaState = capture([&] { EXPECT_TRUE(tarn::failed(AddressOfOp::readProperties(stateReader, state))); });
  const auto *addressHooks = hooksOf(AddressOfOp::getOperationName());
  ASSERT_NE(addressHooks, nullptr);
  EXPECT_TRUE(addressHooks->readsPropertiesInPlace());
  // A second reader over the same entries, as the first one has already moved along its tape.
  TapeReader inPlaceReader(&context, 6, wrongClass);
  AddressOfOp::Properties prop;
  Strings inPlace =
      capture([&] { EXPECT_TRUE(tarn::failed(addressHooks->readPropertiesInPlace(inPlaceReader, &prop))); });
  // Comparing the two ways with each other is not enough, since two empty lists would be equal
  // too; the next line pins the text.
  EXPECT_EQ(inPlace, viaState);
  EXPECT_EQ(inPlace, Strings({"expected vexo::FlatSymbolRefAttr, but got: \"not a symbol\""}));
}

TEST_F(QytDialect, VersionFiveSegmentArraysOfOtherSizes) {
  // Feeds a version 5 tape written by hand: absent weights, then the sizes as one dense array.
  // That allows lengths which the writer, with its three groups, does not produce.
  auto read = [&](tarn::ArrayRef<int32_t> entries, OperationState &state) {
    TapeReader reader(&context, 5, {{TapeEntry::Optional, {}}, {TapeEntry::Required, sizes(entries)}});
    return CondBranchOp::readProperties(reader, state);
  };
  OperationState longer(loc, CondBranchOp::getOperationName());
  Strings messages = capture([&] { EXPECT_TRUE(tarn::failed(read({1, 2, 3, 4}, longer))); });
  EXPECT_EQ(messages, Strings({"size mismatch for operand/result_segment_size"}));
  OperationState shorter(loc, CondBranchOp::getOperationName());
  // A short array is accepted and the missing groups count as empty, so {7, 8} becomes {7, 8, 0}.
  // Whether the sizes fit the operand count is not tested at this point.
  EXPECT_TRUE(tarn::succeeded(read({7, 8}, shorter)));
  EXPECT_EQ(shorter.getOrAddProperties<CondBranchOp::Properties>().operandSegmentSizes,
            (std::array<int32_t, 3>{7, 8, 0}));
}

TEST_F(QytDialect, ReadingAnAttributeOfAnotherClassFails) {
  // The tape entry has the kind that the reader asks for, a required attribute, so reading it
  // works; what fails is the test of the attribute's class, and the message names the class
  // expected.
  TapeReader reader(&context, 6, {{TapeEntry::Required, name("not a symbol")}});
  OperationState state(loc, AddressOfOp::getOperationName());
  Strings messages = capture([&] { EXPECT_TRUE(tarn::failed(AddressOfOp::readProperties(reader, state))); });
  EXPECT_EQ(messages, Strings({"expected vexo::FlatSymbolRefAttr, but got: \"not a symbol\""}));
}

//===----------------------------------------------------------------------===//
// Declarative syntax and whole-file round trips
//===----------------------------------------------------------------------===//

class QytSyntax : public QytDialect {
protected:
  // Parses `text` into a fresh block; the diagnostics, if any, go to `errors`.
  bool parse(tarn::StringRef text, Strings *errors = nullptr) {
    // Installed even when the caller passes no `errors`, so diagnostics of a failed parse are
    // captured here in both cases. Parsed operations are added to `parsed`, so a test that parses
    // twice has to clear the block in between.
    CapturingDiagnosticHandler handler(&context);
    bool ok = tarn::succeeded(parseSourceString(text, &parsed, ParserConfig(&context)));
    if (errors)
      *errors = handler.getMessages();
    return ok;
  }
  std::string print(Block &block) {
    std::string text;
    tarn::raw_string_ostream os(text);
    // Prints the operations without verifying them first, so the text shows what was read, and a
    // verification failure cannot change the form in which it is printed.
    printTopLevelOperations(block, os, OpPrintingFlags().assumeVerified());
    os.flush();
    return text;
  }
  // Runs before the base destructor and before the context is destroyed, so the parsed operations
  // do not outlive their context.
  ~QytSyntax() override { clearBlock(parsed); }
  Block parsed;
};

// Written exactly as the printer writes it, since the test compares its output with this text:
// results are numbered in order, and operations without a result, such as qytest.pair, take no
// number, which is why %10 follows %9. Optional parts appear both present and absent, for example
// cluster_size, the access indices and the trailing dictionaries. A new line has to keep to that
// form.
const char *const kRoundTrip = R"(%0 = qytest.addressof @a : i32
%1 = qytest.addressof @v : vector<4xi32>
%2 = qytest.reduce <Device> <Acquire|Release> %0 cluster_size(%0) : i32, i32 -> i32
%3 = qytest.reduce <Subgroup> <None> %0 {note} : i32 -> i32
%4 = qytest.access %1[%0, %0] : vector<4xi32>, i32, i32 -> i32
%5 = qytest.access %1[] : vector<4xi32> -> i32
%6 = qytest.add %0, %0 : i32
%7 = qytest.equal %0, %0 : i32
%8 = qytest.extract %1 : vector<4xi32>
%9 = qytest.call @f(%0, %6) {count = 2 : i32, label = "x"} : (i32, i32) -> i32
qytest.call @g() {label = "y"} : () -> ()
qytest.pair [1, 2]
qytest.pair [3]
qytest.bare {flag}
qytest.module "named" <Workgroup> attributes {flags = #qytest.flags<Volatile>} {
}
%10 = qytest.min %0, %6 : i32 -> i32
%11 = qytest.compare %1, %1 {note} : vector<4xi32> -> vector<4xi1>
%12 = qytest.element %1 : vector<4xi32>
qytest.yield %0 : i32
)";

TEST_F(QytSyntax, PrintedFormsReadBackUnchanged) {
  Strings errors;
  ASSERT_TRUE(parse(kRoundTrip, &errors)) << (errors.empty() ? "" : errors[0]);
  std::string printed = print(parsed);
  EXPECT_EQ(printed, kRoundTrip);
  // Cleared because parse adds to the block; otherwise the second print would hold the text twice.
  clearBlock(parsed);
  ASSERT_TRUE(parse(printed));
  EXPECT_EQ(print(parsed), printed);
}

TEST_F(QytSyntax, SegmentsAndSuccessorsReadBack) {
  // The blocks refer to each other and ^bb2 branches to itself, so successors are named before and
  // after their definition. Both branches pass two values to ^bb1 and one to ^bb2, matching the
  // block arguments.
  const char *text = R"(qytest.module <Device> {
  %0 = qytest.addressof @c : i1
  %1 = qytest.addressof @a : i32
  qytest.cond_br %0, ^bb1(%1, %1 : i32, i32), ^bb2(%1 : i32)
^bb1(%arg0: i32, %arg1: i32):
  qytest.yield %arg0 : i32
^bb2(%arg2: i32):
  qytest.cond_br %0, ^bb1(%arg2, %1 : i32, i32), ^bb2(%arg2 : i32) {weights = [1 : i32, 2 : i32]}
}
)";
  Strings errors;
  ASSERT_TRUE(parse(text, &errors)) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(print(parsed), text);
  // The walk visits both conditional branches and keeps the first it meets. Its sizes are the
  // condition, two true arguments and one false argument: {1, 2, 1}.
  Operation *branch = nullptr;
  parsed.front().walk([&](CondBranchOp op) {
    if (!branch)
      branch = op;
  });
  ASSERT_TRUE(branch);
  EXPECT_EQ(tarn::cast<CondBranchOp>(branch).getProperties().operandSegmentSizes, (std::array<int32_t, 3>{1, 2, 1}));
}

TEST_F(QytSyntax, ParseErrors) {
  struct Case {
    const char *text;
    const char *message;
    // Position of the first diagnostic, with columns counted from 1. In the first case
    // "qytest.module <Device> " is 13 + 1 + 8 + 1 = 23 characters long, so column 24 is the
    // keyword `attributes` and not the brace after it.
    unsigned line, column;
  } cases[] = {
      // A dictionary entry with an inherent name of the wrong kind: reported
      // where the dictionary begins.
      {"qytest.module <Device> attributes {flags = 1 : i32} {\n}",
       "'qytest.module' op attribute 'flags' failed to satisfy constraint: valid Test Flags", 1, 24},
      // One that repeats what the syntax gave: reported at the entry.
      {"%0 = qytest.addressof @a {variable = 1 : i32} : i32",
       "attribute 'variable' occurs more than once in the attribute list", 1, 27},
      // The type the result is computed from is tested first, at the name.
      {"%0 = qytest.addressof @a : i32\n%1 = qytest.extract %0 : i32",
       "'vector' must be fixed-length vector of 8/16/32/64-bit integer values of length 2/3/4 of ranks 1, but got "
       "'i32'",
       2, 6},
      {"%0 = qytest.addressof @a : i32\n%1 = qytest.add %0 : i32",
       "number of operands and types do not match: got 1 operands and 2 types", 2, 17},
      {"%0 = qytest.addressof \"a\" : i32", "invalid kind of attribute specified", 1, 23},
      {"%0 = qytest.reduce <Device> <None> %x : i32 -> i32", "use of undeclared SSA value name", 1, 36},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    CapturingDiagnosticHandler handler(&context);
    EXPECT_TRUE(tarn::failed(parseSourceString(c.text, &parsed, ParserConfig(&context))));
    ASSERT_FALSE(handler.getDiagnostics().empty());
    // Later diagnostics are not compared, as one fault may lead to others; the assertion above
    // keeps front() from being called on an empty list.
    const CapturedDiagnostic &first = handler.getDiagnostics().front();
    EXPECT_EQ(first.message, c.message);
    EXPECT_EQ(first.line, c.line);
    EXPECT_EQ(first.column, c.column);
    // Some cases have a valid first line, whose operation may already be in the block when the
    // second line fails; the next case has to start from an empty block.
    clearBlock(parsed);
  }
}

TEST_F(QytSyntax, BytecodeRoundTripsAtBothVersions) {
  ASSERT_TRUE(parse(kRoundTrip));
  // Taken before the operations move into the container, as `parsed` is empty after the splice.
  std::string printed = print(parsed);
  // The bytecode holds one operation: a module holding what was parsed.
  ModuleOp container = ModuleOp::create(loc);
  // Moves the operations without copying them. The container now owns them, and since it was not
  // inserted into the fixture's module, the test erases it itself at the end.
  container.getBody()->getOperations().splice(container.getBody()->end(), parsed.getOperations());
  for (int64_t version : {5, 6}) {
    SCOPED_TRACE(version);
    std::string buffer;
    tarn::raw_string_ostream os(buffer);
    BytecodeWriterConfig config;
    config.setDesiredBytecodeVersion(version);
    ASSERT_TRUE(tarn::succeeded(writeBytecodeToFile(container, os, config)));
    os.flush();
    Block read;
    ASSERT_TRUE(tarn::succeeded(readBytecodeFile(buffer, &read, ParserConfig(&context))));
    ASSERT_FALSE(read.empty());
    auto readModule = tarn::dyn_cast<ModuleOp>(&read.front());
    ASSERT_TRUE(readModule);
    // Compares the text of the body and not of the module around it, as the reference text was
    // printed without a container.
    EXPECT_EQ(print(*readModule.getBody()), printed);
    clearBlock(read);
  }
  container->erase();
}

//===----------------------------------------------------------------------===//
// Effects and availability
//===----------------------------------------------------------------------===//

TEST_F(QytDialect, NoMemoryEffects) {
  AddressOfOp op = AddressOfOp::create(builder, loc, i32, tarn::StringRef("x"));
  tarn::SmallVector<SideEffects::EffectInstance<MemoryEffects::Effect>, 2> effects;
  op.getEffects(effects);
  // An empty list together with the interface says that the operation has no effects. The call
  // below lacks the interface, which tells nothing about its effects, so the two must not be
  // treated alike.
  EXPECT_TRUE(effects.empty());
  EXPECT_TRUE(tarn::isa<MemoryEffectOpInterface>(op.getOperation()));
  EXPECT_FALSE(tarn::isa<MemoryEffectOpInterface>(CallLikeOp::create(builder, loc, TypeRange(), symbol("f"),
                                                                     IntegerAttr(), ValueRange(), name("l"),
                                                                     TypeAttr())
                                                      .getOperation()));
}

// Copies the nested array views into vectors, so that requirements compare by content and in
// order.
std::vector<std::vector<Capability>> lists(tarn::ArrayRef<tarn::ArrayRef<Capability>> in) {
  std::vector<std::vector<Capability>> out;
  for (tarn::ArrayRef<Capability> list : in)
    out.emplace_back(list.begin(), list.end());
  return out;
}

TEST_F(QytDialect, AvailabilityMergesRequiredEnumsInDeclarationOrder) {
  // In the result, the entries of an inner list are alternatives, and each inner list is a
  // requirement of its own. Four lists come out here: one from the operation, one from Device and
  // one from each of the two flag bits.
  Value v = value(i32);
  ReduceOp op = ReduceOp::create(builder, loc, mode(Mode::Device), flags(Flags::Acquire | Flags::Release), v, Value());
  using C = Capability;
  // Own alternatives, then the scope's list, then one list per set bit from bit 0.
  EXPECT_EQ(lists(op.getCapabilities()),
            (std::vector<std::vector<C>>{{C::Groups, C::Kernel}, {C::Kernel}, {C::Atomics}, {C::Shader, C::Kernel}}));
  ASSERT_EQ(op.getExtensions().size(), 1u);
  EXPECT_EQ(op.getExtensions()[0][0], Extension::SPV_TEST_alpha);
  EXPECT_EQ(op.getMinVersion(), Version::V_1_1);
  EXPECT_EQ(op.getMaxVersion(), Version::V_1_2); // enum values never lower it

  // These two values add no capability, so the operation's own list is left alone, but they bring
  // a second extension requirement with two alternatives and raise the minimum version from 1.1 to
  // 1.3.
  op.setFlags(Flags::Volatile);
  op.setScope(Mode::Subgroup);
  EXPECT_EQ(lists(op.getCapabilities()), (std::vector<std::vector<C>>{{C::Groups, C::Kernel}}));
  ASSERT_EQ(op.getExtensions().size(), 2u);
  EXPECT_EQ(op.getExtensions()[1].size(), 2u);
  EXPECT_EQ(op.getMinVersion(), Version::V_1_3);

  // A bit enum of value 0 adds nothing.
  op.setFlags(Flags::None);
  // With nothing coming from the enum values, what remains is the operation's own requirement: one
  // capability list, one extension and version 1.1. This also shows that the getters compute from
  // the current attributes and keep nothing from the calls above.
  op.setScope(Mode::Workgroup);
  EXPECT_EQ(lists(op.getCapabilities()), (std::vector<std::vector<C>>{{C::Groups, C::Kernel}}));
  EXPECT_EQ(op.getExtensions().size(), 1u);
  EXPECT_EQ(op.getMinVersion(), Version::V_1_1);
}

TEST_F(QytDialect, OptionalEnumAttributesAddNothing) {
  OperationState state(loc, ModuleLikeOp::getOperationName());
  // Acquire adds a capability list and Volatile takes part in raising the version where flags is a
  // required attribute, as in the reduce test. Here flags is optional, so the same bits must leave
  // the operation's own requirements as they are.
  ModuleLikeOp::build(builder, state, StringAttr(), mode(Mode::Workgroup), flags(Flags::Acquire | Flags::Volatile));
  auto op = tarn::cast<ModuleLikeOp>(builder.create(state));
  EXPECT_EQ(lists(op.getCapabilities()), (std::vector<std::vector<Capability>>{{Capability::Shader}}));
  EXPECT_TRUE(op.getExtensions().empty());
  EXPECT_EQ(op.getMinVersion(), Version::V_1_0);
  EXPECT_EQ(op.getMaxVersion(), Version::V_1_3);
}

// The generated registration hands the context one constant table, and a
// class is registered when first needed; to every caller the dialect's ops
// are registered from the moment it loads.
TEST(QytLazyRegistration, EveryWayOfReachingAnOpFindsItRegistered) {
  {
    // By TypeID before any name was looked up.
    VEXOContext context;
    context.loadDialect<QytTestDialect>();
    std::optional<RegisteredOperationName> call = RegisteredOperationName::lookup(TypeID::get<CallLikeOp>(), &context);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->getStringRef(), "qytest.call");
    // The same implementation pointer from both lookups shows that the name finds the entry which
    // the TypeID lookup registered, and does not register the class a second time.
    EXPECT_EQ(RegisteredOperationName::lookup("qytest.call", &context)->getImpl(), call->getImpl());
  }
  VEXOContext context;
  context.loadDialect<QytTestDialect>();
  OperationName module("qytest.module", &context);
  EXPECT_TRUE(module.isRegistered());
  EXPECT_EQ(module.getTypeID(), TypeID::get<ModuleLikeOp>());
  EXPECT_EQ(module.getAttributeNames().size(), 3u);
  EXPECT_TRUE(context.isOperationRegistered("qytest.cond_br"));
  EXPECT_EQ(RegisteredOperationName::lookup(TypeID::get<CondBranchOp>(), &context)->getStringRef(), "qytest.cond_br");
  // Names inside the table's range that it does not hold stay unregistered.
  EXPECT_FALSE(context.isOperationRegistered("qytest.cond"));
  // Asking for a name of the dialect that the table does not hold gives an ordinary unregistered
  // name and no failure; the dialect's bare prefix, without a dot, is treated the same way.
  EXPECT_FALSE(OperationName("qytest.nope", &context).isRegistered());
  EXPECT_FALSE(OperationName("qytest", &context).isRegistered());

  // A listing registers the rest: ops never looked up are in it, each the
  // one its name and its TypeID find.
  std::vector<std::string> names;
  for (RegisteredOperationName op : context.getRegisteredOperations()) {
    names.push_back(op.getStringRef().str());
    EXPECT_EQ(RegisteredOperationName::lookup(op.getStringRef(), &context)->getImpl(), op.getImpl());
    EXPECT_EQ(RegisteredOperationName::lookup(op.getTypeID(), &context)->getImpl(), op.getImpl());
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char *name : {"builtin.module", "qytest.call", "qytest.cond_br", "qytest.module"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  // In this context nothing was looked up before the listing. Equal lists show that the result
  // does not depend on which operations had already been registered on demand.
  VEXOContext fresh;
  fresh.loadDialect<QytTestDialect>();
  std::vector<std::string> freshNames;
  for (RegisteredOperationName op : fresh.getRegisteredOperations())
    freshNames.push_back(op.getStringRef().str());
  EXPECT_EQ(freshNames, names);
}

// A name made unregistered before its dialect loads is registered in place
// by the load, so that what already holds it sees the class.
TEST(QytLazyRegistration, ANameMadeBeforeTheLoadIsRegisteredInPlace) {
  VEXOContext context;
  OperationName early("qytest.call", &context);
  // Has to be checked before the load, since the same object is asked again afterwards and must
  // then give the opposite answer.
  EXPECT_FALSE(early.isRegistered());
  context.loadDialect<QytTestDialect>();
  EXPECT_TRUE(early.isRegistered());
  EXPECT_EQ(early.getTypeID(), TypeID::get<CallLikeOp>());
  EXPECT_EQ(early.getDialect(), context.getLoadedDialect("qytest"));
  // A name made after the load compares equal to the early one, so both refer to one entry and
  // code holding the old name needs no update.
  EXPECT_EQ(OperationName("qytest.call", &context), early);
}

// Registering a class of the table again in the ordinary way is refused as
// when the table's classes were registered one by one, whether or not the
// table has registered it yet.
TEST(QytLazyRegistrationDeathTest, AClassOfTheTableRegisteredAgainIsRefused) {
  for (bool lookedUpFirst : {false, true}) {
    VEXOContext context;
    QytTestDialect *dialect = context.getOrLoadDialect<QytTestDialect>();
    if (lookedUpFirst) {
      // The query registers the class from the table, so the second round meets an entry that is
      // really there, while the first has to be refused on the strength of the table alone.
      ASSERT_TRUE(context.isOperationRegistered("qytest.call"));
    }
    // The failing call runs in a child process, so neither the context here nor the next round is
    // affected by it. The streamed flag tells which of the two rounds failed.
    EXPECT_DEATH(RegisteredOperationName::insert<CallLikeOp>(*dialect), "operation 'qytest.call' registered twice")
        << lookedUpFirst;
  }
}

} // namespace
