// The arithmetic and bit operations through their API: the result types that
// the builders infer (from the second operand for the arithmetic and the
// bit-field insert, from the first for the rest), the extended operations'
// struct, the fatal end of inference without operands, what only
// a built operation can get wrong, that the built operations verify, and
// that availability does not depend on the operands. The per-operation
// traits and requirements are in the operation inventory.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpTraits.h"
#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVArithmeticOps.h.inc"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// The verifier puts this wording between "must be" and ", but got" when an operand misses the
// integer constraint. The bit count, the signed modulo and the shift amount below share it, and
// the errors are compared as whole strings, so a change in the constraint's description has to be
// made here too.
const std::string kIntegerOrVectorText =
    "8/16/32/64-bit integer or fixed-length vector of 8/16/32/64-bit integer values of length 2/3/4/8/16 of ranks 1";

// An empty subclass is enough: it gives the tests their own suite name, while the builder, the
// values and the collected errors come from the fixture.
class ArithmeticOpsTest : public FunctionBodyFixture {};

//===----------------------------------------------------------------------===//
// Builders and inference
//===----------------------------------------------------------------------===//

TEST_F(ArithmeticOpsTest, InferringBuildersTakeTheTypeOfTheRuleOperand) {
  // The widths differ on purpose. With i16 and i32 side by side the result type shows which
  // operand it came from; with two equal types, a builder that read the wrong operand would still
  // pass. Several of these mixtures break the operations' same-type rules, so this test looks at
  // the built operation and does not run the verifier.
  Value h = value("i16"), i = value("i32"), f16 = value("f16"), f32 = value("f32"), o = value("i8");
  Value l = value("i64");
  // This builder carries the location itself, so the create calls that go through it pass none.
  // They have to infer the same type as the forms with an explicit location.
  ImplicitLocOpBuilder implicit(loc(), b);
  // Passing this object selects the builders that take an operand range together with properties,
  // for operations that have no properties to store.
  EmptyProperties none;
  const struct {
    const char *form;
    // The build is kept as a function so that each operation is created inside the loop, under the
    // trace that names its row, and is erased again before the next one exists.
    std::function<Operation *()> build;
    Values operands;
    // The row names the operand and not a type, so it states the rule directly: for iadd of i16
    // and i32 the source is the second operand and the expected result is i32, while bitwise and
    // of the same pair expects i16.
    Value typeSource;
  } cases[] = {
      // The two-operand arithmetic takes the second operand's type.
      {"fadd", [&] { return FAddOp::create(b, loc(), f16, f32).getOperation(); }, {f16, f32}, f32},
      {"fmod, implicit location", [&] { return FModOp::create(implicit, f16, f32).getOperation(); }, {f16, f32}, f32},
      {"fnegate", [&] { return FNegateOp::create(b, loc(), f16).getOperation(); }, {f16}, f16},
      {"iadd", [&] { return IAddOp::create(b, loc(), h, i).getOperation(); }, {h, i}, i},
      {"imul, operand range", [&] { return IMulOp::create(b, loc(), ValueRange{h, i}).getOperation(); }, {h, i}, i},
      {"isub, range with properties",
       [&] { return ISubOp::create(b, loc(), ValueRange{h, i}, none).getOperation(); }, {h, i}, i},
      {"sdiv", [&] { return SDivOp::create(b, loc(), h, i).getOperation(); }, {h, i}, i},
      {"umod, implicit location", [&] { return UModOp::create(implicit, i, h).getOperation(); }, {i, h}, h},
      {"srem, operand range", [&] { return SRemOp::create(b, loc(), ValueRange{h, i}).getOperation(); }, {h, i}, i},
      {"snegate", [&] { return SNegateOp::create(b, loc(), h).getOperation(); }, {h}, h},
      {"snegate, range of two",
       [&] { return SNegateOp::create(b, loc(), ValueRange{h, i}, none).getOperation(); }, {h, i}, h},
      // The shifts take the base's type, whatever the amount.
      {"shift left", [&] { return ShiftLeftLogicalOp::create(b, loc(), l, o).getOperation(); }, {l, o}, l},
      {"shift right arithmetic, operand range",
       [&] { return ShiftRightArithmeticOp::create(b, loc(), ValueRange{o, i}).getOperation(); }, {o, i}, o},
      {"shift right logical, range of one",
       [&] { return ShiftRightLogicalOp::create(b, loc(), ValueRange{h}, none).getOperation(); }, {h}, h},
      // The bitwise operations and the bit count take the first one's.
      {"bitwise and", [&] { return BitwiseAndOp::create(b, loc(), h, i).getOperation(); }, {h, i}, h},
      {"bitwise xor, operand range",
       [&] { return BitwiseXorOp::create(b, loc(), ValueRange{i, h}).getOperation(); }, {i, h}, i},
      {"not", [&] { return NotOp::create(b, loc(), h).getOperation(); }, {h}, h},
      {"bit count", [&] { return BitCountOp::create(b, loc(), h).getOperation(); }, {h}, h},
      {"bit reverse, implicit location", [&] { return BitReverseOp::create(implicit, i).getOperation(); }, {i}, i},
      // The insert takes the inserted value's type, the extracts the base's.
      {"bit-field insert", [&] { return BitFieldInsertOp::create(b, loc(), h, i, o, o).getOperation(); },
       {h, i, o, o}, i},
      {"bit-field sign extract", [&] { return BitFieldSExtractOp::create(b, loc(), h, o, i).getOperation(); },
       {h, o, i}, h},
      {"bit-field zero extract, operand range",
       [&] { return BitFieldUExtractOp::create(b, loc(), ValueRange{i, o, o}, none).getOperation(); }, {i, o, o}, i},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.form);
    Operation *op = c.build();
    // This has to stop the test and not just record a failure, because the lines below dereference
    // the pointer.
    ASSERT_TRUE(op);
    // All operands must be stored in the given order, including those that play no part in the
    // inference, such as the offset and count of the bit-field insert.
    EXPECT_EQ(values(op->getOperands()), c.operands);
    // The count is asserted before result 0 is read; without a result that access would be out of
    // range.
    ASSERT_EQ(op->getNumResults(), 1u);
    EXPECT_EQ(op->getResult(0).getType(), c.typeSource.getType());
    // None of the forms may leave an attribute behind, whether or not a properties object was
    // passed.
    EXPECT_TRUE(op->getAttrs().empty());
    op->erase();
  }
}

