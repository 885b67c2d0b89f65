// The two messages of every enum attribute class against an independent
// table of what each class is: its mnemonic, its definition name, its
// enumeration and how many names its keyword list holds; and the keyword
// list itself against the declaration order of the enumeration.
#include "EnumAttrTestSupport.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Asks every enum attribute class to parse a name it does not have and checks the two errors that
// come back against a table written out by hand. The walk over the classes and the walk over the
// table advance in step, so the order of the rows matters as much as their content. The keyword
// list is cut out of the first error and compared name by name with the enumeration's traits. Two
// further tests pin stretches of single lists and the exact size of the capability message.
struct ClassRow {
  const char *mnemonic;
  // Cannot be derived from the enumeration's name, so it has its own column: ImageDepthInfo goes
  // with SPIRV_DepthAttr.
  const char *definitionName;
  // Unqualified; the test puts "::vexo::spirv::" in front, which is how both messages spell it.
  const char *enumName;
  // Counts "None" for a bit set: function_control has 6, which is None and five flags.
  size_t keywordCount;
};

// In registration order: the declaration order of the enumerations.
const ClassRow kClasses[] = {
    {"version", "SPIRV_VersionAttr", "Version", 7},
    {"device_type", "SPIRV_DeviceTypeAttr", "DeviceType", 5},
    {"vendor", "SPIRV_VendorAttr", "Vendor", 10},
    {"client_api", "SPIRV_ClientAPIAttr", "ClientAPI", 5},
    {"ext", "SPIRV_ExtensionAttr", "Extension", 110},
    {"capability", "SPIRV_CapabilityAttr", "Capability", 214},
    {"addressing_model", "SPIRV_AddressingModelAttr", "AddressingModel", 4},
    {"built_in", "SPIRV_BuiltInAttr", "BuiltIn", 96},
    {"decoration", "SPIRV_DecorationAttr", "Decoration", 105},
    {"dim", "SPIRV_DimAttr", "Dim", 7},
    {"execution_mode", "SPIRV_ExecutionModeAttr", "ExecutionMode", 76},
    {"execution_model", "SPIRV_ExecutionModelAttr", "ExecutionModel", 15},
    {"f_p_encoding", "SPIRV_FPEncodingAttr", "FPEncoding", 3},
    {"fp_rounding_mode", "SPIRV_FPRoundingModeAttr", "FPRoundingMode", 4},
    {"function_control", "SPIRV_FunctionControlAttr", "FunctionControl", 6},
    {"group_operation", "SPIRV_GroupOperationAttr", "GroupOperation", 7},
    {"image_format", "SPIRV_ImageFormatAttr", "ImageFormat", 42},
    {"image_operands", "SPIRV_ImageOperandsAttr", "ImageOperands", 17},
    {"linkage_type", "SPIRV_LinkageTypeAttr", "LinkageType", 4},
    {"loop_control", "SPIRV_LoopControlAttr", "LoopControl", 18},
    {"memory_access", "SPIRV_MemoryAccessAttr", "MemoryAccess", 9},
    {"memory_model", "SPIRV_MemoryModelAttr", "MemoryModel", 4},
    {"memory_semantics", "SPIRV_MemorySemanticsAttr", "MemorySemantics", 15},
    {"scope", "SPIRV_ScopeAttr", "Scope", 7},
    {"selection_control", "SPIRV_SelectionControlAttr", "SelectionControl", 3},
    {"storage_class", "SPIRV_StorageClassAttr", "StorageClass", 24},
    {"packed_vector_format", "SPIRV_PackedVectorFormatAttr", "PackedVectorFormat", 1},
    {"image_depth_info", "SPIRV_DepthAttr", "ImageDepthInfo", 3},
    {"image_arrayed_info", "SPIRV_ArrayedAttr", "ImageArrayedInfo", 2},
    {"image_sampling_info", "SPIRV_SamplingAttr", "ImageSamplingInfo", 2},
    {"image_sampler_use_info", "SPIRV_SamplerUseAttr", "ImageSamplerUseInfo", 3},
    {"matrixLayout", "SPIRV_MatrixLayoutAttr", "MatrixLayout", 4},
    {"coop_matrix_use_khr", "SPIRV_KHR_CooperativeMatrixUseAttr", "CooperativeMatrixUseKHR", 3},
    {"coop_matrix_layout_khr", "SPIRV_KHR_CooperativeMatrixLayoutAttr", "CooperativeMatrixLayoutKHR", 2},
    {"cooperative_matrix_operands_khr", "SPIRV_KHR_CooperativeMatrixOperandsAttr", "CooperativeMatrixOperandsKHR", 6},
    {"load_cache_control", "SPIRV_INTEL_LoadCacheControlAttr", "LoadCacheControl", 5},
    {"store_cache_control", "SPIRV_INTEL_StoreCacheControlAttr", "StoreCacheControl", 4},
    {"quad_swap_direction", "SPIRV_QuadSwapDirectionAttr", "QuadSwapDirection", 3},
    {"opcode", "SPIRV_OpcodeAttr", "Opcode", 280},
    {"fastmath_mode", "SPIRV_FPFastMathModeAttr", "FPFastMathMode", 8},
    {"tosa_ext_acc_type", "SPIRV_TosaExtAccTypeAttr", "TosaExtAccType", 4},
    {"tosa_ext_resize_mode_type", "SPIRV_TosaExtResizeModeAttr", "TosaExtResizeModeType", 2},
    {"tosa_ext_nan_propagation_mode_type", "SPIRV_TosaExtNaNPropagationModeAttr", "TosaExtNaNPropagationModeType", 2},
    {"tosa_ext_rounding_mode_type", "SPIRV_TosaExtRoundingModeAttr", "TosaExtRoundingModeType", 3},
};

