// The operation printer: SSA names and result-name hints, custom forms
// only for verified ops, attribute dictionaries, regions, and the function
// signature helpers read and printed back.
#include "ParserTestDialect.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/FunctionImplementation.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::ptest;
using tarn::failure;
using tarn::ParseResult;
using tarn::success;

namespace {

// `ptest.hook : T, ...` with one result per type, printed back the same way.
void installTypedResultSyntax() {
  // The hooks are static members of HookOp, so what is installed here holds for every `ptest.hook`
  // until a hook is set again. Tests install their syntax before they parse, and the print hook
  // has to match the parse hook for text to read back.
  HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
    tarn::SmallVector<Type, 2> types;
    // A ParseResult converts to true on failure, so the branch is the error path.
    if (p.parseColonTypeList(types))
      return failure();
    // The number of types listed sets the number of results, which is why `%a:5` is followed by
    // five types.
    s.addTypes(TypeRange(tarn::ArrayRef<Type>(types)));
    return success();
  };
  HookOp::printHook = [](HookOp op, OpAsmPrinter &p) {
    // The hook writes just what follows the operation name; the result names, the equals sign and
    // `ptest.hook` come from the printer.
    p << " : " << op.getOperation()->getResultTypes();
  };
}

TEST(ParserPrinterTest, ResultNameHintsAreUniquedAndSanitized) {
  ParseFixture fixture;
  installTypedResultSyntax();
  // Hints go to results by position. The empty one gives the second result no name of its own, so
  // it joins the first as `%cst:2` and is used as `%cst#1`. A name of digits gets an underscore in
  // front, `42` to `_42`, and the space in `x y` becomes an underscore. The dash is legal in a
  // value name and stays.
  HookOp::resultNames = {"cst", "", "42", "x y", "cst-1_si8"};
  ASSERT_TRUE(tarn::succeeded(fixture.parse("%a:5 = ptest.hook : i32, i32, i32, i32, i32\n"
                                            "%b = ptest.hook : i32\n"
                                            "\"t.use\"(%a#1, %b) : (i32, i32) -> ()\n")));
  // The names `%a` and `%b` of the input are gone. The second op has one result and so takes the
  // first hint, `cst`; that name is in use, hence `%cst_0`.
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()),
            "%cst:2, %_42, %x_y, %cst-1_si8 = ptest.hook : i32, i32, i32, i32, i32\n"
            "%cst_0 = ptest.hook : i32\n"
            "\"t.use\"(%cst#1, %cst_0) : (i32, i32) -> ()\n");
}

// A repeated hint takes the first free suffix, also when another hint took
// a suffixed name already: the search for the next free suffix resumes
// where it stopped and must still skip `x_1`.
TEST(ParserPrinterTest, RepeatedHintsTakeTheFirstFreeSuffix) {
  ParseFixture fixture;
  installTypedResultSyntax();
  // The first two names are free. The third result tries `x_0` and gets it, the fourth finds `x_1`
  // taken and moves on to `x_2`, and the fifth gets `x_3`. The single result of the second op also
  // asks for `x` and ends up with `x_4`.
  HookOp::resultNames = {"x", "x_1", "x", "x", "x"};
  ASSERT_TRUE(tarn::succeeded(fixture.parse("%a:5 = ptest.hook : i32, i32, i32, i32, i32\n"
                                            "%b = ptest.hook : i32\n"
                                            "\"t.use\"(%a#4, %b) : (i32, i32) -> ()\n")));
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()),
            "%x, %x_1, %x_0, %x_2, %x_3 = ptest.hook : i32, i32, i32, i32, i32\n"
            "%x_4 = ptest.hook : i32\n"
            "\"t.use\"(%x_3, %x_4) : (i32, i32) -> ()\n");
}

