// Operations, regions, blocks and SSA names, the OpAsmParser services, and
// the entry points of the parser.
//
// Names: `%name` values are visible in the region that defines them and in
// its nested regions, except across an op that is isolated from above,
// which starts a fresh scope. A use before the definition gets a
// placeholder value of the used type, replaced when the definition comes;
// names still undefined when their isolated scope ends are errors. Blocks
// may be used as successors before their label, within one region.
#include "Parser.h"
#include "../IR/StorageReserve.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/DenseMap.h"
#include "tarn/LinearProbing.h"
#include "tarn/SourceMgr.h"

#include <memory>
#include <new>
#include <vector>

using namespace vexo;
using namespace vexo::detail;
using tarn::failure;
using tarn::ParseResult;
using tarn::SMLoc;
using tarn::StringRef;
using tarn::success;

using UnresolvedOperand = OpAsmParser::UnresolvedOperand;
using Argument = OpAsmParser::Argument;

namespace vexo {
namespace detail {

class OperationParser : public Parser {
public:
  OperationParser(ParserState &state, Block *topLevelBlock);
  ~OperationParser() override;

  // Parses the whole input into the top-level block.
  ParseResult parseTopLevel();

  //===--------------------------------------------------------------------===//
  // SSA values
  //===--------------------------------------------------------------------===//

  ParseResult parseSSAUse(UnresolvedOperand &result, bool allowResultNumber = true);
  Value resolveSSAUse(const UnresolvedOperand &use, Type type);
  ParseResult addDefinition(const UnresolvedOperand &name, Value value, bool allowShadowing = false);
  void pushSSANameScope(bool isIsolated);
  // Ends the innermost region's names; at the end of an isolated scope,
  // reports the names used but never defined when `reportUndefined`.
  ParseResult popSSANameScope(bool reportUndefined = true);

  //===--------------------------------------------------------------------===//
  // Operations, regions and blocks
  //===--------------------------------------------------------------------===//

  ParseResult parseOperation();
  Operation *parseGenericOperation();
  // Loads the registered dialect that an operation name's prefix names,
  // if it is not loaded yet; true when it loaded one.
  bool loadDialectOfOperation(tarn::StringRef name);
  // With `propertiesLookups`, the properties are looked up by their
  // spelling while that is worth it for the op (see PropertiesLookups).
  ParseResult parseGenericOperationAfterOpName(OperationState &result, SMLoc nameLoc,
                                               ParserState::PropertiesLookups *propertiesLookups = nullptr);
  // Warns at each entry of a generic form's properties, `entries` as
  // written at `entryLocs`, whose key is no inherent attribute of the
  // registered op `name` (`properties` being storage of its properties):
  // "unknown key 'x' when parsing properties dictionary". True when it
  // warned.
  bool warnOfUnknownPropertyKeys(OperationName name, void *properties, const NamedAttrList &entries,
                                 tarn::ArrayRef<SMLoc> entryLocs);
  // The properties of generic-form ops read before, by spelling: this
  // parse's and earlier parses' when it may use them (see
  // getSharedTypeSpellings), else its own. At most kMaxReadProperties
  // spellings are kept in either.
  ReadSymbols<ReadProperties> readPropertiesBefore() {
    TypeSpellings::Impl *shared = getSharedTypeSpellings();
    return {state.propertiesBySpelling, shared ? &shared->properties : nullptr};
  }
  static constexpr size_t kMaxReadProperties = 4096;
  Operation *parseCustomOperation(unsigned numResults);
  Operation *createAndInsert(OperationState &state, SMLoc nameLoc);
  // The error for an op of more results, operands or regions than it can
  // hold.
  [[gnu::noinline, gnu::cold]] void emitTooManyParts(const OperationState &state, SMLoc nameLoc);

  ParseResult parseRegion(Region &region, tarn::ArrayRef<Argument> entryArguments, bool isIsolated,
                          bool enableNameShadowing = false);
  ParseResult parseSuccessor(Block *&dest);
  ParseResult parseOptionalBlockArgList(Block *owner);
  ParseResult parseArgument(Argument &result, bool allowType, bool allowAttrs);

  // Whether regions parsed for the op now being read are isolated.
  bool currentOpIsIsolated() const { return !isolatedStack.empty() && isolatedStack.back(); }

private:
  struct ValueDefinition {
    Value value;
    SMLoc loc;
  };
  // The definitions of one name, by result number: nearly always one, kept
  // in place; further ones, with their count, in a block of their own. 24
  // bytes, so that the pages of a scope with hundreds of thousands of names
  // stay small. Definitions at and past the count are always empty.
  //
  // A use ahead of its definition whose number is past the count and not
  // the next one (`%v#9` before `%v:10 = ...`) leaves its placeholder apart,
  // by its number, in the block: the count grows only one number at a time
  // by uses, so that what a name holds stays in proportion to the text that
  // names it, whatever numbers that text writes. Such a placeholder moves
  // into place when the count reaches its number.
  class Definitions {
  public:
    Definitions() = default;
    Definitions(const Definitions &other) { *this = other; }
    Definitions &operator=(const Definitions &other) {
      if (this == &other)
        return *this;
      clear();
      resize(other.size());
      for (size_t i = 0; i < other.size(); ++i)
        (*this)[i] = other[i];
      if (Rest *from = other.rest(); from && !from->ahead.empty())
        makeRest().ahead = from->ahead;
      return *this;
    }
    ~Definitions() { delete rest(); }

    size_t size() const { return more <= 1 ? size_t(more) : rest()->count; }
    bool empty() const { return size() == 0 && !hasAhead(); }
    void clear() {
      delete rest();
      more = 0;
      first = ValueDefinition();
    }
    // Grows with empty definitions, or drops the last ones.
    void resize(size_t size) {
      // Nearly always: no definition or one, becoming one. The first
      // definition is empty past the count already, and cleared when the
      // count drops to zero.
      if (more <= 1 && size <= 1) {
        if (size == 0)
          first = ValueDefinition();
        more = size;
        return;
      }
      resizeAny(size);
    }
    ValueDefinition &operator[](size_t i) { return i == 0 ? first : rest()->definitions[i - 1]; }
    const ValueDefinition &operator[](size_t i) const { return i == 0 ? first : rest()->definitions[i - 1]; }

    // The definition of `number`, or null when it has none.
    ValueDefinition *find(unsigned number) {
      if (number < size())
        return (*this)[number].value ? &(*this)[number] : nullptr;
      if (!hasAhead())
        return nullptr;
      auto it = rest()->ahead.find(number);
      return it == rest()->ahead.end() ? nullptr : &it->second;
    }
    // Where a use of `number` that has no definition yet leaves its
    // placeholder.
    ValueDefinition &slotForUse(unsigned number) {
      if (number >= size()) {
        if (number != size())
          return makeRest().ahead[number];
        resize(number + 1);
      }
      return (*this)[number];
    }
    // Calls `fn` on each definition, those of the count in order, then the
    // placeholders kept apart.
    template <typename Fn> void forEach(Fn fn) {
      for (size_t i = 0, e = size(); i < e; ++i)
        fn((*this)[i]);
      if (hasAhead())
        for (auto &entry : rest()->ahead)
          fn(entry.second);
    }
    bool hasAhead() const { return rest() && !rest()->ahead.empty(); }

