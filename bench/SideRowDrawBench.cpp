// The side selection's per-frame drawing of its rows: the team and colour pictures of eight
// listed sides, cut from their images into the framework's sprite batch and drawn by it, over
// the null device. Once the batch has held a frame's pictures, a frame allocates nothing.
#include <benchmark/benchmark.h>

#include <memory>

#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cAssetBitmap.h"
#include "Framework/Text/cAssetBitmapImage.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/FrontEnd/cSideSelection.h"
#include "Platform/d3dx/D3DX9Sprite.h"

#include "bench/SpriteDisplayBench.h"

namespace QM_FILE_LOCAL {

// A picture strip of its own texture, as the screen's "img_teams" and "img_colors" are.
struct Strip {
  Strip(int width, int height) {
    bitmap.m_Texture = new cVorlTexture;
    bitmap.m_Texture->Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 1, true, 0, true);
    image.Init("strip", "strip bitmap", 0, 0, width, height, width, height, 255, 255, 255, 255);
    image.m_Bitmap = &bitmap;
  }
  cAssetBitmap bitmap;  // owns the texture
  cAssetBitmapImage image;
};

void BM_SideRowPictures(benchmark::State& state) {
  bench::SpriteDisplayScope scope;
  Strip teams(320, 30), colours(160, 15);
  cSideSelection* screen = cSideSelection::GetInstance();
  screen->m_TeamsImage = &teams.image;
  screen->m_ColoursImage = &colours.image;
  // Eight sides listed, every one played, on teams and in colours of their own.
  for (int p = 0; p < cSideSelection::kRows; ++p) {
    screen->m_Order[p] = static_cast<int16_t>(p);
    SideRow& row = screen->m_Rows[p];
    row.race = p % 2 ? SideRow::kDemon : SideRow::kMortal;
    row.team = static_cast<int16_t>(p % 4);
    row.colour = static_cast<int16_t>(p);
  }
  const bool wasOpen = screen->m_Open;
  screen->m_Open = true;
  const auto frame = [] {
    g_Vorl->BeginSprites();
    SideSelectionDrawTeams(0, nullptr);
    SideSelectionDrawColors(0, nullptr);
    g_Vorl->EndSprites();
  };
  frame();  // the batch takes its size
  for (auto _ : state) frame();
  state.counters["pictures/frame"] = 2 * cSideSelection::kRows;
  screen->m_Open = wasOpen;
  screen->m_TeamsImage = nullptr;
  screen->m_ColoursImage = nullptr;
  cSideSelection::DestroyInstance();
}
BENCHMARK(BM_SideRowPictures);

}  // namespace QM_FILE_LOCAL
