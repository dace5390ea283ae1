// The texture animation library: every texture-coordinate animation that models use, read once
// from the archive "RESOURCE\textran.res" (one text entry per model with its time curves and
// animation sets). A set belongs to a model and optionally to a texture name, and lists per
// material which stage moves by which pair of curves. Nothing moves after loading, so pointers
// to curves, sets and animations stay valid until the library is released.
#pragma once

#include "Engine/ar3d/StageTexelAnimation.h"
#include "Engine/ar3d/TexelTimeCurve.h"

#include <cstdint>

class FileTxt;

constexpr int TEXEL_MODEL_NAME_MAX = 32;
constexpr int TEXEL_TEXTURE_NAME_MAX = 50;

// A plain growable array of trivially copyable records on the engine allocator, 16 at a time.
template <class T>
struct TexelList {
  T* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;

  T& operator[](int i) const { return items[i]; }
  T* append();  // a zero-filled record at the end
  void free();
};

struct TexelAnimationEntry {
  StageTexelAnimation animation;
  int32_t material;
  int32_t stage;
};

struct TexelAnimationSet {
  int32_t number;  // 1-based position in the library
  int32_t reserved;
  char model_name[TEXEL_MODEL_NAME_MAX + 1];
  int16_t kind;  // -1 until an entry line is read
  char texture_name[TEXEL_TEXTURE_NAME_MAX + 1];
  TexelList<TexelAnimationEntry> entries;
};

struct TexelAnimationModel {
  float version;
  char model_name[TEXEL_MODEL_NAME_MAX + 1];
  int16_t kind;  // 0 for a kind word beginning with S, else 1
  int32_t entry_number;
  TexelList<int32_t> sets;  // set numbers by texture name
  TexelList<TexelTimeCurve*> curves;

  // With one set: that set for kind 0 or 1, whatever the name. Otherwise the set of that
  // texture name (its first 50 characters, any case), null when none.
  TexelAnimationSet* find_set(int16_t kind, const char* texture_name) const;
};

struct TexelAnimationLibrary {
  static int32_t* set_index;    // set numbers by model name, then texture name
  static int32_t* model_index;  // model numbers by model name
  static TexelList<TexelAnimationModel> models;
  static TexelList<TexelAnimationSet*> sets;

  // Reads "RESOURCE\textran.res". A missing archive leaves the library empty and says so in the
  // start-up log; an entry whose values do not fit is refused with a box naming it; a wrong
  // closing tag or an unknown curve keyword is fatal.
  static void load();
  static void release();
  static void clear();
  // Parses one entry's text into `model`. False when the entry is refused (the reason is
  // reported; the model holds nothing then).
  static bool parse_file(TexelAnimationModel* model, FileTxt* text, int entry_number, const char* entry_name);

  static TexelAnimationModel* find_model(const char* model_name);
  // The kind is not compared.
  static TexelAnimationSet* find_set(const char* model_name, int16_t kind, const char* texture_name);
  static TexelAnimationSet* set(int number) { return number >= 1 && number <= sets.count ? sets[number - 1] : nullptr; }
};
