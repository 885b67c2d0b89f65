// The OpenCL.std operations through their API: the availability every
// operation of the set answers and the lifetime of its capability list, the
// trivial property hooks, inference and its fatal end, and printf's argument
// group, builders and checks.
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVCLOps.h.inc"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include "tarn/Hashing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

using Span = std::pair<unsigned, unsigned>;

// Builds spirv.CL operations in the body of a returning function and checks what their interfaces,
// generated accessors, type inference and verifier answer, with error texts compared word for
// word. The fixture supplies the builder b and the helpers that make operands and collect
// diagnostics, so these are shared by the steps of one test. The lifetime test stands outside the
// fixture because it has to destroy its own context while it still holds views taken from it.
class CLOpsTest : public FunctionBodyFixture {
protected:
  CLOpsTest() : FunctionBodyFixture(returningFunction(""), "Physical64 OpenCL") {}
};

TEST_F(CLOpsTest, EveryOperationNeedsKernelInEveryVersionAndIsPureButPrintf) {
  std::vector<Operation *> ops = oneOfEach("spirv.CL.");
  // Guards the loop: with an empty list the checks below would pass without running. The number
  // has to follow the size of the operation set.
  EXPECT_EQ(ops.size(), 47u);
  for (Operation *op : ops) {
    SCOPED_TRACE(op->getName().getStringRef().str());
    Requirements r = requirementsOf(op);
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, CapabilityLists{{Capability::Kernel}});
    EXPECT_EQ(r.extensions, ExtensionLists{});
    EXPECT_EQ(isPure(op), op->getName().getStringRef() != "spirv.CL.printf");
    op->erase();
  }
}

// The list views the class's own static array, which outlives operations
// and contexts.
TEST(CLOpsLifetimeTest, CapabilityListOutlivesItsOperationsAndContext) {
  // Declared outside the block so that they outlive the context. An ArrayRef is only a pointer and
  // a length, so reading first[0] afterwards relies on static storage.
  tarn::ArrayRef<Capability> first, second, other;
  {
    auto context = std::make_unique<VEXOContext>();
    context->loadDialect<SPIRVDialect>();
    OpBuilder b(context.get());
    Location loc = UnknownLoc::get(context.get());
    OperationState a(loc, CLExpOp::getOperationName()), c(loc, CLExpOp::getOperationName());
    OperationState d(loc, CLLogOp::getOperationName());
    Operation *opA = b.create(a), *opC = b.create(c), *opD = b.create(d);
    first = QueryCapabilityInterface(opA).getCapabilities()[0];
    second = QueryCapabilityInterface(opC).getCapabilities()[0];
    other = QueryCapabilityInterface(opD).getCapabilities()[0];
    // The builder has no insertion point, so no block owns these operations and they must be
    // destroyed by hand before the context goes.
    opA->destroy();
    opC->destroy();
    opD->destroy();
  }
  // Addresses are compared, not contents: two operations of one class share an array, while
  // another class has its own.
  EXPECT_EQ(first.data(), second.data());
  EXPECT_NE(first.data(), other.data());
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], Capability::Kernel);
}

TEST_F(CLOpsTest, InferenceKeepsOneEntry) {
  Value f = value("f32"), i = value("i32");
  // i64 is the type of neither operand, so an entry left over from the two held ones would show in
  // the result.
  Type held = b.getI64Type();
  tarn::SmallVector<Type, 2> two{held, held};
  EXPECT_TRUE(tarn::succeeded(inferOn<CLLdexpOp>(ValueRange{f, i}, two)));
  EXPECT_EQ(two, (tarn::SmallVector<Type, 2>{f.getType()}));
  tarn::SmallVector<Type, 1> none;
  clear();
  // With no operand there is no type to infer from: the call fails, leaves one null entry behind
  // and reports no error itself.
  EXPECT_TRUE(tarn::failed(inferOn<CLFmaOp>(ValueRange{}, none)));
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0]);
  EXPECT_EQ(errors(), Strings{});
}

TEST_F(CLOpsTest, RangeBuildsCountNothing) {
  Value f = value("f32");
  // This builder infers the result type but accepts two operands where the operation needs three;
  // the count is left to the verifier.
  auto fma = CLFmaOp::create(b, loc(), ValueRange{f, f});
  EXPECT_EQ(fma->getResult(0).getType(), f.getType());
  EXPECT_EQ(verifyErrors(fma), Strings{"'spirv.CL.fma' op expected 3 operands, but found 2"});
}

TEST_F(CLOpsTest, PrintfArgumentsFollowTheFormat) {
  Value p = value("!spirv.ptr<i8, UniformConstant>"), i = value("i32"), f = value("f32");
  Type i32 = b.getI32Type();
  auto printf = CLPrintfOp::create(b, loc(), i32, p, ValueRange{});
  // A span is start and length: the format is operand 0, and the arguments begin at 1 even while
  // there are none.
  EXPECT_EQ(printf.getQYTOperandIndexAndLength(0), (Span{0, 1}));
  EXPECT_EQ(printf.getQYTOperandIndexAndLength(1), (Span{1, 0}));
  EXPECT_TRUE(printf.getArgumentsMutable().empty());
  EXPECT_EQ(verifyErrors(printf), Strings{});

  printf.getArgumentsMutable().append(ValueRange{i, f});
  EXPECT_EQ(values(printf->getOperands()), (Values{p, i, f}));
  EXPECT_EQ(printf.getFormat(), p);
  CLPrintfOpAdaptor adaptor(printf);
  EXPECT_EQ(adaptor.getQYTOperandIndexAndLength(1), (Span{1, 2}));
  // The index counts within the argument group, so 0 removes i, which is operand 1, and the format
  // stays.
  printf.getArgumentsMutable().erase(0);
  EXPECT_EQ(values(printf->getOperands()), (Values{p, f}));
  printf.getArgumentsMutable().clear();
  EXPECT_EQ(values(printf->getOperands()), (Values{p}));
  EXPECT_EQ(verifyErrors(printf), Strings{});
  EXPECT_NE(printAndReadBack(printf).find("spirv.CL.printf %0 : !spirv.ptr<i8, UniformConstant> -> i32"),
            std::string::npos);
}

// Without operands the argument group is empty and within the operand list,
// and the printer falls back on the generic form after the name.
TEST_F(CLOpsTest, PrintfWithoutOperands) {
  Type i32 = b.getI32Type();
  auto printf = CLPrintfOp::create(b, loc(), TypeRange{i32}, ValueRange{}, tarn::ArrayRef<NamedAttribute>());
  EXPECT_EQ(printf.getQYTOperandIndexAndLength(1), (Span{0, 0}));
  EXPECT_TRUE(printf.getArgumentsMutable().empty());
  EXPECT_EQ(CLPrintfOpAdaptor(printf).getQYTOperandIndexAndLength(1), (Span{0, 0}));
  EXPECT_NE(printAndReadBack(printf).find("spirv.CL.printf() : () -> i32"), std::string::npos);
}

TEST_F(CLOpsTest, PrintfResultIsChecked) {
  Value p = value("!spirv.ptr<i8, UniformConstant>");
  auto printf = CLPrintfOp::create(b, loc(), b.getF32Type(), p, ValueRange{});
  EXPECT_EQ(verifyErrors(printf),
            Strings{"'spirv.CL.printf' op result #0 must be 8/16/32/64-bit integer, but got 'f32'"});
  EXPECT_NE(printAndReadBack(printf).find("spirv.CL.printf(%0) : (!spirv.ptr<i8, UniformConstant>) -> f32"),
            std::string::npos);
}

} // namespace
