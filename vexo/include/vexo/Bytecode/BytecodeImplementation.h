// The reader and writer that operations and dialects see when their data
// goes through bytecode: operations write and read their properties with
// them, and a dialect may encode its own attributes and types with them.
//
// Every read checks what remains of the file and fails with a diagnostic
// (through `emitError`) instead of trusting a count, a length or an index.
// Writing a null attribute where one is required is refused: the write
// reports an error and the whole bytecode write fails, so no file is ever
// written with a hole in it.
#ifndef VEXO_BYTECODE_BYTECODEIMPLEMENTATION_H
#define VEXO_BYTECODE_BYTECODEIMPLEMENTATION_H

#include "vexo/IR/Attributes.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/DialectInterface.h"
#include "vexo/IR/TypeID.h"
#include "vexo/IR/Types.h"

#include "tarn/APFloat.h"
#include "tarn/APInt.h"
#include "tarn/ArrayRef.h"
#include "tarn/LogicalResult.h"
#include "tarn/STLExtras.h"
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/Twine.h"
#include "tarn/TypeName.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace vexo {
class StringAttr;
class VEXOContext;

namespace detail {
// The name used in "expected <name>, but got: ..." for an attribute or type
// class: its qualified C++ name without a leading "::" ("vexo::BoolAttr").
// Dense arrays spell their element with the fixed-width name, because
// compilers differ in how they spell template arguments.
template <typename T> class DenseArrayAttrImpl;
template <typename T> struct BytecodeClassName {
  static tarn::StringRef get() { return tarn::getTypeName<T>(); }
};
template <typename E> struct BytecodeClassName<DenseArrayAttrImpl<E>> {
  static tarn::StringRef get() {
    if constexpr (std::is_same_v<E, bool>)
      return "vexo::detail::DenseArrayAttrImpl<bool>";
    else if constexpr (std::is_same_v<E, int8_t>)
      return "vexo::detail::DenseArrayAttrImpl<int8_t>";
    else if constexpr (std::is_same_v<E, int16_t>)
      return "vexo::detail::DenseArrayAttrImpl<int16_t>";
    else if constexpr (std::is_same_v<E, int32_t>)
      return "vexo::detail::DenseArrayAttrImpl<int32_t>";
    else if constexpr (std::is_same_v<E, int64_t>)
      return "vexo::detail::DenseArrayAttrImpl<int64_t>";
    else if constexpr (std::is_same_v<E, float>)
      return "vexo::detail::DenseArrayAttrImpl<float>";
    else
      return "vexo::detail::DenseArrayAttrImpl<double>";
  }
};
template <typename T> tarn::StringRef getBytecodeClassName() { return BytecodeClassName<T>::get(); }
} // namespace detail

//===----------------------------------------------------------------------===//
// DialectBytecodeReader
//===----------------------------------------------------------------------===//

class DialectBytecodeReader {
public:
  virtual ~DialectBytecodeReader();

  // An error at the location of the data being read (the bytecode file).
  virtual InFlightDiagnostic emitError(const tarn::Twine &message = {}) const = 0;
  // The version of the file being read.
  virtual int64_t getBytecodeVersion() const = 0;
  virtual VEXOContext *getContext() const = 0;

  // Primitives. Each fails with a diagnostic when the data is missing or
  // malformed.
  virtual tarn::LogicalResult readAttribute(Attribute &result) = 0;
  // An attribute written by `writeOptionalAttribute`: null when absent.
  virtual tarn::LogicalResult readOptionalAttribute(Attribute &result) = 0;
  virtual tarn::LogicalResult readType(Type &result) = 0;
  virtual tarn::LogicalResult readVarInt(uint64_t &result) = 0;
  virtual tarn::LogicalResult readSignedVarInt(int64_t &result) = 0;
  // A string written by `writeOwnedString`; it lives as long as the reader's
  // buffer.
  virtual tarn::LogicalResult readString(tarn::StringRef &result) = 0;
  // Bytes written by `writeOwnedBlob`; they live as long as the buffer.
  virtual tarn::LogicalResult readBlob(tarn::ArrayRef<char> &result) = 0;
  // A string written by `writeOwnedString`, as a string attribute of the
  // context (the file reader makes each one once).
  virtual tarn::LogicalResult readStringAttr(StringAttr &result);

  // An attribute of class T. A wrong class fails with "expected <T>, but
  // got: <attr>" and leaves `result` null.
  template <typename T> tarn::LogicalResult readAttribute(T &result) {
    Attribute base;
    if (tarn::failed(readAttribute(base)))
      return tarn::failure();
    return castAttribute(base, result);
  }
  // The same for an attribute that may be absent (then `result` is null).
  template <typename T> tarn::LogicalResult readOptionalAttribute(T &result) {
    Attribute base;
    if (tarn::failed(readOptionalAttribute(base)))
      return tarn::failure();
    if (!base) {
      result = T();
      return tarn::success();
    }
    return castAttribute(base, result);
  }
  template <typename T> tarn::LogicalResult readType(T &result) {
    Type base;
    if (tarn::failed(readType(base)))
      return tarn::failure();
    if constexpr (std::is_same_v<T, Type>) {
      result = base;
      return tarn::success();
    } else {
      result = tarn::dyn_cast<T>(base);
      if (result)
        return tarn::success();
      return emitError() << "expected " << detail::getBytecodeClassName<T>() << ", but got: " << base;
    }
  }