// The given type is i64 while the operands are i32, so a builder that ignored the argument and
// inferred would produce i32 and fail here. Nothing is verified, since the aim is only to show
// that the builders pass the types through.
TEST_F(ArithmeticOpsTest, GivenResultTypesAreTakenAsTheyAre) {
  Value i = value("i32");
  Type i64 = b.getI64Type();
  const struct {
    const char *form;
    std::function<Operation *()> build;
    // The expected count varies by row because the range forms create one result for each type
    // they are handed: two types give two results, even for an operation that normally has one.
    size_t results;
  } cases[] = {
      {"type", [&] { return IAddOp::create(b, loc(), i64, i, i).getOperation(); }, 1},
      {"type range", [&] { return BitwiseOrOp::create(b, loc(), TypeRange{i64}, i, i).getOperation(); }, 1},
      // The generic form counts neither results nor operands.
      {"generic, two results",
       [&] { return FSubOp::create(b, loc(), TypeRange{i64, i64}, ValueRange{i}).getOperation(); }, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.form);
    Operation *op = c.build();
    ASSERT_TRUE(op);
    ASSERT_EQ(op->getNumResults(), c.results);
    for (Value result : op->getResults())
      EXPECT_EQ(result.getType(), i64);
    op->erase();
  }
}

TEST_F(ArithmeticOpsTest, InferenceFailsSilentlyWithoutItsOperand) {
  Value h = value("i16"), i = value("i32"), f = value("f32");
  // The filler is i64, which is neither null nor the type of an operand in the table. The entry
  // left in the list therefore tells three outcomes apart: i64 means it was kept, null means it
  // was reset, and an operand's type means it was inferred.
  Type held = b.getI64Type();
  const struct {
    const char *name;
    // Each instantiation of the helper has this same signature, so a plain function pointer is
    // enough to put different operation classes in one table.
    tarn::LogicalResult (*infer)(ValueRange, tarn::SmallVectorImpl<Type> &);
    Values operands;
    bool succeeds;
    // The entry is checked on failure too, because the operations differ in what they leave
    // behind. Code that reads the list after a failed inference would see a null type from iadd
    // but the old type from bitwise and.
    Type entry;
  } cases[] = {
      // The arithmetic and the bit count empty the list to one null entry.
      {"iadd of one", &inferOn<IAddOp>, {i}, false, Type()},
      {"fdiv of one", &inferOn<FDivOp>, {f}, false, Type()},
      {"fnegate of none", &inferOn<FNegateOp>, {}, false, Type()},
      {"fnegate of two", &inferOn<FNegateOp>, {f, i}, true, f.getType()},
      {"bit count of none", &inferOn<BitCountOp>, {}, false, Type()},
      {"sdiv of one", &inferOn<SDivOp>, {i}, false, Type()},
      {"umod of two", &inferOn<UModOp>, {h, i}, true, i.getType()},
      {"snegate of none", &inferOn<SNegateOp>, {}, false, Type()},
      // The shifts read the first operand only, and need no second.
      {"shift left of none", &inferOn<ShiftLeftLogicalOp>, {}, false, Type()},
      {"shift right arithmetic of one", &inferOn<ShiftRightArithmeticOp>, {h}, true, h.getType()},
      {"shift right logical of two", &inferOn<ShiftRightLogicalOp>, {i, h}, true, i.getType()},
      // The bitwise and bit-field operations keep the first entry it held.
      {"bitwise and of none", &inferOn<BitwiseAndOp>, {}, false, held},
      {"bitwise and of one", &inferOn<BitwiseAndOp>, {h}, true, h.getType()},
      {"not of none", &inferOn<NotOp>, {}, false, held},
      {"insert of one", &inferOn<BitFieldInsertOp>, {h}, false, held},
      {"insert of two", &inferOn<BitFieldInsertOp>, {h, i}, true, i.getType()},
      {"extract of none", &inferOn<BitFieldSExtractOp>, {}, false, held},
      {"extract of one", &inferOn<BitFieldUExtractOp>, {h}, true, h.getType()},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.name);
    // The list starts with two entries so that the resize can be seen. For the insert of one
    // operand it goes from {i64, i64} to {i64} and the call fails; for the insert of i16 and i32
    // it goes to {i32} and the call succeeds.
    tarn::SmallVector<Type, 2> inferred{held, held};
    // Errors left from an earlier row would otherwise be counted against this one in the check for
    // silence below.
    clear();
    tarn::LogicalResult result = item.infer(ValueRange(item.operands), inferred);
    // The list must hold one entry after success and failure alike, and this is asserted first
    // because the check below indexes entry 0.
    ASSERT_EQ(inferred.size(), 1u);
    EXPECT_EQ(tarn::succeeded(result), item.succeeds);
    EXPECT_EQ(inferred[0], item.entry);
    // Reporting is left to the caller: the inference itself returns failure without a diagnostic,
    // and it is the inferring builder that ends the process with a message.
    EXPECT_EQ(errors(), Strings{});
  }
  // An empty list gains one null entry.
  tarn::SmallVector<Type, 1> empty;
  // Bitwise xor is in the group that keeps a held entry, but here there is none to keep, so the
  // growth from zero to one entry creates a null type.
  EXPECT_TRUE(tarn::failed(inferOn<BitwiseXorOp>(ValueRange{}, empty)));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(empty[0]);
}

