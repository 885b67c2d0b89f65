// Shared by the type tests: a context with the SPIR-V dialect loaded and
// short builders for the builtin and SPIR-V types the tests compose.
#ifndef TESTS_SPIRV_TYPETESTSUPPORT_H
#define TESTS_SPIRV_TYPETESTSUPPORT_H

#include "spirv/SPIRVDialect.h"
#include "spirv/SPIRVTypes.h"

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <string>

namespace vexo::spirv::test {

class SPIRVTypeTest : public ::testing::Test {
protected:
  SPIRVTypeTest() { context.loadDialect<SPIRVDialect>(); }

  Type i(unsigned width) { return b.getIntegerType(width); }
  Type si(unsigned width) { return IntegerType::get(&context, width, IntegerType::Signed); }
  Type ui(unsigned width) { return IntegerType::get(&context, width, IntegerType::Unsigned); }
  Type f16() { return b.getF16Type(); }
  Type bf16() { return b.getBF16Type(); }
  Type f32() { return b.getF32Type(); }
  Type f64() { return b.getF64Type(); }
  Type f8E5M2() { return Float8E5M2Type::get(&context); }
  Type f8E4M3FN() { return Float8E4M3FNType::get(&context); }
  VectorType vec(int64_t count, Type element) { return VectorType::get({count}, element); }
  VectorType vec(tarn::ArrayRef<int64_t> shape, Type element) { return VectorType::get(shape, element); }
  PointerType ptr(Type pointee, StorageClass storage = StorageClass::Function) {
    return PointerType::get(pointee, storage);
  }
  Attribute unit() { return UnitAttr::get(&context); }
  Attribute int32(int64_t value) { return IntegerAttr::get(i(32), value); }

  // A diagnostic callback at an unknown location, as `getChecked` takes.
  auto errorAtUnknown() {
    return [this]() { return emitError(UnknownLoc::get(&context)); };
  }

  // The printed form of `type`.
  static std::string print(Type type) {
    std::string text;
    tarn::raw_string_ostream os(text);
    type.print(os);
    os.flush();
    return text;
  }

  VEXOContext context;
  Builder b{&context};
};

} // namespace vexo::spirv::test

#endif
