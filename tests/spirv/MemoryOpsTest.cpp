// The memory operations through their API: the result type the access
// chains compute (and its fatal end in a builder), the load built from its
// pointer, the store built from a list of named attributes, the variable's
// builders and checks that text cannot reach, the memory-operand accessors
// and the alignment interface, the gather's inference, and the availability
// of every operation.
#include "ConstraintTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVConstantOps.h.inc"
#include "spirv/SPIRVMemoryOps.h.inc"
#include "spirv/SPIRVMiscellaneousOps.h.inc"
#include "spirv/SPIRVStructureOps.h.inc"

#include "vexo/IR/Builders.h"
#include "vexo/IR/Verifier.h"
#include "vexo/Interfaces/AlignmentAttrInterface.h"
#include "vexo/Interfaces/SideEffectInterfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

// Shared fixture for the tests below. They add operations to the body of one function and then ask
// the verifier or an accessor about them. The results of `value(...)` do not count as constants:
// the variable test relies on such a value being refused as an initializer, so use `constant` or
// `ConstantOp` where a rule asks for one.
class MemoryOpsTest : public FunctionBodyFixture {
protected:
  // The i32 parameter gives the tests a block argument, a value that no operation defines. Code
  // that looks for the operation behind an index has to cope with that case.
  MemoryOpsTest() : FunctionBodyFixture(returningFunction("%arg0: i32")) {}

  // A "spirv.Constant" of the integer type written as `text`.
  Value constant(const std::string &text, int64_t number) {
    // The same type goes to the attribute and to the result, so the two cannot disagree. The
    // number is signed: `constant("i8", -1)` is later reported as index -1, not 255.
    Type t = type(text);
    return ConstantOp::create(b, loc(), t, b.getIntegerAttr(t, number)).getResult();
  }
  Value argument() { return entry->getArgument(0); }

  // The errors of the computation of an access chain's type, made through
  // the verifier of a chain declared with `declared`.
  Strings chainErrors(Value base, ValueRange indices, Type declared) {
    // The declared result type is passed in because the builder that computes it ends the process
    // on failure. Built this way, the chain exists even with unusable indices, and the failure
    // comes back as verifier errors. The chain is erased once its errors are collected, so a
    // broken operation does not stay in the function body.
    auto chain = AccessChainOp::create(b, loc(), declared, base, indices);
    Strings found = verifyErrors(chain);
    chain->erase();
    return found;
  }

  // The range is a view and owns nothing, so `list` has to outlive its use. Passing the result
  // straight into a `create` call meets that; keeping a range made from a temporary list would
  // not.
  static ValueRange range(const Values &list) { return ValueRange(tarn::ArrayRef<Value>(list)); }
  MemoryAccessAttr access(MemoryAccess bits) { return MemoryAccessAttr::get(getContext(), bits); }
  IntegerAttr i32Attr(int32_t number) { return b.getI32IntegerAttr(number); }
};

//===----------------------------------------------------------------------===//
// Access chains
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, AccessChainBuildersComputeTheElementPointer) {
  // The index values differ in width and signedness on purpose, since neither may influence the
  // computed type. `c1` is a constant because stepping into a struct needs a member number known
  // when the type is computed.
  Value i32 = value("i32"), i8 = value("ui8"), i64 = value("si64");
  Value c1 = constant("i64", 1);
  // Each index peels one level off the pointee while the storage class is carried over. For the
  // matrix of three `vector<2xf16>`, one index gives a pointer to the column `vector<2xf16>` and a
  // second one a pointer to `f16`. In the last row the constant 1 picks the array member of the
  // struct, then the i32 index steps into that array and leaves `i32`, still in Uniform.
  const struct {
    const char *base;
    std::vector<Value> indices;
    const char *result;
  } cases[] = {
      // No index: the base pointer's own type, even for a scalar pointee.
      {"!spirv.ptr<f32, Private>", {}, "!spirv.ptr<f32, Private>"},
      {"!spirv.ptr<vector<4xf32>, Function>", {i8}, "!spirv.ptr<f32, Function>"},
      {"!spirv.ptr<vector<4xf32>, Function>", {argument()}, "!spirv.ptr<f32, Function>"},
      {"!spirv.ptr<!spirv.matrix<3 x vector<2xf16>>, Uniform>", {i32}, "!spirv.ptr<vector<2xf16>, Uniform>"},
      {"!spirv.ptr<!spirv.matrix<3 x vector<2xf16>>, Uniform>", {i32, i64}, "!spirv.ptr<f16, Uniform>"},
      {"!spirv.ptr<!spirv.rtarray<i8>, StorageBuffer>", {i64}, "!spirv.ptr<i8, StorageBuffer>"},
      {"!spirv.ptr<!spirv.coopmatrix<8x8xf32, Subgroup, MatrixA>, Function>", {i32}, "!spirv.ptr<f32, Function>"},
      // A constant member index of any integer type selects the member.
      {"!spirv.ptr<!spirv.struct<(f32, !spirv.array<4 x i32>)>, Uniform>", {c1, i32}, "!spirv.ptr<i32, Uniform>"},
  };
  // This builder carries the location itself, so the `create` overload used with it takes none. It
  // has to compute the same type as the overload with an explicit location.
  ImplicitLocOpBuilder implicit(loc(), b);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.base) + " -> " + c.result);
    Value base = value(c.base);
    Type expected = type(c.result);
    // The two pointer forms take this extra operand between the base and the indices. They are
    // still expected to give the same type as the plain chain for the same index list.
    Value element = value("i64");
    auto chain = AccessChainOp::create(b, loc(), base, range(c.indices));
    auto implicitChain = AccessChainOp::create(implicit, base, range(c.indices));
    auto ptrChain = PtrAccessChainOp::create(b, loc(), base, element, range(c.indices));
    auto inBounds = InBoundsPtrAccessChainOp::create(b, loc(), base, element, range(c.indices));
    EXPECT_EQ(chain.getType(), expected);
    EXPECT_EQ(implicitChain.getType(), expected);
    EXPECT_EQ(ptrChain.getType(), expected);
    EXPECT_EQ(inBounds.getType(), expected);
    EXPECT_EQ(values(chain.getIndices()), c.indices);
    EXPECT_EQ(values(ptrChain.getIndices()), c.indices);
    EXPECT_EQ(ptrChain.getElement(), element);
    // Checks where the index group starts and how long it is. The plain chain has the base at
    // operand 0, so its indices start at 1; the pointer forms also hold the element, so theirs
    // start at 2. For the matrix row with two indices the answers are (1, 2) and (2, 2), and with
    // no index the length is 0.
    EXPECT_EQ(chain.getQYTOperandIndexAndLength(1), (std::pair<unsigned, unsigned>(1, c.indices.size())));
    EXPECT_EQ(ptrChain.getQYTOperandIndexAndLength(2), (std::pair<unsigned, unsigned>(2, c.indices.size())));
    // The verifier compares the declared type with the one it computes, so an empty error list
    // means that builder and verifier agree on the result.
    for (Operation *op : {chain.getOperation(), ptrChain.getOperation(), inBounds.getOperation()})
      EXPECT_EQ(verifyErrors(op), Strings{});
  }
}

