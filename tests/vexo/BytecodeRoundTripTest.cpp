// Whole IR through bytecode and back, at both versions: every builtin type,
// attribute and location kind, properties through op hooks and through
// their dictionary form, regions, blocks, successors and values used ahead
// of their definition; and the refusals of the reader and the writer.
#include "BytecodeTestUtils.h"

#include "../../vexo/lib/Bytecode/BuiltinBytecode.h"
#include "../../vexo/lib/Bytecode/BytecodeEncoding.h"

#include "vexo/IR/BuiltinTypes.h"
#include "vexo/Parser/Parser.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::bctest;
using namespace tarn;

namespace {

// Builds unregistered and test-dialect ops into blocks.
class IRBuilder {
public:
  explicit IRBuilder(VEXOContext *context) : context(context), b(context) {}

  Operation *op(Block *block, StringRef name, TypeRange results = {}, ValueRange operands = {},
                ArrayRef<NamedAttribute> attrs = {}, ArrayRef<Block *> successors = {}, unsigned numRegions = 0,
                Location loc = Location()) {
    OperationState state(loc ? loc : Location(UnknownLoc::get(context)), name);
    state.addTypes(results);
    state.addOperands(operands);
    state.addAttributes(attrs);
    state.addSuccessors(successors);
    for (unsigned i = 0; i < numRegions; ++i)
      state.addRegion();
    Operation *created = Operation::create(state);
    if (block)
      block->push_back(created);
    return created;
  }

  Block *block(Region &region, TypeRange argTypes = {}, ArrayRef<Location> argLocs = {}) {
    auto *created = new Block();
    region.push_back(created);
    for (size_t i = 0; i < argTypes.size(); ++i)
      created->addArgument(argTypes[i], i < argLocs.size() ? argLocs[i] : Location(UnknownLoc::get(context)));
    return created;
  }

  NamedAttribute named(StringRef name, Attribute value) { return b.getNamedAttr(name, value); }

  VEXOContext *context;
  Builder b;
};

// One discardable attribute of every builtin kind.
std::vector<NamedAttribute> everyAttributeKind(IRBuilder &ir) {
  VEXOContext *ctx = ir.context;
  Builder &b = ir.b;
  Type i32 = b.getI32Type(), f32 = b.getF32Type();
  std::vector<Type> types = {
      b.getI1Type(), IntegerType::get(ctx, 7, IntegerType::Signed), IntegerType::get(ctx, 64, IntegerType::Unsigned),
      IntegerType::get(ctx, 300), b.getIndexType(), b.getNoneType(), TokenType::get(ctx), Float16Type::get(ctx),
      BFloat16Type::get(ctx), f32, Float64Type::get(ctx), Float80Type::get(ctx), Float128Type::get(ctx),
      FloatTF32Type::get(ctx), Float8E4M3FNType::get(ctx), Float8E5M2Type::get(ctx), Float8E4M3Type::get(ctx),
      VectorType::get({4, 2}, f32, {true, false}), VectorType::get({}, i32), VectorType::get({3}, b.getIndexType()),
      RankedTensorType::get({ShapedType::kDynamic, 4}, i32), RankedTensorType::get({2}, f32, b.getStringAttr("enc")),
      UnrankedTensorType::get(f32), b.getFunctionType({i32, f32}, {f32}), b.getFunctionType({}, {}),
      b.getGraphType({i32}, {i32, i32})};
  std::vector<Attribute> typeAttrs;
  for (Type type : types)
    typeAttrs.push_back(b.getTypeAttr(type));

  APInt wide(128, ArrayRef<uint64_t>({0x0123456789abcdefULL, 0xfedcba9876543210ULL}));
  std::vector<NamedAttribute> attrs = {
      ir.named("a_bool", b.getBoolAttr(true)),
      ir.named("a_i8", b.getI8IntegerAttr(-1)),
      ir.named("a_i64", b.getI64IntegerAttr(INT64_MIN)),
      ir.named("a_i128", b.getIntegerAttr(IntegerType::get(ctx, 128), wide)),
      ir.named("a_index", b.getIndexAttr(-7)),
      ir.named("a_ui32", b.getUI32IntegerAttr(4000000000u)),
      ir.named("a_f16", b.getF16FloatAttr(1.5f)),
      ir.named("a_f32_nan", b.getFloatAttr(f32, APFloat(APFloat::IEEEsingle(), APInt(32, 0x7fc00001)))),
      ir.named("a_f64", b.getF64FloatAttr(-0.0)),
      ir.named("a_f80", b.getFloatAttr(Float80Type::get(ctx), 3.25)),
      ir.named("a_string", b.getStringAttr("quote\" backslash\\ newline\n nul\0?")),
      ir.named("a_typed_string", StringAttr::get("typed", i32)),
      ir.named("an_array", b.getArrayAttr({b.getI32IntegerAttr(1), b.getArrayAttr({}), b.getUnitAttr()})),
      ir.named("a_dict", b.getDictionaryAttr({ir.named("z", b.getUnitAttr()), ir.named("y", b.getI32IntegerAttr(2))})),
      ir.named("a_unit", b.getUnitAttr()),
      ir.named("a_symbol", SymbolRefAttr::get(ctx, "outer", {FlatSymbolRefAttr::get(ctx, "inner"),
                                                             FlatSymbolRefAttr::get(ctx, "leaf")})),
      ir.named("a_flat_symbol", b.getSymbolRefAttr("quoted name")),
      ir.named("types", b.getArrayAttr(typeAttrs)),
      ir.named("dense_i32", b.getDenseI32ArrayAttr({1, -2, 3})),
      ir.named("dense_i64", b.getDenseI64ArrayAttr({})),
      ir.named("dense_bool", b.getDenseBoolArrayAttr({true, false, true})),
      ir.named("dense_f64", DenseF64ArrayAttr::get(ctx, {0.5, -2.0})),
      ir.named("dense_i8", DenseI8ArrayAttr::get(ctx, {-128, 127})),
      ir.named("dense_i16", DenseI16ArrayAttr::get(ctx, {-300})),
      ir.named("dense_f32", DenseF32ArrayAttr::get(ctx, {1.25f})),
      ir.named("file_loc_attr", Attribute(FileLineColLoc::get(ctx, "other.vexo", 7, 9))),
      // Kinds stored as their text.
      ir.named("dense_ints", DenseElementsAttr::get(VectorType::get({2, 2}, i32), ArrayRef<int32_t>({1, -2, 3, 4}))),
      ir.named("dense_splat", DenseElementsAttr::get(RankedTensorType::get({3}, f32), b.getF32FloatAttr(2.5f))),
      ir.named("dense_bools", DenseElementsAttr::get(VectorType::get({2}, b.getI1Type()), ArrayRef<bool>({true, false}))),
      ir.named("dense_strings", DenseStringElementsAttr::get(RankedTensorType::get({2}, b.getNoneType()),
                                                             ArrayRef<StringRef>({"a", "b\"c"}))),
  };
  return attrs;
}

// A module exercising everything the bytecode must keep.
ModuleOp buildSample(VEXOContext *context) {
  IRBuilder ir(context);
  Builder &b = ir.b;
  Type i32 = b.getI32Type(), f32 = b.getF32Type(), i64 = b.getI64Type();
  Location fileLoc = FileLineColLoc::get(context, "sample.vexo", 3, 14);
  Location fused = FusedLoc::get(context, {fileLoc, FileLineColLoc::get(context, "other.vexo", 1, 1)},
                                 b.getStringAttr("metadata"));

  ModuleOp module = ModuleOp::create(fileLoc, "sample");
  Operation *func = ir.op(module.getBody(), "test.func", {}, {}, {ir.named("sym_name", b.getStringAttr("f"))}, {}, 1,
                          fused);
  Region &body = func->getRegion(0);
  Block *entry = ir.block(body, {i32, f32}, {fileLoc, UnknownLoc::get(context)});
  Block *second = ir.block(body);
  Block *exit = ir.block(body, {i64}, {fused});

  // A use of a value that is defined in a later block.
  Operation *defined = ir.op(nullptr, "test.def", {i64}, {}, everyAttributeKind(ir), {}, 0, fileLoc);
  Operation *early = ir.op(entry, "test.use_ahead", {i32}, {defined->getResult(0)});
  ir.op(entry, "test.cond_br", {}, {entry->getArgument(0)}, {}, {second, exit});
  second->push_back(defined);

  // Properties through op hooks, with a nested region using outer values.
  Operation *props = ir.op(second, PropsOp::getOperationName(), {i32, f32},
                           {entry->getArgument(0), early->getResult(0), defined->getResult(0)}, {}, {}, 1);
  auto &p = props->getProperties<PropsOp::Properties>();
  p.value = b.getArrayAttr({b.getI32IntegerAttr(1)});
  p.count = b.getI64IntegerAttr(3);
  p.operandSegmentSizes = {2, 1};
  Block *nested = ir.block(props->getRegion(0), {f32});
  ir.op(nested, "test.yield", {}, {nested->getArgument(0), entry->getArgument(1)});

  Operation *bare = ir.op(second, PropsOp::getOperationName());
  bare->getProperties<PropsOp::Properties>().value = b.getUnitAttr();

  // Properties through their dictionary form.
  Operation *dictProps = ir.op(second, DictPropsOp::getOperationName(), {i32}, {defined->getResult(0)});
  dictProps->getProperties<DictPropsOp::Properties>().value = b.getStringAttr("kept");

  // A graph-like use of an op's own result, and an empty region.
  Operation *self = ir.op(second, "test.self", {i32}, {}, {}, {}, 1);
  self->insertOperands(0, ValueRange(self->getResult(0)));
  ir.op(second, "test.br", {}, {props->getResult(0)}, {}, {exit});
  ir.op(exit, "test.return", {}, {exit->getArgument(0)});
  return module;
}

class BytecodeRoundTripTest : public testing::TestWithParam<int64_t> {};

// Reads `bytes` into a fresh context, as another process would: the one op
// read must describe as `expected`, with no diagnostic, and writing it at
// `version` must give the same bytes.
void expectReadsBackAs(const std::string &bytes, const std::string &expected, int64_t version) {
  BytecodeTestContext readCtx;
  Block block;
  ASSERT_TRUE(succeeded(readBytecodeFile(bytes, &block, ParserConfig(readCtx.get()))))
      << testing::PrintToString(readCtx.diagnostics.getMessages());
  ASSERT_EQ(block.getOperations().size(), 1u);
  EXPECT_EQ(describeIR(&block.front()), expected);
  EXPECT_TRUE(readCtx.diagnostics.getMessages().empty());
  FailureOr<std::string> again = writeToString(&block.front(), version);
  ASSERT_TRUE(succeeded(again));
  EXPECT_EQ(*again, bytes);
}

// Writes `root` at `version`, frees it, and expects the file to read back
// as `root` described before; the bytes, empty when writing failed.
std::string writeFreeAndReadBack(Operation *root, int64_t version) {
  std::string expected = describeIR(root);
  FailureOr<std::string> bytes = writeToString(root, version);
  root->destroy();
  EXPECT_TRUE(succeeded(bytes));
  if (failed(bytes))
    return {};
  expectReadsBackAs(*bytes, expected, version);
  return *bytes;
}

TEST_P(BytecodeRoundTripTest, EverythingReadsBackUnchanged) {
  BytecodeTestContext writeCtx;
  ModuleOp module = buildSample(writeCtx.get());
  std::string expected = describeIR(module);
  FailureOr<std::string> bytes = writeToString(module, GetParam());
  module->destroy();
  ASSERT_TRUE(succeeded(bytes)) << testing::PrintToString(writeCtx.diagnostics.getMessages());
  expectReadsBackAs(*bytes, expected, GetParam());
}

TEST_P(BytecodeRoundTripTest, SegmentSizesAndOptionalPropertiesReadBack) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
  Block *rootBody = ir.block(root->getRegion(0));
  Operation *full = ir.op(rootBody, PropsOp::getOperationName());
  full->getProperties<PropsOp::Properties>() = {ir.b.getI64IntegerAttr(9), {0, 5}, ir.b.getUnitAttr()};
  Operation *sparse = ir.op(rootBody, PropsOp::getOperationName());
  sparse->getProperties<PropsOp::Properties>() = {IntegerAttr(), {0, 0}, ir.b.getStringAttr("v")};

