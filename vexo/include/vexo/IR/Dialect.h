// Dialect: a namespace of types, attributes and operations with the hooks
// that parse, print, verify and fold them. A dialect is constructed by the
// context (once) and registers its classes in its constructor.
//
// `allowUnknownOperations` is the dialect's switch for unregistered ops with
// its prefix: they are accepted (in the generic form) when it is set. The
// default parse and attribute-verification hooks fail with a message.
#ifndef VEXO_IR_DIALECT_H
#define VEXO_IR_DIALECT_H

#include "vexo/IR/AttributeSupport.h"
#include "vexo/IR/DialectInterface.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/TypeID.h"
#include "vexo/IR/TypeSupport.h"

#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/StringRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vexo {
class Attribute;
class DialectAsmParser;
class DialectAsmPrinter;
class Location;
class NamedAttribute;
class OpAsmParser;
class OpAsmPrinter;
class OpBuilder;
class Operation;
class OperationName;
class OperationState;
class RewritePatternSet;
class Type;

class Dialect {
public:
  using ParseOpHook = std::function<tarn::ParseResult(OpAsmParser &, OperationState &)>;
  using PrintOpHook = std::function<void(Operation *, OpAsmPrinter &)>;

  virtual ~Dialect();
  // Patterns the dialect adds to canonicalization: none by default.
  virtual void getCanonicalizationPatterns(RewritePatternSet &patterns) const;
  // An op producing `value` of `type` at `loc`; null means "cannot".
  virtual Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc);
  virtual Attribute parseAttribute(DialectAsmParser &parser, Type type) const;
  virtual void printAttribute(Attribute attr, DialectAsmPrinter &printer) const;
  virtual Type parseType(DialectAsmParser &parser) const;
  virtual void printType(Type type, DialectAsmPrinter &printer) const;
  // Custom syntax for ops the dialect does not register: none by default.
  virtual std::optional<ParseOpHook> getParseOperationHook(tarn::StringRef opName) const;
  virtual tarn::function_ref<void(Operation *, OpAsmPrinter &)> getOperationPrinter(Operation *op) const;
  // Checks of the dialect's attributes on region arguments and results, and
  // on operations (discardable attributes with this dialect's prefix).
  virtual tarn::LogicalResult verifyRegionArgAttribute(Operation *op, unsigned regionIndex, unsigned argIndex,
                                                       NamedAttribute attribute);
  virtual tarn::LogicalResult verifyRegionResultAttribute(Operation *op, unsigned regionIndex, unsigned resultIndex,
                                                          NamedAttribute attribute);
  virtual tarn::LogicalResult verifyOperationAttribute(Operation *op, NamedAttribute attribute);
  // A fallback op interface model for `opName`: none by default.
  virtual void *getRegisteredInterfaceForOp(TypeID interfaceID, OperationName opName);

  tarn::StringRef getNamespace() const { return name; }
  VEXOContext *getContext() const { return context; }
  TypeID getTypeID() const { return dialectID; }

  bool allowsUnknownOperations() const { return unknownOpsAllowed; }
  bool allowsUnknownTypes() const { return unknownTypesAllowed; }

  // Dialect interfaces.
  DialectInterface *getRegisteredInterface(TypeID interfaceID) const;
  template <typename InterfaceT> InterfaceT *getRegisteredInterface() const {
    return static_cast<InterfaceT *>(getRegisteredInterface(InterfaceT::getInterfaceID()));
  }
  void addInterface(std::unique_ptr<DialectInterface> interface);
  template <typename... InterfaceTs> void addInterfaces() {
    (addInterface(std::make_unique<InterfaceTs>(this)), ...);
  }
  template <typename InterfaceT, typename... Args> InterfaceT &addInterface(Args &&...args) {
    auto interface = std::make_unique<InterfaceT>(this, std::forward<Args>(args)...);
    InterfaceT &result = *interface;
    addInterface(std::move(interface));
    return result;
  }

  // Promised interfaces: an attribute class that will implement `Iface`.
  template <typename Iface, typename... ConcreteTs> void declarePromisedInterface() {
    (declarePromisedInterface(TypeID::get<ConcreteTs>(), Iface::getInterfaceID()), ...);
  }
  template <typename Iface, typename... ConcreteTs> void declarePromisedInterfaces() {
    declarePromisedInterface<Iface, ConcreteTs...>();
  }
  void declarePromisedInterface(TypeID concreteID, TypeID interfaceID);
  bool hasPromisedInterface(TypeID concreteID, TypeID interfaceID) const;
  template <typename ConcreteT, typename Iface> bool hasPromisedInterface() const {
    return hasPromisedInterface(TypeID::get<ConcreteT>(), Iface::getInterfaceID());
  }

  // Whether `name` (with or without a prefix) is a dialect namespace.
  static bool isValidNamespace(tarn::StringRef name);

protected:
  Dialect(tarn::StringRef name, VEXOContext *context, TypeID id);

  // Registers op classes (their definitions need OpDefinition.h).
  template <typename... Ts> void addOperations() { (RegisteredOperationName::insert<Ts>(*this), ...); }
  template <typename T> void addType() {
    addType(T::getTypeID(), AbstractType::get<T>(*this));
    detail::TypeUniquer::registerType<T>(context);
  }
  template <typename... Ts> void addTypes() { (addType<Ts>(), ...); }
  template <typename T> void addAttribute() {
    addAttribute(T::getTypeID(), AbstractAttribute::get<T>(*this));
    detail::AttributeUniquer::registerAttribute<T>(context);
  }
  template <typename... Ts> void addAttributes() { (addAttribute<Ts>(), ...); }

  void addType(TypeID typeID, AbstractType &&typeInfo);
  void addAttribute(TypeID typeID, AbstractAttribute &&attrInfo);

  void allowUnknownOperations(bool allow = true) { unknownOpsAllowed = allow; }
  void allowUnknownTypes(bool allow = true) { unknownTypesAllowed = allow; }

private:
  tarn::StringRef name;
  VEXOContext *context;
  TypeID dialectID;
  bool unknownOpsAllowed = false;
  bool unknownTypesAllowed = false;
  std::vector<std::unique_ptr<DialectInterface>> interfaces;
  std::vector<std::pair<TypeID, TypeID>> promisedInterfaces;
};

} // namespace vexo

#endif