// These cases fail while the type is being computed, before there is anything to compare with the
// declared type. That is why one declared type serves the whole table and a single error is
// expected per case, with no extra complaint about a wrong result type.
TEST_F(MemoryOpsTest, AccessChainTypeFailuresReportAtTheChain) {
  Value i32 = value("i32");
  // An integer value made by an operation other than a constant. It separates two messages: for a
  // block argument there is no operation to name, while here the error ends with the name of the
  // operation that was found.
  Value select = SelectOp::create(b, loc(), value("i1"), i32, i32).getResult();
  const std::string structType = "!spirv.struct<(f32, i32)>";
  Value s = value("!spirv.ptr<" + structType + ", Uniform>");
  Type any = type("!spirv.ptr<f32, Uniform>");
  // The struct has members 0 and 1, so index 2 is the first one out of bounds, and -1 is refused
  // from the other side. In the scalar case the constant 1 selects the `i32` member and the next
  // index finds nothing to enter; the message then quotes 1, the member chosen, not the position
  // or value of the failing index.
  const struct {
    const char *name;
    Value base;
    std::vector<Value> indices;
    std::string error;
  } cases[] = {
      {"argument member index", s, {argument()},
       "'spirv.AccessChain' op index must be an integer spirv.Constant to access element of spirv.struct"},
      {"computed member index", s, {select},
       "'spirv.AccessChain' index must be an integer spirv.Constant to access element of spirv.struct, but provided "
       "spirv.Select"},
      {"member past the end", s, {constant("i32", 2)},
       "'spirv.AccessChain' op index 2 out of bounds for '" + structType + "'"},
      {"negative member", s, {constant("i8", -1)},
       "'spirv.AccessChain' op index -1 out of bounds for '" + structType + "'"},
      // The index reported is the member index that led to the scalar.
      {"past a scalar member", s, {constant("i32", 1), i32},
       "'spirv.AccessChain' op cannot extract from non-composite type 'i32' with index 1"},
      // A step into an array leaves no member index behind.
      {"past an array member", value("!spirv.ptr<!spirv.struct<(f32, !spirv.array<4 x f32>)>, Uniform>"),
       {constant("i32", 1), i32, i32},
       "'spirv.AccessChain' op cannot extract from non-composite type 'f32' with index 0"},
      {"into a scalar", value("!spirv.ptr<f32, Uniform>"), {i32},
       "'spirv.AccessChain' op cannot extract from non-composite type 'f32' with index 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chainErrors(c.base, range(c.indices), any), Strings{c.error});
  }
}

TEST_F(MemoryOpsTest, PointerFormsLeaveTheElementOutAndNameThePlainChainInTypeFailures) {
  // An array behind a CrossWorkgroup pointer allows exactly one step, to `f32`. The cases below
  // use none, one and two indices on it.
  Value base = value("!spirv.ptr<!spirv.array<8 x f32>, CrossWorkgroup>");
  Value element = value("i64");
  Value i32 = value("i32");
  // The element takes no part: with no indices the base type comes back.
  auto chain = PtrAccessChainOp::create(b, loc(), base, element, ValueRange{});
  EXPECT_EQ(chain.getType(), base.getType());
  // Operand group 1 is the element on its own, at position 1 with length 1. The index list is
  // empty, so nothing else follows it.
  EXPECT_EQ(chain.getQYTOperandIndexAndLength(1), (std::pair<unsigned, unsigned>(1, 1)));

  // The declared type has the right pointee and differs in its storage class alone, which shows
  // that the class is part of the comparison. This message comes from comparing the finished type,
  // so it names the operation being verified.
  auto wrong = InBoundsPtrAccessChainOp::create(b, loc(), type("!spirv.ptr<f32, Function>"), base, element,
                                                ValueRange{i32});
  EXPECT_EQ(verifyErrors(wrong), Strings{"'spirv.InBoundsPtrAccessChain' op invalid result type: expected "
                                         "'!spirv.ptr<f32, CrossWorkgroup>', but provided '!spirv.ptr<f32, Function>'"});
  // The first index reaches `f32` and the second has nothing left to enter. The failure arises
  // inside the type computation, whose messages name `spirv.AccessChain` even when a pointer form
  // asked for the type. No struct member was selected on the way, so the index quoted is 0.
  auto tooDeep = PtrAccessChainOp::create(b, loc(), type("!spirv.ptr<f32, CrossWorkgroup>"), base, element,
                                          ValueRange{i32, i32});
  EXPECT_EQ(verifyErrors(tooDeep),
            Strings{"'spirv.AccessChain' op cannot extract from non-composite type 'f32' with index 0"});
}

// Widths of 8, 16, 32 and 64 bits pass with any signedness; `i1`, `i128`, floats and vectors of
// integers do not. The base and the declared result fit one array step, so the index type is the
// sole thing that can be wrong here.
TEST_F(MemoryOpsTest, IndexTypesAcceptedByTheChains) {
  Value base = value("!spirv.ptr<!spirv.array<4 x f32>, Function>");
  Type result = type("!spirv.ptr<f32, Function>");
  const struct {
    const char *index;
    bool accepted;
  } cases[] = {
      {"i8", true},  {"si16", true}, {"ui32", true}, {"i64", true},
      {"i1", false}, {"i128", false}, {"f32", false}, {"vector<2xi32>", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    Value index = value(c.index);
    auto chain = AccessChainOp::create(b, loc(), result, base, ValueRange{index});
    // The index is operand #2 here because the element takes #1, whereas in the plain chain it is
    // #1. The expected messages below differ in that number and in the operation name.
    auto ptrChain = PtrAccessChainOp::create(b, loc(), result, base, value("i32"), ValueRange{index});
    std::string text = std::string(" must be variadic of 8/16/32/64-bit integer, but got '") + c.index + "'";
    EXPECT_EQ(verifyErrors(chain), c.accepted ? Strings{} : Strings{"'spirv.AccessChain' op operand #1" + text});
    EXPECT_EQ(verifyErrors(ptrChain),
              c.accepted ? Strings{} : Strings{"'spirv.PtrAccessChain' op operand #2" + text});
  }
}

TEST_F(MemoryOpsTest, AccessChainsArePure) {
  Value base = value("!spirv.ptr<!spirv.array<4 x f32>, Function>");
  auto chain = AccessChainOp::create(b, loc(), base, ValueRange{value("i32")});
  // The cast succeeds if the operation implements the effect interface, and `hasNoEffect` then has
  // to confirm that it reports none. `isPure` is asked as well, since it is a separate query on
  // the operation.
  auto memory = tarn::dyn_cast<MemoryEffectOpInterface>(chain.getOperation());
  ASSERT_TRUE(memory);
  EXPECT_TRUE(memory.hasNoEffect());
  EXPECT_TRUE(isPure(chain));
  // The counterpart to the chain: a load does not implement the interface at all. That differs
  // from implementing it and reporting no effects, and code that queries effects has to handle
  // both.
  auto load = LoadOp::create(b, loc(), base, MemoryAccessAttr(), IntegerAttr());
  EXPECT_FALSE(tarn::isa<MemoryEffectOpInterface>(load.getOperation()));
}

using MemoryOpsDeathTest = MemoryOpsTest;

// `EXPECT_DEATH` runs its statement in a child process, so the test program survives the fatal
// error. The suite name ends in `DeathTest` because googletest runs such suites ahead of the
// others.
TEST_F(MemoryOpsDeathTest, ComputingBuildersEndTheProcessWithoutAResultType) {
  Value scalar = value("!spirv.ptr<f32, Function>");
  Value index = value("i32");
  // A pointer to a scalar offers nothing to index, so one index is enough to make the computation
  // fail. The expected text is matched as a regular expression against the error output of the
  // dying process.
  EXPECT_DEATH((void)AccessChainOp::create(b, loc(), scalar, ValueRange{index}), "cannot compute the result type");
  // Here the base is an `i32` and no pointer, so there is no result type even with an empty index
  // list, which for a pointer base would simply give the base type back.
  EXPECT_DEATH((void)PtrAccessChainOp::create(b, loc(), index, index, ValueRange{}),
               "cannot compute the result type");
}

// The load build that takes its result type from the pointer needs one.
TEST_F(MemoryOpsDeathTest, LoadBuildFromAValueThatIsNoPointerEndsTheProcess) {
  EXPECT_DEATH((void)LoadOp::create(b, loc(), value("i32"), MemoryAccessAttr(), IntegerAttr()),
               "Cannot build 'spirv.Load': the value 'ptr' has type 'i32', not a pointer type");
  // A null value has no type that could be printed, so it needs a check ahead of the pointer check
  // and gets a message of its own.
  EXPECT_DEATH((void)LoadOp::create(b, loc(), Value(), MemoryAccessAttr(), IntegerAttr()),
               "Cannot build 'spirv.Load': the value 'ptr' is null");
}

//===----------------------------------------------------------------------===//
// spirv.Load and spirv.Store
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, LoadBuiltFromItsPointerReadsThePointee) {
  // The pointee is a vector and the storage class is not Function, so the result type can only be
  // right if it is taken from this pointer.
  Value ptr = value("!spirv.ptr<vector<2xi16>, Workgroup>");
  auto load = LoadOp::create(b, loc(), ptr, access(MemoryAccess::Aligned), i32Attr(8));
  EXPECT_EQ(load.getType(), type("vector<2xi16>"));
  EXPECT_EQ(load.getMemoryAccess(), std::optional<MemoryAccess>(MemoryAccess::Aligned));
  EXPECT_EQ(load.getAlignment(), std::optional<uint32_t>(8));
  EXPECT_EQ(verifyErrors(load), Strings{});

  // Null attributes are left out.
  auto plain = LoadOp::create(b, loc(), ptr, MemoryAccessAttr(), IntegerAttr());
  EXPECT_FALSE(plain.getMemoryAccessAttr());
  EXPECT_FALSE(plain.getAlignmentAttr());
  // An absent operand must not be stored in some empty form: the attribute list has no entries,
  // rather than entries that hold null.
  EXPECT_TRUE(plain->getAttrs().empty());
}

// The memory operands may be left out, from the pointer alone or with the
// result type; the alignment alone may be left out after the access.
TEST_F(MemoryOpsTest, LoadBuildersLeaveTheMemoryOperandsOut) {
  Value ptr = value("!spirv.ptr<f32, Function>");
  auto fromPointer = LoadOp::create(b, loc(), ptr);
  // The one overload here that is given its result type. It has to yield the same operation as the
  // two that read the type from the pointer.
  auto typed = LoadOp::create(b, loc(), b.getF32Type(), ptr);
  ImplicitLocOpBuilder implicit(loc(), b);
  auto implicitLoc = LoadOp::create(implicit, ptr);
  for (LoadOp load : {fromPointer, typed, implicitLoc}) {
    EXPECT_EQ(load.getType(), b.getF32Type());
    EXPECT_EQ(load.getPtr(), ptr);
    EXPECT_TRUE(load->getAttrs().empty());
    EXPECT_EQ(verifyErrors(load), Strings{});
  }
  // The access is given and the alignment omitted. That is a legal pair as long as the Aligned bit
  // is not set.
  auto volatileLoad = LoadOp::create(b, loc(), ptr, access(MemoryAccess::Volatile));
  EXPECT_EQ(volatileLoad.getMemoryAccess(), std::optional<MemoryAccess>(MemoryAccess::Volatile));
  EXPECT_FALSE(volatileLoad.getAlignmentAttr());
  auto store = StoreOp::create(b, loc(), ptr, value("f32"));
  EXPECT_TRUE(store->getAttrs().empty());
  EXPECT_EQ(verifyErrors(store), Strings{});
}

TEST_F(MemoryOpsTest, StoreBuiltFromNamedAttributesSplitsPropertiesFromDiscardables) {
  Value ptr = value("!spirv.ptr<f32, Function>");
  Value v = value("f32");
  // The first two names are properties of the store, `tag` is not. The builder has to sort the
  // list by name: Aligned | Volatile and 16 become properties, and the unit attribute stays with
  // the discardable ones.
  NamedAttribute attrs[] = {b.getNamedAttr("memory_access", access(MemoryAccess::Aligned | MemoryAccess::Volatile)),
                            b.getNamedAttr("alignment", i32Attr(16)), b.getNamedAttr("tag", b.getUnitAttr())};
  auto store = StoreOp::create(b, loc(), ptr, v, attrs);
  EXPECT_EQ(values(store->getOperands()), (Values{ptr, v}));
  EXPECT_EQ(store.getMemoryAccess(), std::optional<MemoryAccess>(MemoryAccess::Aligned | MemoryAccess::Volatile));
  EXPECT_EQ(store.getAlignment(), std::optional<uint32_t>(16));
  EXPECT_TRUE(store->getDiscardableAttr("tag"));
  // A known name goes into the properties alone. It must not also be left among the discardable
  // attributes, where the same name would exist twice.
  EXPECT_FALSE(store->getDiscardableAttr("alignment"));
  EXPECT_EQ(verifyErrors(store), Strings{});

  // Copying a store's whole attribute list gives the same store.
  auto copy = StoreOp::create(b, loc(), ptr, v, store->getAttrs());
  // `getAttrs` mixes properties and discardable attributes in one list, which the builder has to
  // take apart again. Equal dictionaries do not show where a value is kept, so the property fields
  // are compared as well.
  EXPECT_EQ(copy->getAttrDictionary(), store->getAttrDictionary());
  EXPECT_EQ(copy.getProperties().alignment, store.getProperties().alignment);
  EXPECT_EQ(copy.getProperties().memory_access, store.getProperties().memory_access);
}

TEST_F(MemoryOpsTest, MemoryOperandAccessorsSetAndClear) {
  auto load = LoadOp::create(b, loc(), value("!spirv.ptr<f32, Function>"), MemoryAccessAttr(), IntegerAttr());
  // The setters take plain values and wrap them, the alignment as a signless 32-bit attribute.
  // Passing `std::nullopt` removes the attribute again, which the empty attribute list at the end
  // confirms.
  load.setMemoryAccess(MemoryAccess::Nontemporal);
  load.setAlignment(uint32_t(4));
  EXPECT_EQ(load.getMemoryAccessAttr(), access(MemoryAccess::Nontemporal));
  EXPECT_EQ(load.getAlignmentAttr(), i32Attr(4));
  load.setMemoryAccess(std::nullopt);
  load.setAlignment(std::nullopt);
  EXPECT_FALSE(load.getMemoryAccess());
  EXPECT_FALSE(load.getAlignment());
  EXPECT_TRUE(load->getAttrs().empty());
}

// An alignment attribute of another width, set through the API, reads as
// the low 32 bits of its integer (zero-extended from a narrower one), also
// past 64 bits; the alignment interface answers from that reading, and
// verification refuses the attribute.
TEST_F(MemoryOpsTest, AlignmentOfAnyWidthReadsItsLowThirtyTwoBits) {
  Value ptr = value("!spirv.ptr<f32, Function>");
  // The words run from least to most significant. The first number is 2^64 + 5 * 2^32 + 8, so its
  // low 32 bits are 8 although higher bits are set in both words. The second has nothing but zeros
  // in its low 32 bits, so a nonzero attribute reads as 0.
  const uint64_t eightAbove64[] = {0x0000000500000008ull, 0x1ull};
  const uint64_t zeroAbove64[] = {0xFFFFFFFF00000000ull, 0x1ull};
  // The 16-bit -1 shows the zero extension: it reads as 0xFFFF, where a sign extension would give
  // 0xFFFFFFFF.
  const struct {
    IntegerAttr attr;
    uint32_t low;
  } cases[] = {
      {b.getIntegerAttr(b.getIntegerType(16), int64_t(-1)), 0xFFFFu},
      {b.getIntegerAttr(b.getIntegerType(64), int64_t(0x0000000500000008)), 8u},
      {b.getIntegerAttr(b.getIntegerType(128), tarn::APInt(128, eightAbove64)), 8u},
      {b.getIntegerAttr(b.getIntegerType(128), tarn::APInt(128, zeroAbove64)), 0u},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.low);
    auto load = LoadOp::create(b, loc(), ptr, access(MemoryAccess::Aligned), c.attr);
    EXPECT_EQ(load.getAlignment(), std::optional<uint32_t>(c.low));
    tarn::MaybeAlign align = AlignmentAttrOpInterface(load.getOperation()).getMaybeAlign();
    // An empty answer is mapped to 0 for the comparison. Neither 0xFFFF (65535) nor 0 is a power
    // of two, so the interface gives no alignment for them, while a low half of 8 gives 8.
    EXPECT_EQ(align ? align->value() : 0, c.low == 8u ? 8u : 0u);
    // The verifier judges the attribute and not its 32-bit reading. The two cases that read as 8
    // are refused too, because their type is 64 or 128 bits wide.
    EXPECT_EQ(verifyErrors(load), Strings{"'spirv.Load' op attribute 'alignment' failed to satisfy constraint: 32-bit "
                                          "signless integer attribute whose value is positive and whose value is a "
                                          "power of two > 0"});
  }
}

