// The enum attribute classes as values: uniquing, identity and registration,
// printing (flag order, values that name no case), and the print-parse round
// trip of every case in the full and the stripped form.
#include "BytecodeTestSupport.h"
#include "EnumAttrTestSupport.h"

#include "vexo/Bytecode/BytecodeImplementation.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Builds enum attributes from raw numbers or from text and checks what they are equal to, how they
// print and whether the print reads back. Checks that hold for every class run through
// forEachEnumAttr, which calls a generic lambda once per class; particular values and spellings
// stand in tables of cases. Each test makes its own fixture, whose context owns the attributes, so
// both sides of a comparison come from the same one. The last two tests leave the text forms for
// the dialect's print dispatch and the typed reads of bytecode.
TEST(EnumAttrTest, GetUniquesPerClassAndValueAndKeepsAnyValue) {
  EnumAttrFixture fixture;
  VEXOContext *context = fixture.getContext();
  // Shared by all the calls of the lambda, so that an id used by two classes shows up at the
  // second insert.
  std::set<const void *> typeIDs;
  forEachEnumAttr([&]<typename AttrT>() {
    using ValueT = typename AttrT::ValueType;
    SCOPED_TRACE(AttrT::name.str());
    AttrT first = AttrT::get(context, ValueT(0));
    EXPECT_EQ(first, AttrT::get(context, ValueT(0)));
    // Value 1 need not name a case in every enumeration; the attribute is distinct all the same.
    EXPECT_NE(first, AttrT::get(context, ValueT(1)));
    EXPECT_EQ(uint32_t(first.getValue()), 0u);
    // No check of the value: one that names no case is stored as it is.
    AttrT odd = AttrT::get(context, ValueT(0xDEADBEEF));
    EXPECT_EQ(uint32_t(odd.getValue()), 0xDEADBEEFu);
    // Goes through the base class first, so the check rests on the identity stored with the
    // attribute and not on its static type.
    EXPECT_TRUE(tarn::isa<AttrT>(Attribute(odd)));
    EXPECT_EQ(odd.getAbstractAttribute().getName(), AttrT::name);
    // The registered name is the dialect's prefix and the mnemonic, the same mnemonic that the
    // text form puts after "#spirv.".
    EXPECT_EQ(AttrT::name.str(), "spirv." + AttrT::mnemonic.str());
    EXPECT_TRUE(typeIDs.insert(AttrT::getTypeID().getAsOpaquePointer()).second);
  });
  // The number of classes, 44, which is also the number of rows in the table of
  // EnumAttrKeywordListTest.cpp. A new class changes both.
  EXPECT_EQ(typeIDs.size(), 44u);
  // Equal values of two classes are two attributes.
  Attribute matrix = MatrixLayoutAttr::get(context, MatrixLayout(0));
  // The two layout enumerations share names but not numbers: RowMajor is 0 here and 1 in
  // MatrixLayout.
  Attribute coop = CooperativeMatrixLayoutKHRAttr::get(context, CooperativeMatrixLayoutKHR(0));
  EXPECT_NE(matrix, coop);
  EXPECT_FALSE(tarn::isa<MatrixLayoutAttr>(coop));
}

// Four spellings of each case must give the same attribute: full, full with the name in quotes,
// stripped, and the full form where operation syntax expects the class.
TEST(EnumAttrTest, EveryCaseSurvivesPrintAndParseInBothForms) {
  EnumAttrFixture fixture;
  forEachEnumAttr([&]<typename AttrT>() {
    using ValueT = typename AttrT::ValueType;
    using Traits = EnumTraits<ValueT>;
    tarn::ArrayRef<tarn::StringRef> keywords = Traits::keywords();
    tarn::ArrayRef<ValueT> cases = Traits::cases();
    // The two arrays are read with one index below, so unequal lengths have to end the class here.
    ASSERT_EQ(keywords.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      std::string stripped = "<" + keywords[i].str() + ">";
      std::string full = "#spirv." + AttrT::mnemonic.str() + stripped;
      SCOPED_TRACE(full);
      AttrT expected = AttrT::get(fixture.getContext(), cases[i]);
      EXPECT_EQ(EnumAttrFixture::printFull(expected), full);
      // The stripped form leaves out the mnemonic, because operation syntax already knows which
      // class it expects.
      EXPECT_EQ(fixture.printStripped(expected), stripped);
      ParsedAttr bare = fixture.parseFull(full);
      EXPECT_EQ(bare.attr, Attribute(expected));
      EXPECT_TRUE(bare.errors.empty());
      ParsedAttr quoted = fixture.parseFull("#spirv." + AttrT::mnemonic.str() + "<\"" + keywords[i].str() + "\">");
      EXPECT_EQ(quoted.attr, Attribute(expected));
      EXPECT_EQ(fixture.parseStripped(AttrT::mnemonic.str(), stripped).attr, Attribute(expected));
      // The stripped parser also takes the full form, as long as it names the expected class.
      EXPECT_EQ(fixture.parseStripped(AttrT::mnemonic.str(), full).attr, Attribute(expected));
    }
  });
}

