// Uniquing of types and attributes, builtin type queries and attribute
// accessors.
#include "TestDialect.h"

#include "../../vexo/lib/IR/AttributeDetail.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

using namespace vexo;

namespace {

// Checks that equal parameters give the same handle for types, attributes and locations, and that
// queries, casts and refusals hold at their edges. GoogleTest builds a new fixture for each test,
// so each starts with its own context, with TestDialect already loaded, and sees nothing uniqued
// by another. The usual path is to make an object, make it again, compare the handles and then
// vary one parameter. Null-type tests expect the process to end with a message, and the location
// tests share the two conversion templates near the end.
class TypesAttributesTest : public ::testing::Test {
protected:
  // Runs after both members are built, so the dialect is loaded before a test body starts.
  TypesAttributesTest() { context.loadDialect<test::TestDialect>(); }
  VEXOContext context;
  // Keeps a pointer to `context`, which must stay declared first: members are built in declaration
  // order and destroyed in reverse.
  Builder b{&context};
};

TEST_F(TypesAttributesTest, ParametricTypeIsUniquedByItsParameters) {
  test::ParamType a = test::ParamType::get(&context, 8, "x");
  // Passes the same characters from other memory, so a match shows that the tag is compared by
  // content and not by address.
  test::ParamType same = test::ParamType::get(&context, 8, std::string("x"));
  test::ParamType otherWidth = test::ParamType::get(&context, 16, "x");
  test::ParamType otherTag = test::ParamType::get(&context, 8, "y");
  EXPECT_EQ(a, same);
  EXPECT_NE(a, otherWidth);
  EXPECT_NE(a, otherTag);
  EXPECT_EQ(a.getWidth(), 8u);
  EXPECT_EQ(a.getTag(), "x");
  // Widening to Type first makes this a question about the object at run time instead of one the
  // static type already answers.
  EXPECT_TRUE(tarn::isa<test::ParamType>(Type(a)));
  EXPECT_FALSE(tarn::isa<test::SingletonType>(Type(a)));
  // Compares addresses: the type leads back to the very dialect object that the context loaded.
  EXPECT_EQ(&a.getDialect(), context.getLoadedDialect("test"));
  EXPECT_EQ(a.getContext(), &context);
}

TEST_F(TypesAttributesTest, GetCheckedReportsAndGivesNull) {
  // Has to be in place before getChecked runs, so that the message lands in its list.
  CapturingDiagnosticHandler handler(&context);
  Location loc = UnknownLoc::get(&context);
  // The variable hides the function of the same name inside its own initializer, hence the
  // qualified call.
  auto emitError = [&] { return vexo::emitError(loc); };
  // 0 lies just below the permitted range and 64 is its upper end.
  EXPECT_FALSE(test::ParamType::getChecked(emitError, &context, 0, "x"));
  EXPECT_TRUE(test::ParamType::getChecked(emitError, &context, 64, "x"));
  // Compares the whole list, so it also shows that the accepted width produced no message.
  ASSERT_EQ(handler.getMessages(), std::vector<std::string>{"width must be in 1..64, got 0"});
}

TEST_F(TypesAttributesTest, SingletonTypeIsOneObject) {
  Type first = test::SingletonType::get(&context);
  Type second = test::SingletonType::get(&context);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.getAbstractType().getName(), "test.singleton");
  // Another context has its own.
  VEXOContext other;
  // Loading is done per context, so the fixture's load does not count for this one.
  other.loadDialect<test::TestDialect>();
  EXPECT_NE(first, Type(test::SingletonType::get(&other)));
}

TEST_F(TypesAttributesTest, MutableTypeBodyIsSetOnce) {
  test::StructType node = test::StructType::getIdentified(&context, "node");
  // Asked for again while the body is still unset, the name already leads to the same type.
  EXPECT_EQ(node, test::StructType::getIdentified(&context, "node"));
  EXPECT_FALSE(node.isBodySet());
  EXPECT_TRUE(node.hasTrait<TypeTrait::IsMutable>());
  Type i32 = b.getI32Type();
  // The struct contains itself, which works because it is identified by name and existed before
  // its members were given.
  ASSERT_TRUE(tarn::succeeded(node.trySetBody({i32, node})));
  EXPECT_TRUE(node.isBodySet());
  // The same body again is accepted, another one refused and not applied.
  EXPECT_TRUE(tarn::succeeded(node.trySetBody({i32, node})));
  EXPECT_TRUE(tarn::failed(node.trySetBody({i32})));
  // The refused one-member body must leave the two members in place. ASSERT stops the test here,
  // before the next line indexes the list.
  ASSERT_EQ(node.getMembers().size(), 2u);
  EXPECT_EQ(node.getMembers()[1], Type(node));
}

