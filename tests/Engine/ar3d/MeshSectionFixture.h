// The mesh readers over a texture folder of the tests' own rock, bark and glass pictures: one
// plane to read into, the readers' report lines collected, and a section read from a block of
// exactly its size, so that a read past its end is caught.
#pragma once

#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMesh.h"
#include "Engine/ilib/FileMem.h"
#include "TextureFixture.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace texture_test {

class MeshSectionFixture : public TextureFixture {
protected:
  void SetUp() override { SetUpWith({}); }
  // With pictures of these names besides the shared three.
  void SetUpWith(std::initializer_list<const char*> more) {
    TextureFixture::SetUp();
    make("rock.tga", solid_tga(8, 8));
    make("bark.tga", solid_tga(8, 8));
    for (const char* name : more) make(name, solid_tga(8, 8));
    make("glass.tga", solid_tga(8, 8, 0x80FFFFFFu));
    start();
    plane_mesh::log_output = [](const char* line) { log_lines().push_back(line); };
    plane.init(1, 0);
  }
  void TearDown() override {
    plane.destroy();
    plane_mesh::log_output = nullptr;
    TextureFixture::TearDown();
  }

  // `read(&file)` over the section's bytes in a stream of that name; the reader's result.
  template <class Read>
  int read_section(const char* name, const std::string& bytes, Read read) {
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    FileMem f;
    f.open_memory(image.data(), static_cast<int>(image.size()));
    std::strcpy(f.name, name);
    const int result = read(&f);
    last_end = f.tell();
    return result;
  }
  static std::vector<std::array<uint16_t, 3>> triangles(const Plane& p) {
    std::vector<std::array<uint16_t, 3>> out;
    for (int t = 0; t < p.triangle_count; ++t)
      out.push_back({p.triangles[3 * t], p.triangles[3 * t + 1], p.triangles[3 * t + 2]});
    return out;
  }
  static bool logged(const std::string& part) { return texture_test::logged(part); }
  static int32_t users(const char* name) { return texture_test::users(name); }

  Plane plane;
  // Where the last read left the stream.
  int last_end = 0;
};

}  // namespace texture_test
