// Every particle script of "SCRIPT\PSCRIPT\" compiled once into an emitter and kept for the life
// of the program, so that actions of actors can start particle effects by script file name. The
// emitters are templates only: the effect list plays copies that take over their sequences.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ParticleEmitter;

// Script files larger than this are refused: a script is a short text.
constexpr int32_t PARTICLE_SCRIPT_MAX_BYTES = 1 << 20;

struct ParticleScriptEntry {
  std::string name;   // the file name with its extension
  int16_t index = 0;  // 1-based
  std::unique_ptr<ParticleEmitter> emitter;
};

class ParticleScriptLibrary {
public:
  // Releases what was loaded, then compiles every "SCRIPT\PSCRIPT\*.txt". A script with errors
  // still makes an entry with what its compile built; a file that cannot be read or is too large
  // makes none and is named in last_error().
  static void load();
  static void release();
  // The 1-based entry whose file name equals the name ignoring case; 0 none.
  static int32_t find(const char* name);
  // The template emitter of entry i (1-based); null outside 1..count.
  static ParticleEmitter* emitter(int32_t index);
  static int32_t count();
  static bool loaded();
  static const char* last_error();

  // Reads and compiles one script file into a new entry; false (nothing added) when the file
  // cannot be read or is too large.
  static bool add_file(const char* path, const char* name);
};
