// The graph operations through their API: the graph's builds and signature
// accessors as the framework's function interfaces see them, the outputs
// terminator checked on its own against its graph, graph constants and
// entry points built with what their text cannot hold, the entry point's
// strict property conversion, and availability.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGraphOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/CallInterfaces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds graph, graph constant, graph entry point and experimental call operations through a
// builder and compares what the accessors, printer, parser, verifier and availability interfaces
// answer. The fixture parses an empty Vulkan module and leaves the shared builder at the end of
// its body, while operations inside a graph come from a second builder placed in the graph's entry
// block. Building does not verify, so invalid operations can be made on purpose; a test then calls
// verifyErrors and compares the whole list of messages. Where text matters, an operation is
// printed, parsed again inside a fresh module and printed once more.
class GraphOpsTest : public ::testing::Test, public IRFixture<> {
protected:
  // The context comes from the IRFixture base, which is constructed before the members, so `b` can
  // already take it here. The insertion point has to wait until the module is parsed.
  GraphOpsTest() : b(getContext()) {
    module = tarn::cast<spirv::ModuleOp>(parse("spirv.module Logical Vulkan {\n}"));
    b.setInsertionPointToEnd(module.getBody());
  }

  Location loc() { return UnknownLoc::get(getContext()); }
  // The size is what tells the types of a test apart: tensor(2) prints as
  // `!spirv.arm.tensor<2xf32>`.
  Type tensor(int64_t size) { return TensorArmType::get({size}, b.getF32Type()); }

  // A graph of `inputs` and `results` in the module with an entry block
  // that hands back the first input.
  GraphARMOp graphWithBody(tarn::StringRef name, tarn::ArrayRef<Type> inputs, tarn::ArrayRef<Type> results) {
    // The build makes an empty body region, so the entry block is added by hand; once pushed back,
    // the block belongs to the region.
    GraphARMOp graph = GraphARMOp::create(b, loc(), name, b.getGraphType(inputs, results));
    Block *entry = new Block();
    graph.getBody().push_back(entry);
    // One block argument for each input, in signature order, so that argument 0 has the type of
    // the first input.
    for (Type input : inputs)
      entry->addArgument(input, loc());
    OpBuilder inside = OpBuilder::atBlockEnd(entry);
    // Reads argument 0, so `inputs` must not be empty. The terminator agrees with the signature
    // only if `results` is exactly the first input's type, as in {tensor(2), tensor(4)} to
    // {tensor(2)}.
    GraphOutputsARMOp::create(inside, loc(), ValueRange(entry->getArgument(0)));
    return graph;
  }

  // Operations built through it join the module's body. Helpers that build inside a graph use a
  // builder of their own, which leaves this insertion point where it is.
  OpBuilder b;
  spirv::ModuleOp module;
};

//===----------------------------------------------------------------------===//
// The graph
//===----------------------------------------------------------------------===//

TEST_F(GraphOpsTest, GraphBuildStoresNameSignatureFurtherAttributesAndAlwaysTheFlag) {
  GraphType type = b.getGraphType({tensor(2)}, {tensor(3)});
  // The entry point flag is not passed here, and the build still stores it as false instead of
  // leaving it unset.
  GraphARMOp graph = GraphARMOp::create(b, loc(), "g", type, {b.getNamedAttr("note", b.getI32IntegerAttr(1))});
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph.getSymName(), "g");
  EXPECT_EQ(graph.getFunctionType(), type);
  // An optional holding false is not the same as nullopt: the flag is present, and it therefore
  // shows up in the printed attributes below.
  EXPECT_EQ(graph.getEntryPoint(), std::optional<bool>(false));
  EXPECT_EQ(graph->getDiscardableAttr("note"), b.getI32IntegerAttr(1));
  // Null handles, not empty arrays: this build leaves both optional attributes unset.
  EXPECT_FALSE(graph.getArgAttrs());
  EXPECT_FALSE(graph.getResAttrs());
  // The region exists even without a body; what is missing is a block in it. This must hold before
  // getBody() reads the region.
  ASSERT_EQ(graph->getNumRegions(), 1u);
  EXPECT_TRUE(graph.getBody().empty());
  // A graph without a body is a declaration to the framework.
  EXPECT_EQ(graph.getCallableRegion(), nullptr);
  EXPECT_TRUE(FunctionOpInterface(graph.getOperation()).isExternal());
  // The inherent flag and the discardable `note` print together in one dictionary, and no region
  // follows the declaration.
  EXPECT_EQ(print(graph), "spirv.ARM.Graph @g(!spirv.arm.tensor<2xf32>) -> !spirv.arm.tensor<3xf32> attributes "
                          "{entry_point = false, note = 1 : i32}");
  EXPECT_EQ(verifyErrors(graph), std::vector<std::string>{});

  // The empty braces stand for the further attributes, which come before the flag in the parameter
  // list.
  GraphARMOp flagged = GraphARMOp::create(b, loc(), "h", type, {}, /*entryPoint=*/true);
  EXPECT_EQ(flagged.getEntryPoint(), std::optional<bool>(true));
}

