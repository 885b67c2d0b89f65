// The printed forms of builtin types, attributes and locations, and the
// dispatch of dialect types and attributes to their dialect's hooks.
#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinDialect.h"
#include "vexo/IR/BuiltinTypes.h"
#include "vexo/IR/Dialect.h"
#include "vexo/IR/DialectImplementation.h"
#include "vexo/IR/IntegerSpelling.h"
#include "vexo/IR/Location.h"
#include "vexo/IR/OpImplementation.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <cctype>
#include <cstring>

using namespace vexo;

namespace {

void printEscapedString(tarn::raw_ostream &os, tarn::StringRef text) {
  static const char hexDigits[] = "0123456789ABCDEF";
  os << '"';
  for (unsigned char c : text) {
    switch (c) {
    case '"':
      os << "\\\"";
      continue;
    case '\\':
      os << "\\\\";
      continue;
    case '\n':
      os << "\\n";
      continue;
    case '\t':
      os << "\\t";
      continue;
    default:
      break;
    }
    if (c >= 0x20 && c < 0x7F) {
      os << char(c);
      continue;
    }
    os << '\\' << hexDigits[c >> 4] << hexDigits[c & 0xF];
  }
  os << '"';
}

void printAPInt(tarn::raw_ostream &os, const tarn::APInt &value, bool isSigned) { value.print(os, isSigned); }

// How integer elements of `type` print: unsigned types unsigned, the rest
// signed; i1 as true/false.
void printIntElement(tarn::raw_ostream &os, const tarn::APInt &value, Type elementType) {
  if (elementType.isSignlessInteger(1)) {
    os << (value.isZero() ? "false" : "true");
    return;
  }
  printAPInt(os, value, !elementType.isUnsignedInteger());
}

// An integer attribute: `true`/`false` for a signless i1 (a BoolAttr, which
// never shows its type), else the value, signed unless its type is unsigned,
// and with `withType` ` : T`. The type is cast once for all three questions.
void printIntegerAttr(AsmPrinter &printer, IntegerAttr integer, bool withType) {
  tarn::raw_ostream &os = printer.getStream();
  Type type = integer.getType();
  auto intType = tarn::dyn_cast<IntegerType>(type);
  auto signedness = intType ? intType.getSignedness() : IntegerType::Signless;
  if (intType && signedness == IntegerType::Signless && intType.getWidth() == 1) {
    os << (integer.getValue().isZero() ? "false" : "true");
    return;
  }
  tarn::APInt value = integer.getValue();
  bool isSigned = signedness != IntegerType::Unsigned;
  if (intType && value.isSingleWord()) {
    // `7 : i32`, nearly every integer attribute printed, composed in one
    // buffer and written at once: the same text as the general path below.
    char text[tarn::kMaxDecimalSize + 3 + kMaxIntegerTypeSpelling];
    size_t size = writeOneWordDecimal(text, value, isSigned);
    if (withType) {
      std::memcpy(text + size, " : ", 3);
      size += 3 + writeIntegerTypeSpelling(text + size + 3, intType);
    }
    os.write(text, size);
    return;
  }
  printAPInt(os, value, isSigned);
  if (!withType)
    return;
  os << " : ";
  printer.printType(type);
}

void printDimensions(tarn::raw_ostream &os, tarn::ArrayRef<int64_t> shape, tarn::ArrayRef<bool> scalable = {}) {
  for (size_t i = 0; i < shape.size(); ++i) {
    bool isScalable = i < scalable.size() && scalable[i];
    if (isScalable)
      os << '[';
    if (ShapedType::isDynamic(shape[i]))
      os << '?';
    else
      os << shape[i];
    if (isScalable)
      os << ']';
    os << 'x';
  }
}

} // namespace

bool vexo::isBareIdentifier(tarn::StringRef name) {
  if (name.empty())
    return false;
  char first = name.front();
  if (!(std::isalpha((unsigned char)first) || first == '_'))
    return false;
  for (char c : name.drop_front())
    if (!(std::isalnum((unsigned char)c) || c == '_' || c == '$' || c == '.'))
      return false;
  return true;
}

//===----------------------------------------------------------------------===//
// AsmPrinter
//===----------------------------------------------------------------------===//