TEST_F(TypesAttributesTest, ParametricAttributeIsUniquedByItsParameters) {
  test::ParamAttr a = test::ParamAttr::get(&context, 42, "l");
  EXPECT_EQ(a, test::ParamAttr::get(&context, 42, "l"));
  EXPECT_NE(a, test::ParamAttr::get(&context, 43, "l"));
  EXPECT_NE(a, test::ParamAttr::get(&context, 42, "m"));
  EXPECT_EQ(a.getValue(), 42);
  EXPECT_EQ(a.getLabel(), "l");
  // From here on the static type is forgotten, so the casts have to find out what the attribute
  // is.
  Attribute generic = a;
  EXPECT_TRUE(tarn::isa<test::ParamAttr>(generic));
  // A dyn_cast that does not match gives a null handle, which reads as false.
  EXPECT_FALSE(tarn::dyn_cast<IntegerAttr>(generic));
  EXPECT_FALSE(tarn::isa<TypedAttr>(generic));
}

TEST_F(TypesAttributesTest, IntegerTypeQueries) {
  // One row per type, with the expected answers in the order of the checks below. Each row is an
  // integer or float type, because the width is asked of all of them; the index type is tested
  // separately after the loop.
  struct Case {
    Type type;
    bool integer, signless, isSigned, isUnsigned, index, intOrFloat;
    unsigned width;
  } cases[] = {
      {b.getI1Type(), true, true, false, false, false, true, 1},
      {b.getI32Type(), true, true, false, false, false, true, 32},
      {b.getIntegerType(8, true), true, false, true, false, false, true, 8},
      {b.getIntegerType(16, false), true, false, false, true, false, true, 16},
      {IntegerType::get(&context, 128), true, true, false, false, false, true, 128},
      {b.getF16Type(), false, false, false, false, false, true, 16},
      {b.getBF16Type(), false, false, false, false, false, true, 16},
      {FloatTF32Type::get(&context), false, false, false, false, false, true, 19},
      {Float80Type::get(&context), false, false, false, false, false, true, 80},
  };
  for (const Case &c : cases) {
    // `c` refers into the array, so the pointer difference is the row number shown when a check
    // fails.
    SCOPED_TRACE(testing::Message() << "type #" << (&c - cases));
    EXPECT_EQ(c.type.isInteger(), c.integer);
    EXPECT_EQ(c.type.isSignlessInteger(), c.signless);
    EXPECT_EQ(c.type.isSignedInteger(), c.isSigned);
    EXPECT_EQ(c.type.isUnsignedInteger(), c.isUnsigned);
    EXPECT_EQ(c.type.isIndex(), c.index);
    EXPECT_EQ(c.type.isIntOrFloat(), c.intOrFloat);
    EXPECT_EQ(c.type.getIntOrFloatBitWidth(), c.width);
  }
  EXPECT_TRUE(b.getI32Type().isInteger(32));
  // isInteger(32) looks at the width and accepts any signedness, while isSignlessInteger(32) on
  // the same type does not.
  EXPECT_TRUE(b.getIntegerType(32, true).isInteger(32));
  EXPECT_FALSE(b.getIntegerType(32, true).isSignlessInteger(32));
  EXPECT_TRUE(b.getIndexType().isIntOrIndexOrFloat());
  // Both formats are 16 bits wide, so width alone cannot tell them apart; they remain distinct
  // types.
  EXPECT_FALSE(b.getBF16Type().isF16());
  EXPECT_TRUE(b.getBF16Type().isBF16());
  EXPECT_NE(Type(b.getF16Type()), Type(b.getBF16Type()));
  EXPECT_TRUE(tarn::isa<FloatType>(Type(Float8E5M2Type::get(&context))));
  EXPECT_EQ(IntegerType::get(&context, 32), b.getI32Type());
}

TEST_F(TypesAttributesTest, ShapedTypes) {
  Type f32 = b.getF32Type();
  VectorType vector = VectorType::get({2, 3}, f32);
  // The product of the dimensions: 2 * 3 = 6.
  EXPECT_EQ(vector.getNumElements(), 6);
  // The third argument holds one flag per dimension. All false equals leaving it out, and a single
  // true makes another type, which is no longer a FixedVectorType.
  EXPECT_EQ(vector, VectorType::get({2, 3}, f32, {false, false}));
  EXPECT_NE(vector, VectorType::get({2, 3}, f32, {true, false}));
  EXPECT_TRUE(tarn::isa<FixedVectorType>(Type(vector)));
  EXPECT_FALSE(tarn::isa<FixedVectorType>(Type(VectorType::get({4}, f32, {true}))));
  // With no dimensions the product is empty and equals 1, so the vector holds one element, not
  // none.
  EXPECT_EQ(VectorType::get({}, f32).getNumElements(), 1);

  auto shaped = tarn::dyn_cast<ShapedType>(Type(vector));
  ASSERT_TRUE(shaped);
  EXPECT_EQ(shaped.getRank(), 2);
  EXPECT_EQ(shaped.getElementType(), f32);
  // Replaces only the element type; the shape {2, 3} is carried over.
  EXPECT_EQ(shaped.clone(b.getI32Type()), Type(VectorType::get({2, 3}, b.getI32Type())));

  auto unranked = tarn::dyn_cast<ShapedType>(Type(UnrankedTensorType::get(f32)));
  ASSERT_TRUE(unranked);
  // Unranked tensors are shaped types too, so a successful cast to ShapedType does not yet mean
  // that a rank can be read.
  EXPECT_FALSE(unranked.hasRank());
  RankedTensorType tensor = RankedTensorType::get({ShapedType::kDynamic, 4}, f32);
  // Only dimension 0 was given as kDynamic; the other has the fixed size 4.
  EXPECT_TRUE(ShapedType(tensor).isDynamicDim(0));
  EXPECT_FALSE(tarn::dyn_cast<ShapedType>(f32));
  EXPECT_EQ(getElementTypeOrSelf(Type(tensor)), f32);
  // A type without elements comes back as it is, so callers need not test for a shaped type first.
  EXPECT_EQ(getElementTypeOrSelf(f32), f32);

  // A vector of an odd element type is made; getChecked refuses it.
  Type none = b.getNoneType();
  EXPECT_TRUE(VectorType::get({2}, none));
  CapturingDiagnosticHandler handler(&context);
  auto emitError = [&] { return vexo::emitError(UnknownLoc::get(&context)); };
  EXPECT_FALSE(VectorType::getChecked(emitError, {2}, none));
  // A dimension of size 0 is refused as well, even though f32 is a valid element type.
  EXPECT_FALSE(VectorType::getChecked(emitError, {0}, f32));
  // One diagnostic for each of the two refusals.
  EXPECT_EQ(handler.getDiagnostics().size(), 2u);
}

