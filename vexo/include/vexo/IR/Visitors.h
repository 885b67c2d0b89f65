// Walking nested operations: WalkResult (advance, skip the nested ops, or
// interrupt the walk) and the walk order. Post-order walks may erase the op
// being visited.
#ifndef VEXO_IR_VISITORS_H
#define VEXO_IR_VISITORS_H

#include "tarn/STLExtras.h"

#include <type_traits>

namespace vexo {
class Block;
class Operation;
class Region;

class WalkResult {
  enum ResultEnum { Interrupt, Advance, Skip } result;

public:
  WalkResult(ResultEnum initResult = Advance) : result(initResult) {}
  static WalkResult interrupt() { return {Interrupt}; }
  static WalkResult advance() { return {Advance}; }
  static WalkResult skip() { return {Skip}; }
  bool wasInterrupted() const { return result == Interrupt; }
  bool wasSkipped() const { return result == Skip; }
  bool operator==(const WalkResult &rhs) const { return result == rhs.result; }
};

enum class WalkOrder { PreOrder, PostOrder };

namespace detail {
// Walks the ops nested under `op`, `op` itself included.
void walk(Operation *op, tarn::function_ref<void(Operation *)> callback, WalkOrder order);
WalkResult walk(Operation *op, tarn::function_ref<WalkResult(Operation *)> callback, WalkOrder order);

// Calls `callback` with each op, as the op class or interface its first
// parameter names (ops of other classes are passed over).
template <WalkOrder Order, typename FnT> auto walkAs(Operation *op, FnT &&callback);
} // namespace detail

} // namespace vexo

#endif
