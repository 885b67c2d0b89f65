// DenseSet and SmallDenseSet: hash sets over the same open-addressing table
// as DenseMap (see DenseMap.h for the reserved keys and invalidation rules).
#ifndef TARN_DENSESET_H
#define TARN_DENSESET_H

#include "tarn/DenseMap.h"

namespace tarn {

template <typename T, typename KeyInfo = DenseMapInfo<T>>
class DenseSet : public detail::DenseSetImpl<T, KeyInfo, 0> {
  using detail::DenseSetImpl<T, KeyInfo, 0>::DenseSetImpl;
};

// A DenseSet that holds up to N keys without allocating.
template <typename T, unsigned N = 4, typename KeyInfo = DenseMapInfo<T>>
class SmallDenseSet : public detail::DenseSetImpl<T, KeyInfo, detail::inlineBucketsFor(N)> {
  using detail::DenseSetImpl<T, KeyInfo, detail::inlineBucketsFor(N)>::DenseSetImpl;
};

} // namespace tarn

#endif
