// Entry points of the text parser: read the operations (and alias
// definitions) of a source text into a block. Locations name the source
// and count lines from `firstLine`, so a chunk cut from a larger file keeps
// the file's line numbers. Every error is reported through the context's
// diagnostics; a parse during which any error was reported fails, even when
// the hook that reported it returned a value.
//
// The choices the syntax leaves open:
// - an op's location is its first token, unless `loc(...)` follows the op;
// - aliases (`#a = ...`, `!t = ...`) are expanded and never printed;
// - the generic form is `"name"(operands)[successors] <{properties}>
//   ({regions}) {attributes} : (types) -> results`; the properties go
//   through the op's lenient `setPropertiesFromAttr`, with errors at `<`,
//   after the inherent names of `{...}` passed `verifyInherentAttrs` (whose
//   messages start with "'NAME' op ", as in the custom forms); a key that
//   is no inherent attribute of the op is passed over with a warning at its
//   entry ("unknown key 'x' when parsing properties dictionary"); an
//   inherent name given in both is an error at its `{...}` entry;
// - a name repeated in an attribute dictionary is an error ("attribute 'x'
//   occurs more than once in the attribute list", at the entry); so is an
//   entry of a custom form's dictionary read into its operation state that
//   names an inherent attribute the rest of the syntax sets, before or
//   after the dictionary. Only the `parseOptionalAttrDict` into a bare
//   attribute list keeps what is written;
// - a dialect hook that fails without a word gets one "failed to parse
//   dialect type/attribute";
// - regions, types and attributes nest at most 256 deep.
#ifndef VEXO_PARSER_PARSER_H
#define VEXO_PARSER_PARSER_H

#include "vexo/IR/BuiltinOps.h"
#include "vexo/IR/OwningOpRef.h"

#include "tarn/LogicalResult.h"
#include "tarn/MemoryBuffer.h"
#include "tarn/StringRef.h"

#include <memory>

namespace tarn {
class SourceMgr;
}

namespace vexo {
class Block;
class VEXOContext;

// The types that earlier parses into one context read, by their spelling,
// and the properties (`<{...}>`) of their generic-form ops. A caller that
// parses many texts into one context (the chunks of a split file) names one
// in each parse's config, and a later text reads a spelling met before as
// one lookup. Only a parse that has defined no alias uses it, and only what
// such a parse read goes into it: such a spelling names no alias, and reads
// as the same type or dictionary in every other text without aliases. It
// holds types and attributes of one context and is to die with it, or
// before.
class TypeSpellings {
public:
  TypeSpellings();
  ~TypeSpellings();
  TypeSpellings(const TypeSpellings &) = delete;
  TypeSpellings &operator=(const TypeSpellings &) = delete;

  struct Impl;
  Impl &getImpl() { return *impl; }

private:
  std::unique_ptr<Impl> impl;
};

class ParserConfig {
public:
  explicit ParserConfig(VEXOContext *initContext) : context(initContext) {}
  VEXOContext *getContext() const { return context; }

  // The buffer that the source lies in, when the readers are to tell it how
  // far they have read, so that a mapped file gives back the memory of what
  // is behind them (see `tarn::MemoryBuffer::releaseBefore`).
  void setInputBuffer(const tarn::MemoryBuffer *buffer) { inputBuffer = buffer; }
  void releaseInputBefore(const char *position) const {
    if (inputBuffer)
      inputBuffer->releaseBefore(position);
  }

  // Types read by earlier parses into the same context (see TypeSpellings).
  void setTypeSpellings(TypeSpellings *spellings) { typeSpellings = spellings; }
  TypeSpellings *getTypeSpellings() const { return typeSpellings; }

private:
  VEXOContext *context;
  const tarn::MemoryBuffer *inputBuffer = nullptr;
  TypeSpellings *typeSpellings = nullptr;
};

// Parses `source` and appends its top-level operations to `block`. On
// failure nothing is appended.
tarn::LogicalResult parseSourceString(tarn::StringRef source, Block *block, const ParserConfig &config,
                                      tarn::StringRef sourceName = "", unsigned firstLine = 1);
// The same for the main buffer of `sourceMgr`, named after it.
tarn::LogicalResult parseSourceFile(const tarn::SourceMgr &sourceMgr, Block *block, const ParserConfig &config);

// Parses `source` into a module that the caller owns: the one
// `builtin.module` that the source holds, or else a new module, located at
// the source, whose body holds the source's top-level operations. Null (after
// the diagnostics) on failure.
OwningOpRef<ModuleOp> parseSourceString(tarn::StringRef source, const ParserConfig &config,
                                        tarn::StringRef sourceName = "");
// The same for the main buffer of `sourceMgr`, named after it.
OwningOpRef<ModuleOp> parseSourceFile(const tarn::SourceMgr &sourceMgr, const ParserConfig &config);

} // namespace vexo

#endif