  FailureOr<std::string> bytes = writeToString(root, GetParam());
  ASSERT_TRUE(succeeded(bytes));
  Block block;
  ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
  Block &body = block.front().getRegion(0).front();
  ASSERT_EQ(body.getOperations().size(), 2u);
  EXPECT_TRUE(body.front().getProperties<PropsOp::Properties>() == full->getProperties<PropsOp::Properties>());
  EXPECT_TRUE(body.back().getProperties<PropsOp::Properties>() == sparse->getProperties<PropsOp::Properties>());
  root->destroy();
}

// Locations and integers, nearly every entry of a large file, have a
// decoder of their own for fields of up to three bytes; longer fields,
// wider integers and the 200 file names (indices of two bytes) must read
// back the same through either path.
TEST_P(BytecodeRoundTripTest, LocationsAndIntegersReadBackAtEveryFieldLength) {
  BytecodeTestContext writeCtx;
  VEXOContext *ctx = writeCtx.get();
  IRBuilder ir(ctx);
  Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
  Block *body = ir.block(root->getRegion(0));
  const uint64_t fieldLimits[] = {0, 1, 127, 128, 16383, 16384, (1u << 21) - 1, 1u << 21, (1u << 28) + 3, UINT32_MAX};
  const int64_t values[] = {0, -1, 63, -64, 64, 8191, -8192, 8192, (1 << 20) - 1, -(1 << 20), 1 << 20,
                            INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
  unsigned fileNumber = 0;
  for (uint64_t line : fieldLimits) {
    for (uint64_t column : fieldLimits) {
      Location loc = FileLineColLoc::get(ctx, "file" + std::to_string(fileNumber++ % 200) + ".vexo", unsigned(line),
                                         unsigned(column));
      ir.op(body, "test.located", {}, {}, {}, {}, 0, loc);
    }
  }
  for (unsigned width : {1u, 8u, 21u, 32u, 64u, 65u, 128u}) {
    std::vector<NamedAttribute> attrs;
    for (int64_t value : values)
      attrs.push_back(ir.named("v" + std::to_string(attrs.size()),
                               IntegerAttr::get(IntegerType::get(ctx, width), APInt(width, uint64_t(value), true))));
    ir.op(body, "test.integers", {}, {}, attrs);
  }
  writeFreeAndReadBack(root, GetParam());
}

// The writer finds the number of an op's results by the op's place in its
// block while the block's numbering of its ops counts them from zero, and
// by the op otherwise: a block whose numbering was undone (an op moved
// before another) and one with gaps in it (ops erased at its front and in
// its middle) must read back wired as they were, with uses ahead, across
// blocks, from a nested region and of the root's own result.
TEST_P(BytecodeRoundTripTest, ValuesReadBackWhateverTheOrderOfTheirBlock) {
  BytecodeTestContext writeCtx;
  IRBuilder ir(writeCtx.get());
  Type i32 = ir.b.getI32Type();
  Operation *root = ir.op(nullptr, "test.root", {i32}, {}, {}, {}, 1);
  Region &region = root->getRegion(0);

  Block *appended = ir.block(region, {i32});
  Operation *pair = ir.op(appended, "test.pair", {i32, i32}, {appended->getArgument(0)});

  Block *moved = ir.block(region, {i32, i32});
  Operation *last = ir.op(moved, "test.last", {i32}, {pair->getResult(1), moved->getArgument(1)});
  Operation *first = ir.op(moved, "test.first", {i32, i32}, {pair->getResult(0)});
  first->moveBefore(last);

  Block *erased = ir.block(region);
  Operation *gone = ir.op(erased, "test.gone", {i32});
  Operation *kept = ir.op(erased, "test.kept", {i32}, {last->getResult(0), first->getResult(1)});
  Operation *goneToo = ir.op(erased, "test.gone", {i32, i32});
  Operation *nesting = ir.op(erased, "test.nesting", {i32, i32}, {kept->getResult(0)}, {}, {}, 1);
  Block *inner = ir.block(nesting->getRegion(0), {i32});
  ir.op(inner, "test.inner", {i32}, {inner->getArgument(0), nesting->getResult(1), pair->getResult(1)});
  gone->erase();
  goneToo->erase();
  ir.op(erased, "test.after", {}, {nesting->getResult(0), kept->getResult(0)});

  ir.op(appended, "test.ahead", {}, {nesting->getResult(1), last->getResult(0), root->getResult(0)});

  ASSERT_FALSE(moved->isOpOrderValid());
  ASSERT_TRUE(erased->isOpOrderValid());
  ASSERT_NE(kept->getOrderIndex(), 0u);
  std::string expected = describeIR(root);
  FailureOr<std::string> bytes = writeToString(root, GetParam());
  root->destroy();
  ASSERT_TRUE(succeeded(bytes)) << testing::PrintToString(writeCtx.diagnostics.getMessages());
  expectReadsBackAs(*bytes, expected, GetParam());
}

// The first use ahead of a definition has the whole IR numbered at once;
// the uses after it, in the same block, in blocks entered after it and in
// the blocks around it, are found in that numbering and must read back
// wired as they were.
TEST_P(BytecodeRoundTripTest, UsesAfterAUseAheadReadBackWired) {
  BytecodeTestContext writeCtx;
  IRBuilder ir(writeCtx.get());
  Type i32 = ir.b.getI32Type();
  Operation *root = ir.op(nullptr, "test.root", {i32}, {}, {}, {}, 1);
  Block *outer = ir.block(root->getRegion(0), {i32});
  Operation *before = ir.op(outer, "test.before", {i32}, {outer->getArgument(0)});
  Operation *holder = ir.op(outer, "test.holder", {i32}, {before->getResult(0)}, {}, {}, 1);
  Block *body = ir.block(holder->getRegion(0), {i32});
  Operation *first = ir.op(body, "test.first", {i32}, {body->getArgument(0)});
  Operation *aheadUser = ir.op(body, "test.ahead", {i32}, {});
  Operation *defined = ir.op(body, "test.defined", {i32, i32}, {first->getResult(0)});
  aheadUser->insertOperands(0, defined->getResult(1));
  Operation *same = ir.op(body, "test.same", {i32}, {aheadUser->getResult(0), first->getResult(0), defined->getResult(0)},
                          {}, {}, 1);
  Block *inner = ir.block(same->getRegion(0), {i32});
  ir.op(inner, "test.inner", {}, {inner->getArgument(0), same->getResult(0), before->getResult(0)});
  ir.op(body, "test.after", {}, {same->getResult(0), outer->getArgument(0), holder->getResult(0)});
  Block *next = ir.block(holder->getRegion(0), {i32});
  Operation *nextOp = ir.op(next, "test.next", {i32}, {next->getArgument(0), defined->getResult(1)});
  ir.op(next, "test.next", {}, {nextOp->getResult(0), body->getArgument(0)});
  ir.op(outer, "test.end", {}, {holder->getResult(0), before->getResult(0), root->getResult(0)});

  std::string expected = describeIR(root);
  FailureOr<std::string> bytes = writeToString(root, GetParam());
  root->destroy();
  ASSERT_TRUE(succeeded(bytes)) << testing::PrintToString(writeCtx.diagnostics.getMessages());
  expectReadsBackAs(*bytes, expected, GetParam());
}

// The payload of each type, attribute and location of a file, in order.
std::vector<std::vector<uint8_t>> readEntries(const std::string &bytes) {
  bytecode::EncodingReader reader(ArrayRef<uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
  ArrayRef<uint8_t> skipped;
  uint64_t version = 0, length = 0, count = 0;
  uint8_t id = 0;
  EXPECT_TRUE(reader.readBytes(sizeof(bytecode::kMagic), skipped) && reader.readVarInt(version));
  for (int section = 0; section < 2; ++section)
    EXPECT_TRUE(reader.readByte(id) && reader.readVarInt(length) && reader.readBytes(length, skipped));
  EXPECT_TRUE(reader.readByte(id) && reader.readVarInt(length) && reader.readVarInt(count));
  std::vector<std::vector<uint8_t>> entries;
  EXPECT_EQ(id, uint8_t(bytecode::SectionID::Entries));
  for (uint64_t i = 0; i < count; ++i) {
    ArrayRef<uint8_t> payload;
    EXPECT_TRUE(reader.readVarInt(length) && reader.readBytes(length, payload));
    entries.emplace_back(payload.begin(), payload.end());
  }
  return entries;
}

// The count of types, attributes and locations a file holds.
uint64_t countEntries(const std::string &bytes) { return readEntries(bytes).size(); }

// Each file location is one entry, however often and in whatever order the
// ops use it: again right after itself, after later ones of its file, after
// one of another file; and locations that come before or between those
// already written are new all the same.
TEST_P(BytecodeRoundTripTest, EachFileLocationIsWrittenOnce) {
  BytecodeTestContext writeCtx;
  VEXOContext *ctx = writeCtx.get();
  IRBuilder ir(ctx);
  auto at = [&](const char *file, unsigned line, unsigned column) -> Location {
    return FileLineColLoc::get(ctx, file, line, column);
  };
  std::vector<Location> uses = {at("a", 5, 1), at("a", 5, 1), at("a", 3, 9), at("b", 1, 1), at("a", 5, 1),
                                at("a", 6, 2), at("a", 3, 9), at("b", 1, 1), at("a", 4, 4), at("a", 6, 2),
                                at("a", 4, 4), at("a", 5, 2)};
  std::vector<Location> distinct = {at("a", 5, 1), at("a", 3, 9), at("b", 1, 1), at("a", 6, 2), at("a", 4, 4),
                                    at("a", 5, 2)};
  auto write = [&](ArrayRef<Location> locations) {
    Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
    Block *body = ir.block(root->getRegion(0));
    for (Location loc : locations)
      ir.op(body, "test.located", {}, {}, {}, {}, 0, loc);
    return countEntries(writeFreeAndReadBack(root, GetParam()));
  };
  EXPECT_EQ(write(uses), write(distinct));
  // The root's location and the six.
  EXPECT_EQ(write(distinct), 7u);
}

// Each integer is one entry, however often and in whatever order the ops
// use it: one-word integers made long before the IR and in another order
// than their uses, among many the IR does not use, and integers wider than
// a word beside them.
TEST_P(BytecodeRoundTripTest, EachIntegerIsWrittenOnce) {
  BytecodeTestContext writeCtx;
  VEXOContext *ctx = writeCtx.get();
  IRBuilder ir(ctx);
  Type i32 = ir.b.getI32Type(), i128 = IntegerType::get(ctx, 128);
  // Made first, backwards, with unused integers between them, so that
  // their order of making is neither the order of their uses nor dense.
  std::vector<Attribute> made;
  for (int64_t value = 9000; value >= 0; --value) {
    IntegerAttr integer = IntegerAttr::get(i32, value);
    if (value % 1000 == 0)
      made.push_back(integer);
  }
  Attribute wide = IntegerAttr::get(i128, APInt(128, 1).shl(100));
  Attribute wider = IntegerAttr::get(i128, APInt(128, 3).shl(90));
  std::vector<Attribute> uses = {made[9], made[0], wide, made[9], made[4], wider, wide, made[0], made[4], wider};
  std::vector<Attribute> distinct = {made[9], made[0], wide, made[4], wider};
  auto write = [&](ArrayRef<Attribute> integers) {
    Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
    Block *body = ir.block(root->getRegion(0));
    for (Attribute integer : integers)
      ir.op(body, "test.valued", {}, {}, {ir.named("value", integer)});
    return countEntries(writeFreeAndReadBack(root, GetParam()));
  };
  size_t distinctEntries = write(distinct);
  EXPECT_EQ(write(uses), distinctEntries);
  // The location, the two types, and per op its dictionary: one integer
  // more is one dictionary and one integer more.
  distinct.push_back(made[7]);
  EXPECT_EQ(write(distinct), distinctEntries + 2);
}

template <typename HandleT> std::string printed(HandleT handle) {
  std::string text;
  raw_string_ostream os(text);
  handle.print(os);
  os.flush();
  return text;
}

// Encodes a builtin type or integer through the dialect-facing writer, as
// any builtin entry is written, with the entry numbers of the types it
// refers to given.
class ReferenceEntryWriter final : public DialectBytecodeWriter {
public:
  ReferenceEntryWriter(int64_t version, std::function<uint64_t(Type)> getTypeIndex)
      : version(version), getTypeIndex(std::move(getTypeIndex)) {}

  int64_t getBytecodeVersion() const override { return version; }
  void writeAttribute(Attribute) override { ADD_FAILURE() << "unexpected attribute"; }
  void writeOptionalAttribute(Attribute) override { ADD_FAILURE() << "unexpected attribute"; }
  void writeType(Type type) override { out.emitVarInt(getTypeIndex(type)); }
  void writeVarInt(uint64_t value) override { out.emitVarInt(value); }
  void writeSignedVarInt(int64_t value) override { out.emitSignedVarInt(value); }
  void writeOwnedString(StringRef) override { ADD_FAILURE() << "unexpected string"; }
  void writeOwnedBlob(ArrayRef<char>) override { ADD_FAILURE() << "unexpected blob"; }

  std::vector<uint8_t> payload(bytecode::EntryKind kind) const {
    std::vector<uint8_t> bytes = {bytecode::makeEntryTag(kind, bytecode::EntryEncoding::Builtin)};
    bytes.insert(bytes.end(), out.data().begin(), out.data().end());
    return bytes;
  }

  bytecode::EncodingEmitter out;

private:
  int64_t version;
  std::function<uint64_t(Type)> getTypeIndex;
};

// One-word integers are written straight into the table of entries: their
// bytes must be those of the builtin encoding through the dialect-facing
// writer, at every width, signedness and sign, whether their type's entry
// was written before them (the result type of an earlier op) or is first
// met in the integer, and beside integers wider than a word.
TEST_P(BytecodeRoundTripTest, OneWordIntegersHaveTheBuiltinEncoding) {
  BytecodeTestContext writeCtx;
  VEXOContext *ctx = writeCtx.get();
  IRBuilder ir(ctx);
  Type i32 = ir.b.getI32Type();
  const Type types[] = {ir.b.getI1Type(),
                        IntegerType::get(ctx, 7, IntegerType::Signed),
                        ir.b.getI8Type(),
                        IntegerType::get(ctx, 16, IntegerType::Unsigned),
                        i32,
                        IntegerType::get(ctx, 33),
                        IntegerType::get(ctx, 64, IntegerType::Signed),
                        IntegerType::get(ctx, 64, IntegerType::Unsigned),
                        ir.b.getI64Type(),
                        ir.b.getIndexType(),
                        IntegerType::get(ctx, 65)};
  const int64_t values[] = {0, 1, -1, 63, -64, 64, -65, 8191, -8192, INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
  Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
  Block *body = ir.block(root->getRegion(0));
  // Only i32 is written before its integers.
  ir.op(body, "test.typed", {i32});
  std::vector<IntegerAttr> integers;
  for (Type type : types) {
    std::vector<NamedAttribute> attrs;
    for (int64_t value : values) {
      unsigned width = *bytecode::getIntegerStorageWidth(type);
      IntegerAttr integer = IntegerAttr::get(type, APInt(width, uint64_t(value), /*isSigned=*/true));
      if (std::find(integers.begin(), integers.end(), integer) == integers.end())
        integers.push_back(integer);
      attrs.push_back(ir.named("v" + std::to_string(attrs.size()), integer));
    }
    ir.op(body, "test.integers", {}, {}, attrs);
  }
  std::string bytes = writeFreeAndReadBack(root, GetParam());
  ASSERT_FALSE(bytes.empty());

  std::vector<std::vector<uint8_t>> entries = readEntries(bytes);
  auto find = [&](const std::vector<uint8_t> &payload) {
    return std::count(entries.begin(), entries.end(), payload) == 1
               ? uint64_t(std::find(entries.begin(), entries.end(), payload) - entries.begin())
               : UINT64_MAX;
  };
  auto getTypeIndex = [&](Type type) {
    ReferenceEntryWriter writer(GetParam(), [](Type) -> uint64_t { ADD_FAILURE() << "unexpected type"; return 0; });
    EXPECT_TRUE(bytecode::writeBuiltinType(type, writer));
    uint64_t index = find(writer.payload(bytecode::EntryKind::Type));
    EXPECT_NE(index, UINT64_MAX) << "no single entry of type " << printed(type);
    return index;
  };
  size_t integerEntries = 0;
  for (const std::vector<uint8_t> &payload : entries)
    integerEntries += payload.size() >= 2 && payload[0] == bytecode::makeEntryTag(bytecode::EntryKind::Attribute,
                                                                                   bytecode::EntryEncoding::Builtin) &&
                      payload[1] == uint8_t(bytecode::BuiltinAttrCode::Integer);
  EXPECT_EQ(integerEntries, integers.size());
  for (IntegerAttr integer : integers) {
    ReferenceEntryWriter writer(GetParam(), getTypeIndex);
    EXPECT_TRUE(bytecode::writeBuiltinAttribute(integer, writer));
    std::vector<uint8_t> payload = writer.payload(bytecode::EntryKind::Attribute);
    uint64_t index = find(payload);
    EXPECT_NE(index, UINT64_MAX) << "no single entry of " << printed(integer);
    // The integer refers only back, to its type.
    if (index != UINT64_MAX) {
      EXPECT_LT(getTypeIndex(integer.getType()), index) << printed(integer);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothVersions, BytecodeRoundTripTest, testing::Values(int64_t(5), int64_t(6)));

TEST(BytecodeVersionTest, TheVersionsDifferOnlyInTheSegmentForm) {
  BytecodeTestContext ctx;
  ModuleOp module = buildSample(ctx.get());
  FailureOr<std::string> v5 = writeToString(module, 5), v6 = writeToString(module, 6);
  ASSERT_TRUE(succeeded(v5) && succeeded(v6));
  EXPECT_NE(*v5, *v6);
  module->destroy();
}

TEST(BytecodeVersionTest, UnsupportedVersionsAreRefusedNamingBothVersions) {
  BytecodeTestContext ctx;
  ModuleOp module = ModuleOp::create(UnknownLoc::get(ctx.get()));
  for (int64_t version : {int64_t(4), int64_t(7)}) {
    ctx.diagnostics.clear();
    EXPECT_TRUE(failed(writeToString(module, version)));
    EXPECT_EQ(ctx.diagnostics.getMessages(),
              std::vector<std::string>{"cannot write bytecode version " + std::to_string(version) +
                                       ": this writer writes versions 5 to 6"});
  }

  FailureOr<std::string> bytes = writeToString(module, 6);
  ASSERT_TRUE(succeeded(bytes));
  module->destroy();
  for (char version : {'\x04', '\x07', '\x7f'}) {
    std::string patched = *bytes;
    patched[4] = version;
    ctx.diagnostics.clear();
    Block block;
    EXPECT_TRUE(failed(readBytecodeFile(patched, &block, ParserConfig(ctx.get()))));
    EXPECT_EQ(ctx.diagnostics.getMessages(),
              std::vector<std::string>{"bytecode version " + std::to_string(int(version)) +
                                       " is not supported: the current version is 6 (versions 5 to 6 can be read)"});
  }
}

TEST(BytecodeReaderTest, TextIsNotBytecode) {
  BytecodeTestContext ctx;
  EXPECT_FALSE(isBytecode("module {}"));
  EXPECT_FALSE(isBytecode("VXB"));
  EXPECT_TRUE(isBytecode(StringRef("VXBC\x06", 5)));
  Block block;
  EXPECT_TRUE(failed(readBytecodeFile("module {}", &block, ParserConfig(ctx.get()))));
  EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{"input is not a bytecode file (no magic number)"});
}

TEST(BytecodeReaderTest, OperationsAreAppendedToTheBlock) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Operation *root = ir.op(nullptr, "test.one");
  FailureOr<std::string> bytes = writeToString(root, 6);
  ASSERT_TRUE(succeeded(bytes));
  Block block;
  ir.op(&block, "test.existing");
  ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
  ASSERT_EQ(block.getOperations().size(), 2u);
  EXPECT_EQ(block.front().getName().getStringRef(), "test.existing");
  EXPECT_EQ(block.back().getName().getStringRef(), "test.one");
  root->destroy();
}

TEST(BytecodeReaderTest, UnregisteredOperationsNeedPermission) {
  BytecodeTestContext writeCtx;
  IRBuilder ir(writeCtx.get());
  Operation *root = ir.op(nullptr, "test.unknown");
  FailureOr<std::string> bytes = writeToString(root, 6);
  ASSERT_TRUE(succeeded(bytes));
  root->destroy();

  VEXOContext strict;
  CapturingDiagnosticHandler diagnostics(&strict);
  Block block;
  EXPECT_TRUE(failed(readBytecodeFile(*bytes, &block, ParserConfig(&strict))));
  std::vector<std::string> messages = diagnostics.getMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("operation 'test.unknown' is not registered in this context"), std::string::npos)
      << messages[0];
}

// The reader looks its locations and integers up with a hash computed a few
// entries ahead, and checks the integer type and the file name of a run of
// entries once: what it reads must be the context's own storage, the very
// attribute that FileLineColLoc::get and IntegerAttr::get give, whether the
// context held it before the read or not. Integer types that change from
// entry to entry (one bit, signed, unsigned, 64 bits) and file names that
// alternate and repeat take each of those checks both ways.
TEST(BytecodeReaderTest, LocationsAndIntegersAreTheContextsOwnStorage) {
  struct Key {
    unsigned width;
    IntegerType::SignednessSemantics signedness;
    int64_t value;
    const char *file;
    unsigned line, column;
  };
  const IntegerType::SignednessSemantics kinds[] = {IntegerType::Signless, IntegerType::Signed,
                                                    IntegerType::Unsigned};
  const unsigned widths[] = {1, 8, 16, 32, 64};
  std::vector<Key> keys;
  for (unsigned i = 0; i < 60; ++i) {
    // Runs of one type and of one file, of different lengths.
    unsigned width = widths[(i / 3) % 5];
    int64_t value = width == 1 ? int64_t(i & 1) : int64_t(i * 977) - 20000;
    keys.push_back({width, kinds[(i / 4) % 3], value, i % 7 < 4 ? "a.vexo" : "b.vexo", 1 + i * 300, i % 9});
  }
  auto integerOf = [](VEXOContext *ctx, const Key &key) {
    IntegerType type = IntegerType::get(ctx, key.width, key.signedness);
    return IntegerAttr::get(type, APInt(key.width, uint64_t(key.value), /*isSigned=*/true));
  };
  auto locationOf = [](VEXOContext *ctx, const Key &key) {
    return FileLineColLoc::get(ctx, key.file, key.line, key.column);
  };

  BytecodeTestContext writeCtx;
  IRBuilder ir(writeCtx.get());
  Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
  Block *body = ir.block(root->getRegion(0));
  for (const Key &key : keys)
    ir.op(body, "test.constant", {}, {}, {ir.named("value", integerOf(writeCtx.get(), key))}, {}, 0,
          locationOf(writeCtx.get(), key));
  FailureOr<std::string> bytes = writeToString(root, 6);
  root->destroy();
  ASSERT_TRUE(succeeded(bytes));

  BytecodeTestContext readCtx;
  VEXOContext *ctx = readCtx.get();
  // Every third key is in the reading context already.
  for (size_t i = 0; i < keys.size(); i += 3) {
    (void)integerOf(ctx, keys[i]);
    (void)locationOf(ctx, keys[i]);
  }
  Block block;
  ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx))))
      << testing::PrintToString(readCtx.diagnostics.getMessages());
  Block &readBody = block.front().getRegion(0).front();
  ASSERT_EQ(readBody.getOperations().size(), keys.size());
  size_t i = 0;
  for (Operation &op : readBody) {
    const Key &key = keys[i++];
    EXPECT_EQ(op.getAttr("value"), Attribute(integerOf(ctx, key))) << "op " << i - 1;
    EXPECT_EQ(op.getLoc(), Location(locationOf(ctx, key))) << "op " << i - 1;
  }
}