TEST_F(MemoryOpsTest, MemoryAccessRuleOnBuiltLoadsAndStores) {
  Value ptr = value("!spirv.ptr<f32, Function>");
  Value v = value("f32");
  // The Aligned bit and an alignment value require each other; the other bits do not matter.
  // Volatile with 4 is refused, Aligned | Volatile with 4 passes, and Aligned with no value is
  // refused. An alignment with no access attribute has its own message, different from the one for
  // an access that lacks the bit.
  const struct {
    std::optional<MemoryAccess> bits;
    std::optional<int32_t> alignment;
    const char *error; // without the operation prefix; null when valid
  } cases[] = {
      {std::nullopt, std::nullopt, nullptr},
      {std::nullopt, 4, "invalid alignment specification without aligned memory access specification"},
      {MemoryAccess::Volatile, 4, "invalid alignment specification with non-aligned memory access specification"},
      {MemoryAccess::Aligned, std::nullopt, "missing alignment value"},
      {MemoryAccess::Aligned | MemoryAccess::Volatile, 4, nullptr},
      {MemoryAccess::None, std::nullopt, nullptr},
      // Shape is the alignment checker's, which runs first.
      {MemoryAccess::Aligned, 3,
       "attribute 'alignment' failed to satisfy constraint: 32-bit signless integer attribute whose value is "
       "positive and whose value is a power of two > 0"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.error ? c.error : "valid");
    // An absent entry becomes a null attribute, which the builders leave out. That keeps "no
    // access attribute" apart from an access of `None`, which is present and has no bits set.
    MemoryAccessAttr bits = c.bits ? access(*c.bits) : MemoryAccessAttr();
    IntegerAttr alignment = c.alignment ? i32Attr(*c.alignment) : IntegerAttr();
    auto load = LoadOp::create(b, loc(), ptr, bits, alignment);
    auto store = StoreOp::create(b, loc(), ptr, v, bits, alignment);
    EXPECT_EQ(verifyErrors(load), c.error ? Strings{std::string("'spirv.Load' op ") + c.error} : Strings{});
    EXPECT_EQ(verifyErrors(store), c.error ? Strings{std::string("'spirv.Store' op ") + c.error} : Strings{});
    // The rule reads discardable attributes of those names too, as the API
    // can set them, but without the shape check of the inherent ones.
    if (c.alignment == 3)
      continue;
    // Starts with neither property set, so whatever the rule finds below must come from the
    // discardable attributes. The expected messages are the same as for the properties.
    auto bare = LoadOp::create(b, loc(), ptr, MemoryAccessAttr(), IntegerAttr());
    if (bits)
      bare->setDiscardableAttr(bare.getMemoryAccessAttrName(), bits);
    if (alignment)
      bare->setDiscardableAttr(bare.getAlignmentAttrName(), alignment);
    EXPECT_EQ(verifyErrors(bare), c.error ? Strings{std::string("'spirv.Load' op ") + c.error} : Strings{});
  }
}

