// Conversions between enumeration values, keywords and numbers.

#include "EnumTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace vexo::spirv::test {
namespace {

// Case counts of every enumeration; a bit set counts "None" too.
const std::map<std::string, size_t> kCaseCounts = {
    {"Version", 7}, {"DeviceType", 5}, {"Vendor", 10}, {"ClientAPI", 5}, {"Extension", 110},
    {"Capability", 214}, {"AddressingModel", 4}, {"BuiltIn", 96}, {"Decoration", 105}, {"Dim", 7},
    {"ExecutionMode", 76}, {"ExecutionModel", 15}, {"FPEncoding", 3}, {"FPRoundingMode", 4},
    {"FunctionControl", 6}, {"GroupOperation", 7}, {"ImageFormat", 42}, {"ImageOperands", 17},
    {"LinkageType", 4}, {"LoopControl", 18}, {"MemoryAccess", 9}, {"MemoryModel", 4},
    {"MemorySemantics", 15}, {"Scope", 7}, {"SelectionControl", 3}, {"StorageClass", 24},
    {"PackedVectorFormat", 1}, {"ImageDepthInfo", 3}, {"ImageArrayedInfo", 2}, {"ImageSamplingInfo", 2},
    {"ImageSamplerUseInfo", 3}, {"MatrixLayout", 4}, {"CooperativeMatrixUseKHR", 3},
    {"CooperativeMatrixLayoutKHR", 2}, {"CooperativeMatrixOperandsKHR", 6}, {"LoadCacheControl", 5},
    {"StoreCacheControl", 4}, {"QuadSwapDirection", 3}, {"Opcode", 280}, {"FPFastMathMode", 8},
    {"TosaExtAccType", 4}, {"TosaExtResizeModeType", 2}, {"TosaExtNaNPropagationModeType", 2},
    {"TosaExtRoundingModeType", 3}};

TEST(EnumCountTest, EveryEnumerationHasItsNumberOfCases) {
  size_t enumerations = 0;
  // The check runs in both directions: the lambda looks up each enumeration in the table, and the
  // final count finds table entries that no enumeration used. Adding an enumeration or a case
  // therefore means editing kCaseCounts too.
  forEachEnum([&enumerations]<typename EnumT>() {
    using Traits = EnumTraits<EnumT>;
    std::string name(Traits::name);
    // ASSERT_EQ returns from this lambda call only, so the remaining enumerations are still
    // visited. It also keeps at() below from throwing on a name the table lacks, and it skips the
    // increment, which makes the final count fail as well.
    ASSERT_EQ(kCaseCounts.count(name), 1u) << name;
    EXPECT_EQ(Traits::keywords().size(), kCaseCounts.at(name)) << name;
    // The two lists are parallel: entry i of one belongs to entry i of the other. The tests below
    // index both with the same i and depend on equal lengths.
    EXPECT_EQ(Traits::cases().size(), Traits::keywords().size()) << name;
    ++enumerations;
  });
  EXPECT_EQ(enumerations, kCaseCounts.size());
}

TEST(KeywordLookupTest, EveryCaseRoundTrips) {
  forEachEnum([]<typename EnumT>() {
    using Traits = EnumTraits<EnumT>;
    // Each entry must survive three conversions: keyword to value, value to keyword, and number to
    // value. Two keywords for one number would fail here, because stringify can give back only one
    // of them.
    for (size_t i = 0; i < Traits::keywords().size(); ++i) {
      tarn::StringRef keyword = Traits::keywords()[i];
      EnumT value = Traits::cases()[i];
      SCOPED_TRACE(std::string(Traits::name) + "::" + keyword.str());
      EXPECT_EQ(Traits::symbolize(keyword), value);
      EXPECT_EQ(Traits::stringify(value), keyword.str());
      // The cast to uint32_t selects the overload that takes a number, which is separate from the
      // keyword lookup two lines up.
      EXPECT_EQ(Traits::symbolize(uint32_t(value)), value);
    }
  });
}

// Exact keyword match: a text is accepted only when it equals a keyword
// byte for byte, and then it gives that keyword's case. The mutations of
// every keyword are checked against a plain search of the keyword list.
template <typename EnumT> void checkExactKeywords() {
  using Traits = EnumTraits<EnumT>;
  // The reference answer comes from a linear search and not from a fixed "no value", because a
  // mutation can be another valid keyword. Dropping the last character of "Rgba16f" (2) leaves
  // "Rgba16", which is case 10 and must be accepted as such.
  auto expected = [](const std::string &text) -> std::optional<EnumT> {
    for (size_t i = 0; i < Traits::keywords().size(); ++i)
      if (Traits::keywords()[i].str() == text)
        return Traits::cases()[i];
    return std::nullopt;
  };
  for (tarn::StringRef keywordRef : Traits::keywords()) {
    std::string keyword = keywordRef.str();
    std::string lower = keyword, upper = keyword;
    // The parameter is unsigned char because tolower and toupper are undefined for negative values
    // other than EOF, which a plain char may hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    // Keywords must not be empty: substr(1) would throw and back() would be undefined. A keyword
    // of one character is fine and gives an empty mutation.
    const std::string mutations[] = {
        lower, upper, " " + keyword, keyword + " ", "\t" + keyword, keyword + "\n",
        keyword.substr(1), keyword.substr(0, keyword.size() - 1), keyword + "x", "x" + keyword,
        keyword + keyword.back(), keyword + '\0'};
    for (const std::string &text : mutations) {
      // Changing the letter case can leave a keyword as it was, such as "INT48" in upper case or
      // "v1.6" in lower case. That is no mutation, and EveryCaseRoundTrips already covers the
      // unchanged keyword.
      if (text == keyword)
        continue;
      SCOPED_TRACE(std::string(Traits::name) + " '" + text + "' from " + keyword);
      // The length is passed explicitly so that the mutation ending in a NUL character keeps it.
      // Built from a bare C string, the text would stop at the NUL and look like the exact
      // keyword.
      EXPECT_EQ(Traits::symbolize(tarn::StringRef(text.data(), text.size())), expected(text));
    }
  }
  EXPECT_EQ(Traits::symbolize(tarn::StringRef()), std::nullopt);
  EXPECT_EQ(Traits::symbolize(tarn::StringRef("")), std::nullopt);
}

TEST(KeywordLookupTest, AcceptsOnlyExactKeywords) {
  forEachEnum([]<typename EnumT>() {
    // Bit sets are left out because their text has a grammar of its own: " Inline | DontInline "
    // is valid there though it equals no keyword, so the plain search would expect the wrong
    // answer. The BitSetTextTest cases cover them.
    if constexpr (!EnumTraits<EnumT>::isBitEnum)
      checkExactKeywords<EnumT>();
  });
}

struct TextCase {
  std::string enumName;
  std::string text;
  // Empty means the text is refused. Zero cannot stand for that, since it is a real value, for
  // example for "OpNop".
  std::optional<uint32_t> expected;
};

TEST(KeywordLookupTest, NamedCases) {
  // The rows concentrate on near misses. "Rgb10A2" is 11 and "Rgb10a2ui" is 34, but "Rgb10a2" is
  // nothing; "Bfloat16ConversionINTEL" is accepted with a small f only. The same word can also
  // differ by enumeration: "RowMajor" is 1 in MatrixLayout and 0 in CooperativeMatrixLayoutKHR.
  const TextCase cases[] = {
      {"Scope", "Subgroup", 3},
      {"Scope", "subgroup", std::nullopt},
      {"Scope", " Subgroup", std::nullopt},
      {"Scope", "Subgroup ", std::nullopt},
      {"Scope", "", std::nullopt},
      {"ImageFormat", "Rgba16", 10},
      {"ImageFormat", "Rgba16f", 2},
      {"ImageFormat", "Rgb10A2", 11},
      {"ImageFormat", "Rgb10a2ui", 34},
      {"ImageFormat", "Rgb10a2", std::nullopt},
      {"LoadCacheControl", "InvalidateAfterR", 3},
      {"LoadCacheControl", "InvalidateAfterRead", std::nullopt},
      {"MatrixLayout", "RowMajor", 1},
      {"CooperativeMatrixLayoutKHR", "RowMajor", 0},
      {"Version", "v1.6", 6},
      {"Version", "v1.7", std::nullopt},
      {"Version", "V_1_6", std::nullopt},
      {"DeviceType", "Unknown", 0xFFFFFFFF},
      {"Capability", "StorageUniform16", 4434},
      {"Capability", "storageuniform16", std::nullopt},
      {"Capability", "StorageUniformBufferBlock16", std::nullopt},
      {"Capability", "Bfloat16ConversionINTEL", 6115},
      {"Capability", "BFloat16ConversionINTEL", std::nullopt},
      {"Capability", "BlockingPipesALTERA", 5945},
      {"Capability", "StorageTensorArrayDynamicIndexingEXT", 4175},
      {"Capability", "RayQueryProvisionalKHR", 4471},
      {"Capability", "RayTracingProvisionalKHR", 5353},
      {"Capability", "GraphARM", 4191},
      {"Capability", "Float8CooperativeMatrixEXT", 4213},
      {"Extension", "SPV_ALTERA_blocking_pipes", 4022},
      {"Extension", "SPV_NVX_multiview_per_view_attributes", 5015},
      {"Extension", "SPV_KHR_16bit_storage", 0},
      {"Extension", "KHR_16bit_storage", std::nullopt},
      {"Extension", "SPV_", std::nullopt},
      {"Opcode", "OpNop", 0},
      {"Opcode", "Nop", std::nullopt},
      {"Opcode", "OpMaskedScatterINTEL", 6429},
      {"Decoration", "BuiltIn", 11},
      {"BuiltIn", "BuiltIn", std::nullopt},
      {"BuiltIn", "HitTNV", 5332},
      {"BuiltIn", "CurrentRayTimeNV", 5334},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.enumName + " '" + c.text + "'");
    // enumView selects the enumeration by name at run time and works in plain uint32_t, so that
    // one table can mix enumerations of different C++ types.
    EXPECT_EQ(enumView(c.enumName).fromText(c.text), c.expected);
  }
}

