// Inlining: dialect interface defaults, the gathering interface and
// inlineCall.
#include "vexo/Transforms/InliningUtils.h"

#include "vexo/IR/Dialect.h"
#include "vexo/IR/NestingLimits.h"
#include "vexo/IR/SymbolTable.h"
#include "vexo/IR/VEXOContext.h"

#include "tarn/ErrorHandling.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace vexo;
using tarn::LogicalResult;

//===----------------------------------------------------------------------===//
// DialectInlinerInterface: every legality hook says no; the rest do nothing.
//===----------------------------------------------------------------------===//

DialectInlinerInterface::~DialectInlinerInterface() = default;

bool DialectInlinerInterface::isLegalToInline(Operation *, Operation *, bool) const { return false; }
bool DialectInlinerInterface::isLegalToInline(Region *, Region *, bool, IRMapping &) const { return false; }
bool DialectInlinerInterface::isLegalToInline(Operation *, Region *, bool, IRMapping &) const { return false; }
bool DialectInlinerInterface::shouldAnalyzeRecursively(Operation *) const { return true; }
void DialectInlinerInterface::handleTerminator(Operation *, Block *) const {}
void DialectInlinerInterface::handleTerminator(Operation *, ValueRange) const {}
Operation *DialectInlinerInterface::materializeCallConversion(OpBuilder &, Value, Type, Location) const {
  return nullptr;
}
Value DialectInlinerInterface::handleArgument(OpBuilder &, Operation *, Operation *, Value argument,
                                              DictionaryAttr) const {
  return argument;
}
Value DialectInlinerInterface::handleResult(OpBuilder &, Operation *, Operation *, Value result,
                                            DictionaryAttr) const {
  return result;
}
void DialectInlinerInterface::processInlinedCallBlocks(Operation *, tarn::iterator_range<Region::iterator>) const {}
bool DialectInlinerInterface::allowSingleBlockOptimization(tarn::iterator_range<Region::iterator>) const {
  return true;
}

//===----------------------------------------------------------------------===//
// InlinerInterface
//===----------------------------------------------------------------------===//

InlinerInterface::InlinerInterface(VEXOContext *context) : context(context) {
  for (Dialect *dialect : context->getLoadedDialects())
    interfaces[dialect] = dialect->getRegisteredInterface<DialectInlinerInterface>();
}

InlinerInterface::~InlinerInterface() = default;

const DialectInlinerInterface *InlinerInterface::getInterfaceFor(Dialect *dialect) const {
  if (!dialect)
    return nullptr;
  auto it = interfaces.find(dialect);
  if (it != interfaces.end())
    return it->second;
  // A dialect loaded after this collection was made.
  const DialectInlinerInterface *interface = dialect->getRegisteredInterface<DialectInlinerInterface>();
  interfaces[dialect] = interface;
  return interface;
}

bool InlinerInterface::isLegalToInline(Operation *call, Operation *callable, bool wouldBeCloned) const {
  const DialectInlinerInterface *interface = getInterfaceFor(call);
  return interface && interface->isLegalToInline(call, callable, wouldBeCloned);
}

bool InlinerInterface::isLegalToInline(Region *dest, Region *src, bool wouldBeCloned,
                                       IRMapping &valueMapping) const {
  Operation *owner = dest->getParentOp();
  const DialectInlinerInterface *interface = owner ? getInterfaceFor(owner) : nullptr;
  return interface && interface->isLegalToInline(dest, src, wouldBeCloned, valueMapping);
}

bool InlinerInterface::isLegalToInline(Operation *op, Region *dest, bool wouldBeCloned,
                                       IRMapping &valueMapping) const {
  const DialectInlinerInterface *interface = getInterfaceFor(op);
  return interface && interface->isLegalToInline(op, dest, wouldBeCloned, valueMapping);
}

bool InlinerInterface::shouldAnalyzeRecursively(Operation *op) const {
  const DialectInlinerInterface *interface = getInterfaceFor(op);
  return !interface || interface->shouldAnalyzeRecursively(op);
}

void InlinerInterface::handleTerminator(Operation *op, Block *newDest) const {
  if (const DialectInlinerInterface *interface = getInterfaceFor(op))
    interface->handleTerminator(op, newDest);
}