  private:
    [[gnu::noinline]] void resizeAny(size_t size) {
      size_t oldSize = this->size();
      for (size_t i = size; i < oldSize; ++i)
        (*this)[i] = ValueDefinition();
      Rest &block = makeRest();
      if (size > size_t(block.capacity) + 1) {
        size_t capacity = std::max(size - 1, size_t(block.capacity) * 2);
        auto grown = std::make_unique<ValueDefinition[]>(capacity);
        for (uint32_t i = 0; i < block.capacity; ++i)
          grown[i] = block.definitions[i];
        block.definitions = std::move(grown);
        block.capacity = uint32_t(capacity);
      }
      block.count = uint32_t(size);
      // The placeholders kept apart that the count now reaches move into
      // place: looked up by number over a short growth, else walked.
      if (block.ahead.empty() || size <= oldSize)
        return;
      if (size - oldSize <= block.ahead.size()) {
        for (size_t i = oldSize; i < size; ++i)
          if (auto it = block.ahead.find(unsigned(i)); it != block.ahead.end()) {
            (*this)[i] = it->second;
            block.ahead.erase(it);
          }
        return;
      }
      tarn::SmallVector<unsigned, 4> reached;
      for (auto &entry : block.ahead)
        if (entry.first < size)
          reached.push_back(entry.first);
      for (unsigned number : reached) {
        auto it = block.ahead.find(number);
        (*this)[number] = it->second;
        block.ahead.erase(it);
      }
    }

    // Definitions 1 and up, and the placeholders past the count kept apart.
    struct Rest {
      uint32_t count = 0;
      uint32_t capacity = 0;
      std::unique_ptr<ValueDefinition[]> definitions;
      tarn::DenseMap<unsigned, ValueDefinition> ahead;
    };
    Rest *rest() const { return more > 1 ? reinterpret_cast<Rest *>(more) : nullptr; }
    Rest &makeRest() {
      if (Rest *block = rest())
        return *block;
      auto *block = new Rest;
      block->count = uint32_t(more);
      more = reinterpret_cast<uintptr_t>(block);
      return *block;
    }

    ValueDefinition first;
    // The count when it is 0 or 1; else the block of the others, which
    // holds the count (a block is aligned, so never 0 or 1).
    uintptr_t more = 0;
  };
  static_assert(sizeof(Definitions) == 24);
  // Definitions kept in pages that never move, so that growing the tables
  // copies no definitions and a reference to one stays valid.
  static constexpr unsigned kPageBits = 10;
  static constexpr unsigned kPageSize = 1u << kPageBits;
  // Names other than `%N`: an open-addressing table of slots (the name's
  // hash, so that a probe reads no entry but the one that matches, and an
  // entry number plus one, zero when free) over entries in pages, in order
  // of first use. A name is never removed: forgetting it clears its
  // definitions, and an entry without definitions stands for no name. The
  // slots fill to seven eighths: a probe reads eight of them per cache line
  // and no entry, so a longer run costs little, and the slots of a large
  // function then take one power of two less at the peak of a parse.
  class NamedValues {
  public:
    Definitions &get(StringRef name) {
      uint32_t hash = name.data() == prefetched.data() && name.size() == prefetched.size() ? prefetchedHash
                                                                                           : hashName(name);
      if (slots.empty())
        grow();
      // One probe finds the name or the free slot it goes to; only a table
      // that must grow first is probed again.
      size_t mask = slots.size() - 1;
      size_t position = hash & mask;
      for (; slots[position].index; position = (position + 1) & mask) {
        if (slots[position].hash != hash)
          continue;
        Entry &entry = entryAt(slots[position].index - 1);
        if (entry.size == name.size() && std::memcmp(entry.data, name.data(), name.size()) == 0)
          return entry.definitions;
      }
      if ((uint64_t(count) + 1) * 8 > uint64_t(slots.size()) * 7) {
        grow();
        position = tarn::firstFreeSlot(slots, hash, isUsed);
      }
      if ((count >> kPageBits) == pages.size())
        pages.push_back(std::make_unique<Entry[]>(kPageSize));
      Entry &entry = entryAt(count);
      entry.data = name.data();
      entry.size = uint32_t(name.size());
      slots[position] = {hash, ++count};
      return entry.definitions;
    }
    Definitions *find(StringRef name) { return find(name, hashName(name)); }
    // Starts loading the slot where a lookup of `name` begins. The slots of
    // a large function are far larger than the caches, and nearly every
    // lookup of a new name misses them; a result's name is read before its
    // op, so loading its slot then hides most of the miss by the time the
    // definition is added. Only a hint: a table that grows in between is
    // probed as usual. Always inline: a call to a function whose only effect
    // is a prefetch may be dropped as a call without effects.
    // The hash is kept for the lookup that follows.
    [[gnu::always_inline]] void prefetch(StringRef name) {
      prefetched = name;
      prefetchedHash = hashName(name);
      if (!slots.empty())
        __builtin_prefetch(&slots[prefetchedHash & (slots.size() - 1)]);
    }
    template <typename Fn> void forEach(Fn fn) {
      for (uint32_t i = 0; i < count; ++i)
        fn(entryAt(i).definitions);
    }

  private:
    // 40 bytes.
    struct Entry {
      const char *data = nullptr;
      uint32_t size = 0;
      Definitions definitions;
    };
    struct Slot {
      uint32_t hash = 0;
      uint32_t index = 0;
    };
    static uint32_t hashName(StringRef name) {
      // Eight bytes at a time (the last word may overlap the one before):
      // names are short, and a call to a general hash costs more.
      const char *data = name.data();
      size_t size = name.size();
      uint64_t hash = uint64_t(size) * 0x9E3779B97F4A7C15ull;
      auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * 0xC2B2AE3D27D4EB4Full;
        hash ^= hash >> 31;
      };
      if (size < 8) {
        uint64_t word = 0;
        for (size_t i = 0; i < size; ++i)
          word = (word << 8) | uint8_t(data[i]);
        mix(word);
      } else {
        for (size_t offset = 0; offset + 8 < size; offset += 8) {
          uint64_t word;
          std::memcpy(&word, data + offset, 8);
          mix(word);
        }
        uint64_t last;
        std::memcpy(&last, data + size - 8, 8);
        mix(last);
      }
      hash *= 0x165667B19E3779F9ull;
      return uint32_t(hash ^ (hash >> 32));
    }
    Entry &entryAt(uint32_t index) { return pages[index >> kPageBits][index & (kPageSize - 1)]; }
    Definitions *find(StringRef name, uint32_t hash) {
      if (slots.empty())
        return nullptr;
      size_t mask = slots.size() - 1;
      for (size_t position = hash & mask; slots[position].index; position = (position + 1) & mask) {
        if (slots[position].hash != hash)
          continue;
        Entry &entry = entryAt(slots[position].index - 1);
        if (entry.size == name.size() && std::memcmp(entry.data, name.data(), name.size()) == 0)
          return &entry.definitions;
      }
      return nullptr;
    }
    static bool isUsed(const Slot &slot) { return slot.index != 0; }
    void grow() {
      tarn::rehashSlots(slots, slots.empty() ? 64 : slots.size() * 2, isUsed,
                        [](const Slot &slot) { return size_t(slot.hash); });
    }

    std::vector<Slot> slots;
    std::vector<std::unique_ptr<Entry[]>> pages;
    uint32_t count = 0;
    // The name last prefetched (the same text at the same place) and its hash.
    StringRef prefetched;
    uint32_t prefetchedHash = 0;
  };
  // Definitions indexed by a number below kMaxNumbered, in pages made on
  // first use. A page is set up when made and walked when its scope ends,
  // whatever it holds: pages of 128 entries keep that small for the many
  // functions of a few dozen values (a scope of thousands of values makes a
  // page per 128 of them, no cost beside setting up each value).
  class NumberedDefinitions {
  public:
    static constexpr unsigned kMaxNumbered = 1u << 22;

    Definitions &get(unsigned number) {
      unsigned page = number >> kNumberedPageBits;
      if (page < pages.size() && pages[page])
        return pages[page][number & (kNumberedPageSize - 1)];
      return getOnNewPage(number);
    }
    Definitions *find(unsigned number) {
      unsigned page = number >> kNumberedPageBits;
      if (page >= pages.size() || !pages[page])
        return nullptr;
      return &pages[page][number & (kNumberedPageSize - 1)];
    }
    template <typename Fn> void forEach(Fn fn) {
      for (auto &page : pages)
        if (page)
          for (unsigned i = 0; i < kNumberedPageSize; ++i)
            fn(page[i]);
    }

