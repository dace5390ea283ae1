// Blocking files of the user folder: an int32 version and a footprint record. They can be left
// damaged by a crash or edited by hand. A refused record must leave the mask as it was; an
// accepted one must hold only 0 and 1, write back a record that reads again the same, and give
// turned and scaled copies that stay inside their own size.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Framework/Base/cMemoryFile.h"
#include "Game/Map/cMapBlocker.h"
#include "Game/Scenario/StoredFields.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cMemoryFile in;
  in.Open("blocker", kFileReadWrite);
  if (size > 0) in.Write(data, static_cast<int32_t>(size));
  in.Seek(0, 0);
  FieldReader header(in);
  const int32_t version = header.I32();
  if (!header.Ok()) return 0;

  cMapBlocker mask;
  mask.m_mask.assign(1, 7);
  mask.m_width = mask.m_height = 1;
  mask.m_originX = mask.m_originY = 0;
  if (mask.Load(in, ScenarioAt(version)) != kStoredOk) {
    if (mask.m_width != 1 || mask.m_mask.size() != 1 || mask.m_mask[0] != 7) std::abort();
    return 0;
  }
  if (mask.m_mask.size() != static_cast<size_t>(mask.m_width) * static_cast<size_t>(mask.m_height)) std::abort();
  for (uint8_t v : mask.m_mask)
    if (v > 1) std::abort();

  cMemoryFile out;
  out.Open("again", kFileReadWrite);
  if (mask.Save(out, ScenarioAt(version)) != kStoredOk) std::abort();
  out.Seek(0, 0);
  cMapBlocker back;
  if (back.Load(out, ScenarioAt(version)) != kStoredOk || back.m_mask != mask.m_mask ||
      back.m_originX != mask.m_originX || back.m_originY != mask.m_originY)
    std::abort();

  const float turns[][2] = {{0.0f, 1.0f}, {1.3f, 2.0f}, {3.1f, 0.5f}, {-0.7f, 3.0f}};
  for (const auto& t : turns) {
    const cMapBlocker copy(mask, t[0], t[1]);
    if (copy.m_mask.size() != static_cast<size_t>(copy.m_width) * static_cast<size_t>(copy.m_height)) std::abort();
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) (void)copy.GetValue(GridPos(static_cast<int16_t>(dx), static_cast<int16_t>(dy)));
  }
  return 0;
}