// The printer keeps each name's length before its text, in one byte up to
// 254 characters and in four more past that, in chunks of 64 KiB; a name
// longer than a chunk takes one of its own. Names at those edges, and more
// names than one chunk holds (all suffixes of one hint, so that finding a
// free one reads names back from every chunk), print as they were given.
TEST(ParserPrinterTest, LongNamesAndManyNamesPrintWhole) {
  ParseFixture fixture;
  installTypedResultSyntax();
  // 254 is the longest length that fits the one-byte form and 255 the first that needs the longer
  // one. 70000 is more than the 65536 bytes of a chunk.
  std::vector<std::string> hints = {std::string(254, 'a'), std::string(255, 'b'), std::string(300, 'c'),
                                    std::string(70000, 'd')};
  HookOp::resultNames = hints;
  std::string input = "%a:4 = ptest.hook : i32, i32, i32, i32\n";
  // The names made from these ops are 256 to 259 characters long, about 776,000 characters
  // together, so they would fill nearly twelve chunks.
  for (int i = 0; i < 3000; ++i)
    input += "%b" + std::to_string(i) + " = ptest.hook : i32\n";
  input += "\"t.use\"(%a#0, %a#1, %a#2, %a#3, %b2999) : (i32, i32, i32, i32, i32) -> ()\n";
  ASSERT_TRUE(tarn::succeeded(fixture.parse(input)));
  // Only the first op has four results; the others take the first hint.
  std::string expected = "%" + hints[0] + ", %" + hints[1] + ", %" + hints[2] + ", %" + hints[3] +
                         " = ptest.hook : i32, i32, i32, i32\n";
  // Suffixes count from 0 in print order, so `%b0` becomes the first hint with `_0` and `%b2999`
  // the one with `_2999`, which the last op uses.
  for (int i = 0; i < 3000; ++i)
    expected += "%" + hints[0] + "_" + std::to_string(i) + " = ptest.hook : i32\n";
  expected += "\"t.use\"(%" + hints[0] + ", %" + hints[1] + ", %" + hints[2] + ", %" + hints[3] + ", %" + hints[0] +
              "_2999) : (i32, i32, i32, i32, i32) -> ()\n";
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()), expected);
}

// Results that nothing uses are named like any other, though the printer
// keeps their names apart and reads them in the order it meets their ops:
// an op printer that prints its own unused result, or that prints nested
// ops in another order than theirs, still gets every name.
TEST(ParserPrinterTest, UnusedResultsKeepTheirNamesWhenPrintedOutOfTurn) {
  for (bool printOwnResult : {false, true}) {
    SCOPED_TRACE(printOwnResult ? "own result printed" : "region reversed only");
    ParseFixture fixture;
    HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
      Type type;
      if (p.parseColonType(type))
        return failure();
      s.addTypes(type);
      if (p.parseOptionalRegion(*s.addRegion()).has_value())
        return success();
      return success();
    };
    // The print hook captures nothing, so it cannot read the loop variable, but it can read a
    // static. The value is assigned in a separate statement because a static's initializer would
    // run in the first round alone.
    static bool ownResult;
    ownResult = printOwnResult;
    // `ptest.hook [%self] : T {ops in reverse order}`.
    HookOp::printHook = [](HookOp op, OpAsmPrinter &p) {
      Operation *self = op.getOperation();
      if (ownResult)
        p << " " << self->getResult(0);
      p << " : ";
      p.printType(self->getResult(0).getType());
      // The parse hook adds a region even when none is written, so a leaf op has one without
      // blocks. Calling front() on it would be invalid, hence the return.
      if (self->getNumRegions() == 0 || self->getRegion(0).empty())
        return;
      p << " {";
      p.increaseIndent();
      Block &body = self->getRegion(0).front();
      // Starts at the last op and follows getPrevNode() until it returns null before the first.
      // back() needs a non-empty block, so an empty one starts with null.
      for (Operation *nested = body.empty() ? nullptr : &body.back(); nested; nested = nested->getPrevNode()) {
        p.printNewline();
        p.printCustomOrGenericOp(nested);
      }
      // The indent is lowered before the newline so that the closing brace lines up with the op
      // and not with its body.
      p.decreaseIndent();
      p.printNewline();
      p << "}";
    };
    ASSERT_TRUE(tarn::succeeded(fixture.parse("%a = ptest.hook : i32 {\n"
                                              "  %b = ptest.hook : i32\n"
                                              "  %c = ptest.hook : i64\n"
                                              "}\n"
                                              "%d = ptest.hook : i32\n")));
    std::string self = printOwnResult ? " %N" : "";
    // Builds the expected text of one op. When the op prints its own result, the two characters
    // `%N` are replaced by the real name, so `line("1", "i32")` gives `%1 = ptest.hook %1 : i32`.
    auto line = [&](const char *name, const char *type) {
      std::string text = std::string("%") + name + " = ptest.hook" + self + " : " + type;
      if (printOwnResult)
        text.replace(text.find("%N"), 2, std::string("%") + name);
      return text;
    };
    // Numbers follow the order of the ops in the block, not the order of printing: the outer op is
    // `%0`, its nested ops `%1` and `%2`, and the last op `%3`. The reversed body therefore shows
    // `%2` above `%1`.
    EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()), line("0", "i32") + " {\n  " + line("2", "i64") +
                                                                     "\n  " + line("1", "i32") + "\n}\n" +
                                                                     line("3", "i32") + "\n");
  }
}