// A count that claims more items than the file could hold is refused
// before anything is allocated for it.
TEST(BytecodeReaderTest, ForgedCountsAreRefused) {
  BytecodeTestContext ctx;
  // The strings section claims 2^62 strings; the other sections are empty.
  const std::string file("VXBC\x06\x00\x09\x80\x80\x80\x80\x80\x80\x80\x80\x40\x01\x00\x02\x00\x03\x00", 22);
  Block block;
  EXPECT_TRUE(failed(readBytecodeFile(file, &block, ParserConfig(ctx.get()))));
  EXPECT_EQ(ctx.diagnostics.getMessages(),
            std::vector<std::string>{"malformed bytecode at offset 16: count or length larger than the data that remains"});
}

// One byte of a file changed, and the one diagnostic that reading it gives.
struct ByteDamage {
  const char *what;
  size_t field;
  uint8_t value;
  std::string message;
};
std::string malformedAt(size_t offset, const std::string &message) {
  return "malformed bytecode at offset " + std::to_string(offset) + ": " + message;
}
void expectEachReportedOnce(BytecodeTestContext &ctx, const std::string &bytes, ArrayRef<ByteDamage> damages) {
  for (const ByteDamage &d : damages) {
    SCOPED_TRACE(d.what);
    std::string damaged = bytes;
    damaged[d.field] = char(d.value);
    Block block;
    EXPECT_TRUE(failed(readBytecodeFile(damaged, &block, ParserConfig(ctx.get()))));
    EXPECT_TRUE(block.empty());
    EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{d.message});
    ctx.diagnostics.clear();
  }
}

