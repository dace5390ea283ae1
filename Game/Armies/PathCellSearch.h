// The node store of the cell search, apart from the grid nodes the tables keep for the level: per
// map cell a record of 8 bytes that every look at a neighbour reads (the search that last reached
// it, whether it is closed, the step it was reached by, its cost so far), so that a search walks a
// compact array and a cell not reached by this search reads as new without being cleared; and,
// apart from it, where an open cell's entry is, which only the open list reads. The open list is a
// four-way heap of (g + h, cell); a cell whose cost falls while open moves up from the place its
// slot names, so the heap holds each open cell once and never hands out a stale entry. Its
// storage is reserved once for the most entries a search can push.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Game/Map/GridPos.h"

class CellSearch {
public:
  // A cell's step is the neighbour index its parent reached it by; the start has none.
  enum : uint32_t { kNoStep = 8, kStepMask = 15, kClosed = 16, kStampShift = 5 };
  // Where an open cell's entry is: its place in the heap, or beside it.
  enum : int32_t { kNotOpen = -1, kInLane = -2 };
  struct State {
    // The stamp of the search that reached the cell, its closed flag and its step.
    uint32_t mark = 0;
    float g = 0.0f;
  };
  // An open entry: g + h in the high half, the cell in the low. A cost is never negative, and
  // the bits of such floats order as the floats do, so entries compare as integers (equal costs
  // by their cells) and travel in a register, never through memory in parts.
  using Entry = uint64_t;
  static Entry MakeEntry(float f, GridPos cell) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return (static_cast<uint64_t>(bits) << 32) | (static_cast<uint32_t>(static_cast<uint16_t>(cell.y)) << 16) |
           static_cast<uint16_t>(cell.x);
  }
  static float CostOf(Entry e) {
    const uint32_t bits = static_cast<uint32_t>(e >> 32);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  static GridPos CellOf(Entry e) {
    return GridPos(static_cast<int16_t>(static_cast<uint16_t>(e)),
                   static_cast<int16_t>(static_cast<uint16_t>(e >> 16)));
  }

  void Setup(int32_t width, int32_t height, int32_t maxEntries) {
    m_width = width;
    m_state.assign(static_cast<size_t>(width) * static_cast<size_t>(height), State());
    m_slot.assign(m_state.size(), kNotOpen);
    m_stamp = 1;
    // The heap starts where a node's four children share a half cache line: at 24 past a
    // multiple of 32 bytes, so that entry 1 and every fourth after it begin one.
    m_storage.assign(static_cast<size_t>(maxEntries) + 4, 0);
    const uintptr_t base = reinterpret_cast<uintptr_t>(m_storage.data());
    m_heap = m_storage.data() + ((24 + 32 - base % 32) % 32) / sizeof(Entry);
    m_size = 0;
    m_hasLane = false;
  }

  void Reset() {
    m_size = 0;
    m_hasLane = false;
    // The stamp has 27 bits: after that many searches every record is cleared once.
    if (++m_stamp >= (1u << (32 - kStampShift))) {
      std::fill(m_state.begin(), m_state.end(), State());
      m_stamp = 1;
    }
  }

  int32_t Size() const { return static_cast<int32_t>(m_state.size()); }
  int32_t Index(GridPos p) const { return p.y * m_width + p.x; }
  State* States() { return m_state.data(); }
  const State& At(int32_t i) const { return m_state[static_cast<size_t>(i)]; }
  uint32_t StampBits() const { return m_stamp << kStampShift; }
  // Whether this search has reached the cell (it is open or closed).
  bool Reached(const State& s) const { return (s.mark >> kStampShift) == m_stamp; }
  // The step the cell was reached by, kNoStep for the start and for a cell this search never
  // reached.
  uint32_t StepOf(int32_t i) const { return Reached(At(i)) ? At(i).mark & kStepMask : +kNoStep; }

  // The open list's least entry may wait beside the heap: a search heading straight for its goal
  // pushes a neighbour cheaper than anything open at almost every expansion and takes it next,
  // and that one then never enters the heap. Its entry stays below every entry in the heap.
  bool OpenEmpty() const { return !m_hasLane && m_size == 0; }
  Entry Top() const { return m_hasLane ? m_lane : m_heap[0]; }
  // Opens the cell at `index` with cost f, or lowers its cost when `open` says it is open.
  void Push(float f, GridPos cell, int32_t index, bool open) {
    if (open)
      Lower(MakeEntry(f, cell), index);
    else
      Open(MakeEntry(f, cell), index);
  }
  // A cell not open yet.
  void Open(Entry e, int32_t index) {
    int32_t& slot = m_slot[static_cast<size_t>(index)];
    if (m_hasLane) {
      if (e < m_lane) {
        HeapPush(m_lane);
        m_lane = e;
        slot = kInLane;
      } else {
        HeapPush(e, index);
      }
    } else if (m_size == 0 || e < m_heap[0]) {
      m_lane = e;
      m_hasLane = true;
      slot = kInLane;
    } else {
      HeapPush(e, index);
    }
  }
  // An open cell whose cost fell.
  void Lower(Entry e, int32_t index) {
    const int32_t slot = m_slot[static_cast<size_t>(index)];
    if (slot == kInLane) {
      m_lane = e;
      return;
    }
    Rise(static_cast<size_t>(slot), e, index);
    // The lane's entry must stay the least: it joins the heap.
    if (m_hasLane && e < m_lane) {
      m_hasLane = false;
      HeapPush(m_lane);
    }
  }
  // A cell's slot is read only while it is open, so the one handed out keeps its old one.
  Entry Pop() {
    if (m_hasLane) {
      m_hasLane = false;
      return m_lane;
    }
    return HeapPop();
  }

private:
  // Four children to a node: half the levels of a binary heap, and a node's children side by side.
  static constexpr size_t kArity = 4;

  void Place(size_t at, Entry e, int32_t index) {
    m_heap[at] = e;
    m_slot[static_cast<size_t>(index)] = static_cast<int32_t>(at);
  }
  void Place(size_t at, Entry e) { Place(at, e, Index(CellOf(e))); }
  void HeapPush(Entry e, int32_t index) { Rise(m_size++, e, index); }
  void HeapPush(Entry e) { HeapPush(e, Index(CellOf(e))); }
  // Places e, the entry of the cell at `index`, at `at` or above it.
  void Rise(size_t at, Entry e, int32_t index) {
    Entry* heap = m_heap;
    while (at > 0) {
      const size_t parent = (at - 1) / kArity;
      if (!(heap[parent] > e)) break;
      Place(at, heap[parent]);
      at = parent;
    }
    Place(at, e, index);
  }
  // The hole the top leaves goes down by the smaller children to the bottom, and the last entry
  // rises from there: it belongs near the bottom, so this costs fewer comparisons than sinking it
  // from the top, and choosing among four full children takes no branch.
  Entry HeapPop() {
    Entry* heap = m_heap;
    const Entry top = heap[0];
    const size_t size = --m_size;
    const Entry last = heap[size];
    if (size == 0) return top;
    size_t at = 0;
    for (;;) {
      const size_t first = kArity * at + 1;
      size_t child = first;
      if (first + kArity <= size) {
        // By adding the comparisons' results: which child is least cannot be foreseen, and a
        // jump on it is mistaken half the time.
        const size_t a = first + (heap[first + 1] < heap[first]);
        const size_t b = first + 2 + (heap[first + 3] < heap[first + 2]);
        const Entry ea = heap[a], eb = heap[b];
        child = a + (b - a) * (eb < ea);
      } else if (first < size) {
        for (size_t c = first + 1; c < size; ++c)
          if (heap[c] < heap[child]) child = c;
      } else {
        break;
      }
      Place(at, heap[child]);
      at = child;
    }
    Rise(at, last, Index(CellOf(last)));
    return top;
  }
  int32_t m_width = 0;
  std::vector<State> m_state;
  std::vector<int32_t> m_slot;
  uint32_t m_stamp = 1;
  std::vector<Entry> m_storage;
  Entry* m_heap = nullptr;
  size_t m_size = 0;
  Entry m_lane = 0;
  bool m_hasLane = false;
};
