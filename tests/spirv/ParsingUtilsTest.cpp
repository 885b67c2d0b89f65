// The enum-parsing helpers of hand-written syntax, read through one test
// operation: `parsetest.parse FORM TEXT... [attributes {...}]`, where FORM
// picks the helper and its instance. After each call the operation notes
// the value it holds and what the call added to the state.
#include "ConstraintTestSupport.h"

#include "spirv/SPIRVAttributes.h"
#include "spirv/SPIRVParsingUtils.h"

#include "vexo/IR/OpAsmPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// The value-only keyword form also reads type syntax.
[[maybe_unused]] tarn::ParseResult (*const kReadsTypeSyntax)(Scope &, DialectAsmParser &, tarn::StringRef) =
    &parseEnumKeywordAttr<Scope, DialectAsmParser>;

// What each call left: "value N, +K attrs, last NAME" (the last entry only
// when the call added some).
std::vector<std::string> &notes() {
  // One list serves the whole process because parse() is static and has no fixture to write to. It
  // outlives every parse, so ParsingUtilsTest::parseForm empties it before each line it reads.
  static std::vector<std::string> recorded;
  return recorded;
}

// The size taken before the call turns the state's total into what this call alone added. For
// `kw_models Physical64 OpenCL` the size goes from 0 to 2, which gives "value 2, +2 attrs, last
// memory_model".
template <typename EnumT> void note(EnumT value, const OperationState &state, size_t before) {
  std::string text = "value " + std::to_string(uint32_t(value)) + ", +" +
                     std::to_string(state.attributes.size() - before) + " attrs";
  // Without new entries the last attribute would belong to an earlier call, or there would be none
  // and back() would have nothing to return.
  if (state.attributes.size() > before)
    text += ", last " + state.attributes.getAttrs().back().getName().getValue().str();
  notes().push_back(text);
}

// Runs `parse(value)` on a value that starts out as the number 999 and
// notes the outcome.
template <typename EnumT, typename ParseFn>
tarn::ParseResult noted(OperationState &state, ParseFn parse) {
  // No enumerator in the tests' tables has the number 999, so seeing it in a note afterwards
  // proves that the helper did not write to the value.
  EnumT value = EnumT(999);
  size_t before = state.attributes.size();
  tarn::ParseResult result = parse(value);
  // The note is taken before the result is looked at, so a failed parse leaves one as well. The
  // refusal test depends on that, since it gets no operation back to inspect.
  note(value, state, before);
  return result;
}

