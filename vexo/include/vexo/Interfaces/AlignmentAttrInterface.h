// AlignmentAttrOpInterface: an op with an optional alignment attribute,
// read as a tarn::MaybeAlign.
#ifndef VEXO_INTERFACES_ALIGNMENTATTRINTERFACE_H
#define VEXO_INTERFACES_ALIGNMENTATTRINTERFACE_H

#include "vexo/IR/OpDefinition.h"

#include "tarn/MathExtras.h"

namespace vexo {

namespace detail {
// Answers an alignment query on an op whose class the caller doesn't know: the interface handle
// passes its operation to a virtual Concept, and the Model behind it calls the op class's own
// getMaybeAlign.
struct AlignmentAttrOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual tarn::MaybeAlign getMaybeAlign(Operation *op) const = 0;
  };
  // Keeps no state; the op arrives with each call, so one model can serve every op of its class.
  template <typename ConcreteOp> struct Model : Concept {
    tarn::MaybeAlign getMaybeAlign(Operation *op) const override { return ConcreteOp(op).getMaybeAlign(); }
  };
};
} // namespace detail

class AlignmentAttrOpInterface
    : public OpInterface<AlignmentAttrOpInterface, detail::AlignmentAttrOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  tarn::MaybeAlign getMaybeAlign() { return getImpl()->getMaybeAlign(getOperation()); }
};

} // namespace vexo

#endif