// Cuts at each ", " and keeps the rest as the last name, so "A, B" gives A and B. Text without a
// separator comes back as one element, and so does empty text, which means the result is never
// empty.
std::vector<std::string> splitList(const std::string &text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(", ", start);
    names.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos)
      return names;
    start = comma + 2;
  }
}

// The keyword-list message that an unknown name draws from `AttrT`.
template <typename AttrT> std::vector<std::string> errorsForUnknownName(EnumAttrFixture &fixture) {
  // NoSuchName must stay a name that no enumeration declares. Its ten letters also enter the
  // column of the second error, so another length changes the 19 used in the test below.
  return fixture.parseFull("#spirv." + AttrT::mnemonic.str() + "<NoSuchName>").errors;
}

// A failed ASSERT inside the lambda returns from the lambda only, so it ends the checks of one
// class and not of the whole test.
TEST(EnumAttrKeywordListTest, EveryClassListsItsEnumerationInDeclarationOrderAndNamesItsDefinition) {
  EnumAttrFixture fixture;
  size_t index = 0;
  forEachEnumAttr([&]<typename AttrT>() {
    using ValueT = typename AttrT::ValueType;
    using Traits = EnumTraits<ValueT>;
    // Guards the table access below when there are more classes than rows.
    ASSERT_LT(index, std::size(kClasses));
    // The index moves on before any later ASSERT can return, so a failing class does not shift the
    // rows of the classes after it.
    const ClassRow &row = kClasses[index++];
    SCOPED_TRACE(row.mnemonic);
    EXPECT_EQ(AttrT::mnemonic, row.mnemonic);
    EXPECT_EQ(Traits::name, row.enumName);

    std::string qualified = std::string("::vexo::spirv::") + row.enumName;
    std::vector<std::string> errors = errorsForUnknownName<AttrT>(fixture);
    ASSERT_GE(errors.size(), 2u);
    // The name starts after "#spirv." (7 characters), the mnemonic and "<", and columns count from
    // 1, hence size plus 9. For scope, with 5 letters, that is column 14.
    std::string listPrefix = std::to_string(AttrT::mnemonic.size() + 9) + ": expected " + qualified + " to be one of: ";
    // rfind with position 0 matches only at the start of the text, so column, qualified name and
    // wording are all fixed before the list is cut off by length.
    ASSERT_EQ(errors[0].rfind(listPrefix, 0), 0u) << errors[0];
    std::vector<std::string> names = splitList(errors[0].substr(listPrefix.size()));
    EXPECT_EQ(names.size(), row.keywordCount);
    // The list is the enumeration's cases in declaration order: each name
    // is the name of the next declared case, and reads back as that case.
    ASSERT_EQ(names.size(), Traits::cases().size());
    for (size_t i = 0; i < names.size(); ++i) {
      ValueT declared = Traits::cases()[i];
      EXPECT_EQ(names[i], tarn::StringRef(stringifyEnum(declared)).str()) << "at " << i;
      // Reading the name back shows that it leads to this very case; a name shared by two cases
      // would fail at one of them.
      std::optional<ValueT> read = Traits::symbolize(tarn::StringRef(names[i]));
      ASSERT_TRUE(read.has_value()) << names[i];
      EXPECT_EQ(*read, declared);
    }
    // The zero case leads every bit set's list. The union test in EnumAttrTest.cpp skips index 0
    // on that ground.
    if (Traits::isBitEnum) {
      EXPECT_EQ(names.front(), "None");
    }
    // The parameter failure stands at the token after the ten-letter name, so at size plus 19:
    // column 24 for scope.
    EXPECT_EQ(errors[1], std::to_string(AttrT::mnemonic.size() + 19) + ": failed to parse " + row.definitionName +
                             " parameter 'value' which is to be a `" + qualified + "`");
  });
  // Catches rows left over when there are fewer classes than rows.
  EXPECT_EQ(index, std::size(kClasses));
}

