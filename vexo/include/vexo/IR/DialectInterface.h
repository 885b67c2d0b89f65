// DialectInterface: the base of interfaces that a dialect as a whole
// implements (the inliner interface, for instance). A dialect owns its
// interface objects and finds them by the interface's TypeID.
#ifndef VEXO_IR_DIALECTINTERFACE_H
#define VEXO_IR_DIALECTINTERFACE_H

#include "vexo/IR/TypeID.h"

namespace vexo {
class Dialect;
class VEXOContext;

class DialectInterface {
public:
  virtual ~DialectInterface();
  Dialect *getDialect() const { return dialect; }
  VEXOContext *getContext() const;
  TypeID getID() const { return interfaceID; }

protected:
  DialectInterface(Dialect *initDialect, TypeID id) : dialect(initDialect), interfaceID(id) {}

private:
  Dialect *dialect;
  TypeID interfaceID;
};

namespace detail {
// The CRTP base: `class FooInterface : public DialectInterface::Base<FooInterface>`.
template <typename ConcreteType> class DialectInterfaceBase : public DialectInterface {
public:
  using Base = DialectInterfaceBase<ConcreteType>;
  static TypeID getInterfaceID() { return TypeID::get<ConcreteType>(); }

protected:
  DialectInterfaceBase(Dialect *initDialect) : DialectInterface(initDialect, getInterfaceID()) {}
};
} // namespace detail

} // namespace vexo

#endif