  private:
    static constexpr unsigned kNumberedPageBits = 7;
    static constexpr unsigned kNumberedPageSize = 1u << kNumberedPageBits;

    [[gnu::noinline]] Definitions &getOnNewPage(unsigned number) {
      unsigned page = number >> kNumberedPageBits;
      if (page >= pages.size())
        pages.resize(page + 1);
      if (!pages[page])
        pages[page] = std::make_unique<Definitions[]>(kNumberedPageSize);
      return pages[page][number & (kNumberedPageSize - 1)];
    }

    std::vector<std::unique_ptr<Definitions[]>> pages;
  };
  // The names of one isolated scope. Names `%N`, as the printer writes
  // them, live in pages indexed by N (no hashing); so do names of a hint
  // and a number, `%v12` or `%arg0`, in pages of their hint; others in a
  // hash table.
  struct IsolatedNameScope {
    static constexpr unsigned kMaxNumbered = NumberedDefinitions::kMaxNumbered;
    // The hints that get pages of their own, in order of first use; names
    // of further hints go to the hash table, so that text with many hints
    // used a few times each makes no page for each.
    static constexpr unsigned kMaxHints = 16;

    // N for a decimal number `digits` (no leading zero) below kMaxNumbered.
    static std::optional<unsigned> getNumberOf(StringRef digits) {
      if (digits.empty() || digits.size() > 7 || (digits[0] == '0' && digits.size() > 1))
        return std::nullopt;
      unsigned number = 0;
      for (char c : digits) {
        if (!isDigit(c))
          return std::nullopt;
        number = number * 10 + unsigned(c - '0');
      }
      if (number >= kMaxNumbered)
        return std::nullopt;
      return number;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    // N for a name `%N` (no leading zero) below kMaxNumbered.
    static std::optional<unsigned> getNumber(StringRef name) { return getNumberOf(name.drop_front()); }
    // N for a name `%` hint N: a hint without digits and a number as for
    // `%N`, such as `%v12` (hint `%v`, 12).
    static std::optional<unsigned> getHintedNumber(StringRef name) {
      size_t end = 1;
      while (end < name.size() && !isDigit(name[end]))
        ++end;
      if (end == 1 || end == name.size())
        return std::nullopt;
      return getNumberOf(name.drop_front(end));
    }
    // A hint with pages of its own: its spelling (`%v`) and its pages.
    struct HintPages {
      StringRef hint;
      NumberedDefinitions definitions;

      // Whether `name`, a hint and a number, is of this hint: it begins so
      // and a digit follows (no hint holds digits). The '%' they share
      // needs no test, and the letter after it tells most hints apart;
      // hints are short, and compared here byte by byte.
      bool isHintOf(StringRef name) const {
        size_t size = hint.size();
        if (name[1] != hint[1] || name.size() <= size || !isDigit(name[size]))
          return false;
        for (size_t i = 2; i < size; ++i)
          if (name[i] != hint[i])
            return false;
        return true;
      }
    };
    // The pages of the hint of `name`, a hint and a number, if it has them.
    NumberedDefinitions *findHintPages(StringRef name) {
      for (HintPages &pages : hinted)
        if (pages.isHintOf(name))
          return &pages.definitions;
      return nullptr;
    }
    // `numberedName` is N + 1 when the lexer read `name` as `%N` or `%vN`,
    // ~0u when it read another name, 0 when not known.
    Definitions &get(StringRef name, unsigned numberedName = 0) {
      // A `%N` or a `%vN` of a hint with pages, nearly every use and
      // definition, is found without hashing; every other name, and the
      // first of a hint, takes the general path below, which finds the same
      // entry.
      unsigned number = numberedName - 1;
      if (numberedName && number < kMaxNumbered) {
        if (NumberedDefinitions *pages = isDigit(name[1]) ? &numbered : findHintPages(name))
          return pages->get(number);
      }
      return getAny(name, numberedName);
    }
    [[gnu::noinline]] Definitions &getAny(StringRef name, unsigned numberedName) {
      unsigned number = numberedName - 1;
      if (numberedName && number < kMaxNumbered)
        return isDigit(name[1]) ? numbered.get(number) : getHinted(name, number);
      if (numberedName)
        return named.get(name);
      if (std::optional<unsigned> number = getNumber(name))
        return numbered.get(*number);
      if (std::optional<unsigned> number = getHintedNumber(name))
        return getHinted(name, *number);
      return named.get(name);
    }
    // The definitions of `name`, hint and then `number`, in pages of the
    // hint, made for a new hint while there is room for them, else in the
    // table of other names.
    Definitions &getHinted(StringRef name, unsigned number) {
      if (NumberedDefinitions *pages = findHintPages(name))
        return pages->get(number);
      if (hinted.size() == kMaxHints)
        return named.get(name);
      size_t hintSize = 1;
      while (!isDigit(name[hintSize]))
        ++hintSize;
      return hinted.emplace_back(HintPages{name.take_front(hintSize), NumberedDefinitions()}).definitions.get(number);
    }
    Definitions *find(StringRef name) {
      if (std::optional<unsigned> number = getNumber(name))
        return numbered.find(*number);
      if (std::optional<unsigned> number = getHintedNumber(name))
        if (NumberedDefinitions *pages = findHintPages(name))
          return pages->find(*number);
      return named.find(name);
    }
    void forget(StringRef name) {
      if (Definitions *definitions = find(name))
        definitions->clear();
    }
    template <typename Fn> void forEach(Fn fn) {
      named.forEach(fn);
      numbered.forEach(fn);
      for (HintPages &pages : hinted)
        pages.definitions.forEach(fn);
    }

    NamedValues named;
    NumberedDefinitions numbered;
    tarn::SmallVector<HintPages, 4> hinted;
    // Per nested region: the names it defined (dropped when it ends) and
    // the definitions it shadowed (restored then).
    struct RegionScope {
      tarn::SmallVector<StringRef, 8> defined;
      tarn::SmallVector<std::pair<StringRef, Definitions>, 2> shadowed;
    };
    tarn::SmallVector<RegionScope, 4> regionScopes;
  };
  struct BlockDefinition {
    Block *block = nullptr;
    SMLoc loc;
    bool defined = false;
    // Where `orphanBlocks` holds the block until its label is read.
    size_t orphanIndex = 0;
  };
  using BlockScope = tarn::DenseMap<StringRef, BlockDefinition>;

  bool isForwardRef(Value value) const { return forwardRefs.count(value.getAsOpaquePointer()) != 0; }
  // Whether `definitions` are those of an op's results, every one defined
  // and none still waiting. Placeholders stand at the end of the count or
  // apart, so the last definition tells nearly always; only a group that
  // is whole is walked, and a use past it then fails the parse.
  bool isDefinedGroup(Definitions &definitions) const {
    if (definitions.hasAhead() || definitions.size() == 0)
      return false;
    for (size_t i = definitions.size(); i-- > 0;)
      if (!definitions[i].value || isForwardRef(definitions[i].value))
        return false;
    return true;
  }
  Block *getBlockNamed(StringRef name, SMLoc loc);
  ParseResult defineBlockNamed(StringRef name, SMLoc loc, Block *&block);
  ParseResult parseBlock(Region &region, Block *&block);
  ParseResult parseBlockBody(Block *block);
  ParseResult popBlockScope();
  ParseResult parseTrailingLocation(Operation *op);
  // Erases the ops this parse appended after `lastBefore` (all when null).
  void eraseParsedOps(Operation *lastBefore);

  // Placeholders for forward references live as arguments of this block,
  // which outlives every op the parse made.
  std::unique_ptr<Block> forwardRefBlock;
  tarn::DenseMap<const void *, SMLoc> forwardRefs;
  // Blocks referenced before their label, until it is read (then their
  // entry is left empty); those never defined are kept alive until the
  // parse ends.
  std::vector<std::unique_ptr<Block>> orphanBlocks;

