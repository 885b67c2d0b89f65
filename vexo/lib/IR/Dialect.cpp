// The Dialect base: registration of classes and interfaces, and the default
// hooks.
#include "vexo/IR/Dialect.h"

#include "VEXOContextImpl.h"

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"

#include "tarn/ErrorHandling.h"

#include <algorithm>
#include <cctype>

using namespace vexo;

// Supplies the defaults a dialect inherits and the tables it fills while registering itself. Hooks
// that may answer "nothing" return an empty result, whereas the attribute verifiers report an
// error and the printers abort. Interface objects are owned by the dialect and found by a linear
// scan over their TypeIDs, while promised interfaces are merely recorded as ID pairs. Type and
// attribute classes go to tables in the context instead, keyed by TypeID and written under the
// uniquer's lock.
Dialect::Dialect(tarn::StringRef name, VEXOContext *context, TypeID id)
    : name(name), context(context), dialectID(id) {}

Dialect::~Dialect() = default;

void Dialect::getCanonicalizationPatterns(RewritePatternSet &) const {}

Operation *Dialect::materializeConstant(OpBuilder &, Attribute, Type, Location) { return nullptr; }

Attribute Dialect::parseAttribute(DialectAsmParser &, Type) const {
  // The text parser reports the failure at the attribute.
  return Attribute();
}
// Aborts because a printer returns void and so cannot hand back a failure, unlike the parser,
// whose null attribute stands for one.
void Dialect::printAttribute(Attribute, DialectAsmPrinter &) const {
  tarn::report_fatal_error("dialect '" + getNamespace() + "' has attributes but no attribute printer");
}
Type Dialect::parseType(DialectAsmParser &) const { return Type(); }
void Dialect::printType(Type, DialectAsmPrinter &) const {
  tarn::report_fatal_error("dialect '" + getNamespace() + "' has types but no type printer");
}

std::optional<Dialect::ParseOpHook> Dialect::getParseOperationHook(tarn::StringRef) const { return std::nullopt; }
tarn::function_ref<void(Operation *, OpAsmPrinter &)> Dialect::getOperationPrinter(Operation *) const { return {}; }

// Rejects by default: the streamed diagnostic converts to a failed result, so a dialect has to
// override this hook before such an attribute passes. The two hooks below work the same way.
tarn::LogicalResult Dialect::verifyRegionArgAttribute(Operation *op, unsigned, unsigned, NamedAttribute attribute) {
  return op->emitError() << "dialect '" << getNamespace() << "' does not verify region argument attribute '"
                         << attribute.getName().getValue() << "'";
}
tarn::LogicalResult Dialect::verifyRegionResultAttribute(Operation *op, unsigned, unsigned, NamedAttribute attribute) {
  return op->emitError() << "dialect '" << getNamespace() << "' does not verify region result attribute '"
                         << attribute.getName().getValue() << "'";
}
tarn::LogicalResult Dialect::verifyOperationAttribute(Operation *op, NamedAttribute attribute) {
  return op->emitError() << "dialect '" << getNamespace() << "' does not verify operation attribute '"
                         << attribute.getName().getValue() << "'";
}

void *Dialect::getRegisteredInterfaceForOp(TypeID, OperationName) { return nullptr; }

// Returns null when no interface has this ID. The dialect keeps ownership of the returned object.
DialectInterface *Dialect::getRegisteredInterface(TypeID interfaceID) const {
  for (const auto &interface : interfaces)
    if (interface->getID() == interfaceID)
      return interface.get();
  return nullptr;
}

void Dialect::addInterface(std::unique_ptr<DialectInterface> interface) {
  for (auto &existing : interfaces)
    if (existing->getID() == interface->getID()) {
      // Assigning the unique_ptr destroys the old object, so a pointer that getRegisteredInterface
      // gave out earlier for this ID dangles. Replacing in place keeps at most one entry per ID.
      existing = std::move(interface);
      return;
    }
  interfaces.push_back(std::move(interface));
}

void Dialect::declarePromisedInterface(TypeID concreteID, TypeID interfaceID) {
  promisedInterfaces.emplace_back(concreteID, interfaceID);
}

// Both IDs must match, in the order they were declared. A pair declared twice is stored twice,
// which does not change the answer.
bool Dialect::hasPromisedInterface(TypeID concreteID, TypeID interfaceID) const {
  return std::find(promisedInterfaces.begin(), promisedInterfaces.end(), std::make_pair(concreteID, interfaceID)) !=
         promisedInterfaces.end();
}

bool Dialect::isValidNamespace(tarn::StringRef name) {
  if (name.empty())
    return false;
  // The cast matters: isalnum is undefined for negative char values, which bytes above 127 become
  // where char is signed. "my_ops2" passes, "a.b" fails on the dot.
  for (char c : name)
    if (!(std::isalnum((unsigned char)c) || c == '_' || c == '$'))
      return false;
  return true;
}

void Dialect::addType(TypeID typeID, AbstractType &&typeInfo) {
  detail::VEXOContextImpl &impl = context->getImpl();
  // The lookup, the allocation and the table write run as one step under the lock, so the null
  // placeholder is filled before the lock is released.
  impl.uniquer.runLocked([&] {
    auto [it, inserted] = impl.abstractTypes.try_emplace(typeID.getAsOpaquePointer(), nullptr);
    if (!inserted)
      tarn::report_fatal_error("a type class was registered twice");
    void *storage = impl.uniquer.getAllocator().allocate(sizeof(AbstractType), alignof(AbstractType));
    // Built in place in memory from the uniquer's allocator, so this object must not be passed to
    // delete.
    it->second = ::new (storage) AbstractType(std::move(typeInfo));
  });
}

void Dialect::addAttribute(TypeID typeID, AbstractAttribute &&attrInfo) {
  detail::VEXOContextImpl &impl = context->getImpl();
  impl.uniquer.runLocked([&] {
    auto [it, inserted] = impl.abstractAttributes.try_emplace(typeID.getAsOpaquePointer(), nullptr);
    if (!inserted)
      tarn::report_fatal_error("an attribute class was registered twice");
    void *storage = impl.uniquer.getAllocator().allocate(sizeof(AbstractAttribute), alignof(AbstractAttribute));
    it->second = ::new (storage) AbstractAttribute(std::move(attrInfo));
  });
}

DialectInterface::~DialectInterface() = default;
VEXOContext *DialectInterface::getContext() const { return dialect->getContext(); }

// An op without a dialect yields null, the same answer as a dialect that offers no such interface.
void *detail::getDialectInterfaceForOp(TypeID interfaceID, Operation *op) {
  Dialect *dialect = op->getDialect();
  return dialect ? dialect->getRegisteredInterfaceForOp(interfaceID, op->getName()) : nullptr;
}