  tarn::LogicalResult readBool(bool &result) {
    uint64_t value;
    if (tarn::failed(readVarInt(value)))
      return tarn::failure();
    if (value > 1)
      return emitError() << "expected a boolean (0 or 1), but got " << value;
    result = value == 1;
    return tarn::success();
  }

  // A varint whose lowest bit is a flag, as written by `writeVarIntWithFlag`.
  tarn::LogicalResult readVarIntWithFlag(uint64_t &result, bool &flag) {
    if (tarn::failed(readVarInt(result)))
      return tarn::failure();
    flag = result & 1;
    result >>= 1;
    return tarn::success();
  }

  // A list: its size, then each element through `readElement`.
  template <typename T, typename ReadFn>
  tarn::LogicalResult readList(tarn::SmallVectorImpl<T> &result, ReadFn &&readElement) {
    uint64_t size;
    if (tarn::failed(readVarInt(size)))
      return tarn::failure();
    // Each element takes at least one byte, so no more than this many fit.
    if (size > remainingBytes())
      return emitError() << "list of " << size << " elements is longer than the data that remains";
    result.reserve(result.size() + size_t(size));
    for (uint64_t i = 0; i < size; ++i) {
      T element;
      if (tarn::failed(readElement(element)))
        return tarn::failure();
      result.push_back(element);
    }
    return tarn::success();
  }
  template <typename T> tarn::LogicalResult readAttributes(tarn::SmallVectorImpl<T> &result) {
    return readList(result, [this](T &attr) { return readAttribute(attr); });
  }
  template <typename T> tarn::LogicalResult readTypes(tarn::SmallVectorImpl<T> &result) {
    return readList(result, [this](T &type) { return readType(type); });
  }

  // An integer of `bitWidth` bits, as written by `writeAPIntWithKnownWidth`.
  tarn::FailureOr<tarn::APInt> readAPIntWithKnownWidth(unsigned bitWidth);
  // A float of `semantics`, as written by `writeAPFloatWithKnownSemantics`.
  tarn::FailureOr<tarn::APFloat> readAPFloatWithKnownSemantics(const tarn::fltSemantics &semantics);

  // Exactly `values.size()` integers, as written by `writeSparseArray`.
  // A stored size that differs, or a value out of the range of T, fails.
  template <typename T> tarn::LogicalResult readSparseArray(tarn::MutableArrayRef<T> values) {
    static_assert(std::is_integral_v<T>, "sparse arrays hold integers");
    uint64_t header;
    if (tarn::failed(readVarInt(header)))
      return tarn::failure();
    uint64_t size = header >> 1;
    bool isSparse = header & 1;
    if (size != values.size())
      return emitError() << "sparse array of " << size << " elements where " << values.size()
                         << " were expected";
    if (!isSparse) {
      for (T &value : values)
        if (tarn::failed(readSparseArrayValue(value)))
          return tarn::failure();
      return tarn::success();
    }
    uint64_t numNonZero;
    if (tarn::failed(readVarInt(numNonZero)))
      return tarn::failure();
    if (numNonZero > size)
      return emitError() << "sparse array names " << numNonZero << " entries but holds only " << size;
    std::fill(values.begin(), values.end(), T(0));
    uint64_t index = 0;
    for (uint64_t i = 0; i < numNonZero; ++i) {
      uint64_t delta;
      if (tarn::failed(readVarInt(delta)))
        return tarn::failure();
      // Indices strictly increase: each is the previous one plus 1 + delta.
      if (delta >= size || (index += (i == 0 ? delta : delta + 1)) >= size)
        return emitError() << "sparse array index out of range";
      if (tarn::failed(readSparseArrayValue(values[size_t(index)])))
        return tarn::failure();
    }
    return tarn::success();
  }

protected:
  // How many bytes remain to be read (bounds list sizes).
  virtual uint64_t remainingBytes() const = 0;

private:
  template <typename T> tarn::LogicalResult castAttribute(Attribute base, T &result) {
    if constexpr (std::is_same_v<T, Attribute>) {
      result = base;
      return tarn::success();
    } else {
      result = tarn::dyn_cast<T>(base);
      if (result)
        return tarn::success();
      result = T();
      return emitError() << "expected " << detail::getBytecodeClassName<T>() << ", but got: " << base;
    }
  }
  template <typename T> tarn::LogicalResult readSparseArrayValue(T &result) {
    int64_t value;
    if (tarn::failed(readSignedVarInt(value)))
      return tarn::failure();
    if constexpr (std::is_signed_v<T>) {
      if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max()))
        return emitError() << "sparse array value " << value << " out of range";
    } else {
      if (value < 0 || uint64_t(value) > uint64_t(std::numeric_limits<T>::max()))
        return emitError() << "sparse array value " << value << " out of range";
    }
    result = T(value);
    return tarn::success();
  }
};