// A null input or result would print as text that reads back as nothing:
// the function and graph types refuse it where it is made.
TEST_F(TypesAttributesTest, FunctionLikeTypesOfANullTypeEndWithAMessage) {
  Type f32 = b.getF32Type();
  // The null stands second, so a check that looked only at the first entry would miss it.
  const Type withNullTypes[] = {f32, Type()};
  // Both ranges view local storage, the array and `f32`, which therefore has to outlive them.
  TypeRange withNull{tarn::ArrayRef<Type>(withNullTypes)}, plain{tarn::ArrayRef<Type>(&f32, 1)};
  // EXPECT_DEATH runs the statement in a child process and matches its error output, so the test
  // itself carries on afterwards.
  EXPECT_DEATH((void)FunctionType::get(&context, withNull, plain), "FunctionType::get: an input type is a null type");
  EXPECT_DEATH((void)FunctionType::get(&context, plain, withNull), "FunctionType::get: a result type is a null type");
  EXPECT_DEATH((void)GraphType::get(&context, withNull, {}), "GraphType::get: an input type is a null type");
  // The first get succeeds; the message shows that clone runs into the same check as get.
  EXPECT_DEATH((void)FunctionType::get(&context, plain, plain).clone(plain, withNull),
               "FunctionType::get: a result type is a null type");
  // Control case: the plain range used above is accepted, so the deaths come from the null entry.
  EXPECT_TRUE(FunctionType::get(&context, plain, plain));
}

using TypesAttributesDeathTest = TypesAttributesTest;

// A shaped type takes its context from its element type: a null one is the
// caller's fault, and ends the process with a message naming the type.
TEST_F(TypesAttributesDeathTest, ShapedTypesOfANullElementTypeEndTheProcess) {
  // The suite's name ends in DeathTest, which makes GoogleTest run it ahead of the ordinary
  // suites.
  EXPECT_DEATH((void)VectorType::get({2}, Type()), "VectorType::get: the element type is a null type");
  EXPECT_DEATH((void)RankedTensorType::get({2}, Type()), "RankedTensorType::get: the element type is a null type");
  EXPECT_DEATH((void)UnrankedTensorType::get(Type()), "UnrankedTensorType::get: the element type is a null type");
}

// So does an attribute that takes its context from its type.
TEST_F(TypesAttributesDeathTest, AttributesOfANullTypeEndTheProcess) {
  EXPECT_DEATH((void)TypeAttr::get(Type()), "TypeAttr::get: the type is a null type");
  EXPECT_DEATH((void)IntegerAttr::get(Type(), 1), "IntegerAttr::get: the type is a null type");
  // The overload taking an APInt is checked apart from the one taking a plain integer, as each can
  // be called with a null type.
  EXPECT_DEATH((void)IntegerAttr::get(Type(), tarn::APInt(32, 1)), "IntegerAttr::get: the type is a null type");
  EXPECT_DEATH((void)FloatAttr::get(Type(), 1.0), "FloatAttr::get: the type is a null type");
  EXPECT_DEATH((void)FloatAttr::get(Type(), tarn::APFloat(1.0)), "FloatAttr::get: the type is a null type");
  // A string attribute may carry a type of its own; giving a null one is an error, not a way to
  // ask for an untyped string.
  EXPECT_DEATH((void)StringAttr::get("text", Type()), "StringAttr::get: the type is a null type");
}