  std::vector<IsolatedNameScope> nameScopes;
  std::vector<BlockScope> blockScopes;
  tarn::SmallVector<bool, 8> isolatedStack;

  Block *topLevelBlock;
  Block *insertBlock = nullptr;
};

} // namespace detail
} // namespace vexo

OperationParser::OperationParser(ParserState &state, Block *topLevelBlock)
    : Parser(state), forwardRefBlock(std::make_unique<Block>()), topLevelBlock(topLevelBlock) {
  // A scope holds its tables and per-region lists in place, over a
  // kilobyte: room for the usual nesting (the top level, a module, a
  // function, one isolated op in it) so that opening a scope moves none.
  nameScopes.reserve(4);
}

OperationParser::~OperationParser() {
  // Nothing may use a placeholder or an orphan block once the parse ends.
  for (Value placeholder : forwardRefBlock->getArguments())
    placeholder.dropAllUses();
}

//===----------------------------------------------------------------------===//
// SSA values
//===----------------------------------------------------------------------===//

static std::string describeValueName(const UnresolvedOperand &use) {
  std::string name = use.name.str();
  if (use.number)
    name += "#" + std::to_string(use.number);
  return name;
}

void OperationParser::pushSSANameScope(bool isIsolated) {
  if (isIsolated || nameScopes.empty())
    nameScopes.emplace_back();
  nameScopes.back().regionScopes.emplace_back();
}

ParseResult OperationParser::popSSANameScope(bool reportUndefined) {
  IsolatedNameScope &scope = nameScopes.back();
  IsolatedNameScope::RegionScope regionScope = std::move(scope.regionScopes.back());
  scope.regionScopes.pop_back();
  // At the end of the isolated scope everything goes at once.
  bool scopeEnds = scope.regionScopes.empty();
  for (StringRef name : scopeEnds ? tarn::ArrayRef<StringRef>() : tarn::ArrayRef<StringRef>(regionScope.defined)) {
    Definitions *definitions = scope.find(name);
    if (!definitions)
      continue;
    // Keep placeholders: a later definition further out may resolve them.
    bool anyForward = false;
    definitions->forEach([&](ValueDefinition &def) {
      if (def.value && isForwardRef(def.value))
        anyForward = true;
      else
        def = ValueDefinition();
    });
    if (!anyForward)
      scope.forget(name);
  }
  for (auto &[name, definitions] : regionScope.shadowed)
    scope.get(name) = definitions;
  if (!scopeEnds)
    return success();

  // The isolated scope ends: every use must have found its definition.
  ParseResult result = success();
  if (!reportUndefined) {
    nameScopes.pop_back();
    return result;
  }
  tarn::SmallVector<const char *, 4> undefined;
  if (!forwardRefs.empty()) {
    scope.forEach([&](Definitions &definitions) {
      definitions.forEach([&](ValueDefinition &def) {
        if (def.value && isForwardRef(def.value))
          undefined.push_back(def.loc.getPointer());
      });
    });
  }
  std::sort(undefined.begin(), undefined.end());
  for (const char *loc : undefined)
    result = emitError(SMLoc::getFromPointer(loc), "use of undeclared SSA value name");
  nameScopes.pop_back();
  return result;
}

ParseResult OperationParser::parseSSAUse(UnresolvedOperand &result, bool allowResultNumber) {
  if (getToken().isNot(Token::percent_identifier))
    return emitWrongTokenError("expected SSA operand");
  result.location = getLoc();
  result.name = getTokenSpelling();
  result.number = 0;
  result.numberedName = getToken().getNumberedName();
  consumeToken();
  if (getToken().is(Token::hash_identifier)) {
    // No op has more results than an op can hold: a larger number can never
    // be defined.
    std::optional<unsigned> number = getToken().getHashIdentifierNumber();
    if (!number || *number >= Operation::kMaxResults)
      return emitWrongTokenError("invalid SSA value result number");
    if (!allowResultNumber)
      return emitWrongTokenError("result number not allowed here");
    result.number = *number;
    consumeToken();
  }
  return success();
}

Value OperationParser::resolveSSAUse(const UnresolvedOperand &use, Type type) {
  IsolatedNameScope &scope = nameScopes.back();
  Definitions &definitions = scope.get(use.name, use.numberedName);
  if (ValueDefinition *known = definitions.find(use.number)) {
    Value existing = known->value;
    if (existing.getType() == type)
      return existing;
    InFlightDiagnostic diag = emitError(use.location);
    diag << "use of value '" << describeValueName(use) << "' expects different type than prior uses: " << type
         << " vs " << existing.getType();
    diag.attachNote(getEncodedSourceLocation(known->loc)) << "prior use here";
    return nullptr;
  }
  // A number past the results of a known definition cannot appear later.
  if (isDefinedGroup(definitions)) {
    (void)emitError(use.location, "reference to invalid result number");
    return nullptr;
  }
  Value placeholder = forwardRefBlock->addArgument(type, getEncodedSourceLocation(use.location));
  forwardRefs[placeholder.getAsOpaquePointer()] = use.location;
  definitions.slotForUse(use.number) = {placeholder, use.location};
  return placeholder;
}

ParseResult OperationParser::addDefinition(const UnresolvedOperand &name, Value value, bool allowShadowing) {
  IsolatedNameScope &scope = nameScopes.back();
  IsolatedNameScope::RegionScope &regionScope = scope.regionScopes.back();
  Definitions &definitions = scope.get(name.name, name.numberedName);
  if (!definitions.empty() && allowShadowing && name.number == 0) {
    regionScope.shadowed.push_back({name.name, definitions});
    definitions.clear();
  }
  if (definitions.size() <= name.number)
    definitions.resize(name.number + 1);
  ValueDefinition &def = definitions[name.number];
  if (def.value && !isForwardRef(def.value)) {
    InFlightDiagnostic diag = emitError(name.location);
    diag << "redefinition of SSA value '" << describeValueName(name) << "'";
    diag.attachNote(getEncodedSourceLocation(def.loc)) << "previously defined here";
    return failure();
  }
  if (def.value) {
    if (def.value.getType() != value.getType()) {
      InFlightDiagnostic diag = emitError(name.location);
      diag << "definition of SSA value '" << describeValueName(name) << "' has type " << value.getType();
      diag.attachNote(getEncodedSourceLocation(def.loc)) << "previously used here with type " << def.value.getType();
      return failure();
    }
    def.value.replaceAllUsesWith(value);
    forwardRefs.erase(def.value.getAsOpaquePointer());
  }
  def = {value, name.location};
  // The names of a nested region are dropped when it ends; those of the
  // scope's outermost region all go at once with the scope.
  if (scope.regionScopes.size() > 1)
    regionScope.defined.push_back(name.name);
  return success();
}

//===----------------------------------------------------------------------===//
// Top level
//===----------------------------------------------------------------------===//

ParseResult OperationParser::parseTopLevel() {
  Operation *lastBefore = topLevelBlock->empty() ? nullptr : &topLevelBlock->back();
  consumeToken();
  pushSSANameScope(/*isIsolated=*/true);
  insertBlock = topLevelBlock;
  ParseResult result = success();
  while (getToken().isNot(Token::eof)) {
    if (getToken().is(Token::error)) {
      result = failure();
      break;
    }
    ParseResult step = getToken().is(Token::hash_identifier)          ? parseAttributeAliasDef()
                       : getToken().is(Token::exclamation_identifier) ? parseTypeAliasDef()
                                                                       : parseOperation();
    if (failed(step)) {
      result = failure();
      break;
    }
  }
  if (failed(popSSANameScope(/*reportUndefined=*/succeeded(result))))
    result = failure();
  if (succeeded(result) && state.errorCount != 0)
    result = failure();
  if (failed(result))
    eraseParsedOps(lastBefore);
  return result;
}