struct NumberCase {
  std::string enumName;
  uint32_t number;
  std::string keyword; // empty: no case
};

TEST(NumberLookupTest, NamedNumbers) {
  // Numbers are not dense, so a range check would not be enough. Vendor has ten cases, yet 9 is
  // none of them while 0xFFFFFFFF is; GroupOperation skips 4 and 5; TosaExtAccType has no case for
  // 0.
  const NumberCase cases[] = {
      {"Scope", 7, ""},
      {"Scope", 6, "ShaderCallKHR"},
      {"DeviceType", 0xFFFFFFFF, "Unknown"},
      {"DeviceType", 0, "CPU"},
      {"Vendor", 9, ""},
      {"Vendor", 0xFFFFFFFF, "Unknown"},
      {"ClientAPI", 4, ""},
      {"StorageClass", 13, ""},
      {"StorageClass", 5330, ""},
      {"StorageClass", 5349, "PhysicalStorageBuffer"},
      {"GroupOperation", 4, ""},
      {"GroupOperation", 5, ""},
      {"TosaExtAccType", 0, ""},
      {"TosaExtAccType", 4, "INT48"},
      {"Version", 7, ""},
      {"Version", 0xFFFFFFFF, ""},
      {"Extension", 4022, "SPV_ALTERA_blocking_pipes"},
      {"Capability", 4434, "StorageUniform16"},
      {"Capability", 6115, "Bfloat16ConversionINTEL"},
  };
  for (const NumberCase &c : cases) {
    SCOPED_TRACE(c.enumName + " " + std::to_string(c.number));
    const EnumView &view = enumView(c.enumName);
    EXPECT_EQ(view.toText(c.number), c.keyword);
    // Both directions must agree on whether the number is a case: an empty text goes with a
    // missing value, and a keyword goes with a present one.
    EXPECT_EQ(view.fromNumber(c.number).has_value(), !c.keyword.empty());
  }
}