TEST_F(MemoryOpsTest, AlignmentInterfaceAnswersOnlyForAPowerOfTwo) {
  Value ptr = value("!spirv.ptr<f32, Function>");
  // 1 is a power of two (2^0) and counts as an alignment, 0 and 3 do not. The operations are not
  // verified here: several rows, such as Aligned with no value or with 3, would be refused, yet
  // the interface still has to answer for them.
  const struct {
    std::optional<int32_t> alignment;
    uint64_t expected; // 0: no alignment
  } cases[] = {{std::nullopt, 0}, {0, 0}, {3, 0}, {1, 1}, {16, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.alignment ? *c.alignment : -1);
    IntegerAttr alignment = c.alignment ? i32Attr(*c.alignment) : IntegerAttr();
    auto load = LoadOp::create(b, loc(), ptr, access(MemoryAccess::Aligned), alignment);
    auto store = StoreOp::create(b, loc(), ptr, value("f32"), access(MemoryAccess::Aligned), alignment);
    // The copy answers from its target alignment only.
    auto copy = CopyMemoryOp::create(b, loc(), ptr, ptr, MemoryAccessAttr(), alignment, MemoryAccessAttr(),
                                     i32Attr(64));
    // The same alignment on the source side instead. The answer stays empty even for 16, because
    // the interface speaks for the target of the copy.
    auto copySourceOnly = CopyMemoryOp::create(b, loc(), ptr, ptr, MemoryAccessAttr(), IntegerAttr(),
                                               MemoryAccessAttr(), alignment);
    for (Operation *op : {load.getOperation(), store.getOperation(), copy.getOperation()}) {
      // An absent alignment counts as 0, to match the table. The operation name goes into the
      // failure text because three operations share one row.
      tarn::MaybeAlign align = AlignmentAttrOpInterface(op).getMaybeAlign();
      EXPECT_EQ(align ? align->value() : 0, c.expected) << op->getName().getStringRef().str();
    }
    EXPECT_FALSE(AlignmentAttrOpInterface(copySourceOnly.getOperation()).getMaybeAlign());
  }
}