TEST(EnumAttrTest, TheUnionOfAllFlagsPrintsInDeclarationOrderWhateverTheInputOrder) {
  EnumAttrFixture fixture;
  int bitSets = 0;
  forEachEnumAttr([&]<typename AttrT>() {
    using ValueT = typename AttrT::ValueType;
    using Traits = EnumTraits<ValueT>;
    // The condition depends on the class, so for plain enumerations the block is not even
    // instantiated.
    if constexpr (Traits::isBitEnum) {
      ++bitSets;
      tarn::ArrayRef<tarn::StringRef> keywords = Traits::keywords();
      std::string declared, reversed;
      uint32_t all = 0;
      // Starts at 1 to leave out None, which adds no bit and is not printed beside other flags.
      for (size_t i = 1; i < keywords.size(); ++i) {
        declared += (i > 1 ? "|" : "") + keywords[i].str();
        // Puts each new name in front: after A, B and C, reversed is "C|B|A" while declared is
        // "A|B|C".
        reversed = keywords[i].str() + (i > 1 ? "|" : "") + reversed;
        all |= uint32_t(Traits::cases()[i]);
      }
      SCOPED_TRACE(AttrT::name.str());
      ParsedAttr parsed = fixture.parseFull("#spirv." + AttrT::mnemonic.str() + "<" + reversed + ">");
      // Stops before the cast below, which needs an attribute that is not null.
      ASSERT_TRUE(parsed.attr);
      EXPECT_EQ(uint32_t(tarn::cast<AttrT>(parsed.attr).getValue()), all);
      // The text went in reversed and must come out as declared, so the printer cannot be echoing
      // its input.
      EXPECT_EQ(fixture.printStripped(parsed.attr), "<" + declared + ">");
    }
  });
  // Without this count the test would pass with nothing checked if no class reported itself as a
  // bit set.
  EXPECT_EQ(bitSets, 8);
}

// A bit-set text read in one form, the value it gives and how it prints.
struct BitSetCase {
  const char *text;
  // The union of all bits read: Acquire (0x2), Release (0x4) and MakeVisible (0x4000) give 0x4006.
  uint32_t value;
  // The one spelling the value prints as, whatever order, spacing, quotes or repeats the text had.
  const char *printed;
};

TEST(EnumAttrTest, BitSetsJoinTheirNamesIgnoreNoneAndRepeatsAndReadQuotedLists) {
  // Numbers are split up by bit: 0x10023 holds Acquire (0x2), and the remaining 0x10021 names no
  // flag, so it prints as one number after the names.
  const BitSetCase cases[] = {
      {"#spirv.function_control<Pure|Inline>", 0x5, "#spirv.function_control<Inline|Pure>"},
      {"#spirv.function_control<Inline|Pure>", 0x5, "#spirv.function_control<Inline|Pure>"},
      {"#spirv.function_control<None>", 0x0, "#spirv.function_control<None>"},
      {"#spirv.function_control<None|Inline>", 0x1, "#spirv.function_control<Inline>"},
      {"#spirv.function_control<Inline|Inline>", 0x1, "#spirv.function_control<Inline>"},
      {"#spirv.function_control < Inline | Pure >", 0x5, "#spirv.function_control<Inline|Pure>"},
      {"#spirv.memory_semantics<Release|Acquire>", 0x6, "#spirv.memory_semantics<Acquire|Release>"},
      {"#spirv.memory_semantics<\"Acquire | Release\">", 0x6, "#spirv.memory_semantics<Acquire|Release>"},
      {"#spirv.memory_semantics<\"Acquire|Release\"|MakeVisible>", 0x4006,
       "#spirv.memory_semantics<Acquire|Release|MakeVisible>"},
      {"#spirv.memory_access<Aligned|Volatile>", 0x3, "#spirv.memory_access<Volatile|Aligned>"},
      {"#spirv.memory_access<\"\\tVolatile |\\nAligned \">", 0x3, "#spirv.memory_access<Volatile|Aligned>"},
      {"#spirv.loop_control<MaxConcurrencyINTEL|LoopCoalesceINTEL>", 0x120000,
       "#spirv.loop_control<LoopCoalesceINTEL|MaxConcurrencyINTEL>"},
      {"#spirv.selection_control<\"None\">", 0x0, "#spirv.selection_control<None>"},
      {"#spirv.fastmath_mode<None|Fast>", 0x10, "#spirv.fastmath_mode<Fast>"},
      {"#spirv.image_operands<ZeroExtend|Offsets|SignExtend>", 0x13000,
       "#spirv.image_operands<SignExtend|Offsets|ZeroExtend>"},
      {"#spirv.image_operands<None|Bias>", 0x1, "#spirv.image_operands<Bias>"},
      // Numbers stand for bits, named or not; the named ones print as names.
      {"#spirv.loop_control<Unroll|0x80000000>", 0x80000001, "#spirv.loop_control<Unroll|0x80000000>"},
      {"#spirv.loop_control<0x80000000|0x3>", 0x80000003, "#spirv.loop_control<Unroll|DontUnroll|0x80000000>"},
      {"#spirv.memory_semantics<0x10023>", 0x10023, "#spirv.memory_semantics<Acquire|0x10021>"},
      {"#spirv.selection_control<4>", 0x4, "#spirv.selection_control<0x4>"},
      {"#spirv.selection_control<0>", 0x0, "#spirv.selection_control<None>"},
      {"#spirv.cooperative_matrix_operands_khr<ResultSigned|ASigned>", 0x9,
       "#spirv.cooperative_matrix_operands_khr<ASigned|ResultSigned>"},
      {"#spirv.cooperative_matrix_operands_khr<None|BSigned>", 0x2, "#spirv.cooperative_matrix_operands_khr<BSigned>"},
  };
  EnumAttrFixture fixture;
  for (const BitSetCase &c : cases) {
    SCOPED_TRACE(c.text);
    ParsedAttr parsed = fixture.parseFull(c.text);
    // The message is built only on failure, and even then the list of errors may be empty, hence
    // the test before front().
    ASSERT_TRUE(parsed.attr) << (parsed.errors.empty() ? "" : parsed.errors.front());
    EXPECT_EQ(EnumAttrFixture::printFull(parsed.attr), c.printed);
    uint32_t value = 0;
    // The cases mix classes and the parsed attribute has only the base type, so every class is
    // tried; the one that matches supplies the value.
    forEachEnumAttr([&]<typename AttrT>() {
      if (auto attr = tarn::dyn_cast<AttrT>(parsed.attr))
        value = uint32_t(attr.getValue());
    });
    EXPECT_EQ(value, c.value);
  }
}

