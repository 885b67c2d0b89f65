// Effect kinds and the purity queries.
#include "vexo/Interfaces/SideEffectInterfaces.h"

using namespace vexo;

// Hands out one shared instance per memory effect kind, and judges from an op's declared effects
// and speculatability whether it is pure or can be erased once unused.
SideEffects::Effect::~Effect() = default;

bool MemoryEffects::Effect::classof(const SideEffects::Effect *effect) {
  return tarn::isa<Allocate, Free, Read, Write>(effect);
}

MemoryEffects::Allocate *MemoryEffects::Allocate::get() {
  static Allocate instance;
  return &instance;
}
MemoryEffects::Free *MemoryEffects::Free::get() {
  static Free instance;
  return &instance;
}
MemoryEffects::Read *MemoryEffects::Read::get() {
  static Read instance;
  return &instance;
}
MemoryEffects::Write *MemoryEffects::Write::get() {
  static Write instance;
  return &instance;
}

bool vexo::isMemoryEffectFree(Operation *op) {
  auto effects = tarn::dyn_cast<MemoryEffectOpInterface>(op);
  // An op that does not implement the interface gets false, so unknown effects count as effects.
  return effects && effects.hasNoEffect();
}

bool vexo::isSpeculatable(Operation *op) {
  auto speculatable = tarn::dyn_cast<ConditionallySpeculatable>(op);
  return speculatable && speculatable.getSpeculatability() != Speculation::NotSpeculatable;
}

bool vexo::isPure(Operation *op) { return isMemoryEffectFree(op) && isSpeculatable(op); }

// Speculatability is not asked for: erasing an effect-free op never runs it, so the op need not be
// pure.
bool vexo::wouldOpBeTriviallyDead(Operation *op) {
  if (op->mightHaveTrait<OpTrait::IsTerminator>() && op->isRegistered() && op->hasTrait<OpTrait::IsTerminator>())
    return false;
  if (!op->isRegistered())
    return false;
  if (!isMemoryEffectFree(op))
    return false;
  // Nested ops go away with `op`, so they must pass the same test, whatever uses they have. Nested
  // terminators are exempt, or the terminator rule above would keep every op whose region has one.
  for (Region &region : op->getRegions())
    for (Block &block : region)
      for (Operation &nested : block)
        if (!wouldOpBeTriviallyDead(&nested) && !nested.hasTrait<OpTrait::IsTerminator>())
          return false;
  return true;
}

bool vexo::isOpTriviallyDead(Operation *op) { return op->use_empty() && wouldOpBeTriviallyDead(op); }