TEST_F(TypesAttributesTest, IntegerAttrReadsAndBoolIdentity) {
  // At 8 bits, -1 is stored as 0xFF: read with sign extension it is -1, read without it is 255.
  IntegerAttr minusOne = b.getIntegerAttr(b.getI8Type(), -1);
  EXPECT_EQ(minusOne.getInt(), -1);
  EXPECT_EQ(minusOne.getUInt(), 255u);
  // 128 is 0x80 in 8 bits. The top bit is set, so the signed reading is 128 - 256 = -128.
  IntegerAttr u8 = b.getIntegerAttr(b.getIntegerType(8, false), 128);
  EXPECT_EQ(u8.getSInt(), -128); // sign-extends whatever the signedness
  EXPECT_EQ(u8.getUInt(), 128u);
  EXPECT_EQ(b.getIntegerAttr(b.getI32Type(), 5), b.getI32IntegerAttr(5));
  // The same value at another type is another attribute.
  EXPECT_NE(Attribute(b.getIntegerAttr(b.getI32Type(), 5)), Attribute(b.getIntegerAttr(b.getI64Type(), 5)));

  BoolAttr t = b.getBoolAttr(true);
  // A bool is not a separate kind of attribute: it is the integer attribute of type i1, so both
  // routes give one handle.
  EXPECT_EQ(Attribute(t), Attribute(b.getIntegerAttr(b.getI1Type(), 1)));
  EXPECT_TRUE(tarn::isa<BoolAttr>(Attribute(b.getIntegerAttr(b.getI1Type(), 0))));
  // The value 1 is not enough; the type has to be i1.
  EXPECT_FALSE(tarn::isa<BoolAttr>(Attribute(b.getI32IntegerAttr(1))));
  EXPECT_TRUE(t.getValue());
  EXPECT_TRUE(tarn::isa<TypedAttr>(Attribute(t)));
  EXPECT_EQ(tarn::cast<TypedAttr>(Attribute(t)).getType(), Type(b.getI1Type()));
}

TEST_F(TypesAttributesTest, IntegerAttrsAreUniquedByTypeAndValueAtEveryWidth) {
  // Enough one-word values for the table to grow several times, at types
  // that share their bit patterns; each one must be found again.
  IntegerType i32 = b.getI32Type(), si32 = b.getIntegerType(32, true), i64 = b.getI64Type();
  std::vector<IntegerAttr> made;
  // 3000 values at four types give 12000 attributes, kept in the order they were made.
  for (int64_t value = -1500; value < 1500; ++value)
    for (Type type : {Type(i32), Type(si32), Type(i64), Type(b.getIndexType())})
      made.push_back(IntegerAttr::get(type, value));
  // Walks `made` in step with the loops below, which must nest and order values and types exactly
  // as the first pass did.
  size_t next = 0;
  for (int64_t value = -1500; value < 1500; ++value) {
    for (Type type : {Type(i32), Type(si32), Type(i64), Type(b.getIndexType())}) {
      IntegerAttr again = IntegerAttr::get(type, value);
      // ASSERT evaluates its arguments once, so the increment inside it is sound; it stops at the
      // first mismatch and prints the value.
      ASSERT_EQ(again, made[next++]) << value;
      EXPECT_EQ(again.getType(), type);
      EXPECT_EQ(again.getInt(), value);
    }
  }
  // The same bits under signless and signed 32-bit types must stay two attributes.
  EXPECT_NE(IntegerAttr::get(i32, 7), IntegerAttr::get(si32, 7));
  EXPECT_NE(IntegerAttr::get(i32, 7), IntegerAttr::get(i32, 8));
  // An APInt of another width is brought to the type's first.
  EXPECT_EQ(IntegerAttr::get(i32, tarn::APInt(64, uint64_t(-3), true)), IntegerAttr::get(i32, -3));
  // Values wider than a word are uniqued too, and apart from one-word ones.
  IntegerType i128 = b.getIntegerType(128);
  // Bit 100 lies beyond the first 64-bit word, so the value cannot be held in one.
  tarn::APInt wide = tarn::APInt(128, 1).shl(100);
  IntegerAttr big = IntegerAttr::get(i128, wide);
  EXPECT_EQ(big, IntegerAttr::get(i128, wide));
  EXPECT_EQ(big.getValue(), wide);
  // 5 would fit one word, but the type is 128 bits wide, so it must neither match the i64
  // attribute nor lose its width when read back.
  EXPECT_NE(IntegerAttr::get(i128, 5), IntegerAttr::get(i64, 5));
  EXPECT_EQ(IntegerAttr::get(i128, 5).getValue(), tarn::APInt(128, 5));
}