void OperationParser::eraseParsedOps(Operation *lastBefore) {
  std::vector<Operation *> ops;
  bool isNew = lastBefore == nullptr;
  for (Operation &op : *topLevelBlock) {
    if (isNew)
      ops.push_back(&op);
    isNew |= &op == lastBefore;
  }
  for (Operation *op : ops)
    op->dropAllReferences();
  for (Operation *op : ops)
    op->erase();
}

//===----------------------------------------------------------------------===//
// Operations
//===----------------------------------------------------------------------===//

ParseResult OperationParser::parseOperation() {
  // The results bound: `%a, %b:2 =`.
  struct ResultGroup {
    StringRef name;
    unsigned count;
    SMLoc loc;
    unsigned numberedName;
  };
  tarn::SmallVector<ResultGroup, 2> groups;
  unsigned numResults = 0;
  if (getToken().is(Token::percent_identifier)) {
    auto parseResultName = [&]() -> ParseResult {
      if (getToken().isNot(Token::percent_identifier))
        return emitWrongTokenError("expected valid ssa identifier");
      // Filled in place; a failure returns from the whole op.
      ResultGroup &group = groups.emplace_back();
      group.name = getTokenSpelling();
      group.count = 1;
      group.loc = getLoc();
      group.numberedName = getToken().getNumberedName();
      if (group.numberedName == Token::kUnnumberedName)
        nameScopes.back().named.prefetch(group.name);
      consumeToken();
      if (consumeIf(Token::colon)) {
        std::optional<uint64_t> count =
            getToken().is(Token::integer) ? getToken().getUInt64IntegerValue() : std::nullopt;
        if (!count || *count < 1 || *count > UINT32_MAX)
          return emitWrongTokenError("expected integer number of results");
        group.count = unsigned(*count);
        consumeToken();
      }
      numResults += group.count;
      return success();
    };
    // The list of names read directly: nearly every op binds one.
    do {
      if (parseResultName())
        return failure();
    } while (consumeIf(Token::comma));
    // Without `=` the names were not results (say, an operand too many
    // after an operation without operands): point at them, not at whatever
    // follows, which may be lines below.
    if (!consumeIf(Token::equal))
      return emitError(groups.front().loc, "expected '=' after SSA name");
  }

  Operation *op = nullptr;
  SMLoc opLoc = getLoc();
  if (getToken().is(Token::string))
    op = parseGenericOperation();
  else if (getToken().isKeyword())
    op = parseCustomOperation(numResults);
  else
    return emitWrongTokenError("expected operation name in quotes");
  if (!op)
    return failure();

  if (groups.empty())
    return success();
  if (op->getNumResults() != numResults)
    return emitError(opLoc) << "operation defines " << op->getNumResults() << " results but was provided "
                            << numResults << " to bind";
  unsigned resultIndex = 0;
  for (const ResultGroup &group : groups)
    for (unsigned i = 0; i < group.count; ++i)
      if (addDefinition({group.loc, group.name, i, group.numberedName}, op->getResult(resultIndex++)))
        return failure();
  return success();
}

ParseResult OperationParser::parseTrailingLocation(Operation *op) {
  std::optional<Location> loc;
  if (parseOptionalLocationSpecifier(loc))
    return failure();
  if (loc)
    op->setLoc(*loc);
  return success();
}

Operation *OperationParser::createAndInsert(OperationState &state, SMLoc nameLoc) {
  // More parts than an op holds would end the process in its creation.
  if (state.types.size() > Operation::kMaxResults || state.operands.size() > Operation::kMaxOperands ||
      state.regions.size() > Operation::kMaxRegions) {
    emitTooManyParts(state, nameLoc);
    return nullptr;
  }
  Operation *op = Operation::create(state);
  insertBlock->push_back(op);
  return op;
}

void OperationParser::emitTooManyParts(const OperationState &state, SMLoc nameLoc) {
  Operation::Part part = Operation::Part::Regions;
  if (state.types.size() > Operation::kMaxResults)
    part = Operation::Part::Results;
  else if (state.operands.size() > Operation::kMaxOperands)
    part = Operation::Part::Operands;
  emitError(nameLoc) << Operation::getTooManyPartsMessage(state.name.getStringRef(), part);
}

bool OperationParser::loadDialectOfOperation(StringRef name) {
  size_t dot = name.find('.');
  if (dot == StringRef::npos)
    return false;
  StringRef dialectNamespace = name.take_front(dot);
  if (getContext()->getLoadedDialect(dialectNamespace))
    return false;
  return getContext()->getOrLoadDialect(dialectNamespace) != nullptr;
}

Operation *OperationParser::parseGenericOperation() {
  SMLoc nameLoc = getLoc();
  Location srcLoc = getOperationLocation(nameLoc);
  StringRef spelling = getTokenSpelling();
  if (spelling.size() == 2) {
    (void)emitError("empty operation name is invalid");
    return nullptr;
  }
  auto [cached, isNew] = state.operationNames.try_emplace(spelling);
  if (isNew) {
    std::string opNameText = getToken().getStringValue();
    loadDialectOfOperation(opNameText);
    cached->second.name = OperationName(opNameText, getContext());
  }
  OperationName opName = cached->second.name;
  StringRef name = opName.getStringRef();
  consumeToken(Token::string);

  if (!opName.isRegistered()) {
    Dialect *dialect = opName.getDialect();
    if (!getContext()->allowsUnregisteredDialects() && !(dialect && dialect->allowsUnknownOperations())) {
      (void)(emitError(nameLoc) << "unregistered operation '" << name << "'");
      return nullptr;
    }
  }
  OperationState result(srcLoc, opName);
  if (parseGenericOperationAfterOpName(result, nameLoc, &cached->second.propertiesLookups))
    return nullptr;
  Operation *op = createAndInsert(result, nameLoc);
  if (!op || parseTrailingLocation(op))
    return nullptr;
  return op;
}

