// The operation printer: the generic form, custom forms through each op's
// print hook, regions, blocks and attribute dictionaries, and the
// OpAsmPrinter services those hooks use. The names it prints come from
// ValueNaming.
#include "vexo/IR/OpAsmPrinter.h"

#include "ValueNaming.h"

#include "vexo/IR/Block.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/OpDefinition.h"
#include "vexo/IR/Operation.h"
#include "vexo/IR/Region.h"
#include "vexo/IR/Verifier.h"

#include "tarn/ErrorHandling.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <algorithm>
#include <optional>

using namespace vexo;
using tarn::StringRef;

namespace vexo {
namespace detail {

class OperationPrinterImpl {
public:
  OperationPrinterImpl(tarn::raw_ostream &os, const OpPrintingFlags &flags)
      : state(os, flags.getTypeTexts() ? &flags.getTypeTexts()->texts : nullptr), flags(flags),
        printer(state, *this) {}

  tarn::raw_ostream &os() { return state.os; }

  void printOperation(Operation *op);
  void printResultGroups(Operation *op, unsigned numResults, tarn::ArrayRef<unsigned> starts);
  void printGenericOp(Operation *op, bool printOpName);
  void printGenericProperties(Operation *op);
  void printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators, bool printEmptyBlock);
  // `^bbN(%arg0: T, ...):`, at the current position.
  void printBlockLabel(Block &block);
  // A block outside its op: its label when it has arguments, then its ops.
  void printStandaloneBlock(Block &block);
  [[gnu::noinline]] void printAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elided,
                                       bool withKeyword);
  void printFunctionalType(TypeRange inputs, TypeRange results);
  // `-> T` or `-> (T, ...)`.
  void printResultTypes(TypeRange results);
  void printTypeList(TypeRange types) {
    bool first = true;
    for (Type type : types) {
      if (!first)
        os() << ", ";
      first = false;
      printer.printType(type);
    }
  }
  void printLocationSuffix(Location loc) {
    if (!flags.shouldPrintDebugInfo())
      return;
    os() << ' ';
    printer.printLocation(loc);
  }
  bool usesCustomForm(Operation *op) const {
    return !flags.shouldPrintGenericOpForm() && op->isRegistered() && op->getName().getPrintAssemblyFn() &&
           (flags.shouldAssumeVerified() || op->isKnownVerified());
  }

  AsmPrinterState state;
  OpPrintingFlags flags;
  OpAsmPrinter printer;
  ValueNaming names;
  unsigned indent = 0;
};

} // namespace detail
} // namespace vexo

using namespace vexo::detail;

//===----------------------------------------------------------------------===//
// Operations
//===----------------------------------------------------------------------===//

// The printed name: builtin ops drop their `builtin.` prefix.
static StringRef getPrintedOpName(Operation *op) {
  StringRef name = op->getName().getStringRef();
  if (name.starts_with("builtin."))
    return name.drop_front(8);
  return name;
}

void OperationPrinterImpl::printOperation(Operation *op) {
  if (unsigned numResults = op->getNumResults()) {
    tarn::ArrayRef<unsigned> groups = names.getResultGroups(op);
    if (groups.empty()) {
      // One group of every result, the common case: `%name` or `%name:N`.
      names.printFirstResultName(op, os());
      if (numResults > 1)
        os() << ':' << numResults;
      os() << " = ";
    } else {
      printResultGroups(op, numResults, groups);
    }
  }
  if (usesCustomForm(op)) {
    os() << getPrintedOpName(op);
    op->getName().getPrintAssemblyFn()(op, printer);
  } else {
    printGenericOp(op, /*printOpName=*/true);
  }
  printLocationSuffix(op->getLoc());
}

// `%a:2, %b = `: each group by the name of its first result, with its size
// when it holds several.
void OperationPrinterImpl::printResultGroups(Operation *op, unsigned numResults,
                                             tarn::ArrayRef<unsigned> starts) {
  for (size_t g = 0; g < starts.size(); ++g) {
    if (g)
      os() << ", ";
    unsigned end = g + 1 < starts.size() ? starts[g + 1] : numResults;
    names.printResultName(op->getResult(starts[g]), os());
    if (end - starts[g] > 1)
      os() << ':' << (end - starts[g]);
  }
  os() << " = ";
}

