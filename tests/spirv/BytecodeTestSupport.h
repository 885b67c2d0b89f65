// A bytecode reader that hands out given attributes one after the other, to
// see how a property or attribute read treats a class it does not expect.
#ifndef TESTS_SPIRV_BYTECODETESTSUPPORT_H
#define TESTS_SPIRV_BYTECODETESTSUPPORT_H

#include "vexo/Bytecode/BytecodeImplementation.h"
#include "vexo/IR/Diagnostics.h"
#include "vexo/IR/Location.h"

#include <cstddef>
#include <vector>

namespace vexo::spirv::test {

// Reads fail once the attributes are used up; nothing else can be read.
class AttributeSequenceReader : public DialectBytecodeReader {
public:
  AttributeSequenceReader(VEXOContext *context, std::vector<Attribute> attrs) : context(context), attrs(attrs) {}
  using DialectBytecodeReader::readAttribute;
  InFlightDiagnostic emitError(const tarn::Twine &message) const override {
    return vexo::emitError(UnknownLoc::get(context), message);
  }
  int64_t getBytecodeVersion() const override { return 6; }
  VEXOContext *getContext() const override { return context; }
  tarn::LogicalResult readAttribute(Attribute &result) override {
    if (next == attrs.size())
      return tarn::failure();
    result = attrs[next++];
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
  VEXOContext *context;
  std::vector<Attribute> attrs;
  size_t next = 0;
};

} // namespace vexo::spirv::test

#endif // TESTS_SPIRV_BYTECODETESTSUPPORT_H