void InlinerInterface::handleTerminator(Operation *op, ValueRange valuesToReplace) const {
  if (const DialectInlinerInterface *interface = getInterfaceFor(op))
    interface->handleTerminator(op, valuesToReplace);
}

Operation *InlinerInterface::materializeCallConversion(Operation *call, OpBuilder &builder, Value input,
                                                       Type resultType, Location conversionLoc) const {
  const DialectInlinerInterface *interface = getInterfaceFor(call);
  return interface ? interface->materializeCallConversion(builder, input, resultType, conversionLoc) : nullptr;
}

Value InlinerInterface::handleArgument(OpBuilder &builder, Operation *call, Operation *callable, Value argument,
                                       DictionaryAttr argumentAttrs) const {
  const DialectInlinerInterface *interface = getInterfaceFor(callable);
  return interface ? interface->handleArgument(builder, call, callable, argument, argumentAttrs) : argument;
}

Value InlinerInterface::handleResult(OpBuilder &builder, Operation *call, Operation *callable, Value result,
                                     DictionaryAttr resultAttrs) const {
  const DialectInlinerInterface *interface = getInterfaceFor(callable);
  return interface ? interface->handleResult(builder, call, callable, result, resultAttrs) : result;
}

void InlinerInterface::processInlinedCallBlocks(Operation *call,
                                                tarn::iterator_range<Region::iterator> inlinedBlocks) const {
  if (const DialectInlinerInterface *interface = getInterfaceFor(call))
    interface->processInlinedCallBlocks(call, inlinedBlocks);
}

bool InlinerInterface::allowSingleBlockOptimization(Operation *call,
                                                    tarn::iterator_range<Region::iterator> inlinedBlocks) const {
  const DialectInlinerInterface *interface = getInterfaceFor(call);
  return !interface || interface->allowSingleBlockOptimization(inlinedBlocks);
}

//===----------------------------------------------------------------------===//
// inlineCall
//===----------------------------------------------------------------------===//

// Asks about every op of `src`, and about the ops nested in those whose
// dialect wants them analyzed.
static bool isLegalToInlineBody(const InlinerInterface &interface, Region *src, Region *dest, bool wouldBeCloned,
                                IRMapping &mapping) {
  for (Block &block : *src) {
    for (Operation &op : block) {
      if (!interface.isLegalToInline(&op, dest, wouldBeCloned, mapping))
        return false;
      if (op.getNumRegions() == 0 || !interface.shouldAnalyzeRecursively(&op))
        continue;
      for (Region &region : op.getRegions())
        if (!isLegalToInlineBody(interface, &region, dest, wouldBeCloned, mapping))
          return false;
    }
  }
  return true;
}

// The dictionary at `index` of an "arg_attrs"/"res_attrs" array, or null.
static DictionaryAttr getAttrDictAt(ArrayAttr attrs, unsigned index) {
  if (!attrs || index >= attrs.size())
    return DictionaryAttr();
  return tarn::dyn_cast_or_null<DictionaryAttr>(attrs[index]);
}

static Region::iterator iteratorOf(Block *block) { return Region::iterator(block, &block->getParent()->getBlocks()); }

// Clones the blocks of `src` before `before` in `dest`. The entry block's
// arguments must be mapped already: its clone gets none. Operands that refer
// forward (to a block cloned later) are remapped once every block exists.
static tarn::SmallVector<Block *, 4> cloneBody(Region *src, Region *dest, Region::iterator before,
                                               IRMapping &mapping) {
  tarn::SmallVector<Block *, 4> clones;
  for (Block &block : *src) {
    Block *clone = new Block();
    if (&block != &src->front())
      for (BlockArgument argument : block.getArguments())
        mapping.map(Value(argument), Value(clone->addArgument(argument.getType(), argument.getLoc())));
    mapping.map(&block, clone);
    dest->getBlocks().insert(before, clone);
    clones.push_back(clone);
  }
  size_t index = 0;
  for (Block &block : *src) {
    Block *clone = clones[index++];
    for (Operation &op : block)
      clone->push_back(op.clone(mapping));
  }
  for (Block *clone : clones) {
    for (Operation &op : *clone) {
      op.walk([&](Operation *nested) {
        for (OpOperand &operand : nested->getOpOperands())
          if (Value mapped = mapping.lookupOrNull(operand.get()))
            operand.set(mapped);
        for (unsigned i = 0, e = nested->getNumSuccessors(); i != e; ++i)
          if (Block *mapped = mapping.lookupOrNull(nested->getSuccessor(i)))
            nested->setSuccessor(mapped, i);
      });
    }
  }
  return clones;
}

