// The pictures a new map is imported from: any image file as the height map and as the colour
// map of a small map, read through a texture of the null device. The first byte chooses the
// map's size and the terrain scheme; the rest is the picture. The import either refuses the
// picture or leaves every height within what three bytes can give.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cTerrainSystem.h"
#include "Platform/d3d9/D3D9.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::init();
  // The framework's textures reach the device through its display.
  static cVorl* vorl = new cVorl();
  cVorlDisplay* display = new cVorlDisplay(vorl);
  display->m_Device = fuzz::null_device();
  vorl->m_Display = display;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::InFolder here;
  const int16_t side = static_cast<int16_t>(2 + (data[0] & 15));
  const int16_t scheme = static_cast<int16_t>((data[0] >> 4) % 3) - 1;
  if (!fuzz::write_file("picture", data + 1, size - 1)) return 0;
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(side, side)) std::abort();
  map->SetupMapSectors();
  if (map->ImportMaps("picture", "picture", scheme)) {
    for (int16_t x = 0; x < side; ++x)
      for (int16_t y = 0; y < side; ++y) {
        const int16_t h = map->GetGrid(x, y)->m_height;
        if (h < -200 || h > 1075) std::abort();
      }
  }
  cMapSystem::DestroyInstance();
  cTerrainSystem::DestroyInstance();
  cMessageBoxMenu::DestroyInstance();
  return 0;
}
