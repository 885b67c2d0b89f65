// Result-type inference. An op with InferTypeOpInterface has a static
// `inferReturnTypes(context, location, operands, attributes, properties,
// regions, inferred)`, callable without an op; its region check compares the
// inferred types with the op's result types (same count, identical types).
#ifndef VEXO_INTERFACES_INFERTYPEOPINTERFACE_H
#define VEXO_INTERFACES_INFERTYPEOPINTERFACE_H

#include "vexo/IR/OpDefinition.h"

#include "tarn/SmallVector.h"

#include <optional>

namespace vexo {

namespace detail {
using InferReturnTypesFn = tarn::LogicalResult (*)(VEXOContext *, std::optional<Location>, ValueRange,
                                                   DictionaryAttr, PropertyRef, RegionRange,
                                                   tarn::SmallVectorImpl<Type> &);
// "'OP' op inferred type(s) 'A', 'B' are incompatible with return type(s)
// of operation 'C'" when the inferred and actual types differ, "'OP' op
// failed to infer result type(s)" when the inference itself fails.
tarn::LogicalResult verifyInferredResultTypes(Operation *op, InferReturnTypesFn inferFn);

struct InferTypeOpInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual tarn::LogicalResult inferReturnTypes(VEXOContext *context, std::optional<Location> location,
                                                 ValueRange operands, DictionaryAttr attributes,
                                                 PropertyRef properties, RegionRange regions,
                                                 tarn::SmallVectorImpl<Type> &inferred) const = 0;
  };
  template <typename ConcreteOp> struct Model : Concept {
    tarn::LogicalResult inferReturnTypes(VEXOContext *context, std::optional<Location> location, ValueRange operands,
                                         DictionaryAttr attributes, PropertyRef properties, RegionRange regions,
                                         tarn::SmallVectorImpl<Type> &inferred) const override {
      return ConcreteOp::inferReturnTypes(context, location, operands, attributes, properties, regions, inferred);
    }
  };
};
} // namespace detail

class InferTypeOpInterface : public OpInterface<InferTypeOpInterface, detail::InferTypeOpInterfaceTraits> {
public:
  using OpInterface::OpInterface;
  template <typename ConcreteOp> struct Trait : public OpInterface::Trait<ConcreteOp> {
    static tarn::LogicalResult verifyRegionTrait(Operation *op) {
      // A class whose inference is a plain rule may say in place that the
      // op's result types are the inferred ones (`resultTypesMatchInference`,
      // true only when the general check would pass); otherwise, and to
      // report, the inference runs.
      if constexpr (requires { ConcreteOp::resultTypesMatchInference(op); })
        if (ConcreteOp::resultTypesMatchInference(op))
          return tarn::success();
      return detail::verifyInferredResultTypes(op, &ConcreteOp::inferReturnTypes);
    }
  };
  tarn::LogicalResult inferReturnTypes(VEXOContext *context, std::optional<Location> location, ValueRange operands,
                                       DictionaryAttr attributes, PropertyRef properties, RegionRange regions,
                                       tarn::SmallVectorImpl<Type> &inferred) {
    return getImpl()->inferReturnTypes(context, location, operands, attributes, properties, regions, inferred);
  }
};

} // namespace vexo

#endif