// With no operands, results, regions or successors, the attributes are all that a parse can put
// into the operation. Whatever getAttrs() shows therefore came from a helper or from the trailing
// dictionary.
class ParseOp : public Op<ParseOp, OpTrait::ZeroRegions, OpTrait::ZeroResults, OpTrait::ZeroSuccessors,
                          OpTrait::ZeroOperands> {
public:
  using Op::Op;
  static constexpr tarn::StringLiteral getOperationName() { return "parsetest.parse"; }

  // A ParseResult converts to true on failure, so `||` stops at the first step that fails. The
  // dictionary is read last, when the helper's attribute is already in the state, and that order
  // is what lets a repeated name in the dictionary be noticed.
  static tarn::ParseResult parse(OpAsmParser &p, OperationState &state) {
    tarn::StringRef form;
    if (p.parseKeyword(&form) || parseForm(form, p, state))
      return tarn::failure();
    return p.parseOptionalAttrDictWithKeyword(state);
  }

private:
  // Each branch fixes the enumeration for noted() and hands it a lambda that makes the call under
  // test. The lambdas capture the parser and the state by reference, which is fine because noted()
  // runs them before it returns.
  static tarn::ParseResult parseForm(tarn::StringRef form, OpAsmParser &p, OperationState &state) {
    if (form == "str_model")
      return noted<ExecutionModel>(state, [&](ExecutionModel &v) { return parseEnumStrAttr<ExecutionModelAttr>(v, p, state); });
    if (form == "str_mode")
      return noted<ExecutionMode>(state, [&](ExecutionMode &v) { return parseEnumStrAttr<ExecutionModeAttr>(v, p, state); });
    if (form == "str_control")
      return noted<FunctionControl>(
          state, [&](FunctionControl &v) { return parseEnumStrAttr<FunctionControlAttr>(v, p, state); });
    if (form == "str_access")
      return noted<MemoryAccess>(
          state, [&](MemoryAccess &v) { return parseEnumStrAttr<MemoryAccessAttr>(v, p, state, "memory_access"); });
    // The same attribute class as in the branch above, under another name. The name given here is
    // used both for the stored entry and in the error text, as in "invalid source_memory_access
    // attribute specification".
    if (form == "str_source_access")
      return noted<MemoryAccess>(state, [&](MemoryAccess &v) {
        return parseEnumStrAttr<MemoryAccessAttr>(v, p, state, "source_memory_access");
      });
    // This overload is not given the state, so it can store nothing and its note ends in "+0
    // attrs". The name it takes serves the messages alone.
    if (form == "str_storage")
      return noted<StorageClass>(state, [&](StorageClass &v) { return parseEnumStrAttr(v, p, "storage_class"); });
    if (form == "str_image")
      return noted<ImageOperands>(state, [&](ImageOperands &v) { return parseEnumStrAttr(v, p, "image_operands"); });
    // Both calls write to the same value and use the same default name. The first one succeeds and
    // stores execution_model, so it is the second string that gets refused.
    if (form == "twice_model")
      return noted<ExecutionModel>(state, [&](ExecutionModel &v) {
        if (parseEnumStrAttr<ExecutionModelAttr>(v, p, state) || parseEnumStrAttr<ExecutionModelAttr>(v, p, state))
          return tarn::ParseResult(tarn::failure());
        // Both returns are spelled as ParseResult because a lambda without a declared return type
        // must deduce the same type from each of them.
        return tarn::ParseResult(tarn::success());
      });
    if (form == "kw_loop")
      return noted<LoopControl>(state, [&](LoopControl &v) { return parseEnumKeywordAttr<LoopControlAttr>(v, p, state); });
    if (form == "kw_loop_named")
      return noted<LoopControl>(
          state, [&](LoopControl &v) { return parseEnumKeywordAttr<LoopControlAttr>(v, p, state, "control"); });
    if (form == "kw_selection")
      return noted<SelectionControl>(
          state, [&](SelectionControl &v) { return parseEnumKeywordAttr<SelectionControlAttr>(v, p, state); });
    // The note can show one value, and that is the addressing model. The memory model goes to a
    // local and is visible in the note only through "+2 attrs, last memory_model".
    if (form == "kw_models")
      return noted<AddressingModel>(state, [&](AddressingModel &v) {
        MemoryModel memory;
        if (parseEnumKeywordAttr<AddressingModelAttr>(v, p, state) ||
            parseEnumKeywordAttr<MemoryModelAttr>(memory, p, state))
          return tarn::ParseResult(tarn::failure());
        return tarn::ParseResult(tarn::success());
      });
    if (form == "kw_scope")
      return noted<Scope>(state, [&](Scope &v) { return parseEnumKeywordAttr(v, p, "scope"); });
    // The streamed diagnostic converts to a failed ParseResult. No helper has run at this point,
    // so an unknown form leaves no note at all.
    return p.emitError(p.getNameLoc(), "unknown form ") << form;
  }
};

class ParseTestDialect : public Dialect {
public:
  explicit ParseTestDialect(VEXOContext *context)
      : Dialect(getDialectNamespace(), context, TypeID::get<ParseTestDialect>()) {
    addOperations<ParseOp>();
  }
  static constexpr tarn::StringLiteral getDialectNamespace() { return "parsetest"; }
};

class ParsingUtilsTest : public ::testing::Test, public IRFixture<ParseTestDialect> {
protected:
  // Parses `parsetest.parse TEXT`; the notes of the helper calls.
  Operation *parseForm(const std::string &text) {
    // The list still holds what the previous case left. The tests compare it with exactly one
    // entry, so a leftover note would make the next case fail.
    notes().clear();
    return parse("parsetest.parse " + text);
  }
};

