// The builtin `module` op ("builtin.module"): a nameable symbol table with
// one block and no terminator, isolated from above, the implicit container
// of a parsed file. Its text is `module [@name] [attributes {...}] {...}`.
#ifndef VEXO_IR_BUILTINOPS_H
#define VEXO_IR_BUILTINOPS_H

#include "vexo/IR/Builders.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/SymbolTable.h"

#include <optional>

namespace vexo {

class ModuleOp
    : public Op<ModuleOp, OpTrait::OneRegion, OpTrait::ZeroResults, OpTrait::ZeroSuccessors, OpTrait::ZeroOperands,
                OpTrait::NoRegionArguments, OpTrait::SingleBlock, OpTrait::NoTerminator,
                OpTrait::IsIsolatedFromAbove, OpTrait::SymbolTable, OpTrait::OpInvariants, SymbolOpInterface::Trait> {
public:
  using Op::Op;
  struct Properties {
    StringAttr sym_name;
    StringAttr sym_visibility;
    bool operator==(const Properties &rhs) const {
      return sym_name == rhs.sym_name && sym_visibility == rhs.sym_visibility;
    }
  };

  static constexpr tarn::StringLiteral getOperationName() { return "builtin.module"; }
  static tarn::ArrayRef<tarn::StringRef> getAttributeNames();

  // A module at `loc` with an empty body block.
  static ModuleOp create(Location loc, std::optional<tarn::StringRef> name = std::nullopt);
  static void build(OpBuilder &builder, OperationState &state, std::optional<tarn::StringRef> name = std::nullopt);

  Region &getBodyRegion() { return getOperation()->getRegion(0); }
  Block *getBody() { return &getBodyRegion().front(); }
  std::optional<tarn::StringRef> getName();
  std::optional<tarn::StringRef> getSymName() { return getName(); }
  StringAttr getSymNameAttr() { return getProperties().sym_name; }
  void setSymName(std::optional<tarn::StringRef> name);
  StringAttr getSymVisibilityAttr() { return getProperties().sym_visibility; }
  bool isOptionalSymbol() { return true; }
  Properties &getProperties() { return getOperation()->getProperties<Properties>(); }

  tarn::LogicalResult verifyInvariantsImpl();
  tarn::LogicalResult verifyInvariants() { return verifyInvariantsImpl(); }

  // `module [@name] [attributes {...}] {...}`; an empty body `{}` reads as
  // one empty block. The attributes are the discardable ones plus
  // `sym_visibility`, whose kind is checked where it is written.
  static tarn::ParseResult parse(OpAsmParser &parser, OperationState &state);
  void print(OpAsmPrinter &printer);
  // The module as text, as any op prints.
  using OpState::print;

  // The property hooks.
  static tarn::LogicalResult setPropertiesFromAttr(Properties &props, Attribute attr, EmitErrorFn emitError);
  static Attribute getPropertiesAsAttr(VEXOContext *context, const Properties &props);
  static tarn::hash_code computePropertiesHash(const Properties &props);
  static std::optional<Attribute> getInherentAttr(VEXOContext *context, const Properties &props, tarn::StringRef name);
  static void setInherentAttr(Properties &props, tarn::StringRef name, Attribute value);
  static void populateInherentAttrs(VEXOContext *context, const Properties &props, NamedAttrList &attrs);
  static tarn::LogicalResult verifyInherentAttrs(OperationName name, NamedAttrList &attrs, EmitErrorFn emitError);
};

} // namespace vexo

VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::ModuleOp)
VEXO_DECLARE_EXPLICIT_TYPE_ID(vexo::ModuleOp::Properties)

#endif
