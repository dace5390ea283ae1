// Shared by every fuzz target: a private temporary folder that is each input's working folder,
// user folder (QUELMARCH_HOME) and config folder, so nothing is written outside it; files made
// from the fuzzer's input inside it; and silent error boxes, so a refused input costs no box and
// a fatal report returns instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/ilib/FileMem.h"

class IDirect3DDevice9;
struct Plane;

namespace fuzz {

// Once per process, from LLVMFuzzerInitialize: makes the folder, points the user and config
// folders at it and silences the boxes. FuzzSupport.cpp defines a weak LLVMFuzzerInitialize that
// does only this, so a target needs its own only for more set-up (and then calls init() first).
void init();

// The folder is the working folder while one of these lives (readers take names relative to the
// game's folder). Each input runs inside one, so the fuzzer's own paths, relative to where it
// was started, keep working between inputs.
class InFolder {
public:
  InFolder();
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

private:
  int saved_;
};

// A small windowed device on the null rendering backend, made on the first call and kept for the
// process; the process aborts when none can be made (the target could test nothing).
IDirect3DDevice9* null_device();

// The temporary folder, ending without a separator.
const std::string& folder();

// Writes the bytes to `name` inside the folder (sub-folders made as needed) and gives the full
// path. False when the file could not be written.
bool write_file(const std::string& name, const uint8_t* data, size_t size, std::string* path = nullptr);

// Empties the folder, so each input starts from nothing.
void clear_folder();
// Empties the folder and writes the input as its one file; false when it could not be written.
bool only_file(const std::string& name, const uint8_t* data, size_t size);

// Bytes in a block of their own of exactly their size, open as a memory file, so that a read past
// their end is caught.
class MemoryInput {
public:
  MemoryInput(const uint8_t* data, size_t size) : image_(data, data + size) {
    file_.open_memory(image_.data(), static_cast<int>(image_.size()));
  }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
  FileMem& file() { return file_; }
  int size() const { return static_cast<int>(image_.size()); }

private:
  std::vector<uint8_t> image_;
  FileMem file_;
};

// The mesh and texture readers' report lines silenced (a refused input is not news) and the
// texture manager started, for the targets that read planes.
void quiet_mesh_reading();
// Aborts unless every triangle corner of the plane names one of its vertices (with `allow_none`,
// or the index that names none).
void check_triangle_corners(const Plane& p, bool allow_none = false);
// Destroys the plane and aborts if any texture is still referenced afterwards.
void destroy_plane(Plane& p);
// Only the texture manager's report lines silenced, for the targets that name textures.
void quiet_textures();

// Reads a little-endian value out of the input without going past its end (0 beyond).
uint32_t take_u32(const uint8_t*& data, size_t& size);
uint8_t take_u8(const uint8_t*& data, size_t& size);

}  // namespace fuzz