// An op record goes the short way that nearly every op takes or, on
// anything it does not take, the general way, which reports what is wrong:
// a fault in any field of a record gives one diagnostic, at the field.
TEST(BytecodeReaderTest, AFaultInAnOpRecordIsReportedOnceAtItsField) {
  // A region op holding %0 = "t.a"() : () -> i32 and "t.b"(%0): the
  // file ends with their records, t.a (name, mask, location, result count,
  // type) and then t.b (name, mask, location, operand count, value), each
  // field a byte.
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Location loc = FileLineColLoc::get(ctx.get(), "f", 1, 2);
  Operation *top = ir.op(nullptr, "t.top", {}, {}, {}, {}, 1, loc);
  Block *body = ir.block(top->getRegion(0));
  Operation *a = ir.op(body, "t.a", {ir.b.getI32Type()}, {}, {}, {}, 0, loc);
  ir.op(body, "t.b", {}, {a->getResult(0)}, {}, {}, 0, loc);
  FailureOr<std::string> bytes = writeToString(top, kBytecodeCurrentVersion);
  top->destroy();
  ASSERT_TRUE(succeeded(bytes));
  const size_t end = bytes->size();
  const size_t aType = end - 6, bName = end - 5, bMask = end - 4, bLocation = end - 3, bCount = end - 2,
               bValue = end - 1;
  const auto typeEntry = uint8_t((*bytes)[aType]), locationEntry = uint8_t((*bytes)[bLocation]);
  ASSERT_EQ(uint8_t((*bytes)[bMask]), 4u) << "t.b holds operands only";
  ASSERT_EQ(uint8_t((*bytes)[bCount]), 1u);

  const ByteDamage damages[] = {
      {"an unknown flag", bMask, 0x80, malformedAt(bMask, "invalid operation flags 128")},
      {"properties in both forms", bMask, 4 | 32 | 64, malformedAt(bMask, "invalid operation flags 100")},
      {"an op name out of range", bName, 0x7f,
       malformedAt(bName, "operation name index 127 out of range (3 available)")},
      {"a location that is a type", bLocation, typeEntry,
       malformedAt(bLocation, "expected a location, but got: 'i32'")},
      {"a result type that is a location", aType, locationEntry,
       malformedAt(aType, "entry " + std::to_string(locationEntry) + " is not a type")},
      {"a value never declared", bValue, 1, malformedAt(bValue, "value index 1 out of range (1 available)")},
      {"more operands than bytes", bCount, 2,
       malformedAt(bValue, "count or length larger than the data that remains")},
  };
  expectEachReportedOnce(ctx, *bytes, damages);
}