// One-word integers are numbered densely in the order they are made, and
// keep their number when found again; wider ones have none.
TEST_F(TypesAttributesTest, OneWordIntegersAreNumberedInTheOrderTheyAreMade) {
  using detail::IntegerAttrStorage;
  // Reads the internal storage directly, which is why the detail header is included.
  auto slotIndex = [](IntegerAttr attr) { return attr.getImpl()->slotIndex; };
  IntegerType i32 = b.getI32Type(), i64 = b.getI64Type();
  // Its number is the base for the rest, so the test does not depend on how many integers the
  // context already holds. 123456 is not a multiple of 7919, so the loop below does not make it
  // again.
  IntegerAttr first = IntegerAttr::get(i64, 123456);
  ASSERT_NE(slotIndex(first), IntegerAttrStorage::kNoSlotIndex);
  std::vector<IntegerAttr> made = {first};
  // Enough for the table to grow and to take several chunks.
  for (int64_t value = 0; value < 5000; ++value)
    made.push_back(IntegerAttr::get(value % 2 ? Type(i32) : Type(i64), value * 7919));
  // Position i must hold number first + i. `made` starts with `first` itself, so i = 0 checks an
  // offset of 0, and the two types share a single sequence.
  for (size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(slotIndex(made[i]), slotIndex(first) + i) << i;
  // 7919 comes from value 1, which is odd and so i32, and sits at index 2 after `first` and value
  // 0. Finding it again must not assign a new number.
  EXPECT_EQ(slotIndex(IntegerAttr::get(i32, 7919)), slotIndex(made[2]));
  // A value not made before, since the loop ends at 4999 * 7919 = 39587081. It gets the very next
  // number, first + 5001, which shows that the lookup above used none up.
  EXPECT_EQ(slotIndex(IntegerAttr::get(i64, 200000000)), slotIndex(first) + made.size());
  IntegerAttr wide = IntegerAttr::get(b.getIntegerType(128), tarn::APInt(128, 1).shl(100));
  EXPECT_EQ(slotIndex(wide), IntegerAttrStorage::kNoSlotIndex);
  // The number does not disturb the value it shares its room with.
  EXPECT_EQ(IntegerAttr::get(i64, -1).getInt(), -1);
  // The width read back is that of the type, 64 bits, untouched by the stored number.
  EXPECT_EQ(IntegerAttr::get(i64, -1).getValue().getBitWidth(), 64u);
}

TEST_F(TypesAttributesTest, FloatAttrIsRoundedAndUniquedBitwise) {
  // 0.1 has no exact half-precision form. As 1.6 * 2^-4 its fraction is 0.6 * 1024 = 614.4,
  // rounded to 614 (0x266), and with the exponent bits the pattern is 0x2E66.
  FloatAttr half = b.getFloatAttr(b.getF16Type(), 0.1);
  EXPECT_EQ(half.getValue().bitcastToAPInt().getZExtValue(), 0x2E66u);
  EXPECT_EQ(b.getFloatAttr(b.getF32Type(), 0.0), b.getFloatAttr(b.getF32Type(), 0.0));
  // The two zeros compare equal as numbers but differ in the sign bit, and uniquing goes by the
  // bits.
  EXPECT_NE(b.getFloatAttr(b.getF32Type(), 0.0), b.getFloatAttr(b.getF32Type(), -0.0));
}

TEST_F(TypesAttributesTest, DictionaryIsSortedUniqueAndLastWins) {
  Attribute one = b.getI32IntegerAttr(1), two = b.getI32IntegerAttr(2);
  // "zeta" is given twice, out of order, so this covers sorting and duplicates at once: the later
  // value, `two`, is kept.
  DictionaryAttr dict = b.getDictionaryAttr(
      {b.getNamedAttr("zeta", one), b.getNamedAttr("alpha", one), b.getNamedAttr("zeta", two)});
  ASSERT_EQ(dict.size(), 2u);
  EXPECT_EQ(dict.getValue()[0].getName(), "alpha");
  EXPECT_EQ(dict.get("zeta"), two);
  EXPECT_FALSE(dict.get("missing"));
  // Input order and the dropped duplicate leave no trace: the sorted entries alone decide
  // identity.
  EXPECT_EQ(dict, b.getDictionaryAttr({b.getNamedAttr("alpha", one), b.getNamedAttr("zeta", two)}));
  // An empty dictionary is a real attribute with no entries, unlike the null handle on the next
  // line.
  EXPECT_TRUE(b.getDictionaryAttr({}).empty());
  EXPECT_FALSE(DictionaryAttr());

  // The mutable list keeps entries as appended; sorting and dropping duplicates wait until it is
  // turned into a dictionary.
  NamedAttrList list;
  list.append("b", one);
  list.append("a", one);
  list.append("b", two);
  EXPECT_EQ(list.size(), 3u); // appends keep duplicates
  // Lookup in the list finds the first "b", while the dictionary made from it further down keeps
  // the last, so the two disagree as long as duplicates remain.
  EXPECT_EQ(list.get("b"), one);
  ASSERT_TRUE(list.findDuplicate());
  EXPECT_EQ(list.findDuplicate()->getName(), "b");
  EXPECT_EQ(list.getDictionary(&context).get("b"), two);
  // Removes both entries named "b" and returns the first one's value: three entries become one.
  EXPECT_EQ(list.erase("b"), one);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(list.findDuplicate());
}

TEST_F(TypesAttributesTest, I32ArrayAttrIsUniquedAndWraps) {
  ArrayAttr a = b.getI32ArrayAttr({1, 2});
  EXPECT_EQ(a, b.getI32ArrayAttr({1, 2}));
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(tarn::cast<IntegerAttr>(a[1]).getType(), Type(b.getI32Type()));
  // 4294967295 has all 32 bits set, which as an int32_t is -1, and the attribute reads back that
  // way.
  ArrayAttr big = b.getI32ArrayAttr({int32_t(uint32_t(4294967295u))});
  EXPECT_EQ(tarn::cast<IntegerAttr>(big[0]).getInt(), -1);
}

TEST_F(TypesAttributesTest, SymbolReferences) {
  FlatSymbolRefAttr flat = SymbolRefAttr::get(&context, "f");
  // Flat means a root without nested references; `nested` below has one and therefore fails this
  // cast.
  EXPECT_TRUE(tarn::isa<FlatSymbolRefAttr>(Attribute(flat)));
  EXPECT_EQ(flat.getValue(), "f");
  SymbolRefAttr nested = SymbolRefAttr::get(&context, "a", {SymbolRefAttr::get(&context, "b")});
  EXPECT_FALSE(tarn::isa<FlatSymbolRefAttr>(Attribute(nested)));
  EXPECT_TRUE(tarn::isa<SymbolRefAttr>(Attribute(nested)));
  // The root is the outermost name and the leaf the innermost, as in @a::@b.
  EXPECT_EQ(nested.getRootReference(), "a");
  EXPECT_EQ(nested.getLeafReference(), "b");
}

TEST_F(TypesAttributesTest, DenseElements) {
  auto type = VectorType::get({2, 2}, b.getI8Type());
  // The elements are given as 32-bit integers for an i8 type, so they are narrowed; -2 shows that
  // the sign survives.
  DenseElementsAttr values = DenseElementsAttr::get(ShapedType(type), tarn::ArrayRef<int32_t>{1, -2, 3, 4});
  EXPECT_FALSE(values.isSplat());
  EXPECT_EQ(values.getNumElements(), 4);
  std::vector<int64_t> read;
  for (tarn::APInt v : values.getValues<tarn::APInt>())
    read.push_back(v.getSExtValue());
  EXPECT_EQ(read, (std::vector<int64_t>{1, -2, 3, 4}));
  EXPECT_TRUE(tarn::isa<DenseIntElementsAttr>(Attribute(values)));
  EXPECT_TRUE(tarn::isa<ElementsAttr>(Attribute(values)));
  // The try form returns a result to test before use, and through the interface it must give the
  // same elements as the direct read.
  auto viaInterface = tarn::cast<ElementsAttr>(Attribute(values)).tryGetValues<tarn::APInt>();
  ASSERT_TRUE(tarn::succeeded(viaInterface));
  EXPECT_EQ((*viaInterface)[1].getSExtValue(), -2);

  // Equal elements collapse to a splat, which answers every index.
  DenseElementsAttr splat = DenseElementsAttr::get(ShapedType(type), tarn::ArrayRef<int32_t>{7, 7, 7, 7});
  EXPECT_TRUE(splat.isSplat());
  EXPECT_EQ(splat.getValues<int64_t>()[3], 7);
  // Building from a single attribute gives the same handle as four equal elements, so how a splat
  // was made does not matter.
  EXPECT_EQ(splat, DenseElementsAttr::get(ShapedType(type), Attribute(b.getI8IntegerAttr(7))));

  auto floats = DenseElementsAttr::get(ShapedType(VectorType::get({2}, b.getF32Type())),
                                       tarn::ArrayRef<Attribute>{b.getF32FloatAttr(1.5f), b.getF32FloatAttr(2.0f)});
  EXPECT_TRUE(tarn::isa<DenseFPElementsAttr>(Attribute(floats)));
  EXPECT_EQ(floats.getValues<double>()[0], 1.5);
  // Asking float elements for integers is a failure the caller can handle.
  EXPECT_TRUE(tarn::failed(floats.tryGetValues<tarn::APInt>()));
}

TEST_F(TypesAttributesTest, SparseElementsAnswerEveryElement) {
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  // Builds the attribute from a flat index list with one coordinate per dimension for each value,
  // so `indices` needs values.size() * shape.size() entries: six indices and three values for a
  // 2x3 shape become a 3x2 index tensor.
  auto sparse = [&](tarn::ArrayRef<int64_t> shape, Type element, tarn::ArrayRef<int64_t> indices,
                    tarn::ArrayRef<Attribute> values) {
    int64_t count = int64_t(values.size());
    return SparseElementsAttr::get(
        ShapedType(RankedTensorType::get(shape, element)),
        DenseElementsAttr::get(ShapedType(RankedTensorType::get({count, int64_t(shape.size())}, b.getI64Type())),
                               indices),
        DenseElementsAttr::get(ShapedType(RankedTensorType::get({count}, element)), values));
  };
  // 2x3 with [1, 1] = 5 and [0, 2] = 6; the same index listed twice keeps
  // the later value, as the full list of elements does.
  SparseElementsAttr ints = sparse({2, 3}, i32, {1, 1, 0, 2, 0, 2},
                                   {b.getI32IntegerAttr(5), b.getI32IntegerAttr(9), b.getI32IntegerAttr(6)});
  // Pairs of flattened position and expected value, with position = row * 3 + column: [1, 1] is 4
  // and [0, 2] is 2. The other positions are unlisted and read as zero.
  const std::pair<int64_t, int32_t> cases[] = {{0, 0}, {2, 6}, {3, 0}, {4, 5}, {5, 0}};
  tarn::SmallVector<tarn::APInt, 6> all;
  ASSERT_TRUE(tarn::succeeded(ints.getAPIntValues(all)));
  for (const auto &[index, value] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ints.getElementAttr(index), Attribute(b.getI32IntegerAttr(value)));
    // The lookup through the interface must agree with the direct one.
    EXPECT_EQ(tarn::cast<ElementsAttr>(Attribute(ints)).getElementAttr(index), ints.getElementAttr(index));
    EXPECT_EQ(all[size_t(index)].getSExtValue(), value);
  }
  // Unlisted float elements are 0.0 of the element type.
  SparseElementsAttr floats = sparse({3}, f32, {2}, {b.getF32FloatAttr(1.5f)});
  EXPECT_EQ(floats.getElementAttr(2), Attribute(b.getF32FloatAttr(1.5f)));
  // Compared as an attribute, so both the f32 type and the sign of zero have to match.
  EXPECT_EQ(floats.getElementAttr(0), Attribute(b.getF32FloatAttr(0.0f)));
  // A listed index outside the shape leaves no element readable.
  SparseElementsAttr outside = sparse({3}, i32, {3}, {b.getI32IntegerAttr(1)});
  // Asks for element 0, not the bad index 3: one index out of bounds spoils the lookup of all
  // elements.
  EXPECT_FALSE(outside.getElementAttr(0));
  // Emptied so that the failing call does not start with results of the earlier one.
  all.clear();
  EXPECT_TRUE(tarn::failed(outside.getAPIntValues(all)));
  // So does a coordinate outside its own dimension, even where the
  // flattened position would fall inside ([0, 5] of 2x3 is not [1, 2]).
  SparseElementsAttr pastRow = sparse({2, 3}, i32, {0, 5}, {b.getI32IntegerAttr(1)});
  // 0 * 3 + 5 = 5 is within the six elements, so checking only the flattened position would
  // wrongly accept it.
  EXPECT_FALSE(pastRow.getElementAttr(5));
  all.clear();
  EXPECT_TRUE(tarn::failed(pastRow.getAPIntValues(all)));
  // Dense elements answer the same lookup through the interface.
  DenseElementsAttr dense = DenseElementsAttr::get(ShapedType(VectorType::get({3}, i32)), tarn::ArrayRef<int32_t>{1, 2, 3});
  EXPECT_EQ(tarn::cast<ElementsAttr>(Attribute(dense)).getElementAttr(1), Attribute(b.getI32IntegerAttr(2)));
}

