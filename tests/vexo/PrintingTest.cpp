// The printed forms of builtin types, attributes and locations, and of
// dialect types and attributes through their hooks.
#include "TestDialect.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/OpImplementation.h"

#include "tarn/APFloat.h"
#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Works for types, attributes and locations alike, as it needs just a print method that takes a
// stream. The text is read while the stream is still alive and without a flush, so the stream has
// to write straight through to the string.
template <typename T> std::string printed(T handle) {
  std::string text;
  tarn::raw_string_ostream os(text);
  handle.print(os);
  return text;
}

class PrintingTest : public ::testing::Test {
protected:
  // The dialect is loaded before a test body runs, so the test:: types and attributes can be
  // created there.
  PrintingTest() { context.loadDialect<test::TestDialect>(); }
  VEXOContext context;
  // Takes the address of the context, so it stays declared after it: members are built in order of
  // declaration.
  Builder b{&context};
};

// The second argument of getIntegerType picks the signed or unsigned form, si8 or ui1, while
// signless types print as i1 or i7. Scalable dimensions get brackets, as in vector<[4]xi32>. A
// single result goes without parentheses, except when it is itself a function type: "() -> (() ->
// ())" would otherwise read as a chain of arrows. A null type prints a placeholder.
TEST_F(PrintingTest, Types) {
  Type f32 = b.getF32Type(), i32 = b.getI32Type();
  struct Case {
    Type type;
    const char *text;
  } cases[] = {
      {b.getI1Type(), "i1"},
      {IntegerType::get(&context, 7), "i7"},
      {IntegerType::get(&context, 128), "i128"},
      {b.getIntegerType(8, true), "si8"},
      {b.getIntegerType(1, false), "ui1"},
      {b.getIndexType(), "index"},
      {b.getF16Type(), "f16"},
      {b.getBF16Type(), "bf16"},
      {Float64Type::get(&context), "f64"},
      {Float80Type::get(&context), "f80"},
      {Float128Type::get(&context), "f128"},
      {FloatTF32Type::get(&context), "tf32"},
      {Float8E4M3FNType::get(&context), "f8E4M3FN"},
      {Float8E5M2Type::get(&context), "f8E5M2"},
      {Float8E4M3Type::get(&context), "f8E4M3"},
      {b.getNoneType(), "none"},
      {TokenType::get(&context), "token"},
      {VectorType::get({4}, f32), "vector<4xf32>"},
      {VectorType::get({2, 2}, i32), "vector<2x2xi32>"},
      {VectorType::get({4}, i32, {true}), "vector<[4]xi32>"},
      {VectorType::get({}, f32), "vector<f32>"},
      {RankedTensorType::get({2, 3}, f32), "tensor<2x3xf32>"},
      {RankedTensorType::get({ShapedType::kDynamic, 4}, f32), "tensor<?x4xf32>"},
      {UnrankedTensorType::get(f32), "tensor<*xf32>"},
      {b.getFunctionType({i32, i32}, {i32}), "(i32, i32) -> i32"},
      {b.getFunctionType({}, {}), "() -> ()"},
      {b.getFunctionType({i32}, {i32, f32}), "(i32) -> (i32, f32)"},
      {b.getFunctionType({}, {b.getFunctionType({}, {})}), "() -> (() -> ())"},
      {b.getGraphType({i32}, {f32}), "graph<(i32) -> f32>"},
      {test::SingletonType::get(&context), "!test.singleton"},
      {test::ParamType::get(&context, 8, "a b"), "!test.param<8, \"a b\">"},
      {VectorType::get({2}, test::SingletonType::get(&context)), "vector<2x!test.singleton>"},
      {Type(), "<<NULL TYPE>>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(printed(c.type), c.text);
}

// The struct is created by name first and gets its body afterwards, which is what lets the body
// contain the struct itself. When printing meets the same struct again inside its own body it
// writes the name alone, and that ends the recursion.
TEST_F(PrintingTest, CyclicDialectTypePrintsItsNameInside) {
  test::StructType node = test::StructType::getIdentified(&context, "Node");
  // An ASSERT, since the text expected below needs the body to be set.
  ASSERT_TRUE(tarn::succeeded(node.trySetBody({b.getI32Type(), node})));
  EXPECT_EQ(printed(Type(node)), "!test.struct<\"Node\", (i32, !test.struct<\"Node\">)>");
}

// Signless integers print as signed: 255 in i8 has the same eight bits as -1 and prints "-1 : i8",
// while ui8 keeps 255. Dictionary entries come out sorted by name, so aliased_pointer precedes foo
// although it was given second, and a unit value leaves just its name. Names that are no plain
// identifier, such as "a b", are quoted.
TEST_F(PrintingTest, Attributes) {
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  // NaN and infinity have no decimal form and print as the hexadecimal bits of their type: 8
  // digits for f32, 16 for f64.
  auto nan = tarn::APFloat::getQNaN(tarn::APFloat::IEEEsingle());
  // The true asks for negative infinity, hence the set sign bit at the top of 0xFFF0000000000000.
  auto inf = tarn::APFloat::getInf(tarn::APFloat::IEEEdouble(), true);
  // Dense elements print as nested lists that follow the shape, so six values in a 2x3 tensor give
  // two lists of three. Equal elements shrink to one value without brackets: {1, 1} prints as
  // dense<1>. A shape with no elements prints dense<>, and an empty array<i32> drops its colon
  // too.
  struct Case {
    Attribute attr;
    const char *text;
  } cases[] = {
      {b.getI32IntegerAttr(42), "42 : i32"},
      {b.getIntegerAttr(b.getI8Type(), -1), "-1 : i8"},
      {b.getIntegerAttr(b.getI8Type(), 255), "-1 : i8"},
      {b.getIntegerAttr(b.getIntegerType(8, false), 255), "255 : ui8"},
      {b.getIntegerAttr(b.getIntegerType(8, true), -128), "-128 : si8"},
      {b.getI64IntegerAttr(7), "7 : i64"},
      {b.getIndexAttr(3), "3 : index"},
      {b.getBoolAttr(true), "true"},
      {b.getIntegerAttr(b.getI1Type(), 0), "false"},
      {b.getFloatAttr(b.getF16Type(), 1.5), "1.5 : f16"},
      {b.getFloatAttr(f32, -0.0), "-0.0 : f32"},
      {b.getFloatAttr(f32, 0.1), "0.1 : f32"},
      {b.getF64FloatAttr(1.0e20), "1.0e+20 : f64"},
      {FloatAttr::get(f32, nan), "0x7FC00000 : f32"},
      {FloatAttr::get(Float64Type::get(&context), inf), "0xFFF0000000000000 : f64"},
      {b.getStringAttr("x"), "\"x\""},
      {b.getStringAttr("q\"b\\n\nt\t\x01"), "\"q\\\"b\\\\n\\nt\\t\\01\""},
      {b.getArrayAttr({b.getI32IntegerAttr(1), b.getI32IntegerAttr(2)}), "[1 : i32, 2 : i32]"},
      {b.getArrayAttr({}), "[]"},
      {b.getDictionaryAttr({b.getNamedAttr("foo", b.getI32IntegerAttr(3)), b.getNamedAttr("aliased_pointer", b.getUnitAttr())}),
       "{aliased_pointer, foo = 3 : i32}"},
      {b.getDictionaryAttr({b.getNamedAttr("a b", b.getUnitAttr())}), "{\"a b\"}"},
      {b.getDictionaryAttr({}), "{}"},
      {b.getUnitAttr(), "unit"},
      {SymbolRefAttr::get(&context, "a", {SymbolRefAttr::get(&context, "b")}), "@a::@b"},
      {SymbolRefAttr::get(&context, "f"), "@f"},
      {SymbolRefAttr::get(&context, "x y"), "@\"x y\""},
      {b.getTypeAttr(VectorType::get({4}, f32)), "vector<4xf32>"},
      {DenseElementsAttr::get(ShapedType(VectorType::get({2}, i32)), tarn::ArrayRef<int32_t>{1, 2}),
       "dense<[1, 2]> : vector<2xi32>"},
      {DenseElementsAttr::get(ShapedType(VectorType::get({2}, b.getI8Type())), tarn::ArrayRef<int32_t>{1, 1}),
       "dense<1> : vector<2xi8>"},
      {DenseElementsAttr::get(ShapedType(VectorType::get({2}, b.getI1Type())), tarn::ArrayRef<bool>{true, true}),
       "dense<true> : vector<2xi1>"},
      {DenseElementsAttr::get(ShapedType(RankedTensorType::get({2, 3}, i32)),
                              tarn::ArrayRef<int32_t>{1, 2, 3, 4, 5, 6}),
       "dense<[[1, 2, 3], [4, 5, 6]]> : tensor<2x3xi32>"},
      {DenseElementsAttr::get(ShapedType(RankedTensorType::get({0}, i32)), tarn::ArrayRef<int32_t>{}),
       "dense<> : tensor<0xi32>"},
      {DenseElementsAttr::get(ShapedType(VectorType::get({2}, f32)),
                              tarn::ArrayRef<Attribute>{b.getF32FloatAttr(1.5f), b.getF32FloatAttr(-2.0f)}),
       "dense<[1.5, -2.0]> : vector<2xf32>"},
      {SparseElementsAttr::get(ShapedType(RankedTensorType::get({4}, i32)),
                               DenseElementsAttr::get(ShapedType(RankedTensorType::get({2, 1}, b.getI64Type())),
                                                      tarn::ArrayRef<int64_t>{0, 1}),
                               DenseElementsAttr::get(ShapedType(RankedTensorType::get({2}, i32)),
                                                      tarn::ArrayRef<int32_t>{1, 2})),
       "sparse<[[0], [1]], [1, 2]> : tensor<4xi32>"},
      // One index and one value are splats; they still print as lists.
      {SparseElementsAttr::get(ShapedType(RankedTensorType::get({2, 2}, i32)),
                               DenseElementsAttr::get(ShapedType(RankedTensorType::get({1, 2}, b.getI64Type())),
                                                      tarn::ArrayRef<int64_t>{1, 1}),
                               DenseElementsAttr::get(ShapedType(RankedTensorType::get({1}, i32)),
                                                      tarn::ArrayRef<int32_t>{5})),
       "sparse<[[1, 1]], [5]> : tensor<2x2xi32>"},
      {b.getDenseI32ArrayAttr({32, 1, 1}), "array<i32: 32, 1, 1>"},
      {b.getDenseI32ArrayAttr({}), "array<i32>"},
      {b.getDenseBoolArrayAttr({true, false}), "array<i1: true, false>"},
      {test::ParamAttr::get(&context, 42, "l"), "#test.param<42, \"l\">"},
      {Attribute(), "<<NULL ATTRIBUTE>>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(printed(c.attr), c.text);
}

// The i32 attribute loses its " : i32" suffix, while the bool and the type attribute have no
// suffix to lose and print as usual.
TEST_F(PrintingTest, AttributesWithoutType) {
  std::string text;
  tarn::raw_string_ostream os(text);
  // The printer writes to the same stream as the test, so the separators written to os land
  // between its outputs in order.
  AsmPrinter printer(os);
  printer.printAttributeWithoutType(b.getI32IntegerAttr(7));
  os << " ";
  printer.printAttributeWithoutType(b.getBoolAttr(true));
  os << " ";
  printer.printAttributeWithoutType(b.getTypeAttr(b.getI32Type()));
  EXPECT_EQ(text, "7 true i32");
}

// A location inside a fused one prints without its own loc(...) wrapper: the file location is
// loc("f.ir":3:5) alone but "f.ir":3:5 within the fused list.
TEST_F(PrintingTest, Locations) {
  Location file = FileLineColLoc::get(&context, "f.ir", 3, 5);
  Location other = FileLineColLoc::get(&context, "g.ir", 1, 1);
  EXPECT_EQ(printed(file), "loc(\"f.ir\":3:5)");
  EXPECT_EQ(printed(Location(UnknownLoc::get(&context))), "loc(unknown)");
  EXPECT_EQ(printed(b.getFusedLoc({file, other})), "loc(fused[\"f.ir\":3:5, \"g.ir\":1:1])");
}

// Symbol names and keywords stay bare when they are identifiers and are quoted otherwise, so "x y"
// becomes @"x y".
TEST_F(PrintingTest, PrinterHelpers) {
  std::string text;
  tarn::raw_string_ostream os(text);
  AsmPrinter printer(os);
  printer.printSymbolName("f");
  os << " ";
  printer.printSymbolName("x y");
  os << " ";
  printer.printKeywordOrString("Function");
  os << " ";
  printer.printKeywordOrString("not a keyword");
  // Raising the indent writes nothing by itself; the next printNewline adds the two spaces.
  printer.increaseIndent();
  printer.printNewline();
  // The bar marks where the indentation ends, so that the trailing spaces are part of a visible
  // text.
  os << "|";
  EXPECT_EQ(text, "@f @\"x y\" Function \"not a keyword\"\n  |");
}

} // namespace
