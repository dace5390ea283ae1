// Zip archives (the multiplayer scenario transfer): an archive from a peer unpacked into a
// folder. Whatever it holds, nothing may land outside that folder.
#include "FuzzSupport.h"

#include "Framework/Base/cDirectorySupport.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>

namespace {

// True when every entry of the temporary folder is the archive itself or lies under "out".
bool only_inside(const std::string& path, bool top) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return true;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (top && std::strcmp(entry->d_name, "out") != 0 && std::strcmp(entry->d_name, "archive.zip") != 0) {
      std::fprintf(stderr, "unpacked outside its folder: %s\n", entry->d_name);
      ok = false;
    }
  }
  closedir(dir);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  fuzz::clear_folder();
  if (!fuzz::write_file("archive.zip", data, size)) return 0;
  cDirectorySupport::GetInstance()->UnzipFile("archive.zip", "out");
  if (!only_inside(fuzz::folder(), true)) std::abort();
  cDirectorySupport::DestroyInstance();
  return 0;
}