AsmPrinter::AsmPrinter(tarn::raw_ostream &os)
    : state(nullptr), ownedState(std::make_unique<detail::AsmPrinterState>(os)) {
  state = ownedState.get();
}
AsmPrinter::~AsmPrinter() = default;
DialectAsmPrinter::~DialectAsmPrinter() = default;

tarn::LogicalResult AsmPrinter::printAlias(Attribute) { return tarn::failure(); }
tarn::LogicalResult AsmPrinter::printAlias(Type) { return tarn::failure(); }

tarn::LogicalResult AsmPrinter::pushCyclicPrinting(const void *opaquePointer) {
  for (const void *active : state->cyclicStack)
    if (active == opaquePointer)
      return tarn::failure();
  state->cyclicStack.push_back(opaquePointer);
  return tarn::success();
}
void AsmPrinter::popCyclicPrinting() { state->cyclicStack.pop_back(); }

void AsmPrinter::printNewline() {
  tarn::raw_ostream &os = getStream();
  os << '\n';
  os.indent(state->indent);
}
void AsmPrinter::increaseIndent() { state->indent += 2; }
void AsmPrinter::decreaseIndent() { state->indent = state->indent >= 2 ? state->indent - 2 : 0; }

void AsmPrinter::printString(tarn::StringRef text) { printEscapedString(getStream(), text); }

void AsmPrinter::printKeywordOrString(tarn::StringRef keyword) {
  if (isBareIdentifier(keyword))
    getStream() << keyword;
  else
    printString(keyword);
}

void AsmPrinter::printSymbolName(tarn::StringRef symbolRef) {
  getStream() << '@';
  printKeywordOrString(symbolRef);
}

void AsmPrinter::printFloat(const tarn::APFloat &value) {
  tarn::raw_ostream &os = getStream();
  if (value.isNaN() || value.isInfinity()) {
    tarn::APInt bits = value.bitcastToAPInt();
    std::string hex = bits.toString(16, /*isSigned=*/false);
    for (char &c : hex)
      c = char(std::toupper((unsigned char)c));
    size_t digits = (bits.getBitWidth() + 3) / 4;
    os << "0x";
    for (size_t i = hex.size(); i < digits; ++i)
      os << '0';
    os << hex;
    return;
  }
  os << value.toString();
}

namespace {
// Writes `type` by `print` (which prints into the state it is given),
// keeping the text: outside the body of a cyclic type (where a type may
// print shorter) it is kept for the rest of the print, and for the prints
// that share the state's table, and written again from there. The types
// that ops name are few and printed again and again. A type nested in one
// whose text is being kept is written from the table when its text is
// there, else printed into the outer text and not kept itself.
template <typename PrintFn> void printKeptTypeText(AsmPrinter &printer, Type type, PrintFn print) {
  detail::AsmPrinterState &state = printer.getState();
  if (!state.cyclicStack.empty()) {
    print(state);
    return;
  }
  auto known = state.typeTexts->find(type.getAsOpaquePointer());
  if (known != state.typeTexts->end()) {
    state.os << known->second;
    return;
  }
  if (state.insideKeptText) {
    print(state);
    return;
  }
  // Printed into a string by a state like this one, which reads the texts
  // kept in the same table.
  std::string text;
  tarn::raw_string_ostream textOs(text);
  detail::AsmPrinterState textState(textOs, state.typeTexts);
  textState.indent = state.indent;
  textState.insideKeptText = true;
  print(textState);
  textOs.flush();
  state.os << text;
  // A type printed over several lines would print at another indentation
  // elsewhere.
  if (text.find('\n') == std::string::npos)
    state.typeTexts->try_emplace(type.getAsOpaquePointer(), std::move(text));
}

// A type of `dialect`: `!`, the namespace, then what the dialect's hook
// prints.
void printDialectType(AsmPrinter &printer, Type type, Dialect &dialect) {
  printKeptTypeText(printer, type, [&](detail::AsmPrinterState &target) {
    target.os << '!' << dialect.getNamespace() << '.';
    DialectAsmPrinter hookPrinter(target);
    dialect.printType(type, hookPrinter);
  });
}
} // namespace

