// The SPIR-V dialect object, registered under the namespace "spirv": it
// registers the dialect's attributes, types and operations with a context
// and holds the hooks through which the framework reads and writes them.
#ifndef SPIRV_SPIRVDIALECT_H
#define SPIRV_SPIRVDIALECT_H

#include "spirv/SPIRVEnums.h"

#include "vexo/IR/Dialect.h"

#include "tarn/StringRef.h"

#include <string>

namespace vexo::spirv {

class SPIRVDialect : public Dialect {
public:
  explicit SPIRVDialect(VEXOContext *context);
  ~SPIRVDialect() override;

  static constexpr tarn::StringLiteral getDialectNamespace() { return "spirv"; }

  // The name under which a decoration is carried as an attribute on IR
  // ("descriptor_set" for DescriptorSet); empty for a value that is no
  // decoration.
  static std::string getAttributeName(Decoration decoration);

  // The type syntax: `!spirv.` followed by one of the eleven type keywords.
  Type parseType(DialectAsmParser &parser) const override;
  void printType(Type type, DialectAsmPrinter &printer) const override;

  // The attribute syntax: `#spirv.` followed by a mnemonic and its body.
  Attribute parseAttribute(DialectAsmParser &parser, Type type) const override;
  void printAttribute(Attribute attr, DialectAsmPrinter &printer) const override;

  // A poison value becomes `ub.poison`, any other value a `spirv.Constant`
  // where that can hold the type; otherwise null.
  Operation *materializeConstant(OpBuilder &builder, Attribute value, Type type, Location loc) override;
  // Which of the dialect's discardable attributes may sit on function
  // arguments, on graph results and on operations, with which kinds.
  tarn::LogicalResult verifyRegionArgAttribute(Operation *op, unsigned regionIndex, unsigned argIndex,
                                               NamedAttribute attribute) override;
  tarn::LogicalResult verifyRegionResultAttribute(Operation *op, unsigned regionIndex, unsigned resultIndex,
                                                  NamedAttribute attribute) override;
  tarn::LogicalResult verifyOperationAttribute(Operation *op, NamedAttribute attribute) override;

private:
  // Registers everything, in this order: attributes, types, operations,
  // then the dialect-wide settings. Called once, by the constructor.
  void initialize();
  // The registration steps; types register beside the type classes.
  void registerAttributes();
  void registerTypes();
  void registerOperations();
  void registerInlinerInterface();
};

} // namespace vexo::spirv

VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::spirv::SPIRVDialect)

#endif // SPIRV_SPIRVDIALECT_H
