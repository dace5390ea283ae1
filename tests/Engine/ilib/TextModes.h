// Puts the character-set layer into a chosen mode for a test and back into the
// single-byte mode afterwards (the layer is process-wide).
#pragma once

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/TextPtr.h"

#include <gtest/gtest.h>

#include <string>

// A locale name and a code page that are both refused leave the given mode.
// The box that says so is taken by a recorder.
inline void select_text_mode(int mode, const char* lead_ranges = "") {
  ErrorBoxRecorder boxes;
  set_code_page("no-such-locale", 0xFFFFFFFFu, mode, lead_ranges);
}

// Mode 1 over the Japanese double-byte code page.
inline void select_code_page_932() { set_code_page("Japanese_Japan.932", 932, 0, ""); }

class TextModeTest : public ::testing::Test {
protected:
  void TearDown() override { select_text_mode(0); }
};

// Wide text of the wide mode: two bytes per unit, high byte first, two zero bytes at the end.
inline std::string wide(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c >> 8));
    out.push_back(static_cast<char>(c & 0xFF));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}
