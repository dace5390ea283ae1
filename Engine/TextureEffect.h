// Texture stage programs: multi-texture set-ups kept as data in the archive
// "RESOURCE\texteff.res", one program per entry. A texture mode 0x1000000 | pass << 16 | n
// selects pass `pass` of program n (1-based archive position); the texture-mode applier sets
// the stages from it.
#pragma once

#include <cstdint>

constexpr int TEXTURE_EFFECT_PASSES = 5;
constexpr int TEXTURE_EFFECT_STAGES = 4;
constexpr int TEXTURE_EFFECT_NAME_MAX = 32;

struct TextureEffect {
  int16_t number;  // 1-based archive position
  char name[TEXTURE_EFFECT_NAME_MAX + 1];
  // A refused entry keeps its number, so that the programs after it keep theirs, and names no
  // program.
  uint8_t valid;
  int16_t pass_count;
  int16_t pass_value_a[TEXTURE_EFFECT_PASSES];
  int16_t stage_count[TEXTURE_EFFECT_PASSES];
  int16_t factor_alpha[TEXTURE_EFFECT_PASSES];
  float pass_value_b[TEXTURE_EFFECT_PASSES];

  struct Stage {
    int32_t alpha_arg1, alpha_arg2, alpha_op;
    int32_t color_arg1, color_arg2, color_op;
    int32_t extra_op;
    float frame_interval;  // ms between texture frames
    int32_t frame_count;
    char frame_base[TEXTURE_EFFECT_NAME_MAX + 1];
    float u_speed;  // texture widths per second
    int32_t u_address;
    float v_speed;
    int32_t v_address;
    int32_t bump, reflection, projection;
    float bump_matrix[4];  // 00, 01, 10, 11
    float bump_lscale, bump_loffset;
    float u_offset, v_offset, u_scale, v_scale;
  } stages[TEXTURE_EFFECT_PASSES][TEXTURE_EFFECT_STAGES];

  // Reads one entry's text. False, with the reason in `why`, when the entry is damaged: it ends
  // early, a count, name or number does not fit, or a value is not a number.
  bool parse(const void* text, int bytes, char* why, int why_size);
};

// The value of an operation or argument word ("modulate", "texture", ...; any case), 0 for
// an unknown word.
int32_t texture_effect_word(const char* word);

struct TextureEffectTable {
  static TextureEffect* records;
  static int16_t count;
  static int16_t loaded;

  // Loads "RESOURCE\texteff.res". A damaged entry is refused with a box naming it; a missing
  // archive leaves the table empty and says so in the start-up log.
  static void init();
  static void load();
  static void release();
  static void clear();
  // 1-based number of the first program of that name (any case), 0 when none.
  static int find(const char* name);
  // The program's record when `program` and `pass` name one, else null.
  static const TextureEffect* get(int program, int pass);
};

// The stage count of a program's pass, -1 when they name no program.
int texture_program_stage_count(int program, int pass);
// The program step of the texture-mode applier: sets the pass's stages. Nothing when the
// program or pass names none.
void texture_program_apply(int program, int pass);