// An attribute built with `get` and how it prints.
struct PrintCase {
  const char *what;
  // Takes the context as an argument because the table is built before the fixture exists. The
  // return type Attribute lets makers of different classes share one table.
  std::function<Attribute(VEXOContext *)> make;
  const char *printed;
};

// Bit sets and plain enumerations part ways on a value without a name: selection control 4 prints
// as 0x4, while scope 7 prints empty brackets.
TEST(EnumAttrTest, PrintsFlagsInDeclarationOrderAndUnnamedBitsAsOneNumber) {
  // MemorySemantics 0x3 is Acquire (0x2) and bit 0x1, which has no flag, so it prints as
  // "Acquire|0x1".
  const PrintCase cases[] = {
      {"bit set 0", [](VEXOContext *c) { return MemorySemanticsAttr::get(c, MemorySemantics(0)); },
       "#spirv.memory_semantics<None>"},
      {"flag beside a bit of no flag", [](VEXOContext *c) { return MemorySemanticsAttr::get(c, MemorySemantics(0x3)); },
       "#spirv.memory_semantics<Acquire|0x1>"},
      {"only bits of no flag", [](VEXOContext *c) { return MemorySemanticsAttr::get(c, MemorySemantics(0x10021)); },
       "#spirv.memory_semantics<0x10021>"},
      {"INTEL loop flags out of bit order",
       [](VEXOContext *c) { return LoopControlAttr::get(c, LoopControl(0x120000)); },
       "#spirv.loop_control<LoopCoalesceINTEL|MaxConcurrencyINTEL>"},
      {"Offsets between SignExtend and ZeroExtend",
       [](VEXOContext *c) { return ImageOperandsAttr::get(c, ImageOperands(0x13000)); },
       "#spirv.image_operands<SignExtend|Offsets|ZeroExtend>"},
      {"image operand bit 0x8000", [](VEXOContext *c) { return ImageOperandsAttr::get(c, ImageOperands(0x8001)); },
       "#spirv.image_operands<Bias|0x8000>"},
      {"selection control 4", [](VEXOContext *c) { return SelectionControlAttr::get(c, SelectionControl(4)); },
       "#spirv.selection_control<0x4>"},
      {"scope 7", [](VEXOContext *c) { return ScopeAttr::get(c, Scope(7)); }, "#spirv.scope<>"},
      {"capability 16", [](VEXOContext *c) { return CapabilityAttr::get(c, Capability(16)); },
       "#spirv.capability<>"},
      {"extension 4030", [](VEXOContext *c) { return ExtensionAttr::get(c, Extension(4030)); }, "#spirv.ext<>"},
      {"opcode 9", [](VEXOContext *c) { return OpcodeAttr::get(c, Opcode(9)); }, "#spirv.opcode<>"},
      {"TOSA values start at 1", [](VEXOContext *c) { return TosaExtAccTypeAttr::get(c, TosaExtAccType(0)); },
       "#spirv.tosa_ext_acc_type<>"},
      {"row major 1 in MatrixLayout", [](VEXOContext *c) { return MatrixLayoutAttr::get(c, MatrixLayout(1)); },
       "#spirv.matrixLayout<RowMajor>"},
      {"row major 0 in CooperativeMatrixLayoutKHR",
       [](VEXOContext *c) { return CooperativeMatrixLayoutKHRAttr::get(c, CooperativeMatrixLayoutKHR(0)); },
       "#spirv.coop_matrix_layout_khr<RowMajor>"},
      {"storage class 5349", [](VEXOContext *c) { return StorageClassAttr::get(c, StorageClass(5349)); },
       "#spirv.storage_class<PhysicalStorageBuffer>"},
      {"device type 0", [](VEXOContext *c) { return DeviceTypeAttr::get(c, DeviceType(0)); },
       "#spirv.device_type<CPU>"},
  };
  EnumAttrFixture fixture;
  for (const PrintCase &c : cases) {
    SCOPED_TRACE(c.what);
    Attribute attr = c.make(fixture.getContext());
    // Empty brackets are checked as print only: the parser demands a name between them, so such a
    // value has no text that reads back.
    std::string printed = EnumAttrFixture::printFull(attr);
    EXPECT_EQ(printed, c.printed);
    // Bit sets read back to the same value, whatever bits they hold.
    if (tarn::StringRef(printed).ends_with("<>"))
      continue;
    ParsedAttr parsed = fixture.parseFull(printed);
    // Compares whole attributes, so bits without a name must survive the trip as well.
    EXPECT_EQ(parsed.attr, attr) << (parsed.errors.empty() ? "" : parsed.errors.front());
  }
  // Values that differ only in bits outside the flags are two attributes.
  EXPECT_NE(MemoryAccessAttr::get(fixture.getContext(), MemoryAccess(0x1)),
            MemoryAccessAttr::get(fixture.getContext(), MemoryAccess(0x41)));
}

