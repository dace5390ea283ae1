// A growable array of cString; the INI files keep their lines in one.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cStringArray {
public:
  cStringArray();
  ~cStringArray();
  cStringArray(const cStringArray&) = delete;
  cStringArray& operator=(const cStringArray&) = delete;

  // growBy -1 keeps the growth step; a step of 0 grows by an eighth of the size (4 to 1,024).
  void SetSize(int newSize, int growBy = -1);
  void SetAtGrow(int index, const cString& text);
  void SetAtGrow(int index, const char* text);
  cString GetAt(int index) const;
  void InsertAt(int index, const cString& text, int count = 1);
  void InsertAt(int index, const char* text, int count = 1);
  void InsertAt(int start, const cStringArray& other);
  void RemoveAt(int index, int count = 1);
  int Append(const cStringArray& other);
  void Copy(const cStringArray& other);
  void FreeExtra();

  int GetSize() const { return m_Size; }
  int GetCapacity() const { return m_Capacity; }
  int GetGrowBy() const { return m_GrowBy; }

private:
  void MakeRoom(int index, int count);
  static void Move(cString* to, cString* from);

  cString* m_Data;
  int32_t m_Size;
  int32_t m_Capacity;
  int32_t m_GrowBy;
};
