// How the data tools are called: a wrong number of arguments prints the usage and exits 2; a
// failed step prints the tool's name and the reason and exits 1, so a build step that runs the
// tool says which tool stopped and why.
#pragma once

#include <cstdio>
#include <string>

namespace demo_tools {

// True when the arguments after the program's name number least to most; otherwise prints
// "usage: " and the usage line.
inline bool called_with(int argc, int least, int most, const char* usage) {
  if (argc - 1 >= least && argc - 1 <= most) return true;
  std::fprintf(stderr, "usage: %s\n", usage);
  return false;
}

// The exit code of a failed step, after its reason.
inline int failed(const char* tool, const std::string& error) {
  std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
  return 1;
}

}  // namespace demo_tools