// The numbers of the six large enumerations are exactly these runs: every
// number in them is a case, every number around and above them is none.
struct RunsCase {
  std::string enumName;
  // Stated separately from the runs so that a slip in the long string shows up. For Extension the
  // runs hold 33 + 15 + 8 + 3 + 30 + 4 + 4 + 11 + 2 = 110 numbers.
  size_t count;
  std::string runs;
  std::vector<uint32_t> holes; // named inside the runs' range
};

TEST(NumberLookupTest, LargeEnumerationsHoldExactlyTheirRuns) {
  const RunsCase cases[] = {
      {"Extension", 110, "0-32, 1000-1014, 2000-2007, 3000-3002, 4000-4029, 4031-4034, 5000-5003, 5005-5015, 6000-6001",
       {4030, 5004}},
      {"Capability", 214,
       "0-15, 17-25, 27-71, 4174-4176, 4191, 4212-4213, 4422-4423, 4427-4431, 4433-4437, 4439, 4441-4442, 4445, "
       "4447-4450, 4464-4468, 4471-4472, 4478-4479, 5008-5010, 5013, 5015-5016, 5055, 5116-5118, 5181, 5249, 5251, "
       "5254-5255, 5259-5260, 5265, 5282-5284, 5288, 5291, 5297, 5301-5312, 5340-5341, 5345-5347, 5350, 5353, 5363, "
       "5372-5373, 5378-5379, 5390, 5568-5570, 5579, 5582-5584, 5603-5604, 5606, 5612-5613, 5616-5617, 5619, 5629, "
       "5696-5698, 5817, 5821, 5824, 5837, 5844-5845, 5886, 5888, 5892, 5897-5898, 5904, 5906, 5910, 5920, 5922, "
       "5935, 5943, 5945, 5948, 6016-6020, 6022, 6024-6026, 6033-6034, 6089, 6094-6095, 6114-6115, 6141, 6400, "
       "6425, 6427, 6441",
       {16, 26}},
      {"BuiltIn", 96,
       "0-1, 3-20, 22-34, 36-43, 4416-4420, 4424-4426, 4432, 4438, 4440, 4444, 4992-4998, 5014, 5253, 5257-5258, "
       "5261-5262, 5264, 5286-5287, 5292-5296, 5299, 5319-5327, 5330-5334, 5351-5352, 5374-5377, 6021",
       {2, 21, 35}},
      {"Decoration", 105,
       "0-11, 13-47, 4469-4470, 4999, 5248, 5250, 5252, 5256, 5271, 5285, 5300, 5355-5356, 5398-5401, 5599, 5602, "
       "5607-5608, 5624-5628, 5634-5636, 5822-5823, 5825-5836, 5899-5902, 5905, 5907, 5914-5915, 5921, 5944, 6080, "
       "6085, 6087, 6140, 6442-6443",
       {12}},
      {"ExecutionMode", 76,
       "0-12, 14-31, 33-39, 4421, 4446, 4459-4463, 5017, 5027, 5079-5084, 5269-5270, 5289-5290, 5298, 5366-5371, "
       "5618, 5620-5623, 5893-5896, 5903, 6154, 6417",
       {13, 32}},
      {"Opcode", 280,
       "0-8, 10-12, 14-17, 19-30, 32-33, 39, 41-44, 46, 48-52, 54-57, 59, 61-63, 65, 67, 70-72, 77-82, 84, 86-88, "
       "93, 95, 97-100, 104, 109-115, 117, 120-124, 126-152, 154-159, 162-191, 194-205, 218-219, 224-225, 227-242, "
       "245-255, 263-271, 317, 327-339, 342-364, 366, 4163, 4181-4186, 4190, 4421, 4431, 4450-4462, 5294-5295, "
       "5575-5576, 5630-5631, 6035, 6090-6092, 6096, 6116-6117, 6142-6143, 6401-6402, 6426, 6428-6429",
       {9, 13, 18, 31}},
  };
  for (const RunsCase &c : cases) {
    SCOPED_TRACE(c.enumName);
    const EnumView &view = enumView(c.enumName);
    std::vector<uint32_t> runs = parseRuns(c.runs);
    // A failed ASSERT here ends the whole test, not just this row. It also ensures that runs is
    // not empty before back() is called below.
    ASSERT_EQ(runs.size(), c.count);
    EXPECT_EQ(view.keywords.size(), c.count);
    // The view lists its values in declaration order, which is not ascending for Extension,
    // Capability and Opcode, so a copy is sorted for the comparison. Comparing whole vectors also
    // catches a number that occurs twice.
    std::vector<uint32_t> values = view.values;
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, runs);
    uint32_t largest = runs.back();
    // Walks every number from 0 to 100 past the last case, for Extension 0 to 6101, so that each
    // gap between runs is covered as well as the runs themselves.
    for (uint32_t number = 0; number <= largest + 100; ++number) {
      // binary_search needs ascending input, so the runs in the table have to be written in rising
      // order without overlap.
      bool isCase = std::binary_search(runs.begin(), runs.end(), number);
      // ASSERT stops at the first wrong number; with EXPECT, one shifted run could report
      // thousands of failures.
      ASSERT_EQ(view.fromNumber(number).has_value(), isCase) << number;
      ASSERT_EQ(view.toText(number).empty(), !isCase) << number;
    }
    // The loop above trusts the run string. These numbers are fixed separately, so they still fail
    // if a hole is filled in the enumeration and in the string together.
    for (uint32_t hole : c.holes) {
      EXPECT_EQ(view.toText(hole), "") << hole;
      EXPECT_EQ(view.fromNumber(hole), std::nullopt) << hole;
    }
    // The last two values lie far beyond the walk above. The u suffixes are needed because a
    // braced list in a range-for must have a single element type, and largest + 1 is unsigned.
    for (uint32_t above : {largest + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
      EXPECT_EQ(view.toText(above), "") << above;
      EXPECT_EQ(view.fromNumber(above), std::nullopt) << above;
    }
  }
}