// The builder's text reads back as the same graph: the flag stays, false
// included.
TEST_F(GraphOpsTest, BuiltGraphReadsBackFromItsText) {
  // The second input is never used, so the text has to carry its type in the signature alone.
  GraphARMOp built = graphWithBody("g", {tensor(2), tensor(4)}, {tensor(2)});
  EXPECT_EQ(verifyErrors(built), std::vector<std::string>{});
  std::string text = print(built);
  EXPECT_EQ(text, "spirv.ARM.Graph @g(%arg0: !spirv.arm.tensor<2xf32>, %arg1: !spirv.arm.tensor<4xf32>) -> "
                  "!spirv.arm.tensor<2xf32> attributes {entry_point = false} {\n"
                  "  spirv.ARM.GraphOutputs %arg0 : !spirv.arm.tensor<2xf32>\n}");
  // The text goes into a module of its own, so the reread @g does not meet the @g already built in
  // the fixture's module.
  Operation *reread = parse("spirv.module Logical Vulkan {\n" + text + "\n}");
  ASSERT_TRUE(reread) << joinedErrors();
  // The graph is the only operation in the reread module, so the front of the body is the graph.
  auto graph = tarn::cast<GraphARMOp>(&tarn::cast<spirv::ModuleOp>(reread).getBody()->front());
  EXPECT_EQ(print(graph), text);
  EXPECT_EQ(graph.getEntryPoint(), std::optional<bool>(false));
  // With a block in the region, the callable region is the body itself; for a declaration it is
  // null.
  EXPECT_EQ(graph.getCallableRegion(), &graph.getBody());
}

TEST_F(GraphOpsTest, GeneratedBuildsLeaveNullOptionalsUnsetAndTheFlagClears) {
  GraphType type = b.getGraphType({}, {tensor(1)});
  // This build stores just what it is given. The null handles stand for the argument attributes,
  // the result attributes and the flag, and no default replaces them.
  GraphARMOp graph = GraphARMOp::create(b, loc(), type, ArrayAttr(), ArrayAttr(), BoolAttr(), tarn::StringRef("g"));
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->getNumRegions(), 1u);
  // A null flag reads as nullopt, not false, and the text below has no attribute dictionary at
  // all.
  EXPECT_EQ(graph.getEntryPoint(), std::nullopt);
  EXPECT_EQ(print(graph), "spirv.ARM.Graph @g() -> !spirv.arm.tensor<1xf32>");

  graph.setEntryPoint(true);
  EXPECT_EQ(graph.getEntryPoint(), std::optional<bool>(true));
  EXPECT_EQ(graph.getEntryPointAttr(), b.getBoolAttr(true));
  graph.setEntryPoint(std::nullopt);
  EXPECT_EQ(graph.getEntryPoint(), std::nullopt);
  // Two levels of absence: the outer optional is filled because `entry_point` is an inherent name
  // of the operation, while the null attribute inside says that it has no value. An empty outer
  // optional would mean that the name is not inherent.
  EXPECT_EQ(graph->getInherentAttr("entry_point"), std::optional<Attribute>(Attribute()));
  EXPECT_EQ(print(graph), "spirv.ARM.Graph @g() -> !spirv.arm.tensor<1xf32>");

  // One entry for a graph type without inputs: the build stores the array as given, and the graph
  // is only read back here, not verified.
  ArrayAttr argAttrs = b.getArrayAttr({b.getDictionaryAttr({})});
  GraphARMOp full = GraphARMOp::create(b, loc(), TypeAttr::get(type), argAttrs, ArrayAttr(), b.getBoolAttr(false),
                                       b.getStringAttr("h"));
  EXPECT_EQ(full.getArgAttrs(), std::optional<ArrayAttr>(argAttrs));
  EXPECT_EQ(full.getEntryPoint(), std::optional<bool>(false));
}

