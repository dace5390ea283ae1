// A frame of the front end's cinematics over the null device: a slide show of 50 displays moved,
// scaled, turned and faded by key frames (the clock advanced and every display drawn), and a cut
// scene over such a show with its subtitle and clear rectangles. Once the sprite batch has held
// a frame's pictures, a frame allocates nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/FrontEnd/cCutScene.h"
#include "Game/FrontEnd/cSlideShow.h"
#include "Platform/win32/Win32Time.h"

#include "bench/ScratchFolderBench.h"
#include "bench/SpriteDisplayBench.h"

namespace QM_FILE_LOCAL {

// 50 displays over four pictures of one bitmap, each with keys on every parameter.
std::string FiftyDisplays() {
  std::string xml = "<SlideShow loop=\"on\" duration=\"20000\"><Bitmap id=\"1\" file=\"none.png\"/>";
  for (int i = 0; i < 4; ++i)
    xml += "<Image id=\"" + std::to_string(i) + "\" bitmap=\"1\" x=\"" + std::to_string(i * 64) +
           "\" y=\"0\" width=\"64\" height=\"64\"/>";
  xml += "<Clear x=\"0\" y=\"700\" width=\"1024\" height=\"100\"/>";
  for (int d = 0; d < 50; ++d)
    xml += "<Display image=\"" + std::to_string(d % 4) + "\" start=\"0\" duration=\"20000\" width=\"128\">" +
           "<Key parameter=\"x\" time=\"10000\" value=\"" + std::to_string(d * 18) + "\"/>" +
           "<Key parameter=\"y\" time=\"10000\" value=\"" + std::to_string(d * 12) + "\"/>" +
           "<Key parameter=\"scale\" time=\"5000\" value=\"1.5\"/><Key parameter=\"angle\" time=\"8000\" " +
           "value=\"90\"/><Key parameter=\"alpha\" time=\"15000\" value=\"0.2\"/></Display>";
  return xml + "</SlideShow>";
}

// The show's bitmap as a texture of its own, in place of a picture file.
void GiveTexture(cSlideShow& show) {
  show.m_bitmaps[0].texture.reset(new cVorlTexture());
  show.m_bitmaps[0].texture->Create(256, 64, 1, true, 0, true);
}

void BM_SlideShowFrame(benchmark::State& state) {
  bench::ScratchFolder folder;
  bench::SpriteDisplayScope scope;
  std::ofstream("Show.xml") << FiftyDisplays();
  win32::ClearPathCache();
  cSlideShow show;
  show.SetFileName("Show.xml");
  show.Load();
  GiveTexture(show);
  show.Start();
  for (auto _ : state) {
    show.Advance();
    g_Vorl->BeginSprites();
    show.Draw();
    g_Vorl->EndSprites();
  }
}
BENCHMARK(BM_SlideShowFrame);

void BM_CutSceneFrame(benchmark::State& state) {
  bench::ScratchFolder folder;
  bench::SpriteDisplayScope scope;
  std::filesystem::create_directories("English");
  std::ofstream("Show.xml") << FiftyDisplays();
  std::ofstream("English/Cut.xml") << "<CutScene file=\"Show.xml\" textx=\"512\" texty=\"620\" duration=\"600000\">"
                                      "<Text time=\"0\">A subtitle long enough to wrap over two of the box's lines "
                                      "when the font is wide</Text></CutScene>";
  win32::ClearPathCache();
  const bool rendering = g_Vorl->m_Rendering;
  g_Vorl->m_Rendering = true;
  cTextLibrary::GetInstance()->SetLanguage(0);
  cCutScene* cut = cCutScene::GetInstance();
  cut->Load("Cut.xml");
  cut->Start();
  GiveTexture(*cut->m_slideShow);
  for (auto _ : state) {
    cut->Update();
    cut->Draw();
  }
  cut->Stop();
  g_Vorl->m_Rendering = rendering;
}
BENCHMARK(BM_CutSceneFrame);

}  // namespace QM_FILE_LOCAL
