// Symbols and symbol tables. A symbol is an op with a "sym_name" string
// attribute directly in the block of an op with the SymbolTable trait.
// SymbolTable maps names to the symbols of one table op; the static lookups
// walk nested tables; SymbolTableCollection caches tables for repeated
// lookups (the verifier shares one for every lookup it makes and for the
// checks of the tables themselves, so each table is built once per
// verification and verifying N references to a table of N symbols costs
// linear time).
//
// The SymbolTable trait's region check: names are unique ("redefinition of
// symbol named 'x'"), then each op implementing SymbolUserOpInterface among
// the table's ops (outside nested tables) checks its uses.
#ifndef VEXO_IR_SYMBOLTABLE_H
#define VEXO_IR_SYMBOLTABLE_H

#include "vexo/IR/OpDefinition.h"

#include "tarn/DenseMap.h"
#include "tarn/StringRef.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>

namespace vexo {
class SymbolTableCollection;

class SymbolTable {
public:
  // Builds the map of the symbols directly in `symbolTableOp`'s block. Of
  // two symbols of one name the first is kept.
  explicit SymbolTable(Operation *symbolTableOp);

  // The symbol named `name`, or null.
  Operation *lookup(tarn::StringRef name) const;
  Operation *lookup(StringAttr name) const { return lookup(name.getValue()); }
  template <typename T> T lookup(tarn::StringRef name) const { return tarn::dyn_cast_or_null<T>(lookup(name)); }
  // Inserts `symbol` (at `insertPt`, or before the terminator / at the end)
  // renaming it with a `_N` suffix when the name is taken; returns the name.
  StringAttr insert(Operation *symbol, Block::iterator insertPt = {});
  // Removes `symbol` from the table and its block without destroying it.
  void remove(Operation *symbol);
  // Removes and destroys `symbol`.
  void erase(Operation *symbol);
  Operation *getOp() const { return symbolTableOp; }
  // Whether two symbols of the block had one name when the table was built.
  // Removing a symbol leaves it set (and inserting renames on a clash), so
  // when it is clear the names are unique; when it is set, a scan of the
  // block tells.
  bool mayHaveRedefinitions() const { return sawRedefinition; }

  static tarn::StringRef getSymbolAttrName() { return "sym_name"; }
  static tarn::StringRef getVisibilityAttrName() { return "sym_visibility"; }
  // The symbol name of `symbol`, or null.
  static StringAttr getSymbolName(Operation *symbol);
  static void setSymbolName(Operation *symbol, StringAttr name);
  static void setSymbolName(Operation *symbol, tarn::StringRef name);

  // `from` itself when it is a symbol table, else its nearest symbol table
  // ancestor, else null.
  static Operation *getNearestSymbolTable(Operation *from);
  // The symbol named `name` directly in `symbolTableOp`: a linear search,
  // or a hash lookup in the active collection during a verification.
  static Operation *lookupSymbolIn(Operation *symbolTableOp, StringAttr name);
  static Operation *lookupSymbolIn(Operation *symbolTableOp, tarn::StringRef name);
  // The root name in `symbolTableOp`, then each nested name in turn.
  static Operation *lookupSymbolIn(Operation *symbolTableOp, SymbolRefAttr name);
  // Looks `symbol` up from the nearest symbol table of `from`; null when
  // `from` is null or nothing matches.
  static Operation *lookupNearestSymbolFrom(Operation *from, StringAttr symbol);
  static Operation *lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol);
  template <typename T> static T lookupNearestSymbolFrom(Operation *from, StringAttr symbol) {
    return tarn::dyn_cast_or_null<T>(lookupNearestSymbolFrom(from, symbol));
  }
  template <typename T> static T lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol) {
    return tarn::dyn_cast_or_null<T>(lookupNearestSymbolFrom(from, symbol));
  }

private:
  Operation *symbolTableOp;
  tarn::SmallDenseMap<tarn::StringRef, Operation *, 16> symbols;
  unsigned uniquingCounter = 0;
  bool sawRedefinition = false;
};

// Symbol tables built once and reused.
class SymbolTableCollection {
public:
  Operation *lookupSymbolIn(Operation *symbolTableOp, StringAttr symbol);
  Operation *lookupSymbolIn(Operation *symbolTableOp, SymbolRefAttr name);
  Operation *lookupNearestSymbolFrom(Operation *from, StringAttr symbol);
  Operation *lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol);
  template <typename T> T lookupNearestSymbolFrom(Operation *from, SymbolRefAttr symbol) {
    return tarn::dyn_cast_or_null<T>(lookupNearestSymbolFrom(from, symbol));
  }
  template <typename T> T lookupNearestSymbolFrom(Operation *from, StringAttr symbol) {
    return tarn::dyn_cast_or_null<T>(lookupNearestSymbolFrom(from, symbol));
  }
  SymbolTable &getSymbolTable(Operation *op);
  // Forgets the cached table of `op` (after its symbols changed).
  void invalidateSymbolTable(Operation *op) { tables.erase(op); }

private:
  tarn::SmallDenseMap<Operation *, std::unique_ptr<SymbolTable>, 4> tables;
};

namespace detail {
tarn::LogicalResult verifySymbolTable(Operation *op);
// The checks of a symbol whose name (or null) is `name`.
tarn::LogicalResult verifySymbol(Operation *op, StringAttr name, bool isOptional);
// The collection shared by the symbol lookups of one verification, or null
// outside one. `vexo::verify` installs one for its duration (scopes nest,
// each restoring the previous one); while it is active the static lookups
// of SymbolTable answer from it, so the IR must not change meanwhile.
SymbolTableCollection *getActiveSymbolTableCollection();
// The active collection, or `fallback` outside a verification: a check that
// needs a table takes the one the verification built (or builds it there).
inline SymbolTableCollection &getActiveSymbolTableCollectionOr(SymbolTableCollection &fallback) {
  SymbolTableCollection *active = getActiveSymbolTableCollection();
  return active ? *active : fallback;
}
class ActiveSymbolTableCollectionScope {
public:
  ActiveSymbolTableCollectionScope(SymbolTableCollection &collection);
  ~ActiveSymbolTableCollectionScope();

private:
  SymbolTableCollection *previous;
};
} // namespace detail

