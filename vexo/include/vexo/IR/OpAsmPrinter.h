// OpAsmPrinter: the printer an op's `print` hook writes its custom form
// with (operands, regions, successors, attribute dictionaries, the generic
// form), and the entry points that print operations as text.
//
// The framework writes the result list and ` = ` (`%0`, `%0:2`) and the op
// name; every custom `print` starts with its own blank. Nesting indents by
// 2 per level, block labels one level out. Results are `%0, %1, ...` in
// print order, restarting inside each op isolated from above, or named by
// the op's result-name hints (a clash gets `_0`, `_1`, ...; a hint that
// would start with a digit gets a `_` prefix); block arguments are `%argN`
// and blocks `^bb0, ^bb1, ...` per region. An op prints in its custom form
// when it verifies and in the generic form otherwise: each print verifies
// what it prints once, where that has not been done (built or read IR),
// unless the flags assume it verified (`assumeVerified`, the fast path) or
// ask for the generic form; the diagnostics of that verification are not
// reported. Threads may print, verify and write as bytecode one op that
// nothing changes meanwhile, all at once (changing it while any of them
// reads it is not safe).
//
// Operation syntax hooks take both an OpAsmParser and an OpAsmPrinter, so
// this header brings the parser interfaces too.
#ifndef VEXO_IR_OPASMPRINTER_H
#define VEXO_IR_OPASMPRINTER_H

#include "vexo/IR/AsmParser.h"
#include "vexo/IR/Block.h"
#include "vexo/IR/OpImplementation.h"
#include "vexo/IR/OperationSupport.h"
#include "vexo/IR/TypeRange.h"
#include "vexo/IR/Value.h"

#include "tarn/ArrayRef.h"
#include "tarn/StringRef.h"

namespace vexo {
class Operation;
class Region;

namespace detail {
class OperationPrinterImpl;
} // namespace detail

class OpAsmPrinter : public AsmPrinter {
public:
  OpAsmPrinter(detail::AsmPrinterState &initState, detail::OperationPrinterImpl &initImpl)
      : AsmPrinter(initState), impl(initImpl) {}
  ~OpAsmPrinter() override;

  // Final, so that the custom forms' many small writes reach the stream
  // without a virtual call each.
  tarn::raw_ostream &getStream() const final { return getState().os; }

  // `%name`, `%0#1`, or `<<UNKNOWN SSA VALUE>>` for a value defined outside
  // what is being printed.
  void printOperand(Value value);
  void printOperand(Value value, tarn::raw_ostream &os);
  // The operands joined by ", ".
  template <typename Range> void printOperands(const Range &values) {
    bool first = true;
    for (Value value : values) {
      if (!first)
        getStream() << ", ";
      first = false;
      printOperand(value);
    }
  }

  // Nothing when nothing is left after `elidedAttrs`; otherwise a blank and
  // `{a = 1 : i32, flag}`, sorted by name, unit values as the bare name.
  void printOptionalAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<tarn::StringRef> elidedAttrs = {});
  // The same as ` attributes {...}`.
  void printOptionalAttrDictWithKeyword(tarn::ArrayRef<NamedAttribute> attrs,
                                        tarn::ArrayRef<tarn::StringRef> elidedAttrs = {});
  // The same of `op`'s attributes, inherent and discardable, gathered
  // without uniquing a dictionary of them.
  void printOptionalAttrDict(Operation *op, tarn::ArrayRef<tarn::StringRef> elidedAttrs = {});
  void printOptionalAttrDictWithKeyword(Operation *op, tarn::ArrayRef<tarn::StringRef> elidedAttrs = {});

  void printRegion(Region &region, bool printEntryBlockArgs = true, bool printBlockTerminators = true,
                   bool printEmptyBlock = false);
  // `%arg0: i32 {attrs}`; the type is left out with `omitType`.
  void printRegionArgument(BlockArgument arg, tarn::ArrayRef<NamedAttribute> argAttrs = {}, bool omitType = false);
  // Prints the region's entry arguments with the names of `namesToUse`.
  void shadowRegionArgs(Region &region, ValueRange namesToUse);

  // `^bb1`.
  void printSuccessor(Block *successor);
  // `^bb1` or `^bb1(%0, %1 : i32, i32)`.
  void printSuccessorAndUseList(Block *successor, ValueRange operands);

  // The generic form: `"name"(ops) [succs] <{props}> ({regions}) {attrs} :
  // (T...) -> R`; without the name it starts at `(`.
  void printGenericOp(Operation *op, bool printOpName = true);
  // The op's custom form when it may use it, else the generic form.
  void printCustomOrGenericOp(Operation *op);

  // `(T, ...) -> R` with one bare result, otherwise `-> (R, ...)`.
  void printFunctionalType(TypeRange inputs, TypeRange results);
  void printFunctionalType(Operation *op);
  // `-> T` or `-> (T, ...)`; nothing for no types (optional form).
  void printArrowTypeList(TypeRange types);
  void printOptionalArrowTypeList(TypeRange types);
  // ` loc(...)` when locations are printed.
  void printOptionalLocationSpecifier(Location loc);

  void printNewline() override;
  void increaseIndent() override;
  void decreaseIndent() override;

  detail::OperationPrinterImpl &getImpl() const { return impl; }

private:
  detail::OperationPrinterImpl &impl;
};

// Text, values and successors streamed into an op printer go straight to
// it: the same output as the AsmPrinter forms below, without finding the op
// printer again (or the length of the text, once inlined) for every piece.
template <size_t N> inline OpAsmPrinter &operator<<(OpAsmPrinter &printer, const char (&text)[N]) {
  printer.getStream() << tarn::StringRef(text);
  return printer;
}
inline OpAsmPrinter &operator<<(OpAsmPrinter &printer, Value value) {
  printer.printOperand(value);
  return printer;
}
inline OpAsmPrinter &operator<<(OpAsmPrinter &printer, Block *successor) {
  printer.printSuccessor(successor);
  return printer;
}

// Values, value ranges, type ranges and successors stream into printers.
AsmPrinter &operator<<(AsmPrinter &printer, Value value);
AsmPrinter &operator<<(AsmPrinter &printer, ValueRange values);
AsmPrinter &operator<<(AsmPrinter &printer, OperandRange values);
AsmPrinter &operator<<(AsmPrinter &printer, ResultRange values);
AsmPrinter &operator<<(AsmPrinter &printer, TypeRange types);
AsmPrinter &operator<<(AsmPrinter &printer, Block *successor);

// Prints the operations of `block` one per line, named in one scope: the
// top level of a file.
void printTopLevelOperations(Block &block, tarn::raw_ostream &os, const OpPrintingFlags &flags = OpPrintingFlags());

} // namespace vexo

#endif
