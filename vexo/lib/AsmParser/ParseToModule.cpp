// The entry points that hand the caller a module to own, read from text or
// from bytecode.
#include "vexo/Bytecode/BytecodeReader.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/Location.h"
#include "vexo/Parser/Parser.h"

#include "tarn/MemoryBuffer.h"
#include "tarn/SourceMgr.h"

using namespace vexo;

namespace {
// A module for the ops parsed into `block`: the one module it holds, or a
// new one at `sourceName` that takes them all.
OwningOpRef<ModuleOp> takeAsModule(Block &block, VEXOContext *context, tarn::StringRef sourceName) {
  if (!block.empty() && &block.front() == &block.back())
    if (auto module = tarn::dyn_cast<ModuleOp>(&block.front())) {
      module->remove();
      return OwningOpRef<ModuleOp>(module);
    }
  Location loc = sourceName.empty() ? Location(UnknownLoc::get(context))
                                    : Location(FileLineColLoc::get(context, sourceName, 0, 0));
  OwningOpRef<ModuleOp> module(ModuleOp::create(loc));
  Block *body = module->getBody();
  body->getOperations().splice(body->end(), block.getOperations());
  return module;
}
} // namespace

OwningOpRef<ModuleOp> vexo::parseSourceString(tarn::StringRef source, const ParserConfig &config,
                                              tarn::StringRef sourceName) {
  Block block;
  if (tarn::failed(parseSourceString(source, &block, config, sourceName)))
    return nullptr;
  return takeAsModule(block, config.getContext(), sourceName);
}

OwningOpRef<ModuleOp> vexo::parseSourceFile(const tarn::SourceMgr &sourceMgr, const ParserConfig &config) {
  const tarn::MemoryBuffer *buffer = sourceMgr.getMemoryBuffer(sourceMgr.getMainFileID());
  if (!buffer)
    return nullptr;
  return parseSourceString(buffer->getBuffer(), config, buffer->getBufferIdentifier());
}

OwningOpRef<ModuleOp> vexo::readBytecodeFile(tarn::StringRef buffer, const ParserConfig &config,
                                             tarn::StringRef sourceName) {
  Block block;
  if (tarn::failed(readBytecodeFile(buffer, &block, config, sourceName)))
    return nullptr;
  return takeAsModule(block, config.getContext(), sourceName);
}