// A null value (one erased while still used) ends every build that would
// read its type, naming it; a build given the result types leaves it to
// the verifier, as it does a null result type.
TEST_F(ArithmeticOpsTest, NullOperandsEndTypeReadingBuildsAndFailVerification) {
  Value i = value("i32");
  // Both operands are null and the first is named, although the result type would come from the
  // second. The next build has only the second one null and names #1. EXPECT_DEATH runs the
  // statement in a child process and matches its error output, so the test itself goes on; the
  // parentheses are escaped because the text is a regular expression.
  EXPECT_DEATH((void)IAddOp::create(b, loc(), Value(), Value()),
               "Failed to infer result type\\(s\\) for 'spirv.IAdd': operand #0 is null");
  EXPECT_DEATH((void)IAddOp::create(b, loc(), i, Value()),
               "Failed to infer result type\\(s\\) for 'spirv.IAdd': operand #1 is null");
  // The operand-range form must end with the same message as the form with separate operands.
  EXPECT_DEATH((void)ISubOp::create(b, loc(), ValueRange{i, Value()}),
               "Failed to infer result type\\(s\\) for 'spirv.ISub': operand #1 is null");
  EXPECT_DEATH((void)FNegateOp::create(b, loc(), ValueRange{Value()}, EmptyProperties()),
               "Failed to infer result type\\(s\\) for 'spirv.FNegate': operand #0 is null");
  // The extended operations build their struct from the first operand before any inference could
  // run, so the message has another form: it names the operand as 'operand1' and not by its
  // number.
  EXPECT_DEATH((void)IAddCarryOp::create(b, loc(), Value(), i),
               "Cannot build 'spirv.IAddCarry': the value 'operand1' is null");

  // These builds must return normally, since the result type is handed in and no operand's type
  // has to be read. The null then shows up only as an error of the verifier, which gives the
  // position of the null operand or result.
  const struct {
    const char *name;
    std::function<Operation *()> build;
    Strings errors;
  } cases[] = {
      {"typed", [&] { return IAddOp::create(b, loc(), i.getType(), Value(), i).getOperation(); },
       {"'spirv.IAdd' op operand #0 is null"}},
      {"generic",
       [&] { return IMulOp::create(b, loc(), TypeRange{i.getType()}, ValueRange{i, Value()}).getOperation(); },
       {"'spirv.IMul' op operand #1 is null"}},
      {"null result type", [&] { return IAddOp::create(b, loc(), Type(), i, i).getOperation(); },
       {"'spirv.IAdd' op result #0 has a null type"}},
  };
  // The helper works on any table whose rows have a name, a build function and the expected
  // errors, which is why the larger verification table further down has the same three fields.
  expectVerifyErrors(cases);
}

