// The printing side of the assembly interfaces. AsmPrinter writes types and
// attributes in their printed forms; dialect hooks receive a
// DialectAsmPrinter, and operation printers an OpAsmPrinter (declared with
// the text printer), both AsmPrinters.
//
// Printed forms: a null type `<<NULL TYPE>>`, a null attribute
// `<<NULL ATTRIBUTE>>`; floats as the shortest decimal that reads back
// exactly (with a '.' or an exponent), NaN and infinities as the bit pattern
// in hexadecimal (`0x7FC00000`); strings quoted with the escapes \" \\ \n \t
// and \XX; symbol names `@name`, quoted (`@"x y"`) when not an identifier.
// No aliases are printed.
#ifndef VEXO_IR_OPIMPLEMENTATION_H
#define VEXO_IR_OPIMPLEMENTATION_H

#include "vexo/IR/BuiltinAttributes.h"
#include "vexo/IR/BuiltinTypes.h"

#include "tarn/APFloat.h"
#include "tarn/DenseMap.h"
#include "tarn/LogicalResult.h"
#include "tarn/SmallVector.h"
#include "tarn/raw_ostream.h"

#include <string>
#include <type_traits>

namespace vexo {
class Value;

namespace detail {
// What a chain of printers shares: the stream, the indentation, the types
// being printed (for cyclic types) and the text of each dialect type and
// vector printed so far outside them, which a print writes again at every
// op that names the type (a pointer to a struct at every access of it).
// The texts are the state's own, or those that earlier prints left in
// `sharedTexts` (see PrintedTypeTexts).
struct AsmPrinterState {
  using TypeTexts = tarn::DenseMap<const void *, std::string>;
  explicit AsmPrinterState(tarn::raw_ostream &initOs, TypeTexts *sharedTexts = nullptr)
      : os(initOs), typeTexts(sharedTexts ? sharedTexts : &ownTypeTexts) {}
  AsmPrinterState(const AsmPrinterState &) = delete;
  AsmPrinterState &operator=(const AsmPrinterState &) = delete;
  tarn::raw_ostream &os;
  unsigned indent = 0;
  tarn::SmallVector<const void *, 4> cyclicStack;
  TypeTexts ownTypeTexts;
  TypeTexts *typeTexts;
  // Set while the text of a type is printed to be kept: the types nested in
  // it print into that text, and only texts kept before are taken from the
  // table (keeping each nested text too would keep a type nested D deep D
  // times over).
  bool insideKeptText = false;
};
} // namespace detail

class AsmPrinter {
public:
  // Undoes a cyclic print start when it dies.
  class CyclicPrintReset {
  public:
    explicit CyclicPrintReset(AsmPrinter *initPrinter) : printer(initPrinter) {}
    CyclicPrintReset(CyclicPrintReset &&other) noexcept : printer(other.printer) { other.printer = nullptr; }
    CyclicPrintReset(const CyclicPrintReset &) = delete;
    CyclicPrintReset &operator=(const CyclicPrintReset &) = delete;
    ~CyclicPrintReset() {
      if (printer)
        printer->popCyclicPrinting();
    }

  private:
    AsmPrinter *printer;
  };

  // A printer with its own state writing to `os`.
  explicit AsmPrinter(tarn::raw_ostream &os);
  // A printer sharing `state` with the printer that made it.
  explicit AsmPrinter(detail::AsmPrinterState &initState) : state(&initState) {}
  virtual ~AsmPrinter();
  AsmPrinter(const AsmPrinter &) = delete;
  AsmPrinter &operator=(const AsmPrinter &) = delete;

  virtual tarn::raw_ostream &getStream() const { return state->os; }
  detail::AsmPrinterState &getState() const { return *state; }