//===----------------------------------------------------------------------===//
// spirv.CopyMemory
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, CopyMemoryBuilderSetsOnlyTheGivenOperands) {
  // The two pointers have different storage classes on purpose. A copy asks for equal pointee
  // types, and the classes may differ.
  Value target = value("!spirv.ptr<f32, Function>");
  Value source = value("!spirv.ptr<f32, Private>");
  // Target and source each have their own access and alignment, checked as separate pairs.
  // Volatile without a value is fine for the target, and Aligned with 4 for the source.
  auto copy = CopyMemoryOp::create(b, loc(), target, source, access(MemoryAccess::Volatile), IntegerAttr(),
                                   access(MemoryAccess::Aligned), i32Attr(4));
  EXPECT_EQ(values(copy->getOperands()), (Values{target, source}));
  EXPECT_EQ(copy.getMemoryAccess(), std::optional<MemoryAccess>(MemoryAccess::Volatile));
  EXPECT_FALSE(copy.getAlignment());
  EXPECT_EQ(copy.getSourceMemoryAccess(), std::optional<MemoryAccess>(MemoryAccess::Aligned));
  EXPECT_EQ(copy.getSourceAlignment(), std::optional<uint32_t>(4));
  EXPECT_EQ(verifyErrors(copy), Strings{});

  // The next steps change the same operation in turn, so their order matters. Without its
  // alignment the source is left with a bare Aligned bit, which is an error.
  copy.setSourceAlignment(std::nullopt);
  EXPECT_EQ(verifyErrors(copy), Strings{"'spirv.CopyMemory' op missing alignment value"});
  // Clearing the access as well makes the source pair empty and so valid again. The one error that
  // remains comes from the target, which is still Volatile and now has an alignment of 8.
  copy.setSourceMemoryAccess(std::nullopt);
  copy.setAlignment(uint32_t(8));
  EXPECT_EQ(verifyErrors(copy), Strings{"'spirv.CopyMemory' op invalid alignment specification with non-aligned "
                                        "memory access specification"});

  // Here the pointees differ, `f32` against `i32`, while the storage classes are equal. No memory
  // operands are given, so no alignment rule can add an error.
  auto mismatch = CopyMemoryOp::create(b, loc(), target, value("!spirv.ptr<i32, Function>"), MemoryAccessAttr(),
                                       IntegerAttr(), MemoryAccessAttr(), IntegerAttr());
  EXPECT_EQ(verifyErrors(mismatch), Strings{"'spirv.CopyMemory' op both operands must be pointers to the same type"});
}

