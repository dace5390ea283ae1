// The demo game folder that the build assembles beside the test programs ("game" next to
// "tests"), for tests that read its files as the program does.
#pragma once

#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// The path of a file or folder of the built game folder; empty when this program's own path
// cannot be read.
inline std::string BuiltGameFile(const std::string& relative) {
  char exe[PATH_MAX] = {};
  if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0) return "";
  const std::string self = exe;
  return self.substr(0, self.rfind('/')) + "/../game/" + relative;
}

// The built game folder's screen descriptions copied into `folder`/Assets/Screens, where the
// program reads them; false when the copy failed.
inline bool CopyBuiltScreens(const std::string& folder = ".") {
  const std::string screens = BuiltGameFile("Assets/Screens");
  if (screens.empty()) return false;
  return std::system(
             ("mkdir -p '" + folder + "/Assets' && cp -r '" + screens + "' '" + folder + "/Assets/'").c_str()) == 0;
}