TEST_F(TypesAttributesTest, ZeroAttrs) {
  EXPECT_EQ(Attribute(b.getZeroAttr(b.getI32Type())), Attribute(b.getI32IntegerAttr(0)));
  EXPECT_EQ(Attribute(b.getZeroAttr(b.getI1Type())), Attribute(b.getBoolAttr(false)));
  EXPECT_EQ(Attribute(b.getZeroAttr(b.getF32Type())), Attribute(b.getF32FloatAttr(0)));
  // For a vector type the zero is a dense attribute in which a single zero stands for all four
  // elements.
  auto splat = tarn::dyn_cast<DenseElementsAttr>(Attribute(b.getZeroAttr(VectorType::get({4}, b.getI16Type()))));
  ASSERT_TRUE(splat);
  EXPECT_TRUE(splat.isSplat());
  // Types without a zero value give a null handle, so callers with an arbitrary type must test the
  // result.
  EXPECT_FALSE(b.getZeroAttr(b.getNoneType()));
  EXPECT_FALSE(b.getZeroAttr(test::SingletonType::get(&context)));
}

TEST_F(TypesAttributesTest, DenseArrays) {
  DenseI32ArrayAttr sizes = b.getDenseI32ArrayAttr({32, 1, 1});
  EXPECT_EQ(sizes, b.getDenseI32ArrayAttr({32, 1, 1}));
  EXPECT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], 32);
  EXPECT_TRUE(tarn::isa<DenseI32ArrayAttr>(Attribute(sizes)));
  // The element width is part of the kind: an i32 array does not pass as an i64 one, whatever its
  // values.
  EXPECT_FALSE(tarn::isa<DenseI64ArrayAttr>(Attribute(sizes)));
}

