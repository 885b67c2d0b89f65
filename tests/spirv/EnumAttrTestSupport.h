// Shared by the enum attribute tests: a context with the SPIR-V dialect and
// a small test dialect whose op "eatest.wrap" carries one enum attribute in
// its custom syntax (`eatest.wrap scope <Device>`), read and written through
// the stripped-form machinery that operation syntax uses.
#ifndef TESTS_SPIRV_ENUMATTRTESTSUPPORT_H
#define TESTS_SPIRV_ENUMATTRTESTSUPPORT_H

#include "spirv/SPIRVEnumAttrs.h"

#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/VEXOContext.h"

#include <string>
#include <vector>

namespace vexo::spirv::test {

// Calls `fn.template operator()<AttrT>()` for every enum attribute class, in
// registration order.
template <typename Fn, typename... AttrTs> void forEachEnumAttrOf(AttributeClassList<AttrTs...>, Fn &&fn) {
  (fn.template operator()<AttrTs>(), ...);
}
template <typename Fn> void forEachEnumAttr(Fn &&fn) { forEachEnumAttrOf(EnumAttributeClasses(), fn); }

// What a parse gave: the attribute (null on failure) and every error as
// "COLUMN: message", the column counted from the first character of the
// attribute text (1-based).
struct ParsedAttr {
  Attribute attr;
  std::vector<std::string> errors;
};

class EnumAttrFixture {
public:
  EnumAttrFixture();
  ~EnumAttrFixture();

  VEXOContext *getContext() { return &context; }

  // The full form inside an attribute dictionary: `#spirv.scope<Device>`.
  ParsedAttr parseFull(const std::string &text);
  // The stripped form as operation syntax reads it: `eatest.wrap <mnemonic>
  // <text>`, where `text` may also be a full form.
  ParsedAttr parseStripped(const std::string &mnemonic, const std::string &text);

  // The full form as the dialect prints it.
  static std::string printFull(Attribute attr);
  // The stripped form as operation syntax prints it (`<Device>`).
  std::string printStripped(Attribute attr);

private:
  ParsedAttr parseLine(const std::string &line, size_t textColumn, tarn::StringRef attrName);

  VEXOContext context;
  CapturingDiagnosticHandler diagnostics;
  ModuleOp module;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_ENUMATTRTESTSUPPORT_H
