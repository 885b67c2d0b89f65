// Type interfaces of the framework: ShapedType (vectors, tensors and the
// dialect's shaped types) and the VectorElementTypeInterface marker that
// lets a dialect type be a vector element.
#ifndef VEXO_IR_BUILTINTYPEINTERFACES_H
#define VEXO_IR_BUILTINTYPEINTERFACES_H

#include "vexo/IR/Types.h"

#include "tarn/ArrayRef.h"

#include <climits>
#include <cstdint>
#include <optional>

namespace vexo {

namespace detail {
struct ShapedTypeInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
    virtual tarn::ArrayRef<int64_t> getShape(Type type) const = 0;
    virtual Type getElementType(Type type) const = 0;
    virtual bool hasRank(Type type) const = 0;
    virtual Type cloneWith(Type type, std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const = 0;
  };
  template <typename ConcreteType> struct Model : Concept {
    tarn::ArrayRef<int64_t> getShape(Type type) const override {
      return tarn::cast<ConcreteType>(type).getShape();
    }
    Type getElementType(Type type) const override { return tarn::cast<ConcreteType>(type).getElementType(); }
    bool hasRank(Type type) const override { return tarn::cast<ConcreteType>(type).hasRank(); }
    Type cloneWith(Type type, std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const override {
      return tarn::cast<ConcreteType>(type).cloneWith(shape, elementType);
    }
  };
};
struct VectorElementTypeInterfaceTraits {
  struct Concept {
    virtual ~Concept() = default;
  };
  template <typename ConcreteType> struct Model : Concept {};
};
} // namespace detail

// A type with a shape (possibly unranked) and an element type. Dynamic
// dimensions are `kDynamic` and print as `?`.
class ShapedType : public TypeInterface<ShapedType, detail::ShapedTypeInterfaceTraits> {
public:
  using TypeInterface::TypeInterface;
  static constexpr int64_t kDynamic = INT64_MIN;
  static bool isDynamic(int64_t size) { return size == kDynamic; }
  static bool isDynamicShape(tarn::ArrayRef<int64_t> shape);
  // The product of the dimensions (1 for rank 0), for a static shape.
  static int64_t getNumElements(tarn::ArrayRef<int64_t> shape);

  tarn::ArrayRef<int64_t> getShape() const { return getImpl()->getShape(*this); }
  Type getElementType() const { return getImpl()->getElementType(*this); }
  bool hasRank() const { return getImpl()->hasRank(*this); }
  Type cloneWith(std::optional<tarn::ArrayRef<int64_t>> shape, Type elementType) const {
    return getImpl()->cloneWith(*this, shape, elementType);
  }
  int64_t getRank() const { return int64_t(getShape().size()); }
  int64_t getNumElements() const { return getNumElements(getShape()); }
  bool hasStaticShape() const { return hasRank() && !isDynamicShape(getShape()); }
  int64_t getDimSize(unsigned i) const { return getShape()[i]; }
  bool isDynamicDim(unsigned i) const { return isDynamic(getShape()[i]); }
  unsigned getElementTypeBitWidth() const { return getElementType().getIntOrFloatBitWidth(); }
  // A copy with another element type or shape.
  ShapedType clone(Type elementType) const { return ShapedType(cloneWith(std::nullopt, elementType)); }
  ShapedType clone(tarn::ArrayRef<int64_t> shape) const { return ShapedType(cloneWith(shape, getElementType())); }
};

// Marks a type that may be the element of a vector.
class VectorElementTypeInterface
    : public TypeInterface<VectorElementTypeInterface, detail::VectorElementTypeInterfaceTraits> {
public:
  using TypeInterface::TypeInterface;
};

} // namespace vexo

#endif
