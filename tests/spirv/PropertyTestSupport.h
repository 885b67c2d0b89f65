// Shared by the tests of operation properties and attribute reads: a
// property conversion of an operation class as a plain callable, and
// bytecode readers that hand out one given attribute or a sequence of them.
#ifndef TESTS_SPIRV_PROPERTYTESTSUPPORT_H
#define TESTS_SPIRV_PROPERTYTESTSUPPORT_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"

#include "tarn/STLExtras.h"

#include <functional>
#include <utility>
#include <vector>

namespace vexo::spirv::test {

// A conversion of an attribute into properties that reports through the
// given diagnostic.
using Conversion = std::function<tarn::LogicalResult(Attribute, tarn::function_ref<InFlightDiagnostic()>)>;

// `OpT::setPropertiesFromAttr` into fresh properties.
template <typename OpT> Conversion conversionOf() {
  return [](Attribute attr, tarn::function_ref<InFlightDiagnostic()> emitError) {
    typename OpT::Properties prop;
    return OpT::setPropertiesFromAttr(prop, attr, emitError);
  };
}

// `OpT::setPropertiesFromParsedAttr` (the generic form's dictionary) into
// fresh properties.
template <typename OpT> Conversion parsedConversionOf() {
  return [](Attribute attr, tarn::function_ref<InFlightDiagnostic()> emitError) {
    typename OpT::Properties prop;
    return OpT::setPropertiesFromParsedAttr(prop, attr, emitError);
  };
}

// A reader that hands out one attribute for every attribute read and fails
// every other read; its errors go to an unknown location.
class OneAttributeReader : public DialectBytecodeReader {
public:
  explicit OneAttributeReader(Attribute attr) : attr(attr) {}
  using DialectBytecodeReader::readAttribute;
  InFlightDiagnostic emitError(const tarn::Twine &message) const override {
    return vexo::emitError(UnknownLoc::get(getContext()), message);
  }
  int64_t getBytecodeVersion() const override { return 6; }
  VEXOContext *getContext() const override { return attr.getContext(); }
  tarn::LogicalResult readAttribute(Attribute &result) override {
    result = attr;
    return tarn::success();
  }
  tarn::LogicalResult readOptionalAttribute(Attribute &result) override { return readAttribute(result); }
  tarn::LogicalResult readType(Type &) override { return tarn::failure(); }
  tarn::LogicalResult readVarInt(uint64_t &) override { return tarn::failure(); }
  tarn::LogicalResult readSignedVarInt(int64_t &) override { return tarn::failure(); }
  tarn::LogicalResult readString(tarn::StringRef &) override { return tarn::failure(); }
  tarn::LogicalResult readBlob(tarn::ArrayRef<char> &) override { return tarn::failure(); }

protected:
  uint64_t remainingBytes() const override { return 0; }

private:
  Attribute attr;
};

// A reader that hands out the given attributes in turn and fails every other
// read, as the bytecode reader does for a property record.
class SequenceReader : public OneAttributeReader {
public:
  explicit SequenceReader(std::vector<Attribute> attrs) : OneAttributeReader(attrs.front()), attrs(std::move(attrs)) {}
  using DialectBytecodeReader::readAttribute;
  tarn::LogicalResult readAttribute(Attribute &result) override {
    if (next == attrs.size())
      return tarn::failure();
    result = attrs[next++];
    return tarn::success();
  }
  // How many attributes were read.
  size_t read() const { return next; }

private:
  std::vector<Attribute> attrs;
  size_t next = 0;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_PROPERTYTESTSUPPORT_H