void AsmPrinter::printType(Type type) {
  tarn::raw_ostream &os = getStream();
  if (!type) {
    os << "<<NULL TYPE>>";
    return;
  }
  if (auto integer = tarn::dyn_cast<IntegerType>(type)) {
    char spelling[kMaxIntegerTypeSpelling];
    os.write(spelling, writeIntegerTypeSpelling(spelling, integer));
    return;
  }
  // Another dialect's type goes to its hook at once, without the tests of
  // every builtin type below.
  Dialect &dialect = type.getDialect();
  if (dialect.getTypeID() != TypeID::get<BuiltinDialect>()) {
    printDialectType(*this, type, dialect);
    return;
  }
  // A vector, the builtin type printed most after the integers, is tested
  // before the float kinds; its text names the same few types again and
  // again, like a dialect type's.
  if (auto vector = tarn::dyn_cast<VectorType>(type)) {
    printKeptTypeText(*this, type, [&](detail::AsmPrinterState &target) {
      target.os << "vector<";
      printDimensions(target.os, vector.getShape(), vector.getScalableDims());
      AsmPrinter(target).printType(vector.getElementType());
      target.os << '>';
    });
    return;
  }
  if (tarn::isa<IndexType>(type)) {
    os << "index";
    return;
  }
  if (tarn::isa<FloatType>(type)) {
    os << type.getAbstractType().getName().drop_front(tarn::StringRef("builtin.").size());
    return;
  }
  if (tarn::isa<NoneType>(type)) {
    os << "none";
    return;
  }
  if (tarn::isa<TokenType>(type)) {
    os << "token";
    return;
  }
  if (auto tensor = tarn::dyn_cast<RankedTensorType>(type)) {
    os << "tensor<";
    printDimensions(os, tensor.getShape());
    printType(tensor.getElementType());
    if (Attribute encoding = tensor.getEncoding()) {
      os << ", ";
      printAttribute(encoding);
    }
    os << '>';
    return;
  }
  if (auto tensor = tarn::dyn_cast<UnrankedTensorType>(type)) {
    os << "tensor<*x";
    printType(tensor.getElementType());
    os << '>';
    return;
  }
  auto printFunctionLike = [&](tarn::ArrayRef<Type> inputs, tarn::ArrayRef<Type> results) {
    os << '(';
    for (size_t i = 0; i < inputs.size(); ++i) {
      if (i)
        os << ", ";
      printType(inputs[i]);
    }
    os << ") -> ";
    if (results.size() == 1 && !tarn::isa<FunctionType>(results.front())) {
      printType(results.front());
      return;
    }
    os << '(';
    for (size_t i = 0; i < results.size(); ++i) {
      if (i)
        os << ", ";
      printType(results[i]);
    }
    os << ')';
  };
  if (auto function = tarn::dyn_cast<FunctionType>(type)) {
    printFunctionLike(function.getInputs(), function.getResults());
    return;
  }
  if (auto graph = tarn::dyn_cast<GraphType>(type)) {
    os << "graph<";
    printFunctionLike(graph.getInputs(), graph.getResults());
    os << '>';
    return;
  }
  printDialectType(*this, type, dialect);
}

namespace {
// Prints the elements of a dense attribute nested by its shape.
class DenseElementsPrinter {
public:
  DenseElementsPrinter(AsmPrinter &printer, DenseElementsAttr attr) : printer(printer), attr(attr) {}

  // A splat as its one element, an empty attribute as nothing, else the
  // nested lists.
  void print() {
    ShapedType type = attr.getType();
    int64_t count = type.getNumElements();
    if (count == 0)
      return;
    if (attr.isSplat()) {
      printElement(0);
      return;
    }
    printNested();
  }

  // Always the nested lists (`[]` when empty), even for a splat: the lists
  // of a sparse attribute carry their length, which a splat would lose.
  void printNested() {
    tarn::ArrayRef<int64_t> shape = attr.getType().getShape();
    if (shape.empty()) {
      printElement(0);
      return;
    }
    int64_t index = 0;
    printLevel(shape, 0, index);
  }

private:
  void printLevel(tarn::ArrayRef<int64_t> shape, size_t dim, int64_t &index) {
    tarn::raw_ostream &os = printer.getStream();
    os << '[';
    for (int64_t i = 0; i < shape[dim]; ++i) {
      if (i)
        os << ", ";
      if (dim + 1 == shape.size())
        printElement(index++);
      else
        printLevel(shape, dim + 1, index);
    }
    os << ']';
  }