// The first block of `src` that ends in an op of no registered class: the
// inliner cannot tell whether such an op leaves the body (and so cannot
// rewrite it into a branch or take its results), nor whether it ends the
// block at all. Null when there is none.
static Operation *findUnknownBlockEnd(Region *src) {
  for (Block &block : *src)
    if (!block.empty() && !block.back().isRegistered())
      return &block.back();
  return nullptr;
}

// The checks that need no hook: operand and result counts and types, a body
// whose blocks all end in an op of a registered class, whose entry is no
// branch target, and which does not hold the call.
static bool canInlineStructurally(Operation *call, CallOpInterface callOp, CallableOpInterface callable,
                                  Region *src) {
  if (!src || src->empty() || !call->getBlock() || !call->getParentRegion())
    return false;
  if (src->isAncestor(call->getParentRegion()))
    return false;
  Block *entry = &src->front();
  if (!entry->hasNoPredecessors() || callOp.getArgOperands().size() != entry->getNumArguments())
    return false;
  for (Block &block : *src)
    if (block.empty())
      return false;
  if (findUnknownBlockEnd(src))
    return false;
  tarn::ArrayRef<Type> resultTypes = callable.getResultTypes();
  if (resultTypes.size() != call->getNumResults())
    return false;
  for (unsigned i = 0, e = call->getNumResults(); i != e; ++i)
    if (resultTypes[i] != call->getResult(i).getType())
      return false;
  return true;
}