// --- bit sets -----------------------------------------------------------------

TEST(BitSetTextTest, Symbolize) {
  // Text is split at '|', each part is trimmed of whitespace and must be a keyword, and the bits
  // are combined: "OptNoneINTEL|Const" is 0x10000 | 0x8 = 0x10008. Order and repeats do not
  // matter, but an empty part rejects the whole text. "None" is valid only as the entire text,
  // without blanks and without other parts.
  const TextCase cases[] = {
      {"FunctionControl", "None", 0},
      {"FunctionControl", "Inline", 0x1},
      {"FunctionControl", "Inline|DontInline", 0x3},
      {"FunctionControl", "DontInline|Inline", 0x3},
      {"FunctionControl", " Inline | DontInline ", 0x3},
      {"FunctionControl", "\tInline\t|\tDontInline\t", 0x3},
      {"FunctionControl", " \t\n\v\f\rInline \t\n\v\f\r", 0x1},
      {"FunctionControl", "Inline|Inline", 0x1},
      {"FunctionControl", "OptNoneINTEL|Const", 0x10008},
      {"FunctionControl", "Inline||DontInline", std::nullopt},
      {"FunctionControl", "Inline|", std::nullopt},
      {"FunctionControl", "|Inline", std::nullopt},
      {"FunctionControl", "|", std::nullopt},
      {"FunctionControl", "Inline| |DontInline", std::nullopt},
      {"FunctionControl", "None|Inline", std::nullopt},
      {"FunctionControl", "Inline|None", std::nullopt},
      {"FunctionControl", " None", std::nullopt},
      {"FunctionControl", "None ", std::nullopt},
      {"FunctionControl", "none", std::nullopt},
      {"FunctionControl", "inline", std::nullopt},
      {"FunctionControl", "Inline,DontInline", std::nullopt},
      {"FunctionControl", "Inline DontInline", std::nullopt},
      {"FunctionControl", "\x01Inline", std::nullopt},
      {"FunctionControl", "", std::nullopt},
      {"FunctionControl", " ", std::nullopt},
      {"FunctionControl", "Inlin", std::nullopt},
      {"FunctionControl", "Inlinee", std::nullopt},
      {"MemorySemantics", "Acquire|Volatile", 0x8002},
      {"ImageOperands", "Offsets|SignExtend", 0x11000},
      {"LoopControl", "NoFusionINTEL", 0x800000},
      {"SelectionControl", "Flatten|DontFlatten", 0x3},
      {"CooperativeMatrixOperandsKHR", "AccSat|ASigned", 0x11},
      {"FPFastMathMode", "NSZ|AllowReassocINTEL", 0x20004},
      {"MemoryAccess", "Aligned", 0x2},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.enumName + " '" + c.text + "'");
    EXPECT_EQ(enumView(c.enumName).fromText(c.text), c.expected);
  }
}

