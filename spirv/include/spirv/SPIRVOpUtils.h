// What the operation families of the SPIR-V dialect share beyond the
// generated constraint checkers: placement predicates, the decoration syntax
// of variables, and small verification helpers.
#ifndef SPIRV_SPIRVOPUTILS_H
#define SPIRV_SPIRVOPUTILS_H

#include "spirv/SPIRVEnums.h"

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/OpAsmPrinter.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/Types.h"

#include "tarn/LogicalResult.h"
#include "tarn/MathExtras.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vexo::spirv {

// Attribute names that several operations share.
struct AttrNames {
  // The discardable attribute holding the specialization id of "spirv.SpecConstant".
  static constexpr tarn::StringLiteral kSpecIdAttrName = "spec_id";
  // The function an entry point or execution mode refers to.
  static constexpr tarn::StringLiteral kFnNameAttrName = "fn";
};

//===----------------------------------------------------------------------===//
// Placement. Each takes the operation that holds the checked operation's
// block (null when it is in no block).
//===----------------------------------------------------------------------===//

// Whether `op` or an operation around it is function-like, without crossing
// a symbol table: a loop inside a function passes, a function's module does
// not count.
bool isNestedInFunctionOpInterface(Operation *op);
// Whether `op` is itself a symbol table, such as a module.
bool isDirectInModuleLikeOp(Operation *op);
// Whether `op` or an operation around it is a "spirv.ARM.Graph", without
// crossing a symbol table.
bool isNestedInGraphARMOpInterface(Operation *op);

//===----------------------------------------------------------------------===//
// Variable decorations: `bind(SET, BINDING)` and `built_in("NAME")` before
// the attribute dictionary, in either order of presence; the decorations are
// attributes named after them in snake case.
//===----------------------------------------------------------------------===//

// The attribute names of the decorations that the clauses spell out, made
// once: parsing, printing and verifying ask for them at every variable.
struct VariableDecorationNames {
  std::string descriptorSet;
  std::string binding;
  std::string builtIn;
};
const VariableDecorationNames &getVariableDecorationNames();

// Reads the optional bind clause, the optional built-in clause and the
// optional attribute dictionary into the state's attributes. A decoration
// given both by a clause and in the dictionary is refused.
tarn::ParseResult parseVariableDecorations(OpAsmParser &parser, OperationState &state);
// Writes the clauses that the operation's attributes allow and then the
// rest of its attributes, leaving out `elidedAttrs` and what the clauses
// wrote (the names added to `elidedAttrs` live only until the call returns).
void printVariableDecorations(Operation *op, OpAsmPrinter &printer, tarn::SmallVectorImpl<tarn::StringRef> &elidedAttrs);
// A variable holding a physical-storage-buffer pointer (or an array of
// them) must carry exactly one of the aliased_pointer and restrict_pointer
// decorations. `varType` is the pointee type of the variable's pointer.
tarn::LogicalResult verifyPhysicalStorageBufferDecorations(Operation *op, Type varType);

//===----------------------------------------------------------------------===//
// Verification helpers
//===----------------------------------------------------------------------===//

// The width in bits of a pointer (64), an integer or float, or a vector
// (element count times element width). 0 for any other type.
uint32_t getBitWidth(Type type);
// The integer held by a "spirv.Constant" with an integer value, as 32 bits:
// an unsigned type's value zero-extended, any other sign-extended, and a
// wider value cut to its low 32 bits (`4294967300 : i64` is 4). Fails,
// leaving `value` alone, for anything else. Reports nothing.
tarn::LogicalResult extractValueFromConstOp(Operation *op, int32_t &value);
// The answer of AlignmentAttrOpInterface from an alignment property: the
// alignment when it is present, nonzero and a power of two, else none.
tarn::MaybeAlign toMaybeAlign(std::optional<uint32_t> alignment);
// A cluster size, when there is one, comes from an integer "spirv.Constant"
// whose value, read in 32 bits as extractValueFromConstOp reads it and taken
// unsigned, is a power of two: `128 : ui8` passes, `-128 : i8` does not. The
// rotate and the non-uniform reductions read their cluster sizes here.
tarn::LogicalResult verifyClusterSize(Operation *op, Value clusterSize);
// The two scopes of a non-uniform group: Workgroup or Subgroup.
inline bool isWorkgroupOrSubgroupScope(Scope scope) {
  return (static_cast<uint32_t>(scope) & ~1u) == static_cast<uint32_t>(Scope::Workgroup);
}
// At most one of the Acquire, Release, AcquireRelease and
// SequentiallyConsistent bits may be set.
tarn::LogicalResult verifyMemorySemantics(Operation *op, MemorySemantics semantics);
// A float operand and an integer operand must be both scalars or both
// vectors, with the same number of elements.
tarn::LogicalResult verifyFloatIntegerBuiltin(Operation *op, Type floatType, Type integerType);
// The bool form of `type`, the result type of the comparison, test and
// logical operations: for a vector of any rank, scalable or not, a fixed
// one-dimensional vector of i1 of its element count; i1 for anything else.
Type getMatchingBoolType(Type type);

//===----------------------------------------------------------------------===//
// Structured constructs (loop and selection). Both look only at the
// operations that stand directly in the region's blocks: a merge nested in
// an inner construct belongs to that construct.
//===----------------------------------------------------------------------===//

// Whether a "spirv.vexo.merge" stands in a block other than the last.
bool hasOtherMerge(Region &region);
// Whether the operand types of the region's first merge equal the result
// types of `construct`, position by position; false without a merge.
bool returnTypesMatch(Region &region, Operation *construct);

//===----------------------------------------------------------------------===//
// The generic form after an operation's name, as printGenericOp writes it
// without the name for an operation without successors, properties or
// regions; custom printers fall back on it for what their form cannot hold.
//===----------------------------------------------------------------------===//

// Reads, after the "(" that the caller has read, `%a, ...) {attrs} : (T, ...)
// -> (R, ...)`: the operands resolved against the function type's inputs and
// every result type of it. A type that is no function type and an operand
// count other than the input count are reported at `loc`.
tarn::ParseResult parseGenericFormAfterParen(OpAsmParser &parser, OperationState &state, tarn::SMLoc loc);

// The text of a function-like operation (spirv.func, spirv.ARM.Graph):
// `@name(%a: T {attrs}, ...) -> (R {attrs})`, then what the operation's own
// hook reads or prints, then `attributes {...}` and the body, each optional.
// `makeType` makes the signature stored under `names.type` from the argument
// and result types. The dictionary may not repeat a name, nor give an
// inherent attribute of the wrong kind.
struct FunctionLikeAttrNames {
  StringAttr type, argAttrs, resAttrs;
};
tarn::ParseResult
parseFunctionLikeOp(OpAsmParser &parser, OperationState &state, FunctionLikeAttrNames names,
                    tarn::function_ref<Type(tarn::ArrayRef<Type>, tarn::ArrayRef<Type>)> makeType,
                    tarn::function_ref<tarn::ParseResult()> parseAfterSignature);
// Prints what parseFunctionLikeOp reads; `elided` are the inherent names that
// the syntax shows itself (the signature's are elided always).
void printFunctionLikeOp(OpAsmPrinter &printer, Operation *op, tarn::StringRef name, tarn::ArrayRef<Type> inputs,
                         tarn::ArrayRef<Type> results, ArrayAttr argAttrs, ArrayAttr resAttrs, Region &body,
                         tarn::function_ref<void()> printAfterSignature, tarn::ArrayRef<tarn::StringRef> elided);

} // namespace vexo::spirv

#endif // SPIRV_SPIRVOPUTILS_H
