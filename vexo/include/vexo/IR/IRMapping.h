// IRMapping: the value and block map used when cloning and inlining.
#ifndef VEXO_IR_IRMAPPING_H
#define VEXO_IR_IRMAPPING_H

#include "vexo/IR/Block.h"
#include "vexo/IR/Value.h"

#include <iterator>
#include <type_traits>
#include <unordered_map>

namespace vexo {

class IRMapping {
public:
  void map(Value from, Value to) { valueMap[from.getAsOpaquePointer()] = to.getAsOpaquePointer(); }
  void map(Block *from, Block *to) { blockMap[from] = to; }
  void map(Operation *from, Operation *to) { operationMap[from] = to; }
  template <typename RangeA, typename RangeB>
    requires(!std::is_convertible_v<const RangeA &, Value> && !std::is_convertible_v<const RangeA &, Block *>)
  void map(const RangeA &from, const RangeB &to) {
    auto toIt = std::begin(to);
    for (auto fromIt = std::begin(from); fromIt != std::end(from); ++fromIt, ++toIt)
      map(*fromIt, *toIt);
  }

  // The mapped value, or null.
  Value lookupOrNull(Value from) const {
    auto it = valueMap.find(from.getAsOpaquePointer());
    return it == valueMap.end() ? Value() : Value::getFromOpaquePointer(it->second);
  }
  Block *lookupOrNull(Block *from) const {
    auto it = blockMap.find(from);
    return it == blockMap.end() ? nullptr : it->second;
  }
  Operation *lookupOrNull(Operation *from) const {
    auto it = operationMap.find(from);
    return it == operationMap.end() ? nullptr : it->second;
  }
  // The mapped value, or `from` itself.
  Value lookupOrDefault(Value from) const {
    Value to = lookupOrNull(from);
    return to ? to : from;
  }
  Block *lookupOrDefault(Block *from) const {
    Block *to = lookupOrNull(from);
    return to ? to : from;
  }
  // The mapped value; a fatal error when absent.
  Value lookup(Value from) const;
  Block *lookup(Block *from) const;
  bool contains(Value from) const { return valueMap.count(from.getAsOpaquePointer()) != 0; }
  bool contains(Block *from) const { return blockMap.count(from) != 0; }
  void erase(Value from) { valueMap.erase(from.getAsOpaquePointer()); }
  void erase(Block *from) { blockMap.erase(from); }
  void clear() {
    valueMap.clear();
    blockMap.clear();
    operationMap.clear();
  }

private:
  std::unordered_map<const void *, const void *> valueMap;
  std::unordered_map<Block *, Block *> blockMap;
  std::unordered_map<Operation *, Operation *> operationMap;
};

} // namespace vexo

#endif