struct BitTextCase {
  std::string enumName;
  uint32_t value;
  // Empty when the value is not zero and none of its bits has a name.
  std::string text;
};

TEST(BitSetTextTest, Stringify) {
  // Names are joined in declaration order, not bit order: in ImageOperands, Offsets (0x10000)
  // comes before ZeroExtend. Bits without a name are dropped, so FunctionControl 0x11 gives
  // "Inline" and 0x10 gives an empty text. Zero gives "None".
  const BitTextCase cases[] = {
      {"FunctionControl", 0, "None"},
      {"FunctionControl", 0x3, "Inline|DontInline"},
      {"FunctionControl", 0x10, ""},
      {"FunctionControl", 0x11, "Inline"},
      {"FunctionControl", 0x1000F, "Inline|DontInline|Pure|Const|OptNoneINTEL"},
      {"ImageOperands", 0x17FFF,
       "Bias|Lod|Grad|ConstOffset|Offset|ConstOffsets|Sample|MinLod|MakeTexelAvailable|MakeTexelVisible|"
       "NonPrivateTexel|VolatileTexel|SignExtend|Offsets|ZeroExtend|Nontemporal"},
      {"LoopControl", 0x110000, "InitiationIntervalINTEL|LoopCoalesceINTEL"},
      {"LoopControl", 0x30000, "InitiationIntervalINTEL|MaxConcurrencyINTEL"},
      {"MemorySemantics", 0x1, ""},
      {"MemorySemantics", 0x21, ""},
      {"MemorySemantics", 0x42, "Acquire|UniformMemory"},
      {"MemorySemantics", 0x10042, "Acquire|UniformMemory"},
      {"SelectionControl", 0x3, "Flatten|DontFlatten"},
      {"SelectionControl", 0x4, ""},
  };
  for (const BitTextCase &c : cases) {
    SCOPED_TRACE(c.enumName + " " + std::to_string(c.value));
    EXPECT_EQ(enumView(c.enumName).toText(c.value), c.text);
  }
}

