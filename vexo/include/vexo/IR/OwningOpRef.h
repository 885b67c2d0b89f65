// An owning handle for a top-level operation, one that no block holds: the
// operation is erased when the handle dies or is given another one, unless
// release() gave it up. Movable, not copyable.
#ifndef VEXO_IR_OWNINGOPREF_H
#define VEXO_IR_OWNINGOPREF_H

#include "vexo/IR/Operation.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace vexo {

template <typename OpTy> class OwningOpRef {
public:
  OwningOpRef(std::nullptr_t = nullptr) {}
  // Takes `op`, which must have no parent block (or be null).
  OwningOpRef(OpTy initOp) : op(initOp) {}
  OwningOpRef(OwningOpRef &&other) : op(other.release()) {}
  OwningOpRef &operator=(OwningOpRef &&other) {
    if (this != &other)
      reset(other.release());
    return *this;
  }
  OwningOpRef(const OwningOpRef &) = delete;
  OwningOpRef &operator=(const OwningOpRef &) = delete;
  ~OwningOpRef() { reset(); }

  OpTy get() const { return op; }
  OpTy operator*() const { return op; }
  auto operator->() const {
    if constexpr (std::is_pointer_v<OpTy>)
      return op;
    else
      return &op;
  }
  explicit operator bool() const { return bool(op); }

  // Gives up the operation without erasing it.
  OpTy release() { return std::exchange(op, OpTy(nullptr)); }
  // Erases the operation held, if any, and holds `newOp`.
  void reset(OpTy newOp = OpTy(nullptr)) {
    OpTy old = std::exchange(op, newOp);
    if (!old)
      return;
    if constexpr (std::is_pointer_v<OpTy>)
      old->erase();
    else
      old.getOperation()->erase();
  }

private:
  // An op class is a handle: calling it changes the op, not the handle.
  mutable OpTy op = OpTy(nullptr);
};

} // namespace vexo

#endif