//===----------------------------------------------------------------------===//
// spirv.Variable
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, VariableBuildersTakeTheStorageClassAndAnOptionalInitializer) {
  Type pointer = type("!spirv.ptr<f32, Function>");
  // A real constant, since verification refuses an initializer from most other operations. Its
  // `f32` type matches the pointee of the variable.
  Value init = ConstantOp::create(b, loc(), b.getF32Type(), b.getF32FloatAttr(1.0f)).getResult();
  StorageClassAttr function = StorageClassAttr::get(getContext(), StorageClass::Function);
  // The builds are wrapped in functions so that each variable is created inside the loop, under
  // the trace that names its form. The lambdas capture the locals by reference, which is fine as
  // they are called before the test returns.
  const struct {
    const char *form;
    std::function<VariableOp()> build;
    bool withInit;
  } forms[] = {
      {"attribute", [&] { return VariableOp::create(b, loc(), pointer, function, init); }, true},
      {"enum", [&] { return VariableOp::create(b, loc(), pointer, StorageClass::Function, Value()); }, false},
      {"attribute, type range", [&] { return VariableOp::create(b, loc(), TypeRange{pointer}, function, Value()); },
       false},
      {"enum, type range",
       [&] { return VariableOp::create(b, loc(), TypeRange{pointer}, StorageClass::Function, init); }, true},
  };
  for (const auto &form : forms) {
    SCOPED_TRACE(form.form);
    VariableOp variable = form.build();
    EXPECT_EQ(variable.getType(), pointer);
    EXPECT_EQ(variable.getStorageClass(), StorageClass::Function);
    // A null initializer has to give a variable with no operands at all, not one that holds a null
    // operand.
    EXPECT_EQ(variable->getNumOperands(), form.withInit ? 1u : 0u);
    EXPECT_EQ(variable.getInitializer(), form.withInit ? init : Value());
    EXPECT_EQ(verifyErrors(variable), Strings{});
    EXPECT_EQ(requirementsOf(variable).minVersion, std::optional<Version>(Version::V_1_0));
  }
}