ParseResult OperationParser::parseGenericOperationAfterOpName(OperationState &result, SMLoc nameLoc,
                                                              ParserState::PropertiesLookups *propertiesLookups) {
  tarn::SmallVector<UnresolvedOperand, 4> operands;
  // Read in place (see OpAsmParser::parseOperandList).
  auto parseOperandElement = [&]() -> ParseResult {
    if (parseSSAUse(operands.emplace_back())) {
      operands.pop_back();
      return failure();
    }
    return success();
  };
  if (getToken().isNot(Token::l_paren))
    return emitWrongTokenError("expected '(' to start operand list");
  if (parseCommaSeparatedList(Delimiter::Paren, parseOperandElement, "in operand list"))
    return failure();

  if (getToken().is(Token::l_square)) {
    auto parseSuccessorElement = [&]() -> ParseResult {
      Block *dest = nullptr;
      if (parseSuccessor(dest))
        return failure();
      result.addSuccessors(dest);
      return success();
    };
    if (parseCommaSeparatedList(Delimiter::Square, parseSuccessorElement, "in successor list"))
      return failure();
  }

  SMLoc propertiesLoc;
  Attribute properties;
  // The entries of the properties as written, and where each stands, for
  // the warning about a key that the op does not know.
  NamedAttrList propertyEntries;
  tarn::SmallVector<SMLoc, 8> propertyLocs;
  // Ops of one kind repeat a few properties: a spelling read before for
  // the same op, found where the characters say it ends, is the same
  // dictionary, and converts as it did (a spelling is kept only when it
  // converted without a word). Like a dialect type's, it is not taken
  // deeper than it was read.
  StringRef propertiesSpelling;
  bool checkedBefore = false;
  if (getToken().is(Token::less)) {
    propertiesLoc = getLoc();
    const char *guessedEnd = nullptr;
    ReadProperties read;
    if (propertiesLookups && propertiesLookups->worthLookingUp() && result.name.isRegistered())
      guessedEnd = guessBodyEnd(propertiesLoc.getPointer(), state.lex.getBufferEnd());
    if (guessedEnd) {
      propertiesSpelling = StringRef(propertiesLoc.getPointer(), size_t(guessedEnd - propertiesLoc.getPointer()));
      read = readPropertiesBefore().find(propertiesSpelling, state.nestingDepth);
      checkedBefore = read && read.checkedFor == result.name.getImpl();
      ++(checkedBefore ? propertiesLookups->found : propertiesLookups->missed);
    }
    // The counts may move with the names of ops nested in regions below.
    propertiesLookups = nullptr;
    if (checkedBefore) {
      properties = read.dictionary;
      resumeAfter(guessedEnd);
    } else {
      consumeToken();
      if (getToken().isNot(Token::l_brace))
        return emitWrongTokenError("expected '{' to start the properties");
      if (parseAttributeDict(propertyEntries, /*checkDuplicates=*/true, nullptr, &propertyLocs))
        return failure();
      properties = DictionaryAttr::get(getContext(), propertyEntries.getAttrs());
      if (parseToken(Token::greater, "expected '>' to close the properties"))
        return failure();
      // Only a spelling that ends where a guess finds it can be found.
      if (state.previousTokenEnd != propertiesSpelling.end())
        propertiesSpelling = StringRef();
    }
  }

  bool isolated = result.name.hasTrait<OpTrait::IsIsolatedFromAbove>();
  if (getToken().is(Token::l_paren)) {
    auto parseRegionElement = [&]() -> ParseResult {
      return parseRegion(*result.addRegion(), {}, isolated);
    };
    if (parseCommaSeparatedList(Delimiter::Paren, parseRegionElement, "in region list"))
      return failure();
  }

  // An inherent attribute given in the properties cannot be given again in
  // the dictionary, which would silently replace it.
  auto propertyDict = tarn::dyn_cast_or_null<DictionaryAttr>(properties);
  auto givenAsProperty = [&](StringAttr attrName) {
    if (!propertyDict || !result.name.isRegistered() || !propertyDict.get(attrName))
      return false;
    for (StringAttr inherent : result.name.getAttributeNames())
      if (inherent == attrName)
        return true;
    return false;
  };
  SMLoc attrsLoc = getLoc();
  if (getToken().is(Token::l_brace) && parseAttributeDict(result.attributes, /*checkDuplicates=*/true, givenAsProperty))
    return failure();

  if (parseToken(Token::colon, "expected ':' followed by operation type"))
    return failure();
  SMLoc typeLoc = getLoc();
  Type type = parseType();
  if (!type)
    return failure();
  auto fnType = tarn::dyn_cast<FunctionType>(type);
  if (!fnType)
    return emitError(typeLoc, "expected function type");
  if (fnType.getNumInputs() != operands.size())
    return emitError(typeLoc) << "expected " << unsigned(operands.size()) << " operand type"
                              << (operands.size() == 1 ? "" : "s") << " but had " << fnType.getNumInputs();
  for (size_t i = 0; i < operands.size(); ++i) {
    Value value = resolveSSAUse(operands[i], fnType.getInput(unsigned(i)));
    if (!value)
      return failure();
    result.operands.push_back(value);
  }
  result.addTypes(fnType.getResults());

  OperationName name = result.name;
  if (name.isRegistered()) {
    // The checkers' messages name the op, as those of the custom forms do.
    auto emitAtAttrs = [&]() { return emitError(attrsLoc) << "'" << name.getStringRef() << "' op "; };
    if (failed(name.verifyInherentAttrs(result.attributes, emitAtAttrs)))
      return failure();
  }
  if (properties && !checkedBefore) {
    if (name.isRegistered() && !name.hasProperties())
      return emitError(propertiesLoc) << "'" << name.getStringRef() << "' op has no properties";
    if (name.isRegistered()) {
      // Check the conversion once with diagnostics; the op's creation then
      // converts again into its own storage.
      auto align = std::align_val_t(name.getImpl()->propertiesAlign);
      void *storage = ::operator new(name.getPropertiesStorageSize(), align);
      name.initOpProperties(storage, nullptr);
      auto emitAtProperties = [&]() { return emitError(propertiesLoc); };
      tarn::LogicalResult converted = name.setOpPropertiesFromAttribute(storage, properties, emitAtProperties);
      // The conversion passes over keys that are no property of the op:
      // the op is read all the same (stored IR may hold such keys), but
      // nothing written is dropped without a word.
      bool warned = succeeded(converted) && warnOfUnknownPropertyKeys(name, storage, propertyEntries, propertyLocs);
      name.destroyOpProperties(storage);
      ::operator delete(storage, align);
      if (failed(converted))
        return failure();
      if (!warned && !propertiesSpelling.empty()) {
        ReadSymbols<ReadProperties> readBefore = readPropertiesBefore();
        if (readBefore.size() < kMaxReadProperties)
          readBefore.remember(propertiesSpelling, {tarn::cast<DictionaryAttr>(properties), name.getImpl()},
                              state.nestingDepth);
      }
    }
  }
  if (properties)
    result.propertiesAttr = properties;
  (void)nameLoc;
  return success();
}

bool OperationParser::warnOfUnknownPropertyKeys(OperationName name, void *properties, const NamedAttrList &entries,
                                                tarn::ArrayRef<SMLoc> entryLocs) {
  bool warned = false;
  for (size_t i = 0; i < entryLocs.size(); ++i) {
    StringRef key = entries.begin()[i].getName().getValue();
    // An inherent name, or one of the segment sizes, is a key of the op.
    if (!name.getInherentAttr(properties, key)) {
      emitWarning(getEncodedSourceLocation(entryLocs[i]))
          << "unknown key '" << key << "' when parsing properties dictionary";
      warned = true;
    }
  }
  return warned;
}

Operation *OperationParser::parseCustomOperation(unsigned numResults) {
  SMLoc nameLoc = getLoc();
  Location srcLoc = getOperationLocation(nameLoc);
  StringRef name = getTokenSpelling();
  const CustomOperationNameCache::Entry *cached = state.customOperationNames.find(name);
  std::optional<RegisteredOperationName> info;
  if (cached) {
    info = RegisteredOperationName(cached->impl);
  } else {
    info = RegisteredOperationName::lookup(name, getContext());
    if (!info && !name.contains('.'))
      info = RegisteredOperationName::lookup(("builtin." + name).str(), getContext());
    if (!info && loadDialectOfOperation(name))
      info = RegisteredOperationName::lookup(name, getContext());
    if (info)
      cached = &state.customOperationNames.insert(name, info->getImpl(),
                                                  info->hasTrait<OpTrait::IsIsolatedFromAbove>());
  }

  if (!info) {
    // An unknown op of a dialect that allows them reads in generic form
    // after its bare name.
    OperationName opName(name, getContext());
    Dialect *dialect = opName.getDialect();
    if (!dialect || !dialect->allowsUnknownOperations()) {
      (void)(emitError(nameLoc) << "custom op '" << name << "' is unknown");
      return nullptr;
    }
    consumeToken();
    OperationState result(srcLoc, opName);
    if (parseGenericOperationAfterOpName(result, nameLoc))
      return nullptr;
    Operation *op = createAndInsert(result, nameLoc);
    if (!op || parseTrailingLocation(op))
      return nullptr;
    return op;
  }

  OperationName::ParseAssemblyFn parseFn = info->getParseAssemblyFn();
  if (!parseFn) {
    (void)(emitError(nameLoc) << "custom op '" << name << "' has no custom assembly form");
    return nullptr;
  }
  consumeToken();
  OperationState result(srcLoc, *info);
  OpAsmParser parser(*this, nameLoc, numResults);
  unsigned errorsBefore = state.errorCount;
  isolatedStack.push_back(cached->isolated);
  ParseResult parsed = parseFn(parser, result);
  isolatedStack.pop_back();
  // A hook that reported an error has failed, whatever it returned.
  if (failed(parsed) || state.errorCount != errorsBefore)
    return nullptr;
  if (parser.checkAttrDictEntriesNotRepeated(result))
    return nullptr;
  std::optional<Location> trailing;
  if (parseOptionalLocationSpecifier(trailing))
    return nullptr;
  if (trailing)
    result.location = *trailing;
  return createAndInsert(result, nameLoc);
}