TEST(BitSetTextTest, NumbersOutsideTheMaskAreNoValue) {
  struct MaskCase {
    std::string enumName;
    uint32_t number;
    std::optional<uint32_t> expected;
  };
  // Unlike toText, the number lookup drops nothing: one bit outside the mask refuses the whole
  // number. The MemorySemantics mask 0xFFDE lacks 0x1 and 0x20, so 0x1 is refused, while 0 is
  // accepted as the empty set.
  const MaskCase cases[] = {
      {"MemorySemantics", 0x1, std::nullopt}, {"MemorySemantics", 0x0, 0},
      {"MemorySemantics", 0xFFDE, 0xFFDE},    {"MemorySemantics", 0x10000, std::nullopt},
      {"FunctionControl", 0x1000F, 0x1000F},  {"FunctionControl", 0x10, std::nullopt},
      {"ImageOperands", 0x17FFF, 0x17FFF},    {"ImageOperands", 0x8000, std::nullopt},
      {"LoopControl", 0xFF01FF, 0xFF01FF},    {"LoopControl", 0x200, std::nullopt},
  };
  for (const MaskCase &c : cases) {
    SCOPED_TRACE(c.enumName + " " + std::to_string(c.number));
    EXPECT_EQ(enumView(c.enumName).fromNumber(c.number), c.expected);
  }
}