// A record that claims more results or regions than an op can hold is
// refused at its count; at the limit it reads. Each file holds an op at
// the limit, whose count (three bytes) is then raised by one, and an op
// after it, so that the bytes remaining do not refuse the count first.
TEST(BytecodeReaderTest, MorePartsThanAnOpHoldsAreRefusedAtTheirCount) {
  struct Case {
    const char *what;
    std::function<Operation *(IRBuilder &, Block *)> build;
    std::string message;
  };
  const Case cases[] = {
      {"results",
       [](IRBuilder &ir, Block *body) {
         std::vector<Type> types(Operation::kMaxResults, ir.b.getI32Type());
         return ir.op(body, "t.a", TypeRange(ArrayRef<Type>(types)));
       },
       "operation 't.a' has more than 262143 results"},
      {"regions", [](IRBuilder &ir, Block *body) { return ir.op(body, "t.r", {}, {}, {}, {}, Operation::kMaxRegions); },
       "operation 't.r' has more than 262143 regions"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BytecodeTestContext ctx;
    IRBuilder ir(ctx.get());
    Operation *top = ir.op(nullptr, "t.top", {}, {}, {}, {}, 1);
    Block *body = ir.block(top->getRegion(0));
    Operation *atLimit = c.build(ir, body);
    ir.op(body, "t.after");
    const unsigned counted = atLimit->getNumResults() + atLimit->getNumRegions();
    FailureOr<std::string> bytes = writeToString(top, kBytecodeCurrentVersion);
    top->destroy();
    ASSERT_TRUE(succeeded(bytes));

    Block block;
    ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
    Operation &readTop = block.front();
    Operation &readOp = readTop.getRegion(0).front().front();
    EXPECT_EQ(readOp.getNumResults() + readOp.getNumRegions(), counted);
    readTop.erase();

    // 262143 and 262144 as varints.
    const std::string limit("\xff\xff\x0f", 3), overLimit("\x80\x80\x10", 3);
    // The last such run: the file's count of the values defined, 262143
    // when they are the op's results, comes before the ops.
    size_t count = bytes->rfind(limit);
    ASSERT_NE(count, std::string::npos);
    std::string forged = *bytes;
    forged.replace(count, 3, overLimit);
    Block refused;
    EXPECT_TRUE(failed(readBytecodeFile(forged, &refused, ParserConfig(ctx.get()))));
    EXPECT_TRUE(refused.empty());
    EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{malformedAt(count, c.message)});
  }
}