// The signature as the graph, the function interface and the callable
// interface give it; none while `function_type` holds no graph type.
TEST_F(GraphOpsTest, SignatureComesFromTheFunctionTypeThroughEveryInterface) {
  GraphARMOp graph = GraphARMOp::create(b, loc(), "g", b.getGraphType({tensor(1), tensor(2)}, {tensor(3)}));
  std::vector<Type> inputs = {tensor(1), tensor(2)};
  std::vector<Type> results = {tensor(3)};
  // Copies the types into vectors, so that gtest compares and prints them element by element.
  auto asVector = [](tarn::ArrayRef<Type> types) { return std::vector<Type>(types.begin(), types.end()); };
  EXPECT_EQ(asVector(graph.getArgumentTypes()), inputs);
  EXPECT_EQ(asVector(graph.getResultTypes()), results);
  FunctionOpInterface function(graph.getOperation());
  // An interface handle is null when the operation does not implement the interface, so this must
  // hold before anything is called through it.
  ASSERT_TRUE(function);
  EXPECT_EQ(asVector(function.getArgumentTypes()), inputs);
  EXPECT_EQ(asVector(function.getResultTypes()), results);
  CallableOpInterface callable(graph.getOperation());
  ASSERT_TRUE(callable);
  EXPECT_EQ(asVector(callable.getResultTypes()), results);

  // The framework changes a signature through the graph type's clone.
  Type cloned = function.cloneTypeWith({tensor(5)}, {tensor(6)});
  // The clone has to stay a graph type; a builtin function type with the same inputs and results
  // would not compare equal.
  EXPECT_EQ(cloned, Type(b.getGraphType({tensor(5)}, {tensor(6)})));

  // No attributes are given, so `function_type` is null. The accessors must answer with empty
  // lists instead of reading through the missing type.
  GraphARMOp unset = GraphARMOp::create(b, loc(), TypeRange(), ValueRange(), tarn::ArrayRef<NamedAttribute>());
  EXPECT_TRUE(unset.getArgumentTypes().empty());
  EXPECT_TRUE(unset.getResultTypes().empty());
  // The setter accepts a type of the wrong kind. This function type has one input and one result,
  // but it is no graph type, so the result list stays empty.
  unset.setFunctionTypeAttr(TypeAttr::get(b.getFunctionType({tensor(1)}, {tensor(1)})));
  EXPECT_TRUE(unset.getResultTypes().empty());
}

//===----------------------------------------------------------------------===//
// The outputs terminator on its own
//===----------------------------------------------------------------------===//

