// IntrusiveList: the doubly linked list behind the operations of a block
// (OpList) and the blocks of a region (BlockList). The nodes carry their
// links and their owner; the list holds its two ends. DerivedT provides
// what is particular to its nodes, for the list only:
//   static NodeT *&nextOf(NodeT *), *&prevOf(NodeT *);
//   static OwnerT *&ownerOf(NodeT *);
//   void noteAppended(NodeT *);          // after a node is linked last
//   void noteInserted(NodeT *);          // after one is linked before another
//   static void destroy(NodeT *);        // erases an unlinked node
//   static constexpr const char *kAlreadyLinkedError, *kNotLinkedHereError;
// The linking members are compiled once per list, in its source file, but
// for push_back, inline: readers build their lists front to back, a node
// at a time.
#ifndef VEXO_IR_INTRUSIVELIST_H
#define VEXO_IR_INTRUSIVELIST_H

#include "tarn/ErrorHandling.h"

#include <cstddef>
#include <iterator>

namespace vexo::detail {

template <typename DerivedT, typename NodeT, typename OwnerT> class IntrusiveList {
public:
  class iterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = NodeT;
    using difference_type = std::ptrdiff_t;
    using pointer = NodeT *;
    using reference = NodeT &;

    iterator() = default;
    iterator(NodeT *initNode, const IntrusiveList *initList) : node(initNode), list(initList) {}
    NodeT &operator*() const { return *node; }
    NodeT *operator->() const { return node; }
    iterator &operator++() {
      node = IntrusiveList::nextNode(node);
      return *this;
    }
    iterator operator++(int) {
      iterator copy = *this;
      ++*this;
      return copy;
    }
    iterator &operator--() {
      node = node ? IntrusiveList::prevNode(node) : list->tail;
      return *this;
    }
    iterator operator--(int) {
      iterator copy = *this;
      --*this;
      return copy;
    }
    bool operator==(const iterator &rhs) const { return node == rhs.node; }
    bool operator!=(const iterator &rhs) const { return node != rhs.node; }
    // The node, or null at the end.
    NodeT *getNodePtr() const { return node; }
    operator NodeT *() const { return node; }

  private:
    NodeT *node = nullptr;
    const IntrusiveList *list = nullptr;
  };
  using const_iterator = iterator;
  using reverse_iterator = std::reverse_iterator<iterator>;

  explicit IntrusiveList(OwnerT *initOwner) : owner(initOwner) {}
  IntrusiveList(const IntrusiveList &) = delete;
  IntrusiveList &operator=(const IntrusiveList &) = delete;

  iterator begin() const { return iterator(head, this); }
  iterator end() const { return iterator(nullptr, this); }
  reverse_iterator rbegin() const { return reverse_iterator(end()); }
  reverse_iterator rend() const { return reverse_iterator(begin()); }
  bool empty() const { return head == nullptr; }
  size_t size() const;
  NodeT &front() const { return *head; }
  NodeT &back() const { return *tail; }

  // Links `node` (which must be in no list) before `pos`; at the end, as
  // push_back does.
  iterator insert(iterator pos, NodeT *node);
  // Links `node` (which must be in no list) last.
  void push_back(NodeT *node) {
    if (DerivedT::ownerOf(node))
      tarn::report_fatal_error(DerivedT::kAlreadyLinkedError);
    NodeT *prev = tail;
    DerivedT::prevOf(node) = prev;
    DerivedT::nextOf(node) = nullptr;
    if (prev)
      DerivedT::nextOf(prev) = node;
    else
      head = node;
    tail = node;
    DerivedT::ownerOf(node) = owner;
    static_cast<DerivedT *>(this)->noteAppended(node);
  }
  void push_front(NodeT *node) { insert(begin(), node); }
  // Unlinks `node` without destroying it.
  void remove(NodeT *node);
  // Unlinks and destroys `node`.
  void erase(NodeT *node);
  // Moves [first, last) of `other` before `pos`.
  void splice(iterator pos, DerivedT &other, iterator first, iterator last);
  void splice(iterator pos, DerivedT &other) { splice(pos, other, other.begin(), other.end()); }
  void splice(iterator pos, DerivedT &other, iterator it) { splice(pos, other, it, std::next(it)); }
  // Drops the references inside every node, then destroys them all.
  void clear();
  // Empties the list at once, without unlinking the nodes one at a time or
  // noting their removal, and gives back the first node: for the owner's
  // teardown, which then destroys the chain itself.
  NodeT *takeAll() {
    NodeT *first = head;
    head = tail = nullptr;
    return first;
  }

  OwnerT *getOwner() const { return owner; }
  NodeT *getTail() const { return tail; }

private:
  static NodeT *nextNode(NodeT *node) { return DerivedT::nextOf(node); }
  static NodeT *prevNode(NodeT *node) { return DerivedT::prevOf(node); }

  NodeT *head = nullptr;
  NodeT *tail = nullptr;
  OwnerT *owner;
};

} // namespace vexo::detail

#endif
