// The members that qyt generates for every operation class, run over every
// class of the operation inventory with one runner: the attribute-name
// table, the conversions between properties and attributes (by the class
// and through an operation) and their messages, the properties' equality and
// hash, the inherent attributes by name, the adaptors, the property bytecode
// (recorded, and through a file) and the fatal ends of the generic builders.
// The sweep below
// holds what every class must do; the tables after it hold the particular
// values, messages and operations whose cases say more than the sweep.
// The operations' own behaviour is tested with their families.
#include "BytecodeTestSupport.h"
#include "ConstraintTestSupport.h"
#include "EnumAttrTestSupport.h"
#include "InventoryTestSupport.h"
#include "OpTestSupport.h"

#include "spirv/SPIRVOpsBase.h"
#include "spirv/SPIRVOpHeaders.h.inc"

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/Interfaces/BytecodeOpInterface.h"
#include "vexo/Interfaces/InferTypeOpInterface.h"
#include "vexo/IR/BuiltinOps.h"

#include "tarn/Hashing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vexo;
using namespace vexo::spirv;
using namespace vexo::spirv::test;

namespace {

using EmitFn = tarn::function_ref<InFlightDiagnostic()>;
// A name and the value to set under it; the value may be null.
using NamedEntry = std::pair<std::string, Attribute>;

// The name under which the segment sizes of several variadic groups are
// stored; it follows the declared attributes instead of taking its place in
// name order.
constexpr const char *kSegmentSizes = "operandSegmentSizes";

// The hash of empty properties: that of no bytes.
const tarn::hash_code kEmptyHash(size_t(tarn::xxh3_64bits(static_cast<const uint8_t *>(nullptr), 0) ^
                                        0xff51afd7ed558ccdULL));

// The generated members of one class, reached by operation name. The
// properties a member starts from are given as the attribute they convert
// from (null: fresh properties), and those it leaves are handed back in the
// same form.
struct ClassHooks {
  std::string cls;
  bool hasProperties = false;
  bool hasParsedConversion = false;
  std::vector<std::string> (*attributeNames)() = nullptr;
  // Converts `start`, then `input` with the generic or the parsed form's
  // conversion (the emitter may be null).
  tarn::LogicalResult (*convert)(VEXOContext *, Attribute start, Attribute input, bool parsed, EmitFn,
                                 Attribute &after) = nullptr;
  // Converts `input` into the properties of a fresh operation of the class,
  // through the operation.
  tarn::LogicalResult (*convertOnOperation)(VEXOContext *, Attribute input, EmitFn, Attribute &after) = nullptr;
  // Whether the properties `start` and `other` convert to compare equal.
  bool (*equal)(VEXOContext *, Attribute start, Attribute other) = nullptr;
  std::optional<Attribute> (*getInherent)(VEXOContext *, Attribute start, tarn::StringRef name) = nullptr;
  // Sets each entry of `entries` in turn by name; a null value sets a null
  // handle.
  Attribute (*setInherent)(VEXOContext *, Attribute start, const std::vector<NamedEntry> &entries) = nullptr;
  // The entries listed after one the list held before, by the form taking
  // the context or (`byName`, for classes with properties) the form taking
  // the op's registered name.
  std::vector<NamedAttribute> (*populate)(VEXOContext *, Attribute start, bool byName) = nullptr;
  tarn::LogicalResult (*verifyInherent)(VEXOContext *, NamedAttrList &, EmitFn) = nullptr;
  tarn::LogicalResult (*adaptorVerify)(Attribute start, Location) = nullptr;
  // The properties an adaptor built from `start` hands out, and those of an
  // adaptor of an operation with them; null for classes without properties.
  Attribute (*adaptorProperties)(VEXOContext *, Attribute start, bool ofOperation) = nullptr;
  tarn::hash_code (*hash)(VEXOContext *, Attribute start) = nullptr;
  // Null for classes without property bytecode.
  tarn::LogicalResult (*read)(DialectBytecodeReader &, Location, Attribute &after) = nullptr;
  // What an operation with the properties `start` writes at `version`; null
  // for classes without property bytecode.
  std::vector<TapeEntry> (*write)(VEXOContext *, Attribute start, int64_t version) = nullptr;
  // An operation with the properties `start`, alone in a module, written to
  // a file at `version` and read back: the properties read (and whether
  // their hash is that of the written ones), or the write's or read's
  // failure. Null for classes without property bytecode.
  tarn::LogicalResult (*throughFile)(VEXOContext *, Attribute start, int64_t version, Attribute &after,
                                     bool &sameHash) = nullptr;
  // The build from result types, operands and named attributes; null for
  // classes without it.
  void (*genericBuild)(OpBuilder &, Location, ValueRange, tarn::ArrayRef<NamedAttribute>) = nullptr;
  // The inferring builds from operands and named attributes, and from
  // operands and properties; null for classes that infer nothing.
  Operation *(*inferringBuild)(OpBuilder &, Location, ValueRange, tarn::ArrayRef<NamedAttribute>) = nullptr;
  Operation *(*inferringPropertyBuild)(OpBuilder &, Location, ValueRange) = nullptr;
};

// Whether OpT converts the dictionary of its generic form by itself (the
// classes whose syntax reads properties).
template <typename OpT>
constexpr bool kHasParsedConversion = requires(typename OpT::Properties &prop, Attribute attr, EmitFn emit) {
  OpT::setPropertiesFromParsedAttr(prop, attr, emit);
};

template <typename OpT> bool startFrom(VEXOContext *context, Attribute start, typename OpT::Properties &prop) {
  if (!start)
    return true;
  CapturingDiagnosticHandler quiet(context);
  bool converted = tarn::succeeded(OpT::setPropertiesFromAttr(prop, start, nullptr));
  EXPECT_TRUE(converted) << "the start properties do not convert";
  return converted;
}

template <typename OpT> ClassHooks hooksOf(const char *cls) {
  using Properties = typename OpT::Properties;
  ClassHooks hooks;
  hooks.cls = cls;
  hooks.hasProperties = !std::is_same_v<Properties, EmptyProperties>;
  hooks.attributeNames = [] {
    tarn::ArrayRef<tarn::StringRef> names = OpT::getAttributeNames();
    std::vector<std::string> out;
    for (tarn::StringRef name : names)
      out.push_back(name.str());
    return out;
  };
  hooks.convert = [](VEXOContext *context, Attribute start, Attribute input, bool parsed, EmitFn emit,
                     Attribute &after) {
    Properties prop;
    if (!startFrom<OpT>(context, start, prop))
      return tarn::failure();
    tarn::LogicalResult result = tarn::failure();
    if (!parsed)
      result = OpT::setPropertiesFromAttr(prop, input, emit);
    else if constexpr (kHasParsedConversion<OpT>)
      result = OpT::setPropertiesFromParsedAttr(prop, input, emit);
    else
      ADD_FAILURE() << "no conversion of the generic form's dictionary";
    after = OpT::getPropertiesAsAttr(context, prop);
    return result;
  };
  hooks.hasParsedConversion = kHasParsedConversion<OpT>;
  hooks.convertOnOperation = [](VEXOContext *context, Attribute input, EmitFn emit, Attribute &after) {
    OperationState state(UnknownLoc::get(context), OpT::getOperationName());
    Operation *op = Operation::create(state);
    tarn::LogicalResult result = op->setPropertiesFromAttribute(input, emit);
    after = op->getPropertiesAsAttribute();
    op->destroy();
    return result;
  };
  hooks.equal = [](VEXOContext *context, Attribute start, Attribute other) {
    Properties prop, otherProp;
    bool converted = startFrom<OpT>(context, start, prop) && startFrom<OpT>(context, other, otherProp);
    return converted && prop == otherProp;
  };
  hooks.getInherent = [](VEXOContext *context, Attribute start, tarn::StringRef name) -> std::optional<Attribute> {
    Properties prop;
    if (!startFrom<OpT>(context, start, prop))
      return std::nullopt;
    return OpT::getInherentAttr(context, prop, name);
  };
  hooks.setInherent = [](VEXOContext *context, Attribute start, const std::vector<NamedEntry> &entries) {
    Properties prop;
    if (!startFrom<OpT>(context, start, prop))
      return Attribute();
    for (const NamedEntry &entry : entries)
      OpT::setInherentAttr(prop, entry.first, entry.second);
    return OpT::getPropertiesAsAttr(context, prop);
  };
  hooks.populate = [](VEXOContext *context, Attribute start, bool byName) {
    Properties prop;
    std::vector<NamedAttribute> listed;
    if (!startFrom<OpT>(context, start, prop))
      return listed;
    NamedAttrList list;
    list.append("held.before", UnitAttr::get(context));
    if constexpr (!std::is_same_v<Properties, EmptyProperties>) {
      if (byName)
        OpT::populateInherentAttrs(OperationName(OpT::getOperationName(), context), prop, list);
      else
        OpT::populateInherentAttrs(context, prop, list);
    } else {
      (void)byName; // the one form of empty properties
      OpT::populateInherentAttrs(context, prop, list);
    }
    bool held = false;
    for (NamedAttribute entry : list) {
      if (entry.getName() == "held.before")
        held = true;
      else
        listed.push_back(entry);
    }
    EXPECT_TRUE(held) << "the list lost what it held";
    return listed;
  };
  hooks.verifyInherent = [](VEXOContext *context, NamedAttrList &attrs, EmitFn emit) {
    return OpT::verifyInherentAttrs(OperationName(OpT::getOperationName(), context), attrs, emit);
  };
  hooks.adaptorVerify = [](Attribute start, Location loc) {
    Properties prop;
    if (start && !startFrom<OpT>(start.getContext(), start, prop))
      return tarn::failure();
    if constexpr (std::is_same_v<Properties, EmptyProperties>)
      return typename OpT::Adaptor(ValueRange{}, DictionaryAttr()).verify(loc);
    else
      return typename OpT::Adaptor(ValueRange{}, DictionaryAttr(), prop).verify(loc);
  };
  if constexpr (!std::is_same_v<Properties, EmptyProperties>)
    hooks.adaptorProperties = [](VEXOContext *context, Attribute start, bool ofOperation) {
      Properties prop;
      if (!startFrom<OpT>(context, start, prop))
        return Attribute();
      if (!ofOperation)
        return OpT::getPropertiesAsAttr(context, typename OpT::Adaptor(ValueRange{}, DictionaryAttr(), prop).getProperties());
      OperationState state(UnknownLoc::get(context), OpT::getOperationName());
      state.getOrAddProperties<Properties>() = prop;
      Operation *op = Operation::create(state);
      Attribute handed = OpT::getPropertiesAsAttr(context, typename OpT::Adaptor(ValueRange{}, tarn::cast<OpT>(op)).getProperties());
      op->destroy();
      return handed;
    };
  hooks.hash = [](VEXOContext *context, Attribute start) {
    Properties prop;
    (void)startFrom<OpT>(context, start, prop);
    return OpT::computePropertiesHash(prop);
  };
  if constexpr (requires(DialectBytecodeReader &reader, OperationState &state) { OpT::readProperties(reader, state); })
    hooks.read = [](DialectBytecodeReader &reader, Location loc, Attribute &after) {
      OperationState state(loc, OpT::getOperationName());
      tarn::LogicalResult result = OpT::readProperties(reader, state);
      after = OpT::getPropertiesAsAttr(loc.getContext(), state.getOrAddProperties<Properties>());
      return result;
    };
  if constexpr (requires(OpT op, DialectBytecodeWriter &writer) { op.writeProperties(writer); })
    hooks.write = [](VEXOContext *context, Attribute start, int64_t version) {
      RecordingWriter writer(version);
      OperationState state(UnknownLoc::get(context), OpT::getOperationName());
      if (!startFrom<OpT>(context, start, state.getOrAddProperties<Properties>()))
        return writer.tape;
      Operation *op = Operation::create(state);
      tarn::cast<OpT>(op).writeProperties(writer);
      op->destroy();
      return writer.tape;
    };
  if constexpr (requires(OpT op, DialectBytecodeWriter &writer) { op.writeProperties(writer); })
    hooks.throughFile = [](VEXOContext *context, Attribute start, int64_t version, Attribute &after, bool &sameHash) {
      Location loc = UnknownLoc::get(context);
      ::vexo::ModuleOp module = ::vexo::ModuleOp::create(loc);
      OperationState state(loc, OpT::getOperationName());
      if (!startFrom<OpT>(context, start, state.getOrAddProperties<Properties>())) {
        module.getOperation()->erase();
        return tarn::failure();
      }
      Operation *op = Operation::create(state);
      module.getBody()->push_back(op);
      Block into;
      tarn::LogicalResult result = writeAndRead(module.getOperation(), version, into);
      if (tarn::succeeded(result)) {
        Operation *read = &tarn::cast<::vexo::ModuleOp>(&into.front()).getBody()->front();
        after = read->getPropertiesAsAttribute();
        sameHash = read->hashProperties() == op->hashProperties();
      }
      module.getOperation()->erase();
      return result;
    };
  if constexpr (kHasGenericBuild<OpT>)
    hooks.genericBuild = [](OpBuilder &b, Location loc, ValueRange operands, tarn::ArrayRef<NamedAttribute> attrs) {
      (void)OpT::create(b, loc, TypeRange{}, operands, attrs);
    };
  if constexpr (OpT::template hasTrait<InferTypeOpInterface::Trait>()) {
    hooks.inferringBuild = [](OpBuilder &b, Location loc, ValueRange operands,
                              tarn::ArrayRef<NamedAttribute> attrs) -> Operation * {
      return OpT::create(b, loc, operands, attrs).getOperation();
    };
    hooks.inferringPropertyBuild = [](OpBuilder &b, Location loc, ValueRange operands) -> Operation * {
      return OpT::create(b, loc, operands, Properties()).getOperation();
    };
  }
  return hooks;
}

// The hooks of every class of the inventory, by operation name.
const std::map<std::string, ClassHooks> &allHooks() {
  static const std::map<std::string, ClassHooks> hooks = [] {
    std::map<std::string, ClassHooks> byName;
#define SPIRV_OP_CLASS(cls) byName.emplace(::vexo::spirv::cls::getOperationName().str(), hooksOf<::vexo::spirv::cls>(#cls));
#include "SPIRVOpClasses.h.inc"
#undef SPIRV_OP_CLASS
    return byName;
  }();
  return hooks;
}

class GeneratedPlumbingTest : public FunctionBodyFixture {
protected:
  // The hooks of the operation `name`; a test failure when there are none.
  const ClassHooks *hooks(const std::string &name) {
    auto found = allHooks().find(name);
    if (found == allHooks().end()) {
      ADD_FAILURE() << "no generated class for " << name;
      return nullptr;
    }
    return &found->second;
  }
  // The attribute written as `text`; null for a null text.
  Attribute maybeAttr(const char *text) { return text ? attr(text) : Attribute(); }
  // How a property attribute prints: "null" for none.
  static std::string printed(Attribute attr) { return attr ? print(attr) : "null"; }
  // Listed entries as "name = value", for a failure's message.
  static std::string described(const std::vector<NamedAttribute> &entries) {
    std::string text;
    for (NamedAttribute entry : entries)
      text += (text.empty() ? "" : ", ") + entry.getName().str() + " = " + printed(entry.getValue());
    return "{" + text + "}";
  }
  // The names that listing the inherent attributes of `start` gives; the
  // form taking the registered name lists the same entries.
  std::vector<std::string> listedNames(const ClassHooks &h, Attribute start) {
    std::vector<NamedAttribute> byContext = h.populate(getContext(), start, false);
    EXPECT_EQ(h.populate(getContext(), start, true), byContext) << "the two forms list apart";
    std::vector<std::string> names;
    for (NamedAttribute entry : byContext)
      names.push_back(entry.getName().str());
    return names;
  }
  // The names of every class's properties.
  static const std::set<std::string> &everyAttributeName() {
    static const std::set<std::string> names = [] {
      std::set<std::string> all;
      for (const auto &[name, h] : allHooks())
        for (const std::string &attribute : h.attributeNames())
          all.insert(attribute);
      return all;
    }();
    return names;
  }
  // One bit of every inventory line: the lines, read once.
  static const std::vector<InventoryLine> &inventory() {
    static const std::vector<InventoryLine> lines = readInventory();
    return lines;
  }
  // The errors reported since the last clear, joined by line breaks.
  std::string reported() {
    std::string joined;
    for (const std::string &message : errors())
      joined += (joined.empty() ? "" : "\n") + message;
    return joined;
  }
  // Two values of every kind that a generated property holds: every enum
  // attribute of the dialect (its last and its first case) and the builtin
  // and dialect attributes the properties store.
  const std::vector<Attribute> &pool() {
    if (valuePool.empty()) {
      for (const char *text : {"unit", "\"plumbing\"", "\"other\"", "7 : i64", "9 : i32", "true", "false",
                               "[1 : i32]", "[]", "array<i32: 1, 2>", "array<i32>", "dense<1> : vector<2xi32>",
                               "dense<[2, 3]> : vector<2xi32>", "@plumbing", "@other", "@plumbing::@nested",
                               "@other::@nested", "i32", "f32", "#spirv.vce<v1.0, [Shader], []>",
                               "#spirv.vce<v1.3, [Kernel], []>",
                               "#spirv.linkage_attributes<linkage_name = \"p\", linkage_type = <Import>>",
                               "#spirv.linkage_attributes<linkage_name = \"q\", linkage_type = <Export>>"})
        valuePool.push_back(attr(text));
      forEachEnumAttr([&]<typename AttrT>() {
        using ValueT = typename AttrT::ValueType;
        tarn::ArrayRef<ValueT> cases = EnumTraits<ValueT>::cases();
        valuePool.push_back(AttrT::get(getContext(), cases.back()));
        valuePool.push_back(AttrT::get(getContext(), cases.front()));
      });
    }
    return valuePool;
  }
  // A value that the property `name` of `h` keeps (`keeps`: the first of the
  // pool not among `taken`) or refuses (`!keeps`: the first of a few plain
  // kinds) when set by name; null when none does.
  Attribute candidate(const ClassHooks &h, const std::string &name, bool keeps,
                      const std::vector<NamedAttribute> &taken = {}) {
    std::vector<Attribute> plain = {attr("unit"), attr("\"plumbing\""), attr("7 : i64")};
    for (Attribute value : keeps ? pool() : plain) {
      if (std::any_of(taken.begin(), taken.end(), [&](NamedAttribute t) { return t.getValue() == value; }))
        continue;
      Attribute after = h.setInherent(getContext(), Attribute(), {{name, value}});
      auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(after);
      bool kept = dict && dict.get(name) == value;
      if (kept == keeps)
        return value;
    }
    return Attribute();
  }
  DictionaryAttr entry(const std::string &name, Attribute value) {
    return b.getDictionaryAttr({b.getNamedAttr(name, value)});
  }

private:
  std::vector<Attribute> valuePool;
};
using GeneratedPlumbingDeathTest = GeneratedPlumbingTest;

//===----------------------------------------------------------------------===//
// Every class of the inventory
//===----------------------------------------------------------------------===//

TEST_F(GeneratedPlumbingTest, EveryClassOfTheInventoryHasItsGeneratedMembers) {
  ASSERT_FALSE(inventory().empty()) << "cannot read " << SPIRV_OPS_INVENTORY;
  EXPECT_EQ(allHooks().size(), inventory().size());
  auto emitter = [&] { return emitError(loc()); };
  Attribute notADictionary = attr("1 : i32");
  for (const InventoryLine &line : inventory()) {
    SCOPED_TRACE(line.name);
    const ClassHooks *h = hooks(line.name);
    if (!h)
      continue;
    EXPECT_EQ(h->cls, line.cls);
    // The classes with properties are those that write them to bytecode.
    EXPECT_EQ(h->hasProperties, line.traits.count("BytecodeOpInterface") == 1);
    EXPECT_EQ(h->read != nullptr, h->hasProperties);
    EXPECT_EQ(h->inferringBuild != nullptr, line.traits.count("InferTypeOpInterface") == 1);

    // Names in byte order, the segment sizes last.
    std::vector<std::string> names = h->attributeNames();
    std::vector<std::string> declared = names;
    if (!declared.empty() && declared.back() == kSegmentSizes)
      declared.pop_back();
    EXPECT_TRUE(std::is_sorted(declared.begin(), declared.end()));
    EXPECT_EQ(std::count(declared.begin(), declared.end(), kSegmentSizes), 0);
    EXPECT_EQ(names.empty(), !h->hasProperties);

    // Only a dictionary converts, in either form; without an emitter the
    // failure is silent.
    for (bool parsed : {false, true})
      for (Attribute input : {notADictionary, Attribute()}) {
        if (parsed && !h->hasParsedConversion)
          continue;
        Attribute after;
        clear();
        EXPECT_TRUE(tarn::failed(h->convert(getContext(), Attribute(), input, parsed, emitter, after)));
        EXPECT_EQ(reported(), "expected DictionaryAttr to set properties");
        clear();
        EXPECT_TRUE(tarn::failed(h->convert(getContext(), Attribute(), input, parsed, nullptr, after)));
        EXPECT_EQ(reported(), "");
        // The same through an operation of the class.
        if (parsed)
          continue;
        clear();
        EXPECT_TRUE(tarn::failed(h->convertOnOperation(getContext(), input, emitter, after)));
        EXPECT_EQ(reported(), "expected DictionaryAttr to set properties");
      }
    Attribute after;
    clear();
    EXPECT_TRUE(tarn::succeeded(h->convert(getContext(), Attribute(), b.getDictionaryAttr({}), false, emitter, after)));
    EXPECT_TRUE(tarn::succeeded(h->convertOnOperation(getContext(), b.getDictionaryAttr({}), emitter, after)));
    EXPECT_EQ(reported(), "");
    EXPECT_EQ(h->getInherent(getContext(), Attribute(), "no_such_attribute"), std::nullopt);

    if (!h->hasProperties) {
      // Empty properties: any dictionary converts and none comes back; the
      // parsed form knows no key; one hash for all.
      EXPECT_TRUE(tarn::succeeded(
          h->convert(getContext(), Attribute(), attr("{a = 1 : i32, b = \"x\"}"), false, emitter, after)));
      EXPECT_FALSE(after);
      if (h->hasParsedConversion) {
        EXPECT_TRUE(tarn::succeeded(h->convert(getContext(), Attribute(), attr("{}"), true, emitter, after)));
        clear();
        EXPECT_TRUE(tarn::failed(
            h->convert(getContext(), Attribute(), attr("{a = 1 : i32, b = 2 : i32}"), true, emitter, after)));
        EXPECT_EQ(reported(), "unknown key 'a' when parsing properties dictionary");
      }
      EXPECT_EQ(h->hash(getContext(), Attribute()), kEmptyHash);
      EXPECT_TRUE(h->equal(getContext(), Attribute(), Attribute()));
      // No name of another class's properties is inherent here.
      for (const std::string &name : everyAttributeName())
        EXPECT_EQ(h->getInherent(getContext(), Attribute(), name), std::nullopt) << name;
      EXPECT_EQ(listedNames(*h, Attribute()), std::vector<std::string>{});
      clear();
      EXPECT_TRUE(tarn::succeeded(h->adaptorVerify(Attribute(), loc())));
      EXPECT_EQ(reported(), "");
      continue;
    }

    // Every property with a value of its kind, as a dictionary; values of
    // one kind differ from property to property.
    std::vector<NamedAttribute> full;
    for (const std::string &name : declared) {
      SCOPED_TRACE(name);
      // Inherent even when absent.
      EXPECT_EQ(h->getInherent(getContext(), Attribute(), name), std::optional<Attribute>(Attribute()));
      // A value of its kind is kept by name, converts, reads back by name,
      // is listed and hashes apart from none.
      Attribute kept = candidate(*h, name, true);
      EXPECT_TRUE(kept) << "no value of the pool is kept by name";
      // Values apart from the other properties', where the pool has them.
      Attribute distinct = candidate(*h, name, true, full);
      if (kept)
        full.push_back(b.getNamedAttr(name, distinct ? distinct : kept));
      if (kept) {
        DictionaryAttr start = entry(name, kept);
        clear();
        EXPECT_TRUE(tarn::succeeded(h->convert(getContext(), Attribute(), start, false, emitter, after)));
        EXPECT_EQ(reported(), "");
        auto dict = tarn::dyn_cast_or_null<DictionaryAttr>(after);
        EXPECT_TRUE(dict && dict.get(name) == kept) << printed(after);
        EXPECT_EQ(h->getInherent(getContext(), start, name), std::optional<Attribute>(kept));
        // Listed alone, but for the segment sizes, which are always there.
        std::vector<std::string> alone;
        for (const std::string &listedName : names)
          if (listedName == name || listedName == kSegmentSizes)
            alone.push_back(listedName);
        EXPECT_EQ(listedNames(*h, start), alone);
        EXPECT_NE(h->hash(getContext(), start), h->hash(getContext(), Attribute()));
        EXPECT_FALSE(h->equal(getContext(), start, Attribute()));
        EXPECT_TRUE(h->equal(getContext(), start, start));
        // Another kind by name clears it, and so does a null value.
        if (Attribute other = candidate(*h, name, false)) {
          Attribute cleared = h->setInherent(getContext(), start, {{name, other}});
          auto clearedDict = tarn::dyn_cast_or_null<DictionaryAttr>(cleared);
          EXPECT_FALSE(clearedDict && clearedDict.get(name)) << printed(cleared);
        }
        if (name != kSegmentSizes) {
          Attribute cleared = h->setInherent(getContext(), start, {{name, Attribute()}});
          auto clearedDict = tarn::dyn_cast_or_null<DictionaryAttr>(cleared);
          EXPECT_FALSE(clearedDict && clearedDict.get(name)) << printed(cleared);
        }
      }
      // A value of another kind is refused, naming the entry and the value.
      Attribute refused = candidate(*h, name, false);
      if (!refused)
        continue;
      clear();
      EXPECT_TRUE(tarn::failed(h->convert(getContext(), Attribute(), entry(name, refused), false, emitter, after)));
      EXPECT_EQ(reported(), "Invalid attribute `" + name + "` in property conversion: " + print(refused));
      clear();
      EXPECT_TRUE(tarn::failed(h->convert(getContext(), Attribute(), entry(name, refused), false, nullptr, after)));
      EXPECT_EQ(reported(), "");
      // An attribute list's check refuses it too, after what the caller's
      // emitter says.
      NamedAttrList list;
      list.append(name, refused);
      clear();
      EXPECT_TRUE(tarn::failed(h->verifyInherent(getContext(), list, [&] { return emitError(loc()) << "prefix: "; })));
      EXPECT_EQ(reported().rfind("prefix: attribute '" + name + "' failed to satisfy constraint: ", 0), 0u)
          << reported();
    }

    // All of them convert together and survive the property bytecode at
    // both versions: each is written as what it is and read back as its
    // kind.
    DictionaryAttr all = b.getDictionaryAttr(full);
    Attribute converted;
    EXPECT_TRUE(tarn::succeeded(h->convert(getContext(), Attribute(), all, false, emitter, converted)));
    auto convertedDict = tarn::dyn_cast_or_null<DictionaryAttr>(converted);
    for (NamedAttribute named : full)
      EXPECT_TRUE(convertedDict && convertedDict.get(named.getName()) == named.getValue()) << named.getName().str();
    // An operation of the class converts them alike; they compare equal to
    // themselves and unequal to none; adaptors hand them out as given.
    Attribute onOperation;
    EXPECT_TRUE(tarn::succeeded(h->convertOnOperation(getContext(), all, emitter, onOperation)));
    EXPECT_EQ(onOperation, converted) << printed(onOperation);
    // Both forms of the list name each present property with its value, in
    // the order of the name table (the segment sizes last, always there).
    std::vector<NamedAttribute> listedInOrder;
    for (const std::string &name : names) {
      Attribute value = name == kSegmentSizes ? h->getInherent(getContext(), all, name).value_or(Attribute())
                                              : convertedDict ? convertedDict.get(name) : Attribute();
      if (value)
        listedInOrder.push_back(b.getNamedAttr(name, value));
    }
    for (bool byName : {false, true}) {
      std::vector<NamedAttribute> listed = h->populate(getContext(), all, byName);
      EXPECT_EQ(listed, listedInOrder) << (byName ? "by the registered name: " : "by the context: ")
                                       << described(listed) << " against " << described(listedInOrder);
    }
    EXPECT_TRUE(h->equal(getContext(), all, all));
    if (!full.empty()) {
      EXPECT_FALSE(h->equal(getContext(), all, Attribute()));
    }
    for (bool ofOperation : {false, true}) {
      Attribute handed = h->adaptorProperties(getContext(), all, ofOperation);
      EXPECT_EQ(handed, converted) << (ofOperation ? "of an operation: " : "given properties: ") << printed(handed);
    }
    for (int64_t version : {int64_t(5), int64_t(6)}) {
      SCOPED_TRACE(version);
      std::vector<TapeEntry> tape = h->write(getContext(), all, version);
      std::vector<Attribute> written;
      for (const TapeEntry &e : tape)
        if (e.kind != TapeEntry::Integer)
          written.push_back(e.attr);
      if (names.size() != declared.size() && version < 6)
        written.pop_back(); // the segment sizes
      std::vector<Attribute> values;
      for (NamedAttribute named : full)
        values.push_back(named.getValue());
      EXPECT_EQ(written, values);
      TapeReader reader(getContext(), version, tape);
      clear();
      EXPECT_TRUE(tarn::succeeded(h->read(reader, loc(), after)));
      EXPECT_EQ(reported(), "");
      EXPECT_TRUE(reader.atEnd());
      EXPECT_EQ(after, converted) << printed(after) << " against " << printed(converted);
      // and through a file.
      bool sameHash = false;
      after = Attribute();
      clear();
      EXPECT_TRUE(tarn::succeeded(h->throughFile(getContext(), all, version, after, sameHash))) << reported();
      EXPECT_EQ(after, converted) << printed(after) << " against " << printed(converted);
      EXPECT_TRUE(sameHash);
    }
  }
}

// The generic builders end the process on named attributes that do not
// convert, and the inferring ones on operands they cannot infer from (a
// fixed rule needs none).
TEST_F(GeneratedPlumbingDeathTest, GenericBuildersEndTheProcessOnWhatTheyCannotMake) {
  for (const InventoryLine &line : inventory()) {
    SCOPED_TRACE(line.name);
    const ClassHooks *h = hooks(line.name);
    if (!h)
      continue;
    if (h->hasProperties && h->genericBuild) {
      std::vector<std::string> names = h->attributeNames();
      for (const std::string &name : names) {
        Attribute refused = name == kSegmentSizes ? Attribute() : candidate(*h, name, false);
        if (!refused)
          continue;
        std::vector<NamedAttribute> wrong = {b.getNamedAttr(name, refused)};
        EXPECT_DEATH(h->genericBuild(b, loc(), ValueRange{}, wrong), "Property conversion failed\\.");
        if (h->inferringBuild) {
          EXPECT_DEATH((void)h->inferringBuild(b, loc(), ValueRange{}, wrong), "Property conversion failed\\.");
        }
        break;
      }
    }
    if (!h->inferringBuild)
      continue;
    if (line.infer.rfind("fixed", 0) == 0) {
      Operation *op = h->inferringBuild(b, loc(), ValueRange{}, {});
      ASSERT_TRUE(op);
      EXPECT_EQ(op->getNumResults(), 1u);
      op->erase();
      op = h->inferringPropertyBuild(b, loc(), ValueRange{});
      ASSERT_TRUE(op);
      EXPECT_EQ(op->getNumResults(), 1u);
      op->erase();
      continue;
    }
    EXPECT_DEATH((void)h->inferringBuild(b, loc(), ValueRange{}, {}), "Failed to infer result type\\(s\\)\\.");
    EXPECT_DEATH((void)h->inferringPropertyBuild(b, loc(), ValueRange{}), "Failed to infer result type\\(s\\)\\.");
  }
}

//===----------------------------------------------------------------------===//
// Particular cases
//===----------------------------------------------------------------------===//

// Which generated member a case runs.
enum class Member {
  Convert,        // properties from a generic attribute
  ConvertParsed,  // properties from the generic form's dictionary
  GetInherent,    // an inherent attribute by the name `input`: "absent", "null" or its value
  SetInherent,    // each entry of the dictionary `input` set by name
  Populate,       // the inherent attributes listed, their names joined by ", "
  VerifyInherent, // the checks of the named attributes in the dictionary `input`, or in the dictionaries of
                  // the array `input` in their order
  Adaptor,        // the adaptor's verify
  Read,           // the bytecode reader handing out the attributes of the array `input` in order
  ReadRepeating,  // the bytecode reader handing out `input` for every read
  Write,          // the bytecode writer at version `input` (null: 6), each write as "required X", "optional
                  // null" or "integer N", joined by ", "
  Names,          // the attribute-name table, joined by ", "
  Hash,           // "equal" or "differs": the hash and the comparison of `start` against the properties `input`
                  // converts to ("hash equal, properties differ" or the other way when they disagree)
  File,           // an operation with the properties `start`, alone in a module, through a file at version `input`
                  // (null: at 5 and at 6, alike): the properties read back, or the write's or read's errors
};

struct PropertyCase {
  PropertyCase(const char *op, Member member, const char *start, const char *input, const char *errors = nullptr,
               const char *after = nullptr, int reads = -1)
      : op(op), member(member), start(start), input(input), errors(errors), after(after), reads(reads) {}
  const char *op;
  Member member;
  const char *start; // the properties it starts from, as the attribute they convert from ("$N": the N-th
                     // attribute given to the run); null: fresh ones
  const char *input;
  const char *errors; // what it reports, joined by line breaks; null: it succeeds
  const char *after;  // the properties it leaves or the answer it gives, printed; null: not looked at
  int reads;         // for the reads, how many attributes were taken; -1: not looked at
};

class GeneratedPlumbingCaseTest : public GeneratedPlumbingTest {
protected:
  // The entries of the dictionary `input` in its order, or those of the
  // dictionaries of the array `input` in their order, a string of the array
  // standing for its name with a null value.
  static std::vector<NamedEntry> entries(Attribute input) {
    std::vector<NamedEntry> out;
    auto append = [&](Attribute element) {
      if (auto name = tarn::dyn_cast<StringAttr>(element)) {
        out.emplace_back(name.getValue().str(), Attribute());
        return;
      }
      for (NamedAttribute named : tarn::cast<DictionaryAttr>(element))
        out.emplace_back(named.getName().str(), named.getValue());
    };
    if (auto ordered = tarn::dyn_cast<ArrayAttr>(input)) {
      for (Attribute element : ordered)
        append(element);
    } else {
      append(input);
    }
    return out;
  }

