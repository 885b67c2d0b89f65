// Op interfaces of SPIR-V image instructions, owned by the framework so
// that image ops can be classified by `isa`: SamplingOpInterface (a sampled
// image and a coordinate), the markers ExplicitLodOpInterface and
// ImplicitLodOpInterface, and FetchOpInterface (an image).
#ifndef VEXO_INTERFACES_IMAGEINTERFACES_H
#define VEXO_INTERFACES_IMAGEINTERFACES_H

#include "vexo/IR/OpDefinition.h"

namespace vexo::spirv {

namespace detail {
// Dispatch for SamplingOpInterface. Model forwards both queries to the op class, which must define
// getSampledImage and getCoordinate, as neither has a default.
struct SamplingOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Value getSampledImage(Operation *op) const = 0;
    virtual Value getCoordinate(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Value getSampledImage(Operation *op) const override { return ConcreteOp(op).getSampledImage(); }
    Value getCoordinate(Operation *op) const override { return ConcreteOp(op).getCoordinate(); }
  };
};
// Kept apart from the sampling table because a fetch hands out an image, not a sampled image; an
// op class needs getImage alone.
struct FetchOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Value getImage(Operation *op) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    Value getImage(Operation *op) const override { return ConcreteOp(op).getImage(); }
  };
};
// One empty table serves both level-of-detail markers. They stay distinct because each interface
// passes its own class as the first OpInterface argument.
struct MarkerOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
  };
  template <typename ConcreteOp> struct Model : Concept {};
};
} // namespace detail

// Lets a pass handle sampling ops alike without naming their classes; whether the level of detail
// is explicit or implicit is asked through the two markers below.
class SamplingOpInterface : public OpInterface<SamplingOpInterface, detail::SamplingOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  Value getSampledImage() { return getImpl()->getSampledImage(getOperation()); }
  Value getCoordinate() { return getImpl()->getCoordinate(getOperation()); }
};
// Carries no data: the answer to `isa` is all it gives, so read the operands through
// SamplingOpInterface or the concrete op.
class ExplicitLodOpInterface : public OpInterface<ExplicitLodOpInterface, detail::MarkerOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
};
class ImplicitLodOpInterface : public OpInterface<ImplicitLodOpInterface, detail::MarkerOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
};
// Not derived from SamplingOpInterface, so code that must cover both kinds of image access has to
// test for each.
class FetchOpInterface : public OpInterface<FetchOpInterface, detail::FetchOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  Value getImage() { return getImpl()->getImage(getOperation()); }
};

} // namespace vexo::spirv

#endif
