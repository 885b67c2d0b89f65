// The generic form reports an inherent attribute of the wrong kind with the
// message that the op's custom form gives for it: the checker's text after
// the op's "'NAME' op " prefix.
#include "ConstraintTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace vexo;
using vexo::spirv::test::IRFixture;

namespace {

TEST(GenericParseMessagesTest, InherentAttributeChecksNameTheOpInBothForms) {
  struct Case {
    const char *custom;
    const char *generic;
    const char *message;
  } cases[] = {
      // A generated parser whose dictionary alone holds the attribute.
      {"%0 = spirv.ARM.GraphConstant {graph_constant_id = \"x\"} : !spirv.arm.tensor<4xi32>",
       "%0 = \"spirv.ARM.GraphConstant\"() {graph_constant_id = \"x\"} : () -> !spirv.arm.tensor<4xi32>",
       "'spirv.ARM.GraphConstant' op attribute 'graph_constant_id' failed to satisfy constraint: 32-bit signless "
       "integer attribute"},
      {"spirv.FunctionCall @f() {arg_attrs = 1 : i32} : () -> ()",
       "\"spirv.FunctionCall\"() {callee = @f, arg_attrs = 1 : i32} : () -> ()",
       "'spirv.FunctionCall' op attribute 'arg_attrs' failed to satisfy constraint: Array of dictionary attributes"},
      // A hand-written parser.
      {"spirv.GlobalVariable @v {binding = \"x\"} : !spirv.ptr<f32, Private>",
       "\"spirv.GlobalVariable\"() {sym_name = \"v\", type = !spirv.ptr<f32, Private>, binding = \"x\"} : () -> ()",
       "'spirv.GlobalVariable' op attribute 'binding' failed to satisfy constraint: 32-bit signless integer "
       "attribute"},
  };
  IRFixture<> fixture;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.custom);
    EXPECT_EQ(fixture.parse(c.custom), nullptr);
    std::vector<std::string> custom = fixture.errors();
    EXPECT_EQ(fixture.parse(c.generic), nullptr);
    std::vector<std::string> generic = fixture.errors();
    EXPECT_EQ(custom, std::vector<std::string>{c.message});
    EXPECT_EQ(generic, custom);
  }
}

} // namespace
