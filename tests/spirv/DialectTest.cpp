// The dialect object: its namespace and identity, the eleven registered
// types, decoration attribute names, and types printed through the
// framework's printer.
#include "TypeTestSupport.h"

#include "vexo/IR/Dialect.h"

#include <string>
#include <vector>

namespace vexo::spirv::test {
namespace {

// Checks the dialect as the context holds it: how it is found, which types it owns, how it names
// decorations and how its types print. Types are built through their get functions or the
// fixture's short helpers and never parsed, so the printing test covers output alone. The class
// adds nothing to its base and serves to give these tests their own suite name.
class DialectTest : public SPIRVTypeTest {};

TEST_F(DialectTest, LoadsUnderItsNamespace) {
  Dialect *dialect = context.getLoadedDialect("spirv");
  ASSERT_NE(dialect, nullptr);
  // The lookup by name and the lookup by class must give the same object, not just two equal ones.
  EXPECT_EQ(dialect, context.getLoadedDialect<SPIRVDialect>());
  EXPECT_EQ(dialect->getNamespace(), "spirv");
  EXPECT_EQ(dialect->getTypeID(), TypeID::get<SPIRVDialect>());
  // Operations of the namespace that no class defines are kept.
  EXPECT_TRUE(dialect->allowsUnknownOperations());
}

TEST_F(DialectTest, RegistersTheElevenTypes) {
  struct Registered {
    TypeID id;
    const char *name;
  };
  // Pairs each class's TypeID with its full name, prefix included, so a class registered under
  // another's name is caught.
  const Registered types[] = {
      {ArrayType::getTypeID(), "spirv.array"},
      {CooperativeMatrixType::getTypeID(), "spirv.coopmatrix"},
      {ImageType::getTypeID(), "spirv.image"},
      {MatrixType::getTypeID(), "spirv.matrix"},
      {NamedBarrierType::getTypeID(), "spirv.named_barrier"},
      {PointerType::getTypeID(), "spirv.ptr"},
      {RuntimeArrayType::getTypeID(), "spirv.rtarray"},
      {SampledImageType::getTypeID(), "spirv.sampled_image"},
      {SamplerType::getTypeID(), "spirv.sampler"},
      {StructType::getTypeID(), "spirv.struct"},
      {TensorArmType::getTypeID(), "spirv.arm.tensor"},
  };
  Dialect *dialect = context.getLoadedDialect("spirv");
  for (const Registered &type : types) {
    const AbstractType &abstract = AbstractType::lookup(type.id, &context);
    EXPECT_EQ(abstract.getName(), type.name);
    // Compares addresses, so the type must belong to this very dialect object; a matching name
    // alone would not be enough.
    EXPECT_EQ(&abstract.getDialect(), dialect) << type.name;
  }
  // The traits and interfaces each class declares.
  EXPECT_TRUE(Type(StructType::getIdentified(&context, "S")).hasTrait<TypeTrait::IsMutable>());
  // Converting to the base Type makes the query on a generic handle, as code that does not know
  // the concrete class would. A pointer may be a vector element, whereas an array may not.
  EXPECT_TRUE(tarn::isa<VectorElementTypeInterface>(Type(ptr(f32()))));
  EXPECT_FALSE(tarn::isa<VectorElementTypeInterface>(Type(ArrayType::get(f32(), 2))));
  EXPECT_TRUE(tarn::isa<ShapedType>(Type(MatrixType::get(vec(2, f32()), 2))));
}

// Names are the enumerator in lower case with an underscore between words: DescriptorSet gives
// descriptor_set.
TEST_F(DialectTest, DecorationAttributeNames) {
  EXPECT_EQ(SPIRVDialect::getAttributeName(Decoration::DescriptorSet), "descriptor_set");
  EXPECT_EQ(SPIRVDialect::getAttributeName(Decoration::Binding), "binding");
  EXPECT_EQ(SPIRVDialect::getAttributeName(Decoration::BuiltIn), "built_in");
  EXPECT_EQ(SPIRVDialect::getAttributeName(Decoration::NonWritable), "non_writable");
  EXPECT_EQ(SPIRVDialect::getAttributeName(Decoration(0xFFFF)), "");
}

TEST_F(DialectTest, TypesBuiltThroughTheAPIPrintInTheirTextForm) {
  // Every negative extent is dynamic.
  int64_t dynamic[] = {ShapedType::kDynamic, -1};
  // The struct has to exist by name before its body is set, because its second member is a pointer
  // back to it.
  StructType node = StructType::getIdentified(&context, "linked list");
  uint32_t offsets[] = {0, 8};
  // The first field is the member index. Member 1 gets an explicit Offset decoration of 8 as well
  // as the entry 8 in offsets; the two are kept apart and both print, as [8, Offset=8].
  StructType::MemberDecorationInfo decorations[] = {{0, Decoration::NonWritable, unit()},
                                                    {1, Decoration::Offset, int32(8)}};
  StructType::StructDecorationInfo block[] = {{Decoration::Block, unit()}};
  // The body is filled in on the existing type, so node and the pointer inside it refer to the
  // same completed struct. ASSERT stops the test here, since the expected text below needs that
  // body.
  ASSERT_TRUE(tarn::succeeded(
      node.trySetBody({f32(), ptr(node, StorageClass::StorageBuffer)}, offsets, decorations, block)));
  struct PrintCase {
    Type type;
    const char *text;
  };
  // Several rows fix what is left out or added. A stride of 16 is printed but a stride of 0 is
  // not, and a tensor with an empty shape prints as *. For node, the outer struct prints its body
  // while the inner mention prints only the name, which ends the recursion. The name with a space
  // is quoted, NoBody is not, and an identified struct without a body prints ().
  const PrintCase cases[] = {
      {ptr(f32()), "!spirv.ptr<f32, Function>"},
      {ArrayType::get(vec(4, f32()), 4, 16), "!spirv.array<4 x vector<4xf32>, stride=16>"},
      {RuntimeArrayType::get(i(32), 0), "!spirv.rtarray<i32>"},
      {CooperativeMatrixType::get(f16(), 16, 8, Scope::Subgroup, CooperativeMatrixUseKHR::MatrixA),
       "!spirv.coopmatrix<16x8xf16, Subgroup, MatrixA>"},
      {MatrixType::get(vec(4, f32()), 3), "!spirv.matrix<3 x vector<4xf32>>"},
      {TensorArmType::get(dynamic, f32()), "!spirv.arm.tensor<?x?xf32>"},
      {TensorArmType::get({}, f32()), "!spirv.arm.tensor<*xf32>"},
      {StructType::get(&context, {}, {}, {}, block), "!spirv.struct<(), Block>"},
      {node, "!spirv.struct<\"linked list\", (f32 [0, NonWritable], "
             "!spirv.ptr<!spirv.struct<\"linked list\">, StorageBuffer> [8, Offset=8]), Block>"},
      {StructType::getIdentified(&context, "NoBody"), "!spirv.struct<NoBody, ()>"},
  };
  for (const PrintCase &c : cases)
    EXPECT_EQ(print(c.type), c.text);
}

} // namespace
} // namespace vexo::spirv::test