TEST_F(MemoryOpsTest, VariableChecksThatTextCannotReach) {
  Value init = ConstantOp::create(b, loc(), b.getI32Type(), i32Attr(1)).getResult();
  // The initializer's type must be the pointee type, which the text
  // resolves it with.
  auto loose = VariableOp::create(b, loc(), type("!spirv.ptr<f32, Function>"), StorageClass::Function, init);
  EXPECT_EQ(verifyErrors(loose),
            Strings{"'spirv.Variable' op initializer type must match result pointer's pointee type"});
  // The control for the case above: the same initializer with a fitting pointee passes, so the
  // type was the sole cause of the error.
  auto matching = VariableOp::create(b, loc(), type("!spirv.ptr<i32, Function>"), StorageClass::Function, init);
  EXPECT_EQ(verifyErrors(matching), Strings{});

  // The attribute says Function while the pointer type says Private, so the two disagree.
  auto mismatch = VariableOp::create(b, loc(), type("!spirv.ptr<f32, Private>"), StorageClass::Function, Value());
  EXPECT_EQ(verifyErrors(mismatch),
            Strings{"'spirv.Variable' op storage class must match result pointer's storage class"});
  // Now attribute and pointer agree on Private. The mismatch is gone, and the rule that a variable
  // must be in Function is what reports.
  mismatch.setStorageClass(StorageClass::Private);
  EXPECT_EQ(verifyErrors(mismatch), Strings{"'spirv.Variable' op can only be used to model function-level variables. "
                                            "Use spirv.GlobalVariable for module-level variables."});

  // The builders with a single initializer parameter cannot hold two. The generic one takes plain
  // lists of operands and attributes, so the storage class is given by name and the operand count
  // is left for the verifier to refuse.
  auto two = VariableOp::create(b, loc(), TypeRange{type("!spirv.ptr<i32, Function>")}, ValueRange{init, init},
                                {b.getNamedAttr("storage_class", StorageClassAttr::get(getContext(),
                                                                                       StorageClass::Function))});
  EXPECT_EQ(verifyErrors(two), Strings{"'spirv.Variable' op operand group starting at #0 requires 0 or 1 element, "
                                       "but found 2"});

  // The type is right this time, but the value comes from neither a constant nor a global
  // variable, so the check on its origin reports.
  auto undefInit = VariableOp::create(b, loc(), type("!spirv.ptr<i32, Function>"), StorageClass::Function,
                                      value("i32"));
  EXPECT_EQ(verifyErrors(undefInit),
            Strings{"'spirv.Variable' op initializer must be the result of a constant or spirv.GlobalVariable op"});

  auto bound = VariableOp::create(b, loc(), type("!spirv.ptr<i32, Function>"), StorageClass::Function, Value());
  // Two extra attributes are set, yet one error is expected, the one about `binding`. The check
  // stops at its first finding.
  bound->setAttr("binding", i32Attr(0));
  bound->setAttr("built_in", b.getStringAttr("Position"));
  EXPECT_EQ(verifyErrors(bound),
            Strings{"'spirv.Variable' op cannot have 'binding' attribute (only allowed in spirv.GlobalVariable)"});
}

//===----------------------------------------------------------------------===//
// Masked gather and scatter
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, GatherInfersItsResultFromTheFillValue) {
  // Pointers, mask and fill value have four lanes each, and the pointee `f32` equals the element
  // type of the fill value, so the operations built from them verify.
  Value ptrs = value("vector<4x!spirv.ptr<f32, CrossWorkgroup>>");
  Value align = value("i32"), mask = value("vector<4xi1>"), fill = value("vector<4xf32>");
  Type fillType = fill.getType();
  auto gather = INTELMaskedGatherOp::create(b, loc(), ptrs, align, mask, fill);
  EXPECT_EQ(gather.getType(), fillType);
  EXPECT_EQ(values(gather->getOperands()), (Values{ptrs, align, mask, fill}));
  EXPECT_EQ(verifyErrors(gather), Strings{});
  // The generic builder gets nothing but the operand list and has to infer the same result type
  // from its fourth operand.
  auto generic = INTELMaskedGatherOp::create(b, loc(), ValueRange{ptrs, align, mask, fill});
  EXPECT_EQ(generic.getType(), fillType);
  // The scatter uses the same operand order, with the last operand as the data to write. It
  // produces no value, so there is nothing to infer.
  auto scatter = INTELMaskedScatterOp::create(b, loc(), ptrs, align, mask, fill);
  EXPECT_EQ(scatter->getNumResults(), 0u);
  EXPECT_EQ(verifyErrors(scatter), Strings{});

  // The fill value is the fourth operand. With three operands there is no type to take, and
  // inference has to return failure instead of reading past the end of the range.
  tarn::SmallVector<Type, 1> inferred;
  EXPECT_TRUE(tarn::failed(INTELMaskedGatherOp::inferReturnTypes(getContext(), loc(), ValueRange{ptrs, align, mask},
                                                                  DictionaryAttr(), PropertyRef(), {}, inferred)));
}

