// The report lines the engine's model readers (meshes, skeletons, animations) write while a test
// reads the tool's output back, collected for the test to look at; the readers' hooks are
// cleared when the collection ends.
#pragma once

#include "Engine/ar3d/AnimFile.h"
#include "Engine/ar3d/PlaneMesh.h"

#include <string>
#include <vector>

struct ReaderReports {
  ReaderReports() {
    Lines().clear();
    plane_mesh::log_output = &Note;
    anim_file::log_output = &Note;
  }
  ~ReaderReports() {
    plane_mesh::log_output = nullptr;
    anim_file::log_output = nullptr;
  }
  ReaderReports(const ReaderReports&) = delete;
  ReaderReports& operator=(const ReaderReports&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Note(const char* line) { Lines().push_back(line); }
};
