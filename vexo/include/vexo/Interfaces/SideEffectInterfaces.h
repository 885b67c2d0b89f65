// Memory effects and speculation. An op with MemoryEffectOpInterface lists
// its effects (an empty list: none, so it may be erased when unused); an op
// without it has unknown effects. ConditionallySpeculatable says whether an
// op may be moved or executed speculatively; AlwaysSpeculatableImplTrait
// answers "speculatable"; without the interface an op is not speculatable.
#ifndef VEXO_INTERFACES_SIDEEFFECTINTERFACES_H
#define VEXO_INTERFACES_SIDEEFFECTINTERFACES_H

#include "vexo/IR/OpDefinition.h"

#include "tarn/SmallVector.h"

namespace vexo {

namespace SideEffects {
// The base of effect kinds; each kind is a singleton.
class Effect {
public:
  virtual ~Effect();
  TypeID getEffectID() const { return id; }
  template <typename BaseEffect> struct Base;

protected:
  explicit Effect(TypeID initId) : id(initId) {}

private:
  TypeID id;
};

template <typename DerivedEffect> struct Effect::Base : public Effect {
  Base() : Effect(TypeID::get<DerivedEffect>()) {}
  static DerivedEffect *get() {
    static DerivedEffect instance;
    return &instance;
  }
  static bool classof(const Effect *effect) { return effect->getEffectID() == TypeID::get<DerivedEffect>(); }
};

// One effect of an op, optionally on a value.
template <typename EffectT> class EffectInstance {
public:
  EffectInstance(EffectT *initEffect) : effect(initEffect) {}
  EffectInstance(EffectT *initEffect, Value initValue) : effect(initEffect), value(initValue) {}
  EffectT *getEffect() const { return effect; }
  Value getValue() const { return value; }

private:
  EffectT *effect;
  Value value;
};
} // namespace SideEffects

namespace MemoryEffects {
// The base of the memory effect kinds; `tarn::isa<MemoryEffects::Effect>`
// tells a memory effect from any other effect.
class Effect : public SideEffects::Effect {
public:
  static bool classof(const SideEffects::Effect *effect);

protected:
  using SideEffects::Effect::Effect;
};
// One memory effect kind: `tarn::isa`, `cast` and `dyn_cast` tell it by its
// identifier.
template <typename Kind> struct EffectKind : public Effect {
  EffectKind() : Effect(TypeID::get<Kind>()) {}
  static bool classof(const SideEffects::Effect *effect) { return effect->getEffectID() == TypeID::get<Kind>(); }
};
struct Allocate : public EffectKind<Allocate> {
  static Allocate *get();
};
struct Free : public EffectKind<Free> {
  static Free *get();
};
struct Read : public EffectKind<Read> {
  static Read *get();
};
struct Write : public EffectKind<Write> {
  static Write *get();
};
using EffectInstance = SideEffects::EffectInstance<Effect>;
} // namespace MemoryEffects

namespace detail {
struct MemoryEffectOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual void getEffects(Operation *op,
                            tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    void getEffects(Operation *op,
                    tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) const override {
      ConcreteOp(op).getEffects(effects);
    }
  };
};
} // namespace detail

class MemoryEffectOpInterface
    : public OpInterface<MemoryEffectOpInterface, detail::MemoryEffectOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  void getEffects(tarn::SmallVectorImpl<SideEffects::EffectInstance<MemoryEffects::Effect>> &effects) {
    getImpl()->getEffects(getOperation(), effects);
  }
  bool hasNoEffect() {
    tarn::SmallVector<SideEffects::EffectInstance<MemoryEffects::Effect>, 4> effects;
    getEffects(effects);
    return effects.empty();
  }
};

namespace Speculation {
enum class Speculatability { NotSpeculatable, Speculatable, RecursivelySpeculatable };
constexpr auto NotSpeculatable = Speculatability::NotSpeculatable;
constexpr auto Speculatable = Speculatability::Speculatable;
constexpr auto RecursivelySpeculatable = Speculatability::RecursivelySpeculatable;
} // namespace Speculation

namespace detail {
struct ConditionallySpeculatableTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Speculation::Speculatability getSpeculatability(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Speculation::Speculatability getSpeculatability(Operation *op) const override {
      return ConcreteOp(op).getSpeculatability();
    }
  };
};
} // namespace detail

class ConditionallySpeculatable
    : public OpInterface<ConditionallySpeculatable, detail::ConditionallySpeculatableTraits> {
public:
  using OpInterface::OpInterface;
  Speculation::Speculatability getSpeculatability() { return getImpl()->getSpeculatability(getOperation()); }
};

namespace OpTrait {
// The op is always speculatable.
template <typename ConcreteType>
class AlwaysSpeculatableImplTrait : public TraitBase<ConcreteType, AlwaysSpeculatableImplTrait> {
public:
  Speculation::Speculatability getSpeculatability() { return Speculation::Speculatable; }
};
} // namespace OpTrait

// Effect-free: the op has the interface and lists no effect (nested ops
// are not looked at).
bool isMemoryEffectFree(Operation *op);
// The op has ConditionallySpeculatable and answers speculatable.
bool isSpeculatable(Operation *op);
// Effect-free and speculatable.
bool isPure(Operation *op);
// No result is used and erasing the op loses nothing: effect-free, not a
// terminator, and (recursively) so are the ops in its regions.
bool wouldOpBeTriviallyDead(Operation *op);
bool isOpTriviallyDead(Operation *op);

} // namespace vexo

#endif
