// The particle script's tokenizer: classifies every token through the fixed keyword table,
// keeps the tokens in a list with a 1-based cursor, and offers the cursor moves and value
// readers of the script compiler and its events. A reader that fails returns false and leaves
// its message (a constant text) in `error`, the cursor where it stopped.
#pragma once

#include "Engine/Tokenizer.h"
#include "Engine/ilib/DynArray.h"
#include "Platform/d3d9/D3D9Types.h"

#include <cstdint>

enum ParticleTokenType {
  PTOKEN_NUMBER = 1,
  PTOKEN_EQUALS = 2,
  PTOKEN_COMMA = 3,
  PTOKEN_OPEN_PAREN = 4,
  PTOKEN_CLOSE_PAREN = 5,
  PTOKEN_OPEN_BRACE = 6,
  PTOKEN_CLOSE_BRACE = 7,
  PTOKEN_QUOTED = 8,
  PTOKEN_PARTICLESYSTEM = 9,
  PTOKEN_EVENTSEQUENCE = 10,
  PTOKEN_RANDOM = 11,
  PTOKEN_XYZ = 12,
  PTOKEN_RGBA = 13,
  PTOKEN_TEXTURE = 14,
  PTOKEN_MODEL = 15,
  PTOKEN_FADE = 16,
  PTOKEN_SO = 17,
  PTOKEN_AT = 18,
  PTOKEN_INITIAL = 19,
  PTOKEN_FINAL = 20,
  PTOKEN_COLOR_OP_NAME = 21,
  PTOKEN_ALPHA_OP_NAME = 22,
  PTOKEN_POSITION = 23,
  PTOKEN_NUMERIC_PROPERTY = 24,
  PTOKEN_VECTOR_PROPERTY = 25,
  PTOKEN_COLOROP = 26,
  PTOKEN_ALPHAOP = 27,
  PTOKEN_NUMBER_EVENT = 28,
  PTOKEN_VELOCITY = 29,
  PTOKEN_COLOR = 30,
  PTOKEN_UNKNOWN = 31,
};

struct Token {
  const char* text;  // in the tokenizer's pool; quoted strings keep their quotes
  int32_t type;      // ParticleTokenType
  int32_t line;      // of the token's last character, from 1
};

struct ParticleKeyword {
  const char* text;  // upper case
  int32_t type;
};

constexpr int PARTICLE_KEYWORD_COUNT = 57;
// Sorted by text ignoring case, so that it is searched as it stands.
extern const ParticleKeyword particle_keywords[PARTICLE_KEYWORD_COUNT];

// Orders two texts as the keyword table is sorted: byte by byte after upper-casing.
int compare_keyword_text(const char* a, const char* b);

// Colour and alpha op values, as the drawing combines them into the stage mode word.
enum {
  PARTICLE_COLOR_MODULATE = 0,
  PARTICLE_COLOR_VERTEX = 1,
  PARTICLE_COLOR_TEXTURE = 2,
  PARTICLE_ALPHA_MODULATE = 0,
  PARTICLE_ALPHA_VERTEX = 16,
  PARTICLE_ALPHA_TEXTURE = 32,
};

extern const char PARTICLE_MSG_END_OF_FILE[];  // "Unexpected end-of-file."

class ParticleEmitterTokenizer : public Tokenizer {
public:
  DynArray tokens;              // of Token; its cursor is the parser's position
  const char* error = nullptr;  // message of the last reader that failed

  ParticleEmitterTokenizer();
  ~ParticleEmitterTokenizer() override;

  // Drops an empty text; appends the classified token and puts the cursor on it.
  void add_token(const char* text, int line) override;
  static int classify(const char* text);
  // The decimal number at the start of the text (sign, digits, fraction, exponent); 0 when
  // there is none. Values beyond the float range are held at its ends.
  static float number_value(const char* text);

  int token_count() const { return tokens.count; }
  void rewind() { tokens.cursor = tokens.count > 0 ? 1 : 0; }
  Token* current_token() const { return static_cast<Token*>(tokens.element(tokens.cursor)); }
  // The next token, or null with "Unexpected end-of-file." at the last one.
  Token* next_token();

  // Readers start on the current token and, on success, leave the cursor after the value.
  bool parse_number(float range[2]);
  bool parse_vector(D3DVECTOR& low, D3DVECTOR& high);
  bool parse_color(uint8_t low[4], uint8_t high[4]);  // red, green, blue, alpha
  bool parse_time(float range[2], uint8_t& fade, float initial_time, float final_time);
  bool parse_color_op(int32_t& op);
  bool parse_alpha_op(int32_t& op);

  bool fail(const char* message) {
    error = message;
    return false;
  }
};

// Low 8 bits of a value truncated toward zero, also for values beyond the integer range.
uint8_t particle_low_byte(float value);
