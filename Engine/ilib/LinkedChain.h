// Chains whose records carry their own links (memory blocks, device listeners, attached
// actors, profile nodes, map objects). Each record names its link fields, so they come in as
// member pointers and one copy keeps the chain's first and last right.
#pragma once

namespace linked_chain {

// Puts node after last (first too when the chain was empty); node's own back link, where the
// chain has one, points at the old last.
template <class T>
void append(T*& first, T*& last, T* node, T* T::*next) {
  node->*next = nullptr;
  if (last)
    last->*next = node;
  else
    first = node;
  last = node;
}

template <class T>
void append(T*& first, T*& last, T* node, T* T::*next, T* T::*prev) {
  node->*prev = last;
  append(first, last, node, next);
}

// Takes node out of a chain that holds it: its neighbours, or first and last at the ends,
// close the gap. node's own links are left as they were.
template <class T>
void unlink(T*& first, T*& last, T* node, T* T::*next, T* T::*prev) {
  T* before = node->*prev;
  T* after = node->*next;
  if (before)
    before->*next = after;
  else
    first = after;
  if (after)
    after->*prev = before;
  else
    last = before;
}

}  // namespace linked_chain
