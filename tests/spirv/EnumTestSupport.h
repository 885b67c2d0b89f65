// Shared by the enumeration tests: the list of all enumerations, a
// name-indexed view of their conversions, and number-run parsing.
#ifndef TESTS_SPIRV_ENUMTESTSUPPORT_H
#define TESTS_SPIRV_ENUMTESTSUPPORT_H

#include "spirv/SPIRVEnums.h"

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace vexo::spirv::test {

// The 44 enumerations in declaration order.
#define SPIRV_TEST_ALL_ENUMS                                                                                          \
  Version, DeviceType, Vendor, ClientAPI, Extension, Capability, AddressingModel, BuiltIn, Decoration, Dim,          \
      ExecutionMode, ExecutionModel, FPEncoding, FPRoundingMode, FunctionControl, GroupOperation, ImageFormat,       \
      ImageOperands, LinkageType, LoopControl, MemoryAccess, MemoryModel, MemorySemantics, Scope, SelectionControl,  \
      StorageClass, PackedVectorFormat, ImageDepthInfo, ImageArrayedInfo, ImageSamplingInfo, ImageSamplerUseInfo,    \
      MatrixLayout, CooperativeMatrixUseKHR, CooperativeMatrixLayoutKHR, CooperativeMatrixOperandsKHR,               \
      LoadCacheControl, StoreCacheControl, QuadSwapDirection, Opcode, FPFastMathMode, TosaExtAccType,                \
      TosaExtResizeModeType, TosaExtNaNPropagationModeType, TosaExtRoundingModeType

// A list that gains or loses an enumeration stops compiling here until the number is changed as
// well, so no test can silently run over a shorter list.
static_assert(std::tuple_size_v<std::tuple<SPIRV_TEST_ALL_ENUMS>> == 44);

// Calls `fn.template operator()<EnumT>()` for every enumeration, in
// declaration order; with a template lambda: forEachEnum([]<typename E>() {}).
template <typename... EnumTs, typename Fn> void forEachEnumOf(Fn &&fn) { (fn.template operator()<EnumTs>(), ...); }
// The callable is passed on as an lvalue, so one object serves every enumeration and what a lambda
// captures by reference accumulates across the calls.
template <typename Fn> void forEachEnum(Fn &&fn) { forEachEnumOf<SPIRV_TEST_ALL_ENUMS>(fn); }

// One enumeration seen through numbers and strings, so that tables of cases
// can name the enumeration by its name.
struct EnumView {
  bool isBitEnum;
  std::vector<std::string> keywords;
  std::vector<uint32_t> values;
  // Plain function pointers keep the struct free of the enumeration type, so views of different
  // enumerations fit in one map. The lambdas assigned to them must therefore capture nothing.
  std::optional<uint32_t> (*fromText)(tarn::StringRef);
  std::optional<uint32_t> (*fromNumber)(uint32_t);
  std::string (*toText)(uint32_t);
};

template <typename EnumT> EnumView makeEnumView() {
  using Traits = EnumTraits<EnumT>;
  EnumView view;
  view.isBitEnum = Traits::isBitEnum;
  for (tarn::StringRef keyword : Traits::keywords())
    view.keywords.push_back(keyword.str());
  for (EnumT value : Traits::cases())
    view.values.push_back(uint32_t(value));
  view.fromText = [](tarn::StringRef text) -> std::optional<uint32_t> {
    // The argument type picks the overload of `symbolize`: text here, a number in `fromNumber`.
    // Both hand back the value as a number, or nullopt when there is no such case.
    if (std::optional<EnumT> value = Traits::symbolize(text))
      return uint32_t(*value);
    return std::nullopt;
  };
  view.fromNumber = [](uint32_t number) -> std::optional<uint32_t> {
    if (std::optional<EnumT> value = Traits::symbolize(number))
      return uint32_t(*value);
    return std::nullopt;
  };
  // The number is cast without asking `symbolize` first, so `stringify` also sees numbers that are
  // no case.
  view.toText = [](uint32_t number) { return std::string(Traits::stringify(EnumT(number))); };
  return view;
}

template <typename... EnumTs> std::map<std::string, EnumView> makeEnumViews() {
  return {{std::string(EnumTraits<EnumTs>::name), makeEnumView<EnumTs>()}...};
}

inline const EnumView &enumView(const std::string &name) {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::map<std::string, EnumView> views = makeEnumViews<SPIRV_TEST_ALL_ENUMS>();
  // An unknown name throws std::out_of_range instead of adding an empty view.
  return views.at(name);
}

// "0-2, 5, 7-8" -> {0, 1, 2, 5, 7, 8}.
inline std::vector<uint32_t> parseRuns(const std::string &text) {
  std::vector<uint32_t> numbers;
  std::stringstream stream(text);
  std::string run;
  // Empty text yields no run and so an empty result; an empty run between two commas makes
  // `std::stoul` throw.
  while (std::getline(stream, run, ',')) {
    size_t dash = run.find('-');
    // Without a dash, `substr(0, npos)` is the whole run. `std::stoul` skips the blank after a
    // comma, so " 7-8" gives first 7 and last 8.
    uint32_t first = uint32_t(std::stoul(run.substr(0, dash)));
    uint32_t last = dash == std::string::npos ? first : uint32_t(std::stoul(run.substr(dash + 1)));
    // Both ends are included; a run written backwards, such as "5-3", adds nothing.
    for (uint32_t number = first; number <= last; ++number)
      numbers.push_back(number);
  }
  return numbers;
}

} // namespace vexo::spirv::test

#endif
