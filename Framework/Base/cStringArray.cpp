/*
 * Keeps strings in one raw heap block: the first m_Size slots hold constructed objects, and the
 * slots from there to m_Capacity are bare memory. SetSize creates and ends elements and replaces a
 * full block, while inserting and removing shift elements with Move. Storage and lifetime are
 * handled apart, so a slot must be constructed before use and then destroyed or moved out exactly
 * once.
 */
#include "Framework/Base/cStringArray.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Returns storage without running constructors. Running out of memory ends the program, so callers
// use the result unchecked.
cString* AllocBlock(int count) {
  void* p = ::operator new[](sizeof(cString) * static_cast<size_t>(count), std::nothrow);
  if (!p) {
    fputs("cStringArray: out of memory\n", stderr);
    abort();
  }
  return static_cast<cString*>(p);
}

void FreeBlock(cString* block) { ::operator delete[](static_cast<void*>(block)); }

}  // namespace

cStringArray::cStringArray() : m_Data(nullptr), m_Size(0), m_Capacity(0), m_GrowBy(0) {}

cStringArray::~cStringArray() { SetSize(0); }

// The first allocation is exact; later ones add spare slots so that repeated appends seldom
// reallocate. Size 0 frees the block but keeps the growth step.
void cStringArray::SetSize(int newSize, int growBy) {
  if (growBy != -1) m_GrowBy = growBy;
  if (newSize < 0) return;
  if (newSize == 0) {
    for (int i = 0; i < m_Size; ++i) m_Data[i].~cString();
    if (m_Data) FreeBlock(m_Data);
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
    return;
  }
  if (!m_Data) {
    m_Data = AllocBlock(newSize);
    for (int i = 0; i < newSize; ++i) new (&m_Data[i]) cString();
    m_Size = m_Capacity = newSize;
    return;
  }
  if (newSize <= m_Capacity) {
    for (int i = m_Size; i < newSize; ++i) new (&m_Data[i]) cString();
    for (int i = newSize; i < m_Size; ++i) m_Data[i].~cString();
    m_Size = newSize;
    return;
  }
  int step = m_GrowBy;
  if (step == 0) {
    step = m_Size / 8;
    if (step < 4) step = 4;
    if (step > 1024) step = 1024;
  }
  // With size and capacity both 100 and a step of 0, asking for 101 adds 100 / 8 = 12 and
  // allocates 112 slots; asking for 200 allocates 200.
  int capacity = m_Capacity + step;
  if (newSize > capacity) capacity = newSize;
  cString* block = AllocBlock(capacity);
  for (int i = 0; i < m_Size; ++i) Move(&block[i], &m_Data[i]);
  for (int i = m_Size; i < newSize; ++i) new (&block[i]) cString();
  FreeBlock(m_Data);
  m_Data = block;
  m_Capacity = capacity;
  m_Size = newSize;
}

// Elements move between slots by taking over the buffer, as a bitwise move would: no text is
// copied, and the source slot is left as raw storage that is not destroyed.
void cStringArray::Move(cString* to, cString* from) {
  // Construction sets up the hidden pointer that virtual functions need; copying the three fields
  // alone would not.
  new (to) cString();
  to->m_Text = from->m_Text;
  to->m_Capacity = from->m_Capacity;
  to->m_Length = from->m_Length;
}

void cStringArray::SetAtGrow(int index, const cString& text) {
  if (index < 0) return;
  if (index >= m_Size) SetSize(index + 1);
  m_Data[index].Assign(text);
}

void cStringArray::SetAtGrow(int index, const char* text) {
  if (index < 0) return;
  if (index >= m_Size) SetSize(index + 1);
  m_Data[index].Assign(text);
}

cString cStringArray::GetAt(int index) const {
  if (index < 0 || index >= m_Size) return cString();
  return m_Data[index];
}

void cStringArray::MakeRoom(int index, int count) {
  if (index < m_Size) {
    int oldSize = m_Size;
    SetSize(m_Size + count);
    // The top count slots were just constructed empty; they are dropped and the tail moves up.
    for (int i = oldSize; i < oldSize + count; ++i) m_Data[i].~cString();
    // Runs from the top down so that no unmoved element is overwritten: with 5 elements, index 1
    // and count 2, slot 4 goes to 6, 3 to 5, 2 to 4 and 1 to 3.
    for (int i = oldSize - 1; i >= index; --i) Move(&m_Data[i + count], &m_Data[i]);
    for (int i = index; i < index + count; ++i) new (&m_Data[i]) cString();
  } else {
    // An index past the end leaves empty strings in the gap.
    SetSize(index + count);
  }
}

void cStringArray::InsertAt(int index, const cString& text, int count) {
  if (index < 0 || count <= 0) return;
  cString copy(text);  // the text may be an element that is about to move
  MakeRoom(index, count);
  for (int i = index; i < index + count; ++i) m_Data[i].Assign(copy);
}

void cStringArray::InsertAt(int index, const char* text, int count) {
  if (index < 0 || count <= 0) return;
  cString copy(text);
  MakeRoom(index, count);
  for (int i = index; i < index + count; ++i) m_Data[i].Assign(copy.GetText());
}

void cStringArray::InsertAt(int start, const cStringArray& other) {
  if (start < 0 || other.m_Size == 0) return;
  if (&other == this) {
    cStringArray copy;
    copy.Copy(*this);
    InsertAt(start, copy);
    return;
  }
  MakeRoom(start, other.m_Size);
  for (int i = 0; i < other.m_Size; ++i) m_Data[start + i].Assign(other.m_Data[i]);
}

void cStringArray::RemoveAt(int index, int count) {
  if (index < 0 || index >= m_Size || count <= 0) return;
  if (count > m_Size - index) count = m_Size - index;
  for (int i = index; i < index + count; ++i) m_Data[i].~cString();
  // Runs upwards, so each target slot has already been destroyed or moved out. The capacity stays
  // as it was.
  for (int i = index + count; i < m_Size; ++i) Move(&m_Data[i - count], &m_Data[i]);
  m_Size -= count;
}

int cStringArray::Append(const cStringArray& other) {
  int oldSize = m_Size;
  // Read before SetSize, so that appending an array to itself copies just the old elements.
  int count = other.m_Size;
  SetSize(m_Size + count);
  for (int i = 0; i < count; ++i) m_Data[oldSize + i].Assign(other.m_Data[i]);
  return oldSize;
}

void cStringArray::Copy(const cStringArray& other) {
  if (&other == this) return;
  SetSize(other.m_Size);
  for (int i = 0; i < other.m_Size; ++i) m_Data[i].Assign(other.m_Data[i]);
}

void cStringArray::FreeExtra() {
  if (m_Size == m_Capacity) return;
  // A size of 0, as removals can leave, ends with no block at all.
  cString* block = m_Size > 0 ? AllocBlock(m_Size) : nullptr;
  for (int i = 0; i < m_Size; ++i) Move(&block[i], &m_Data[i]);
  if (m_Data) FreeBlock(m_Data);
  m_Data = block;
  m_Capacity = m_Size;
}