// These are the names the storing helpers fall back on when the caller passes none. They end up in
// the stored entry as well as in the messages, so a change here changes the accepted dictionaries
// too.
TEST(AttributeNameTest, DefaultNamesOfTheEnumerationsInOperationSyntax) {
  EXPECT_EQ(attributeName<LoopControl>(), "loop_control");
  EXPECT_EQ(attributeName<SelectionControl>(), "selection_control");
  EXPECT_EQ(attributeName<StorageClass>(), "storage_class");
  EXPECT_EQ(attributeName<ImageOperands>(), "image_operands");
  EXPECT_EQ(attributeName<ExecutionModel>(), "execution_model");
  EXPECT_EQ(attributeName<ExecutionMode>(), "execution_mode");
  EXPECT_EQ(attributeName<FunctionControl>(), "function_control");
  EXPECT_EQ(attributeName<AddressingModel>(), "addressing_model");
  EXPECT_EQ(attributeName<MemoryModel>(), "memory_model");
}

TEST_F(ParsingUtilsTest, ReadsEnumValuesAndStoresTheirAttributes) {
  struct Case {
    const char *text;
    const char *note;
    const char *stored; // "name = attribute" of the entry the call stored, if any
  };
  // Bit enumerations are noted as the union of their bits. Inline is 1 and Pure is 4, so
  // "Inline|Pure" gives 5. Blanks around the names are accepted and dropped: " Inline | DontInline
  // " gives 1|2 = 3 and prints back without them.
  const Case cases[] = {
      {"str_model \"GLCompute\"", "value 5, +1 attrs, last execution_model",
       "execution_model = #spirv.execution_model<GLCompute>"},
      {"str_mode \"LocalSizeId\"", "value 38, +1 attrs, last execution_mode",
       "execution_mode = #spirv.execution_mode<LocalSizeId>"},
      {"str_control \"Inline|Pure\"", "value 5, +1 attrs, last function_control",
       "function_control = #spirv.function_control<Inline|Pure>"},
      {"str_control \"None\"", "value 0, +1 attrs, last function_control",
       "function_control = #spirv.function_control<None>"},
      {"str_control \" Inline | DontInline \"", "value 3, +1 attrs, last function_control",
       "function_control = #spirv.function_control<Inline|DontInline>"},
      {"str_access \"Volatile|Aligned\"", "value 3, +1 attrs, last memory_access",
       "memory_access = #spirv.memory_access<Volatile|Aligned>"},
      {"str_source_access \"Nontemporal\"", "value 4, +1 attrs, last source_memory_access",
       "source_memory_access = #spirv.memory_access<Nontemporal>"},
      {"str_storage \"Function\"", "value 7, +0 attrs", nullptr},
      {"str_image \"Bias|Lod\"", "value 3, +0 attrs", nullptr},
      {"kw_loop Unroll", "value 1, +1 attrs, last loop_control", "loop_control = #spirv.loop_control<Unroll>"},
      {"kw_loop_named DontUnroll", "value 2, +1 attrs, last control", "control = #spirv.loop_control<DontUnroll>"},
      {"kw_selection Flatten", "value 1, +1 attrs, last selection_control",
       "selection_control = #spirv.selection_control<Flatten>"},
      {"kw_models Physical64 OpenCL", "value 2, +2 attrs, last memory_model",
       "memory_model = #spirv.memory_model<OpenCL>"},
      {"kw_scope Workgroup", "value 2, +0 attrs", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Operation *op = parseForm(c.text);
    ASSERT_TRUE(op) << joinedErrors();
    // Comparing with a one-element list also checks that the helper ran once, not just that the
    // text is right.
    EXPECT_EQ(notes(), std::vector<std::string>{c.note});
    if (!c.stored) {
      EXPECT_TRUE(op->getAttrs().empty());
      continue;
    }
    std::string stored = c.stored;
    // The part before " = " is the entry's name. "control = #spirv.loop_control<DontUnroll>" is
    // looked up as "control", which fails if the helper stored it under its default name.
    std::string name = stored.substr(0, stored.find(" = "));
    Attribute attr = op->getAttr(name);
    ASSERT_TRUE(attr);
    EXPECT_EQ(name + " = " + print(attr), stored);
  }
}

TEST_F(ParsingUtilsTest, RefusesTextThatNamesNoValue) {
  struct Case {
    const char *text;
    const char *error;
    const char *at; // the text where the error is reported
  };
  // The last column is a piece of the input, not a number, so a row can be edited without counting
  // columns. For a refused string it is the opening quote, since the error points at the start of
  // the token.
  const Case cases[] = {
      {"str_model 5", "expected execution_model attribute specified as string", "5"},
      // Not an attribute at all: the framework's reader says so.
      {"str_model GLCompute", "expected attribute value", "GLCompute"},
      {"str_model \"glcompute\"", "invalid execution_model attribute specification: \"glcompute\"", "\""},
      {"str_model \"Bogus\"", "invalid execution_model attribute specification: \"Bogus\"", "\""},
      {"str_control \"Inline|Bogus\"", "invalid function_control attribute specification: \"Inline|Bogus\"", "\""},
      {"str_control \"\"", "invalid function_control attribute specification: \"\"", "\""},
      {"str_source_access \"Bogus\"", "invalid source_memory_access attribute specification: \"Bogus\"", "\""},
      {"str_storage \"function\"", "invalid storage_class attribute specification: \"function\"", "\""},
      {"str_storage [1]", "expected storage_class attribute specified as string", "["},
      {"kw_models \"Logical\" GLSL450", "expected valid keyword", "\""},
      {"kw_models Bogus GLSL450", "invalid addressing_model attribute specification: Bogus", "Bogus"},
      // The keyword storing form names the default attribute in its messages.
      {"kw_loop_named Bogus", "invalid loop_control attribute specification: Bogus", "Bogus"},
      {"kw_scope device", "invalid scope attribute specification: device", "device"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string line = std::string("parsetest.parse ") + c.text;
    EXPECT_EQ(parseForm(c.text), nullptr);
    // The whole list is compared, so a second error following from the first one would fail the
    // case.
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    // The search starts at 16, the length of "parsetest.parse ", so the operation name cannot
    // match. Columns count from 1: in `str_model 5` the digit has index 16 + 10 = 26 and is
    // reported at column 27.
    EXPECT_EQ(errorColumns(), std::vector<unsigned>{unsigned(line.find(c.at, 16) + 1)});
    // On failure the value is left alone and nothing is stored.
    ASSERT_EQ(notes().size(), 1u);
    // The 19 characters are the full length of "value 999, +0 attrs".
    EXPECT_EQ(notes().front().substr(0, 19), "value 999, +0 attrs");
  }
}

TEST_F(ParsingUtilsTest, AnAttributeGivenTwiceIsRefused) {
  struct Case {
    const char *text;
    const char *error;
    const char *at;
  };
  // The rows cover three ways to repeat a name: an entry from the syntax repeated in the
  // dictionary, two equal names within the dictionary, and two helper calls in one operation.
  const Case cases[] = {
      {"kw_models Logical GLSL450 attributes {addressing_model = #spirv.addressing_model<Physical64>}",
       "attribute 'addressing_model' occurs more than once in the attribute list", "addressing_model ="},
      {"kw_models Logical GLSL450 attributes {a = 1 : i32, a = 1 : i32}",
       "attribute 'a' occurs more than once in the attribute list", "a = 1 : i32}"},
      {"twice_model \"GLCompute\" \"Kernel\"", "attribute 'execution_model' occurs more than once in the attribute list",
       "\"Kernel\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string line = std::string("parsetest.parse ") + c.text;
    EXPECT_EQ(parseForm(c.text), nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    // The first match has to be the second occurrence of the name. That is why the row for `a`
    // includes the closing brace: "a = 1 : i32}" matches the last entry and not the first.
    EXPECT_EQ(errorColumns(), std::vector<unsigned>{unsigned(line.find(c.at) + 1)});
  }
  // Other names in the dictionary are kept beside the stored ones.
  Operation *op = parseForm("kw_models Logical GLSL450 attributes {note = \"x\"}");
  ASSERT_TRUE(op) << joinedErrors();
  // The three are addressing_model and memory_model from the keywords, and note from the
  // dictionary.
  EXPECT_EQ(op->getAttrs().size(), 3u);
}

} // namespace
