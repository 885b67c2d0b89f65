// How the enum attributes refuse text: which errors, in which order, at
// which column, in the full form and in the stripped form that operation
// syntax reads.
#include "EnumAttrTestSupport.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

const char kVersionList[] = "expected ::vexo::spirv::Version to be one of: v1.0, v1.1, v1.2, v1.3, v1.4, v1.5, v1.6";
const char kVersionFailure[] =
    "failed to parse SPIRV_VersionAttr parameter 'value' which is to be a `::vexo::spirv::Version`";
const char kFunctionControlList[] =
    "expected ::vexo::spirv::FunctionControl to be one of: None, Inline, DontInline, Pure, Const, OptNoneINTEL";
const char kFunctionControlFailure[] = "failed to parse SPIRV_FunctionControlAttr parameter 'value' which is to be "
                                       "a `::vexo::spirv::FunctionControl`";
const char kSemanticsList[] =
    "expected ::vexo::spirv::MemorySemantics to be one of: None, Acquire, Release, AcquireRelease, "
    "SequentiallyConsistent, UniformMemory, SubgroupMemory, WorkgroupMemory, CrossWorkgroupMemory, "
    "AtomicCounterMemory, ImageMemory, OutputMemory, MakeAvailable, MakeVisible, Volatile";
const char kSemanticsFailure[] = "failed to parse SPIRV_MemorySemanticsAttr parameter 'value' which is to be a "
                                 "`::vexo::spirv::MemorySemantics`";
const char kScopeList[] = "expected ::vexo::spirv::Scope to be one of: CrossDevice, Device, Workgroup, Subgroup, "
                          "Invocation, QueueFamily, ShaderCallKHR";
const char kScopeFailure[] = "failed to parse SPIRV_ScopeAttr parameter 'value' which is to be a `::vexo::spirv::Scope`";

// The stripped form after the mnemonic, and the errors it draws as
// "COLUMN: message", the column counted from the "<". A missing bracket is
// the framework's own error, reported where the framework chooses: in the
// full form it reads the body as one balanced piece, so those cases are
// checked in the stripped form only.
struct ErrorCase {
  const char *mnemonic;
  const char *stripped;
  std::vector<std::string> errors;
  bool strippedOnly = false;
};

std::vector<ErrorCase> errorCases() {
  return {
      // An unknown name: the keyword list where it starts, then the
      // parameter failure at the token after it.
      {"version", "<v1.7>", {std::string("2: ") + kVersionList, std::string("6: ") + kVersionFailure}},
      {"version", "<\"v1.7\">", {std::string("2: ") + kVersionList, std::string("8: ") + kVersionFailure}},
      {"scope", "<device>", {std::string("2: ") + kScopeList, std::string("8: ") + kScopeFailure}},
      {"scope", "<\" Device\">", {std::string("2: ") + kScopeList, std::string("11: ") + kScopeFailure}},
      {"scope", "<\"\">", {std::string("2: ") + kScopeList, std::string("4: ") + kScopeFailure}},
      // No name at all.
      {"version", "<>", {"2: expected valid keyword or string", std::string("2: ") + kVersionFailure}},
      {"version", "< 3 >", {"3: expected valid keyword or string", std::string("3: ") + kVersionFailure}},
      // A plain enumeration reads one name: a "|" is where ">" was due.
      {"scope", "<Device|Workgroup>", {"8: expected '>'"}},
      {"scope", "<Device", {"8: expected '>'"}, true},
      {"scope", "Device>", {"1: expected '<'"}, true},
      // Bit sets: the keyword list stands at the first name of the list,
      // whichever name is unknown, and nothing after that name is read.
      {"function_control",
       "<Inline|Bogus>",
       {std::string("2: ") + kFunctionControlList, std::string("14: ") + kFunctionControlFailure}},
      {"function_control",
       "<Inline|>",
       {"9: expected valid keyword or string", std::string("9: ") + kFunctionControlFailure}},
      {"memory_semantics",
       "<Acquire|Bogus|Release>",
       {std::string("2: ") + kSemanticsList, std::string("15: ") + kSemanticsFailure}},
      {"memory_semantics",
       "<\"None|Acquire\">",
       {std::string("2: ") + kSemanticsList, std::string("16: ") + kSemanticsFailure}},
      {"memory_semantics",
       "<\"Acquire||Release\">",
       {std::string("2: ") + kSemanticsList, std::string("20: ") + kSemanticsFailure}},
      {"memory_semantics",
       "<\"Acquire|\">",
       {std::string("2: ") + kSemanticsList, std::string("12: ") + kSemanticsFailure}},
      {"memory_semantics", "<Acquire Release>", {"10: expected '>'"}},
      // A number in a bit set must fit in 32 unsigned bits.
      {"memory_semantics",
       "<Acquire|0x100000000>",
       {"10: integer value too large", std::string("21: ") + kSemanticsFailure}},
      {"memory_semantics", "<-1>", {"2: integer value too large", std::string("4: ") + kSemanticsFailure}},
      // Names that belong to a neighbouring enumeration.
      {"coop_matrix_layout_khr",
       "<PackedA>",
       {"2: expected ::vexo::spirv::CooperativeMatrixLayoutKHR to be one of: RowMajor, ColumnMajor",
        "9: failed to parse SPIRV_KHR_CooperativeMatrixLayoutAttr parameter 'value' which is to be a "
        "`::vexo::spirv::CooperativeMatrixLayoutKHR`"}},
      {"image_depth_info",
       "<None>",
       {"2: expected ::vexo::spirv::ImageDepthInfo to be one of: NoDepth, IsDepth, DepthUnknown",
        "6: failed to parse SPIRV_DepthAttr parameter 'value' which is to be a `::vexo::spirv::ImageDepthInfo`"}},
      {"tosa_ext_rounding_mode_type",
       "<singleround>",
       {"2: expected ::vexo::spirv::TosaExtRoundingModeType to be one of: SingleRound, InexactRound, DoubleRound",
        "13: failed to parse SPIRV_TosaExtRoundingModeAttr parameter 'value' which is to be a "
        "`::vexo::spirv::TosaExtRoundingModeType`"}},
      {"load_cache_control", "<Cached|Uncached>", {"8: expected '>'"}},
      {"opcode",
       "<0>",
       {"2: expected valid keyword or string",
        "2: failed to parse SPIRV_OpcodeAttr parameter 'value' which is to be a `::vexo::spirv::Opcode`"}},
  };
}