//===----------------------------------------------------------------------===//
// Regions and blocks
//===----------------------------------------------------------------------===//

Block *OperationParser::getBlockNamed(StringRef name, SMLoc loc) {
  BlockDefinition &def = blockScopes.back()[name];
  if (!def.block) {
    def.orphanIndex = orphanBlocks.size();
    orphanBlocks.push_back(std::make_unique<Block>());
    def.block = orphanBlocks.back().get();
    def.loc = loc;
  }
  return def.block;
}

ParseResult OperationParser::defineBlockNamed(StringRef name, SMLoc loc, Block *&block) {
  BlockDefinition &def = blockScopes.back()[name];
  if (def.defined)
    return emitError(loc) << "redefinition of block '" << name << "'";
  // The caller takes the block into its region: a block referenced before
  // leaves the orphans.
  block = def.block ? orphanBlocks[def.orphanIndex].release() : new Block();
  def.block = block;
  def.defined = true;
  def.loc = loc;
  return success();
}

ParseResult OperationParser::popBlockScope() {
  ParseResult result = success();
  tarn::SmallVector<std::pair<const char *, StringRef>, 2> undefined;
  for (auto &[name, def] : blockScopes.back())
    if (!def.defined)
      undefined.push_back({def.loc.getPointer(), name});
  std::sort(undefined.begin(), undefined.end());
  for (auto &[loc, name] : undefined)
    result = emitError(SMLoc::getFromPointer(loc)) << "reference to an undefined block '" << name << "'";
  blockScopes.pop_back();
  return result;
}

ParseResult OperationParser::parseSuccessor(Block *&dest) {
  if (getToken().isNot(Token::caret_identifier))
    return emitWrongTokenError("expected block name");
  // An op outside of any region has no blocks to branch to.
  if (blockScopes.empty())
    return emitError() << "reference to block '" << getTokenSpelling() << "' outside of a region";
  dest = getBlockNamed(getTokenSpelling(), getLoc());
  consumeToken();
  return success();
}

ParseResult OperationParser::parseArgument(Argument &result, bool allowType, bool allowAttrs) {
  if (parseSSAUse(result.ssaName, /*allowResultNumber=*/false))
    return failure();
  if (allowType) {
    if (parseToken(Token::colon, "expected ':' and type after the argument name"))
      return failure();
    result.type = parseType();
    if (!result.type)
      return failure();
  }
  if (allowAttrs && getToken().is(Token::l_brace)) {
    Attribute attrs = parseAttribute();
    if (!attrs)
      return failure();
    result.attrs = tarn::cast<DictionaryAttr>(attrs);
  }
  return parseOptionalLocationSpecifier(result.sourceLoc);
}

ParseResult OperationParser::parseOptionalBlockArgList(Block *owner) {
  if (getToken().isNot(Token::l_paren))
    return success();
  auto parseArgumentElement = [&]() -> ParseResult {
    Argument argument;
    if (parseArgument(argument, /*allowType=*/true, /*allowAttrs=*/false))
      return failure();
    Location loc = argument.sourceLoc ? *argument.sourceLoc : getEncodedSourceLocation(argument.ssaName.location);
    BlockArgument value = owner->addArgument(argument.type, loc);
    return addDefinition(argument.ssaName, value);
  };
  return parseCommaSeparatedList(Delimiter::Paren, parseArgumentElement, "in block argument list");
}

ParseResult OperationParser::parseRegion(Region &region, tarn::ArrayRef<Argument> entryArguments, bool isIsolated,
                                         bool enableNameShadowing) {
  SMLoc regionLoc = getLoc();
  if (parseToken(Token::l_brace, "expected '{' to begin a region") || enterNesting())
    return failure();
  pushSSANameScope(isIsolated);
  blockScopes.emplace_back();
  Block *savedInsertBlock = insertBlock;
  auto finish = [&](ParseResult result) -> ParseResult {
    insertBlock = savedInsertBlock;
    if (succeeded(result) && failed(popBlockScope()))
      result = failure();
    else if (failed(result))
      blockScopes.pop_back();
    if (failed(popSSANameScope(/*reportUndefined=*/succeeded(result))))
      result = failure();
    exitNesting();
    return result;
  };

  if (!entryArguments.empty() && getToken().is(Token::caret_identifier))
    return finish(emitError("invalid block name in region with named arguments"));
  if (entryArguments.empty() && consumeIf(Token::r_brace))
    return finish(success());

  // The entry block without a label: its ops come straight after `{`.
  if (getToken().isNot(Token::caret_identifier)) {
    auto entry = std::make_unique<Block>();
    Block *block = entry.release();
    region.push_back(block);
    for (const Argument &argument : entryArguments) {
      // Arguments read without names (a signature of types only) cannot
      // be used by a body.
      if (argument.ssaName.name.empty())
        return finish(emitError(regionLoc, "region argument missing name"));
      if (!argument.type)
        return finish(emitError(argument.ssaName.location, "region argument missing type"));
      Location loc =
          argument.sourceLoc ? *argument.sourceLoc : getEncodedSourceLocation(argument.ssaName.location);
      if (addDefinition(argument.ssaName, block->addArgument(argument.type, loc), enableNameShadowing))
        return finish(failure());
    }
    if (parseBlockBody(block))
      return finish(failure());
  }
  while (getToken().is(Token::caret_identifier)) {
    Block *block = nullptr;
    if (parseBlock(region, block))
      return finish(failure());
  }
  return finish(parseToken(Token::r_brace, "expected '}' to end a region"));
}

ParseResult OperationParser::parseBlock(Region &region, Block *&block) {
  SMLoc loc = getLoc();
  StringRef name = getTokenSpelling();
  consumeToken(Token::caret_identifier);
  if (defineBlockNamed(name, loc, block))
    return failure();
  // Blocks go into the region in label order.
  region.push_back(block);
  if (parseOptionalBlockArgList(block) || parseToken(Token::colon, "expected ':' after block name"))
    return failure();
  return parseBlockBody(block);
}

ParseResult OperationParser::parseBlockBody(Block *block) {
  Block *saved = insertBlock;
  insertBlock = block;
  ParseResult result = success();
  while (!getToken().isAny(Token::caret_identifier, Token::r_brace, Token::eof)) {
    state.config.releaseInputBefore(getToken().getLocPointer());
    if (getToken().is(Token::error) || parseOperation()) {
      result = failure();
      break;
    }
  }
  insertBlock = saved;
  return result;
}

//===----------------------------------------------------------------------===//
// OpAsmParser
//===----------------------------------------------------------------------===//

OpAsmParser::OpAsmParser(OperationParser &parser, SMLoc nameLoc, unsigned numResults)
    : AsmParser(parser, nameLoc), numResults(numResults) {}

OperationParser &OpAsmParser::getOperationParser() const { return static_cast<OperationParser &>(impl); }

ParseResult OpAsmParser::parseOperand(UnresolvedOperand &result, bool allowResultNumber) {
  return getOperationParser().parseSSAUse(result, allowResultNumber);
}

tarn::OptionalParseResult OpAsmParser::parseOptionalOperand(UnresolvedOperand &result, bool allowResultNumber) {
  if (impl.getToken().isNot(Token::percent_identifier))
    return std::nullopt;
  return parseOperand(result, allowResultNumber);
}

