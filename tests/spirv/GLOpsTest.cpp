// The GLSL.std.450 operations through their API: the availability every
// operation of the set answers, which operations are pure, the result types
// the builders infer and the fatal end of inference without its operand, the
// clamps' generic create and parsed-property hook, and what only a built
// operation can get wrong (result counts and kinds the text cannot write,
// verifiers called by themselves).
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVGLOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

class GLOpsTest : public FunctionBodyFixture {
protected:
  GLOpsTest() : FunctionBodyFixture(returningFunction(""), "Logical GLSL450") {}
};

TEST_F(GLOpsTest, EveryOperationNeedsShaderInEveryVersion) {
  std::vector<Operation *> ops = oneOfEach("spirv.GL.");
  // Pins the size of the set, and keeps the loop below from passing because nothing was found.
  EXPECT_EQ(ops.size(), 57u);
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    Requirements r = requirementsOf(op);
    // The bounds are compared as optionals, so an operation that answers no bound fails instead of
    // matching by default.
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::Shader}});
    EXPECT_EQ(r.extensions, ExtensionLists{});
    // The vector still holds the pointer after this, so nothing may use `ops` once the loop has
    // run.
    op->erase();
  }
}

TEST_F(GLOpsTest, TheNotSpeculatableOperationsStillHaveNoEffects) {
  Value f = value("f32"), i = value("i32"), v = value("vector<2xf32>");
  // The struct pairs the operand's own type with an i32, which is the result type handed to the
  // frexp row.
  Type frexp = StructType::get({f.getType(), i.getType()});
  const struct {
    const char *name;
    Operation *op;
    bool pure;
  } cases[] = {
      {"atan2", GLAtan2Op::create(b, loc(), f, f), false},
      {"pow", GLPowOp::create(b, loc(), f, f), false},
      {"fclamp", GLFClampOp::create(b, loc(), f.getType(), f, f, f), false},
      {"sclamp", GLSClampOp::create(b, loc(), i.getType(), i, i, i), false},
      {"uclamp", GLUClampOp::create(b, loc(), i.getType(), i, i, i), false},
      {"ldexp", GLLdexpOp::create(b, loc(), f, i), false},
      {"frexp", GLFrexpStructOp::create(b, loc(), frexp, f), false},
      {"fma", GLFmaOp::create(b, loc(), f.getType(), f, f, f), true},
      {"sin", GLSinOp::create(b, loc(), f), true},
      {"fmix", GLFMixOp::create(b, loc(), f, f, f), true},
      {"pack", GLPackHalf2x16Op::create(b, loc(), v), true},
      {"unpack", GLUnpackHalf2x16Op::create(b, loc(), v.getType(), i), true},
      {"smax", GLSMaxOp::create(b, loc(), i, i), true},
  };
  // An operation is pure when it is both free of memory effects and speculatable. As every row
  // must be free of effects, `isPure` has to follow the speculatable answer, and one flag serves
  // both checks.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(isMemoryEffectFree(c.op));
    EXPECT_EQ(isSpeculatable(c.op), c.pure);
    EXPECT_EQ(isPure(c.op), c.pure);
  }
}

TEST_F(GLOpsTest, InferenceReadsItsOwnOperand) {
  // The types differ on purpose, so the inferred type tells which operand was read. For fmix, the
  // operands f32, f32 and vector<3xf16> must give vector<3xf16>, which only the third can supply.
  // Several rows are mismatched as operations, which does no harm because this test never verifies
  // them.
  Value f = value("f32"), h = value("vector<3xf16>"), v = value("vector<4xf32>"), i = value("i16");
  Type i32 = b.getI32Type();
  const struct {
    const char *name;
    Operation *op;
    Type result;
  } cases[] = {
      {"distance: the element type", GLDistanceOp::create(b, loc(), v, v), b.getF32Type()},
      {"length: the element type", GLLengthOp::create(b, loc(), h), b.getF16Type()},
      {"length of a scalar: itself", GLLengthOp::create(b, loc(), f), f.getType()},
      {"fmix: the weight", GLFMixOp::create(b, loc(), f, f, h), h.getType()},
      {"ldexp: x", GLLdexpOp::create(b, loc(), v, i), v.getType()},
      {"pow: operand 0", GLPowOp::create(b, loc(), f, v), f.getType()},
      {"pack: i32", GLPackHalf2x16Op::create(b, loc(), f), i32},
      {"pack without operands: i32", GLPackSnorm4x8Op::create(b, loc(), ValueRange{}), i32},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Must be an ASSERT: the next line reads result 0, which has to exist.
    ASSERT_EQ(c.op->getNumResults(), 1u);
    EXPECT_EQ(c.op->getResult(0).getType(), c.result);
  }
  // Starts with two stale entries to show that the list is brought to the single result's size,
  // from 2 to 1, even though inference fails for want of an operand.
  tarn::SmallVector<Type, 2> inferred{f.getType(), f.getType()};
  EXPECT_TRUE(tarn::failed(inferOn<GLDistanceOp>(ValueRange{}, inferred)));
  EXPECT_EQ(inferred.size(), 1u);
}

