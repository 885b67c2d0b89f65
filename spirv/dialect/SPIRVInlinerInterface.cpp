// The dialect's answers to the framework's inliner. Every call site may be
// inlined as far as the call itself goes. Where a body may be inlined, which
// of its operations block inlining and how returns become branches depend on
// the function, structured control-flow, kill, return and branch operations;
// until the dialect has those operations the framework's defaults refuse the
// rest, so no SPIR-V body is inlined.
#include "spirv/SPIRVDialect.h"

#include "vexo/Transforms/InliningUtils.h"

#include <memory>

using namespace vexo;
using namespace vexo::spirv;

namespace {

class SPIRVInlinerInterface final : public DialectInlinerInterface {
public:
  using DialectInlinerInterface::DialectInlinerInterface;

  bool isLegalToInline(Operation *, Operation *, bool) const override { return true; }
  using DialectInlinerInterface::isLegalToInline;
};

} // namespace

void SPIRVDialect::registerInlinerInterface() { addInterface(std::make_unique<SPIRVInlinerInterface>(this)); }
