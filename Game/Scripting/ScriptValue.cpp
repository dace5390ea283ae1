/*
 * Holds one script value in a type tag and a union, and moves it to and from a stream. Only a
 * string owns memory, so copying, assignment and loading all go through Release and CopyText to
 * keep one owner for each text. Save and Load must agree on the layout for a given version.
 */
#include "Game/Scripting/ScriptValue.h"

#include <cstring>

#include "Framework/Base/cFile.h"
#include "Platform/win32/LittleEndian.h"

ScriptValue::ScriptValue(double number) : m_type(TYPE_NUMBER) { m_number = number; }

ScriptValue::ScriptValue(const char* text) : m_type(TYPE_STRING) { CopyText(text); }

ScriptValue::ScriptValue(void* pointer) : m_type(TYPE_POINTER) { m_pointer = pointer; }

ScriptValue::ScriptValue(const ScriptValue& other) : m_type(other.m_type) {
  // A number, a pointer and an empty value are all covered by copying the union's eight bytes; a
  // string needs its own text.
  if (m_type == TYPE_STRING)
    CopyText(other.m_text);
  else
    std::memcpy(&m_number, &other.m_number, sizeof m_number);
}

ScriptValue& ScriptValue::operator=(const ScriptValue& other) {
  // Without this test, Release would free the text that is about to be copied.
  if (this == &other) return *this;
  Release();
  m_type = other.m_type;
  if (m_type == TYPE_STRING)
    CopyText(other.m_text);
  else
    std::memcpy(&m_number, &other.m_number, sizeof m_number);
  return *this;
}

ScriptValue::~ScriptValue() { Release(); }

void ScriptValue::Release() {
  if (m_type == TYPE_STRING) delete[] m_text;
  m_type = TYPE_EMPTY;
  m_number = 0.0;
}

// Does not free what m_text held before, so the value must be new or released. Null text stays a
// string with a null pointer.
void ScriptValue::CopyText(const char* text) {
  if (!text) {
    m_text = nullptr;
    return;
  }
  const size_t length = std::strlen(text);
  m_text = new char[length + 1];
  std::memcpy(m_text, text, length + 1);
}

bool ScriptValue::Save(cFile& stream, int32_t version) const {
  unsigned char head[12] = {};
  put_le32(head, static_cast<uint32_t>(m_type));
  if (m_type == TYPE_STRING && version >= 16) {
    const size_t length = m_text ? std::strlen(m_text) : 0;
    // Tested before the first write, so a refused string leaves nothing in the stream.
    if (length > static_cast<size_t>(kMaxStoredLength)) return false;
    put_le32(head + 4, static_cast<uint32_t>(length));
    if (stream.Write(head, 8) != 8) return false;
    return length == 0 || stream.Write(m_text, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
  }
  // Other types keep the zeros of head. From version 16 on, "abc" takes 4 + 4 + 3 = 11 bytes; a
  // number takes 12.
  if (m_type == TYPE_NUMBER) {
    uint64_t bits = 0;
    std::memcpy(&bits, &m_number, sizeof bits);
    put_le64(head + 4, bits);
  }
  return stream.Write(head, 12) == 12;
}

bool ScriptValue::Load(cFile& stream, int32_t version, std::string* error) {
  const int32_t at = stream.Seek(0, 1);
  auto fail = [&](const char* what) {
    if (error) *error = "script value at offset " + std::to_string(at) + ": " + what;
    return false;
  };
  unsigned char head[8];
  if (stream.Read(head, 4) != 4) return fail("the stream ends inside the type");
  const int32_t type = le_i32(head);
  if (type < TYPE_EMPTY || type > TYPE_POINTER) return fail("unknown type");
  if (type == TYPE_STRING && version >= 16) {
    if (stream.Read(head, 4) != 4) return fail("the stream ends inside the length");
    const int32_t length = le_i32(head);
    // Comparing with the bytes left before allocating keeps a damaged length from reserving memory
    // for text that is not there.
    const int32_t left = stream.GetSize() - stream.Seek(0, 1);
    if (length < 0 || length > kMaxStoredLength || length > left) return fail("bad string length");
    char* text = new char[static_cast<size_t>(length) + 1];
    if (length > 0 && stream.Read(text, length) != length) {
      delete[] text;
      return fail("the stream ends inside the string");
    }
    text[length] = '\0';
    // The old value is released only now, when the whole text has been read, so each failure above
    // leaves it unchanged.
    Release();
    m_type = TYPE_STRING;
    m_text = text;
    return true;
  }
  if (stream.Read(head, 8) != 8) return fail("the stream ends inside the value");
  Release();
  m_type = static_cast<Type>(type);
  if (type == TYPE_NUMBER || type == TYPE_EMPTY) {
    // An empty value keeps its zero; a number its bits.
    const uint64_t bits = le64(head);
    if (type == TYPE_NUMBER) std::memcpy(&m_number, &bits, sizeof bits);
  } else {
    // A pointer means nothing in another run; a string before version 16 kept no text.
    m_pointer = nullptr;
  }
  return true;
}