// Verified without its graph, the terminator compares itself with the
// nearest graph around it, with texts of its own.
TEST_F(GraphOpsTest, OutputsVerifiedAloneCompareWithTheirGraph) {
  // One graph body to parse inside `header`, with the single message its terminator should give;
  // `what` labels the case in a failure.
  struct Case {
    const char *what;
    const char *body;
    const char *message; // null: accepted
  };
  // Both results are tensor<1xf32> while %arg1 is tensor<2xf32>. Returning %arg0 twice therefore
  // matches, and %arg1 in the second place gives a type mismatch.
  const char *header = "spirv.module Logical Vulkan {\n  spirv.ARM.Graph @g(%arg0: !spirv.arm.tensor<1xf32>, %arg1: "
                       "!spirv.arm.tensor<2xf32>) -> (!spirv.arm.tensor<1xf32>, !spirv.arm.tensor<1xf32>) {\n";
  // The count is compared before the types: the nested terminator hands back one value of the
  // wrong type, and only the count is reported. Operands are numbered from 0, so the bad second
  // type is operand 1.
  const Case cases[] = {
      {"matching", "spirv.ARM.GraphOutputs %arg0, %arg0 : !spirv.arm.tensor<1xf32>, !spirv.arm.tensor<1xf32>",
       nullptr},
      {"one value", "spirv.ARM.GraphOutputs %arg0 : !spirv.arm.tensor<1xf32>",
       "'spirv.ARM.GraphOutputs' op has 1 operands, but enclosing  spirv.ARM.Graph (@g) returns 2"},
      {"no value", "spirv.ARM.GraphOutputs : ",
       "'spirv.ARM.GraphOutputs' op has 0 operands, but enclosing  spirv.ARM.Graph (@g) returns 2"},
      {"second type", "spirv.ARM.GraphOutputs %arg0, %arg1 : !spirv.arm.tensor<1xf32>, !spirv.arm.tensor<2xf32>",
       "type of return operand 1 ('!spirv.arm.tensor<2xf32>') doesn't match  spirv.ARM.Graph result type "
       "('!spirv.arm.tensor<1xf32>') in graph @g"},
      {"nested", "\"test.wrapper\"() ({\n spirv.ARM.GraphOutputs %arg1 : !spirv.arm.tensor<2xf32>\n}) : () -> ()\n"
                 "spirv.ARM.GraphOutputs %arg0, %arg0 : !spirv.arm.tensor<1xf32>, !spirv.arm.tensor<1xf32>",
       "'spirv.ARM.GraphOutputs' op has 1 operands, but enclosing  spirv.ARM.Graph (@g) returns 2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A body that breaks the rule must still parse, since the comparison under test belongs to the
    // verifier, which runs separately below.
    Operation *root = parse(std::string(header) + c.body + "\n  }\n}");
    ASSERT_TRUE(root) << joinedErrors();
    // The nested case relies on reaching the inner terminator first: the outer one matches the
    // signature and would report nothing.
    Operation *outputs = find(root, "spirv.ARM.GraphOutputs");
    ASSERT_TRUE(outputs);
    EXPECT_EQ(verifyErrors(outputs), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    root->erase();
  }
}

// A terminator in a graph whose signature is broken has nothing to be
// compared with; the graph reports its own fault.
TEST_F(GraphOpsTest, OutputsInABrokenGraphReportNothingOfTheirOwn) {
  // The generic form spells out the properties, so `function_type` can simply be left out.
  Operation *root = parse(R"("spirv.ARM.Graph"() <{sym_name = "g"}> ({
  ^bb0(%arg0: !spirv.arm.tensor<1xf32>):
    "spirv.ARM.GraphOutputs"(%arg0) : (!spirv.arm.tensor<1xf32>) -> ()
  }) : () -> ())");
  ASSERT_TRUE(root) << joinedErrors();
  // Comparing with the empty result list of a graph without a type would give a misleading count
  // message, 1 operand against 0 results, so silence is expected here.
  EXPECT_EQ(verifyErrors(find(root, "spirv.ARM.GraphOutputs")), std::vector<std::string>{});
  EXPECT_EQ(verifyErrors(root), std::vector<std::string>{"'spirv.ARM.Graph' op requires attribute 'function_type'"});
}

//===----------------------------------------------------------------------===//
// Graph constants
//===----------------------------------------------------------------------===//

TEST_F(GraphOpsTest, GraphConstantIdentifierIsTheLow32BitsUnsigned) {
  GraphARMOp graph = graphWithBody("g", {tensor(1)}, {tensor(1)});
  // The constant goes in front, which keeps the outputs terminator last in the block.
  OpBuilder inside = OpBuilder::atBlockBegin(&graph.getBody().front());
  // 4294967295 has all 32 bits set, so the i32 attribute holds it as -1. The getter has to turn
  // that back into the unsigned value.
  GraphConstantARMOp constant = GraphConstantARMOp::create(inside, loc(), tensor(1), uint32_t(4294967295u));
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant.getGraphConstantId(), 4294967295u);
  EXPECT_EQ(Attribute(constant.getGraphConstantIdAttr()), Attribute(b.getI32IntegerAttr(-1)));
  constant.setGraphConstantId(7);
  EXPECT_EQ(Attribute(constant.getGraphConstantIdAttr()), Attribute(b.getI32IntegerAttr(7)));
  EXPECT_EQ(verifyErrors(graph), std::vector<std::string>{});
  EXPECT_EQ(print(constant), "%0 = spirv.ARM.GraphConstant {graph_constant_id = 7 : i32} : !spirv.arm.tensor<1xf32>");
}