  void printElement(int64_t index) {
    Type elementType = attr.getElementType();
    if (attr.isStringElements()) {
      printer.printString(attr.getElementString(index));
      return;
    }
    if (tarn::isa<FloatType>(elementType)) {
      printer.printFloat(attr.getElementAPFloat(index));
      return;
    }
    printIntElement(printer.getStream(), attr.getElementAPInt(index), elementType);
  }

  AsmPrinter &printer;
  DenseElementsAttr attr;
};

template <typename T> void printDenseArrayElements(AsmPrinter &printer, DenseArrayAttr attr) {
  tarn::ArrayRef<char> raw = attr.getRawData();
  const T *values = reinterpret_cast<const T *>(raw.data());
  tarn::raw_ostream &os = printer.getStream();
  for (int64_t i = 0; i < attr.getSize(); ++i) {
    os << (i ? ", " : "");
    if constexpr (std::is_same_v<T, bool>)
      os << (values[i] ? "true" : "false");
    else if constexpr (std::is_floating_point_v<T>)
      printer.printFloat(tarn::APFloat(values[i]));
    else
      os << (long long)values[i];
  }
}
} // namespace

void AsmPrinter::printAttributeWithoutType(Attribute attr) {
  tarn::raw_ostream &os = getStream();
  if (!attr) {
    os << "<<NULL ATTRIBUTE>>";
    return;
  }
  if (auto integer = tarn::dyn_cast<IntegerAttr>(attr)) {
    printIntegerAttr(*this, integer, /*withType=*/false);
    return;
  }
  if (auto floatAttr = tarn::dyn_cast<FloatAttr>(attr)) {
    printFloat(floatAttr.getValue());
    return;
  }
  if (auto string = tarn::dyn_cast<StringAttr>(attr)) {
    printString(string.getValue());
    return;
  }
  if (auto dense = tarn::dyn_cast<DenseElementsAttr>(attr)) {
    os << "dense<";
    DenseElementsPrinter(*this, dense).print();
    os << '>';
    return;
  }
  if (auto sparse = tarn::dyn_cast<SparseElementsAttr>(attr)) {
    os << "sparse<";
    DenseElementsPrinter(*this, sparse.getIndices()).printNested();
    os << ", ";
    DenseElementsPrinter(*this, sparse.getValues()).printNested();
    os << '>';
    return;
  }
  printAttribute(attr);
}