void OperationPrinterImpl::printGenericOp(Operation *op, bool printOpName) {
  if (printOpName)
    printer.printString(op->getName().getStringRef());
  os() << '(';
  printer.printOperands(op->getOperands());
  os() << ')';
  if (unsigned numSuccessors = op->getNumSuccessors()) {
    os() << '[';
    for (unsigned i = 0; i < numSuccessors; ++i) {
      if (i)
        os() << ", ";
      names.printBlockName(op->getSuccessor(i), os());
    }
    os() << ']';
  }
  printGenericProperties(op);
  if (unsigned numRegions = op->getNumRegions()) {
    os() << " (";
    for (unsigned i = 0; i < numRegions; ++i) {
      if (i)
        os() << ", ";
      printRegion(op->getRegion(i), /*printEntryBlockArgs=*/true, /*printBlockTerminators=*/true,
                  /*printEmptyBlock=*/true);
    }
    os() << ')';
  }
  if (DictionaryAttr attrs = op->getDiscardableAttrDictionary())
    printAttrDict(attrs.getValue(), {}, /*withKeyword=*/false);
  // The operand types from the operands themselves: a null operand prints
  // as a null type.
  os() << " : (";
  bool first = true;
  for (Value operand : op->getOperands()) {
    if (!first)
      os() << ", ";
    first = false;
    printer.printType(operand ? operand.getType() : Type());
  }
  os() << ") ";
  printResultTypes(op->getResultTypes());
}

// ` <{...}>`: the properties as the dictionary they convert to, printed
// from the op's inherent attributes in name order without making that
// dictionary, which the context would keep for its whole life. An
// unregistered op keeps its properties as an attribute already.
void OperationPrinterImpl::printGenericProperties(Operation *op) {
  if (!op->isRegistered()) {
    if (Attribute properties = op->getPropertiesAsAttribute()) {
      os() << " <";
      printer.printAttribute(properties);
      os() << '>';
    }
    return;
  }
  OperationName name = op->getName();
  if (!name.hasProperties())
    return;
  // The registered names are interned already: reading each inherent
  // attribute by its name interns nothing per op.
  tarn::SmallVector<NamedAttribute, 8> entries;
  for (StringAttr attrName : name.getAttributeNames()) {
    std::optional<Attribute> value = name.getImpl()->hooks->getInherentAttr(op, attrName.getValue());
    if (value && *value)
      entries.push_back(NamedAttribute(attrName, *value));
  }
  if (entries.empty())
    return;
  DictionaryAttr::sort(entries);
  os() << " <{";
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i)
      os() << ", ";
    printer.printKeywordOrString(entries[i].getName().getValue());
    if (tarn::isa<UnitAttr>(entries[i].getValue()))
      continue;
    os() << " = ";
    printer.printAttribute(entries[i].getValue());
  }
  os() << "}>";
}

void OperationPrinterImpl::printFunctionalType(TypeRange inputs, TypeRange results) {
  os() << '(';
  printTypeList(inputs);
  os() << ") ";
  printResultTypes(results);
}

void OperationPrinterImpl::printResultTypes(TypeRange results) {
  os() << "-> ";
  if (results.size() == 1 && !tarn::isa_and_nonnull<FunctionType>(results[0])) {
    printer.printType(results[0]);
    return;
  }
  os() << '(';
  printTypeList(results);
  os() << ')';
}

void OperationPrinterImpl::printAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elided,
                                         bool withKeyword) {
  if (attrs.empty())
    return;
  tarn::SmallVector<NamedAttribute, 8> kept;
  for (const NamedAttribute &attr : attrs)
    if (std::find(elided.begin(), elided.end(), attr.getName().getValue()) == elided.end())
      kept.push_back(attr);
  if (kept.empty())
    return;
  // Most lists come in dictionary order already; sorting one would still
  // take a buffer.
  if (!std::is_sorted(kept.begin(), kept.end()))
    std::stable_sort(kept.begin(), kept.end());
  os() << (withKeyword ? " attributes {" : " {");
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i)
      os() << ", ";
    StringRef name = kept[i].getName().getValue();
    if (isBareIdentifier(name))
      os() << name;
    else
      printer.printString(name);
    Attribute value = kept[i].getValue();
    if (value && tarn::isa<UnitAttr>(value))
      continue;
    os() << " = ";
    printer.printAttribute(value);
  }
  os() << '}';
}

void OperationPrinterImpl::printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators,
                                       bool printEmptyBlock) {
  os() << '{';
  if (flags.shouldSkipRegions()) {
    os() << "...}";
    return;
  }
  unsigned savedIndent = indent;
  bool isEntry = true;
  for (Block &block : region) {
    bool printLabel = !isEntry || (printEntryBlockArgs && !block.args_empty()) || (printEmptyBlock && block.empty());
    if (printLabel) {
      os() << '\n';
      os().indent(savedIndent);
      printBlockLabel(block);
    }
    isEntry = false;
    Operation *last = block.empty() ? nullptr : &block.back();
    for (Operation &op : block) {
      if (!printBlockTerminators && &op == last && block.mightHaveTerminator())
        break;
      os() << '\n';
      indent = savedIndent + 2;
      os().indent(indent);
      printOperation(&op);
      indent = savedIndent;
    }
  }
  os() << '\n';
  os().indent(savedIndent);
  os() << '}';
}

