// The text syntax shared by function-like ops: the signature
// `(%a: i32 {attrs}, %b: f32) -> (i32 {attrs})` (or `(i32, f32) -> i32` for
// a declaration), the argument and result attribute arrays, and the
// trailing `attributes {...}`.
#ifndef VEXO_INTERFACES_FUNCTIONIMPLEMENTATION_H
#define VEXO_INTERFACES_FUNCTIONIMPLEMENTATION_H

#include "vexo/IR/OpAsmPrinter.h"

#include "tarn/ArrayRef.h"
#include "tarn/SmallVector.h"

namespace vexo {
class Builder;
class Operation;
class OperationState;
class Region;

namespace function_interface_impl {

// Reads `(args)` and the optional `-> results`. Arguments are `%a: T
// {attrs}` for a definition or `T {attrs}` for a declaration; `...` ends a
// variadic list when `allowVariadic`. Results are one bare type or a
// parenthesised list, each with its dictionary.
tarn::ParseResult parseFunctionSignatureWithArguments(OpAsmParser &parser, bool allowVariadic,
                                                      tarn::SmallVectorImpl<OpAsmParser::Argument> &arguments,
                                                      bool &isVariadic, tarn::SmallVectorImpl<Type> &resultTypes,
                                                      tarn::SmallVectorImpl<DictionaryAttr> &resultAttrs);

// ` attributes {...}` with the op's attributes, always without the symbol
// name, the function type and the argument and result attributes, nor
// `elided`.
void printFunctionAttributes(OpAsmPrinter &printer, Operation *op, tarn::ArrayRef<tarn::StringRef> elided = {});

} // namespace function_interface_impl

namespace call_interface_impl {

// Adds the argument and result dictionaries as arrays named `argAttrsName`
// and `resAttrsName`; an array whose dictionaries are all empty is left out.
void addArgAndResultAttrs(Builder &builder, OperationState &state, tarn::ArrayRef<OpAsmParser::Argument> arguments,
                          tarn::ArrayRef<DictionaryAttr> resultAttrs, StringAttr argAttrsName,
                          StringAttr resAttrsName);
void addArgAndResultAttrs(Builder &builder, OperationState &state, tarn::ArrayRef<OpAsmParser::Argument> arguments,
                          tarn::ArrayRef<DictionaryAttr> resultAttrs, tarn::StringRef argAttrsName,
                          tarn::StringRef resAttrsName);

// `(%arg0: i32 {attrs}, ...) -> (T {attrs})`: argument names come from the
// entry block of `body` when it has one, types alone otherwise. One result
// without attributes prints as `-> T`; no results print nothing, or ` -> ()`
// with `printEmptyResult`.
void printFunctionSignature(OpAsmPrinter &printer, TypeRange argTypes, ArrayAttr argAttrs, bool isVariadic,
                            TypeRange resultTypes, ArrayAttr resultAttrs, Region *body = nullptr,
                            bool printEmptyResult = false);

} // namespace call_interface_impl
} // namespace vexo

#endif
