// Raw buffer allocation for the containers: aligned, and fatal on failure
// instead of throwing, since the project uses no exceptions.
#ifndef TARN_MEMALLOC_H
#define TARN_MEMALLOC_H

#include <cstddef>
#include <new>

namespace tarn {

namespace detail {
[[noreturn]] void reportAllocationFailure();
}

inline void *allocate_buffer(size_t size, size_t alignment) {
  void *result = ::operator new(size, std::align_val_t(alignment), std::nothrow);
  if (!result)
    detail::reportAllocationFailure();
  return result;
}

inline void deallocate_buffer(void *ptr, size_t alignment) {
  ::operator delete(ptr, std::align_val_t(alignment));
}

} // namespace tarn

#endif