// Shifts the column of "COLUMN: message" by `offset`.
std::string shifted(const std::string &error, int offset) {
  size_t colon = error.find(':');
  return std::to_string(std::stoi(error.substr(0, colon)) + offset) + error.substr(colon);
}

TEST(EnumAttrParseTest, RefusesTextWithExactMessagesAtTheirColumnsInTheFullForm) {
  EnumAttrFixture fixture;
  for (const ErrorCase &c : errorCases()) {
    if (c.strippedOnly)
      continue;
    std::string prefix = std::string("#spirv.") + c.mnemonic;
    SCOPED_TRACE(prefix + c.stripped);
    ParsedAttr parsed = fixture.parseFull(prefix + c.stripped);
    EXPECT_FALSE(parsed.attr);
    std::vector<std::string> expected;
    for (const std::string &error : c.errors)
      expected.push_back(shifted(error, int(prefix.size())));
    // The enclosing parser may add its own errors after the attribute's.
    ASSERT_GE(parsed.errors.size(), expected.size());
    parsed.errors.resize(expected.size());
    EXPECT_EQ(parsed.errors, expected);
  }
}

TEST(EnumAttrParseTest, TheStrippedFormInsideOperationSyntaxRefusesTheSame) {
  EnumAttrFixture fixture;
  for (const ErrorCase &c : errorCases()) {
    SCOPED_TRACE(std::string(c.mnemonic) + " " + c.stripped);
    ParsedAttr parsed = fixture.parseStripped(c.mnemonic, c.stripped);
    EXPECT_FALSE(parsed.attr);
    ASSERT_GE(parsed.errors.size(), c.errors.size());
    parsed.errors.resize(c.errors.size());
    EXPECT_EQ(parsed.errors, c.errors);
  }
}

TEST(EnumAttrParseTest, OperationSyntaxTakesTheFullFormOfTheExpectedClassOnly) {
  EnumAttrFixture fixture;
  ParsedAttr right = fixture.parseStripped("scope", "#spirv.scope<Subgroup>");
  EXPECT_EQ(right.attr, Attribute(ScopeAttr::get(fixture.getContext(), Scope(3))));
  ParsedAttr wrong = fixture.parseStripped("scope", "#spirv.memory_model<Vulkan>");
  EXPECT_FALSE(wrong.attr);
  ASSERT_FALSE(wrong.errors.empty());
  EXPECT_EQ(wrong.errors.front(), "1: invalid kind of attribute specified");
}

} // namespace
