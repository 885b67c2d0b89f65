/*
 * Checks the casting templates against three kinds of value: pointers into a class hierarchy, a
 * view object built from an operation pointer, and small handles converted by value. The target
 * type's classof decides the downcasts, so the fixtures differ mainly in what classof takes and in
 * how a failed cast shows itself: as a null pointer, or as an object whose bool conversion is
 * false. The last test fixes the spelling that getTypeName returns.
 */
#include "tarn/Casting.h"
#include "tarn/TypeName.h"

#include <gtest/gtest.h>

using namespace tarn;

namespace naming {
struct Widget {};
template <typename T> struct Box {};
} // namespace naming

namespace {

// A pointer hierarchy, tested by kind.
struct Shape {
  enum Kind { CircleKind, SquareKind } kind;
  explicit Shape(Kind kind) : kind(kind) {}
};
struct Circle : Shape {
  Circle() : Shape(CircleKind) {}
  static bool classof(const Shape *s) { return s->kind == CircleKind; }
};
struct Square : Shape {
  Square() : Shape(SquareKind) {}
  static bool classof(const Shape *s) { return s->kind == SquareKind; }
};

// An operation and a value view over it, as op classes view Operation*.
struct Operation {
  const char *name;
};
class LoadOp {
public:
  LoadOp() = default;
  explicit LoadOp(Operation *op) : op(op) {}
  // The name is wrapped in a StringRef so that == compares characters; two plain C strings would
  // compare addresses.
  static bool classof(Operation *op) { return StringRef(op->name) == "spirv.Load"; }
  explicit operator bool() const { return op != nullptr; }
  Operation *getOperation() const { return op; }

private:
  Operation *op = nullptr;
};

// Value handles that convert between each other.
class Attr {
public:
  Attr() = default;
  explicit Attr(int kind) : kind(kind) {}
  // Kind 0 doubles as the null handle, so a default-constructed Attr tests false.
  explicit operator bool() const { return kind != 0; }
  int getKind() const { return kind; }

protected:
  int kind = 0;
};
class IntAttr : public Attr {
public:
  IntAttr() = default;
  // Converts an Attr of whatever kind without a check: IntAttr(Attr(2)) compiles and holds kind 2.
  // Telling the kinds apart is left to classof.
  IntAttr(Attr base) : Attr(base) {}
  static bool classof(Attr a) { return a.getKind() == 1; }
};

TEST(CastingTest, PointersCastToPointers) {
  Circle circle;
  Shape *shape = &circle;
  EXPECT_TRUE(isa<Circle>(shape));
  EXPECT_FALSE(isa<Square>(shape));
  // With several targets one match is enough: Square fails, Circle holds.
  EXPECT_TRUE((isa<Square, Circle>(shape)));
  Circle *asCircle = dyn_cast<Circle>(shape);
  EXPECT_EQ(asCircle, &circle);
  EXPECT_EQ(dyn_cast<Square>(shape), nullptr);
  EXPECT_EQ(cast<Circle>(shape), &circle);

  // classof takes a const Shape *, so it can be asked about a const pointer too.
  const Shape *constShape = shape;
  const Circle *constCircle = dyn_cast<Circle>(constShape);
  EXPECT_EQ(constCircle, &circle);

  Shape *null = nullptr;
  EXPECT_FALSE(isa_and_nonnull<Circle>(null));
  EXPECT_EQ(dyn_cast_if_present<Circle>(null), nullptr);
  EXPECT_EQ(cast_or_null<Circle>(null), nullptr);
  // Shape declares no classof, so this answer has to come from the types alone.
  EXPECT_TRUE(isa<Shape>(shape)) << "an upcast always holds";
}

TEST(CastingTest, OperationPointersCastToViews) {
  Operation load{"spirv.Load"}, store{"spirv.Store"};
  LoadOp view = dyn_cast<LoadOp>(&load);
  ASSERT_TRUE(bool(view));
  EXPECT_EQ(view.getOperation(), &load);
  EXPECT_FALSE(bool(dyn_cast<LoadOp>(&store)));
  EXPECT_EQ(cast<LoadOp>(&load).getOperation(), &load);
  EXPECT_TRUE(isa<LoadOp>(&load));
  Operation *none = nullptr;
  EXPECT_FALSE(bool(dyn_cast_if_present<LoadOp>(none)));
}

TEST(CastingTest, ValueHandlesCastByValue) {
  Attr intAttr(1), other(2), null;
  EXPECT_TRUE(isa<IntAttr>(intAttr));
  EXPECT_FALSE(isa<IntAttr>(other));
  EXPECT_EQ(dyn_cast<IntAttr>(intAttr).getKind(), 1);
  EXPECT_FALSE(bool(dyn_cast<IntAttr>(other)));
  EXPECT_FALSE(bool(dyn_cast_if_present<IntAttr>(null)));
  EXPECT_FALSE(isa_and_nonnull<IntAttr>(null));
}

TEST(CastingTest, TypeNamesAreQualified) {
  // The constexpr variable forces evaluation at compile time; a getTypeName that needed run time
  // would not build.
  constexpr StringRef widget = getTypeName<naming::Widget>();
  EXPECT_EQ(widget, "naming::Widget");
  EXPECT_EQ(getTypeName<naming::Box<int>>(), "naming::Box<int>");
  EXPECT_EQ(getTypeName<int>(), "int");
}

} // namespace