void OperationPrinterImpl::printBlockLabel(Block &block) {
  names.printBlockName(&block, os());
  if (!block.args_empty()) {
    os() << '(';
    bool first = true;
    for (BlockArgument arg : block.getArguments()) {
      if (!first)
        os() << ", ";
      first = false;
      names.printValueName(arg, os());
      os() << ": ";
      printer.printType(arg.getType());
      printLocationSuffix(arg.getLoc());
    }
    os() << ')';
  }
  os() << ':';
}

void OperationPrinterImpl::printStandaloneBlock(Block &block) {
  names.numberStandaloneBlock(block);
  unsigned opIndent = 0;
  if (!block.args_empty()) {
    printBlockLabel(block);
    os() << '\n';
    opIndent = 2;
  }
  for (Operation &op : block) {
    indent = opIndent;
    os().indent(indent);
    printOperation(&op);
    os() << '\n';
  }
}

//===----------------------------------------------------------------------===//
// OpAsmPrinter
//===----------------------------------------------------------------------===//

OpAsmPrinter::~OpAsmPrinter() = default;

void OpAsmPrinter::printOperand(Value value) { impl.names.printValueName(value, getStream()); }
void OpAsmPrinter::printOperand(Value value, tarn::raw_ostream &os) { impl.names.printValueName(value, os); }

void OpAsmPrinter::printOptionalAttrDict(tarn::ArrayRef<NamedAttribute> attrs, tarn::ArrayRef<StringRef> elidedAttrs) {
  // Most ops have no attributes left to print: tested before the call, whose
  // frame (a vector of the kept attributes) costs more than the test.
  if (attrs.empty())
    return;
  impl.printAttrDict(attrs, elidedAttrs, /*withKeyword=*/false);
}

void OpAsmPrinter::printOptionalAttrDictWithKeyword(tarn::ArrayRef<NamedAttribute> attrs,
                                                    tarn::ArrayRef<StringRef> elidedAttrs) {
  impl.printAttrDict(attrs, elidedAttrs, /*withKeyword=*/true);
}

void OpAsmPrinter::printOptionalAttrDict(Operation *op, tarn::ArrayRef<StringRef> elidedAttrs) {
  tarn::SmallVector<NamedAttribute, 8> attrs;
  op->getAttrsInDictionaryOrder(attrs);
  printOptionalAttrDict(attrs, elidedAttrs);
}

void OpAsmPrinter::printOptionalAttrDictWithKeyword(Operation *op, tarn::ArrayRef<StringRef> elidedAttrs) {
  tarn::SmallVector<NamedAttribute, 8> attrs;
  op->getAttrsInDictionaryOrder(attrs);
  printOptionalAttrDictWithKeyword(attrs, elidedAttrs);
}

void OpAsmPrinter::printRegion(Region &region, bool printEntryBlockArgs, bool printBlockTerminators,
                               bool printEmptyBlock) {
  impl.printRegion(region, printEntryBlockArgs, printBlockTerminators, printEmptyBlock);
}

void OpAsmPrinter::printRegionArgument(BlockArgument arg, tarn::ArrayRef<NamedAttribute> argAttrs, bool omitType) {
  printOperand(arg);
  if (!omitType) {
    getStream() << ": ";
    printType(arg.getType());
  }
  printOptionalAttrDict(argAttrs);
  impl.printLocationSuffix(arg.getLoc());
}

void OpAsmPrinter::shadowRegionArgs(Region &region, ValueRange namesToUse) { impl.names.shadowRegionArgs(region, namesToUse); }

void OpAsmPrinter::printSuccessor(Block *successor) { impl.names.printBlockName(successor, getStream()); }

void OpAsmPrinter::printSuccessorAndUseList(Block *successor, ValueRange operands) {
  printSuccessor(successor);
  if (operands.empty())
    return;
  getStream() << '(';
  printOperands(operands);
  getStream() << " : ";
  impl.printTypeList(TypeRange(operands));
  getStream() << ')';
}

void OpAsmPrinter::printGenericOp(Operation *op, bool printOpName) { impl.printGenericOp(op, printOpName); }

void OpAsmPrinter::printCustomOrGenericOp(Operation *op) { impl.printOperation(op); }

void OpAsmPrinter::printFunctionalType(TypeRange inputs, TypeRange results) {
  impl.printFunctionalType(inputs, results);
}

void OpAsmPrinter::printFunctionalType(Operation *op) {
  impl.printFunctionalType(op->getOperandTypes(), op->getResultTypes());
}

void OpAsmPrinter::printArrowTypeList(TypeRange types) { impl.printResultTypes(types); }

