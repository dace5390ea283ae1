// The framework's string: a zero-terminated byte buffer from the C heap, in the current
// multibyte code page, with its capacity and length counted in bytes.
#pragma once

#include <cstdint>

class cStringArray;

class cString {
public:
  cString();
  cString(const cString& other);
  cString(const char* text);
  cString(const char16_t* text);
  cString(int count, char fill);
  virtual ~cString();

  cString& operator=(const cString& other) {
    Assign(other);
    return *this;
  }
  cString& operator=(const char* text) {
    Assign(text);
    return *this;
  }

  void Assign(const char* text);
  void Assign(const cString& other);
  void AssignWide(const char16_t* text);
  void Clear();

  // An empty string sorts after every non-empty one.
  int Compare(const char* other, bool ignoreCase) const;
  int Compare(const cString& other, bool ignoreCase) const;

  // A failed Find leaves *pos at length - needle length + 1; a failed FindLast at -1.
  bool Find(const char* needle, int* pos, bool ignoreCase) const;
  bool Find(const cString& needle, int* pos, bool ignoreCase) const;
  bool FindLast(const char* needle, int* pos, bool ignoreCase) const;
  bool FindLast(const cString& needle, int* pos, bool ignoreCase) const;

  void Append(const char* text);
  void Append(const cString& other);
  friend cString operator+(const cString& a, const cString& b);

  void Insert(int pos, const char* text);
  void Insert(int pos, const cString& other);
  void InsertChar(int pos, char c);
  void Delete(int pos, int count);

  cString Mid(int start, int count, cString& result) const;
  cString Left(int count, cString& result) const;
  cString Right(int count, cString& result) const;

  void TrimLeft();
  void TrimRight();
  void SetLength(int n, char fill);

  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Past the end the string grows, and the new bytes are zero.
  char* At(int index);

  char* CopyTo(char* buffer, int size) const;
  char16_t* CopyToWide(char16_t* buffer, int size) const;

  int ToInt() const;
  int ToIntOrZero() const;
  long ToLong() const;
  double ToDouble() const;
  float ToFloat() const;

  void Grow(int n);
  void Compact();

  bool IsEmpty() const { return m_Text == nullptr || m_Length == 0; }
  const char* GetText() const { return m_Text; }
  char* GetText() { return m_Text; }
  int GetLength() const { return m_Length; }
  int GetCapacity() const { return m_Capacity; }

private:
  friend class cStringArray;

  void Release();
  void RoomFor(int n);
  void AssignBytes(const char* bytes, int n);
  static cString Piece(const char* from, int count, cString& result);
  void InsertBytes(int pos, const char* bytes, int n);
  void AppendBytes(const char* bytes, int n);
  bool Owns(const char* p) const { return m_Text && p >= m_Text && p < m_Text + m_Capacity; }

  char* m_Text;
  int32_t m_Capacity;
  int32_t m_Length;
};

// A string's characters; an empty string may hold none at all.
inline const char* TextOf(const cString& s) { return s.GetText() ? s.GetText() : ""; }
// A text that may be null; "" for none.
inline const char* TextOf(const char* s) { return s ? s : ""; }
