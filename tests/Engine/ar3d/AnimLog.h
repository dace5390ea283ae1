// Collects the report lines of the actor file readers for one test.
#pragma once

#include "Engine/ar3d/AnimFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A static inside an inline function gives one list to every source file that includes this.
inline std::vector<std::string>& anim_log_lines() {
  static std::vector<std::string> lines;
  return lines;
}

struct AnimLogCapture {
  AnimLogCapture() {
    anim_log_lines().clear();
    // The lambda captures nothing and reaches the list through the function.
    anim_file::log_output = [](const char* line) { anim_log_lines().push_back(line); };
  }
  // Resets to null, not to an earlier hook, so captures must not overlap.
  ~AnimLogCapture() { anim_file::log_output = nullptr; }
  bool contains(const std::string& text) const {
    for (const std::string& l : anim_log_lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  size_t count() const { return anim_log_lines().size(); }
};