void OpAsmPrinter::printOptionalArrowTypeList(TypeRange types) {
  if (!types.empty())
    printArrowTypeList(types);
}

void OpAsmPrinter::printOptionalLocationSpecifier(Location loc) { impl.printLocationSuffix(loc); }

void OpAsmPrinter::printNewline() {
  getStream() << '\n';
  getStream().indent(impl.indent);
}

void OpAsmPrinter::increaseIndent() { impl.indent += 2; }
void OpAsmPrinter::decreaseIndent() { impl.indent = impl.indent >= 2 ? impl.indent - 2 : 0; }

//===----------------------------------------------------------------------===//
// Streaming and entry points
//===----------------------------------------------------------------------===//

AsmPrinter &vexo::operator<<(AsmPrinter &printer, Value value) {
  if (auto *opPrinter = dynamic_cast<OpAsmPrinter *>(&printer))
    opPrinter->printOperand(value);
  else
    printer.getStream() << "<<UNKNOWN SSA VALUE>>";
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, ValueRange values) {
  bool first = true;
  for (Value value : values) {
    if (!first)
      printer.getStream() << ", ";
    first = false;
    printer << value;
  }
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, OperandRange values) { return printer << ValueRange(values); }
AsmPrinter &vexo::operator<<(AsmPrinter &printer, ResultRange values) { return printer << ValueRange(values); }

AsmPrinter &vexo::operator<<(AsmPrinter &printer, TypeRange types) {
  bool first = true;
  for (Type type : types) {
    if (!first)
      printer.getStream() << ", ";
    first = false;
    printer.printType(type);
  }
  return printer;
}

AsmPrinter &vexo::operator<<(AsmPrinter &printer, Block *successor) {
  if (auto *opPrinter = dynamic_cast<OpAsmPrinter *>(&printer))
    opPrinter->printSuccessor(successor);
  else
    printer.getStream() << "^<<UNKNOWN BLOCK>>";
  return printer;
}

namespace {
// Set while the printer verifies, so that a print made from inside that
// verification does not start another.
thread_local bool verifyingForPrint = false;
} // namespace

// An op prints in its custom form only once it is known to verify. Unless
// the flags assume that (or ask for the generic form), `op` is verified
// here when it or an op inside it has not been, once per print: the
// verifier marks every op that passes, and one that fails prints
// generically. What that verification reports is not the printer's to
// say, so its diagnostics are dropped.
static void verifyForPrinting(Operation *op, const OpPrintingFlags &flags) {
  if (flags.shouldPrintGenericOpForm() || flags.shouldAssumeVerified() || verifyingForPrint)
    return;
  bool allKnown = true;
  op->walk([&](Operation *nested) {
    if (nested->isKnownVerified())
      return WalkResult::advance();
    allKnown = false;
    return WalkResult::interrupt();
  });
  if (allKnown)
    return;
  // Its own thread's only: what other threads leave unhandled is not this
  // verification's to drop.
  ScopedDiagnosticHandler silence(
      op->getContext(), [](Diagnostic &) { return tarn::success(); },
      ScopedDiagnosticHandler::HandlerThreads::OwnOnly);
  verifyingForPrint = true;
  (void)verify(op);
  verifyingForPrint = false;
}

void vexo::printTopLevelOperations(Block &block, tarn::raw_ostream &os, const OpPrintingFlags &flags) {
  for (Operation &op : block)
    verifyForPrinting(&op, flags);
  OperationPrinterImpl impl(os, flags);
  impl.names.numberTopLevel(block);
  for (Operation &op : block) {
    impl.printOperation(&op);
    os << '\n';
  }
}

void Operation::print(tarn::raw_ostream &os, const OpPrintingFlags &flags) {
  verifyForPrinting(this, flags);
  OperationPrinterImpl impl(os, flags);
  impl.names.numberTopLevel(this);
  impl.printOperation(this);
  os << '\n';
}

void Block::print(tarn::raw_ostream &os) {
  for (Operation &op : *this)
    verifyForPrinting(&op, OpPrintingFlags());
  OperationPrinterImpl impl(os, OpPrintingFlags());
  impl.printStandaloneBlock(*this);
}

void Block::dump() {
  print(tarn::errs());
  tarn::errs().flush();
}

void Operation::dump() {
  print(tarn::errs());
  tarn::errs().flush();
}

void Value::print(tarn::raw_ostream &os) const {
  if (Operation *op = getDefiningOp()) {
    op->print(os);
    return;
  }
  auto arg = tarn::cast<BlockArgument>(*this);
  os << "<block argument> of type '";
  getType().print(os);
  os << "' at index: " << arg.getArgNumber() << '\n';
}

void Value::dump() const {
  print(tarn::errs());
  tarn::errs().flush();
}
