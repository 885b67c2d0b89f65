// The dialect's hooks: which discardable attributes operations, function
// arguments and region results may carry, the materialisation of folded
// constants, and the inliner's answers that do not depend on particular
// SPIR-V operations.
#include "TargetEnvTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/IRMapping.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Transforms/InliningUtils.h"

#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

// Calls the SPIR-V dialect's verification, constant and inlining hooks directly and checks what
// they return and, for the verification hooks, the exact diagnostics. Most tests parse a small
// host operation and hand it to a hook together with an attribute built separately, so the host is
// not altered by the verification cases. Diagnostics collect in a list inherited from the fixture
// base. Loops over cases clear it before each call, because errors() is compared whole and a
// leftover message would fail the next case. One test goes through the general verifier instead,
// with the attributes written on the parsed operations.
class DialectHooksTest : public TargetEnvFixture {
protected:
  // The base fixture is constructed before this initialiser runs, so context is ready to be
  // queried. gtest builds a new fixture object for each test, so the pointer is looked up afresh
  // every time.
  DialectHooksTest() : dialect(context.getLoadedDialect<SPIRVDialect>()) {}

  // Does not check the name against the value, so a test can pair an unknown name such as
  // spirv.foo, or a value of the wrong kind, with any hook.
  NamedAttribute named(tarn::StringRef name, Attribute value) { return NamedAttribute(str(name), value); }
  // An operation with one block holding one operation.
  Operation *op() {
    // The inner operation gives the region a block, which the constant tests need as an insertion
    // point.
    Operation *holder = parseOps("\"test.op\"() ({\n  \"test.inner\"() : () -> ()\n}) : () -> ()");
    // EXPECT is used because gtest's ASSERT macros return void and cannot stand in a function that
    // returns a pointer.
    EXPECT_NE(holder, nullptr);
    // Drops whatever parsing reported, so a later errors() comparison sees only what the hook
    // emitted.
    diagnostics.clear();
    return holder;
  }

  SPIRVDialect *dialect;
};

TEST_F(DialectHooksTest, OperationAttributesByNameAndKind) {
  Attribute entryPoint = getEntryPointABIAttr(&context, {1, 1, 1});
  Attribute targetEnv = getDefaultTargetEnv(&context);
  Attribute loop = LoopControlAttr::get(&context, LoopControl::Unroll);
  Attribute selection = SelectionControlAttr::get(&context, SelectionControl::Flatten);
  struct Case {
    const char *name;
    Attribute value;
    const char *message; // null: accepted
  };
  // Four names are tried with their own kind of attribute and then with another kind, which must
  // give the message particular to that name. The last two rows are refused by name alone:
  // spirv.interface_var_abi has a well-formed value, and graph arguments and results accept it,
  // yet an operation may not carry it.
  const Case cases[] = {
      {"spirv.entry_point_abi", entryPoint, nullptr},
      {"spirv.entry_point_abi", targetEnv, "'spirv.entry_point_abi' attribute must be an entry point ABI attribute"},
      {"spirv.target_env", targetEnv, nullptr},
      {"spirv.target_env", VerCapExtAttr::get(Version::V_1_0, {}, {}, &context),
       "'spirv.target_env' must be a spirv::TargetEnvAttr"},
      {"spirv.loop_control", loop, nullptr},
      {"spirv.loop_control", selection, "'spirv.loop_control' must be a spirv::LoopControlAttr"},
      {"spirv.selection_control", selection, nullptr},
      {"spirv.selection_control", loop, "'spirv.selection_control' must be a spirv::SelectionControlAttr"},
      {"spirv.foo", loop, "found unsupported 'spirv.foo' attribute on operation"},
      {"spirv.interface_var_abi", InterfaceVarABIAttr::get(0, 0, std::nullopt, &context),
       "found unsupported 'spirv.interface_var_abi' attribute on operation"},
  };
  Operation *holder = op();
  for (const Case &c : cases) {
    diagnostics.clear();
    // The attribute is passed beside the holder and never set on it, so one holder serves every
    // row.
    tarn::LogicalResult result = dialect->verifyOperationAttribute(holder, named(c.name, c.value));
    std::string what = std::string(c.name) + " = " + print(c.value);
    if (!c.message) {
      EXPECT_TRUE(tarn::succeeded(result)) << what;
      EXPECT_TRUE(errors().empty()) << what;
      // An accepted row must stop here, since building a std::string from its null message would
      // be undefined behaviour.
      continue;
    }
    EXPECT_TRUE(tarn::failed(result)) << what;
    // Comparing the whole list demands exactly one diagnostic; a correct message followed by a
    // second one would still fail.
    EXPECT_EQ(errors(), std::vector<std::string>{c.message}) << what;
  }
}

