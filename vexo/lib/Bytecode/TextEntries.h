// Types and attributes stored as their printed form are parsed back with the
// text parser, one entry at a time. The whole text must be one type or one
// attribute; anything else (or any error reported on the way) fails.
#ifndef VEXO_LIB_BYTECODE_TEXTENTRIES_H
#define VEXO_LIB_BYTECODE_TEXTENTRIES_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/Types.h"

#include "tarn/StringRef.h"

namespace vexo::bytecode {

Attribute parseAttributeText(tarn::StringRef text, VEXOContext *context);
Type parseTypeText(tarn::StringRef text, VEXOContext *context);

} // namespace vexo::bytecode

#endif
