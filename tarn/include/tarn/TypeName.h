// getTypeName<T>(): the qualified name of a type as the compiler spells it,
// taken from the compiler's pretty function name at compile time. The
// spelling is the compiler's: g++ and clang agree on plain class names
// ("vexo::BoolAttr") but may differ for template arguments, anonymous
// namespaces ("{anonymous}" against "(anonymous namespace)") and the like.
#ifndef TARN_TYPENAME_H
#define TARN_TYPENAME_H

#include "tarn/StringRef.h"

#include <string_view>

namespace tarn {

template <typename DesiredTypeName> constexpr StringRef getTypeName() {
  std::string_view name = __PRETTY_FUNCTION__;
  constexpr std::string_view key = "DesiredTypeName = ";
  size_t start = name.find(key);
  if (start == std::string_view::npos)
    return "UNKNOWN_TYPE";
  name.remove_prefix(start + key.size());
  // g++ lists further template parameters after ';', clang closes with ']'.
  size_t end = name.find(';');
  if (end == std::string_view::npos)
    end = name.rfind(']');
  name = name.substr(0, end);
  if (name.starts_with("::"))
    name.remove_prefix(2);
  return StringRef(name.data(), name.size());
}

} // namespace tarn

#endif