// A stretch of a keyword list that declaration order puts where ascending
// values would not.
struct OrderCase {
  const char *mnemonic;
  // Searched for anywhere in the message, so it must match spacing and commas exactly. A stretch
  // that begins with "one of: " is thereby tied to the start of the list.
  const char *stretch;
};

TEST(EnumAttrKeywordListTest, ListsKeepDeclarationOrderWhereItIsNotValueOrder) {
  // Values run otherwise here: CPU is device type 0 yet stands fourth, and LoopCoalesceINTEL
  // (0x100000) comes before MaxConcurrencyINTEL (0x20000).
  const OrderCase cases[] = {
      {"device_type", "one of: Other, IntegratedGPU, DiscreteGPU, CPU, Unknown"},
      {"vendor", ", SwiftShader, Unknown"},
      {"loop_control", "PartialCount, InitiationIntervalINTEL, LoopCoalesceINTEL, MaxConcurrencyINTEL, "
                       "MaxInterleavingINTEL, DependencyArrayINTEL, SpeculatedIterationsINTEL, PipelineEnableINTEL, "
                       "NoFusionINTEL"},
      {"image_operands", "SignExtend, Offsets, ZeroExtend, Nontemporal"},
      {"opcode", "one of: OpNop, OpUndef, OpSourceContinued, OpSource,"},
      {"opcode", "OpDecorateId, OpTypeNamedBarrier, OpNamedBarrierInitialize"},
      {"opcode", "OpTypeGraphARM, OpGraphConstantARM"},
      {"opcode", "OpMaskedGatherINTEL, OpMaskedScatterINTEL"},
      {"capability", "one of: Matrix, Addresses, Linkage, Kernel,"},
      {"capability", "GroupUniformArithmeticKHR, Shader, Vector16"},
      {"ext", "SPV_INTEL_unstructured_loop_controls, SPV_INTEL_fpga_loop_controls"},
  };
  EnumAttrFixture fixture;
  for (const OrderCase &c : cases) {
    SCOPED_TRACE(c.stretch);
    std::vector<std::string> errors =
        fixture.parseFull(std::string("#spirv.") + c.mnemonic + "<NoSuchName>").errors;
    // The next line reads errors[0], which needs at least one error.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find(c.stretch), std::string::npos) << errors[0];
  }
}

TEST(EnumAttrKeywordListTest, TheCapabilityListMessageHoldsAll214Names) {
  EnumAttrFixture fixture;
  // The blank inside the quotes is part of the name for a plain enumeration, so "Shader " is
  // unknown although Shader is a case.
  ParsedAttr parsed = fixture.parseFull("#spirv.capability<\"Shader \">");
  ASSERT_GE(parsed.errors.size(), 2u);
  // Drops the column. It has to be the first ": ", because the message has another one after "one
  // of".
  std::string message = parsed.errors[0].substr(parsed.errors[0].find(": ") + 2);
  EXPECT_EQ(message.size(), 4787u);
  EXPECT_EQ(message.rfind("expected ::vexo::spirv::Capability to be one of: Matrix, ", 0), 0u);
  // The last 28 characters are the separator (2) and the last name (26), which shows that the list
  // runs to its end.
  EXPECT_EQ(message.substr(message.size() - 28), ", Float8CooperativeMatrixEXT");
  std::string failure = parsed.errors[1].substr(parsed.errors[1].find(": ") + 2);
  // 16 for "failed to parse ", 20 for the definition name, 36 for the words up to the type, and 27
  // for the qualified name with its backquotes.
  EXPECT_EQ(failure.size(), 99u);
}

} // namespace