TEST_F(ArithmeticOpsTest, ExtendedOperationsBuildTheStructOfTheFirstOperandType) {
  Value h = value("i16"), i = value("i32"), l = value("i64"), v = value("vector<3xi16>");
  const struct {
    const char *name;
    std::function<Operation *()> build;
    // Both operands are kept in the row because only the first decides the struct, while the
    // operand check needs the pair.
    Value first, second;
    // An empty list means that the operation must verify. Only the mixed widths expect an error.
    Strings errors;
  } cases[] = {
      {"carry of 64-bit", [&] { return IAddCarryOp::create(b, loc(), l, l).getOperation(); }, l, l, {}},
      {"borrow of vectors", [&] { return ISubBorrowOp::create(b, loc(), v, v).getOperation(); }, v, v, {}},
      {"signed product of 64-bit", [&] { return SMulExtendedOp::create(b, loc(), l, l).getOperation(); }, l, l, {}},
      {"unsigned product of vectors", [&] { return UMulExtendedOp::create(b, loc(), v, v).getOperation(); }, v, v,
       {}},
      // The second operand plays no part in the type; the verifier sees it.
      {"carry of mixed widths", [&] { return IAddCarryOp::create(b, loc(), h, i).getOperation(); }, h, i,
       {"'spirv.IAddCarry' op expected all operand types and struct member types are the same"}},
      {"signed product of mixed widths", [&] { return SMulExtendedOp::create(b, loc(), i, h).getOperation(); }, i,
       h, {"'spirv.SMulExtended' op expected all operand types and struct member types are the same"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Operation *op = c.build();
    ASSERT_TRUE(op);
    EXPECT_EQ(values(op->getOperands()), (Values{c.first, c.second}));
    ASSERT_EQ(op->getNumResults(), 1u);
    // The member type is taken from the first operand alone. A carry of i16 and i32 therefore gets
    // a struct of two i16 members; the i32 operand does not match them, and the verifier reports
    // that afterwards.
    Type member = c.first.getType();
    EXPECT_EQ(op->getResult(0).getType(), StructType::get({member, member}));
    EXPECT_EQ(verifyErrors(op), c.errors);
    op->erase();
  }
}

//===----------------------------------------------------------------------===//
// Verification of what text cannot write
//===----------------------------------------------------------------------===//

TEST_F(ArithmeticOpsTest, BuiltOperationsReportTheFirstFailure) {
  Value h = value("i16"), i = value("i32"), f16 = value("f16"), f32 = value("f32"), vi = value("vector<2xi32>");
  // An i1 is an integer type, but its width is not among the 8, 16, 32 and 64 bits that the
  // constraints list, so it serves as the integer that must be rejected.
  Value bit = value("i1");
  // The rule covers base, insert and result but not offset and count. With an i64 base and an i32
  // insert the result is inferred as i32, so the base is the one that differs.
  const std::string insertSame = "'spirv.BitFieldInsert' op failed to verify that all of {base, insert, result} "
                                 "have same type";
  // Each failing row expects exactly one error even where two rules are broken, so the table also
  // fixes the order of the checks. The modulo of f32 and i32 has mismatched types as well, for
  // instance, but the operand constraint is checked before the same-type rule and is the only one
  // reported.
  const struct {
    const char *name;
    std::function<Operation *()> build;
    Strings errors;
  } cases[] = {
      // Inferred from the second operand, the result then differs from the first.
      {"fadd of f16 and f32", [&] { return FAddOp::create(b, loc(), f16, f32).getOperation(); },
       {"'spirv.FAdd' op failed to verify that all of {operand1, operand2, result} have same type"}},
      {"iadd of i16 and i32", [&] { return IAddOp::create(b, loc(), h, i).getOperation(); },
       {"'spirv.IAdd' op failed to verify that all of {operand1, operand2, result} have same type"}},
      // Inferred from the first, the same-type trait catches the second.
      {"bitwise or of i32 and i16", [&] { return BitwiseOrOp::create(b, loc(), i, h).getOperation(); },
       {"'spirv.BitwiseOr' op requires the same type for all operands and results"}},
      {"insert with a vector offset", [&] { return BitFieldInsertOp::create(b, loc(), i, i, vi, i).getOperation(); },
       {"'spirv.BitFieldInsert' op operand #2 must be 8/16/32/64-bit integer, but got 'vector<2xi32>'"}},
      {"insert with a bool count", [&] { return BitFieldInsertOp::create(b, loc(), i, i, i, bit).getOperation(); },
       {"'spirv.BitFieldInsert' op operand #3 must be 8/16/32/64-bit integer, but got 'i1'"}},
      {"extract with a vector count", [&] { return BitFieldSExtractOp::create(b, loc(), i, i, vi).getOperation(); },
       {"'spirv.BitFieldSExtract' op operand #2 must be 8/16/32/64-bit integer, but got 'vector<2xi32>'"}},
      {"insert of i32 into i64",
       [&] { return BitFieldInsertOp::create(b, loc(), value("i64"), i, i, i).getOperation(); }, {insertSame}},
      // Offset and count of their own widths are fine.
      {"extract with i8 offset and si16 count",
       [&] { return BitFieldUExtractOp::create(b, loc(), vi, value("i8"), value("si16")).getOperation(); }, {}},
      {"bit count of a bool", [&] { return BitCountOp::create(b, loc(), bit).getOperation(); },
       {"'spirv.BitCount' op operand #0 must be " + kIntegerOrVectorText + ", but got 'i1'"}},
      {"borrow with a struct of three",
       [&] {
         // The struct has to be passed in, because the inferring builder makes one with two
         // members and could not reach this error. The operand type matches the members, so only
         // their number is wrong.
         Type three = StructType::get({i.getType(), i.getType(), i.getType()});
         return ISubBorrowOp::create(b, loc(), three, i, i).getOperation();
       },
       {"'spirv.ISubBorrow' op expected result struct type containing two members"}},
      {"signed product with a struct of three",
       [&] {
         Type three = StructType::get({i.getType(), i.getType(), i.getType()});
         return SMulExtendedOp::create(b, loc(), three, i, i).getOperation();
       },
       {"'spirv.SMulExtended' op expected result struct type containing two members"}},
      {"unsigned product with a plain result",
       [&] { return UMulExtendedOp::create(b, loc(), i.getType(), i, i).getOperation(); },
       {"'spirv.UMulExtended' op result #0 must be any SPIR-V struct type, but got 'i32'"}},
      // Division takes the second operand's type.
      {"sdiv of i32 and i16", [&] { return SDivOp::create(b, loc(), i, h).getOperation(); },
       {"'spirv.SDiv' op failed to verify that all of {operand1, operand2, result} have same type"}},
      {"umod of i32 to i64", [&] { return UModOp::create(b, loc(), b.getI64Type(), i, i).getOperation(); },
       {"'spirv.UMod' op failed to verify that all of {operand1, operand2, result} have same type"}},
      {"snegate to i16", [&] { return SNegateOp::create(b, loc(), h.getType(), i).getOperation(); },
       {"'spirv.SNegate' op failed to verify that all of {operand, result} have same type"}},
      {"smod of a float first", [&] { return SModOp::create(b, loc(), f32, i).getOperation(); },
       {"'spirv.SMod' op operand #0 must be " + kIntegerOrVectorText + ", but got 'f32'"}},
      // The shifts' base rule comes from the generated verifier, their shape
      // rule from the trait.
      {"shift to another type",
       [&] { return ShiftLeftLogicalOp::create(b, loc(), h.getType(), i, i).getOperation(); },
       {"'spirv.ShiftLeftLogical' op failed to verify that all of {operand1, result} have same type"}},
      {"vector shifted by a scalar", [&] { return ShiftRightLogicalOp::create(b, loc(), vi, i).getOperation(); },
       {"'spirv.ShiftRightLogical' op requires the same shape for all operands and results"}},
      {"shift amount of a bool", [&] { return ShiftRightArithmeticOp::create(b, loc(), i, bit).getOperation(); },
       {"'spirv.ShiftRightArithmetic' op operand #1 must be " + kIntegerOrVectorText + ", but got 'i1'"}},
      {"shift of i64 by i8",
       [&] { return ShiftLeftLogicalOp::create(b, loc(), value("i64"), value("i8")).getOperation(); }, {}},
      // The vector comes first, then the scalar.
      {"vector times scalar of another result",
       [&] {
         // The scalar is f16 and so is the result's element, which leaves the f32 vector as the
         // only operand that disagrees with the result.
         Value v = value("vector<4xf32>");
         return VectorTimesScalarOp::create(b, loc(), type("vector<4xf16>"), v, f16).getOperation();
       },
       {"'spirv.VectorTimesScalar' op vector operand and result type mismatch"}},
      {"vector times scalar of another element",
       [&] {
         // Here the result repeats the vector's type, so that check passes and the f16 scalar
         // against the f32 element is what remains to be reported.
         Value v = value("vector<4xf32>");
         return VectorTimesScalarOp::create(b, loc(), v.getType(), v, f16).getOperation();
       },
       {"'spirv.VectorTimesScalar' op scalar operand and result element type match"}},
      {"vector times scalar of an integer scalar",
       [&] {
         // An i32 scalar does not match the element type either, but the operand constraint is
         // checked first and gives the error.
         Value v = value("vector<2xf32>");
         return VectorTimesScalarOp::create(b, loc(), v.getType(), v, i).getOperation();
       },
       {"'spirv.VectorTimesScalar' op operand #1 must be 16/32/64-bit float, but got 'i32'"}},
  };
  expectVerifyErrors(cases);
}

// Run by itself, the shifts' own verifier reports without the prefix; in the
// framework's sequence the generated rule reports first.
TEST_F(ArithmeticOpsTest, ShiftVerifierByItselfReportsThePlainError) {
  // Calling verify() on the class runs only the check that the operation defines itself, without
  // the generated rules that otherwise come before it.
  Value i = value("i32");
  // The result type is given as i16 for an i32 base. The message lists the operand's type first
  // and the result's second, hence 'i32' and 'i16'.
  Type i16 = b.getIntegerType(16);
  const struct {
    const char *name;
    std::function<tarn::LogicalResult()> verify;
  } cases[] = {
      {"left", [&] { return ShiftLeftLogicalOp::create(b, loc(), i16, i, i).verify(); }},
      {"right arithmetic", [&] { return ShiftRightArithmeticOp::create(b, loc(), i16, i, i).verify(); }},
      {"right logical", [&] { return ShiftRightLogicalOp::create(b, loc(), i16, i, i).verify(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    EXPECT_TRUE(tarn::failed(c.verify()));
    EXPECT_EQ(errors(),
              Strings{"expected the same type for the first operand and result, but provided 'i32' and 'i16'"});
  }
  clear();
  // The result is inferred from the i32 base and so agrees with it. The i8 amount makes no
  // difference, because this check compares only the first operand with the result.
  EXPECT_TRUE(tarn::succeeded(ShiftLeftLogicalOp::create(b, loc(), i, value("i8")).verify()));
  EXPECT_EQ(errors(), Strings{});
}

// The typed companion takes the result type as given and hands back the class.
TEST_F(ArithmeticOpsTest, UModCreateKeepsTheGivenResultType) {
  Value i = value("i32");
  // The variable is declared with the class and not with auto, so the line compiles only while
  // create returns something that converts to it. The i64 result over i32 operands would not
  // verify, as the table above shows, but it must be stored unchanged.
  UModOp op = UModOp::create(b, loc(), b.getI64Type(), i, i);
  ASSERT_TRUE(op);
  EXPECT_EQ(op.getType(), b.getI64Type());
  EXPECT_EQ(values(op->getOperands()), (Values{i, i}));
}

TEST_F(ArithmeticOpsTest, FloatOperationsTakeOnlyIEEEFloatsAndTheirContainers) {
  // The two descriptions differ only in their last alternative: the addition also takes
  // cooperative matrices of floats, the modulo does not. This is why the matrix of f32 is the one
  // row whose two answers differ.
  const std::string withMatrix = "16/32/64-bit float or fixed-length vector of 16/32/64-bit float values of length "
                                 "2/3/4/8/16 of ranks 1 or Cooperative Matrix of 16/32/64-bit float values";
  const std::string withoutMatrix = "16/32/64-bit float or fixed-length vector of 16/32/64-bit float values of "
                                    "length 2/3/4/8/16 of ranks 1";
  const struct {
    // The rejected rows cover the separate parts of the constraint: element formats other than the
    // 16, 32 and 64-bit floats listed, a vector length of 5, a scalable vector, a vector of rank
    // 2, and matrices whose element is not an accepted float.
    const char *type;
    bool addAccepts, modAccepts;
  } cases[] = {
      {"f16", true, true},
      {"f64", true, true},
      {"vector<2xf16>", true, true},
      {"vector<16xf64>", true, true},
      {"!spirv.coopmatrix<8x16xf32, Subgroup, MatrixA>", true, false},
      {"bf16", false, false},
      {"tf32", false, false},
      {"f8E4M3FN", false, false},
      {"vector<3xbf16>", false, false},
      {"vector<5xf32>", false, false},
      {"vector<[4]xf32>", false, false},
      {"vector<2x2xf32>", false, false},
      {"!spirv.coopmatrix<8x16xbf16, Subgroup, MatrixA>", false, false},
      {"!spirv.coopmatrix<8x8xi32, Workgroup, MatrixAcc>", false, false},
      {"i32", false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.type);
    Value v = value(c.type);
    // The same value is used for both operands, and the result takes its type. The same-type rule
    // therefore holds in each row, and only the type constraint can fail. The build succeeds for
    // rejected types too, since inference does not check them.
    auto add = FAddOp::create(b, loc(), v, v);
    auto mod = FModOp::create(b, loc(), v, v);
    // The type is printed again and not copied from the row, so the expected text follows the
    // printer's spelling if that differs from the one written in the table.
    const std::string got = ", but got '" + print(v.getType()) + "'";
    // Both operands break the constraint in a rejected row, but only operand #0 is expected,
    // because verification stops at the first failure.
    EXPECT_EQ(verifyErrors(add), c.addAccepts ? Strings{}
                                              : Strings{"'spirv.FAdd' op operand #0 must be " + withMatrix + got});
    EXPECT_EQ(verifyErrors(mod), c.modAccepts ? Strings{}
                                              : Strings{"'spirv.FMod' op operand #0 must be " + withoutMatrix + got});
    add->erase();
    mod->erase();
  }
}

//===----------------------------------------------------------------------===//
// Traits
//===----------------------------------------------------------------------===//

TEST_F(ArithmeticOpsTest, BuiltOperationsVerify) {
  // Their traits are in the operation inventory (tests/spirv/ops.inventory),
  // which OpInventoryTest ties to the registered classes.
  Value i = value("i32"), f = value("f32"), v2 = value("vector<2xf32>");
  // The extended operations in this table use the builders that take the result type, so the
  // struct of two i32 members is made by hand. The inferring forms are covered by the struct test
  // above.
  Type pair = StructType::get({i.getType(), i.getType()});
  const struct {
    const char *name;
    // The operations are created while the table is initialized, so they all exist before the loop
    // starts. The typed class converts to the plain pointer, which lets one table hold them all.
    Operation *op;
  } cases[] = {
      {"fadd", FAddOp::create(b, loc(), f, f)},
      {"fsub", FSubOp::create(b, loc(), f, f)},
      {"fmul", FMulOp::create(b, loc(), f, f)},
      {"fdiv", FDivOp::create(b, loc(), f, f)},
      {"fmod", FModOp::create(b, loc(), f, f)},
      {"frem", FRemOp::create(b, loc(), f, f)},
      {"fnegate", FNegateOp::create(b, loc(), f)},
      {"iadd", IAddOp::create(b, loc(), i, i)},
      {"isub", ISubOp::create(b, loc(), i, i)},
      {"imul", IMulOp::create(b, loc(), i, i)},
      {"iaddcarry", IAddCarryOp::create(b, loc(), pair, i, i)},
      {"isubborrow", ISubBorrowOp::create(b, loc(), pair, i, i)},
      {"smulextended", SMulExtendedOp::create(b, loc(), pair, i, i)},
      {"umulextended", UMulExtendedOp::create(b, loc(), pair, i, i)},
      {"sdiv", SDivOp::create(b, loc(), i, i)},
      {"udiv", UDivOp::create(b, loc(), i, i)},
      {"smod", SModOp::create(b, loc(), i, i)},
      {"srem", SRemOp::create(b, loc(), i, i)},
      {"umod", UModOp::create(b, loc(), i, i)},
      {"snegate", SNegateOp::create(b, loc(), i)},
      {"shl", ShiftLeftLogicalOp::create(b, loc(), i, i)},
      {"sra", ShiftRightArithmeticOp::create(b, loc(), i, i)},
      {"srl", ShiftRightLogicalOp::create(b, loc(), i, i)},
      {"vector times scalar", VectorTimesScalarOp::create(b, loc(), v2.getType(), v2, f)},
      {"and", BitwiseAndOp::create(b, loc(), i, i)},
      {"or", BitwiseOrOp::create(b, loc(), i, i)},
      {"xor", BitwiseXorOp::create(b, loc(), i, i)},
      {"not", NotOp::create(b, loc(), i)},
      {"bitcount", BitCountOp::create(b, loc(), i)},
      {"bitreverse", BitReverseOp::create(b, loc(), i)},
      {"insert", BitFieldInsertOp::create(b, loc(), i, i, i, i)},
      {"sextract", BitFieldSExtractOp::create(b, loc(), i, i, i)},
      {"uextract", BitFieldUExtractOp::create(b, loc(), i, i, i)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Purity is asked of every row, the divisions and remainders included.
    EXPECT_TRUE(isPure(c.op));
    EXPECT_EQ(verifyErrors(c.op), Strings{});
  }
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(ArithmeticOpsTest, FixedAvailabilityWhateverTheOperands) {
  // Each operation's own requirements are in the operation inventory and
  // checked against the SPIR-V grammar; here the answers do not depend on
  // the operand types, and the interface gives the class's own list.
  Value i = value("i32"), f = value("f32"), v = value("vector<4xi8>");
  // The matrix values show that an operand type with needs of its own does not change the answer.
  // The operation reports only its own requirements, so iadd over matrices still gives an empty
  // list.
  Value mi = value("!spirv.coopmatrix<8x8xi32, Workgroup, MatrixAcc>");
  Value mf = value("!spirv.coopmatrix<8x16xf16, Subgroup, MatrixA>");
  // The nested lists have a meaning: the entries of one inner list are alternatives, and each
  // inner list is a separate demand. One inner list with two entries thus reads as either
  // capability being enough; two lists of one entry would ask for both.
  const CapabilityLists none, bitInstructions{{Capability::BitInstructions, Capability::Shader}};
  const struct {
    const char *name;
    Operation *op;
    CapabilityLists capabilities;
  } cases[] = {
      {"bit-field insert", BitFieldInsertOp::create(b, loc(), v, v, i, i), bitInstructions},
      {"bit-field sign extract", BitFieldSExtractOp::create(b, loc(), i, i, i), bitInstructions},
      {"fadd", FAddOp::create(b, loc(), f, f), none},
      {"fadd over cooperative matrices", FAddOp::create(b, loc(), mf, mf), none},
      {"iadd over cooperative matrices", IAddOp::create(b, loc(), mi, mi), none},
      {"sdiv over cooperative matrices", SDivOp::create(b, loc(), mi, mi), none},
      {"snegate", SNegateOp::create(b, loc(), mi), none},
  };
  for (const auto &item : cases) {
    SCOPED_TRACE(item.name);
    Requirements r = requirementsOf(item.op);
    // The comparison is made on the optional itself, so an operation that gives no version fails
    // the check instead of having an empty optional read.
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, item.capabilities);
    EXPECT_EQ(r.extensions, ExtensionLists{});
  }
  // The interface answers with the class's own list.
  auto reverse = BitReverseOp::create(b, loc(), i);
  // The list is asked for twice, on the class and through the interface object wrapped around the
  // plain operation, which is the way code that does not know the class has to ask.
  EXPECT_EQ(toLists(reverse.getCapabilities()), bitInstructions);
  EXPECT_EQ(toLists(QueryCapabilityInterface(reverse.getOperation()).getCapabilities()), bitInstructions);
}

} // namespace