//===----------------------------------------------------------------------===//
// Availability
//===----------------------------------------------------------------------===//

TEST_F(MemoryOpsTest, AvailabilityOfEveryOperation) {
  Value ptr = value("!spirv.ptr<!spirv.array<4 x f32>, Function>");
  Value f = value("!spirv.ptr<f32, Function>");
  Value i = value("i32");
  Value ptrs = value("vector<4x!spirv.ptr<f32, CrossWorkgroup>>");
  Value mask = value("vector<4xi1>"), fill = value("vector<4xf32>");
  // Memory operands are never consulted.
  MemoryAccessAttr aligned = access(MemoryAccess::Aligned | MemoryAccess::MakePointerAvailable);
  // Expected where no capability is needed. The load, store and copy rows expect this empty list
  // although their access includes MakePointerAvailable, which in SPIR-V has requirements of its
  // own; were the memory operands consulted, those would appear here.
  const CapabilityLists none;
  // The lists are nested. The four capabilities of the pointer access chain are alternatives in
  // SPIR-V, so they share one inner list, while the in-bounds form accepts Addresses alone. The
  // rows are built for their availability and are not verified.
  const struct {
    const char *name;
    Operation *op;
    CapabilityLists capabilities;
    ExtensionLists extensions;
  } cases[] = {
      {"variable", VariableOp::create(b, loc(), f.getType(), StorageClass::Function, Value()), none, {}},
      {"load", LoadOp::create(b, loc(), f, aligned, i32Attr(4)), none, {}},
      {"store", StoreOp::create(b, loc(), f, value("f32"), aligned, i32Attr(4)), none, {}},
      {"copy", CopyMemoryOp::create(b, loc(), f, f, aligned, i32Attr(4), aligned, i32Attr(4)), none, {}},
      {"access chain", AccessChainOp::create(b, loc(), ptr, ValueRange{i}), none, {}},
      {"pointer access chain", PtrAccessChainOp::create(b, loc(), ptr, i, ValueRange{}),
       {{Capability::Addresses, Capability::PhysicalStorageBufferAddresses, Capability::VariablePointers,
         Capability::VariablePointersStorageBuffer}},
       {}},
      {"in-bounds pointer access chain", InBoundsPtrAccessChainOp::create(b, loc(), ptr, i, ValueRange{}),
       {{Capability::Addresses}}, {}},
      {"gather", INTELMaskedGatherOp::create(b, loc(), ptrs, i, mask, fill),
       {{Capability::MaskedGatherScatterINTEL}}, {{Extension::SPV_INTEL_masked_gather_scatter}}},
      {"scatter", INTELMaskedScatterOp::create(b, loc(), ptrs, i, mask, fill),
       {{Capability::MaskedGatherScatterINTEL}}, {{Extension::SPV_INTEL_masked_gather_scatter}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Requirements r = requirementsOf(c.op);
    // The version range is the same for the whole table. Rows that depend on an extension show it
    // in their capability and extension lists, not through a higher minimum version.
    EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_0));
    EXPECT_EQ(r.maxVersion, std::optional<Version>(Version::V_1_6));
    EXPECT_EQ(r.capabilities, c.capabilities);
    EXPECT_EQ(r.extensions, c.extensions);
  }
}

TEST_F(MemoryOpsTest, VariableAvailabilityFollowsItsStorageClass) {
  // Only a Function variable verifies, but the answers follow any class.
  auto payload = VariableOp::create(b, loc(), type("!spirv.ptr<f32, TaskPayloadWorkgroupEXT>"),
                                    StorageClass::TaskPayloadWorkgroupEXT, Value());
  // The minimum version rises to 1.4 here, where a Function variable reports 1.0, so the answer
  // must come from the storage class and not from the operation itself.
  Requirements r = requirementsOf(payload);
  EXPECT_EQ(r.minVersion, std::optional<Version>(Version::V_1_4));
  // The expected lists are read from the storage class instead of being spelled out, so the test
  // compares the variable's answer with the enum's own. The optional is asserted before it is
  // dereferenced, which also fails the test if the class had no requirements to follow.
  std::optional<tarn::ArrayRef<Capability>> needs = getCapabilities(StorageClass::TaskPayloadWorkgroupEXT);
  ASSERT_TRUE(needs);
  // The span is copied into a vector to form the single inner list that the variable should
  // report: the class contributes one group, not one group per capability.
  EXPECT_EQ(r.capabilities, (CapabilityLists{std::vector<Capability>(needs->begin(), needs->end())}));
  std::optional<tarn::ArrayRef<Extension>> extensions = getExtensions(StorageClass::TaskPayloadWorkgroupEXT);
  ASSERT_TRUE(extensions);
  EXPECT_EQ(r.extensions, (ExtensionLists{std::vector<Extension>(extensions->begin(), extensions->end())}));
}

} // namespace
