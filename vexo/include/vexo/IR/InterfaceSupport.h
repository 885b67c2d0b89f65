// The interface mechanism shared by operations, types and attributes. An
// interface is a concept/model pair: the concept declares what the
// interface offers, and `Model<Concrete>` forwards each call to the concrete
// class. A class takes part by listing `Iface::Trait` among its traits; at
// registration a model is made for it and filed in an InterfaceMap under the
// interface's TypeID. The map is a flat array sorted by TypeID, searched by
// bisection. The models of a class's traits are static (they hold no state);
// a model given to `insert` with a deleter is owned by the map.
#ifndef VEXO_IR_INTERFACESUPPORT_H
#define VEXO_IR_INTERFACESUPPORT_H

#include "vexo/IR/TypeID.h"

#include "tarn/SmallVector.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

namespace vexo {
namespace detail {

// A trait that installs an interface: it names the interface and its model.
template <typename T>
concept InterfaceTrait = requires {
  typename T::VexoInterface;
  typename T::ModelT;
};

class InterfaceMap {
public:
  InterfaceMap() = default;
  InterfaceMap(InterfaceMap &&other) noexcept : entries(std::move(other.entries)) { other.entries.clear(); }
  InterfaceMap &operator=(InterfaceMap &&other) noexcept {
    if (this != &other) {
      destroy();
      entries = std::move(other.entries);
      other.entries.clear();
    }
    return *this;
  }
  InterfaceMap(const InterfaceMap &) = delete;
  InterfaceMap &operator=(const InterfaceMap &) = delete;
  ~InterfaceMap() { destroy(); }

  // The map of the interface traits among `Traits` (others are skipped).
  template <typename... Traits> static InterfaceMap get() {
    InterfaceMap map;
    map.entries.reserve((size_t(0) + ... + size_t(InterfaceTrait<Traits>)));
    (map.insertIfInterface<Traits>(), ...);
    return map;
  }

  // The concept registered for `id`, or null.
  void *lookup(TypeID id) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), id,
                               [](const Entry &e, TypeID key) { return e.id < key; });
    return it != entries.end() && it->id == id ? it->model : nullptr;
  }
  template <typename Interface> typename Interface::Concept *lookup() const {
    return static_cast<typename Interface::Concept *>(lookup(Interface::getInterfaceID()));
  }
  bool contains(TypeID id) const { return lookup(id) != nullptr; }
  size_t size() const { return entries.size(); }
  TypeID getInterfaceID(size_t i) const { return entries[i].id; }

  // Files `model` under `id`, replacing (and freeing) an earlier one.
  void insert(TypeID id, void *model, void (*deleter)(void *));

private:
  struct Entry {
    TypeID id;
    void *model;
    void (*deleter)(void *);
  };
  template <typename T> void insertIfInterface() {
    if constexpr (InterfaceTrait<T>) {
      using ModelT = typename T::ModelT;
      // A model is a table of functions without state: one serves every
      // registration of the class in every context, so a new context
      // allocates nothing for it. The compiler makes it as read-only data,
      // so registering the class neither runs a one-time guard nor writes a
      // page for it, and it is never destroyed: contexts that outlive static
      // destruction still find it. Its functions are const and nothing
      // writes through the pointer.
      static constexpr ModelT model{};
      insert(T::VexoInterface::getInterfaceID(), const_cast<ModelT *>(&model), [](void *) {});
    }
  }
  void destroy() {
    for (Entry &e : entries)
      e.deleter(e.model);
    entries.clear();
  }

  // Most classes have a few interfaces, and nearly every SPIR-V op seven
  // (bytecode, speculation, memory effects and the four availability
  // queries): kept inline, registering one allocates nothing.
  tarn::SmallVector<Entry, 8> entries;
};

// The base of interface classes. `ValueT` is what the interface views
// (Operation*, Type, Attribute), `BaseType` the handle class it derives from,
// `Traits` provides `Concept` and `template <typename> Model`. The concrete
// interface provides `static Concept *getInterfaceFor(ValueT)`.
template <typename ConcreteType, typename ValueT, typename Traits, typename BaseType,
          template <typename, template <typename> class> class BaseTrait>
class Interface : public BaseType {
public:
  using Concept = typename Traits::Concept;
  template <typename T> using Model = typename Traits::template Model<T>;
  using InterfaceBase = Interface;

  Interface() : BaseType(ValueT()), conceptImpl(nullptr) {}
  Interface(std::nullptr_t) : BaseType(ValueT()), conceptImpl(nullptr) {}
  // Views `t` through the interface; null when `t` does not implement it.
  Interface(ValueT t)
      : BaseType(t), conceptImpl(t ? ConcreteType::getInterfaceFor(t) : nullptr) {
    if (!conceptImpl)
      static_cast<BaseType &>(*this) = BaseType(ValueT());
  }

  // Lists the interface among a class's traits.
  template <typename ConcreteT> struct Trait : public BaseTrait<ConcreteT, Trait> {
    using VexoInterface = ConcreteType;
    using ModelT = Model<ConcreteT>;
  };

  static TypeID getInterfaceID() { return TypeID::get<ConcreteType>(); }
  static bool classof(ValueT t) { return t && ConcreteType::getInterfaceFor(t) != nullptr; }

  explicit operator bool() const { return conceptImpl != nullptr; }

protected:
  Concept *getImpl() const { return conceptImpl; }

private:
  Concept *conceptImpl;
};

} // namespace detail
} // namespace vexo

#endif