TEST(ParserPrinterTest, CustomFormsNeedVerificationAndNumberingRestartsInIsolatedOps) {
  ParseFixture fixture;
  installTypedResultSyntax();
  // The input numbers its values straight through. In both expected texts the value inside
  // `ptest.isolated` is `%0` again, and after that op the outer count goes on with `%1` where the
  // input has `%2`.
  const char *text = R"(%0 = ptest.hook : i32
"ptest.isolated"() ({
  %1 = ptest.hook : i64
  "t.use"(%1) : (i64) -> ()
}) : () -> ()
%2 = "t.after"(%0) : (i32) -> f32
)";
  const char *generic = R"(%0 = "ptest.hook"() : () -> i32
"ptest.isolated"() ({
  %0 = "ptest.hook"() : () -> i64
  "t.use"(%0) : (i64) -> ()
}) : () -> ()
%1 = "t.after"(%0) : (i32) -> f32
)";
  const char *custom = R"(%0 = ptest.hook : i32
"ptest.isolated"() ({
  %0 = ptest.hook : i64
  "t.use"(%0) : (i64) -> ()
}) : () -> ()
%1 = "t.after"(%0) : (i32) -> f32
)";
  ASSERT_TRUE(tarn::succeeded(fixture.parse(text)));
  // These two prints take the ops as verified without marking them so, which the check further
  // down relies on. The generic flag wins over the custom syntax.
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()), custom);
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified().printGenericOpForm()), generic);
  // Not verified yet: the print verifies the ops, which pass.
  EXPECT_FALSE(fixture.body().front().isKnownVerified());
  EXPECT_EQ(fixture.print(), custom);
  // The mark was absent before the plain print, so it was that print that verified the op and
  // recorded the result.
  EXPECT_TRUE(fixture.body().front().isKnownVerified());
}

TEST(ParserPrinterTest, AttrDictsAreSortedWithUnitsBareAndNamesQuotedWhenNeeded) {
  ParseFixture fixture;
  HookOp::parseHook = [](OpAsmParser &p, OperationState &s) { return p.parseOptionalAttrDict(s.attributes); };
  HookOp::printHook = [](HookOp op, OpAsmPrinter &p) {
    // The listed names are left out of the output. If nothing else remains the braces go too, so
    // the second op prints as a bare `ptest.hook`.
    p.printOptionalAttrDict(op.getOperation()->getAttrs(), {"hidden"});
  };
  ASSERT_TRUE(tarn::succeeded(fixture.parse("ptest.hook {z = 1 : i32, hidden = 2, flag, \"odd name\" = \"v\"}\n"
                                            "ptest.hook {hidden}\n")));
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()),
            "ptest.hook {flag, \"odd name\" = \"v\", z = 1 : i32}\n"
            "ptest.hook\n");
}

TEST(ParserPrinterTest, RegionsPrintBlocksLabelsAndSuccessorOperands) {
  ParseFixture fixture;
  // Reads a block name with an optional list of typed operands. The block may come later in the
  // text, as `^bb1` does for the first op.
  HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
    Block *dest = nullptr;
    tarn::SmallVector<Value, 2> operands;
    if (p.parseSuccessorAndUseList(dest, operands))
      return failure();
    s.addSuccessors(dest);
    s.addOperands(operands);
    return success();
  };
  // The op has one successor, so all its operands belong to that successor and can be printed as
  // its list.
  HookOp::printHook = [](HookOp op, OpAsmPrinter &p) {
    p << ' ';
    p.printSuccessorAndUseList(op.getOperation()->getSuccessor(0), op.getOperation()->getOperands());
  };
  // Written with the names the printer gives, so that the output can be compared with the input
  // itself. Arguments are numbered across the blocks of the region, hence `%arg1` in the second
  // block. A successor without operands prints without parentheses.
  const char *text = R"("t.func"() ({
^bb0(%arg0: i32):
  ptest.hook ^bb1(%arg0 : i32)
