// The linking members of IntrusiveList, included by the source file of
// each list, which instantiates them once.
#ifndef VEXO_LIB_IR_INTRUSIVELISTIMPL_H
#define VEXO_LIB_IR_INTRUSIVELISTIMPL_H

#include "vexo/IR/IntrusiveList.h"

#include "tarn/ErrorHandling.h"

namespace vexo::detail {

// Links and unlinks nodes of a doubly linked list whose prev, next and owner fields live in the
// nodes and are reached through the derived class. The owner field tells which list holds a node:
// insertion demands that it is null, removal that it matches this list. The derived class is
// notified after each link or unlink done here, and erasing is removal followed by destruction.
template <typename DerivedT, typename NodeT, typename OwnerT>
size_t IntrusiveList<DerivedT, NodeT, OwnerT>::size() const {
  // Nothing caches the length, so each call walks the list.
  size_t count = 0;
  for (NodeT *node = head; node; node = DerivedT::nextOf(node))
    ++count;
  return count;
}

template <typename DerivedT, typename NodeT, typename OwnerT>
typename IntrusiveList<DerivedT, NodeT, OwnerT>::iterator
IntrusiveList<DerivedT, NodeT, OwnerT>::insert(iterator pos, NodeT *node) {
  NodeT *next = pos.getNodePtr();
  // A null node pointer marks the end position, which has no next node to link before.
  if (!next) {
    push_back(node);
    return iterator(node, this);
  }
  if (DerivedT::ownerOf(node))
    tarn::report_fatal_error(DerivedT::kAlreadyLinkedError);
  NodeT *prev = DerivedT::prevOf(next);
  DerivedT::prevOf(node) = prev;
  DerivedT::nextOf(node) = next;
  if (prev)
    DerivedT::nextOf(prev) = node;
  else
    head = node;
  DerivedT::prevOf(next) = node;
  DerivedT::ownerOf(node) = owner;
  static_cast<DerivedT *>(this)->noteInserted(node);
  return iterator(node, this);
}

template <typename DerivedT, typename NodeT, typename OwnerT>
void IntrusiveList<DerivedT, NodeT, OwnerT>::remove(NodeT *node) {
  if (DerivedT::ownerOf(node) != owner)
    tarn::report_fatal_error(DerivedT::kNotLinkedHereError);
  NodeT *prev = DerivedT::prevOf(node), *next = DerivedT::nextOf(node);
  if (prev)
    DerivedT::nextOf(prev) = next;
  else
    head = next;
  if (next)
    DerivedT::prevOf(next) = prev;
  else
    tail = prev;
  // Clearing the links and the owner lets the node be inserted again; a stale owner would trip the
  // check in insert.
  DerivedT::prevOf(node) = DerivedT::nextOf(node) = nullptr;
  DerivedT::ownerOf(node) = nullptr;
  static_cast<DerivedT *>(this)->noteRemoved(node);
}

template <typename DerivedT, typename NodeT, typename OwnerT>
void IntrusiveList<DerivedT, NodeT, OwnerT>::erase(NodeT *node) {
  remove(node);
  DerivedT::destroy(node);
}

template <typename DerivedT, typename NodeT, typename OwnerT>
void IntrusiveList<DerivedT, NodeT, OwnerT>::splice(iterator pos, DerivedT &other, iterator first, iterator last) {
  for (iterator it = first; it != last;) {
    NodeT *node = &*it;
    // Step on before unlinking, as remove clears the node's next pointer.
    ++it;
    other.remove(node);
    insert(pos, node);
  }
}

template <typename DerivedT, typename NodeT, typename OwnerT> void IntrusiveList<DerivedT, NodeT, OwnerT>::clear() {
  // References are dropped across the whole list first, since nodes may refer to one another and
  // would otherwise be destroyed while still in use.
  for (NodeT *node = head; node; node = DerivedT::nextOf(node))
    node->dropAllReferences();
  while (head)
    erase(head);
}

} // namespace vexo::detail

#endif