TEST_F(TypesAttributesTest, FusedLocationsAreNormalised) {
  Location a = FileLineColLoc::get(&context, "f.ir", 1, 2);
  Location c = FileLineColLoc::get(&context, "f.ir", 3, 4);
  Location unknown = UnknownLoc::get(&context);
  // A single location is returned as it is, without a fused wrapper.
  EXPECT_EQ(b.getFusedLoc({a}), a);
  // Unknown locations add nothing and are dropped, which leaves one and so the case above.
  EXPECT_EQ(b.getFusedLoc({unknown, a, unknown}), a);
  // With nothing to fuse the result is the unknown location, not a null one.
  EXPECT_EQ(b.getFusedLoc({}), unknown);
  // The nested fused location is opened up and repeats are dropped: c, a, c, (a, c) becomes c, a.
  Location fused = b.getFusedLoc({c, a, c, b.getFusedLoc({a, c})});
  auto asFused = tarn::dyn_cast<FusedLoc>(fused);
  ASSERT_TRUE(asFused);
  ASSERT_EQ(asFused.getLocations().size(), 2u);
  EXPECT_EQ(asFused.getLocations()[0], c); // root first, order kept
  EXPECT_EQ(asFused.getLocations()[1], a);
}

TEST_F(TypesAttributesTest, FileLocationsAreUniquedByFileLineAndColumn) {
  // Enough locations for the table to grow several times; each one must
  // still be found again, and differ from its neighbours in any part.
  std::vector<Location> made;
  for (unsigned line = 1; line <= 3000; ++line)
    made.push_back(FileLineColLoc::get(&context, "f.ir", line, line % 7 + 1));
  for (unsigned line = 1; line <= 3000; ++line) {
    Location again = FileLineColLoc::get(&context, "f.ir", line, line % 7 + 1);
    // Lines start at 1 and the vector at 0, hence the offset.
    ASSERT_EQ(again, made[line - 1]) << line;
    auto file = tarn::cast<FileLineColLoc>(again);
    EXPECT_EQ(file.getLine(), line);
    EXPECT_EQ(file.getColumn(), line % 7 + 1);
    EXPECT_EQ(file.getFilename().getValue(), "f.ir");
  }
  Location base = FileLineColLoc::get(&context, "f.ir", 10, 4);
  EXPECT_NE(base, Location(FileLineColLoc::get(&context, "g.ir", 10, 4)));
  // Line and column swapped: a comparison or hash that mixed the two up would take these for one
  // location.
  EXPECT_NE(base, Location(FileLineColLoc::get(&context, "f.ir", 4, 10)));
  EXPECT_NE(base, Location(FileLineColLoc::get(&context, "f.ir", 10, 5)));
  EXPECT_TRUE(tarn::isa<LocationAttr>(Attribute(base)));
  EXPECT_EQ(Attribute(base).getTypeID(), FileLineColLoc::getTypeID());
}