// Every valid value of a bit set made of one or two bits, and the whole
// mask, reads back from its text.
TEST(BitSetTextTest, TextRoundTrips) {
  forEachEnum([]<typename EnumT>() {
    using Traits = EnumTraits<EnumT>;
    if constexpr (Traits::isBitEnum) {
      // The whole mask is the one value here that sets every named bit at once, so its text lists
      // all keywords except "None".
      std::vector<uint32_t> values = {Traits::validMask};
      // The pairs include a case with itself and with None, which yields the single bits and zero.
      // FunctionControl with its 6 cases gives 36 pairs plus the mask, 37 values in all.
      for (EnumT first : Traits::cases())
        for (EnumT second : Traits::cases())
          values.push_back(uint32_t(first) | uint32_t(second));
      for (uint32_t value : values) {
        std::string text = Traits::stringify(EnumT(value));
        SCOPED_TRACE(std::string(Traits::name) + " " + text);
        // Wrapping the text in a StringRef selects the text overload; the next line passes the raw
        // number to the other one.
        EXPECT_EQ(Traits::symbolize(tarn::StringRef(text)), EnumT(value));
        EXPECT_EQ(Traits::symbolize(value), EnumT(value));
      }
    }
  });
}

TEST(BitSetOperatorTest, CombineWithinTheMask) {
  FunctionControl both = FunctionControl::Inline | FunctionControl::OptNoneINTEL;
  EXPECT_EQ(uint32_t(both), 0x10001u);
  EXPECT_TRUE(bitEnumContainsAll(both, FunctionControl::Inline));
  // Inline|Pure is 0x5 and shares only 0x1 with 0x10001, so "all" is false while "any" on the same
  // operands is true.
  EXPECT_FALSE(bitEnumContainsAll(both, FunctionControl::Inline | FunctionControl::Pure));
  EXPECT_TRUE(bitEnumContainsAny(both, FunctionControl::Inline | FunctionControl::Pure));
  EXPECT_FALSE(bitEnumContainsAny(both, FunctionControl::Pure));
  EXPECT_EQ(bitEnumClear(both, FunctionControl::Inline), FunctionControl::OptNoneINTEL);
  // The complement stays inside the valid mask: ~None is 0x1000F and not 0xFFFFFFFF, and ~Acquire
  // is 0xFFDE without 0x2, which is 0xFFDC. Otherwise the result would be a number that symbolize
  // refuses.
  EXPECT_EQ(uint32_t(~FunctionControl::None), 0x1000Fu);
  EXPECT_EQ(uint32_t(~MemorySemantics::Acquire), 0xFFDCu);
  MemoryAccess access = MemoryAccess::None;
  access |= MemoryAccess::Aligned;
  access |= MemoryAccess::Volatile;
  // Keeps only the Aligned bit, which removes the Volatile bit added one line earlier.
  access &= MemoryAccess::Aligned;
  EXPECT_EQ(access, MemoryAccess::Aligned);
  // The shared bit cancels: 0x1 ^ 0x10001 = 0x10000.
  EXPECT_EQ(FunctionControl::Inline ^ both, FunctionControl::OptNoneINTEL);
}

TEST(GenericEnumTest, SymbolizeAndStringifyByType) {
  EXPECT_EQ(symbolizeEnum<Scope>("Device"), Scope::Device);
  // The generic function must reach the bit set grammar when the type is a bit set, not just the
  // plain keyword lookup of the line above.
  EXPECT_EQ(symbolizeEnum<LoopControl>("Unroll|DontUnroll"), LoopControl::Unroll | LoopControl::DontUnroll);
  EXPECT_EQ(stringifyEnum(StorageClass::Function), "Function");
  EXPECT_EQ(stringifyEnum(LoopControl::None), "None");
  EXPECT_EQ(EnumTraits<Capability>::name, "Capability");
}

} // namespace
} // namespace vexo::spirv::test
