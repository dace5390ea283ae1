// Character-set layer: a text pointer that moves by characters, and string
// operations that count in characters of the mode chosen at start-up.
//
// Modes: 0 single-byte, 1 code page (one or two bytes by the multibyte code page),
// 2 wide (two-byte units, first byte the high half), 3 lead-byte (bytes marked by
// the lead-byte ranges start a two-byte character). The mode is resolved once into
// a routine table, so no operation tests it.
#pragma once

#include <cstddef>
#include <cstdint>

class TextPtr {
public:
  TextPtr() : m_p(nullptr) {}
  TextPtr(std::nullptr_t) : m_p(nullptr) {}  // NOLINT
  TextPtr(char* p) : m_p(p) {}               // NOLINT: plain pointers stand in for TextPtr arguments
  // Read-only texts are accepted too; writing through them is the caller's fault.
  TextPtr(const char* p) : m_p(const_cast<char*>(p)) {}  // NOLINT
  TextPtr(const TextPtr&) = default;
  TextPtr& operator=(const TextPtr&) = default;
  TextPtr& operator=(std::nullptr_t) {
    m_p = nullptr;
    return *this;
  }
  TextPtr& operator=(char* p) {
    m_p = p;
    return *this;
  }
  TextPtr& operator=(const char* p) {
    m_p = const_cast<char*>(p);
    return *this;
  }

  char* ptr() const { return m_p; }
  bool is_null() const { return m_p == nullptr; }

  // Character value at the pointer; 0 at the terminator.
  uint32_t get() const;
  // Moves one character on and returns the moved pointer.
  TextPtr& next();
  TextPtr& operator++() { return next(); }
  TextPtr operator++(int) {
    TextPtr old(*this);
    next();
    return old;
  }
  // n characters on (n < 0: unchanged); the receiver stays where it is.
  TextPtr advance(int n) const;
  // Writes the character here and returns the position just after it.
  TextPtr put(uint32_t ch) const;

  int length() const;
  int byte_size() const;
  int byte_size_terminated() const;  // byte_size plus the terminator's unit

  TextPtr copy(TextPtr text) const;      // with its terminator; returns the receiver
  TextPtr copy_end(TextPtr text) const;  // returns the position of the copied terminator
  TextPtr copy_range(TextPtr begin, TextPtr end) const;
  void copy_trimmed(TextPtr text, int n) const;
  void ncopy(TextPtr text, int n) const;
  void nbcopy(TextPtr text, int n) const;
  void cat(TextPtr text) const;
  void ncat(TextPtr text, int n) const;
  void nbcat(TextPtr text, int n) const;

  TextPtr find_char(uint32_t ch) const;
  TextPtr find_last_char(uint32_t ch) const;
  TextPtr find_text(TextPtr text) const;

  int compare(TextPtr text) const;
  int ncompare(TextPtr text, int n) const;
  int nbcompare(TextPtr text, int n) const;
  int collate(TextPtr text) const;
  int ncollate(TextPtr text, int n) const;
  int icollate(TextPtr text) const;
  int nicollate(TextPtr text, int n) const;

  TextPtr find_any(TextPtr set) const;
  int span_not(TextPtr set) const;
  int span(TextPtr set) const;
  TextPtr skip_set(TextPtr set) const;
  // Next token separated by the delimiters; the receiver keeps the position for
  // the next call and becomes null when the text is used up.
  TextPtr token(TextPtr delimiters);

  void lower() const;
  void upper() const;

  friend bool operator==(const TextPtr& a, const TextPtr& b) { return a.m_p == b.m_p; }
  friend bool operator!=(const TextPtr& a, const TextPtr& b) { return a.m_p != b.m_p; }
  friend bool operator<(const TextPtr& a, const TextPtr& b) { return a.addr() < b.addr(); }
  friend bool operator>(const TextPtr& a, const TextPtr& b) { return a.addr() > b.addr(); }
  // A null pointer is ordered only against another null pointer.
  friend bool operator<=(const TextPtr& a, const TextPtr& b) {
    if (a.m_p == nullptr || b.m_p == nullptr) return a.m_p == b.m_p;
    return a.addr() <= b.addr();
  }
  friend bool operator>=(const TextPtr& a, const TextPtr& b) {
    if (a.m_p == nullptr || b.m_p == nullptr) return a.m_p == b.m_p;
    return a.addr() >= b.addr();
  }

private:
  uintptr_t addr() const { return reinterpret_cast<uintptr_t>(m_p); }
  char* m_p;
};

// Chooses the mode. A locale name the C library accepts, or failing that a code
// page it can set, selects mode 1; otherwise "Code Page %u not supported" is shown
// and `mode` stays. Modes above 3 change nothing further. `lead_ranges` ("81-9f,e0-fc")
// fills the lead-byte table of mode 3.
void set_code_page(const char* locale_name, unsigned code_page, int mode, const char* lead_ranges);

uint32_t char_lower(uint32_t ch);
uint32_t char_upper(uint32_t ch);

// Current mode (0 to 3) and character unit size in bytes (1, or 2 in mode 2).
int text_mode();
int text_unit_size();