^bb1(%arg1: i32):
  ptest.hook ^bb1
}) : () -> ()
)";
  ASSERT_TRUE(tarn::succeeded(fixture.parse(text)));
  EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()), text);
}

// ptest.hook @name(signature) attributes {...} {body}, as function-like ops
// write it.
void installFunctionSyntax() {
  HookOp::parseHook = [](OpAsmParser &p, OperationState &s) -> ParseResult {
    StringAttr name;
    tarn::SmallVector<OpAsmParser::Argument, 4> args;
    tarn::SmallVector<Type, 2> results;
    tarn::SmallVector<DictionaryAttr, 2> resultAttrs;
    bool variadic = false;
    // The calls read the text from left to right, and `||` stops at the first failure, so the
    // signature is not tried after a bad name.
    if (p.parseSymbolName(name, "sym_name", s.attributes) ||
        function_interface_impl::parseFunctionSignatureWithArguments(p, true, args, variadic, results, resultAttrs))
      return failure();
    // The function type is built from bare types, while a parsed argument also carries its name
    // and attributes. Those are used further down, for the attribute arrays and the body.
    tarn::SmallVector<Type, 4> argTypes;
    for (OpAsmParser::Argument &arg : args)
      argTypes.push_back(arg.type);
    Builder &b = p.getBuilder();
    s.addAttribute("function_type", TypeAttr::get(FunctionType::get(p.getContext(), TypeRange(tarn::ArrayRef<Type>(argTypes)),
                                                                    TypeRange(tarn::ArrayRef<Type>(results)))));
    // The function type is built from inputs and results alone, so the `...` has to be recorded in
    // an attribute of its own.
    if (variadic)
      s.addAttribute("variadic", b.getUnitAttr());
    if (p.parseOptionalAttrDictWithKeyword(s.attributes))
      return failure();
    call_interface_impl::addArgAndResultAttrs(b, s, args, resultAttrs, "arg_attrs", "res_attrs");
    Region *body = s.addRegion();
    // Passing the arguments makes their names visible in the body as the arguments of its entry
    // block. A declaration has no body: the result then holds no value and the op still parses. A
    // body that was started and failed is an error.
    tarn::OptionalParseResult parsed = p.parseOptionalRegion(*body, args);
    return failure(parsed.has_value() && failed(*parsed));
  };
  HookOp::printHook = [](HookOp hook, OpAsmPrinter &p) {
    Operation *op = hook.getOperation();
    auto type = tarn::cast<FunctionType>(op->getAttrOfType<TypeAttr>("function_type").getValue());
    p << ' ';
    p.printSymbolName(op->getAttrOfType<StringAttr>("sym_name").getValue());
    // The signature printer gets the body as well, because the form depends on it: with a body the
    // arguments print with names, and a declaration prints just their types.
    call_interface_impl::printFunctionSignature(p, type.getInputs(), op->getAttrOfType<ArrayAttr>("arg_attrs"),
                                                bool(op->getAttr("variadic")), type.getResults(),
                                                op->getAttrOfType<ArrayAttr>("res_attrs"), &op->getRegion(0));
    // `variadic` is left out because the signature already shows it as `...`; printed here too, it
    // would appear twice.
    function_interface_impl::printFunctionAttributes(p, op, {"variadic"});
    if (!op->getRegion(0).empty()) {
      p << ' ';
      // The signature has already named the entry block's arguments, so the block must not print
      // them again in a label.
      p.printRegion(op->getRegion(0), /*printEntryBlockArgs=*/false);
    }
  };
}