ParseResult OpAsmParser::parseOperandList(tarn::SmallVectorImpl<UnresolvedOperand> &result, Delimiter delimiter,
                                          bool allowResultNumber, int requiredOperandCount) {
  SMLoc startLoc = getCurrentLocation();
  size_t before = result.size();
  // Each operand is read in place at the end of the list; a failed one is
  // dropped again.
  auto parseElement = [&]() -> ParseResult {
    if (parseOperand(result.emplace_back(), allowResultNumber)) {
      result.pop_back();
      return failure();
    }
    return success();
  };
  if (delimiter == Delimiter::None) {
    // The bare list of most ops' custom forms, read here directly; the
    // same as parseCommaSeparatedList(Delimiter::None, parseElement).
    if (impl.getToken().is(Token::percent_identifier)) {
      do {
        if (parseElement())
          return failure();
      } while (impl.consumeIf(Token::comma));
    }
  } else if (impl.parseCommaSeparatedList(delimiter, parseElement)) {
    return failure();
  }
  size_t count = result.size() - before;
  if (requiredOperandCount != -1 && count != size_t(requiredOperandCount))
    return emitError(startLoc) << "expected " << requiredOperandCount << " operand"
                               << (requiredOperandCount == 1 ? "" : "s");
  return success();
}

ParseResult OpAsmParser::parseTrailingOperandList(tarn::SmallVectorImpl<UnresolvedOperand> &result,
                                                  Delimiter delimiter) {
  if (failed(parseOptionalComma()))
    return success();
  return parseOperandList(result, delimiter);
}

ParseResult OpAsmParser::resolveOperand(const UnresolvedOperand &operand, Type type,
                                        tarn::SmallVectorImpl<Value> &result) {
  Value value = getOperationParser().resolveSSAUse(operand, type);
  if (!value)
    return failure();
  result.push_back(value);
  return success();
}

ParseResult OpAsmParser::resolveOperands(tarn::ArrayRef<UnresolvedOperand> operands, Type type,
                                         tarn::SmallVectorImpl<Value> &result) {
  for (const UnresolvedOperand &operand : operands)
    if (resolveOperand(operand, type, result))
      return failure();
  return success();
}

ParseResult OpAsmParser::resolveOperands(tarn::ArrayRef<UnresolvedOperand> operands, TypeRange types, SMLoc loc,
                                         tarn::SmallVectorImpl<Value> &result) {
  if (operands.size() != types.size())
    return emitError(loc) << "number of operands and types do not match: got " << unsigned(operands.size())
                          << " operands and " << unsigned(types.size()) << " types";
  result.reserve(result.size() + operands.size());
  OperationParser &parser = getOperationParser();
  for (size_t i = 0; i < operands.size(); ++i) {
    Value value = parser.resolveSSAUse(operands[i], types[i]);
    if (!value)
      return failure();
    result.push_back(value);
  }
  return success();
}

ParseResult OpAsmParser::parseArgument(Argument &result, bool allowType, bool allowAttrs) {
  return getOperationParser().parseArgument(result, allowType, allowAttrs);
}

tarn::OptionalParseResult OpAsmParser::parseOptionalArgument(Argument &result, bool allowType, bool allowAttrs) {
  if (impl.getToken().isNot(Token::percent_identifier))
    return std::nullopt;
  return parseArgument(result, allowType, allowAttrs);
}

ParseResult OpAsmParser::parseArgumentList(tarn::SmallVectorImpl<Argument> &result, Delimiter delimiter,
                                           bool allowType, bool allowAttrs) {
  auto parseElement = [&]() -> ParseResult {
    Argument argument;
    if (parseArgument(argument, allowType, allowAttrs))
      return failure();
    result.push_back(argument);
    return success();
  };
  if (delimiter == Delimiter::None && impl.getToken().isNot(Token::percent_identifier))
    return success();
  return impl.parseCommaSeparatedList(delimiter, parseElement);
}

ParseResult OpAsmParser::parseRegion(Region &region, tarn::ArrayRef<Argument> arguments, bool enableNameShadowing) {
  OperationParser &parser = getOperationParser();
  return parser.parseRegion(region, arguments, parser.currentOpIsIsolated(), enableNameShadowing);
}

tarn::OptionalParseResult OpAsmParser::parseOptionalRegion(Region &region, tarn::ArrayRef<Argument> arguments,
                                                           bool enableNameShadowing) {
  if (impl.getToken().isNot(Token::l_brace))
    return std::nullopt;
  return parseRegion(region, arguments, enableNameShadowing);
}

tarn::OptionalParseResult OpAsmParser::parseOptionalRegion(std::unique_ptr<Region> &region,
                                                           tarn::ArrayRef<Argument> arguments,
                                                           bool enableNameShadowing) {
  if (impl.getToken().isNot(Token::l_brace))
    return std::nullopt;
  auto newRegion = std::make_unique<Region>();
  if (parseRegion(*newRegion, arguments, enableNameShadowing))
    return tarn::OptionalParseResult(failure());
  region = std::move(newRegion);
  return tarn::OptionalParseResult(success());
}

ParseResult OpAsmParser::parseSuccessor(Block *&dest) { return getOperationParser().parseSuccessor(dest); }

tarn::OptionalParseResult OpAsmParser::parseOptionalSuccessor(Block *&dest) {
  if (impl.getToken().isNot(Token::caret_identifier))
    return std::nullopt;
  return parseSuccessor(dest);
}

ParseResult OpAsmParser::parseSuccessorAndUseList(Block *&dest, tarn::SmallVectorImpl<Value> &operands) {
  if (parseSuccessor(dest))
    return failure();
  if (impl.getToken().isNot(Token::l_paren))
    return success();
  impl.consumeToken();
  tarn::SmallVector<UnresolvedOperand, 4> uses;
  tarn::SmallVector<Type, 4> types;
  SMLoc loc = getCurrentLocation();
  if (parseOperandList(uses) || parseColonTypeList(types) || parseRParen())
    return failure();
  return resolveOperands(tarn::ArrayRef<UnresolvedOperand>(uses), TypeRange(tarn::ArrayRef<Type>(types)), loc,
                         operands);
}

ParseResult OpAsmParser::parseOptionalLocationSpecifier(std::optional<Location> &result) {
  return impl.parseOptionalLocationSpecifier(result);
}

Operation *OpAsmParser::parseGenericOperation(Block *insertBlock, Block::iterator insertPoint) {
  OperationParser &parser = getOperationParser();
  if (parser.getToken().isNot(Token::string)) {
    (void)parser.emitWrongTokenError("expected operation name in quotes");
    return nullptr;
  }
  // The op lands in the block being parsed; move it where it was asked for.
  Operation *op = parser.parseGenericOperation();
  if (!op)
    return nullptr;
  op->remove();
  insertBlock->insert(insertPoint, op);
  return op;
}

ParseResult OpAsmParser::parseGenericOperationAfterOpName(OperationState &result) {
  return getOperationParser().parseGenericOperationAfterOpName(result, getCurrentLocation());
}

//===----------------------------------------------------------------------===//
// Entry points
//===----------------------------------------------------------------------===//

tarn::LogicalResult vexo::parseSourceString(StringRef source, Block *block, const ParserConfig &config,
                                            StringRef sourceName, unsigned firstLine) {
  ParserState state(source, config, sourceName, firstLine);
  ErrorCounter counter(config.getContext(), state.errorCount);
  // Every op gets a location of its own, and ops take a line of some 40 to
  // 80 bytes: make room for a location per 64 bytes at once rather than
  // growing the table step by step.
  detail::reserveUniquedStorage(config.getContext(), source.size() / 64, 0, 0);
  OperationParser parser(state, block);
  return parser.parseTopLevel();
}

tarn::LogicalResult vexo::parseSourceFile(const tarn::SourceMgr &sourceMgr, Block *block, const ParserConfig &config) {
  const tarn::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  if (!buffer)
    return failure();
  return parseSourceString(buffer->getBuffer(), block, config, buffer->getBufferIdentifier());
}
