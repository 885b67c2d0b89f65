// The module structure operations through their API: the builds of the
// module (the name-only one among them), functions, global variables and
// the declarations that refer to functions; availability merged from the
// operations' enum attributes; checks that look symbols up from an
// operation without a parent; and what built and read IR prints without a
// verify first.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVAvailability.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVControlFlowOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

class StructureOpsTest : public ::testing::Test, public IRFixture<> {
protected:
  // The builder is left at the end of the parsed module's body, so what a test creates through `b`
  // lands in that module in creation order, and verifying `module` covers it.
  StructureOpsTest() : b(getContext()) {
    module = tarn::cast<spirv::ModuleOp>(parse("spirv.module Logical GLSL450 {\n}"));
    b.setInsertionPointToEnd(module.getBody());
  }

  Location loc() { return UnknownLoc::get(getContext()); }

  // A function without arguments or results whose body only returns.
  FuncOp function(tarn::StringRef name) {
    // The build gives the function an empty body, which is a declaration. The block and its
    // terminator have to be added by hand to make it a definition.
    FuncOp op = FuncOp::create(b, loc(), name, b.getFunctionType({}, {}), FunctionControl::None);
    Block *entry = new Block();
    // The region takes ownership of the block here, so it is freed with the function.
    op.getBody().push_back(entry);
    // A second builder fills the body. Moving `b` instead would put the caller's next operations
    // inside this function and not in the module.
    OpBuilder inside = OpBuilder::atBlockEnd(entry);
    ReturnOp::create(inside, loc());
    return op;
  }

  OpBuilder b;
  spirv::ModuleOp module;
};

//===----------------------------------------------------------------------===//
// Module builds
//===----------------------------------------------------------------------===//

// Whether OpT has the typed build from the module's four attribute handles.
template <typename OpT>
constexpr bool kHasTypedModuleBuild = requires(OpBuilder &builder, OperationState &state) {
  // The expression is checked for overload resolution and never run, so the null handles do no
  // harm. It yields false when no build accepts these four attributes.
  OpT::build(builder, state, AddressingModelAttr(), MemoryModelAttr(), VerCapExtAttr(), StringAttr());
};

TEST(ModuleBuilders, ModuleHasOnlyItsTwoHandWrittenBuilds) {
  EXPECT_FALSE(kHasGenericBuild<spirv::ModuleOp>);
  EXPECT_FALSE(kHasTypedModuleBuild<spirv::ModuleOp>);
  // The positive case shows that the trait can be true at all. Without it, a trait that had
  // stopped matching anything would let the first expectation pass for the wrong reason.
  EXPECT_TRUE(kHasGenericBuild<FuncOp>);
}

TEST_F(StructureOpsTest, NameOnlyModuleNeedsItsModelsBeforeItVerifies) {
  // A builder without an insertion point puts the new module in no block, so nothing owns it and
  // the test has to destroy it at the end.
  OpBuilder detached(getContext());
  auto built = spirv::ModuleOp::create(detached, loc(), tarn::StringRef("shader"));
  ASSERT_TRUE(built);
  EXPECT_EQ(built.getSymName(), std::optional<tarn::StringRef>("shader"));
  ASSERT_NE(built.getBody(), nullptr);
  EXPECT_TRUE(built.getBody()->empty());
  // The builder had no insertion point and still has none.
  EXPECT_EQ(detached.getInsertionBlock(), nullptr);

  // Both models are missing, yet one error is expected: the check stops at the first missing
  // attribute. Setting the addressing model then brings out the error for the memory model.
  EXPECT_EQ(verifyErrors(built), std::vector<std::string>{"'spirv.module' op requires attribute 'addressing_model'"});
  built.setAddressingModel(AddressingModel::Logical);
  EXPECT_EQ(verifyErrors(built), std::vector<std::string>{"'spirv.module' op requires attribute 'memory_model'"});
  built.setMemoryModel(MemoryModel::GLSL450);
  EXPECT_EQ(verifyErrors(built), std::vector<std::string>{});
  EXPECT_EQ(print(built), "spirv.module @shader Logical GLSL450 {\n}");

  // Passing nullopt removes the attribute instead of storing an empty name, so the printed form
  // loses "@shader" altogether.
  built.setSymName(std::nullopt);
  EXPECT_FALSE(built.getSymName());
  EXPECT_EQ(print(built), "spirv.module Logical GLSL450 {\n}");
  built->destroy();
}

