// Shared by every fuzz target: a private temporary folder that is each input's working folder,
// user folder (QUELMARCH_HOME) and config folder, so nothing is written outside it; files made
// from the fuzzer's input inside it; and silent error boxes, so a refused input costs no box and
// a fatal report returns instead of ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IDirect3DDevice9;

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

// Reads a little-endian value out of the input without going past its end (0 beyond).
uint32_t take_u32(const uint8_t*& data, size_t& size);
uint8_t take_u8(const uint8_t*& data, size_t& size);

}  // namespace fuzz
