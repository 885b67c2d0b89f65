// The generic form prints an operation's properties as the dictionary they
// convert to, without making that dictionary: for every op of a module with
// properties of several kinds (names out of declaration order, unit-valued
// and segment-size entries, absent optional attributes), the text between
// `<` and `>` is the printed dictionary of getPropertiesAsAttribute().
#include "ConstraintTestSupport.h"

#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexo;
using namespace vexo::spirv;
using vexo::spirv::test::IRFixture;

namespace {

// The first line of `op` printed alone in the generic form.
std::string genericHeader(Operation *op) {
  std::string text;
  tarn::raw_string_ostream os(text);
  op->print(os, OpPrintingFlags().printGenericOpForm());
  os.flush();
  return text.substr(0, text.find('\n'));
}

std::string printedAttribute(Attribute attr) {
  std::string text;
  tarn::raw_string_ostream os(text);
  attr.print(os);
  os.flush();
  return text;
}

TEST(GenericPrintTest, PropertiesPrintAsTheDictionaryTheyConvertTo) {
  IRFixture<> fixture;
  Operation *module = fixture.parse(R"(
spirv.module @m Logical GLSL450 {
  spirv.GlobalVariable @data bind(1, 2) : !spirv.ptr<!spirv.struct<(i32 [0])>, StorageBuffer>
  spirv.GlobalVariable @id built_in("GlobalInvocationId") : !spirv.ptr<vector<3xi32>, Input>
  spirv.SpecConstant @sc spec_id(3) = 7 : i32
  spirv.func @f(%c: i1, %p: !spirv.ptr<i32, Function>) -> i32 "None" {
    %v = spirv.Load "Function" %p ["Aligned", 4] : i32
    %w = spirv.Load "Function" %p : i32
    spirv.BranchConditional %c [5, 10], ^a(%v : i32), ^b
  ^a(%x: i32):
    spirv.ReturnValue %x : i32
  ^b:
    spirv.ReturnValue %w : i32
  }
  spirv.EntryPoint "GLCompute" @f, @id
}
)");
  ASSERT_NE(module, nullptr) << fixture.joinedErrors();
  unsigned withProperties = 0;
  module->walk([&](Operation *op) {
    std::string header = genericHeader(op);
    Attribute properties = op->getPropertiesAsAttribute();
    if (!properties) {
      EXPECT_EQ(header.find(" <{"), std::string::npos) << header;
      return;
    }
    ++withProperties;
    std::string expected = " <" + printedAttribute(properties) + ">";
    EXPECT_NE(header.find(expected), std::string::npos) << "expected " << expected << "\nin " << header;
  });
  // The module, the two variables, the spec constant, the function, the
  // aligned load, the branch and the entry point carry properties; the plain
  // load and the returns do not.
  EXPECT_EQ(withProperties, 8u);
}

} // namespace