  // Runs `cases`; `built` holds the attributes, which the text cannot write,
  // that a case starts from as "$N".
  void run(tarn::ArrayRef<PropertyCase> cases, const std::vector<Attribute> &built = {}) {
    auto emitter = [&] { return emitError(loc()); };
    for (const PropertyCase &c : cases) {
      SCOPED_TRACE(std::string(c.op) + " " + (c.start ? c.start : "") + " " + (c.input ? c.input : "null"));
      const ClassHooks *h = hooks(c.op);
      if (!h)
        continue;
      Attribute start;
      if (c.start && c.start[0] == '$')
        start = built.at(std::stoul(c.start + 1));
      else
        start = maybeAttr(c.start);
      Attribute after;
      std::string answer;
      tarn::LogicalResult result = tarn::success();
      std::optional<size_t> reads;
      clear();
      switch (c.member) {
      case Member::Convert:
      case Member::ConvertParsed:
        result = h->convert(getContext(), start, maybeAttr(c.input), c.member == Member::ConvertParsed, emitter,
                            after);
        answer = printed(after);
        break;
      case Member::GetInherent: {
        std::optional<Attribute> found = h->getInherent(getContext(), start, c.input);
        answer = !found ? "absent" : printed(*found);
        break;
      }
      case Member::SetInherent:
        answer = printed(h->setInherent(getContext(), start, entries(attr(c.input))));
        break;
      case Member::Populate:
        for (const std::string &name : listedNames(*h, start))
          answer += (answer.empty() ? "" : ", ") + name;
        break;
      case Member::VerifyInherent: {
        NamedAttrList list;
        for (const NamedEntry &named : entries(attr(c.input)))
          list.append(named.first, named.second);
        result = h->verifyInherent(getContext(), list, emitter);
        break;
      }
      case Member::Adaptor:
        result = h->adaptorVerify(start, loc());
        break;
      case Member::Read:
      case Member::ReadRepeating: {
        if (!h->read) {
          ADD_FAILURE() << "no property bytecode";
          continue;
        }
        std::vector<Attribute> attrs;
        if (c.member == Member::Read) {
          for (Attribute element : tarn::cast<ArrayAttr>(attr(c.input)))
            attrs.push_back(element);
        }
        AttributeListReader list(getContext(), attrs);
        OneAttributeReader repeating(maybeAttr(c.member == Member::ReadRepeating ? c.input : "unit"));
        AttributeListReader &reader = c.member == Member::Read ? list : repeating;
        result = h->read(reader, loc(), after);
        answer = printed(after);
        reads = reader.read();
        break;
      }
      case Member::Write:
        if (!h->write) {
          ADD_FAILURE() << "no property bytecode";
          continue;
        }
        for (const TapeEntry &e : h->write(getContext(), start, c.input ? std::stoi(c.input) : 6)) {
          answer += answer.empty() ? "" : ", ";
          if (e.kind == TapeEntry::Integer)
            answer += "integer " + std::to_string(e.number);
          else
            answer += (e.kind == TapeEntry::Required ? "required " : "optional ") + printed(e.attr);
        }
        break;
      case Member::Names:
        for (const std::string &name : h->attributeNames())
          answer += (answer.empty() ? "" : ", ") + name;
        break;
      case Member::Hash: {
        bool sameHash = h->hash(getContext(), start) == h->hash(getContext(), maybeAttr(c.input));
        bool same = h->equal(getContext(), start, maybeAttr(c.input));
        answer = sameHash == same ? (same ? "equal" : "differs")
                                  : (sameHash ? "hash equal, properties differ" : "hash differs, properties equal");
        break;
      }
      case Member::File: {
        if (!h->throughFile) {
          ADD_FAILURE() << "no property bytecode";
          continue;
        }
        std::vector<int64_t> versions = {5, 6};
        if (c.input)
          versions = {std::stoi(c.input)};
        std::string before;
        for (int64_t version : versions) {
          if (version != versions.front()) {
            // What the earlier version gave, to compare with this one's.
            before = std::string(tarn::succeeded(result) ? "" : "failed: ") + reported() + " | " + answer;
            clear();
          }
          bool sameHash = false;
          after = Attribute();
          result = h->throughFile(getContext(), start, version, after, sameHash);
          answer = printed(after);
          if (tarn::succeeded(result)) {
            EXPECT_TRUE(sameHash) << "the hash of what was read at version " << version << " differs";
          }
        }
        if (versions.size() > 1) {
          EXPECT_EQ(before, std::string(tarn::succeeded(result) ? "" : "failed: ") + reported() + " | " + answer)
              << "the versions differ";
        }
        break;
      }
      }
      EXPECT_EQ(tarn::succeeded(result), c.errors == nullptr);
      EXPECT_EQ(reported(), c.errors ? c.errors : "");
      if (c.after) {
        EXPECT_EQ(answer, c.after);
      }
      if (c.reads >= 0) {
        EXPECT_EQ(reads, size_t(c.reads));
      }
    }
  }
};

// What writing an operation lacking two of its required properties reports.
constexpr const char *kTwoNullWrites =
    "cannot write a null attribute to bytecode\ncannot write a null attribute to bytecode";

constexpr Member Convert = Member::Convert, Parsed = Member::ConvertParsed, Get = Member::GetInherent,
                 Set = Member::SetInherent, Populate = Member::Populate, VerifyInherent = Member::VerifyInherent,
                 Adaptor = Member::Adaptor, Read = Member::Read, ReadRepeating = Member::ReadRepeating,
                 Write = Member::Write, Names = Member::Names, Hash = Member::Hash, File = Member::File;

TEST_F(GeneratedPlumbingCaseTest, AtomicsAndBarriers) {
  const char *all = "{equal_semantics = #spirv.memory_semantics<Acquire>, memory_scope = #spirv.scope<Device>, "
                    "unequal_semantics = #spirv.memory_semantics<Release>}";
  const char *release = "{unequal_semantics = #spirv.memory_semantics<Release>}";
  const PropertyCase cases[] = {
      {"spirv.AtomicCompareExchange", Names, nullptr, nullptr, nullptr,
       "equal_semantics, memory_scope, unequal_semantics"},
      {"spirv.ControlBarrier", Names, nullptr, nullptr, nullptr, "execution_scope, memory_scope, memory_semantics"},
      {"spirv.AtomicXor", Names, nullptr, nullptr, nullptr, "memory_scope, semantics"},
      {"spirv.NamedBarrierInitialize", Names, nullptr, nullptr, nullptr, ""},
      // Absent properties give no attribute; present ones come back in name order.
      {"spirv.AtomicCompareExchange", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.AtomicCompareExchange", Convert, nullptr, release, nullptr, release},
      {"spirv.AtomicCompareExchange", Convert, release,
       "{memory_scope = #spirv.scope<Device>, equal_semantics = #spirv.memory_semantics<Acquire>}", nullptr, all},
      {"spirv.AtomicCompareExchange", Populate, all, nullptr, nullptr,
       "equal_semantics, memory_scope, unequal_semantics"},
      {"spirv.AtomicCompareExchange", Hash, all, all, nullptr, "equal"},
      {"spirv.AtomicCompareExchange", Hash, all,
       "{equal_semantics = #spirv.memory_semantics<Acquire>, memory_scope = #spirv.scope<Device>, "
       "unequal_semantics = #spirv.memory_semantics<Acquire>}",
       nullptr, "differs"},
      // A wrong kind by name clears the property.
      {"spirv.AtomicCompareExchange", Set, all, "{memory_scope = #spirv.memory_semantics<None>}", nullptr,
       "{equal_semantics = #spirv.memory_semantics<Acquire>, unequal_semantics = #spirv.memory_semantics<Release>}"},
      {"spirv.AtomicCompareExchange", Get, release, "memory_scope", nullptr, "null"},
      {"spirv.AtomicCompareExchange", Get, all, "semantics", nullptr, "absent"},
      // Conversion messages.
      {"spirv.AtomicCompareExchange", Convert, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      {"spirv.AtomicCompareExchange", Convert, nullptr, "{memory_scope = #spirv.memory_semantics<None>}",
       "Invalid attribute `memory_scope` in property conversion: #spirv.memory_semantics<None>"},
      {"spirv.AtomicCompareExchange", Convert, nullptr, "{equal_semantics = #spirv.scope<Device>}",
       "Invalid attribute `equal_semantics` in property conversion: #spirv.scope<Device>"},
      {"spirv.AtomicCompareExchange", Convert, nullptr, "{unequal_semantics = 2 : i32}",
       "Invalid attribute `unequal_semantics` in property conversion: 2 : i32"},
      // What converted before the failure stays; an absent entry keeps its value.
      {"spirv.ControlBarrier", Convert, "{memory_semantics = #spirv.memory_semantics<Acquire>}",
       "{execution_scope = #spirv.scope<Device>, memory_scope = 1 : i32}",
       "Invalid attribute `memory_scope` in property conversion: 1 : i32",
       "{execution_scope = #spirv.scope<Device>, memory_semantics = #spirv.memory_semantics<Acquire>}"},
      {"spirv.NamedBarrierInitialize", Convert, nullptr, "{memory_scope = 1}", nullptr, "null"},
      // Adaptors check presence in name order.
      {"spirv.AtomicCompareExchange", Adaptor, "{memory_scope = #spirv.scope<Device>}", nullptr,
       "'spirv.AtomicCompareExchange' op requires attribute 'equal_semantics'"},
      {"spirv.AtomicLoad", Adaptor, nullptr, nullptr, "'spirv.AtomicLoad' op requires attribute 'memory_scope'"},
      {"spirv.AtomicLoad", Adaptor, "{memory_scope = #spirv.scope<Device>, semantics = #spirv.memory_semantics<None>}",
       nullptr, nullptr},
      {"spirv.MemoryBarrier", Adaptor, nullptr, nullptr, "'spirv.MemoryBarrier' op requires attribute 'memory_scope'"},
      // By name, the first failing entry in name order.
      {"spirv.AtomicCompareExchange", VerifyInherent, nullptr, "{unequal_semantics = 1 : i32, memory_scope = 1 : i32}",
       "attribute 'memory_scope' failed to satisfy constraint: valid SPIR-V Scope"},
      // Bytecode reads the properties in name order, each as its kind.
      {"spirv.AtomicExchange", Read, nullptr, "[#spirv.scope<Subgroup>, #spirv.memory_semantics<Release>]", nullptr,
       "{memory_scope = #spirv.scope<Subgroup>, semantics = #spirv.memory_semantics<Release>}", 2},
      {"spirv.AtomicExchange", Read, nullptr, "[#spirv.scope<Device>, #spirv.scope<Device>]",
       "expected vexo::spirv::MemorySemanticsAttr, but got: #spirv.scope<Device>"},
      {"spirv.AtomicCompareExchange", Read, nullptr, "[#spirv.scope<Device>, #spirv.scope<Device>]",
       "expected vexo::spirv::MemorySemanticsAttr, but got: #spirv.scope<Device>"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, CompositesAndShuffles) {
  const char *indices = "{indices = [1 : i32, 0 : i32]}";
  const PropertyCase cases[] = {
      {"spirv.CompositeExtract", Convert, nullptr, "[1 : i32]", "expected DictionaryAttr to set properties"},
      {"spirv.CompositeExtract", Convert, nullptr, "{indices = 1 : i32}",
       "Invalid attribute `indices` in property conversion: 1 : i32"},
      {"spirv.CompositeExtract", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.CompositeInsert", Convert, nullptr, "{indices = \"x\"}",
       "Invalid attribute `indices` in property conversion: \"x\""},
      {"spirv.CompositeInsert", Convert, nullptr, "{indices = [1 : i64]}", nullptr, "{indices = [1 : i64]}"},
      {"spirv.VectorShuffle", Convert, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      {"spirv.VectorShuffle", Convert, nullptr, "{components = {}}",
       "Invalid attribute `components` in property conversion: {}"},
      {"spirv.VectorShuffle", Convert, nullptr, "{components = []}", nullptr, "{components = []}"},
      // The parsed dictionary of the generic form names what is missing and
      // what is unknown.
      {"spirv.CompositeExtract", Parsed, nullptr, "{}",
       "expected key entry for indices in DictionaryAttr to set Properties."},
      {"spirv.CompositeExtract", Parsed, nullptr, "{indices = [0 : i32], extra = 1 : i32}",
       "unknown key 'extra' when parsing properties dictionary"},
      {"spirv.CompositeInsert", Parsed, nullptr, "{indices = 2 : i32}",
       "Invalid attribute `indices` in property conversion: 2 : i32"},
      {"spirv.CompositeInsert", Parsed, nullptr, "{indices = [0 : i32]}", nullptr, "{indices = [0 : i32]}"},
      // By name: set, read back, and cleared by another kind.
      {"spirv.CompositeExtract", Set, nullptr, indices, nullptr, "{indices = [1 : i32, 0 : i32]}"},
      {"spirv.CompositeExtract", Get, indices, "indices", nullptr, "[1 : i32, 0 : i32]"},
      {"spirv.CompositeExtract", Get, indices, "components", nullptr, "absent"},
      {"spirv.CompositeExtract", Set, indices, "{indices = 1 : i32}", nullptr, "null"},
      {"spirv.VectorShuffle", Set, nullptr, "{components = [1 : i32, 0 : i32]}", nullptr,
       "{components = [1 : i32, 0 : i32]}"},
      // Adaptors: presence, then the element kind, with the operation name written out.
      {"spirv.CompositeExtract", Adaptor, nullptr, nullptr, "'spirv.CompositeExtract' op requires attribute 'indices'"},
      {"spirv.CompositeExtract", Adaptor, "{indices = [1 : i64]}", nullptr,
       "'spirv.CompositeExtract' op attribute 'indices' failed to satisfy constraint: 32-bit integer array attribute"},
      {"spirv.CompositeExtract", Adaptor, "{indices = []}", nullptr, nullptr},
      {"spirv.CompositeInsert", Adaptor, nullptr, nullptr, "'spirv.CompositeInsert' op requires attribute 'indices'"},
      {"spirv.CompositeInsert", Adaptor, "{indices = [1 : i64]}", nullptr,
       "'spirv.CompositeInsert' op attribute 'indices' failed to satisfy constraint: 32-bit integer array attribute"},
      {"spirv.CompositeInsert", Adaptor, "{indices = []}", nullptr, nullptr},
      {"spirv.VectorShuffle", Adaptor, nullptr, nullptr, "'spirv.VectorShuffle' op requires attribute 'components'"},
      {"spirv.VectorShuffle", Adaptor, "{components = [1 : i64]}", nullptr,
       "'spirv.VectorShuffle' op attribute 'components' failed to satisfy constraint: 32-bit integer array "
       "attribute"},
      {"spirv.VectorShuffle", Adaptor, "{components = []}", nullptr, nullptr},
      // Bytecode reads an array of indices only.
      {"spirv.CompositeExtract", ReadRepeating, nullptr, "1 : i32", "expected vexo::ArrayAttr, but got: 1 : i32"},
      {"spirv.CompositeInsert", ReadRepeating, nullptr, "[2 : i32]", nullptr, "{indices = [2 : i32]}"},
  };
  run(cases);
}

// Operations without properties take any dictionary and know no key; the
// sweep runs that on every class, these are the values the family tests
// named.
TEST_F(GeneratedPlumbingCaseTest, EmptyProperties) {
  const PropertyCase cases[] = {
      {"spirv.CL.acos", Convert, nullptr, "\"text\"", "expected DictionaryAttr to set properties"},
      {"spirv.CL.acos", Convert, nullptr, "{a = 1 : i32}", nullptr, "null"},
      {"spirv.CL.acos", Get, nullptr, "anything", nullptr, "absent"},
      {"spirv.CL.acos", Hash, nullptr, nullptr, nullptr, "equal"},
      {"spirv.Bitcast", Convert, nullptr, "[1 : i32]", "expected DictionaryAttr to set properties"},
      {"spirv.UConvert", Convert, nullptr, "{a = 1 : i32, b = \"x\"}", nullptr, "null"},
      {"spirv.IAddCarry", Parsed, nullptr, "{}", nullptr, "null"},
      {"spirv.UMulExtended", Parsed, nullptr, "{a = 1 : i32, b = 2 : i32}",
       "unknown key 'a' when parsing properties dictionary"},
      {"spirv.UMulExtended", Parsed, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      // The first unknown key in name order.
      {"spirv.GL.SClamp", Parsed, nullptr, "{b = 1 : i32, a = 2 : i32}",
       "unknown key 'a' when parsing properties dictionary"},
      {"spirv.GL.SClamp", Parsed, nullptr, "{}", nullptr},
      {"spirv.FOrdEqual", Convert, nullptr, "{a = 1 : i32, b = \"x\"}", nullptr, "null"},
      {"spirv.All", Convert, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      // Operand and result names are no attributes.
      {"spirv.ULessThan", Get, nullptr, "result", nullptr, "absent"},
      {"spirv.Any", Get, nullptr, "vector", nullptr, "absent"},
      {"spirv.LogicalAnd", Populate, nullptr, nullptr, nullptr, ""},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, BranchesSwitchesAndCalls) {
  const char *sizes = "{operandSegmentSizes = array<i32: 1, 2, 3>}";
  const PropertyCase cases[] = {
      {"spirv.Branch", Convert, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      {"spirv.Branch", Convert, nullptr, "{anything = 1 : i32}", nullptr, "null"},
      {"spirv.BranchConditional", Convert, nullptr, "[1 : i32]", "expected DictionaryAttr to set properties"},
      {"spirv.BranchConditional", Convert, nullptr, "{branch_weights = \"w\"}",
       "Invalid attribute `branch_weights` in property conversion: \"w\""},
      {"spirv.BranchConditional", Convert, nullptr, "{operandSegmentSizes = [1 : i32]}",
       "for `operandSegmentSizes`: expected a dense i32 array attribute, but got: [1 : i32]"},
      {"spirv.BranchConditional", Convert, nullptr, "{operand_segment_sizes = array<i32: 1, 2>}",
       "for `operandSegmentSizes`: expected a dense i32 array of 3 elements, but got 2"},
      // The legacy key fills the sizes; the written name is the new one, and
      // it is always there.
      {"spirv.BranchConditional", Convert, nullptr, "{operand_segment_sizes = array<i32: 1, 2, 0>}", nullptr,
       "{operandSegmentSizes = array<i32: 1, 2, 0>}"},
      {"spirv.BranchConditional", Convert, nullptr, "{}", nullptr, "{operandSegmentSizes = array<i32: 0, 0, 0>}"},
      {"spirv.Switch", Convert, nullptr, "{case_operand_segments = [1 : i32]}",
       "Invalid attribute `case_operand_segments` in property conversion: [1 : i32]"},
      {"spirv.Switch", Convert, nullptr, "{literals = array<i32: 1>}",
       "Invalid attribute `literals` in property conversion: array<i32: 1>"},
      {"spirv.Switch", Convert, nullptr, "{}", nullptr},
      {"spirv.Switch", Adaptor, nullptr, nullptr, "'spirv.Switch' op requires attribute 'case_operand_segments'"},
      {"spirv.FunctionCall", Convert, nullptr, "{callee = @outer::@inner}",
       "Invalid attribute `callee` in property conversion: @outer::@inner"},
      {"spirv.FunctionCall", Convert, nullptr, "{arg_attrs = {}}",
       "Invalid attribute `arg_attrs` in property conversion: {}"},
      {"spirv.FunctionCall", Convert, nullptr, "{res_attrs = 1 : i32}",
       "Invalid attribute `res_attrs` in property conversion: 1 : i32"},
      {"spirv.FunctionCall", Convert, nullptr, "{callee = @f, arg_attrs = [1 : i32]}", nullptr,
       "{arg_attrs = [1 : i32], callee = @f}"},
      // The parsed form of the conditional branch knows only the weights.
      {"spirv.BranchConditional", Parsed, nullptr, "{branch_weights = [1 : i32, 2 : i32]}", nullptr,
       "{branch_weights = [1 : i32, 2 : i32], operandSegmentSizes = array<i32: 0, 0, 0>}"},
      {"spirv.BranchConditional", Parsed, nullptr, "{operandSegmentSizes = array<i32: 1, 0, 0>}",
       "unknown key 'operandSegmentSizes' when parsing properties dictionary"},
      // The segment sizes by either name; the weights are inherent even when
      // absent, other names are not.
      {"spirv.BranchConditional", Get, sizes, "operandSegmentSizes", nullptr, "array<i32: 1, 2, 3>"},
      {"spirv.BranchConditional", Get, sizes, "operand_segment_sizes", nullptr, "array<i32: 1, 2, 3>"},
      {"spirv.BranchConditional", Get, sizes, "branch_weights", nullptr, "null"},
      {"spirv.BranchConditional", Get, sizes, "weights", nullptr, "absent"},
      {"spirv.BranchConditional", Set, sizes, "{operand_segment_sizes = array<i32: 1, 0>}", nullptr, sizes},
      {"spirv.BranchConditional", Set, sizes, "{operand_segment_sizes = array<i32: 1, 0, 4>}", nullptr,
       "{operandSegmentSizes = array<i32: 1, 0, 4>}"},
      {"spirv.BranchConditional", Set, "{branch_weights = [1 : i32, 2 : i32], operandSegmentSizes = array<i32: 1, 2, 3>}",
       "{branch_weights = \"heavy\"}", nullptr, sizes},
      {"spirv.BranchConditional", Populate, sizes, nullptr, nullptr, "operandSegmentSizes"},
      // The adaptor checks the weight elements; their count is the
      // hand-written verifier's concern.
      {"spirv.BranchConditional", Adaptor, "{branch_weights = [1 : i64, 2 : i32]}", nullptr,
       "'spirv.BranchConditional' op attribute 'branch_weights' failed to satisfy constraint: 32-bit integer array "
       "attribute"},
      {"spirv.BranchConditional", Adaptor, "{branch_weights = [1 : i32, 2 : i32, 3 : i32]}", nullptr, nullptr},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, Graphs) {
  const char *both = "{fn = @g, interface = []}";
  const PropertyCase cases[] = {
      // The adaptor checks presence, then the narrower kinds, with the prefix it writes itself.
      {"spirv.ARM.Graph", Adaptor, "{function_type = graph<() -> !spirv.arm.tensor<1xf32>>, sym_name = \"g\"}",
       nullptr, nullptr},
      {"spirv.ARM.Graph", Adaptor, nullptr, nullptr, "'spirv.ARM.Graph' op requires attribute 'function_type'"},
      {"spirv.ARM.Graph", Adaptor, "{function_type = graph<() -> !spirv.arm.tensor<1xf32>>}", nullptr,
       "'spirv.ARM.Graph' op requires attribute 'sym_name'"},
      {"spirv.ARM.Graph", Adaptor,
       "{arg_attrs = [1 : i32], function_type = () -> !spirv.arm.tensor<1xf32>, sym_name = \"g\"}", nullptr,
       "'spirv.ARM.Graph' op attribute 'function_type' failed to satisfy constraint: type attribute of graph type"},
      {"spirv.ARM.Graph", Adaptor,
       "{arg_attrs = [1 : i32], function_type = graph<() -> !spirv.arm.tensor<1xf32>>, res_attrs = [1 : i32], "
       "sym_name = \"g\"}",
       nullptr,
       "'spirv.ARM.Graph' op attribute 'arg_attrs' failed to satisfy constraint: Array of dictionary attributes"},
      {"spirv.ARM.Graph", Adaptor,
       "{function_type = graph<() -> !spirv.arm.tensor<1xf32>>, res_attrs = [1 : i32], sym_name = \"g\"}", nullptr,
       "'spirv.ARM.Graph' op attribute 'res_attrs' failed to satisfy constraint: Array of dictionary attributes"},
      // The entry point keeps only values of its kinds by name.
      {"spirv.ARM.GraphEntryPoint", Set, "{fn = @g, interface = []}", "{fn = @a::@b, interface = \"x\"}", nullptr,
       "null"},
      {"spirv.ARM.GraphEntryPoint", Set, nullptr, "{fn = @g, interface = []}", nullptr, both},
      // The strict conversion of a parsed dictionary, in its order.
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, both, nullptr, both},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "[]", "expected DictionaryAttr to set properties", "null"},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "{interface = []}",
       "expected key entry for fn in DictionaryAttr to set Properties.", "null"},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "{fn = @a::@b, interface = []}",
       "Invalid attribute `fn` in property conversion: @a::@b", "null"},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "{fn = @g}",
       "expected key entry for interface in DictionaryAttr to set Properties.", "{fn = @g}"},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "{fn = @g, interface = @g}",
       "Invalid attribute `interface` in property conversion: @g", "{fn = @g}"},
      {"spirv.ARM.GraphEntryPoint", Parsed, nullptr, "{extra = @g, fn = @g, interface = []}",
       "unknown key 'extra' when parsing properties dictionary", both},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, GroupOperations) {
  const char *subgroupReduce = "{execution_scope = #spirv.scope<Subgroup>, group_operation = #spirv.group_operation<Reduce>}";
  const char *workgroup = "{execution_scope = #spirv.scope<Workgroup>}";
  const PropertyCase cases[] = {
      // Adaptors require both properties and nothing else.
      {"spirv.KHR.GroupFMul", Adaptor, nullptr, nullptr,
       "'spirv.KHR.GroupFMul' op requires attribute 'execution_scope'"},
      {"spirv.KHR.GroupFMul", Adaptor, "{execution_scope = #spirv.scope<Subgroup>}", nullptr,
       "'spirv.KHR.GroupFMul' op requires attribute 'group_operation'"},
      {"spirv.GroupNonUniformIAdd", Adaptor, nullptr, nullptr,
       "'spirv.GroupNonUniformIAdd' op requires attribute 'execution_scope'"},
      {"spirv.GroupNonUniformIAdd", Adaptor,
       "{execution_scope = #spirv.scope<Device>, group_operation = #spirv.group_operation<ClusteredReduce>}", nullptr,
       nullptr},
      {"spirv.GroupBroadcast", Adaptor, nullptr, nullptr,
       "'spirv.GroupBroadcast' op requires attribute 'execution_scope'"},
      // The conversion stops at the first wrong kind; what it took stays,
      // and an entry that is no property is passed over.
      {"spirv.GroupNonUniformIAdd", Convert, "{execution_scope = #spirv.scope<Subgroup>}",
       "{group_operation = #spirv.group_operation<Reduce>, cluster_size = #spirv.group_operation<Reduce>}", nullptr,
       subgroupReduce},
      {"spirv.GroupNonUniformIAdd", Convert, nullptr,
       "{execution_scope = #spirv.group_operation<Reduce>, group_operation = #spirv.group_operation<Reduce>}",
       "Invalid attribute `execution_scope` in property conversion: #spirv.group_operation<Reduce>", "null"},
      {"spirv.GroupIAdd", Convert, nullptr,
       "{execution_scope = #spirv.scope<Subgroup>, group_operation = #spirv.scope<Subgroup>}",
       "Invalid attribute `group_operation` in property conversion: #spirv.scope<Subgroup>",
       "{execution_scope = #spirv.scope<Subgroup>}"},
      {"spirv.GroupIAdd", Convert, nullptr, "#spirv.group_operation<Reduce>", "expected DictionaryAttr to set properties"},
      {"spirv.GroupNonUniformIAdd", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.GroupNonUniformIAdd", Convert, nullptr, "{group_operation = #spirv.group_operation<Reduce>}", nullptr,
       "{group_operation = #spirv.group_operation<Reduce>}"},
      {"spirv.GroupNonUniformIAdd", Hash, subgroupReduce, subgroupReduce, nullptr, "equal"},
      // Inherent attributes answer found, null or nothing; a wrong kind clears.
      {"spirv.GroupNonUniformIAdd", Get, workgroup, "execution_scope", nullptr, "#spirv.scope<Workgroup>"},
      {"spirv.GroupNonUniformIAdd", Get, workgroup, "group_operation", nullptr, "null"},
      {"spirv.GroupNonUniformIAdd", Get, workgroup, "cluster_size", nullptr, "absent"},
      {"spirv.GroupNonUniformIAdd", Get, workgroup, "Execution_scope", nullptr, "absent"},
      {"spirv.GroupNonUniformIAdd", Set, workgroup,
       "{execution_scope = #spirv.group_operation<Reduce>, group_operation = #spirv.group_operation<Reduce>, "
       "x = #spirv.scope<Device>}",
       nullptr, "{group_operation = #spirv.group_operation<Reduce>}"},
      {"spirv.GroupIAdd", Set, nullptr, "{group_operation = #spirv.scope<Device>}", nullptr, "null"},
      {"spirv.GroupNonUniformIAdd", VerifyInherent, nullptr, "{execution_scope = 2 : i32}",
       "attribute 'execution_scope' failed to satisfy constraint: valid SPIR-V Scope"},
      {"spirv.GroupNonUniformIAdd", VerifyInherent, nullptr, "{cluster_size = 2 : i32}", nullptr},
      // The block write has no properties; its parsed dictionary must be empty.
      {"spirv.INTEL.SubgroupBlockWrite", Parsed, nullptr, "{}", nullptr},
      {"spirv.INTEL.SubgroupBlockWrite", Parsed, nullptr, "{storage_class = \"Workgroup\"}",
       "unknown key 'storage_class' when parsing properties dictionary"},
      {"spirv.INTEL.SubgroupBlockWrite", Parsed, nullptr, "unit", "expected DictionaryAttr to set properties"},
      // Bytecode reads the scope first.
      {"spirv.GroupIAdd", Read, nullptr, "[#spirv.group_operation<Reduce>, #spirv.scope<Subgroup>]",
       "expected vexo::spirv::ScopeAttr, but got: #spirv.group_operation<Reduce>"},
      {"spirv.GroupBroadcast", Read, nullptr, "[#spirv.group_operation<Reduce>]",
       "expected vexo::spirv::ScopeAttr, but got: #spirv.group_operation<Reduce>"},
      // and writes it first, at either version.
      {"spirv.GroupNonUniformSMin", Write,
       "{execution_scope = #spirv.scope<Workgroup>, group_operation = #spirv.group_operation<ExclusiveScan>}", "5",
       nullptr, "required #spirv.scope<Workgroup>, required #spirv.group_operation<ExclusiveScan>"},
      {"spirv.GroupNonUniformSMin", Write,
       "{execution_scope = #spirv.scope<Workgroup>, group_operation = #spirv.group_operation<ExclusiveScan>}", "6",
       nullptr, "required #spirv.scope<Workgroup>, required #spirv.group_operation<ExclusiveScan>"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, ImageOperations) {
  const PropertyCase cases[] = {
      // The explicit-lod sample writes its bits as a required attribute, the
      // others as optional ones, absent or not.
      {"spirv.ImageSampleExplicitLod", Write, "{image_operands = #spirv.image_operands<Lod>}", nullptr, nullptr,
       "required #spirv.image_operands<Lod>"},
      {"spirv.ImageFetch", Write, nullptr, nullptr, nullptr, "optional null"},
      {"spirv.ImageWrite", Write, "{image_operands = #spirv.image_operands<None>}", nullptr, nullptr,
       "optional #spirv.image_operands<None>"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, MatrixOperations) {
  const PropertyCase cases[] = {
      // The conversion names the offending entry.
      {"spirv.KHR.CooperativeMatrixLoad", Convert, nullptr,
       "{alignment = 4 : i32, matrix_layout = 0 : i32, memory_operand = 0 : i32}",
       "Invalid attribute `matrix_layout` in property conversion: 0 : i32"},
      {"spirv.KHR.CooperativeMatrixLoad", Convert, nullptr, "0 : i32", "expected DictionaryAttr to set properties"},
      {"spirv.SDot", Convert, nullptr, "{format = 0 : i32}", "Invalid attribute `format` in property conversion: 0 : i32"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, StructuredControlFlow) {
  const char *unroll = "#spirv.loop_control<Unroll>", *flatten = "#spirv.selection_control<Flatten>";
  const PropertyCase cases[] = {
      {"spirv.vexo.loop", Convert, nullptr, unroll, "expected DictionaryAttr to set properties"},
      {"spirv.vexo.loop", Convert, nullptr, "{loop_control = #spirv.selection_control<Flatten>}",
       "Invalid attribute `loop_control` in property conversion: #spirv.selection_control<Flatten>"},
      {"spirv.vexo.loop", Convert, nullptr, "{loop_control = #spirv.loop_control<Unroll>, x = #spirv.loop_control<Unroll>}",
       nullptr, "{loop_control = #spirv.loop_control<Unroll>}"},
      {"spirv.vexo.loop", Parsed, nullptr, "{}",
       "expected key entry for loop_control in DictionaryAttr to set Properties."},
      {"spirv.vexo.loop", Parsed, nullptr, "{loop_control = #spirv.loop_control<Unroll>, x = #spirv.loop_control<Unroll>}",
       "unknown key 'x' when parsing properties dictionary"},
      {"spirv.vexo.loop", Parsed, nullptr, "{loop_control = unit}",
       "Invalid attribute `loop_control` in property conversion: unit"},
      {"spirv.vexo.loop", Parsed, nullptr, unroll, "expected DictionaryAttr to set properties"},
      {"spirv.vexo.selection", Convert, nullptr, flatten, "expected DictionaryAttr to set properties"},
      {"spirv.vexo.selection", Convert, nullptr, "{selection_control = #spirv.loop_control<Unroll>}",
       "Invalid attribute `selection_control` in property conversion: #spirv.loop_control<Unroll>"},
      {"spirv.vexo.selection", Parsed, nullptr, "{loop_control = #spirv.loop_control<Unroll>}",
       "expected key entry for selection_control in DictionaryAttr to set Properties."},
      {"spirv.vexo.selection", Parsed, nullptr,
       "{selection_control = #spirv.selection_control<Flatten>, y = #spirv.selection_control<Flatten>}",
       "unknown key 'y' when parsing properties dictionary"},
      {"spirv.vexo.selection", Parsed, nullptr, "{selection_control = #spirv.selection_control<Flatten>}", nullptr,
       "{selection_control = #spirv.selection_control<Flatten>}"},
      {"spirv.vexo.merge", Convert, nullptr, "{x = #spirv.loop_control<Unroll>}", nullptr, "null"},
      {"spirv.vexo.merge", Convert, nullptr, unroll, "expected DictionaryAttr to set properties"},
      // Adaptors require the control.
      {"spirv.vexo.loop", Adaptor, nullptr, nullptr, "'spirv.vexo.loop' op requires attribute 'loop_control'"},
      {"spirv.vexo.selection", Adaptor, nullptr, nullptr,
       "'spirv.vexo.selection' op requires attribute 'selection_control'"},
      {"spirv.vexo.loop", Adaptor, "{loop_control = #spirv.loop_control<None>}", nullptr, nullptr},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, MemoryOperations) {
  const char *alignmentText = "failed to satisfy constraint: 32-bit signless integer attribute whose value is "
                              "positive and whose value is a power of two > 0";
  const std::string load = std::string("'spirv.Load' op attribute 'alignment' ") + alignmentText;
  const std::string copy = std::string("'spirv.CopyMemory' op attribute 'source_alignment' ") + alignmentText;
  const PropertyCase cases[] = {
      // Adaptors check the alignments' values.
      {"spirv.Load", Adaptor, "{alignment = 6 : i32}", nullptr, load.c_str()},
      {"spirv.CopyMemory", Adaptor, "{alignment = 2 : i32, source_alignment = -8 : i32}", nullptr, copy.c_str()},
      // By name: a memory access of the wrong kind is refused.
      {"spirv.Store", VerifyInherent, nullptr, "{memory_access = 2 : i32}",
       "attribute 'memory_access' failed to satisfy constraint: valid SPIR-V MemoryAccess"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, NonUniformOperations) {
  const char *quad = "{direction = #spirv.quad_swap_direction<Vertical>, execution_scope = #spirv.scope<Subgroup>}";
  const char *diagonal =
      "{direction = #spirv.quad_swap_direction<Diagonal>, execution_scope = #spirv.scope<Subgroup>}";
  const char *count = "{execution_scope = #spirv.scope<Subgroup>, group_operation = #spirv.group_operation<Reduce>}";
  const PropertyCase cases[] = {
      // Adaptors test presence in property order.
      {"spirv.GroupNonUniformQuadSwap", Adaptor, nullptr, nullptr,
       "'spirv.GroupNonUniformQuadSwap' op requires attribute 'direction'"},
      {"spirv.GroupNonUniformQuadSwap", Adaptor, "{direction = #spirv.quad_swap_direction<Vertical>}", nullptr,
       "'spirv.GroupNonUniformQuadSwap' op requires attribute 'execution_scope'"},
      {"spirv.GroupNonUniformQuadSwap", Adaptor, quad, nullptr, nullptr},
      {"spirv.GroupNonUniformBallotBitCount", Adaptor, nullptr, nullptr,
       "'spirv.GroupNonUniformBallotBitCount' op requires attribute 'execution_scope'"},
      {"spirv.GroupNonUniformBallotBitCount", Adaptor, "{execution_scope = #spirv.scope<Subgroup>}", nullptr,
       "'spirv.GroupNonUniformBallotBitCount' op requires attribute 'group_operation'"},
      {"spirv.GroupNonUniformBallotBitCount", Adaptor,
       "{execution_scope = #spirv.scope<Workgroup>, group_operation = #spirv.group_operation<Reduce>}", nullptr,
       nullptr},
      {"spirv.GroupNonUniformElect", Adaptor, nullptr, nullptr,
       "'spirv.GroupNonUniformElect' op requires attribute 'execution_scope'"},
      // The conversion looks at the direction first.
      {"spirv.GroupNonUniformQuadSwap", Convert, nullptr, "{direction = 1 : i32, execution_scope = 2 : i32}",
       "Invalid attribute `direction` in property conversion: 1 : i32"},
      {"spirv.GroupNonUniformQuadSwap", Convert, nullptr,
       "{direction = #spirv.quad_swap_direction<Vertical>, execution_scope = 2 : i32}",
       "Invalid attribute `execution_scope` in property conversion: 2 : i32"},
      {"spirv.GroupNonUniformQuadSwap", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.GroupNonUniformQuadSwap", Convert, nullptr, "[]", "expected DictionaryAttr to set properties"},
      {"spirv.GroupNonUniformBallotBitCount", Convert, nullptr,
       "{execution_scope = #spirv.scope<Subgroup>, group_operation = #spirv.scope<Subgroup>}",
       "Invalid attribute `group_operation` in property conversion: #spirv.scope<Subgroup>"},
      {"spirv.GroupNonUniformBallotBitCount", Convert, nullptr, "{group_operation = #spirv.group_operation<Reduce>}",
       nullptr},
      {"spirv.GroupNonUniformBroadcast", Convert, nullptr, "{execution_scope = \"Subgroup\"}",
       "Invalid attribute `execution_scope` in property conversion: \"Subgroup\""},
      // An attribute list passes entries of the property kinds and reports
      // the first refused one, the direction before the scope.
      {"spirv.GroupNonUniformQuadSwap", VerifyInherent, nullptr,
       "{direction = #spirv.quad_swap_direction<Vertical>, execution_scope = #spirv.scope<Workgroup>}", nullptr},
      {"spirv.GroupNonUniformQuadSwap", VerifyInherent, nullptr, "{direction = 1 : i32, execution_scope = 1 : i32}",
       "attribute 'direction' failed to satisfy constraint: Swap direction of a GroupNonUniformQuadSwap"},
      {"spirv.GroupNonUniformQuadSwap", VerifyInherent, nullptr,
       "{direction = #spirv.quad_swap_direction<Vertical>, execution_scope = 1 : i32}",
       "attribute 'execution_scope' failed to satisfy constraint: valid SPIR-V Scope"},
      // The direction is listed and stored first; another kind clears it.
      {"spirv.GroupNonUniformQuadSwap", Names, nullptr, nullptr, nullptr, "direction, execution_scope"},
      {"spirv.GroupNonUniformBallotBitCount", Names, nullptr, nullptr, nullptr, "execution_scope, group_operation"},
      {"spirv.GroupNonUniformQuadSwap", Set, nullptr,
       "{execution_scope = #spirv.scope<Subgroup>, direction = #spirv.quad_swap_direction<Diagonal>}", nullptr,
       diagonal},
      {"spirv.GroupNonUniformQuadSwap", Set, diagonal, "{direction = #spirv.scope<Subgroup>}", nullptr,
       "{execution_scope = #spirv.scope<Subgroup>}"},
      // Bytecode reads both properties in order, each as its kind; the other
      // order is a wrong kind at the first read.
      {"spirv.GroupNonUniformQuadSwap", Read, nullptr, "[#spirv.quad_swap_direction<Vertical>, #spirv.scope<Subgroup>]",
       nullptr, quad, 2},
      {"spirv.GroupNonUniformBallotBitCount", Read, nullptr,
       "[#spirv.scope<Subgroup>, #spirv.group_operation<Reduce>]", nullptr, count, 2},
      {"spirv.GroupNonUniformQuadSwap", Read, nullptr, "[#spirv.scope<Subgroup>, #spirv.quad_swap_direction<Vertical>]",
       "expected vexo::spirv::QuadSwapDirectionAttr, but got: #spirv.scope<Subgroup>"},
      {"spirv.GroupNonUniformBallotBitCount", Read, nullptr,
       "[#spirv.group_operation<Reduce>, #spirv.scope<Subgroup>]",
       "expected vexo::spirv::ScopeAttr, but got: #spirv.group_operation<Reduce>"},
      {"spirv.GroupNonUniformBallotBitCount", Read, nullptr, "[#spirv.scope<Subgroup>, #spirv.scope<Subgroup>]",
       "expected vexo::spirv::GroupOperationAttr, but got: #spirv.scope<Subgroup>"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, TosaDataOperations) {
  const char *axisText = "attribute 'axis' failed to satisfy constraint: 32-bit signless integer attribute whose value "
                         "is non-negative whose maximum value is 5";
  const std::string maxAxis = std::string("'spirv.Tosa.ReduceMax' op ") + axisText;
  const std::string concatAxis = std::string("'spirv.Tosa.Concat' op ") + axisText;
  const PropertyCase cases[] = {
      // Adaptors repeat the presence checks in property order, then the
      // attribute constraints, with the operation's name written in.
      {"spirv.Tosa.ReduceMax", Adaptor, nullptr, nullptr, "'spirv.Tosa.ReduceMax' op requires attribute 'axis'"},
      {"spirv.Tosa.ReduceMax", Adaptor, "{axis = 1 : i32}", nullptr,
       "'spirv.Tosa.ReduceMax' op requires attribute 'nan_mode'"},
      {"spirv.Tosa.ReduceMax", Adaptor,
       "{axis = 6 : i32, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}", nullptr, maxAxis.c_str()},
      {"spirv.Tosa.ReduceSum", Adaptor, nullptr, nullptr, "'spirv.Tosa.ReduceSum' op requires attribute 'axis'"},
      {"spirv.Tosa.Concat", Adaptor, "{axis = 1 : i64}", nullptr, concatAxis.c_str()},
      {"spirv.Tosa.Reverse", Adaptor, nullptr, nullptr, "'spirv.Tosa.Reverse' op requires attribute 'axis'"},
      {"spirv.Tosa.Transpose", Adaptor, nullptr, nullptr, "'spirv.Tosa.Transpose' op requires attribute 'perms'"},
      {"spirv.Tosa.Transpose", Adaptor, "{perms = dense<[0, 1, 2, 3, 4, 5, 6]> : !spirv.arm.tensor<7xi32>}", nullptr,
       "'spirv.Tosa.Transpose' op attribute 'perms' failed to satisfy constraint: 32-bit signless integer elements "
       "attribute Attr with type = spirv::TensorArmType "},
      // Operations without attributes have nothing to check.
      {"spirv.Tosa.Select", Adaptor, nullptr, nullptr, nullptr},
      // The hook on a trailing attribute dictionary checks each entry named
      // like an attribute, the axis first; a plain integer there is an i64.
      {"spirv.Tosa.ReduceMax", VerifyInherent, nullptr, "{axis = 1 : i64}", axisText},
      {"spirv.Tosa.ReduceMax", VerifyInherent, nullptr, "[{nan_mode = 1 : i32}, {axis = 7 : i32}]", axisText},
      {"spirv.Tosa.ReduceMax", VerifyInherent, nullptr, "{nan_mode = 1 : i32}",
       "attribute 'nan_mode' failed to satisfy constraint: Tosa Ext NaN Propoagation Mode Type"},
      {"spirv.Tosa.ReduceMax", VerifyInherent, nullptr, "[{axis = 5 : i32}, {note = 7 : i32}]", nullptr},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, TosaElementwiseOperations) {
  const char *clampAll = "{max_val = 4 : i16, min_val = -4 : i16, "
                         "nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Propagate>}";
  const char *clampFile = "{max_val = 9 : i16, min_val = -7 : i16, "
                          "nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}";
  const char *clampRead = "{max_val = \"any kind\", min_val = -1 : i8, "
                          "nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}";
  const char *ignore = "{nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}";
  const char *bounds = "' failed to satisfy constraint: 8-bit signless integer attribute or 16-bit signless integer "
                       "attribute or 16-bit float attribute or 32-bit float attribute or 16-bit bfloat attribute";
  const std::string maxRefused = std::string("attribute 'max_val") + bounds;
  const std::string maxAdaptor = "'spirv.Tosa.Clamp' op " + maxRefused;
  const std::string minAdaptor = std::string("'spirv.Tosa.Clamp' op attribute 'min_val") + bounds;
  const char *nanModeRefused = "attribute 'nan_mode' failed to satisfy constraint: Tosa Ext NaN Propoagation Mode Type";
  const char *notADictionary = "expected DictionaryAttr to set properties";
  const PropertyCase cases[] = {
      // The conversion stores until the first entry of another kind; the
      // bounds take any kind.
      {"spirv.Tosa.Clamp", Convert, nullptr, "{max_val = 1 : i32, min_val = \"low\", nan_mode = 2 : i8}",
       "Invalid attribute `nan_mode` in property conversion: 2 : i8", "{max_val = 1 : i32, min_val = \"low\"}"},
      {"spirv.Tosa.ArithmeticRightShift", Convert, "{round = true}", "{round = 1 : i32}",
       "Invalid attribute `round` in property conversion: 1 : i32", "{round = true}"},
      // Other entries are not read; a missing one leaves the record alone.
      {"spirv.Tosa.ArithmeticRightShift", Convert, "{round = true}", "{other = 1 : i32}", nullptr, "{round = true}"},
      {"spirv.Tosa.Maximum", Convert, nullptr, ignore, nullptr, ignore},
      // A null attribute is refused as a non-dictionary is.
      {"spirv.Tosa.Abs", Convert, nullptr, nullptr, notADictionary},
      {"spirv.Tosa.Mul", Convert, nullptr, "1 : i32", notADictionary},
      {"spirv.Tosa.ArithmeticRightShift", Convert, nullptr, nullptr, notADictionary},
      {"spirv.Tosa.Maximum", Convert, nullptr, "1 : i32", notADictionary},
      {"spirv.Tosa.Clamp", Convert, nullptr, nullptr, notADictionary},
      {"spirv.Tosa.Abs", Convert, nullptr, "{input1 = unit}", nullptr, "null"},
      // The records convert back in name order; none set gives none.
      {"spirv.Tosa.Clamp", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.Tosa.Clamp", Convert, nullptr, "{min_val = -4 : i16}", nullptr, "{min_val = -4 : i16}"},
      {"spirv.Tosa.Clamp", Convert, "{min_val = -4 : i16}",
       "{nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Propagate>, max_val = 4 : i16}", nullptr, clampAll},
      {"spirv.Tosa.Clamp", Hash, clampAll, clampAll, nullptr, "equal"},
      {"spirv.Tosa.Clamp", Populate, clampAll, nullptr, nullptr, "max_val, min_val, nan_mode"},
      {"spirv.Tosa.ArithmeticRightShift", Convert, nullptr, "{}", nullptr, "null"},
      {"spirv.Tosa.ArithmeticRightShift", Populate, nullptr, nullptr, nullptr, ""},
      {"spirv.Tosa.ArithmeticRightShift", Convert, nullptr, "{round = false}", nullptr, "{round = false}"},
      {"spirv.Tosa.ArithmeticRightShift", Hash, "{round = false}", "{round = false}", nullptr, "equal"},
      {"spirv.Tosa.Maximum", Hash, ignore, ignore, nullptr, "equal"},
      // An attribute name answers its handle, null included; any other name
      // answers nothing. A value of another kind by name clears the slot,
      // except for the bounds, which keep any kind.
      {"spirv.Tosa.ArithmeticRightShift", Get, nullptr, "round", nullptr, "null"},
      {"spirv.Tosa.ArithmeticRightShift", Get, nullptr, "input1", nullptr, "absent"},
      {"spirv.Tosa.ArithmeticRightShift", Set, nullptr, "{round = true}", nullptr, "{round = true}"},
      {"spirv.Tosa.ArithmeticRightShift", Set, "{round = true}", "{rounding = 1 : i32}", nullptr, "{round = true}"},
      {"spirv.Tosa.ArithmeticRightShift", Set, "{round = true}", "{round = 1 : i32}", nullptr, "null"},
      {"spirv.Tosa.Maximum", Set, ignore, "{nan_mode = \"x\"}", nullptr, "null"},
      {"spirv.Tosa.Clamp", Set, nullptr,
       "[{min_val = \"x\"}, {max_val = 1 : i32}, {nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Propagate>}, "
       "{nan_mode = 1 : i32}]",
       nullptr, "{max_val = 1 : i32, min_val = \"x\"}"},
      {"spirv.Tosa.Clamp", Set, "{max_val = 1 : i32, min_val = \"x\"}", "[\"max_val\"]", nullptr, "{min_val = \"x\"}"},
      {"spirv.Tosa.Clamp", Get, "{min_val = \"x\"}", "min_val", nullptr, "\"x\""},
      {"spirv.Tosa.Clamp", Get, "{min_val = \"x\"}", "input", nullptr, "absent"},
      // Operand names are no attributes of the operators without any.
      {"spirv.Tosa.Abs", Get, nullptr, "input1", nullptr, "absent"},
      {"spirv.Tosa.Sub", Get, nullptr, "input", nullptr, "absent"},
      {"spirv.Tosa.Tanh", Get, nullptr, "output", nullptr, "absent"},
      {"spirv.Tosa.Abs", VerifyInherent, nullptr, "{input1 = unit}", nullptr},
      // Attribute lists are checked in name order.
      {"spirv.Tosa.ArithmeticRightShift", VerifyInherent, nullptr, "{}", nullptr},
      {"spirv.Tosa.ArithmeticRightShift", VerifyInherent, nullptr, "{round = \"x\"}",
       "attribute 'round' failed to satisfy constraint: bool attribute"},
      {"spirv.Tosa.Maximum", VerifyInherent, nullptr, "{nan_mode = 1 : i32}", nanModeRefused},
      {"spirv.Tosa.Clamp", VerifyInherent, nullptr, "[{min_val = 1 : i32}, {max_val = 1 : i32}, {nan_mode = 1 : i32}]",
       maxRefused.c_str()},
      {"spirv.Tosa.Clamp", VerifyInherent, nullptr, "{min_val = 0 : i8, nan_mode = 1 : i32}", nanModeRefused},
      {"spirv.Tosa.Clamp", VerifyInherent, nullptr, "{max_val = 1.0 : bf16, tag = 1 : i32}", nullptr},
      // Adaptors tell the first missing attribute, then the first refused
      // one; they look at no types and no order.
      {"spirv.Tosa.Clamp", Adaptor, nullptr, nullptr, "'spirv.Tosa.Clamp' op requires attribute 'max_val'"},
      {"spirv.Tosa.Clamp", Adaptor,
       "{min_val = 0 : i8, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}", nullptr,
       "'spirv.Tosa.Clamp' op requires attribute 'max_val'"},
      {"spirv.Tosa.Clamp", Adaptor,
       "{max_val = 0 : i8, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}", nullptr,
       "'spirv.Tosa.Clamp' op requires attribute 'min_val'"},
      {"spirv.Tosa.Clamp", Adaptor, "{max_val = 0 : i8, min_val = 0 : i8}", nullptr,
       "'spirv.Tosa.Clamp' op requires attribute 'nan_mode'"},
      {"spirv.Tosa.Clamp", Adaptor,
       "{max_val = 0 : i32, min_val = 0 : i32, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}",
       nullptr, minAdaptor.c_str()},
      {"spirv.Tosa.Clamp", Adaptor,
       "{max_val = 0 : i32, min_val = 0 : i8, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}",
       nullptr, maxAdaptor.c_str()},
      {"spirv.Tosa.Clamp", Adaptor,
       "{max_val = 0 : i8, min_val = 0 : i8, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}",
       nullptr, nullptr},
      {"spirv.Tosa.Clamp", Adaptor,
       "{max_val = -1.0 : f32, min_val = 0 : i8, nan_mode = #spirv.tosa_ext_nan_propagation_mode_type<Ignore>}",
       nullptr, nullptr},
      {"spirv.Tosa.ArithmeticRightShift", Adaptor, nullptr, nullptr,
       "'spirv.Tosa.ArithmeticRightShift' op requires attribute 'round'"},
      {"spirv.Tosa.Minimum", Adaptor, nullptr, nullptr, "'spirv.Tosa.Minimum' op requires attribute 'nan_mode'"},
      {"spirv.Tosa.Abs", Adaptor, nullptr, nullptr, nullptr},
      // Bytecode reads each attribute as its kind in record order; a read
      // that fails stops before the later fields.
      {"spirv.Tosa.Clamp", Read, nullptr,
       "[\"any kind\", -1 : i8, #spirv.tosa_ext_nan_propagation_mode_type<Ignore>]", nullptr, clampRead, 3},
      {"spirv.Tosa.ArithmeticRightShift", Read, nullptr, "[1 : i32]", "expected vexo::BoolAttr, but got: 1 : i32",
       nullptr, 1},
      {"spirv.Tosa.Maximum", Read, nullptr, "[true]",
       "expected vexo::spirv::TosaExtNaNPropagationModeTypeAttr, but got: true", nullptr, 1},
      {"spirv.Tosa.Clamp", Read, nullptr, "[-1 : i8, -1 : i8, -1 : i8]",
       "expected vexo::spirv::TosaExtNaNPropagationModeTypeAttr, but got: -1 : i8", nullptr, 3},
      {"spirv.Tosa.Clamp", Read, nullptr, "[-1 : i8]", "", nullptr, 1},
      // A file keeps the attributes at both versions; a missing one is not
      // written, and the write says so once for each.
      {"spirv.Tosa.Clamp", File, clampFile, nullptr, nullptr, clampFile},
      {"spirv.Tosa.ArithmeticRightShift", File, "{round = true}", nullptr, nullptr, "{round = true}"},
      {"spirv.Tosa.Clamp", File, "{min_val = 0 : i16}", nullptr, kTwoNullWrites},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, TosaDepthwiseConvolution) {
  const char *op = "spirv.Tosa.DepthwiseConv2D";
  const char *taken = "{acc_type = #spirv.tosa_ext_acc_type<FP32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
                      "local_bound = true}";
  const char *stride = "{stride = dense<2> : !spirv.arm.tensor<2xi32>}";
  const char *accAndPad = "{acc_type = #spirv.tosa_ext_acc_type<FP16>, pad = dense<0> : !spirv.arm.tensor<4xi32>}";
  const char *pad = "{pad = dense<0> : !spirv.arm.tensor<4xi32>}";
  const char *full = "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
                     "local_bound = false, pad = dense<0> : !spirv.arm.tensor<4xi32>, "
                     "stride = dense<1> : !spirv.arm.tensor<2xi32>}";
  const char *file = "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
                     "local_bound = true, pad = dense<0> : !spirv.arm.tensor<4xi32>, "
                     "stride = dense<1> : !spirv.arm.tensor<2xi32>}";
  const char *padRefused = "attribute 'pad' failed to satisfy constraint: 32-bit signless int elements attribute of "
                           "shape [4] Attr with type = spirv::TensorArmType all values must be >= 0";
  const std::string prefix = "'spirv.Tosa.DepthwiseConv2D' op ";
  const std::string padAdaptor = prefix + padRefused;
  const std::string strideAdaptor = prefix + "attribute 'stride' failed to satisfy constraint: 32-bit signless int "
                                             "elements attribute of shape [2] Attr with type = spirv::TensorArmType "
                                             "all values must be >= 1";
  const std::string dilationAdaptor = prefix + "attribute 'dilation' failed to satisfy constraint: 32-bit signless "
                                               "int elements attribute of shape [2] Attr with type = "
                                               "spirv::TensorArmType all values must be >= 1";
  const std::string noAcc = prefix + "requires attribute 'acc_type'";
  const std::string noBound = prefix + "requires attribute 'local_bound'";
  const PropertyCase cases[] = {
      // The conversion stops at the first wrong kind; what it took stays.
      {op, Convert, nullptr,
       "{acc_type = #spirv.tosa_ext_acc_type<FP32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
       "local_bound = true, pad = \"x\", stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       "Invalid attribute `pad` in property conversion: \"x\"", taken},
      // A missing key leaves its property as it was; only what is set comes
      // back, none at all gives null.
      {op, Convert, nullptr, stride, nullptr, stride},
      {op, Convert, stride, "1 : i32", "expected DictionaryAttr to set properties", stride},
      {op, Convert, nullptr, "{}", nullptr, "null"},
      // By exact name: a wrong kind clears the property; an unknown name,
      // even one of a property's length, is ignored and answers nothing.
      {op, Set, nullptr, accAndPad, nullptr, accAndPad},
      {op, Get, accAndPad, "acc_type", nullptr, "#spirv.tosa_ext_acc_type<FP16>"},
      {op, Set, accAndPad, "{acc_type = true}", nullptr, pad},
      {op, Set, pad, "{pan = dense<1> : !spirv.arm.tensor<1xi32>}", nullptr, pad},
      {op, Get, pad, "pan", nullptr, "absent"},
      {op, Get, pad, "pad", nullptr, "dense<0> : !spirv.arm.tensor<4xi32>"},
      {op, Populate, "{pad = dense<0> : !spirv.arm.tensor<4xi32>, stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       nullptr, nullptr, "pad, stride"},
      // The dictionary check goes in storage order.
      {op, VerifyInherent, nullptr, "[{stride = 1 : i32}, {pad = 1 : i32}]", padRefused},
      // The adaptor reports the first failure with the operator's prefix.
      {op, Adaptor, full, nullptr, nullptr},
      {op, Adaptor,
       "{dilation = dense<1> : !spirv.arm.tensor<2xi32>, local_bound = false, "
       "stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       nullptr, noAcc.c_str()},
      {op, Adaptor,
       "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
       "pad = dense<0> : !spirv.arm.tensor<4xi32>, stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       nullptr, noBound.c_str()},
      {op, Adaptor,
       "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<1> : !spirv.arm.tensor<2xi32>, "
       "local_bound = false, pad = dense<0> : !spirv.arm.tensor<4xi32>, "
       "stride = dense<1> : !spirv.arm.tensor<3xi32>}",
       nullptr, strideAdaptor.c_str()},
      {op, Adaptor,
       "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<[1, 0]> : !spirv.arm.tensor<2xi32>, "
       "local_bound = false, pad = dense<[0, -1, 0, 0]> : !spirv.arm.tensor<4xi32>, "
       "stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       nullptr, padAdaptor.c_str()},
      {op, Adaptor,
       "{acc_type = #spirv.tosa_ext_acc_type<INT32>, dilation = dense<[1, 0]> : !spirv.arm.tensor<2xi32>, "
       "local_bound = false, pad = dense<0> : !spirv.arm.tensor<4xi32>, "
       "stride = dense<1> : !spirv.arm.tensor<2xi32>}",
       nullptr, dilationAdaptor.c_str()},
      // Through a file at both versions; the reader takes acc_type,
      // dilation, local_bound, pad, stride, and a third attribute of another
      // kind fails after the first two were read.
      {op, File, file, nullptr, nullptr, file},
      {op, Read, nullptr,
       "[#spirv.tosa_ext_acc_type<FP16>, dense<1> : !spirv.arm.tensor<2xi32>, 1 : i32, "
       "dense<0> : !spirv.arm.tensor<4xi32>, dense<1> : !spirv.arm.tensor<2xi32>]",
       "expected vexo::BoolAttr, but got: 1 : i32",
       "{acc_type = #spirv.tosa_ext_acc_type<FP16>, dilation = dense<1> : !spirv.arm.tensor<2xi32>}", 3},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, Constants) {
  const PropertyCase cases[] = {
      // The parsed form of a specialization constant needs every required
      // key and no other.
      {"spirv.SpecConstant", Parsed, nullptr, "{sym_name = \"s\"}",
       "expected key entry for default_value in DictionaryAttr to set Properties."},
      {"spirv.SpecConstant", Parsed, nullptr, "{default_value = unit, sym_name = \"s\"}",
       "Invalid attribute `default_value` in property conversion: unit"},
      {"spirv.SpecConstant", Parsed, nullptr, "{default_value = 1 : i32, spec_id = 2 : i32, sym_name = \"s\"}",
       "unknown key 'spec_id' when parsing properties dictionary"},
      // A constant's value takes every attribute kind; what it may be is the
      // verifier's to say.
      {"spirv.Constant", Convert, nullptr, "{value = \"text\"}", nullptr, "{value = \"text\"}"},
      {"spirv.Constant", Convert, "{value = \"text\"}", "{value = unit}", nullptr, "{value}"},
      {"spirv.Constant", Convert, "{value = unit}", "{value = []}", nullptr, "{value = []}"},
      {"spirv.Constant", Convert, "{value = []}", "{value = f32}", nullptr, "{value = f32}"},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingCaseTest, VariablesAndFiles) {
  const char *implicit = "{image_operands = #spirv.image_operands<None>}";
  const char *explicitLod = "{image_operands = #spirv.image_operands<Lod|Offsets>}";
  const char *rowMajor = "{matrix_layout = #spirv.coop_matrix_layout_khr<RowMajor>}";
  const char *loaded = "{alignment = 4 : i32, matrix_layout = #spirv.coop_matrix_layout_khr<ColumnMajor>, "
                       "memory_operand = #spirv.memory_access<Volatile|Aligned>}";
  const char *asigned = "{matrix_operands = #spirv.cooperative_matrix_operands_khr<ASigned>}";
  const char *length = "{cooperative_matrix_type = !spirv.coopmatrix<16x8xi8, Subgroup, MatrixA>}";
  const char *packed = "{format = #spirv.packed_vector_format<PackedVectorFormat4x8Bit>}";
  const char *module = "{addressing_model = #spirv.addressing_model<Logical>, "
                       "memory_model = #spirv.memory_model<GLSL450>, sym_name = \"example\", "
                       "vce_triple = #spirv.vce<v1.3, [Shader], [SPV_KHR_storage_buffer_storage_class]>}";
  const char *smin = "{execution_scope = #spirv.scope<Workgroup>, "
                     "group_operation = #spirv.group_operation<ExclusiveScan>}";
  const PropertyCase cases[] = {
      {"spirv.Variable", Convert, nullptr, "1 : i32", "expected DictionaryAttr to set properties"},
      {"spirv.Variable", Parsed, nullptr, "{colour = 1 : i32, storage_class = #spirv.storage_class<Function>}",
       "unknown key 'colour' when parsing properties dictionary"},
      {"spirv.Variable", Adaptor, nullptr, nullptr, "'spirv.Variable' op requires attribute 'storage_class'"},
      {"spirv.Variable", VerifyInherent, nullptr, "{storage_class = 7 : i32}",
       "attribute 'storage_class' failed to satisfy constraint: valid SPIR-V StorageClass"},
      // Image operands survive a file at both versions; absent ones read
      // back absent.
      {"spirv.ImageSampleImplicitLod", File, nullptr, nullptr, nullptr, "null"},
      {"spirv.ImageSampleImplicitLod", File, implicit, nullptr, nullptr, implicit},
      {"spirv.ImageSampleExplicitLod", File, explicitLod, nullptr, nullptr, explicitLod},
      // So do the matrices' optional properties, absent ones not as defaults.
      {"spirv.KHR.CooperativeMatrixLoad", File, rowMajor, nullptr, nullptr, rowMajor},
      {"spirv.KHR.CooperativeMatrixLoad", File, loaded, nullptr, nullptr, loaded},
      {"spirv.KHR.CooperativeMatrixMulAdd", File, nullptr, nullptr, nullptr, "null"},
      {"spirv.KHR.CooperativeMatrixMulAdd", File, asigned, nullptr, nullptr, asigned},
      {"spirv.SDot", File, nullptr, nullptr, nullptr, "null"},
      {"spirv.UDotAccSat", File, packed, nullptr, nullptr, packed},
      {"spirv.KHR.CooperativeMatrixLength", File, length, nullptr, nullptr, length},
      // So do a module's.
      {"spirv.module", File, module, nullptr, nullptr, module},
      // Group properties too; without them the write fails, once for each.
      {"spirv.GroupNonUniformSMin", File, smin, nullptr, nullptr, smin},
      {"spirv.GroupNonUniformIAdd", File, nullptr, nullptr, kTwoNullWrites},
  };
  run(cases);
}

// Transposes with empty permutations, which the type syntax cannot write,
// fail the adaptor's check of the attribute.
TEST_F(GeneratedPlumbingCaseTest, ValuesTheTextCannotWrite) {
  auto emptyPerms = DenseElementsAttr::get(ShapedType(TensorArmType::get({0}, b.getI32Type())),
                                           tarn::ArrayRef<int32_t>());
  Attribute transpose = b.getDictionaryAttr({b.getNamedAttr("perms", emptyPerms)});
  const PropertyCase cases[] = {
      {"spirv.Tosa.Transpose", Adaptor, "$0", nullptr,
       "'spirv.Tosa.Transpose' op attribute 'perms' failed to satisfy constraint: 32-bit signless integer elements "
       "attribute Attr with type = spirv::TensorArmType "},
  };
  run(cases, {transpose});
}

// The adaptors' typed getters unwrap what the properties store, whether the
// adaptor was given the properties or an operation; the sweep compares the
// properties adaptors hand out.
TEST_F(GeneratedPlumbingTest, AdaptorGettersUnwrapTheStoredValues) {
  GroupNonUniformQuadSwapOp::Properties quad;
  quad.direction = QuadSwapDirectionAttr::get(getContext(), QuadSwapDirection::Vertical);
  quad.execution_scope = ScopeAttr::get(getContext(), Scope::Subgroup);
  GroupNonUniformQuadSwapOpAdaptor quadAdaptor(ValueRange{}, DictionaryAttr(), quad);
  EXPECT_EQ(quadAdaptor.getDirection(), QuadSwapDirection::Vertical);
  EXPECT_EQ(quadAdaptor.getExecutionScope(), Scope::Subgroup);

  TosaMaximumOp::Properties maximum;
  maximum.nan_mode = TosaExtNaNPropagationModeTypeAttr::get(getContext(), TosaExtNaNPropagationModeType::Propagate);
  EXPECT_EQ(TosaMaximumOpAdaptor(ValueRange{}, DictionaryAttr(), maximum).getNanMode(),
            TosaExtNaNPropagationModeType::Propagate);

  auto variable = VariableOp::create(b, loc(), type("!spirv.ptr<f32, Function>"), StorageClass::Function, Value());
  EXPECT_EQ(VariableOpAdaptor(variable->getOperands(), variable).getStorageClass(), StorageClass::Function);
}

// @@CASES@@

// How a death case builds.
enum class Build {
  Generic,             // from result types (none), operands and named attributes
  Inferring,           // from operands and named attributes
  InferringProperties, // from operands and fresh properties
};

struct BuildCase {
  const char *op;
  Build build;
  const char *operands; // their types, separated by "; "
  const char *attrs;    // the named attributes, as a dictionary; null: none
  const char *message;  // the fatal message, as a regular expression
};

class GeneratedPlumbingBuildDeathTest : public GeneratedPlumbingTest {
protected:
  void run(tarn::ArrayRef<BuildCase> cases) {
    for (const BuildCase &c : cases) {
      SCOPED_TRACE(std::string(c.op) + " (" + c.operands + ") " + (c.attrs ? c.attrs : ""));
      const ClassHooks *h = hooks(c.op);
      if (!h)
        continue;
      tarn::SmallVector<Value, 4> operands;
      for (const std::string &text : split(c.operands, "; "))
        if (!text.empty())
          operands.push_back(value(text));
      std::vector<NamedAttribute> attrs;
      if (c.attrs)
        for (NamedAttribute entry : tarn::cast<DictionaryAttr>(attr(c.attrs)))
          attrs.push_back(entry);
      if (c.build == Build::Generic) {
        ASSERT_TRUE(h->genericBuild);
        EXPECT_DEATH(h->genericBuild(b, loc(), operands, attrs), c.message);
      } else if (c.build == Build::Inferring) {
        ASSERT_TRUE(h->inferringBuild);
        EXPECT_DEATH((void)h->inferringBuild(b, loc(), operands, attrs), c.message);
      } else {
        ASSERT_TRUE(h->inferringPropertyBuild);
        EXPECT_DEATH((void)h->inferringPropertyBuild(b, loc(), operands), c.message);
      }
    }
  }
};

constexpr Build Generic = Build::Generic, Inferring = Build::Inferring,
                InferringProperties = Build::InferringProperties;
constexpr const char *kConversionFailed = "Property conversion failed\\.";
constexpr const char *kInferenceFailed = "Failed to infer result type\\(s\\)\\.";

TEST_F(GeneratedPlumbingBuildDeathTest, AtomicsAndBarriers) {
  const BuildCase cases[] = {
      {"spirv.AtomicAnd", Inferring, "!spirv.ptr<i32, Workgroup>; i32", "{semantics = #spirv.scope<Device>}",
       kConversionFailed},
      {"spirv.MemoryNamedBarrier", Generic, "i32", "{memory_semantics = 0 : i32}", kConversionFailed},
      {"spirv.AtomicLoad", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.AtomicIIncrement", InferringProperties, "", nullptr, kInferenceFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, CompositesAndShuffles) {
  const BuildCase cases[] = {
      {"spirv.VectorExtractDynamic", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.VectorInsertDynamic", InferringProperties, "", nullptr, kInferenceFailed},
      // A scalar is no vector to take the element of.
      {"spirv.VectorExtractDynamic", Inferring, "f32; i32", nullptr, kInferenceFailed},
      {"spirv.CompositeExtract", Generic, "vector<2xf32>", "{indices = 0 : i32}", kConversionFailed},
      {"spirv.CompositeInsert", Generic, "f32; vector<2xf32>", "{indices = 0 : i32}", kConversionFailed},
      {"spirv.VectorShuffle", Generic, "vector<2xf32>; vector<2xf32>", "{components = \"0\"}", kConversionFailed},
  };
  run(cases);
}

// Inferring builds given too few operands for their rule.
TEST_F(GeneratedPlumbingBuildDeathTest, TooFewOperandsForTheRule) {
  const BuildCase cases[] = {
      {"spirv.IAdd", Inferring, "i32", nullptr, kInferenceFailed},
      {"spirv.BitFieldInsert", Inferring, "i32", nullptr, kInferenceFailed},
      {"spirv.SDiv", InferringProperties, "i32", nullptr, kInferenceFailed},
      {"spirv.FNegate", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.Not", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.SNegate", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.ShiftRightLogical", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.CL.acos", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.CL.atan2", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.CL.pown", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.GL.Sqrt", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.GL.Length", InferringProperties, "", nullptr, kInferenceFailed},
      // The mix takes its type from its third operand.
      {"spirv.GL.FMix", Inferring, "f32; f32", nullptr, kInferenceFailed},
      {"spirv.GL.FMix", InferringProperties, "f32; f32", nullptr, kInferenceFailed},
      {"spirv.FOrdEqual", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.FUnordGreaterThan", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.IsNan", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.UGreaterThanEqual", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.LogicalNot", Inferring, "", nullptr, kInferenceFailed},
      // The select takes its type from its last operand.
      {"spirv.Select", Inferring, "i1; i32", nullptr, kInferenceFailed},
      {"spirv.Select", InferringProperties, "i1; i32", nullptr, kInferenceFailed},
      {"spirv.KHR.Expect", Inferring, "i32", nullptr, kInferenceFailed},
      {"spirv.KHR.Expect", InferringProperties, "i32", nullptr, kInferenceFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, GroupOperations) {
  const BuildCase cases[] = {
      {"spirv.GroupIAdd", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.GroupIAdd", Inferring, "i32", "{group_operation = 0 : i32}", kConversionFailed},
      {"spirv.GroupBroadcast", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.GroupNonUniformIAdd", Generic, "i32", "{group_operation = #spirv.scope<Subgroup>}", kConversionFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, ImageOperations) {
  const char *image = "!spirv.image<f32, Dim2D, NoDepth, NonArrayed, SingleSampled, NeedSampler, Unknown>";
  std::string sampled = std::string("!spirv.sampled_image<") + image + ">";
  std::string projDref = sampled + "; vector<2xf32>; f32";
  std::string imageProjDref = std::string(image) + "; vector<2xf32>; f32";
  std::string fetch = std::string(image) + "; vector<2xi32>";
  const BuildCase cases[] = {
      {"spirv.Image", Inferring, image, nullptr, kInferenceFailed},
      {"spirv.Image", Inferring, "", nullptr, kInferenceFailed},
      // An image is no sampled image to take the sample type of.
      {"spirv.ImageSampleProjDrefImplicitLod", Inferring, imageProjDref.c_str(), nullptr, kInferenceFailed},
      {"spirv.ImageSampleProjDrefImplicitLod", Inferring, projDref.c_str(), "{image_operands = 1 : i32}",
       kConversionFailed},
      {"spirv.ImageFetch", Generic, fetch.c_str(), "{image_operands = 1 : i32}", kConversionFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, MatrixOperations) {
  const char *matrixA = "!spirv.coopmatrix<16x8xi8, Subgroup, MatrixA>";
  std::string three = std::string(matrixA) + "; " + matrixA + "; " + matrixA;
  std::string two = std::string(matrixA) + "; " + matrixA;
  const BuildCase cases[] = {
      {"spirv.KHR.CooperativeMatrixMulAdd", Generic, three.c_str(), "{matrix_operands = 1 : i32}", kConversionFailed},
      // The multiply-add takes its type from its third operand.
      {"spirv.KHR.CooperativeMatrixMulAdd", Inferring, two.c_str(), nullptr, kInferenceFailed},
      {"spirv.MatrixTimesScalar", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.MatrixTimesScalar", InferringProperties, "", nullptr, kInferenceFailed},
      // A matrix is no factor of a dot product.
      {"spirv.SDotAccSat", Inferring, "!spirv.matrix<2 x vector<2xf32>>; !spirv.matrix<2 x vector<2xf32>>", nullptr,
       kInferenceFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, StructuredControlFlow) {
  const BuildCase cases[] = {
      {"spirv.vexo.loop", Generic, "", "{loop_control = 1 : i32}", kConversionFailed},
      {"spirv.vexo.selection", Generic, "", "{selection_control = #spirv.loop_control<Unroll>}", kConversionFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, MemoryOperations) {
  const char *pointers = "vector<4x!spirv.ptr<f32, CrossWorkgroup>>; vector<4x!spirv.ptr<f32, CrossWorkgroup>>";
  const BuildCase cases[] = {
      {"spirv.Load", Generic, "!spirv.ptr<f32, Function>", "{memory_access = 2 : i32}", kConversionFailed},
      {"spirv.Variable", Generic, "", "{storage_class = 7 : i32}", kConversionFailed},
      // The gather takes its type from its fourth operand.
      {"spirv.INTEL.MaskedGather", Inferring, pointers, nullptr, kInferenceFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, TosaDataOperations) {
  const char *input = "!spirv.arm.tensor<2x3xf32>";
  const BuildCase cases[] = {
      {"spirv.Tosa.Reverse", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.Tosa.Scatter", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.Tosa.ReduceMax", Generic, input, "{axis = \"one\"}", kConversionFailed},
      {"spirv.Tosa.Concat", Generic, input, "{axis = \"one\"}", kConversionFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, TosaElementwiseOperations) {
  const BuildCase cases[] = {
      {"spirv.Tosa.ArithmeticRightShift", Generic, "!spirv.arm.tensor<4xi8>; !spirv.arm.tensor<4xi8>",
       "{round = 1 : i32}", kConversionFailed},
      {"spirv.Tosa.Clamp", Inferring, "!spirv.arm.tensor<4xi8>", "{nan_mode = \"Ignore\"}", kConversionFailed},
      // Without operands there is nothing to infer from.
      {"spirv.Tosa.Abs", Inferring, "", nullptr, kInferenceFailed},
      {"spirv.Tosa.Negate", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.Tosa.Clamp", InferringProperties, "", nullptr, kInferenceFailed},
      {"spirv.Tosa.Clamp", Inferring, "", "{min_val = 0 : i8}", kInferenceFailed},
  };
  run(cases);
}

TEST_F(GeneratedPlumbingBuildDeathTest, TosaConvolutionsAndResize) {
  const char *in = "!spirv.arm.tensor<1x5x5x8xi8>";
  std::string four = std::string(in) + "; " + in + "; " + in + "; " + in;
  std::string five = four + "; " + in;
  const BuildCase cases[] = {
      {"spirv.Tosa.DepthwiseConv2D", Generic, five.c_str(), "{pad = \"x\"}", kConversionFailed},
      {"spirv.Tosa.Resize", Generic, four.c_str(), "{mode = 1 : i32}", kConversionFailed},
  };
  run(cases);
}

// @@DEATHS@@

} // namespace
