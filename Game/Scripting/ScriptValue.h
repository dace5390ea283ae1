// A script value: empty, a number, a string (an owned copy) or a pointer (a host object's
// address). Scheduled calls save their arguments as these.
#pragma once

#include <cstdint>
#include <string>

class cFile;

class ScriptValue {
public:
  enum Type : int32_t { TYPE_EMPTY = 0, TYPE_NUMBER = 1, TYPE_STRING = 2, TYPE_POINTER = 3 };
  // The longest string a stored value may hold.
  static const int32_t kMaxStoredLength = 1 << 20;

  ScriptValue() = default;
  ScriptValue(double number);
  ScriptValue(int32_t number) : ScriptValue(static_cast<double>(number)) {}
  ScriptValue(const char* text);
  ScriptValue(void* pointer);
  ScriptValue(const ScriptValue& other);
  ScriptValue& operator=(const ScriptValue& other);
  ~ScriptValue();

  Type GetType() const { return m_type; }
  // 0 for what is not a number.
  double GetNumber() const { return m_type == TYPE_NUMBER ? m_number : 0.0; }
  const char* GetString() const { return m_type == TYPE_STRING ? m_text : nullptr; }
  void* GetPointer() const { return m_type == TYPE_POINTER ? m_pointer : nullptr; }

  // The stored form: a 4-byte type, then 8 bytes (a number, or zero), or from version 16 on a
  // string as a 4-byte length and its characters. Pointers are stored as zero.
  bool Save(cFile& stream, int32_t version) const;
  // Refuses a bad type, a length beyond the bytes left or the limit, or a short stream, and
  // says where in error; the value is then unchanged.
  bool Load(cFile& stream, int32_t version, std::string* error = nullptr);

private:
  void Release();
  void CopyText(const char* text);

  Type m_type = TYPE_EMPTY;
  union {
    double m_number = 0.0;
    char* m_text;
    void* m_pointer;
  };
};