TEST_F(GLOpsTest, ClampCreateTakesTheOperandsInOrder) {
  // Three distinct values, so a swapped or repeated operand shows up in the comparison below.
  // Their widths differ too, which is possible because these two clamps are only built and
  // inspected, not verified.
  Value x = value("i32"), lo = value("i16"), hi = value("i8"), f = value("f32");
  Type i32 = b.getI32Type();
  Operation *ops[] = {
      GLSClampOp::create(b, loc(), TypeRange{i32}, ValueRange{x, lo, hi}, EmptyProperties(), {}),
      GLUClampOp::create(b, loc(), TypeRange{i32}, ValueRange{x, lo, hi}, EmptyProperties(), {}),
  };
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    EXPECT_EQ(values(op->getOperands()), (Values{x, lo, hi}));
    ASSERT_EQ(op->getNumResults(), 1u);
    EXPECT_EQ(op->getResult(0).getType(), i32);
    // Empty properties and an empty attribute list must leave nothing behind on the operation.
    EXPECT_TRUE(op->getAttrs().empty());
  }
  // This clamp is verified, so unlike the integer ones above all its operands and its result share
  // one type.
  auto fclamp = GLFClampOp::create(b, loc(), TypeRange{f.getType()}, ValueRange{f, f, f}, EmptyProperties(), {});
  ASSERT_TRUE(fclamp);
  EXPECT_EQ(fclamp.getX(), f);
  // An empty list of messages means that the verifier accepted the operation.
  EXPECT_EQ(verifyErrors(fclamp), Strings{});
}

// The short form holds one result; anything else prints generically after
// the name, in the parenthesised form that the parser reads back.
TEST_F(GLOpsTest, ClampWithoutOneResultPrintsTheParenthesisedForm) {
  // The only value the test creates, hence the %0 in each expected text.
  Value i = value("i32");
  Type i32 = b.getI32Type();
  const struct {
    const char *name;
    Operation *op;
    const char *text;
  } cases[] = {
      {"two results",
       GLSClampOp::create(b, loc(), TypeRange{i32, i32}, ValueRange{i, i, i}, tarn::ArrayRef<NamedAttribute>()),
       "spirv.GL.SClamp(%0, %0, %0) : (i32, i32, i32) -> (i32, i32)"},
      {"no result", GLFmaOp::create(b, loc(), TypeRange{}, ValueRange{i, i, i}, tarn::ArrayRef<NamedAttribute>()),
       "spirv.GL.Fma(%0, %0, %0) : (i32, i32, i32) -> ()"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Searched for as a substring, since the printed text may hold more than the operation; the
    // whole text is shown when the search fails.
    std::string text = printAndReadBack(c.op);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST_F(GLOpsTest, BuiltWithAnotherKindOfResultTypeFailsTheChecker) {
  Value v = value("vector<2xf32>"), i = value("i32");
  // The result type is passed explicitly, so the build takes f32 without complaint and only
  // verification reports that the packed result must be a 32-bit integer.
  auto pack = GLPackHalf2x16Op::create(b, loc(), b.getF32Type(), v);
  EXPECT_EQ(verifyErrors(pack),
            Strings{"'spirv.GL.PackHalf2x16' op result #0 must be Int32, but got 'f32'"});
  // An operation that fails verification still prints with the result type it really has.
  EXPECT_NE(print(pack).find("-> f32"), std::string::npos);
  // The opposite mistake: unpacking must give a vector of four f32, but is built here with the
  // scalar type of its operand.
  auto unpack = GLUnpackSnorm4x8Op::create(b, loc(), b.getI32Type(), i);
  EXPECT_EQ(verifyErrors(unpack), Strings{"'spirv.GL.UnpackSnorm4x8' op result #0 must be vector of Float32 values "
                                          "of length 4, but got 'i32'"});
}

TEST_F(GLOpsTest, VerifiersCalledByThemselvesCheckWhatTheyRead) {
  Value f = value("f32"), i = value("i32");
  // Drops the messages gathered so far. It is repeated before each case, because `errors()` is
  // compared as a whole and an earlier message would fail the next comparison.
  clear();
  // The operand is fine and only the result is wrong, a plain f32 where a struct is expected.
  // Calling `verify()` directly runs this one check without the rest of the verification.
  auto frexp = GLFrexpStructOp::create(b, loc(), f.getType(), f);
  EXPECT_TRUE(tarn::failed(frexp.verify()));
  EXPECT_EQ(errors(), Strings{"result type must be a struct type with two memebers"});
  clear();
  // The struct result is well formed here, so the missing operand is all there is to report. The
  // verifier must count the operands before it reads the type of the first one.
  auto noOperand = GLFrexpStructOp::create(b, loc(), TypeRange{StructType::get({f.getType(), i.getType()})},
                                           ValueRange{}, tarn::ArrayRef<NamedAttribute>());
  EXPECT_TRUE(tarn::failed(noOperand.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.GL.FrexpStruct' op expected 1 operands, but found 0"});
  clear();
  // One operand of two: the check has to report the count rather than reach for the absent
  // exponent.
  auto ldexp = GLLdexpOp::create(b, loc(), TypeRange{f.getType()}, ValueRange{f}, tarn::ArrayRef<NamedAttribute>());
  EXPECT_TRUE(tarn::failed(ldexp.verify()));
  EXPECT_EQ(errors(), Strings{"'spirv.GL.Ldexp' op expected 2 operands, but found 1"});
}

} // namespace
