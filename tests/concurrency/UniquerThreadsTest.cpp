// Threads making the same attributes and types at once in one context: each
// key must still give one storage, whichever thread made it first, while the
// tables grow under them and a parser reserves room in them (under the
// thread sanitizer, as CI builds this test, without a data race).
#include "spirv/SPIRVDialect.h"

#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/DialectRegistry.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/VEXOContext.h"
#include "vexo/Parser/Parser.h"

#include "tarn/APInt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace vexo;

namespace {

// What one thread made for key `i`, in the order of the keys.
struct Made {
  std::vector<const void *> integers, wideIntegers, locations, strings, types;
};

constexpr unsigned kThreads = 8;
constexpr int kKeys = 3000;

// Makes every kind of storage for keys 0 .. kKeys-1, thread `t` starting at
// its own offset so that the threads race to make different keys first.
Made makeAll(VEXOContext &context, unsigned t) {
  Made made;
  for (std::vector<const void *> *list :
       {&made.integers, &made.wideIntegers, &made.locations, &made.strings, &made.types})
    list->resize(kKeys);
  IntegerType i32 = IntegerType::get(&context, 32), i128 = IntegerType::get(&context, 128);
  for (int n = 0; n < kKeys; ++n) {
    int i = (n + int(t) * kKeys / int(kThreads)) % kKeys;
    made.integers[i] = IntegerAttr::get(i32, int64_t(i) - kKeys / 2).getAsOpaquePointer();
    made.wideIntegers[i] = IntegerAttr::get(i128, tarn::APInt(128, uint64_t(i)).shl(70)).getAsOpaquePointer();
    made.locations[i] = FileLineColLoc::get(&context, i % 2 ? "a.vexo" : "b.vexo", unsigned(i), 3).getAsOpaquePointer();
    made.strings[i] = StringAttr::get(&context, "name" + std::to_string(i)).getAsOpaquePointer();
    made.types[i] = IntegerType::get(&context, unsigned(i % 500) + 1, i % 1000 < 500 ? IntegerType::Signless
                                                                                     : IntegerType::Signed)
                        .getAsOpaquePointer();
  }
  return made;
}

// A function of constants that share their values with the threads' integer
// attributes; parsing it reserves room in the tables.
std::string constantsModule() {
  std::string text = "spirv.module Logical GLSL450 {\n  spirv.func @f() -> () \"None\" {\n";
  for (int i = 0; i < 500; ++i)
    text += "    %c" + std::to_string(i) + " = spirv.Constant " + std::to_string(i - kKeys / 2) + " : i32\n";
  text += "    spirv.Return\n  }\n}\n";
  return text;
}

TEST(UniquerThreadsTest, EqualKeysGiveOneStorageAcrossThreads) {
  DialectRegistry registry;
  registry.insert<BuiltinDialect, spirv::SPIRVDialect>();
  VEXOContext context(registry);
  for (tarn::StringRef name : registry.getDialectNames())
    context.getOrLoadDialect(name);

  std::vector<Made> made(kThreads);
  std::vector<std::thread> threads;
  std::atomic<unsigned> parseFailures{0};
  std::vector<std::vector<const void *>> parsedValues(kThreads);
  for (unsigned t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Every other thread parses once before and after making its
      // attributes, so reserving and growing overlap the others' lookups.
      std::string text = constantsModule();
      for (int round = 0; round < (t % 2 ? 2 : 0); ++round) {
        Block block;
        if (tarn::failed(parseSourceString(text, &block, ParserConfig(&context), "c.vexo")))
          ++parseFailures;
        if (round == 0)
          made[t] = makeAll(context, t);
        for (Operation &module : block)
          module.walk([&](Operation *op) {
            if (Attribute value = op->getAttr("value"))
              parsedValues[t].push_back(value.getAsOpaquePointer());
          });
      }
      if (t % 2 == 0)
        made[t] = makeAll(context, t);
    });
  for (std::thread &thread : threads)
    thread.join();
  ASSERT_EQ(parseFailures.load(), 0u);

  for (unsigned t = 1; t < kThreads; ++t) {
    EXPECT_EQ(made[t].integers, made[0].integers) << "thread " << t;
    EXPECT_EQ(made[t].wideIntegers, made[0].wideIntegers) << "thread " << t;
    EXPECT_EQ(made[t].locations, made[0].locations) << "thread " << t;
    EXPECT_EQ(made[t].strings, made[0].strings) << "thread " << t;
    EXPECT_EQ(made[t].types, made[0].types) << "thread " << t;
  }
  // Each storage holds its own key, and distinct keys differ.
  IntegerType i32 = IntegerType::get(&context, 32);
  for (int i = 0; i < kKeys; ++i) {
    auto integer = IntegerAttr(static_cast<const AttributeStorage *>(made[0].integers[i]));
    ASSERT_EQ(integer.getType(), Type(i32));
    ASSERT_EQ(integer.getInt(), int64_t(i) - kKeys / 2);
    auto location = tarn::cast<FileLineColLoc>(Attribute(static_cast<const AttributeStorage *>(made[0].locations[i])));
    ASSERT_EQ(location.getLine(), unsigned(i));
    ASSERT_EQ(location.getFilename().getValue(), i % 2 ? "a.vexo" : "b.vexo");
    auto string = tarn::cast<StringAttr>(Attribute(static_cast<const AttributeStorage *>(made[0].strings[i])));
    ASSERT_EQ(string.getValue(), "name" + std::to_string(i));
    if (i > 0) {
      ASSERT_NE(made[0].integers[i], made[0].integers[i - 1]);
      ASSERT_NE(made[0].wideIntegers[i], made[0].wideIntegers[i - 1]);
    }
  }
  // The parsed constants are the attributes the threads made for the same
  // values, two parses per odd thread.
  for (unsigned t = 1; t < kThreads; t += 2) {
    ASSERT_EQ(parsedValues[t].size(), 1000u);
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(parsedValues[t][size_t(i)], made[0].integers[size_t(i % 500)]) << "thread " << t << ", " << i;
  }
}

} // namespace
