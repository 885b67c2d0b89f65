// An owning handle for a top-level operation, one that no block holds: the
// operation is erased when the handle dies or is given another one, unless
// release() gave it up. Movable, not copyable; it takes an op only when
// asked to by name (the constructor is explicit), so that no conversion
// makes a second owner of an op.
//
// The op lives in its context: the handle must die (or release its op)
// before the context does. While a handle owns an op, only the handle may
// erase it. Debug builds of the library check both and end the process
// with a message: destroying a context while handles still own ops of it
// (their ops would be freed under them), and erasing an op a handle owns
// (the handle would erase it again); they also refuse an op that a handle
// owns already. Every build refuses an op that is in a block.
#ifndef VEXO_IR_OWNINGOPREF_H
#define VEXO_IR_OWNINGOPREF_H

#include "vexo/IR/Operation.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace vexo {

namespace detail {
// The book-keeping of the ops that owning handles hold. `noteOpOwned`
// refuses (through a fatal error) an op in a block and, in debug builds,
// one owned already; `noteOpDisowned` forgets an op when its handle gives
// it up or is about to erase it. Both take null.
void noteOpOwned(Operation *op);
void noteOpDisowned(Operation *op);
} // namespace detail

template <typename OpTy> class OwningOpRef {
public:
  OwningOpRef(std::nullptr_t = nullptr) {}
  // Takes `op`, which must have no parent block (or be null).
  explicit OwningOpRef(OpTy initOp) : op(initOp) { detail::noteOpOwned(asOperation(op)); }
  OwningOpRef(OwningOpRef &&other) : op(std::exchange(other.op, OpTy(nullptr))) {}
  OwningOpRef &operator=(OwningOpRef &&other) {
    if (this != &other) {
      eraseHeld();
      op = std::exchange(other.op, OpTy(nullptr));
    }
    return *this;
  }
  OwningOpRef(const OwningOpRef &) = delete;
  OwningOpRef &operator=(const OwningOpRef &) = delete;
  ~OwningOpRef() { eraseHeld(); }

  OpTy get() const { return op; }
  OpTy operator*() const { return op; }
  auto operator->() const {
    if constexpr (std::is_pointer_v<OpTy>)
      return op;
    else
      return &op;
  }
  explicit operator bool() const { return bool(op); }

  // Gives up the operation without erasing it: the caller owns it now.
  [[nodiscard]] OpTy release() {
    detail::noteOpDisowned(asOperation(op));
    return std::exchange(op, OpTy(nullptr));
  }
  // Erases the operation held, if any, and holds `newOp`. Handing back the
  // op held already changes nothing.
  void reset(OpTy newOp = OpTy(nullptr)) {
    if (asOperation(newOp) == asOperation(op))
      return;
    detail::noteOpOwned(asOperation(newOp));
    eraseHeld();
    op = newOp;
  }

private:
  static Operation *asOperation(OpTy held) {
    if constexpr (std::is_pointer_v<OpTy>)
      return held;
    else
      return held ? held.getOperation() : nullptr;
  }
  void eraseHeld() {
    Operation *old = asOperation(std::exchange(op, OpTy(nullptr)));
    if (!old)
      return;
    detail::noteOpDisowned(old);
    old->erase();
  }

  // An op class is a handle: calling it changes the op, not the handle.
  mutable OpTy op = OpTy(nullptr);
};

} // namespace vexo

#endif