// Where the first byte of each entry of the types and attributes section
// stands in `file` (after its length) and how long it is.
std::vector<std::pair<size_t, size_t>> entriesOf(const std::string &file) {
  size_t pos = 5; // the magic number and the version
  auto readVarInt = [&] {
    size_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      auto byte = uint8_t(file[pos++]);
      value |= size_t(byte & 0x7f) << shift;
      if (!(byte & 0x80))
        return value;
    }
  };
  for (unsigned section = 0; section < 2; ++section) {
    ++pos;
    size_t length = readVarInt();
    pos += length;
  }
  EXPECT_EQ(file[pos], 2) << "the entries section";
  ++pos;
  (void)readVarInt(); // the section's length
  size_t count = readVarInt();
  std::vector<std::pair<size_t, size_t>> entries;
  for (size_t i = 0; i < count; ++i) {
    size_t size = readVarInt();
    entries.emplace_back(pos, size);
    pos += size;
  }
  return entries;
}

// Location and integer entries are decoded ahead, on the short way, or
// when anything is wrong with them by the general decoder, which reports
// it: a fault in a field of one gives one diagnostic.
TEST(BytecodeReaderTest, AFaultInALocationOrIntegerEntryIsReportedOnce) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Location loc = FileLineColLoc::get(ctx.get(), "f", 77, 99);
  Operation *op = ir.op(nullptr, "t.op", {}, {},
                        {ir.named("a", TypeAttr::get(ir.b.getF32Type())), ir.named("n", ir.b.getI32IntegerAttr(42))},
                        {}, 0, loc);
  FailureOr<std::string> bytes = writeToString(op, kBytecodeCurrentVersion);
  op->destroy();
  ASSERT_TRUE(succeeded(bytes));
  // The location is (tag, code, file, 77, 99), the integer (tag, code,
  // type, 84: 42 zig-zagged), f32 (tag, code).
  std::vector<std::pair<size_t, size_t>> entries = entriesOf(*bytes);
  auto find = [&](uint8_t tag, uint8_t code, size_t size, uint8_t last) {
    for (size_t i = 0; i < entries.size(); ++i) {
      const char *entry = bytes->data() + entries[i].first;
      if (entries[i].second == size && uint8_t(entry[0]) == tag && uint8_t(entry[1]) == code &&
          uint8_t(entry[size - 1]) == last)
        return i;
    }
    ADD_FAILURE() << "no entry of tag " << unsigned(tag) << " and code " << unsigned(code);
    return size_t(0);
  };
  const size_t location = find(2, 11, 5, 99), integer = find(2, 0, 4, 84), f32 = find(3, 18, 2, 18);
  // The integer's type may then be either.
  ASSERT_LT(location, integer);
  ASSERT_LT(f32, integer);
  // A fault in a field is reported at the field's byte, a fault of the
  // whole entry at its tag, and a field cut short at the entry's end.
  const size_t locationTag = entries[location].first, locationFile = locationTag + 2,
               locationColumn = locationTag + 4, locationEnd = locationTag + 5,
               integerType = entries[integer].first + 2;

  const std::string numStrings = std::to_string(uint8_t((*bytes)[5 + 2])); // the strings section's count
  const ByteDamage damages[] = {
      {"a file name out of range", locationFile, 0x7f,
       malformedAt(locationFile, "string index 127 out of range (" + numStrings + " available)")},
      {"a column cut short", locationColumn, 0x80 | 99, malformedAt(locationEnd, "unexpected end of data")},
      {"an unknown encoding", locationTag, 7 << 1,
       malformedAt(locationTag, "entry " + std::to_string(location) + " has an unknown encoding 7")},
      {"a type that is not before the integer", integerType, uint8_t(integer),
       malformedAt(integerType, "type index " + std::to_string(integer) + " out of range (" +
                                    std::to_string(integer) + " available)")},
      {"a type that is a location", integerType, uint8_t(location),
       malformedAt(integerType, "entry " + std::to_string(location) + " is not a type")},
      {"a type that is not an integer type", integerType, uint8_t(f32), "integer attribute of non-integer type 'f32'"},
  };
  expectEachReportedOnce(ctx, *bytes, damages);
}

// An entry of more than 127 bytes has a length of two bytes: the offsets of
// its faults still name the byte at fault.
TEST(BytecodeReaderTest, AFaultInALongEntryIsReportedAtItsByte) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  std::vector<Attribute> units(130, ir.b.getUnitAttr());
  Operation *op = ir.op(nullptr, "t.op", {}, {}, {ir.named("a", ir.b.getArrayAttr(units))});
  FailureOr<std::string> bytes = writeToString(op, kBytecodeCurrentVersion);
  op->destroy();
  ASSERT_TRUE(succeeded(bytes));
  // The array is (tag, code, 130 in two bytes, 130 indices of the unit).
  std::vector<std::pair<size_t, size_t>> entries = entriesOf(*bytes);
  size_t array = 0;
  while (array < entries.size() && entries[array].second != 134)
    ++array;
  ASSERT_LT(array, entries.size());
  const size_t arrayTag = entries[array].first, firstElement = arrayTag + 4;
  ASSERT_EQ(uint8_t((*bytes)[arrayTag - 2]), 0x80 | 134u) << "a length of two bytes";
  ASSERT_EQ(uint8_t((*bytes)[arrayTag + 1]), 4u) << "the code of an array";

  const ByteDamage damages[] = {
      {"an element out of range", firstElement, 0x7f,
       malformedAt(firstElement, "attribute index 127 out of range (" + std::to_string(array) + " available)")},
      {"an unknown encoding", arrayTag, 7 << 1,
       malformedAt(arrayTag, "entry " + std::to_string(array) + " has an unknown encoding 7")},
  };
  expectEachReportedOnce(ctx, *bytes, damages);
}

// An op's properties, read through an operation state (the general way)
// and in place (the short way, and the general way for an op with
// discardable attributes): a fault in a field is reported at its byte, a
// read past their end where they end, bytes left unread at the first of
// them, and a hook that fails without saying why at their length.
TEST(BytecodeReaderTest, AFaultInThePropertiesIsReportedAtItsByte) {
  using ReadFn = std::function<LogicalResult(DialectBytecodeReader &, HookOp::Properties &)>;
  auto readFields = [](unsigned numVarInts) -> ReadFn {
    return [numVarInts](DialectBytecodeReader &reader, HookOp::Properties &props) -> LogicalResult {
      if (failed(reader.readAttribute(props.payload)))
        return failure();
      for (unsigned i = 0; i < numVarInts; ++i) {
        uint64_t value;
        if (failed(reader.readVarInt(value)))
          return failure();
      }
      return success();
    };
  };
  struct Way {
    const char *what;
    StringRef opName;
    bool withAttrs;
  };
  const Way ways[] = {
      {"through an operation state", HookOp::getOperationName(), false},
      {"in place", InPlaceHookOp::getOperationName(), false},
      {"in place, the general way", InPlaceHookOp::getOperationName(), true},
  };
  for (const Way &way : ways) {
    SCOPED_TRACE(way.what);
    BytecodeTestContext ctx;
    IRBuilder ir(ctx.get());
    Operation *top = ir.op(nullptr, "t.top", {}, {}, {}, {}, 1);
    Block *body = ir.block(top->getRegion(0));
    std::vector<NamedAttribute> attrs;
    if (way.withAttrs)
      attrs.push_back(ir.named("a", ir.b.getUnitAttr()));
    ir.op(body, way.opName, {}, {}, attrs);
    // The properties: a unit attribute and the number 5, a byte each.
    HookOp::writeHook = [&](DialectBytecodeWriter &writer) {
      writer.writeAttribute(ir.b.getUnitAttr());
      writer.writeVarInt(5);
    };
    FailureOr<std::string> bytes = writeToString(top, kBytecodeCurrentVersion);
    HookOp::writeHook = nullptr;
    top->destroy();
    ASSERT_TRUE(succeeded(bytes));
    // The op's record ends the file, and its properties end the record.
    const size_t end = bytes->size(), length = end - 3, attribute = end - 2, number = end - 1;
    ASSERT_EQ(uint8_t((*bytes)[length]), 2u);
    ASSERT_EQ(uint8_t((*bytes)[number]), 5u);
    const std::string numEntries = std::to_string(entriesOf(*bytes).size());

    struct Case {
      const char *what;
      ReadFn read;
      std::optional<size_t> damaged; // set to 0x7f
      std::string message;
    };
    const Case cases[] = {
        {"an attribute out of range", readFields(1), attribute,
         malformedAt(attribute, "attribute index 127 out of range (" + numEntries + " available)")},
        {"a read past the end", readFields(2), std::nullopt, malformedAt(end, "unexpected end of data")},
        {"bytes left unread", readFields(0), std::nullopt,
         malformedAt(number, "unexpected bytes at the end of the properties of an operation")},
        {"a hook that fails silently", [](DialectBytecodeReader &, HookOp::Properties &) { return failure(); },
         std::nullopt, malformedAt(length, "cannot read the properties of '" + way.opName.str() + "'")},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      std::string file = *bytes;
      if (c.damaged)
        file[*c.damaged] = char(0x7f);
      HookOp::readHook = c.read;
      Block block;
      EXPECT_TRUE(failed(readBytecodeFile(file, &block, ParserConfig(ctx.get()))));
      HookOp::readHook = nullptr;
      EXPECT_TRUE(block.empty());
      EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{c.message});
      ctx.diagnostics.clear();
    }
    // Undamaged, the properties read back.
    HookOp::readHook = readFields(1);
    Block block;
    EXPECT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))))
        << testing::PrintToString(ctx.diagnostics.getMessages());
    HookOp::readHook = nullptr;
    ASSERT_FALSE(block.empty());
    Operation &read = block.front().getRegion(0).front().front();
    EXPECT_EQ(read.getName().getStringRef(), way.opName);
    EXPECT_EQ(read.getPropertiesAsAttribute(),
              ir.b.getDictionaryAttr({ir.named("payload", ir.b.getUnitAttr())}));
  }
}