// isa, dyn_cast and cast of `from` to `To`: all agree with `expected`, and
// a match is the same storage.
template <typename To, typename From> void expectConversion(From from, bool expected) {
  // The text of typeid names differs between compilers, so it serves only to label failures.
  SCOPED_TRACE(testing::Message() << "to " << typeid(To).name());
  EXPECT_EQ(tarn::isa<To>(from), expected);
  To converted = tarn::dyn_cast<To>(from);
  EXPECT_EQ(bool(converted), expected);
  // cast is meant for handles known to match, so the remaining checks run only on a match.
  if (!expected)
    return;
  // Converting changes the handle's static type only; the storage pointer behind it stays the
  // same.
  EXPECT_EQ(converted.getAsOpaquePointer(), from.getAsOpaquePointer());
  EXPECT_EQ(tarn::cast<To>(from).getAsOpaquePointer(), from.getAsOpaquePointer());
}

// Says which of the concrete casts should succeed; NotALocation means that none of the location
// casts may.
enum class LocKind { File, Unknown, Fused, NotALocation };

// `From` is a parameter so that one set of expectations covers starting from an Attribute, a
// LocationAttr or a Location.
template <typename From> void expectLocationConversions(From from, LocKind kind) {
  bool isLocation = kind != LocKind::NotALocation;
  expectConversion<LocationAttr>(from, isLocation);
  expectConversion<Location>(from, isLocation);
  expectConversion<FileLineColLoc>(from, kind == LocKind::File);
  expectConversion<UnknownLoc>(from, kind == LocKind::Unknown);
  expectConversion<FusedLoc>(from, kind == LocKind::Fused);
}

TEST_F(TypesAttributesTest, LocationHandlesCastUniformly) {
  Location file = FileLineColLoc::get(&context, "f.ir", 1, 2);
  Location unknown = UnknownLoc::get(&context);
  // Needs two distinct locations, since fusing one with itself would give back a plain file
  // location.
  Location fused = b.getFusedLoc({file, FileLineColLoc::get(&context, "f.ir", 3, 4)});
  struct Case {
    const char *what;
    Attribute attr;
    LocKind kind;
  };
  // The string holds the same text as the file name, so only the kind of attribute can tell it
  // from a location.
  const Case cases[] = {
      {"file", file, LocKind::File},
      {"unknown", unknown, LocKind::Unknown},
      {"fused", fused, LocKind::Fused},
      {"string", b.getStringAttr("f.ir"), LocKind::NotALocation},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block ends this trace before the next starting handle is tried.
      SCOPED_TRACE("from Attribute");
      expectLocationConversions(c.attr, c.kind);
    }
    // The next step narrows to LocationAttr, which a string attribute is not.
    if (c.kind == LocKind::NotALocation)
      continue;
    LocationAttr locAttr = tarn::cast<LocationAttr>(c.attr);
    {
      SCOPED_TRACE("from LocationAttr");
      expectLocationConversions(locAttr, c.kind);
      expectConversion<Attribute>(locAttr, true);
    }
    {
      SCOPED_TRACE("from Location");
      expectLocationConversions(Location(locAttr), c.kind);
    }
  }
  // Concrete locations widen to every location handle.
  auto concrete = tarn::cast<FileLineColLoc>(file);
  expectConversion<LocationAttr>(concrete, true);
  expectConversion<Location>(concrete, true);
  expectConversion<Attribute>(concrete, true);
  // Widening always works, but a file location must not turn into a sibling kind.
  expectConversion<UnknownLoc>(concrete, false);
  // A null handle is no location.
  EXPECT_FALSE(tarn::dyn_cast<LocationAttr>(Attribute()));
  // The or_null form accepts a null input and passes it on as a null result.
  EXPECT_FALSE(tarn::dyn_cast_or_null<Location>(Attribute()));
}

} // namespace