// The verifier hands every discardable attribute with the dialect's prefix
// to the hook, on any operation; one refused attribute fails the operation.
TEST_F(DialectHooksTest, VerifierConsultsTheHook) {
  // The attribute named other lacks the dialect's prefix and so is not this hook's concern, while
  // both prefixed attributes have to pass for the operation to verify.
  Operation *accepted = parseOps(R"("test.op"() {spirv.target_env = #spirv.target_env<#spirv.vce<v1.0, [], []>,
      #spirv.resource_limits<>>, spirv.loop_control = #spirv.loop_control<None>, other = 1} : () -> ())");
  ASSERT_NE(accepted, nullptr);
  EXPECT_TRUE(tarn::succeeded(verify(accepted)));
  // A valid attribute stands beside the unknown one. The single expected message names
  // spirv.unknown, so the failure is pinned to that attribute and not to its neighbour.
  Operation *refused =
      parseOps(R"("test.op"() {spirv.loop_control = #spirv.loop_control<None>, spirv.unknown = 1} : () -> ())");
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(tarn::failed(verify(refused)));
  EXPECT_EQ(errors(), std::vector<std::string>{"found unsupported 'spirv.unknown' attribute on operation"});
}

// An operation that is not function-like may carry anything on its region
// arguments as far as the dialect is concerned.
TEST_F(DialectHooksTest, RegionArgumentsOfNonFunctionsPassUnchecked) {
  Operation *holder = op();
  // The holder's block has no arguments, so indexes 0 and 3 both refer to nothing. Success in both
  // calls, with an unknown name and with a unit value where an ABI attribute belongs, shows that
  // neither index, name nor value matters for such an operation.
  EXPECT_TRUE(tarn::succeeded(dialect->verifyRegionArgAttribute(holder, 0, 0, named("spirv.foo", str("x")))));
  EXPECT_TRUE(tarn::succeeded(
      dialect->verifyRegionArgAttribute(holder, 0, 3, named("spirv.interface_var_abi", b.getUnitAttr()))));
  EXPECT_TRUE(errors().empty());
}

TEST_F(DialectHooksTest, RegionResultsOutsideGraphsAreRefused) {
  Operation *holder = op();
  // One ABI value is used under all three names, making it the right kind for the first, the wrong
  // kind for the second and unknown for the third. The message is the same each time, so the
  // refusal depends on the owning operation and not on the attribute.
  for (const char *name : {"spirv.interface_var_abi", "spirv.decoration", "spirv.foo"}) {
    diagnostics.clear();
    Attribute value = InterfaceVarABIAttr::get(0, 0, std::nullopt, &context);
    EXPECT_TRUE(tarn::failed(dialect->verifyRegionResultAttribute(holder, 0, 0, named(name, value)))) << name;
    EXPECT_EQ(errors(), std::vector<std::string>{"cannot attach SPIR-V attributes to region result which is not "
                                                 "part of a spirv::GraphARMOp type"})
        << name;
  }
}

// On a graph, result attributes are checked against the result's type as
// argument attributes are against the argument's; the argument hook reaches
// the graph's inputs through the function interface.
TEST_F(DialectHooksTest, GraphResultsAndArgumentsTakeTheRegionAttributeChecks) {
  // The signature is chosen for its types: argument 1 is a scalar, while argument 0 and both
  // results are tensors. The storage class rule can therefore be tested on either side of its
  // condition.
  Operation *graph = parseOps(
      "spirv.ARM.Graph @g(!spirv.arm.tensor<2xf32>, i32) -> (!spirv.arm.tensor<2xf32>, !spirv.arm.tensor<4xi8>)");
  ASSERT_NE(graph, nullptr);
  // Confirms the operation's kind first, because on any other kind the result hook would take the
  // refusal path and the rows below would test something else.
  ASSERT_EQ(graph->getName().getStringRef(), "spirv.ARM.Graph");
  Attribute decoration = DecorationAttr::get(&context, Decoration::Flat);
  // The two ABI values differ only in the storage class. Any difference in outcome on the same
  // value must come from that field.
  Attribute abi = InterfaceVarABIAttr::get(0, 1, std::nullopt, &context);
  Attribute abiWithClass = InterfaceVarABIAttr::get(0, 1, StorageClass::StorageBuffer, &context);
  struct Case {
    // Selects the hook to call; index then counts within the results or within the arguments
    // accordingly.
    bool onResult;
    unsigned index;
    const char *name;
    Attribute value;
    const char *message; // null: accepted
  };
  // Rows for results and arguments expect the same wording, down to "region argument" for an
  // unknown name on a result. Index 2 is one past the end, as the graph has results 0 and 1, and
  // must be reported rather than used to look up a type. The abiWithClass value is refused on
  // result 1, a tensor, but accepted on argument 1, an i32.
  const Case cases[] = {
      {true, 0, "spirv.decoration", decoration, nullptr},
      {true, 1, "spirv.interface_var_abi", abi, nullptr},
      {true, 1, "spirv.interface_var_abi", abiWithClass,
       "'spirv.interface_var_abi' attribute cannot specify storage class when attaching to a non-scalar value"},
      {true, 0, "spirv.decoration", abi, "'spirv.decoration' must be a spirv::DecorationAttr"},
      {true, 0, "spirv.interface_var_abi", decoration, "'spirv.interface_var_abi' must be a spirv::InterfaceVarABIAttr"},
      {true, 0, "spirv.foo", decoration, "found unsupported 'spirv.foo' attribute on region argument"},
      {true, 2, "spirv.decoration", decoration, "result attribute for result #2, which does not exist"},
      // Argument 1 is a scalar: a storage class is allowed there.
      {false, 1, "spirv.interface_var_abi", abiWithClass, nullptr},
      {false, 0, "spirv.interface_var_abi", abiWithClass,
       "'spirv.interface_var_abi' attribute cannot specify storage class when attaching to a non-scalar value"},
      {false, 0, "spirv.foo", decoration, "found unsupported 'spirv.foo' attribute on region argument"},
  };
  for (const Case &c : cases) {
    std::string what = std::string(c.onResult ? "result " : "argument ") + std::to_string(c.index) + " " + c.name +
                       " = " + print(c.value);
    diagnostics.clear();
    NamedAttribute attribute = named(c.name, c.value);
    tarn::LogicalResult result = c.onResult ? dialect->verifyRegionResultAttribute(graph, 0, c.index, attribute)
                                            : dialect->verifyRegionArgAttribute(graph, 0, c.index, attribute);
    EXPECT_EQ(tarn::succeeded(result), c.message == nullptr) << what;
    // For an accepted row the expected list is empty, so success with a stray diagnostic also
    // fails.
    EXPECT_EQ(errors(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << what;
  }
}

// A function's results may carry none of the dialect's attributes, not even
// those that its arguments may.
TEST_F(DialectHooksTest, FunctionResultsAreRefusedWhateverTheAttribute) {
  Operation *function = parseOps("spirv.func @f(i32) -> i32 \"None\"");
  ASSERT_NE(function, nullptr);
  ASSERT_EQ(function->getName().getStringRef(), "spirv.func");
  Attribute decoration = DecorationAttr::get(&context, Decoration::Flat);
  // The same attribute is accepted on argument 0 first, so the refusal that follows can only be
  // due to its being on a result.
  EXPECT_TRUE(tarn::succeeded(dialect->verifyRegionArgAttribute(function, 0, 0, named("spirv.decoration", decoration))));
  EXPECT_TRUE(
      tarn::failed(dialect->verifyRegionResultAttribute(function, 0, 0, named("spirv.decoration", decoration))));
  EXPECT_EQ(errors(), std::vector<std::string>{"cannot attach SPIR-V attributes to region result which is not part "
                                               "of a spirv::GraphARMOp type"});
}

TEST_F(DialectHooksTest, PoisonMaterialisesAsPoisonOfAnyType) {
  Operation *holder = op();
  OpBuilder builder = OpBuilder::atBlockBegin(&holder->getRegion(0).front());
  // The pointer is the telling case: spirv.Constant cannot hold one, as a later test shows, so
  // poison must be handled without depending on whether a constant of the type can be built.
  Type types[] = {b.getI32Type(), PointerType::get(b.getF32Type(), StorageClass::Function),
                  VectorType::get({4}, b.getF16Type())};
  for (Type type : types) {
    Operation *made = dialect->materializeConstant(builder, ub::PoisonAttr::get(&context), type, builder.getUnknownLoc());
    ASSERT_NE(made, nullptr);
    auto poison = tarn::dyn_cast<ub::PoisonOp>(made);
    ASSERT_TRUE(poison);
    EXPECT_EQ(poison.getType(), type);
    EXPECT_EQ(Attribute(poison.getValue()), Attribute(ub::PoisonAttr::get(&context)));
    // Checks that the operation was inserted through the builder and not merely created detached.
    EXPECT_EQ(made->getBlock(), &holder->getRegion(0).front());
  }
}

// A value of a type that spirv.Constant can hold becomes that constant.
TEST_F(DialectHooksTest, BuildableConstantsMaterialiseAsSpirvConstant) {
  Operation *holder = op();
  Block &block = holder->getRegion(0).front();
  OpBuilder builder = OpBuilder::atBlockBegin(&block);
  Operation *made = dialect->materializeConstant(builder, i32(7), b.getI32Type(), builder.getUnknownLoc());
  ASSERT_NE(made, nullptr);
  auto constant = tarn::dyn_cast<ConstantOp>(made);
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->getResult(0).getType(), b.getI32Type());
  // A missing attribute becomes a null Attribute, which compares unequal to i32(7) and fails the
  // check without reading an empty optional.
  EXPECT_EQ(made->getInherentAttr("value").value_or(Attribute()), i32(7));
  EXPECT_EQ(made->getBlock(), &block);
  EXPECT_TRUE(errors().empty());
}

// A pointer is a dialect type that no constant can hold: nothing is built.
TEST_F(DialectHooksTest, UnbuildableConstantsMaterialiseNothing) {
  Operation *holder = op();
  Block &block = holder->getRegion(0).front();
  OpBuilder builder = OpBuilder::atBlockBegin(&block);
  Type pointer = PointerType::get(b.getI32Type(), StorageClass::Function);
  EXPECT_EQ(dialect->materializeConstant(builder, i32(7), pointer, builder.getUnknownLoc()), nullptr);
  // The one remaining operation is test.inner, so the failed attempt left nothing half-built in
  // the block.
  EXPECT_EQ(block.getOperations().size(), 1u);
  // Returning null is a quiet answer that lets the caller keep the original operation; it is not
  // an error to report.
  EXPECT_TRUE(errors().empty());
}

TEST_F(DialectHooksTest, InlinerAllowsEveryCallAndNoModuleRegion) {
  auto *inliner = dialect->getRegisteredInterface<DialectInlinerInterface>();
  ASSERT_NE(inliner, nullptr);
  ASSERT_NE(parseOps(R"(
    "builtin.module"() ({
      "test.call"() : () -> ()
    }) : () -> ()
    "test.callee"() ({
      "test.body"() : () -> ()
    }) : () -> ()
  )"),
            nullptr);
  Operation *call = find("test.call");
  Operation *callee = find("test.callee");
  // Both values of wouldBeCloned are tried, so the answer for a call does not hinge on whether the
  // callee survives inlining.
  EXPECT_TRUE(inliner->isLegalToInline(call, callee, /*wouldBeCloned=*/true));
  EXPECT_TRUE(inliner->isLegalToInline(call, callee, /*wouldBeCloned=*/false));
  IRMapping mapping;
  // This overload takes the destination region first and the source second. The destination is the
  // region of builtin.module, the parent of test.call, and it is refused even though the call
  // itself was judged legal above.
  EXPECT_FALSE(inliner->isLegalToInline(&call->getParentOp()->getRegion(0), &callee->getRegion(0), true, mapping));
  EXPECT_TRUE(inliner->shouldAnalyzeRecursively(callee));
}

} // namespace
} // namespace vexo::spirv::test
