// A compiled particle script: the system's name, position range and blending modes and its
// event sequences, as the emitters that play the script take them over. compile turns one
// script text into this form; the last compile's report is in particle_compile_message.
#pragma once

#include "Engine/ParticleSequence.h"
#include "Engine/ilib/DynArray.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

class ParticleEmitterTokenizer;
class ParticleEvent;
struct Token;

// The message of the last compile, success or error; at most 255 characters.
constexpr int PARTICLE_MESSAGE_MAX = 255;
extern char particle_compile_message[PARTICLE_MESSAGE_MAX + 1];
extern const char PARTICLE_MSG_SUCCESS[];  // "0 error(s), you're good to go!"

// The only version of the script text.
extern const char PARTICLE_SCRIPT_VERSION[];  // "1.00"

// Caps on values that later size things: the quads of one sequence must fit one plane (65,535
// vertices, four a particle), and a particle's texture frame is a 16-bit number. Larger values
// are held at the cap and the compile message says so.
constexpr int PARTICLE_MAX_PARTICLES = 16383;
constexpr int PARTICLE_MAX_TEXTURE_FRAMES = 32767;

class ParticleScript {
public:
  char name[PARTICLE_NAME_MAX + 1] = {};
  D3DVECTOR position_range[2] = {};  // low, high
  D3DVECTOR position = {0, 0, 0};    // drawn from the range by a successful compile
  int16_t source_blend = 0;
  int16_t dest_blend = 0;
  DynArray sequences;  // of ParticleSequence*, owned, in script order

  ParticleScript();
  ~ParticleScript();
  ParticleScript(const ParticleScript&) = delete;
  ParticleScript& operator=(const ParticleScript&) = delete;

  // Replaces the sequences with those of the script; false leaves none and the reason in
  // particle_compile_message. The name may already be set by a failed compile.
  bool compile(const char* text);
  void clear_sequences();
  int sequence_count() const { return sequences.count; }
  ParticleSequence* sequence(int i) const;  // 1-based, null outside the list

  // An empty event of the kind that the keyword names, or null.
  static ParticleEvent* create_event(const char* keyword);

private:
  char built_[PARTICLE_MESSAGE_MAX + 1] = {};  // a failure message made from a token
  char notes_[PARTICLE_MESSAGE_MAX + 1] = {};  // values held at a cap

  bool parse_script(ParticleEmitterTokenizer& tokenizer);
  bool parse_system_block(ParticleEmitterTokenizer& tokenizer);
  bool parse_sequence_block(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer);
  bool parse_event(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer);
  // The value after the keyword's "=" (the cursor on it), stored as the keyword says.
  bool parse_numeric_property(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer, const Token& keyword);
  bool parse_vector_property(ParticleSequence& sequence, ParticleEmitterTokenizer& tokenizer, const Token& keyword);
  // On a property keyword: refused after `late`, then "=" and the cursor on the value.
  bool property_start(ParticleEmitterTokenizer& tokenizer, bool late, const char* late_message);
  bool unexpected(ParticleEmitterTokenizer& tokenizer, const char* block);
  int32_t capped(const char* property, int line, float value, int32_t cap);
};
