// Attribute interfaces of the framework: TypedAttr (an attribute with a
// type: integer, float, string and the dense and sparse elements, nothing
// else) and ElementsAttr (a constant of a shaped type).
#ifndef VEXO_IR_BUILTINATTRIBUTEINTERFACES_H
#define VEXO_IR_BUILTINATTRIBUTEINTERFACES_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/BuiltinTypeInterfaces.h"

#include "tarn/APInt.h"
#include "tarn/LogicalResult.h"
#include "tarn/SmallVector.h"

namespace vexo {

namespace detail {
struct TypedAttrInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual Type getType(Attribute attr) const = 0;
  };
  template <typename ConcreteAttr> struct Model : Concept {
    Type getType(Attribute attr) const override { return tarn::cast<ConcreteAttr>(attr).getType(); }
  };
};
struct ElementsAttrInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual ShapedType getShapedType(Attribute attr) const = 0;
    virtual bool isSplat(Attribute attr) const = 0;
    // All elements as integers, in row-major order; failure when the
    // elements are not integers.
    virtual tarn::LogicalResult getAPIntValues(Attribute attr, tarn::SmallVectorImpl<tarn::APInt> &out) const = 0;
    // Element `index` (row-major) as an attribute.
    virtual Attribute getElementAttr(Attribute attr, int64_t index) const = 0;
  };
  template <typename ConcreteAttr> struct Model : Concept {
    ShapedType getShapedType(Attribute attr) const override { return tarn::cast<ConcreteAttr>(attr).getType(); }
    bool isSplat(Attribute attr) const override { return tarn::cast<ConcreteAttr>(attr).isSplat(); }
    tarn::LogicalResult getAPIntValues(Attribute attr, tarn::SmallVectorImpl<tarn::APInt> &out) const override {
      return tarn::cast<ConcreteAttr>(attr).getAPIntValues(out);
    }
    Attribute getElementAttr(Attribute attr, int64_t index) const override {
      return tarn::cast<ConcreteAttr>(attr).getElementAttr(index);
    }
  };
};
} // namespace detail

class TypedAttr : public AttributeInterface<TypedAttr, detail::TypedAttrInterfaceTraits> {
public:
  using AttributeInterface::AttributeInterface;
  Type getType() const { return getImpl()->getType(*this); }
};

class ElementsAttr : public AttributeInterface<ElementsAttr, detail::ElementsAttrInterfaceTraits> {
public:
  using AttributeInterface::AttributeInterface;
  ShapedType getShapedType() const { return getImpl()->getShapedType(*this); }
  Type getType() const { return getShapedType(); }
  Type getElementType() const { return getShapedType().getElementType(); }
  int64_t getNumElements() const { return getShapedType().getNumElements(); }
  int64_t size() const { return getNumElements(); }
  bool empty() const { return getNumElements() == 0; }
  bool isSplat() const { return getImpl()->isSplat(*this); }
  // Element `index` (row-major, below getNumElements()) as an attribute of
  // the element type, dense or sparse alike; null when the attribute cannot
  // tell it.
  Attribute getElementAttr(int64_t index) const { return getImpl()->getElementAttr(*this, index); }
  // The elements as T; failure when they are not of that kind. Only
  // tarn::APInt is offered.
  template <typename T> tarn::FailureOr<tarn::SmallVector<T, 0>> tryGetValues() const {
    static_assert(std::is_same_v<T, tarn::APInt>, "ElementsAttr offers APInt values only");
    tarn::SmallVector<tarn::APInt, 0> values;
    if (tarn::failed(getImpl()->getAPIntValues(*this, values)))
      return tarn::failure();
    return values;
  }
};

} // namespace vexo

#endif