TEST(ParserPrinterTest, FunctionSignaturesReadAndPrintBack) {
  struct SignatureCase {
    const char *text;
    bool hasArgAttrs, hasResAttrs;
  };
  // The flags tell whether the op should carry an attribute array at all: `@plain` has attributes
  // on its result but none on its argument, so just `res_attrs` exists. A single result needs
  // parentheses when it has attributes or is itself a function type, as in `@variadic`.
  const SignatureCase cases[] = {
      {"ptest.hook @def(%arg0: i32 {t.x = 1 : i32}, %arg1: f32) -> (i32 {t.r}, f32) attributes {t.a} {\n"
       "  \"t.use\"(%arg0, %arg1) : (i32, f32) -> ()\n"
       "}\n",
       true, true},
      {"ptest.hook @decl(i32, f32) -> i32\n", false, false},
      {"ptest.hook @none()\n", false, false},
      {"ptest.hook @variadic(i32, ...) -> (() -> ())\n", false, false},
      {"ptest.hook @plain(%arg0: i32) -> (i32 {t.r}) {\n  \"t.use\"(%arg0) : (i32) -> ()\n}\n", false, true},
  };
  for (const SignatureCase &c : cases) {
    ParseFixture fixture;
    installFunctionSyntax();
    ASSERT_TRUE(tarn::succeeded(fixture.parse(c.text))) << c.text << testing::PrintToString(fixture.errors());
    EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()), c.text);
    Operation &op = fixture.body().front();
    EXPECT_EQ(bool(op.getAttr("arg_attrs")), c.hasArgAttrs) << c.text;
    EXPECT_EQ(bool(op.getAttr("res_attrs")), c.hasResAttrs) << c.text;
  }

  ParseFixture mixed;
  installFunctionSyntax();
  EXPECT_TRUE(tarn::failed(mixed.parse("ptest.hook @f(%a: i32, f32)")));
  // Line and column count from 1. In this text the second argument, `f32`, starts at column 24:
  // the error points at the argument that differs from the first.
  EXPECT_EQ(mixed.errors(),
            std::vector<std::string>{"1:24: expected an SSA name and a type, like the other arguments"});
}

TEST(ParserPrinterTest, VerifiedIRPrintsAndReadsBackUnchanged) {
  // Covers forms that are easy to lose: a region whose block is empty keeps its `^bb0:` label,
  // which tells it from the region after it with no block at all. Both results of the first op
  // share one number and are used as `%0#0` and `%0#1`.
  const char *text = R"(%0:2 = "t.pair"() : () -> (i32, vector<[4]xf32>)
"t.regions"(%0#0) ({
^bb0(%arg0: i32, %arg1: tensor<2x?xf32>):
  "t.br"(%arg0)[^bb1] : (i32) -> ()
^bb1(%arg2: i32):
  "t.end"(%arg2, %0#1) : (i32, vector<[4]xf32>) -> ()
}, {
^bb0:
}, {
}) {attr = dense<[1, 2]> : tensor<2xi16>, flag} : (i32) -> ()
)";
  ParseFixture first;
  ASSERT_TRUE(tarn::succeeded(first.parse(text)));
  std::string printed = first.print();
  EXPECT_EQ(printed, text);
  ParseFixture second;
  ASSERT_TRUE(tarn::succeeded(second.parse(printed)));
  // A fresh fixture reads the printed text, and its print must be the same again, so printing has
  // reached a form that no longer changes.
  EXPECT_EQ(second.print(), printed);
}

} // namespace

