// The node store of the beacon search: a node per item, reset lazily by a
// generation stamp so that a search costs only what it touches, an open list kept as a four-way
// heap on g + h whose storage stays from one search to the next, and closed flags with a count.
// A node remembers its place in the heap, so a node whose cost fell moves up from there.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Armies/PathRequest.h"

class PathSearch {
public:
  // One node per item, standing for it for as long as the tables live.
  void Setup(const std::vector<const void*>& items) {
    m_nodes.assign(items.size(), SearchNode());
    for (size_t i = 0; i < items.size(); ++i) m_nodes[i].item = items[i];
    m_open.clear();
    m_open.reserve(256);
    m_closed = 0;
  }

  void Reset() {
    ++m_generation;
    m_open.clear();
    m_closed = 0;
    ++m_searches;
  }

  int32_t Size() const { return static_cast<int32_t>(m_nodes.size()); }
  // The node of item i, reset if an earlier search left it.
  SearchNode* Node(int32_t i) {
    SearchNode* n = &m_nodes[static_cast<size_t>(i)];
    if (n->stamp != m_generation) {
      n->g = n->h = 0.0f;
      n->parent = nullptr;
      n->inClosed = n->inOpen = 0;
      n->depth = 0;
      n->heapIndex = -1;
      n->stamp = m_generation;
    }
    return n;
  }
  int32_t IndexOf(const SearchNode* n) const { return static_cast<int32_t>(n - m_nodes.data()); }

  bool OpenEmpty() const { return m_open.empty(); }
  SearchNode* Top() const { return m_open.front().node; }
  void Push(SearchNode* n) {
    n->inOpen = 1;
    m_open.emplace_back();
    Up(static_cast<int32_t>(m_open.size()) - 1, n->g + n->h, n);
  }
  void PopBest() {
    SearchNode* top = m_open.front().node;
    top->inOpen = 0;
    top->heapIndex = -1;
    const float f = m_open.back().f;
    SearchNode* last = m_open.back().node;
    m_open.pop_back();
    if (last != top) Down(0, f, last);
  }
  // The node's g + h only ever falls while it is open.
  void Alter(SearchNode* n) {
    if (n->heapIndex >= 0) Up(n->heapIndex, n->g + n->h, n);
  }
  // A better way to s through cur: s takes it, becomes the best node when it is nearer the goal
  // by h x 8 + g, and is (re)opened.
  void Improve(SearchNode* s, SearchNode* cur, float g, float h, SearchNode*& best) {
    s->parent = cur;
    s->g = g;
    s->depth = cur->depth + 1;
    s->h = h;
    if (s->h * 8.0f + s->g < best->h * 8.0f + best->g) best = s;
    if (s->inClosed) Reopen(s);
    if (s->inOpen)
      Alter(s);
    else
      Push(s);
  }
  void Close(SearchNode* n) {
    n->inClosed = 1;
    ++m_closed;
  }
  void Reopen(SearchNode* n) {
    n->inClosed = 0;
    --m_closed;
  }
  int32_t Searches() const { return m_searches; }

private:
  // A heap entry carries its node's g + h, so that ordering the heap reads the heap alone. The
  // entry being placed travels as its two fields, never through memory as a whole.
  struct Entry {
    float f;
    SearchNode* node;
  };
  void Place(int32_t at, float f, SearchNode* n) {
    Entry& e = m_open[static_cast<size_t>(at)];
    e.f = f;
    e.node = n;
    n->heapIndex = at;
  }
  // A heap of four children to a node: half the levels of a binary one, and a node's children
  // side by side in memory.
  enum { kArity = 4 };
  // Places (f, n) at `at` or above it.
  void Up(int32_t at, float f, SearchNode* n) {
    while (at > 0) {
      const int32_t parent = (at - 1) / kArity;
      const Entry& p = m_open[static_cast<size_t>(parent)];
      if (!(p.f > f)) break;
      Place(at, p.f, p.node);
      at = parent;
    }
    Place(at, f, n);
  }
  // Places (f, n) at `at` or below it.
  void Down(int32_t at, float f, SearchNode* n) {
    const int32_t size = static_cast<int32_t>(m_open.size());
    for (;;) {
      const int32_t first = kArity * at + 1;
      if (first >= size) break;
      const int32_t last = first + kArity < size ? first + kArity : size;
      int32_t child = first;
      for (int32_t c = first + 1; c < last; ++c)
        if (m_open[static_cast<size_t>(c)].f < m_open[static_cast<size_t>(child)].f) child = c;
      const Entry& c = m_open[static_cast<size_t>(child)];
      if (!(c.f < f)) break;
      Place(at, c.f, c.node);
      at = child;
    }
    Place(at, f, n);
  }

  std::vector<SearchNode> m_nodes;
  int32_t m_generation = 0;
  std::vector<Entry> m_open;
  int32_t m_closed = 0;
  int32_t m_searches = 0;
};
