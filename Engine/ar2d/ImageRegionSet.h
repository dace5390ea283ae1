// Named rectangles cut from texture files, looked up by name when the screen view draws a
// region. The engine keeps one global set; nothing fills it yet, so every lookup through it
// finds nothing and what is drawn by region name is not drawn.
#pragma once

#include <cstdint>
#include <vector>

struct ImageRegion {
  char name[9];                      // up to 8 characters, terminated
  char texture[33];                  // the texture file name as the texture manager knows it
  int16_t left, top, right, bottom;  // inclusive texels; -1: the texture's edge
  int16_t rotation;                  // quarter turns added to the caller's
  uint8_t spare[4];
};

class ImageRegionSet {
public:
  ImageRegionSet() { construct(); }
  ~ImageRegionSet() { clear(); }
  ImageRegionSet(const ImageRegionSet&) = delete;
  ImageRegionSet& operator=(const ImageRegionSet&) = delete;

  void construct();
  // A loaded set is cleared first; false, leaving the set unloaded, when the source is refused.
  bool load(const char* source);
  // The source format has not been settled: the parser reads nothing and accepts.
  bool parse(const char* source);
  void clear();
  // Entry i counted from 1; null outside 1..count.
  const ImageRegion* get(int32_t i) const;
  // The first entry whose name equals the given one ignoring case; null when none does.
  const ImageRegion* find(const char* name) const;
  // Appends an entry (bounded copies of both names); what a parser fills the set with.
  void add(const char* name, const char* texture, int16_t left, int16_t top, int16_t right, int16_t bottom,
           int16_t rotation);

  bool is_loaded() const { return loaded != 0; }
  int32_t get_count() const { return count; }

  uint8_t loaded = 0;
  int32_t count = 0;
  std::vector<ImageRegion> entries;
};

extern ImageRegionSet image_regions;