// What only a builder can make, and how verification refuses it.
TEST_F(GraphOpsTest, GraphConstantRefusesWhatItsTextCannotSay) {
  GraphARMOp graph = graphWithBody("g", {tensor(1)}, {tensor(1)});
  Block &entry = graph.getBody().front();
  OpBuilder inside = OpBuilder::atBlockBegin(&entry);
  // Without an insertion point, whatever this builder creates belongs to no block.
  OpBuilder detached(getContext());
  struct Case {
    const char *what;
    GraphConstantARMOp op;
    const char *message;
  };
  // The overload that takes an attribute stores it unchecked, so the 64-bit width is found only by
  // verification.
  GraphConstantARMOp wide = GraphConstantARMOp::create(inside, loc(), tensor(1), b.getI64IntegerAttr(1));
  GraphConstantARMOp cleared = GraphConstantARMOp::create(inside, loc(), tensor(1), uint32_t(1));
  // Setting a string where an integer attribute belongs clears the property instead of storing the
  // string. The identifier 1 from the build is lost, and the message therefore speaks of a missing
  // attribute, not of a wrong kind.
  GraphConstantARMOp::setInherentAttr(cleared.getProperties(), "graph_constant_id", b.getStringAttr("1"));
  // Shape and element type are the same as in tensor(1); only the kind of tensor type is wrong.
  GraphConstantARMOp builtinTensor =
      GraphConstantARMOp::create(inside, loc(), RankedTensorType::get({1}, b.getF32Type()), uint32_t(1));
  // The identifier and the result type are valid, so the rule about the enclosing graph is what
  // reports.
  GraphConstantARMOp outside = GraphConstantARMOp::create(detached, loc(), tensor(1), uint32_t(1));
  const Case cases[] = {
      {"64-bit identifier", wide,
       "'spirv.ARM.GraphConstant' op attribute 'graph_constant_id' failed to satisfy constraint: 32-bit signless "
       "integer attribute"},
      {"identifier of another kind", cleared, "'spirv.ARM.GraphConstant' op requires attribute 'graph_constant_id'"},
      {"builtin tensor", builtinTensor,
       "'spirv.ARM.GraphConstant' op result #0 must be any SPIR-V tensorArm type, but got 'tensor<1xf32>'"},
      {"in no block", outside,
       "'spirv.ARM.GraphConstant' op failed to verify that op must appear in a spirv.ARM.Graph op's block"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.op);
    EXPECT_EQ(verifyErrors(c.op), std::vector<std::string>{c.message});
  }
  // No block owns this operation, so it has to be destroyed by hand. The other three belong to the
  // graph's entry block.
  outside->destroy();
}

//===----------------------------------------------------------------------===//
// Graph entry points
//===----------------------------------------------------------------------===//

TEST_F(GraphOpsTest, EntryPointBuildNamesTheGraphAndKeepsTheInterfaceUnchecked) {
  GraphARMOp graph = graphWithBody("main", {tensor(1)}, {tensor(1)});
  // A nested reference, @outer::@inner, where the other interface entry is a flat one.
  Attribute nested = SymbolRefAttr::get(b.getStringAttr("outer"), {FlatSymbolRefAttr::get(b.getStringAttr("inner"))});
  // The build takes the graph operation itself and derives the symbol from its name, here "main".
  GraphEntryPointARMOp entry =
      GraphEntryPointARMOp::create(b, loc(), graph, {SymbolRefAttr::get(getContext(), "in0"), nested});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry.getFn(), "main");
  EXPECT_EQ(entry.getInterface().size(), 2u);
  // A nested entry verifies, prints and reads back.
  EXPECT_EQ(verifyErrors(entry), std::vector<std::string>{});
  std::string text = print(entry);
  EXPECT_EQ(text, "spirv.ARM.GraphEntryPoint @main, @in0, @outer::@inner");
  // The fresh module defines none of the named symbols, yet the text has to parse: reading an
  // entry point does not resolve its references.
  Operation *reread = parse("spirv.module Logical Vulkan {\n" + text + "\n}");
  ASSERT_TRUE(reread) << joinedErrors();
  EXPECT_EQ(print(&tarn::cast<spirv::ModuleOp>(reread).getBody()->front()), text);

  // The setter takes a plain string and wraps it in a flat symbol reference.
  entry.setFn("other");
  EXPECT_EQ(Attribute(entry.getFnAttr()), Attribute(SymbolRefAttr::get(getContext(), "other")));

  // An integer in the interface passes the build and is refused by the verifier.
  GraphEntryPointARMOp notSymbols = GraphEntryPointARMOp::create(b, loc(), graph, {b.getI32IntegerAttr(1)});
  EXPECT_EQ(verifyErrors(notSymbols),
            std::vector<std::string>{"'spirv.ARM.GraphEntryPoint' op attribute 'interface' failed to satisfy "
                                     "constraint: symbol ref array attribute"});
}