// inlineCall, leaving in `mapping` what each op of the body became (when
// the body is cloned).
static LogicalResult inlineCallWithMapping(InlinerInterface &interface, CallOpInterface call,
                                           CallableOpInterface callable, Region *src, bool shouldCloneInlinedRegion,
                                           IRMapping &mapping) {
  Operation *callOp = call.getOperation();
  Operation *callableOp = callable.getOperation();
  if (!callOp || !callableOp || !canInlineStructurally(callOp, call, callable, src))
    return tarn::failure();
  bool clone = shouldCloneInlinedRegion;
  Block *callBlock = callOp->getBlock();
  Region *dest = callOp->getParentRegion();
  Block *entry = &src->front();
  OperandRange args = call.getArgOperands();

  for (unsigned i = 0, e = entry->getNumArguments(); i != e; ++i)
    mapping.map(Value(entry->getArgument(i)), args[i]);
  if (!interface.isLegalToInline(callOp, callableOp, clone) ||
      !interface.isLegalToInline(dest, src, clone, mapping) ||
      !isLegalToInlineBody(interface, src, dest, clone, mapping))
    return tarn::failure();

  // Arguments whose types differ are converted first; a conversion that
  // cannot be made undoes the others.
  OpBuilder builder(callOp);
  tarn::SmallVector<Value, 4> argValues(args.begin(), args.end());
  tarn::SmallVector<Operation *, 4> conversions;
  for (unsigned i = 0, e = entry->getNumArguments(); i != e; ++i) {
    Type expected = entry->getArgument(i).getType();
    if (argValues[i].getType() == expected)
      continue;
    Operation *conversion =
        interface.materializeCallConversion(callOp, builder, argValues[i], expected, callOp->getLoc());
    if (!conversion || conversion->getNumResults() != 1 || conversion->getResult(0).getType() != expected) {
      if (conversion && conversion->use_empty())
        conversion->erase();
      for (auto it = conversions.rbegin(); it != conversions.rend(); ++it)
        (*it)->erase();
      return tarn::failure();
    }
    conversions.push_back(conversion);
    argValues[i] = conversion->getResult(0);
  }

  // From here on inlining cannot fail.
  ArgAndResultAttrsOpInterface attrsInterface(callableOp);
  ArrayAttr argAttrs = attrsInterface ? attrsInterface.getArgAttrsAttr() : ArrayAttr();
  ArrayAttr resAttrs = attrsInterface ? attrsInterface.getResAttrsAttr() : ArrayAttr();
  for (unsigned i = 0, e = entry->getNumArguments(); i != e; ++i)
    mapping.map(Value(entry->getArgument(i)),
                interface.handleArgument(builder, callOp, callableOp, argValues[i], getAttrDictAt(argAttrs, i)));
  for (unsigned i = 0, e = callOp->getNumResults(); i != e; ++i) {
    builder.setInsertionPointAfter(callOp);
    Value result = callOp->getResult(i);
    Value handled = interface.handleResult(builder, callOp, callableOp, result, getAttrDictAt(resAttrs, i));
    if (handled && handled != result)
      result.replaceAllUsesExcept(handled, handled.getDefiningOp());
  }

  // Only a body that ends in a return goes straight into the call's block:
  // one that ends otherwise (in an op that does not come back, say) keeps
  // its end and continues in a block of its own.
  bool singleBlock = src->hasOneBlock() && entry->back().hasTrait<OpTrait::ReturnLike>() &&
                     interface.allowSingleBlockOptimization(callOp, tarn::make_range(src->begin(), src->end()));
  if (singleBlock) {
    if (clone) {
      builder.setInsertionPoint(callOp);
      for (Operation &op : *entry)
        builder.clone(op, mapping);
    } else {
      for (BlockArgument argument : entry->getArguments())
        argument.replaceAllUsesWith(mapping.lookup(Value(argument)));
      while (!entry->empty())
        entry->front().moveBefore(callOp);
      entry->erase();
    }
    Operation *terminator = callOp->getPrevNode();
    interface.handleTerminator(terminator, ValueRange(callOp->getResults()));
    terminator->erase();
  } else {
    Block *continuation = callBlock->splitBlock(std::next(Block::iterator(callOp, &callBlock->getOperations())));
    for (OpResult result : callOp->getResults())
      continuation->addArgument(result.getType(), callOp->getLoc());
    tarn::SmallVector<Block *, 4> inlined;
    if (clone) {
      inlined = cloneBody(src, dest, iteratorOf(continuation), mapping);
    } else {
      for (BlockArgument argument : entry->getArguments())
        argument.replaceAllUsesWith(mapping.lookup(Value(argument)));
      entry->eraseArguments(0, entry->getNumArguments());
      while (!src->empty()) {
        Block *block = &src->front();
        block->moveBefore(continuation);
        inlined.push_back(block);
      }
    }
    interface.processInlinedCallBlocks(callOp, tarn::make_range(iteratorOf(inlined.front()), iteratorOf(continuation)));
    tarn::SmallVector<Operation *, 4> terminators;
    for (Block *block : inlined)
      terminators.push_back(&block->back());
    // The body's entry block continues the call's block.
    Block *first = inlined.front();
    callBlock->getOperations().splice(callBlock->end(), first->getOperations());
    first->erase();
    for (Operation *terminator : terminators)
      interface.handleTerminator(terminator, continuation);
    for (unsigned i = 0, e = callOp->getNumResults(); i != e; ++i)
      callOp->getResult(i).replaceAllUsesWith(continuation->getArgument(i));
  }
  if (!callOp->use_empty())
    tarn::report_fatal_error("inlineCall: the call's results are still used after its terminators were handled");
  callOp->erase();
  return tarn::success();
}

LogicalResult vexo::inlineCall(InlinerInterface &interface, CallOpInterface call, CallableOpInterface callable,
                               Region *src, bool shouldCloneInlinedRegion) {
  IRMapping mapping;
  return inlineCallWithMapping(interface, call, callable, src, shouldCloneInlinedRegion, mapping);
}

//===----------------------------------------------------------------------===//
// inlineCalls
//===----------------------------------------------------------------------===//

namespace {

// The calls under a root and the callables they resolve to, with the
// callables that lie on a cycle of calls (a function calling itself,
// directly or through others).
class CallGraph {
public:
  struct Call {
    Operation *op;
    Operation *caller; // the callable holding the call, or null
  };

  CallGraph(Operation *root, SymbolTableCollection &symbolTables) : symbolTables(symbolTables) {
    root->walk([&](Operation *op) {
      if (tarn::isa<CallOpInterface>(op))
        found.push_back({op, enclosingCallable(op)});
    });
    for (const Call &call : found)
      if (Operation *callee = resolve(call.op); callee && call.caller)
        addEdge(call.caller, callee);
    findCycles();
  }

