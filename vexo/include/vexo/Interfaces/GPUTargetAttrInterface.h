// The GPU target-attribute interface: an identity that a dialect may
// promise for its target attribute (no methods).
#ifndef VEXO_INTERFACES_GPUTARGETATTRINTERFACE_H
#define VEXO_INTERFACES_GPUTARGETATTRINTERFACE_H

#include "vexo/IR/Attributes.h"

namespace vexo::gpu {

namespace detail {
struct TargetAttrInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
  };
  template <typename ConcreteAttr> struct Model : Concept {};
};
} // namespace detail

class TargetAttrInterface : public AttributeInterface<TargetAttrInterface, detail::TargetAttrInterfaceTraits> {
public:
  using AttributeInterface::AttributeInterface;
};

} // namespace vexo::gpu

#endif