namespace OpTrait {
// Marks an op whose single block holds symbols.
template <typename ConcreteType> class SymbolTable : public TraitBase<ConcreteType, SymbolTable> {
public:
  static tarn::LogicalResult verifyRegionTrait(Operation *op) { return detail::verifySymbolTable(op); }
  Operation *lookupSymbol(tarn::StringRef name) {
    return vexo::SymbolTable::lookupSymbolIn(this->getOperation(), name);
  }
  template <typename T> T lookupSymbol(tarn::StringRef name) { return tarn::dyn_cast_or_null<T>(lookupSymbol(name)); }
  Operation *lookupSymbol(SymbolRefAttr name) { return vexo::SymbolTable::lookupSymbolIn(this->getOperation(), name); }
  template <typename T> T lookupSymbol(SymbolRefAttr name) { return tarn::dyn_cast_or_null<T>(lookupSymbol(name)); }
};
} // namespace OpTrait

//===----------------------------------------------------------------------===//
// Symbol interfaces
//===----------------------------------------------------------------------===//

namespace detail {
struct SymbolOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual bool isOptionalSymbol(Operation *op) const = 0;
    virtual bool isDeclaration(Operation *op) const = 0;
    // The symbol's name, as SymbolTable::getSymbolName finds it.
    virtual StringAttr getNameAttr(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    // An op that keeps its name among its properties gives it without a
    // search of its attributes by name.
    StringAttr getNameAttr(Operation *op) const override {
      if constexpr (requires(ConcreteOp concrete) {
                      { concrete.getSymNameAttr() } -> std::same_as<StringAttr>;
                    })
        return ConcreteOp(op).getSymNameAttr();
      else
        return SymbolTable::getSymbolName(op);
    }
    bool isOptionalSymbol(Operation *op) const override {
      if constexpr (requires(ConcreteOp o) { o.isOptionalSymbol(); })
        return ConcreteOp(op).isOptionalSymbol();
      else
        return false;
    }
    bool isDeclaration(Operation *op) const override {
      if constexpr (requires(ConcreteOp o) { o.isDeclaration(); })
        return ConcreteOp(op).isDeclaration();
      else
        return false;
    }
  };
};
struct SymbolUserOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual tarn::LogicalResult verifySymbolUses(Operation *op, SymbolTableCollection &symbolTable) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    tarn::LogicalResult verifySymbolUses(Operation *op, SymbolTableCollection &symbolTable) const override {
      return ConcreteOp(op).verifySymbolUses(symbolTable);
    }
  };
};
} // namespace detail

// An op that defines a symbol named by its "sym_name". A nameless optional
// symbol (a module without a name) is not checked.
class SymbolOpInterface : public OpInterface<SymbolOpInterface, detail::SymbolOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  template <typename ConcreteOp> struct Trait : public OpInterface::Trait<ConcreteOp> {
    // "symbols must not have results"; a missing name; "symbol's parent
    // must have the SymbolTable trait" (when the parent is registered).
    static tarn::LogicalResult verifyTrait(Operation *op) {
      detail::SymbolOpInterfaceTraits::Model<ConcreteOp> model;
      return detail::verifySymbol(op, model.getNameAttr(op), model.isOptionalSymbol(op));
    }
  };

  StringAttr getNameAttr() { return getImpl()->getNameAttr(getOperation()); }
  tarn::StringRef getName() {
    StringAttr name = getNameAttr();
    return name ? name.getValue() : tarn::StringRef();
  }
  void setName(StringAttr name) { SymbolTable::setSymbolName(getOperation(), name); }
  void setName(tarn::StringRef name) { SymbolTable::setSymbolName(getOperation(), name); }
  bool isOptionalSymbol() { return getImpl()->isOptionalSymbol(getOperation()); }
  bool isDeclaration() { return getImpl()->isDeclaration(getOperation()); }
};

// An op that refers to symbols and checks those references.
class SymbolUserOpInterface : public OpInterface<SymbolUserOpInterface, detail::SymbolUserOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  tarn::LogicalResult verifySymbolUses(SymbolTableCollection &symbolTable) {
    return getImpl()->verifySymbolUses(getOperation(), symbolTable);
  }
};

namespace detail {
// The models of one op interface for the ops met in one walk, asked once
// per op name rather than once per op: a table's body holds many ops of a
// few names, and finding a model (or its absence) searches the name's
// interfaces and asks its dialect. A small table indexed by the name; a
// clash only asks again.
template <typename Interface> class OpInterfaceModels {
public:
  using Model = typename Interface::Concept;

  Model *lookup(Operation &op) {
    const void *name = op.getName().getAsOpaquePointer();
    Entry &entry = entries[(uintptr_t(name) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - kIndexBits)];
    if (entry.name != name) {
      entry.name = name;
      entry.model = Interface::getInterfaceFor(&op);
    }
    return entry.model;
  }

private:
  static constexpr unsigned kIndexBits = 5;
  struct Entry {
    const void *name = nullptr;
    Model *model = nullptr;
  };
  std::array<Entry, size_t(1) << kIndexBits> entries{};
};
using SymbolModels = OpInterfaceModels<SymbolOpInterface>;
using SymbolUserModels = OpInterfaceModels<SymbolUserOpInterface>;
} // namespace detail

} // namespace vexo

#endif