//===----------------------------------------------------------------------===//
// DialectBytecodeWriter
//===----------------------------------------------------------------------===//

class DialectBytecodeWriter {
public:
  virtual ~DialectBytecodeWriter();

  // The version being written: the form of some data depends on it (operand
  // segment sizes are a dense array attribute up to 5, a sparse array from 6).
  virtual int64_t getBytecodeVersion() const = 0;

  // A required attribute. A null handle is refused: an error is reported and
  // the whole write fails.
  virtual void writeAttribute(Attribute attr) = 0;
  // An attribute that may be null; its presence is recorded.
  virtual void writeOptionalAttribute(Attribute attr) = 0;
  // A required type; null is refused as for attributes.
  virtual void writeType(Type type) = 0;
  virtual void writeVarInt(uint64_t value) = 0;
  virtual void writeSignedVarInt(int64_t value) = 0;
  // A string stored in the file's string table (written once however often
  // it occurs).
  virtual void writeOwnedString(tarn::StringRef text) = 0;
  virtual void writeOwnedBlob(tarn::ArrayRef<char> bytes) = 0;

  void writeOwnedBool(bool value) { writeVarInt(value ? 1 : 0); }
  void writeVarIntWithFlag(uint64_t value, bool flag) { writeVarInt((value << 1) | (flag ? 1 : 0)); }

  template <typename T, typename WriteFn> void writeList(tarn::ArrayRef<T> elements, WriteFn &&writeElement) {
    writeVarInt(elements.size());
    for (const T &element : elements)
      writeElement(element);
  }
  template <typename T> void writeAttributes(tarn::ArrayRef<T> attrs) {
    writeList(attrs, [this](T attr) { writeAttribute(attr); });
  }
  template <typename T> void writeTypes(tarn::ArrayRef<T> types) {
    writeList(types, [this](T type) { writeType(type); });
  }

  // The words of `value`, without its width (the reader knows it).
  void writeAPIntWithKnownWidth(const tarn::APInt &value);
  void writeAPFloatWithKnownSemantics(const tarn::APFloat &value);

  // Integers stored as a dense list, or, when at least half of them are
  // zero, as (position, value) pairs of the others.
  template <typename T> void writeSparseArray(tarn::ArrayRef<T> values) {
    static_assert(std::is_integral_v<T>, "sparse arrays hold integers");
    size_t numNonZero = 0;
    for (T value : values)
      numNonZero += value != T(0);
    bool isSparse = numNonZero * 2 <= values.size() && !values.empty();
    writeVarIntWithFlag(values.size(), isSparse);
    if (!isSparse) {
      for (T value : values)
        writeSignedVarInt(int64_t(value));
      return;
    }
    writeVarInt(numNonZero);
    uint64_t previous = 0;
    bool first = true;
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i] == T(0))
        continue;
      writeVarInt(first ? i : i - previous - 1);
      writeSignedVarInt(int64_t(values[i]));
      previous = i;
      first = false;
    }
  }
};

//===----------------------------------------------------------------------===//
// Conversions of 32-bit integer arrays held in properties
//===----------------------------------------------------------------------===//

// Fills `storage` from a dense i32 array attribute of exactly
// `storage.size()` elements. Any other attribute fails, with a diagnostic
// when `emitError` is given.
tarn::LogicalResult convertFromAttribute(tarn::MutableArrayRef<int32_t> storage, Attribute attr,
                                         tarn::function_ref<InFlightDiagnostic()> emitError);
// The dense i32 array attribute of `storage`.
Attribute convertToAttribute(VEXOContext *context, tarn::ArrayRef<int32_t> storage);

//===----------------------------------------------------------------------===//
// BytecodeDialectInterface
//===----------------------------------------------------------------------===//

// A dialect's own binary encoding of its attributes and types. Without it
// (or when `writeAttribute`/`writeType` answer failure) they are stored as
// their text and parsed back.
class BytecodeDialectInterface : public detail::DialectInterfaceBase<BytecodeDialectInterface> {
public:
  explicit BytecodeDialectInterface(Dialect *initDialect) : Base(initDialect) {}
  ~BytecodeDialectInterface() override;

  // Reads what `writeAttribute` wrote; null (after a diagnostic) on failure.
  virtual Attribute readAttribute(DialectBytecodeReader &reader) const;
  virtual Type readType(DialectBytecodeReader &reader) const;
  // Writes `attr`, or answers failure to have it stored as text.
  virtual tarn::LogicalResult writeAttribute(Attribute attr, DialectBytecodeWriter &writer) const;
  virtual tarn::LogicalResult writeType(Type type, DialectBytecodeWriter &writer) const;
};

} // namespace vexo

#endif
