// What the readers of the actor files (bone trees, animation sets, models, actor definitions)
// and of the mesh sections share: their one-line reports and checked reads over a FileMem.
// Every short read or count out of range is reported once, with the file, the field and the
// offset at which the field starts, and sticks; nothing is read past the data.
#pragma once

#include <cstdint>

class FileMem;

namespace anim_file {

// Where the reports go; the debug output unless set.
extern void (*log_output)(const char* line);
void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text order without regard to case, as bone names and ACTION_IDs are matched.
int compare_nocase(const char* a, const char* b);

class Reader {
public:
  // `kind` names the file kind in reports ("Bone tree", "Animation set"); the reports go to
  // *output as it is when they are made, and a short read says `ends` ("the file ends early").
  Reader(FileMem* f, const char* kind, void (**output)(const char* line) = &log_output,
         const char* ends = "the file ends early")
      : m_f(f), m_kind(kind), m_output(output), m_ends(ends) {}

  bool ok() const { return m_ok; }
  FileMem* file() const { return m_f; }
  int64_t left() const;
  int64_t offset() const;
  bool fail(const char* field, const char* what);
  bool bytes(void* out, int64_t n, const char* field);
  bool skip(int64_t n, const char* field);
  bool i32(int32_t& out, const char* field);
  bool u16(uint16_t& out, const char* field);
  bool i16(int16_t& out, const char* field);
  bool u8(uint8_t& out, const char* field) { return bytes(&out, 1, field); }
  bool f32(float& out, const char* field);
  bool floats(float* out, int n, const char* field);
  // A count of records of at least `record` bytes each: refused when negative, above `max` or
  // larger than the bytes that remain could hold.
  bool count(int32_t& out, const char* field, int64_t max, int64_t record);
  // A zero-padded text field of n bytes into out[n + 1], always terminated.
  bool text(char* out, int n, const char* field);

private:
  FileMem* m_f;
  const char* m_kind;
  void (**m_output)(const char* line);
  const char* m_ends;
  bool m_ok = true;
};

}  // namespace anim_file
