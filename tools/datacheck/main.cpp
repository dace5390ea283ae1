// Usage: datacheck <game folder>
// Prints one "ERROR: " line per data fault and ends with status 1 when there is any, so that the
// build stops on it.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/datacheck/DataCheck.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: datacheck <game folder>\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::fprintf(stderr, "datacheck: cannot enter %s\n", argv[1]);
    return 2;
  }
  const std::vector<std::string> errors = CheckGameFolder();
  for (const std::string& line : errors) std::printf("%s\n", line.c_str());
  return errors.empty() ? 0 : 1;
}