// The writer numbers values and ops with 32 bits: a count that would no
// longer fit is refused (the write fails) instead of wrapping, which would
// number uses wrongly. More than that many values takes some 100 GiB, so the
// counting the writer does is tried at its limits here.
TEST(BytecodeWriterTest, NumberedCountsDoNotWrap) {
  struct Case {
    uint32_t total;
    uint64_t count;
    bool fits;
  };
  const Case cases[] = {
      {0, 0, true},
      {7, 5, true},
      {bytecode::kMaxNumbered - 1, 1, true},
      {bytecode::kMaxNumbered - 1, 2, false},
      {bytecode::kMaxNumbered, 0, true},
      {bytecode::kMaxNumbered, 1, false},
      {0, uint64_t(bytecode::kMaxNumbered), true},
      {0, uint64_t(1) << 32, false},
      {1, (uint64_t(1) << 32) + 1, false},
      {0, UINT64_MAX, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + " + " + std::to_string(c.count));
    uint32_t total = c.total;
    EXPECT_EQ(bytecode::addToNumbered(total, c.count), c.fits);
    EXPECT_EQ(uint64_t(total), c.fits ? c.total + c.count : c.total);
  }
}

TEST(BytecodeWriterTest, NestingIsLimited) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  auto nest = [&](unsigned depth) {
    Operation *root = ir.op(nullptr, "test.nest", {}, {}, {}, {}, 1);
    Operation *current = root;
    for (unsigned i = 1; i < depth; ++i)
      current = ir.op(ir.block(current->getRegion(0)), "test.nest", {}, {}, {}, {}, 1);
    return root;
  };
  Operation *deep = nest(1000);
  EXPECT_TRUE(failed(writeToString(deep, 6)));
  EXPECT_EQ(ctx.diagnostics.getMessages(),
            std::vector<std::string>{"regions nested deeper than 256 cannot be written to bytecode"});
  deep->destroy();

  Operation *allowed = nest(256);
  FailureOr<std::string> bytes = writeToString(allowed, 6);
  ASSERT_TRUE(succeeded(bytes));
  Block block;
  EXPECT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
  EXPECT_EQ(describeIR(&block.front()), describeIR(allowed));
  allowed->destroy();
}

// A use ahead of its definition has the whole IR numbered at once; when
// that numbering meets regions nested too deep, the write fails with the
// nesting message alone, whether the use comes before the deep regions or
// inside them, and not also with one for the operand it could not number.
TEST(BytecodeWriterTest, NestingIsLimitedWhenAUseComesAhead) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Type i32 = ir.b.getI32Type();
  for (bool useInside : {false, true}) {
    Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
    Block *body = ir.block(root->getRegion(0));
    Operation *user = ir.op(body, "test.user", {}, {});
    Operation *current = ir.op(body, "test.nest", {}, {}, {}, {}, 1);
    for (unsigned i = 1; i < 1000; ++i) {
      Block *nested = ir.block(current->getRegion(0));
      if (useInside && i == 10)
        user = ir.op(nested, "test.user", {}, {});
      current = ir.op(nested, "test.nest", {}, {}, {}, {}, 1);
    }
    Operation *later = ir.op(body, "test.later", {i32});
    user->insertOperands(0, later->getResult(0));
    ctx.diagnostics.clear();
    EXPECT_TRUE(failed(writeToString(root, 6))) << useInside;
    EXPECT_EQ(ctx.diagnostics.getMessages(),
              std::vector<std::string>{"regions nested deeper than 256 cannot be written to bytecode"})
        << useInside;
    root->destroy();
  }
}

} // namespace

namespace {
TEST(BytecodeWriterTest, ABlockWritesAllItsOperations) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Operation *container = ir.op(nullptr, "test.container", {}, {}, {}, {}, 1);
  Block *body = ir.block(container->getRegion(0));
  Operation *first = ir.op(body, "test.first", {ir.b.getI32Type()});
  ir.op(body, "test.second", {}, {first->getResult(0)});

  std::string bytes;
  raw_string_ostream os(bytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(body, os)));
  os.flush();
  Block block;
  ASSERT_TRUE(succeeded(readBytecodeFile(bytes, &block, ParserConfig(ctx.get()))));
  ASSERT_EQ(block.getOperations().size(), 2u);
  EXPECT_EQ(block.back().getOperand(0), block.front().getResult(0));
  EXPECT_EQ(describeIR(&block.front()) + describeIR(&block.back()), describeIR(first) + describeIR(&body->back()));
  container->destroy();
}

// An operand defined outside what is written (by an op beside the root, by
// the root's block, by an op that is in no block) fails the write, at the
// op that uses it.
// A result or a block argument of a null type (IR built through the API
// and not verified) fails the write with the null type's message, however
// many types were written before it.
TEST(BytecodeWriterTest, NullTypesOfResultsAndArgumentsAreRefused) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Type i32 = ir.b.getI32Type();
  for (bool typeWrittenBefore : {false, true}) {
    for (bool inArgument : {false, true}) {
      Operation *root = ir.op(nullptr, "test.root", {}, {}, {}, {}, 1);
      Block *body = ir.block(root->getRegion(0));
      if (typeWrittenBefore)
        ir.op(body, "test.fine", {i32});
      if (inArgument)
        body->addArgument(Type(), UnknownLoc::get(ctx.get()));
      else
        ir.op(body, "test.null", {Type()});
      ctx.diagnostics.clear();
      EXPECT_TRUE(failed(writeToString(root, 6))) << typeWrittenBefore << inArgument;
      EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{"cannot write a null type to bytecode"})
          << typeWrittenBefore << inArgument;
      root->destroy();
    }
  }
}

TEST(BytecodeWriterTest, OperandsFromOutsideTheIRWrittenAreRefused) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  Type i32 = ir.b.getI32Type();
  Block outer;
  outer.addArgument(i32, UnknownLoc::get(ctx.get()));
  Operation *beside = ir.op(&outer, "test.beside", {i32});
  Operation *detached = ir.op(nullptr, "test.detached", {i32});
  Value outside[] = {beside->getResult(0), outer.getArgument(0), detached->getResult(0)};
  for (Value value : outside) {
    Operation *root = ir.op(&outer, "test.root", {}, {}, {}, {}, 1);
    Block *body = ir.block(root->getRegion(0));
    ir.op(body, "test.fine", {i32}, {});
    ir.op(body, "test.user", {}, {value}, {}, {}, 0, FileLineColLoc::get(ctx.get(), "user.vexo", 7, 3));
    ctx.diagnostics.clear();
    EXPECT_TRUE(failed(writeToString(root, 6)));
    ASSERT_EQ(ctx.diagnostics.getMessages(),
              std::vector<std::string>{"operand is not defined in the IR being written"});
    const CapturedDiagnostic &error = ctx.diagnostics.getDiagnostics().front();
    EXPECT_EQ(error.file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column), "user.vexo:7:3");
    root->erase();
  }
  detached->destroy();
}

