// The cast operations through their API: the width rule run without the
// shape check, the availability answers of the pointer and vendor casts,
// the typed result of the pointer-to-integer cast and the empty property
// hooks of the shape.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"
#include "spirv/SPIRVCastAndCompositeOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Fixture whose tests build casts straight into a function body through b and loc(), with operands
// made from a type's text by value(). What they then compare is either the exact list of error
// texts or the answers of the operation's interfaces.
class CastOpsTest : public FunctionBodyFixture {
protected:
  CastOpsTest() : FunctionBodyFixture(returningFunction(""), "Physical64 OpenCL") {}

  // The errors of the class's own invariant check, without the trait checks.
  template <typename OpT> Strings invariantErrors(OpT op) {
    // Errors left by earlier steps are dropped first, so the returned list belongs to this one
    // call. The verdict itself is discarded: callers compare the texts, and an empty list stands
    // for a valid operation.
    clear();
    (void)op.verifyInvariants();
    return errors();
  }
};

// Only a direct call reaches the width rule with a scalar operand and a
// vector or matrix result; it refuses the pair without reading a width.
TEST_F(CastOpsTest, WidthRuleRunByItselfRefusesAScalarToContainerCast) {
  // The last two rows show what the rule compares. From vector<2xf32> to vector<4xf16> it sees 32
  // against 16 bits and accepts, although the counts 2 and 4 differ, because counts belong to the
  // shape check. From vector<2xf32> to vector<4xf32> it sees 32 against 32 and refuses, naming the
  // element types rather than the vectors.
  const struct {
    const char *operand;
    const char *result;
    const char *error; // null: valid
  } cases[] = {
      {"f32", "vector<2xf16>", "'spirv.FConvert' op incompatible operand and result types"},
      {"f32", "!spirv.coopmatrix<8x8xf16, Subgroup, MatrixA>",
       "'spirv.FConvert' op incompatible operand and result types"},
      {"vector<2xf32>", "f16", "'spirv.FConvert' op incompatible operand and result types"},
      {"vector<2xf32>", "vector<4xf16>", nullptr},
      {"vector<2xf32>", "vector<4xf32>",
       "'spirv.FConvert' op expected the different bit widths for operand type and result type, but provided 'f32' "
       "and 'f32'"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.operand) + " to " + c.result);
    // The result type is passed in, not inferred, and creating the operation does not verify it,
    // so a refused pair can be built at all.
    auto convert = FConvertOp::create(b, loc(), type(c.result), value(c.operand));
    EXPECT_EQ(invariantErrors(convert), c.error ? Strings{c.error} : Strings{});
  }
  // Through the verifier the shape check speaks first.
  auto convert = FConvertOp::create(b, loc(), type("vector<2xf16>"), value("f32"));
  // The same kind of pair as the first row above now gives another message. The list has exactly
  // one entry, so the width rule must stay silent once the shape check has failed.
  EXPECT_EQ(verifyErrors(convert), Strings{"'spirv.FConvert' op requires the same shape for all operands and results"});
}

TEST_F(CastOpsTest, AvailabilityOfThePointerAndVendorCasts) {
  Value pointer = value("!spirv.ptr<f32, Function>");
  Value generic = value("!spirv.ptr<f32, Generic>");
  Value i64 = value("i64");
  Value f32 = value("f32");
  Value i16 = value("i16");
  // Both capabilities sit in one inner list. Splitting them into two lists would be a different
  // requirement and would compare unequal.
  const CapabilityLists addresses = {{Capability::Addresses, Capability::PhysicalStorageBufferAddresses}};
  const CapabilityLists kernel = {{Capability::Kernel}};
  // Holding Operation * lets nine operation classes share one table. The operations are created
  // while the table is initialised, so the operand values above must exist first. The bitcast row
  // expects empty lists, meaning no capability and no extension is asked for.
  const struct {
    const char *name;
    Operation *op;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  } cases[] = {
      {"ptr to u", ConvertPtrToUOp::create(b, loc(), b.getI64Type(), pointer), addresses, {}},
      {"u to ptr", ConvertUToPtrOp::create(b, loc(), pointer.getType(), i64), addresses, {}},
      {"to generic", PtrCastToGenericOp::create(b, loc(), generic.getType(), pointer), kernel, {}},
      {"from generic", GenericCastToPtrOp::create(b, loc(), pointer.getType(), generic), kernel, {}},
      {"explicit", GenericCastToPtrExplicitOp::create(b, loc(), pointer.getType(), generic), kernel, {}},
      {"bf16 to f", INTELConvertBF16ToFOp::create(b, loc(), f32.getType(), i16),
       {{Capability::Bfloat16ConversionINTEL}}, {{Extension::SPV_INTEL_bfloat16_conversion}}},
      {"f to bf16", INTELConvertFToBF16Op::create(b, loc(), i16.getType(), f32),
       {{Capability::Bfloat16ConversionINTEL}}, {{Extension::SPV_INTEL_bfloat16_conversion}}},
      {"tf32", INTELRoundFToTF32Op::create(b, loc(), f32.getType(), f32),
       {{Capability::TensorFloat32RoundingINTEL}}, {{Extension::SPV_INTEL_tensor_float32_conversion}}},
      {"bitcast", BitcastOp::create(b, loc(), b.getI32Type(), f32), {}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Requirements r = requirementsOf(c.op);
    // The version bounds are the same for every row and so are not in the table. Comparing with a
    // filled optional makes an absent bound fail too.
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

TEST_F(CastOpsTest, PointerToIntegerResultIsTypedAndImpure) {
  auto cast = ConvertPtrToUOp::create(b, loc(), b.getI32Type(), value("!spirv.ptr<f32, Function>"));
  // The declared type is part of the check: getType() has to give something that converts to
  // IntegerType without a cast here, which is what allows getWidth() on the next line.
  IntegerType resultType = cast.getType();
  EXPECT_EQ(resultType.getWidth(), 32u);
  // Not having the interface means the cast says nothing about its effects, which differs from
  // declaring that it has none. The cast to a generic pointer below is the contrast and answers
  // isPure with true.
  EXPECT_FALSE(tarn::isa<MemoryEffectOpInterface>(cast.getOperation()));
  auto generic = PtrCastToGenericOp::create(b, loc(), type("!spirv.ptr<f32, Generic>"),
                                            value("!spirv.ptr<f32, Workgroup>"));
  EXPECT_TRUE(isPure(generic));
}

} // namespace