  virtual void printType(Type type);
  // The full form (`1 : i32`).
  virtual void printAttribute(Attribute attr);
  // The form without a trailing type: `7`, `true`, a type, a dialect body.
  virtual void printAttributeWithoutType(Attribute attr);
  virtual void printFloat(const tarn::APFloat &value);
  // Aliases are never printed: these always fail.
  virtual tarn::LogicalResult printAlias(Attribute attr);
  virtual tarn::LogicalResult printAlias(Type type);
  void printKeywordOrString(tarn::StringRef keyword);
  void printString(tarn::StringRef text);
  void printSymbolName(tarn::StringRef symbolRef);
  // Always writes the location, whatever the debug-info flag (the op
  // printer asks for it only with that flag): `loc("f.ir":3:5)`,
  // `loc(unknown)`, `loc(fused[...])` or `loc(fused<metadata>[...])`, the
  // fused locations bare inside the brackets.
  void printLocation(Location loc);

  // The alias (none), else the class's own `print(AsmPrinter&)`, else the
  // full form when that printed nothing.
  template <typename AttrOrType> void printStrippedAttrOrType(AttrOrType attrOrType) {
    if (tarn::succeeded(printAlias(attrOrType)))
      return;
    tarn::raw_ostream &os = getStream();
    uint64_t before = os.tell();
    attrOrType.print(*this);
    if (os.tell() != before)
      return;
    if constexpr (std::is_base_of_v<Type, AttrOrType>)
      printType(attrOrType);
    else
      printAttribute(attrOrType);
  }
  template <typename AttrOrType> void printStrippedAttrOrType(tarn::ArrayRef<AttrOrType> elements) {
    bool first = true;
    for (const AttrOrType &element : elements) {
      if (!first)
        getStream() << ", ";
      first = false;
      printStrippedAttrOrType(element);
    }
  }

  virtual void printNewline();
  virtual void increaseIndent();
  virtual void decreaseIndent();

  // Fails when `attrOrType` is already being printed further out.
  template <typename AttrOrTypeT> tarn::FailureOr<CyclicPrintReset> tryStartCyclicPrint(AttrOrTypeT attrOrType) {
    if (tarn::failed(pushCyclicPrinting(attrOrType.getAsOpaquePointer())))
      return tarn::failure();
    return CyclicPrintReset(this);
  }

protected:
  virtual tarn::LogicalResult pushCyclicPrinting(const void *opaquePointer);
  virtual void popCyclicPrinting();

private:
  detail::AsmPrinterState *state;
  std::unique_ptr<detail::AsmPrinterState> ownedState;
};

inline AsmPrinter &operator<<(AsmPrinter &p, Type type) {
  p.printType(type);
  return p;
}
inline AsmPrinter &operator<<(AsmPrinter &p, Attribute attr) {
  p.printAttribute(attr);
  return p;
}
inline AsmPrinter &operator<<(AsmPrinter &p, const tarn::APFloat &value) {
  p.printFloat(value);
  return p;
}
inline AsmPrinter &operator<<(AsmPrinter &p, float value) { return p << tarn::APFloat(value); }
inline AsmPrinter &operator<<(AsmPrinter &p, double value) { return p << tarn::APFloat(value); }
inline AsmPrinter &operator<<(AsmPrinter &p, bool) = delete;
// Handle subclasses print as their base.
template <typename T>
  requires(std::is_base_of_v<Type, T> && !std::is_same_v<T, Type>)
AsmPrinter &operator<<(AsmPrinter &p, const T &type) {
  return p << Type(type);
}
template <typename T>
  requires(std::is_base_of_v<Attribute, T> && !std::is_same_v<T, Attribute>)
AsmPrinter &operator<<(AsmPrinter &p, const T &attr) {
  return p << Attribute(attr);
}
// Text, characters and integers go straight to the stream.
template <typename T>
  requires((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_convertible_v<const T &, tarn::StringRef>)
AsmPrinter &operator<<(AsmPrinter &p, const T &value) {
  p.getStream() << value;
  return p;
}
template <typename T> AsmPrinter &operator<<(AsmPrinter &p, tarn::ArrayRef<T> elements) {
  bool first = true;
  for (const T &element : elements) {
    if (!first)
      p << ", ";
    first = false;
    p << element;
  }
  return p;
}

// Whether `name` prints bare as a keyword ([A-Za-z_][A-Za-z0-9_$.]*).
bool isBareIdentifier(tarn::StringRef name);

} // namespace vexo

#include "vexo/IR/OpAsmPrinter.h"

#endif