void AsmPrinter::printAttribute(Attribute attr) {
  tarn::raw_ostream &os = getStream();
  if (!attr) {
    os << "<<NULL ATTRIBUTE>>";
    return;
  }
  if (auto integer = tarn::dyn_cast<IntegerAttr>(attr)) {
    printIntegerAttr(*this, integer, /*withType=*/true);
    return;
  }
  if (auto floatAttr = tarn::dyn_cast<FloatAttr>(attr)) {
    printAttributeWithoutType(attr);
    os << " : ";
    printType(floatAttr.getType());
    return;
  }
  if (auto string = tarn::dyn_cast<StringAttr>(attr)) {
    printString(string.getValue());
    if (!tarn::isa<NoneType>(string.getType())) {
      os << " : ";
      printType(string.getType());
    }
    return;
  }
  if (auto array = tarn::dyn_cast<ArrayAttr>(attr)) {
    os << '[';
    for (size_t i = 0; i < array.size(); ++i) {
      if (i)
        os << ", ";
      printAttribute(array[i]);
    }
    os << ']';
    return;
  }
  if (auto dictionary = tarn::dyn_cast<DictionaryAttr>(attr)) {
    os << '{';
    bool first = true;
    for (const NamedAttribute &entry : dictionary) {
      if (!first)
        os << ", ";
      first = false;
      printKeywordOrString(entry.getName().getValue());
      if (tarn::isa<UnitAttr>(entry.getValue()))
        continue;
      os << " = ";
      printAttribute(entry.getValue());
    }
    os << '}';
    return;
  }
  if (tarn::isa<UnitAttr>(attr)) {
    os << "unit";
    return;
  }
  if (auto symbol = tarn::dyn_cast<SymbolRefAttr>(attr)) {
    printSymbolName(symbol.getRootReference().getValue());
    for (FlatSymbolRefAttr nested : symbol.getNestedReferences()) {
      os << "::";
      printSymbolName(nested.getValue());
    }
    return;
  }
  if (auto typeAttr = tarn::dyn_cast<TypeAttr>(attr)) {
    printType(typeAttr.getValue());
    return;
  }
  if (auto dense = tarn::dyn_cast<DenseElementsAttr>(attr)) {
    printAttributeWithoutType(attr);
    os << " : ";
    printType(dense.getType());
    return;
  }
  if (auto sparse = tarn::dyn_cast<SparseElementsAttr>(attr)) {
    printAttributeWithoutType(attr);
    os << " : ";
    printType(sparse.getType());
    return;
  }
  if (auto array = tarn::dyn_cast<DenseArrayAttr>(attr)) {
    os << "array<";
    Type elementType = array.getElementType();
    printType(elementType);
    if (array.getSize())
      os << ": ";
    if (elementType.isInteger(1))
      printDenseArrayElements<bool>(*this, array);
    else if (elementType.isInteger(8))
      printDenseArrayElements<int8_t>(*this, array);
    else if (elementType.isInteger(16))
      printDenseArrayElements<int16_t>(*this, array);
    else if (elementType.isInteger(32))
      printDenseArrayElements<int32_t>(*this, array);
    else if (elementType.isInteger(64))
      printDenseArrayElements<int64_t>(*this, array);
    else if (elementType.isF32())
      printDenseArrayElements<float>(*this, array);
    else
      printDenseArrayElements<double>(*this, array);
    os << '>';
    return;
  }
  if (tarn::isa<LocationAttr>(attr)) {
    printLocation(Location(LocationAttr(attr.getImpl())));
    return;
  }
  Dialect &dialect = attr.getDialect();
  os << '#' << dialect.getNamespace() << '.';
  DialectAsmPrinter hookPrinter(*state);
  dialect.printAttribute(attr, hookPrinter);
}

namespace {
void printLocationBody(AsmPrinter &printer, Location loc) {
  tarn::raw_ostream &os = printer.getStream();
  if (auto file = tarn::dyn_cast<FileLineColLoc>(loc)) {
    printer.printString(file.getFilename().getValue());
    os << ':' << file.getLine() << ':' << file.getColumn();
    return;
  }
  if (auto fused = tarn::dyn_cast<FusedLoc>(loc)) {
    os << "fused";
    if (Attribute metadata = fused.getMetadata()) {
      os << '<';
      printer.printAttribute(metadata);
      os << '>';
    }
    os << '[';
    bool first = true;
    for (Location nested : fused.getLocations()) {
      if (!first)
        os << ", ";
      first = false;
      printLocationBody(printer, nested);
    }
    os << ']';
    return;
  }
  os << "unknown";
}
} // namespace

void AsmPrinter::printLocation(Location loc) {
  tarn::raw_ostream &os = getStream();
  os << "loc(";
  printLocationBody(*this, loc);
  os << ')';
}

//===----------------------------------------------------------------------===//
// Entry points on the handles
//===----------------------------------------------------------------------===//

// Each prints through a printer whose state lives on the stack: a type or
// attribute streamed into a name or a message costs no allocation.

void Type::print(tarn::raw_ostream &os) const {
  detail::AsmPrinterState state(os);
  AsmPrinter printer(state);
  printer.printType(*this);
}

tarn::raw_ostream &vexo::operator<<(tarn::raw_ostream &os, Type type) {
  type.print(os);
  return os;
}

void Attribute::print(tarn::raw_ostream &os) const {
  detail::AsmPrinterState state(os);
  AsmPrinter printer(state);
  printer.printAttribute(*this);
}

void Attribute::printStripped(tarn::raw_ostream &os) const {
  detail::AsmPrinterState state(os);
  AsmPrinter printer(state);
  printer.printAttributeWithoutType(*this);
}

tarn::raw_ostream &vexo::operator<<(tarn::raw_ostream &os, Attribute attr) {
  attr.print(os);
  return os;
}

void Location::print(tarn::raw_ostream &os) const {
  detail::AsmPrinterState state(os);
  AsmPrinter printer(state);
  printer.printLocation(*this);
}
