// One-time initialisation. Prefer a function-local static: the language runs
// its initialiser exactly once, even when several threads arrive together,
// and makes the others wait for it:
//   TypeID BoolAttr::getTypeID() { static TypeID id = resolve("vexo::BoolAttr"); return id; }
// For work that yields no single value, use once_flag with call_once.
#ifndef TARN_THREADING_H
#define TARN_THREADING_H

#include <mutex>

namespace tarn {

using std::call_once;
using std::once_flag;

} // namespace tarn

#endif