TEST(EnumAttrTest, TheDialectDispatchesOnlyItsEnumMnemonicsAndClasses) {
  EnumAttrFixture fixture;
  std::string text;
  tarn::raw_string_ostream os(text);
  AsmPrinter printer(os);
  // The dispatcher writes the mnemonic and the body but no "#spirv." in front, as the expected
  // text below shows.
  EXPECT_TRUE(printEnumAttribute(FPEncodingAttr::get(fixture.getContext(), FPEncoding(0)), printer));
  EXPECT_EQ(text, "f_p_encoding<" + stringifyFPEncoding(FPEncoding(0)).str() + ">");
  // Emptied so that the check after the next call can tell that nothing was written.
  text.clear();
  // An attribute of another kind gives false and leaves the output untouched.
  EXPECT_FALSE(printEnumAttribute(UnitAttr::get(fixture.getContext()), printer));
  EXPECT_EQ(text, "");
  // fp_encoding is no mnemonic of the dialect; f_p_encoding is.
  EXPECT_FALSE(fixture.parseFull("#spirv.fp_encoding<BFloat16KHR>").attr);
  EXPECT_TRUE(tarn::isa<FPEncodingAttr>(fixture.parseFull("#spirv.f_p_encoding<BFloat16KHR>").attr));
}

TEST(EnumAttrTest, BytecodeNamesTheExpectedClassByItsQualifiedName) {
  EnumAttrFixture fixture;
  // In place before the first read, since the failure is reported as a diagnostic on the context.
  CapturingDiagnosticHandler diagnostics(fixture.getContext());
  Attribute storageClass = StorageClassAttr::get(fixture.getContext(), StorageClass(4));
  // The same attribute twice: one for the read that fails, one for the read after it.
  AttributeSequenceReader reader(fixture.getContext(), {storageClass, storageClass});
  ScopeAttr scope;
  EXPECT_TRUE(tarn::failed(reader.readAttribute(scope)));
  // A failed read leaves the caller's attribute null, not holding one of the wrong class.
  EXPECT_FALSE(scope);
  // Exactly one message. It gives the expected class by its C++ name and the attribute found in
  // its full text form.
  EXPECT_EQ(diagnostics.getMessages(),
            std::vector<std::string>{"expected vexo::spirv::ScopeAttr, but got: #spirv.storage_class<Workgroup>"});
  StorageClassAttr storage;
  // The reader stays usable after a failed read, and the right class takes the second attribute.
  EXPECT_TRUE(tarn::succeeded(reader.readAttribute(storage)));
  EXPECT_EQ(storage.getValue(), StorageClass(4));
}

} // namespace
