/*
 * Keeps the regions in a vector that is searched from front to back, with count held equal to its
 * size by add and clear.
 */
#include "Engine/ar2d/ImageRegionSet.h"

#include <strings.h>

#include <cstring>

ImageRegionSet image_regions;

void ImageRegionSet::construct() {
  loaded = 0;
  count = 0;
}

// A refused source is cleared again, so entries added before the failure do not remain.
bool ImageRegionSet::load(const char* source) {
  if (loaded) clear();
  if (!parse(source)) {
    clear();
    return false;
  }
  loaded = 1;
  return true;
}

bool ImageRegionSet::parse(const char*) { return true; }

void ImageRegionSet::clear() {
  entries.clear();
  entries.shrink_to_fit();
  count = 0;
  loaded = 0;
}

// The pointer leads into the vector, so a later add or clear can invalidate it.
const ImageRegion* ImageRegionSet::get(int32_t i) const {
  if (i < 1 || i > count) return nullptr;
  return &entries[static_cast<size_t>(i - 1)];
}

const ImageRegion* ImageRegionSet::find(const char* name) const {
  if (!name) return nullptr;
  for (const ImageRegion& r : entries)
    if (strcasecmp(r.name, name) == 0) return &r;
  return nullptr;
}

void ImageRegionSet::add(const char* name, const char* texture, int16_t left, int16_t top, int16_t right,
                         int16_t bottom, int16_t rotation) {
  // Zeroed first: the bounded copies stop one byte short, and that zero byte ends a name that was
  // cut.
  ImageRegion r{};
  if (name) std::strncpy(r.name, name, sizeof(r.name) - 1);
  if (texture) std::strncpy(r.texture, texture, sizeof(r.texture) - 1);
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  r.rotation = rotation;
  entries.push_back(r);
  count = static_cast<int32_t>(entries.size());
}
