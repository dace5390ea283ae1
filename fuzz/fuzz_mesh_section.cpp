// Static mesh sections: any bytes are read into a plane or refused, never read past their end,
// and a destroyed plane leaves no texture reference behind. A plane that reads is written as a
// version-50 section, read back and written again: both writes must hold the same bytes.
#include "FuzzSupport.h"

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ilib/File.h"
#include "Engine/ilib/FileMem.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The plane's version-50 section as the writer leaves it in a file; empty when it writes none.
std::string Written(Plane& p, const char* name) {
  File out;
  if (!out.create(name, 0)) return std::string();
  const bool wrote = p.write_mesh(&out) != 0;
  out.close();
  if (!wrote) return std::string();
  FileMem in;
  if (!in.open(name, 0)) std::abort();
  return std::string(reinterpret_cast<const char*>(in.buffer), static_cast<size_t>(in.size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  fuzz::quiet_mesh_reading();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryInput input(data, size);
  FileMem& f = input.file();
  Plane p;
  p.init(1, 0);
  const int read = p.read_mesh(&f, 0);
  if (f.tell() < 0 || f.tell() > static_cast<int>(size)) std::abort();
  fuzz::check_triangle_corners(p);
  if (read) {
    fuzz::InFolder here;
    const std::string first = Written(p, "first.sec");
    if (!first.empty()) {
      Plane back;
      back.init(1, 0);
      std::vector<uint8_t> stored(first.begin(), first.end());
      FileMem again;
      again.open_memory(stored.data(), static_cast<int>(stored.size()));
      if (!back.read_mesh(&again, 0)) std::abort();
      if (Written(back, "second.sec") != first) std::abort();
      back.destroy();
    }
    fuzz::clear_folder();
  }
  fuzz::destroy_plane(p);
  return 0;
}