  // The callable that `call` resolves to, or null.
  Operation *resolve(Operation *call) {
    Operation *callee = CallOpInterface(call).resolveCallable(&symbolTables);
    return tarn::isa_and_nonnull<CallableOpInterface>(callee) ? callee : nullptr;
  }
  bool isRecursive(Operation *callable) const { return recursive.count(callable) != 0; }
  // The calls found at the start, in walk order.
  std::vector<Operation *> calls() const {
    std::vector<Operation *> ops;
    for (const Call &call : found)
      ops.push_back(call.op);
    return ops;
  }
  // The calls in the order in which inlining them does the least work:
  // those in callees before those in their callers, so that a body is
  // inlined once its own calls are.
  std::vector<Operation *> callsCalleesFirst() const {
    std::vector<std::pair<unsigned, Operation *>> ranked;
    for (const Call &call : found) {
      auto it = nodes.find(call.caller);
      unsigned rank = it == nodes.end() ? unsigned(-1) : it->second.component;
      ranked.push_back({rank, call.op});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Operation *> ordered;
    for (const auto &entry : ranked)
      ordered.push_back(entry.second);
    return ordered;
  }

private:
  struct Node {
    std::vector<Operation *> callees;
    unsigned index = 0, lowLink = 0, component = 0;
    bool visited = false, onStack = false, callsItself = false;
  };

  static Operation *enclosingCallable(Operation *op) {
    for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
      if (tarn::isa<CallableOpInterface>(parent))
        return parent;
    return nullptr;
  }

  Node &nodeOf(Operation *callable) {
    auto [it, inserted] = nodes.try_emplace(callable);
    if (inserted)
      order.push_back(callable);
    return it->second;
  }

  void addEdge(Operation *caller, Operation *callee) {
    nodeOf(callee);
    Node &node = nodeOf(caller);
    node.callees.push_back(callee);
    node.callsItself |= caller == callee;
  }

  // Tarjan's strongly connected components, with an explicit stack so that
  // a long chain of calls cannot exhaust the native one. Components are
  // numbered callees first; a callable is recursive when its component
  // holds more than it, or it calls itself.
  void findCycles() {
    unsigned nextIndex = 0, nextComponent = 0;
    std::vector<Operation *> stack;
    std::vector<std::pair<Operation *, size_t>> work;
    for (Operation *start : order) {
      if (nodes[start].visited)
        continue;
      work.push_back({start, 0});
      while (!work.empty()) {
        auto &[op, next] = work.back();
        Node &node = nodes[op];
        if (next == 0 && !node.visited) {
          node.visited = node.onStack = true;
          node.index = node.lowLink = nextIndex++;
          stack.push_back(op);
        }
        if (next < node.callees.size()) {
          Operation *callee = node.callees[next++];
          Node &target = nodes[callee];
          if (!target.visited)
            work.push_back({callee, 0});
          else if (target.onStack)
            node.lowLink = std::min(node.lowLink, target.index);
          continue;
        }
        if (node.lowLink == node.index) {
          std::vector<Operation *> component;
          Operation *member = nullptr;
          do {
            member = stack.back();
            stack.pop_back();
            nodes[member].onStack = false;
            nodes[member].component = nextComponent;
            component.push_back(member);
          } while (member != op);
          ++nextComponent;
          for (Operation *callable : component)
            if (component.size() > 1 || nodes[callable].callsItself)
              recursive.insert(callable);
        }
        unsigned lowLink = node.lowLink;
        work.pop_back();
        if (!work.empty()) {
          Node &caller = nodes[work.back().first];
          caller.lowLink = std::min(caller.lowLink, lowLink);
        }
      }
    }
  }

  SymbolTableCollection &symbolTables;
  std::vector<Call> found;
  std::unordered_map<Operation *, Node> nodes;
  std::vector<Operation *> order; // the nodes as first met, for a stable numbering
  std::unordered_set<Operation *> recursive;
};

} // namespace

namespace {

// What inlining a body copies: how many ops, and how many regions deep
// below the call they reach (an op holding regions reaching one further,
// into them).
struct BodyExtent {
  uint64_t ops = 0;
  unsigned depth = 0;
};

} // namespace

static BodyExtent measureBody(Region *body) {
  BodyExtent extent;
  // An explicit stack: the body may nest as deep as the readers allow.
  std::vector<std::pair<Region *, unsigned>> pending{{body, 0}};
  while (!pending.empty()) {
    auto [region, depth] = pending.back();
    pending.pop_back();
    for (Block &block : *region) {
      for (Operation &op : block) {
        ++extent.ops;
        unsigned reach = op.getNumRegions() ? depth + 1 : depth;
        extent.depth = std::max(extent.depth, reach);
        for (Region &nested : op.getRegions())
          pending.push_back({&nested, depth + 1});
      }
    }
  }
  return extent;
}

// The regions around `op`, up to and with the outermost op's own. Counting
// the outermost op's region errs by one on the safe side when that op is
// the container of a file's top-level ops.
static unsigned regionDepthOf(Operation *op) {
  unsigned depth = 0;
  for (Operation *parent = op->getParentOp(); parent; parent = parent->getParentOp())
    ++depth;
  return depth;
}

static tarn::StringRef calleeName(Operation *callee) {
  StringAttr name = SymbolTable::getSymbolName(callee);
  return name ? name.getValue() : tarn::StringRef("?");
}

unsigned vexo::inlineCalls(Operation *root, InlinerInterface &interface, const InlinerConfig &config) {
  SymbolTableCollection symbolTables;
  CallGraph graph(root, symbolTables);
  // Calls copied in with a body join the work list, so that what a callee
  // calls is inlined too. A recursive callee is never inlined: the copies
  // of its calls would call it again. Every inlined callee therefore calls
  // only callables further down an acyclic graph, and the list runs out.
  // The calls kept for recursion, or for a body the inliner cannot handle,
  // are said once each, in the order of the IR; the copies of them that
  // inlining makes say nothing new.
  for (Operation *call : graph.calls()) {
    Operation *callee = graph.resolve(call);
    if (!callee)
      continue;
    if (graph.isRecursive(callee)) {
      call->emitWarning() << "call not inlined: @" << calleeName(callee) << " is recursive";
      continue;
    }
    Region *body = CallableOpInterface(callee).getCallableRegion();
    if (Operation *end = body ? findUnknownBlockEnd(body) : nullptr)
      call->emitWarning() << "call not inlined: @" << calleeName(callee) << " ends a block with '"
                          << end->getName().getStringRef() << "', which the inliner does not know";
  }
  std::deque<Operation *> work;
  for (Operation *call : graph.callsCalleesFirst())
    work.push_back(call);
  // The calls kept for depth, by location and callee, so that the copies
  // of one such call add no warning of their own.
  std::set<std::pair<const void *, Operation *>> keptForDepth;
  uint64_t copied = 0;
  unsigned inlinedCount = 0;
  while (!work.empty()) {
    Operation *op = work.front();
    work.pop_front();
    Operation *callee = graph.resolve(op);
    if (!callee || graph.isRecursive(callee))
      continue;
    CallableOpInterface callable(callee);
    Region *body = callable.getCallableRegion();
    if (!body)
      continue;
    BodyExtent extent = measureBody(body);
    if (regionDepthOf(op) + extent.depth > kMaxRegionNestingDepth) {
      if (keptForDepth.insert({op->getLoc().getAsOpaquePointer(), callee}).second)
        op->emitWarning() << "call not inlined: the body of @" << calleeName(callee)
                          << " would nest regions deeper than " << kMaxRegionNestingDepth << " levels";
      continue;
    }
    if (extent.ops > config.growthBudget - copied) {
      op->emitWarning() << "call not inlined: the body of @" << calleeName(callee)
                        << " would take inlining past its budget of " << config.growthBudget
                        << " copied operations; this call and the calls left are kept";
      break;
    }
    IRMapping mapping;
    if (tarn::failed(inlineCallWithMapping(interface, CallOpInterface(op), callable, body, true, mapping)))
      continue;
    copied += extent.ops;
    ++inlinedCount;
    // Only the copies of calls are looked up: the copy of the body's
    // terminator is gone once the call's results are replaced.
    for (Block &block : *body)
      for (Operation &bodyOp : block)
        bodyOp.walk([&](Operation *nested) {
          if (!tarn::isa<CallOpInterface>(nested))
            return;
          if (Operation *copy = mapping.lookupOrNull(nested))
            work.push_back(copy);
        });
  }
  return inlinedCount;
}