using GraphOpsDeathTest = GraphOpsTest;

// EXPECT_DEATH runs its statement in a child process, so the test run itself goes on. The
// DeathTest suffix of the alias makes gtest run this suite ahead of the others.
TEST_F(GraphOpsDeathTest, EntryPointBuildGivenANullGraphEndsTheProcess) {
  EXPECT_DEATH((void)GraphEntryPointARMOp::create(b, loc(), GraphARMOp(), {}),
               "Cannot build 'spirv.ARM.GraphEntryPoint': the op 'graph' is null");
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(GraphOpsTest, EveryGraphOperationNeedsTheGraphCapabilityAndOneOfTwoExtensions) {
  GraphARMOp graph = graphWithBody("g", {tensor(1)}, {tensor(1)});
  Block &entry = graph.getBody().front();
  OpBuilder inside = OpBuilder::atBlockBegin(&entry);
  // Taking the terminator from the back of the block stays right although the constant is created
  // in the same list, because that one is inserted at the front.
  Operation *ops[] = {graph.getOperation(), &entry.back(),
                      GraphConstantARMOp::create(inside, loc(), tensor(1), uint32_t(0)).getOperation(),
                      GraphEntryPointARMOp::create(b, loc(), graph, {}).getOperation()};
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    auto capabilities = QueryCapabilityInterface(op).getCapabilities();
    // The outer list holds requirements that must all be met, and each inner list holds
    // alternatives. One capability is thus required, and further down either of the two extensions
    // is enough.
    ASSERT_EQ(capabilities.size(), 1u);
    EXPECT_EQ(std::vector<Capability>(capabilities[0].begin(), capabilities[0].end()),
              std::vector<Capability>{Capability::GraphARM});
    auto extensions = QueryExtensionInterface(op).getExtensions();
    ASSERT_EQ(extensions.size(), 1u);
    EXPECT_EQ(std::vector<Extension>(extensions[0].begin(), extensions[0].end()),
              (std::vector<Extension>{Extension::SPV_ARM_graph, Extension::SPV_ARM_tensors}));
    EXPECT_EQ(QueryMinVersionInterface(op).getMinVersion(), Version::V_1_0);
    EXPECT_EQ(QueryMaxVersionInterface(op).getMaxVersion(), Version::V_1_6);
  }
}

// The experimental call stands anywhere and needs nothing.
TEST_F(GraphOpsTest, ExperimentalCallKeepsItsOpcodeUnsignedAndNeedsNothing) {
  // 4000000000 is above the signed 32-bit maximum of 2147483647; read as signed, it would come
  // back as -294967296. The call is built directly in the module's body, outside any graph.
  ExperimentalMLCallOp call = ExperimentalMLCallOp::create(b, loc(), b.getI32Type(), uint32_t(4000000000u), {});
  ASSERT_TRUE(call);
  EXPECT_EQ(call.getOpcode(), 4000000000u);
  call.setOpcode(5);
  EXPECT_EQ(Attribute(call.getOpcodeAttr()), Attribute(b.getI32IntegerAttr(5)));
  EXPECT_EQ(verifyErrors(call), std::vector<std::string>{});
  // Without parameters the comma stays, followed by two blanks.
  EXPECT_EQ(print(call), "%0 = spirv.ExperimentalML.Call opcode = 5,  : () -> i32");
  EXPECT_TRUE(QueryCapabilityInterface(call).getCapabilities().empty());
  EXPECT_TRUE(QueryExtensionInterface(call).getExtensions().empty());
  EXPECT_EQ(QueryMinVersionInterface(call).getMinVersion(), Version::V_1_0);
  EXPECT_EQ(QueryMaxVersionInterface(call).getMaxVersion(), Version::V_1_6);

  // As with the graph constant, an attribute of the wrong width is stored by the build and
  // reported only by verification.
  ExperimentalMLCallOp wide = ExperimentalMLCallOp::create(b, loc(), b.getI32Type(), b.getI64IntegerAttr(1), {});
  EXPECT_EQ(verifyErrors(wide), std::vector<std::string>{"'spirv.ExperimentalML.Call' op attribute 'opcode' failed to "
                                                         "satisfy constraint: 32-bit signless integer attribute"});
}

} // namespace