TEST_F(StructureOpsTest, ModuleBuildsLeaveTheInsertionPointWhereItWas) {
  // Building a module also makes its body block. If the build left the builder inside that block,
  // the second module below would be nested in the first.
  Block *before = b.getInsertionBlock();
  auto inner = spirv::ModuleOp::create(b, loc(), AddressingModel::Physical64, MemoryModel::OpenCL, std::nullopt,
                                       tarn::StringRef("inner"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(b.getInsertionBlock(), before);
  // The new module went where the builder stood, into the fixture's module.
  EXPECT_EQ(inner->getBlock(), module.getBody());
  EXPECT_EQ(inner.getAddressingModel(), AddressingModel::Physical64);
  EXPECT_EQ(inner.getMemoryModel(), MemoryModel::OpenCL);
  EXPECT_FALSE(inner.getVceTriple());

  // With a triple, the `requires` clause appears in the print. The first build passed nullopt, and
  // there the getter gives an empty optional.
  VerCapExtAttr triple = VerCapExtAttr::get(Version::V_1_2, {Capability::Kernel}, {}, getContext());
  auto withTriple =
      spirv::ModuleOp::create(b, loc(), AddressingModel::Logical, MemoryModel::GLSL450, triple, std::nullopt);
  EXPECT_EQ(withTriple.getVceTriple(), std::optional<VerCapExtAttr>(triple));
  EXPECT_FALSE(withTriple.getSymName());
  EXPECT_EQ(print(withTriple), "spirv.module Logical GLSL450 requires #spirv.vce<v1.2, [Kernel], []> {\n}");
}

TEST_F(StructureOpsTest, ModuleWithoutABlockHasNothingToCheck) {
  // Going through a raw OperationState bypasses the module's own builds, which would add the body
  // block. Both models are supplied so that a missing attribute cannot be what the verifier
  // reports.
  OperationState state(loc(), spirv::ModuleOp::getOperationName());
  state.addAttribute("addressing_model", AddressingModelAttr::get(getContext(), AddressingModel::Logical));
  state.addAttribute("memory_model", MemoryModelAttr::get(getContext(), MemoryModel::GLSL450));
  // The region is present but holds no block, so checks on the body must cope with an empty region
  // before they ask for its first block.
  state.addRegion();
  Operation *op = b.create(state);
  EXPECT_EQ(verifyErrors(op), std::vector<std::string>{});
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(StructureOpsTest, ModuleNeedsWhatItsModelsNeed) {
  struct Case {
    AddressingModel addressing;
    MemoryModel memory;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  };
  // Requirements are lists of lists, with one inner list for each attribute value that needs
  // something. Physical64 and OpenCL give {Addresses} and {Kernel}, the addressing model first,
  // while Logical with GLSL450 gives the single list {Shader}. The comparison depends on that
  // order.
  const Case cases[] = {
      {AddressingModel::Logical, MemoryModel::GLSL450, {{Capability::Shader}}, {}},
      {AddressingModel::Physical64, MemoryModel::OpenCL, {{Capability::Addresses}, {Capability::Kernel}}, {}},
      {AddressingModel::PhysicalStorageBuffer64,
       MemoryModel::Vulkan,
       {{Capability::PhysicalStorageBufferAddresses}, {Capability::VulkanMemoryModel}},
       {{Extension::SPV_EXT_physical_storage_buffer, Extension::SPV_KHR_physical_storage_buffer},
        {Extension::SPV_KHR_vulkan_memory_model}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(stringifyAddressingModel(c.addressing).str() + " " + stringifyMemoryModel(c.memory).str());
    auto op = spirv::ModuleOp::create(b, loc(), c.addressing, c.memory, std::nullopt, std::nullopt);
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
    // None of these models narrows the version range, so the bounds stay at the full v1.0 to v1.6
    // even where an extension is needed.
    EXPECT_EQ(r.minVersion, Version::V_1_0);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
  }
}

TEST_F(StructureOpsTest, FunctionNeedsOneListPerControlBitThatHasOne) {
  struct Case {
    FunctionControl control;
    CapabilityLists capabilities;
  };
  // A bit without requirements adds no list, not an empty one. Inline|DontInline therefore gives
  // {} and not {{}, {}}, and Pure|OptNoneINTEL gives the one list that OptNoneINTEL brings.
  const Case cases[] = {
      {FunctionControl::None, {}},
      {FunctionControl::Inline | FunctionControl::DontInline, {}},
      {FunctionControl::OptNoneINTEL, {{Capability::OptNoneINTEL}}},
      {FunctionControl::Pure | FunctionControl::OptNoneINTEL, {{Capability::OptNoneINTEL}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(stringifyFunctionControl(c.control));
    FuncOp op = FuncOp::create(b, loc(), "f", b.getFunctionType({}, {}), c.control);
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, ExtensionLists{});
    EXPECT_EQ(r.minVersion, Version::V_1_0);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    // Every case builds a function named "f" in the same module, so this one is removed before the
    // next takes the name.
    op->erase();
  }
}

TEST_F(StructureOpsTest, EntryPointNeedsWhatItsModelNeeds) {
  // The entry point build takes the function operation itself and refers to it by symbol, so one
  // function can serve all the cases.
  FuncOp main = function("main");
  struct Case {
    ExecutionModel model;
    CapabilityLists capabilities;
  };
  const Case cases[] = {
      {ExecutionModel::GLCompute, {{Capability::Shader}}},
      {ExecutionModel::Kernel, {{Capability::Kernel}}},
      {ExecutionModel::TessellationControl, {{Capability::Tessellation}}},
      {ExecutionModel::MeshEXT, {{Capability::MeshShadingEXT}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(stringifyExecutionModel(c.model).str());
    auto op = EntryPointOp::create(b, loc(), c.model, main, {});
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, ExtensionLists{});
    EXPECT_EQ(r.minVersion, Version::V_1_0);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
  }
}

TEST_F(StructureOpsTest, ExecutionModesNeedWhatTheirModeNeedsAndIdsAtLeastVersion12) {
  FuncOp main = function("main");
  struct Case {
    bool withIds;
    ExecutionMode mode;
    Version minVersion;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  };
  // The minimum version is the higher of what the operation and its mode ask for.
  // SubgroupsPerWorkgroup raises the plain form to v1.1, while the id form starts at v1.2.
  // Capabilities and extensions come from the mode in both forms.
  const Case cases[] = {
      {false, ExecutionMode::LocalSize, Version::V_1_0, {}, {}},
      {false, ExecutionMode::OriginUpperLeft, Version::V_1_0, {{Capability::Shader}}, {}},
      {false, ExecutionMode::SubgroupsPerWorkgroup, Version::V_1_1, {{Capability::SubgroupDispatch}}, {}},
      {false,
       ExecutionMode::PostDepthCoverage,
       Version::V_1_0,
       {{Capability::SampleMaskPostDepthCoverage}},
       {{Extension::SPV_KHR_post_depth_coverage}}},
      {true, ExecutionMode::LocalSizeId, Version::V_1_2, {}, {}},
      {true, ExecutionMode::LocalSizeHintId, Version::V_1_2, {{Capability::Kernel}}, {}},
      // A mode below v1.2 still gives v1.2 on the id form.
      {true, ExecutionMode::LocalSize, Version::V_1_2, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(stringifyExecutionMode(c.mode).str() + (c.withIds ? " (ids)" : ""));
    // The two creates return different classes, so both arms go down to Operation * to give the
    // conditional one type.
    Operation *op = c.withIds ? ExecutionModeIdOp::create(b, loc(), main, c.mode, {}).getOperation()
                              : ExecutionModeOp::create(b, loc(), main, c.mode, {}).getOperation();
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.minVersion, c.minVersion);
    EXPECT_EQ(r.maxVersion, Version::V_1_6);
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

//===----------------------------------------------------------------------===//
// Builds of functions, variables and declarations
//===----------------------------------------------------------------------===//

TEST_F(StructureOpsTest, FunctionBuildMakesADeclarationWithItsThreeProperties) {
  FunctionType type = b.getFunctionType({b.getI32Type()}, {b.getF32Type()});
  FuncOp op = FuncOp::create(b, loc(), "f", type, FunctionControl::Inline);
  // The dictionary is in name order and lists the properties that are set. An optional one such as
  // linkage_attributes is absent here, so a build that wrote more than its three would show up.
  EXPECT_EQ(print(op->getPropertiesAsAttribute()),
            "{function_control = #spirv.function_control<Inline>, function_type = (i32) -> f32, sym_name = \"f\"}");
  EXPECT_TRUE(op.getBody().empty());
  // With an empty body there is no region to call into, and a null pointer tells callers so.
  EXPECT_EQ(op.getCallableRegion(), nullptr);
  EXPECT_EQ(std::vector<Type>(op.getArgumentTypes().begin(), op.getArgumentTypes().end()),
            std::vector<Type>{b.getI32Type()});

  // Extra attributes go where their names say.
  auto linkage = LinkageAttributesAttr::get(getContext(), b.getStringAttr("f"),
                                            LinkageTypeAttr::get(getContext(), LinkageType::Import));
  FuncOp imported = FuncOp::create(b, loc(), "g", type, FunctionControl::None,
                                   {b.getNamedAttr("linkage_attributes", linkage), b.getNamedAttr("note", b.getUnitAttr())});
  // linkage_attributes is a name the operation declares, so the entry became a property and the
  // getter finds it. `note` is not, so it stayed among the discardable attributes.
  EXPECT_EQ(imported.getLinkageAttributes(), std::optional<LinkageAttributesAttr>(linkage));
  EXPECT_TRUE(imported->getDiscardableAttr("note"));
  EXPECT_EQ(verifyErrors(imported), std::vector<std::string>{});
}

// The entry block takes the function type's inputs, located at the
// function; the module then prints through its own print(raw_ostream &).
TEST_F(StructureOpsTest, FunctionEntryBlockComesFromItsType) {
  // The function gets a location of its own, different from loc(), so the checks below can tell
  // where the arguments' locations came from.
  Location at = FileLineColLoc::get(getContext(), "f.vexo", 3, 5);
  FuncOp op = FuncOp::create(b, at, "f", b.getFunctionType({b.getI32Type(), b.getF32Type()}, {}),
                             FunctionControl::None);
  // The block comes with arguments but without a terminator. The return has to be added before the
  // module can verify.
  Block *entry = op.addEntryBlock();
  ASSERT_EQ(&op.getBody().front(), entry);
  ASSERT_EQ(entry->getNumArguments(), 2u);
  EXPECT_EQ(entry->getArgument(0).getType(), b.getI32Type());
  EXPECT_EQ(entry->getArgument(1).getType(), b.getF32Type());
  EXPECT_EQ(entry->getArgument(0).getLoc(), at);
  EXPECT_EQ(entry->getArgument(1).getLoc(), at);
  OpBuilder inside = OpBuilder::atBlockEnd(entry);
  ReturnOp::create(inside, loc());
  EXPECT_EQ(verifyErrors(module), std::vector<std::string>{});
  std::string text;
  tarn::raw_string_ostream os(text);
  module.print(os);
  os.flush();
  // Printing through the member function ends the text with a newline. The fixture's print() used
  // elsewhere is compared without one.
  EXPECT_EQ(text, "spirv.module Logical GLSL450 {\n  spirv.func @f(%arg0: i32, %arg1: f32) \"None\" {\n"
                  "    spirv.Return\n  }\n}\n");
  // The death check runs the statement in a child process, so the function in this process keeps
  // its single entry block.
  EXPECT_DEATH((void)op.addEntryBlock(), "'spirv.func' op already has an entry block");
}

using StructureOpsDeathTest = StructureOpsTest;

// A function that does not verify may lack its type or hold another: it
// gives no arguments to make an entry block with.
TEST_F(StructureOpsDeathTest, FunctionWithoutAFunctionTypeMakesNoEntryBlock) {
  // The first row leaves the attribute out. The second supplies a type attribute that holds i32,
  // so being a type attribute is not enough to pass for a function type.
  const struct {
    const char *name;
    Attribute type;
  } cases[] = {{"missing", Attribute()}, {"not a function type", TypeAttr::get(b.getI32Type())}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The typed build takes a function type, so these malformed functions can only be assembled
    // from a raw state.
    OperationState state(loc(), FuncOp::getOperationName());
    state.addAttribute("sym_name", b.getStringAttr("f"));
    if (c.type)
      state.addAttribute("function_type", c.type);
    state.addRegion();
    // The cast goes by the operation's name and does not verify, so it succeeds on a function that
    // lacks its type.
    auto op = tarn::cast<FuncOp>(b.create(state));
    EXPECT_DEATH((void)op.addEntryBlock(), "'spirv.func' op has no function type to make an entry block from");
    op->erase();
  }
}

// The builds that refer to an op by its symbol need the op.
TEST_F(StructureOpsDeathTest, BuildsGivenANullOpEndTheProcessNamingIt) {
  // A default-constructed op handle is null and has no symbol to refer to. The message gives both
  // the operation being built and the parameter, so a caller with several handles knows which one
  // was null.
  EXPECT_DEATH((void)AddressOfOp::create(b, loc(), GlobalVariableOp()),
               "Cannot build 'spirv.vexo.addressof': the op 'variable' is null");
  EXPECT_DEATH((void)EntryPointOp::create(b, loc(), ExecutionModel::Fragment, FuncOp(), {}),
               "Cannot build 'spirv.EntryPoint': the op 'function' is null");
  EXPECT_DEATH((void)ExecutionModeOp::create(b, loc(), FuncOp(), ExecutionMode::LocalSize, {8, 1, 1}),
               "Cannot build 'spirv.ExecutionMode': the op 'function' is null");
  EXPECT_DEATH((void)ExecutionModeIdOp::create(b, loc(), FuncOp(), ExecutionMode::LocalSizeId, {}),
               "Cannot build 'spirv.ExecutionModeId': the op 'function' is null");
}

TEST_F(StructureOpsTest, VariableBuildsWriteTheirDecorations) {
  Type pointer = PointerType::get(b.getF32Type(), StorageClass::Uniform);
  // The two numbers are the descriptor set and the binding, in that order. With both present they
  // print as the bind(1, 2) clause and not in the dictionary.
  auto bound = GlobalVariableOp::create(b, loc(), pointer, "bound", 1u, 2u);
  EXPECT_EQ(bound.getDescriptorSet(), std::optional<uint32_t>(1));
  EXPECT_EQ(bound.getBinding(), std::optional<uint32_t>(2));
  EXPECT_EQ(print(bound), "spirv.GlobalVariable @bound bind(1, 2) : !spirv.ptr<f32, Uniform>");

  auto builtIn = GlobalVariableOp::create(b, loc(), PointerType::get(b.getF32Type(), StorageClass::Input), "id",
                                          BuiltIn::GlobalInvocationId);
  // The built-in is stored under its enumerator's name as a string, so the getter returns text and
  // not a BuiltIn value.
  EXPECT_EQ(builtIn.getBuiltIn(), std::optional<tarn::StringRef>("GlobalInvocationId"));
  EXPECT_FALSE(builtIn.getBinding());

  // Only a binding: no clause, the number in the dictionary.
  auto bindingOnly = GlobalVariableOp::create(b, loc(), pointer, "only", FlatSymbolRefAttr());
  bindingOnly.setBinding(7u);
  EXPECT_EQ(print(bindingOnly), "spirv.GlobalVariable @only {binding = 7 : i32} : !spirv.ptr<f32, Uniform>");
  // After this the variable carries no decoration, and that is the state in which the loop below
  // verifies it.
  bindingOnly.setBinding(std::nullopt);
  EXPECT_FALSE(bindingOnly.getBinding());
  for (Operation *op : {bound.getOperation(), builtIn.getOperation(), bindingOnly.getOperation()})
    EXPECT_EQ(verifyErrors(op), std::vector<std::string>{});
}

// The dictionary a variable prints is its inherent attributes beside its
// discardable ones in name order; of a discardable that shares an inherent
// name (only the API makes one) it holds the one the op's dictionary keeps.
TEST_F(StructureOpsTest, VariableDictionaryMergesInherentAndDiscardableNamesOnce) {
  Type pointer = PointerType::get(b.getF32Type(), StorageClass::Input);
  auto variable = GlobalVariableOp::create(b, loc(), pointer, "v", FlatSymbolRefAttr());
  // The setter writes the inherent attribute, while `zzz` on the next line goes to the
  // discardables. The print has to merge the two stores into one sorted dictionary.
  variable.setLocation(1u);
  variable->setDiscardableAttr(b.getStringAttr("zzz"), b.getI32IntegerAttr(3));
  EXPECT_EQ(print(variable), "spirv.GlobalVariable @v {location = 1 : i32, zzz = 3 : i32} : !spirv.ptr<f32, Input>");
  // The same name right after the inherent one, then with another name
  // between them.
  variable->setDiscardableAttr(b.getStringAttr("location"), b.getI32IntegerAttr(7));
  // The inherent value is still 1, but the merged dictionary holds the discardable 7. The print
  // must agree with it and show `location` a single time.
  EXPECT_EQ(variable->getAttrDictionary().get("location"), b.getI32IntegerAttr(7));
  EXPECT_EQ(print(variable), "spirv.GlobalVariable @v {location = 7 : i32, zzz = 3 : i32} : !spirv.ptr<f32, Input>");
  variable->setDiscardableAttr(b.getStringAttr("aaa"), b.getUnitAttr());
  EXPECT_EQ(print(variable),
            "spirv.GlobalVariable @v {aaa, location = 7 : i32, zzz = 3 : i32} : !spirv.ptr<f32, Input>");
  // An elided inherent name is not printed from the discardables either.
  variable->setDiscardableAttr(b.getStringAttr("sym_name"), b.getStringAttr("w"));
  // The symbol still prints as @v. The name comes from the inherent attribute, and the discardable
  // "w" shows up neither there nor in the dictionary.
  EXPECT_EQ(print(variable),
            "spirv.GlobalVariable @v {aaa, location = 7 : i32, zzz = 3 : i32} : !spirv.ptr<f32, Input>");
}

// Prints that name one table of type texts leave the texts of the dialect
// types and vectors they printed there (not those of the types nested in
// them, which the outer text holds), and write a type found there from its
// text, at any depth.
TEST_F(StructureOpsTest, PrintsGivenTypeTextsShareThem) {
  Type vector = VectorType::get({4}, b.getF32Type());
  Type pointer = PointerType::get(vector, StorageClass::Uniform);
  auto variable = GlobalVariableOp::create(b, loc(), pointer, "v", FlatSymbolRefAttr());
  // The same variable is printed with a table or with none. assumeVerified skips the verification
  // before the print, so the output depends on the type texts alone.
  auto printWith = [&](PrintedTypeTexts *texts) {
    std::string text;
    tarn::raw_string_ostream os(text);
    variable->print(os, OpPrintingFlags().assumeVerified().useTypeTexts(texts));
    return os.str();
  };
  const std::string alone = "spirv.GlobalVariable @v : !spirv.ptr<vector<4xf32>, Uniform>\n";
  EXPECT_EQ(printWith(nullptr), alone);
  PrintedTypeTexts texts;
  EXPECT_EQ(printWith(&texts), alone);
  // The table is keyed by the type's uniqued pointer, so the handle made above finds the entry
  // that the print left.
  auto knownPointer = texts.texts.find(pointer.getAsOpaquePointer());
  ASSERT_NE(knownPointer, texts.texts.end());
  EXPECT_EQ(knownPointer->second, "!spirv.ptr<vector<4xf32>, Uniform>");
  EXPECT_EQ(texts.texts.count(vector.getAsOpaquePointer()), 0u);
  EXPECT_EQ(printWith(&texts), alone);
  // A text that no type prints as is planted for the vector. If it turns up in the output, it can
  // only have come from the table.
  texts.texts[vector.getAsOpaquePointer()] = "vector<from the table>";
  // The pointer still has its own entry, and that whole text is used, so the planted one is not
  // reached.
  EXPECT_EQ(printWith(&texts), alone);
  // Without its entry the pointer type has to be written out again. On the way it meets the nested
  // vector and takes the planted text.
  texts.texts.erase(pointer.getAsOpaquePointer());
  EXPECT_EQ(printWith(&texts), "spirv.GlobalVariable @v : !spirv.ptr<vector<from the table>, Uniform>\n");
  // Printing without a table is unaffected, so the texts live in the table passed in and nowhere
  // shared.
  EXPECT_EQ(printWith(nullptr), alone);
}

TEST_F(StructureOpsTest, AddressOfAVariableTakesItsTypeAndNameAndPassesVerification) {
  Type pointer = PointerType::get(b.getI32Type(), StorageClass::StorageBuffer);
  auto counter = GlobalVariableOp::create(b, loc(), pointer, "counter", FlatSymbolRefAttr());
  FuncOp f = function("f");
  // The function's block already ends in its return, and a terminator must stay last, so the new
  // operation goes to the front.
  OpBuilder inside = OpBuilder::atBlockBegin(&f.getBody().front());
  auto address = AddressOfOp::create(inside, loc(), counter);
  EXPECT_EQ(address.getPointer().getType(), pointer);
  EXPECT_EQ(address.getVariable(), "counter");
  std::string suggested;
  // The callback copies the name into a string because a StringRef does not own its characters and
  // may not outlive the call.
  address.getAsmResultNames([&](Value, tarn::StringRef name) { suggested = name.str(); });
  EXPECT_EQ(suggested, "counter_addr");
  EXPECT_EQ(verifyErrors(module), std::vector<std::string>{});
}

TEST_F(StructureOpsTest, AddressWithoutAVariableSuggestsNoName) {
  // The printer names results before anything is verified.
  OperationState state(loc(), AddressOfOp::getOperationName());
  // The result type is given but the `variable` attribute is not. The operation has a result to
  // name and nothing to name it after.
  state.addTypes({PointerType::get(b.getF32Type(), StorageClass::Private)});
  auto address = tarn::cast<AddressOfOp>(b.create(state));
  bool named = false;
  // The callback must not run at all. Suggesting a bare "_addr" would count as a failure too.
  address.getAsmResultNames([&](Value, tarn::StringRef) { named = true; });
  EXPECT_FALSE(named);
}

TEST_F(StructureOpsTest, EntryPointAndExecutionModesReferToTheirFunction) {
  FuncOp main = function("main");
  Type pointer = PointerType::get(b.getF32Type(), StorageClass::Input);
  auto in = GlobalVariableOp::create(b, loc(), pointer, "in", FlatSymbolRefAttr());
  // The interface is passed as symbol references and prints after the function, here as "@main,
  // @in".
  auto entry = EntryPointOp::create(b, loc(), ExecutionModel::Fragment, main, {SymbolRefAttr::get(in.getOperation())});
  auto mode = ExecutionModeOp::create(b, loc(), main, ExecutionMode::LocalSize, {8, -1, 1});
  auto ids = ExecutionModeIdOp::create(b, loc(), main, ExecutionMode::LocalSizeId,
                                       {SymbolRefAttr::get(in.getOperation())});
  EXPECT_EQ(entry.getFn(), "main");
  EXPECT_EQ(print(entry), "spirv.EntryPoint \"Fragment\" @main, @in");
  // The values are signed: -1 prints as -1 and not as 4294967295. The loop below checks that each
  // is stored as a signless 32-bit integer.
  EXPECT_EQ(print(mode), "spirv.ExecutionMode @main \"LocalSize\", 8, -1, 1");
  EXPECT_EQ(print(ids), "spirv.ExecutionModeId @main \"LocalSizeId\" @in");
  for (Attribute value : mode.getValues())
    EXPECT_TRUE(tarn::cast<IntegerAttr>(value).getType().isSignlessInteger(32));
  // All 32 bits set read as -1.
  mode->setAttr("values", b.getArrayAttr({IntegerAttr::get(b.getI32Type(), tarn::APInt(32, 0xFFFFFFFFu))}));
  EXPECT_EQ(print(mode), "spirv.ExecutionMode @main \"LocalSize\", -1");
  EXPECT_EQ(verifyErrors(module), std::vector<std::string>{});
}

//===----------------------------------------------------------------------===//
// Symbol lookups from an operation in no block
//===----------------------------------------------------------------------===//

TEST_F(StructureOpsTest, LookupsFromAnOperationWithoutAParentFindNothing) {
  OpBuilder detached(getContext());
  // This build takes ready-made attributes, so it can refer to symbols that no operation defines.
  auto ids = ExecutionModeIdOp::create(detached, loc(), b.getSymbolRefAttr("main"),
                                       ExecutionModeAttr::get(getContext(), ExecutionMode::LocalSizeId),
                                       b.getArrayAttr({b.getSymbolRefAttr("x")}));
  // Resolving "x" needs an enclosing symbol table, and this operation has no parent. The lookup
  // has to come back empty and become an ordinary error without following the null parent.
  EXPECT_EQ(verifyErrors(ids),
            std::vector<std::string>{"'spirv.ExecutionModeId' op cannot find symbol referenced by value operand: x"});
  auto reference = ReferenceOfOp::create(detached, loc(), b.getI32Type(), b.getSymbolRefAttr("sc"));
  EXPECT_EQ(verifyErrors(reference), std::vector<std::string>{
                                         "'spirv.vexo.referenceof' op expected spirv.SpecConstant or "
                                         "spirv.SpecConstantComposite symbol"});
  // These operations sit in no block, so nothing else would free them.
  ids->destroy();
  reference->destroy();
}

//===----------------------------------------------------------------------===//
// A whole module through text and bytecode
//===----------------------------------------------------------------------===//

// Printed with the default flags, as a client prints what it built or read.
static std::string printUnverified(Operation *op) {
  std::string text;
  tarn::raw_string_ostream os(text);
  op->print(os);
  os.flush();
  return text;
}

TEST_F(StructureOpsTest, BuiltAndReadIRPrintsInTheCustomFormWithoutAVerifyFirst) {
  FuncOp main = function("main");
  // The fixture only parsed and extended the module. Were the flag already set, the print below
  // could skip its verification and the test would prove nothing about it.
  ASSERT_FALSE(module->isKnownVerified());
  EXPECT_EQ(printUnverified(module),
            "spirv.module Logical GLSL450 {\n  spirv.func @main() \"None\" {\n    spirv.Return\n  }\n}\n");
  // The print verified what it printed, once, and said nothing.
  EXPECT_TRUE(module->isKnownVerified());
  EXPECT_TRUE(main->isKnownVerified());
  EXPECT_EQ(joinedErrors(), "");

  // What fails to verify prints generically, with what it holds, and the
  // failure is not reported by the printer.
  OpBuilder detached(getContext());
  // The name-only build leaves both models unset, which is enough to make this module fail
  // verification. The function put inside it is complete.
  auto unfinished = spirv::ModuleOp::create(detached, loc(), tarn::StringRef("unfinished"));
  OpBuilder inside = OpBuilder::atBlockEnd(unfinished.getBody());
  FuncOp inner = FuncOp::create(inside, loc(), "inner", inside.getFunctionType({}, {}), FunctionControl::None);
  Block *entry = new Block();
  inner.getBody().push_back(entry);
  OpBuilder body = OpBuilder::atBlockEnd(entry);
  ReturnOp::create(body, loc());
  std::string printed = printUnverified(unfinished);
  // rfind with position 0 can match only at the very start, so this is a prefix test. The return
  // nested two levels down must be generic too, though nothing is wrong with it.
  EXPECT_EQ(printed.rfind("\"spirv.module\"()", 0), 0u) << printed;
  EXPECT_NE(printed.find("\n    \"spirv.Return\"() : () -> ()\n"), std::string::npos) << printed;
  // A failed verification leaves the flag clear, so the module is not taken for a verified one by
  // a later print.
  EXPECT_FALSE(unfinished->isKnownVerified());
  EXPECT_EQ(joinedErrors(), "");
  unfinished->destroy();

  // Read from bytecode, the module prints as it was written.
  std::string bytes;
  tarn::raw_string_ostream os(bytes);
  // The module printed at the top of the test is written here, and the comparison at the end
  // prints it once more as the reference.
  ASSERT_TRUE(tarn::succeeded(writeBytecodeToFile(module, os, BytecodeWriterConfig())));
  os.flush();
  // The reader puts what it reads into this block, which owns it and frees it at the end of the
  // test.
  Block block;
  ASSERT_TRUE(tarn::succeeded(readBytecodeFile(bytes, &block, ParserConfig(getContext())))) << joinedErrors();
  ASSERT_EQ(block.getOperations().size(), 1u);
  // Being verified is not carried over by the bytecode. The read module starts with the flag
  // clear, so the next print has to verify it before using the custom form.
  EXPECT_FALSE(block.front().isKnownVerified());
  EXPECT_EQ(printUnverified(&block.front()), printUnverified(module));
}

} // namespace