namespace {

TEST(ParserPrinterTest, BlockPrintsAloneWithItsLabelAndSuccessors) {
  ParseFixture fixture;
  ASSERT_TRUE(tarn::succeeded(fixture.parse(R"(%outer = "t.def"() : () -> i64
"t.regions"() ({
  "t.entry"()[^bb1] : () -> ()
^bb1(%a: i32, %b: f32):
  %0 = "t.add"(%a, %a) : (i32, i32) -> i32
  "t.nested"(%0) ({
    "t.use"(%b, %outer) : (f32, i64) -> ()
  }) : (i32) -> ()
  "t.br"(%0)[^bb1] : (i32) -> ()
}) : () -> ()
)")));
  Region &region = fixture.body().back().getRegion(0);
  // Prints one block through its own print method, without the op or region around it.
  auto printBlock = [](Block &block) {
    std::string text;
    tarn::raw_string_ostream os(text);
    block.print(os);
    return text;
  };
  EXPECT_EQ(printBlock(region.front()), "\"t.entry\"()[^bb1] : () -> ()\n");
  // Numbering starts with the block, so its arguments are `%arg0` and `%arg1`. They keep these
  // names inside the nested region. `%outer` is defined outside the block, so the printer has no
  // name for it and writes the placeholder. The label stays `^bb1`, the block's place in its
  // region.
  EXPECT_EQ(printBlock(region.back()), R"(^bb1(%arg0: i32, %arg1: f32):
  %0 = "t.add"(%arg0, %arg0) : (i32, i32) -> i32
  "t.nested"(%0) ({
    "t.use"(%arg1, <<UNKNOWN SSA VALUE>>) : (f32, i64) -> ()
  }) : (i32) -> ()
  "t.br"(%0)[^bb1] : (i32) -> ()
)");
  // A block in no region names itself ^bb0.
  Block detached;
  detached.addArgument(Builder(&fixture.getContext()).getI1Type(), UnknownLoc::get(&fixture.getContext()));
  EXPECT_EQ(printBlock(detached), "^bb0(%arg0: i1):\n");
}

} // namespace

namespace {

// Values are named in the order the printer meets them, also in a block
// changed after it was read: an op moved to the front or inserted between
// leaves the block's numbering of its ops stale (the inserted op's number
// the same as another's), an op moved or appended to the end goes on from
// the op before, and erased ops leave gaps in the numbering.
TEST(ParserPrinterTest, ValuesAreNamedInPrintOrderAfterTheBlockChanged) {
  const char *text = R"("t.regions"() ({
  %a = "t.def"() : () -> i32
  %b = "t.def"() : () -> i64
  %c = "t.def"() : () -> f32
  "t.use"(%a, %b, %c) : (i32, i64, f32) -> ()
}) : () -> ()
)";
  // `change` edits the body block of `t.regions` after parsing, and `expected` is the text of that
  // body without the enclosing op.
  struct Case {
    const char *name;
    std::function<void(Block &)> change;
    const char *expected;
  };
  // Finds an op by its place in the block as it is at the time of the call, so the same number can
  // mean another op after a change. `place` must be less than the number of ops, since the
  // iterator is not checked against the end.
  auto op = [](Block &block, unsigned place) {
    auto it = block.begin();
    std::advance(it, place);
    return &*it;
  };
  std::vector<Case> cases = {
      {"first op moved last",
       [&](Block &block) { op(block, 0)->moveAfter(op(block, 3)); },
       R"(  %0 = "t.def"() : () -> i64
  %1 = "t.def"() : () -> f32
  "t.use"(%2, %0, %1) : (i32, i64, f32) -> ()
  %2 = "t.def"() : () -> i32)"},
      {"third op moved first",
       [&](Block &block) { op(block, 2)->moveBefore(op(block, 0)); },
       R"(  %0 = "t.def"() : () -> f32
  %1 = "t.def"() : () -> i32
  %2 = "t.def"() : () -> i64
  "t.use"(%1, %2, %0) : (i32, i64, f32) -> ())"},
      {"op inserted between",
       [&](Block &block) {
         // The builder inserts in front of the third op, so the clone of the first becomes the
         // third. Nothing uses it, yet it takes `%2` and pushes the f32 value to `%3`.
         OpBuilder builder(&block, Block::iterator(op(block, 2), &block.getOperations()));
         builder.clone(*op(block, 0));
       },
       R"(  %0 = "t.def"() : () -> i32
  %1 = "t.def"() : () -> i64
  %2 = "t.def"() : () -> i32
  %3 = "t.def"() : () -> f32
  "t.use"(%0, %1, %3) : (i32, i64, f32) -> ())"},
      {"ops erased",
       [&](Block &block) {
         Operation *use = op(block, 3);
         // The second op's result is still operand 1 of the use. It is replaced by operand 0
         // first, so that the op has no uses left when it is erased.
         use->setOperand(1, use->getOperand(0));
         op(block, 1)->erase();
       },
       R"(  %0 = "t.def"() : () -> i32
  %1 = "t.def"() : () -> f32
  "t.use"(%0, %0, %1) : (i32, i32, f32) -> ())"},
      {"op appended after an erased one",
       [&](Block &block) {
         Operation *use = op(block, 3);
         use->erase();
         // With the use gone, place 2 is the last op, the f32 one. Its clone is appended after it
         // and gets `%3`.
         OpBuilder::atBlockEnd(&block).clone(*op(block, 2));
       },
       R"(  %0 = "t.def"() : () -> i32
  %1 = "t.def"() : () -> i64
  %2 = "t.def"() : () -> f32
  %3 = "t.def"() : () -> f32)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParseFixture fixture;
    ASSERT_TRUE(tarn::succeeded(fixture.parse(text)));
    c.change(fixture.body().front().getRegion(0).front());
    // The case that moves the first op last leaves a use ahead of its definition, so the printer
    // must know the name `%2` before it reaches the op that defines it. assumeVerified prints the
    // changed block without verifying it.
    EXPECT_EQ(fixture.print(OpPrintingFlags().assumeVerified()),
              std::string("\"t.regions\"() ({\n") + c.expected + "\n}) : () -> ()\n");
  }
}

} // namespace
