// Parsing one attribute or one type from its text, outside of a source
// file: for tools, tests and readers that keep types and attributes as their
// printed form. The syntax is the text parser's own, aliases excepted.
#ifndef VEXO_ASMPARSER_ASMPARSER_H
#define VEXO_ASMPARSER_ASMPARSER_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/Types.h"

#include "tarn/StringRef.h"

#include <cstddef>

namespace vexo {
class VEXOContext;

// Parses the attribute at the start of `text`. Without `numRead`, the whole
// text must be the attribute (white space and comments may follow it); with
// it, parsing stops after the attribute and `*numRead` is the number of
// characters it took. Errors go to the context's diagnostics, located in a
// buffer named "<string>"; a parse that reported any error gives null (and
// `*numRead` is then 0).
Attribute parseAttribute(tarn::StringRef text, VEXOContext *context, size_t *numRead = nullptr);

// The same for a type.
Type parseType(tarn::StringRef text, VEXOContext *context, size_t *numRead = nullptr);

} // namespace vexo

#endif