// Reading into a module the caller owns, as the text parser does: a file of
// one module gives that module, a file of other ops a new module holding
// them, located at the source name; a bad file gives null.
TEST(BytecodeReaderTest, ReadsIntoAnOwnedModule) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  std::string ops;
  {
    Block written;
    Operation *defining = ir.op(&written, "test.first", {ir.b.getI32Type()});
    ir.op(&written, "test.second", {}, {defining->getResult(0)});
    raw_string_ostream opsStream(ops);
    ASSERT_TRUE(succeeded(writeBytecodeToFile(&written, opsStream)));
  }

  OwningOpRef<ModuleOp> wrapped = readBytecodeFile(ops, ParserConfig(ctx.get()), "ops.vxbc");
  ASSERT_TRUE(wrapped);
  ASSERT_EQ(wrapped->getBody()->getOperations().size(), 2u);
  EXPECT_EQ(wrapped->getBody()->front().getName().getStringRef(), "test.first");
  EXPECT_EQ(wrapped->getBody()->back().getOperand(0), wrapped->getBody()->front().getResult(0));
  EXPECT_EQ(wrapped->getLoc(), Location(FileLineColLoc::get(ctx.get(), "ops.vxbc", 0, 0)));

  OwningOpRef<ModuleOp> module(ModuleOp::create(ir.b.getUnknownLoc()));
  ir.op(module->getBody(), "test.inside");
  std::string moduleBytes;
  raw_string_ostream moduleStream(moduleBytes);
  ASSERT_TRUE(succeeded(writeBytecodeToFile(module->getOperation(), moduleStream)));
  OwningOpRef<ModuleOp> read = readBytecodeFile(moduleBytes, ParserConfig(ctx.get()));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getLoc(), Location(UnknownLoc::get(ctx.get())));
  ASSERT_EQ(read->getBody()->getOperations().size(), 1u);
  EXPECT_EQ(read->getBody()->front().getName().getStringRef(), "test.inside");
  EXPECT_EQ(describeIR(read->getOperation()), describeIR(module->getOperation()));

  EXPECT_FALSE(readBytecodeFile("module {}", ParserConfig(ctx.get())));
  EXPECT_EQ(ctx.diagnostics.getMessages(), std::vector<std::string>{"input is not a bytecode file (no magic number)"});
}
} // namespace

namespace {
// A dialect attribute goes through the dialect's own encoding when it
// offers one, and through its text otherwise; both read back the same.
TEST(BytecodeDialectEncodingTest, DialectAttributesUseTheirEncodingOrTheirText) {
  for (bool binary : {true, false}) {
    BytecodeTestDialect::encodePairsInBinary = binary;
    BytecodeTestContext ctx;
    IRBuilder ir(ctx.get());
    PairAttr pair = PairAttr::get(ctx.get(), -42, "a label");
    Operation *root = ir.op(nullptr, "test.holder", {}, {},
                            {ir.named("pair", pair), ir.named("list", ir.b.getArrayAttr({pair, pair}))});
    FailureOr<std::string> bytes = writeToString(root, 6);
    BytecodeTestDialect::encodePairsInBinary = true;
    ASSERT_TRUE(succeeded(bytes));
    EXPECT_EQ(bytes->find("#bctest.pair<") != std::string::npos, !binary) << (binary ? "binary" : "text");

    BytecodeTestContext readCtx;
    Block block;
    ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(readCtx.get()))))
        << testing::PrintToString(readCtx.diagnostics.getMessages());
    auto read = dyn_cast_or_null<PairAttr>(block.front().getDiscardableAttr("pair"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read.getValue(), -42);
    EXPECT_EQ(read.getLabel(), "a label");
    EXPECT_EQ(describeIR(&block.front()), describeIR(root));
    root->destroy();
  }
}

// An unregistered op keeps its properties as an attribute.
TEST(BytecodeWriterTest, UnregisteredOpsKeepTheirProperties) {
  BytecodeTestContext ctx;
  Builder b(ctx.get());
  OperationState state(UnknownLoc::get(ctx.get()), "test.with_properties");
  state.propertiesAttr = b.getDictionaryAttr({b.getNamedAttr("p", b.getI32IntegerAttr(5))});
  Operation *op = Operation::create(state);
  ASSERT_TRUE(op->getPropertiesAsAttribute());
  for (int64_t version : {int64_t(5), int64_t(6)}) {
    FailureOr<std::string> bytes = writeToString(op, version);
    ASSERT_TRUE(succeeded(bytes));
    Block block;
    ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
    EXPECT_EQ(block.front().getPropertiesAsAttribute(), op->getPropertiesAsAttribute());
  }
  op->destroy();
}
} // namespace

namespace {
// Attributes nest through the entry table no deeper than the reader (and
// the text parser) accept.
TEST(BytecodeWriterTest, AttributeNestingIsLimited) {
  BytecodeTestContext ctx;
  IRBuilder ir(ctx.get());
  auto nested = [&](unsigned depth) {
    Attribute attr = ir.b.getArrayAttr({});
    for (unsigned i = 1; i < depth; ++i)
      attr = ir.b.getArrayAttr({attr});
    return attr;
  };
  Operation *tooDeep = ir.op(nullptr, "test.deep", {}, {}, {ir.named("a", nested(300))});
  EXPECT_TRUE(failed(writeToString(tooDeep, 6)));
  EXPECT_EQ(ctx.diagnostics.getMessages(),
            std::vector<std::string>{"types and attributes nested deeper than 256 cannot be written to bytecode"});
  tooDeep->destroy();

  // The attribute dictionary of the op adds a level.
  Operation *allowed = ir.op(nullptr, "test.deep", {}, {}, {ir.named("a", nested(255))});
  FailureOr<std::string> bytes = writeToString(allowed, 6);
  ASSERT_TRUE(succeeded(bytes));
  Block block;
  ASSERT_TRUE(succeeded(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
  EXPECT_EQ(block.front().getDiscardableAttr("a"), allowed->getDiscardableAttr("a"));
  allowed->destroy();
}
} // namespace

namespace {
// IR that the API builds but the text parser refuses: its bytecode is
// refused too, with the offset of the entry or op at fault, so that what
// the reader accepts always prints as text that reads back.
TEST(BytecodeReaderTest, RefusesWhatTheTextParserRefuses) {
  struct Case {
    const char *what;
    std::function<Operation *(IRBuilder &)> build;
    const char *readerMessage;
    const char *parserMessage;
  };
  const Case cases[] = {
      {"an empty attribute name",
       [](IRBuilder &ir) { return ir.op(nullptr, "test.op", {}, {}, {ir.named("", ir.b.getUnitAttr())}); },
       "is a dictionary with an empty attribute name", "expected valid attribute name"},
      {"an empty name in a nested dictionary",
       [](IRBuilder &ir) {
         return ir.op(nullptr, "test.op", {}, {}, {ir.named("d", ir.b.getDictionaryAttr({ir.named("", ir.b.getUnitAttr())}))});
       },
       "is a dictionary with an empty attribute name", "expected valid attribute name"},
      {"an integer type of width 0",
       [](IRBuilder &ir) {
         return ir.op(nullptr, "test.op", {IntegerType::get(ir.context, 0, IntegerType::Signed)});
       },
       "is an integer type of width 0", "invalid integer width"},
      {"properties that are not a dictionary",
       [](IRBuilder &ir) {
         OperationState state(UnknownLoc::get(ir.context), "test.with_properties");
         state.propertiesAttr = FileLineColLoc::get(ir.context, "f", 1, 2);
         return Operation::create(state);
       },
       "expected a dictionary of properties, but got: loc(", "expected '{' to start the properties"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BytecodeTestContext ctx;
    IRBuilder ir(ctx.get());
    Operation *op = c.build(ir);
    std::string text;
    raw_string_ostream os(text);
    op->print(os);
    os.flush();
    FailureOr<std::string> bytes = writeToString(op, kBytecodeCurrentVersion);
    op->destroy();
    ASSERT_TRUE(succeeded(bytes));

    Block block;
    EXPECT_TRUE(failed(parseSourceString(text, &block, ParserConfig(ctx.get()))));
    EXPECT_TRUE(failed(readBytecodeFile(*bytes, &block, ParserConfig(ctx.get()))));
    EXPECT_TRUE(block.empty());
    std::vector<std::string> messages = ctx.diagnostics.getMessages();
    ASSERT_EQ(messages.size(), 2u) << text;
    EXPECT_NE(messages[0].find(c.parserMessage), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].rfind("malformed bytecode at offset ", 0), 0u) << messages[1];
    EXPECT_NE(messages[1].find(c.readerMessage), std::string::npos) << messages[1];
  }
}
} // namespace
