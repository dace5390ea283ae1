// Screen descriptions: "Assets\Screens\*.xml" built into a menu of widgets, with the shared asset
// sets, references between widgets (scroll bars of lists) and graphics looked up by tag.
#include "FuzzSupport.h"

#include "Framework/Core/cVorlMenu.h"
#include "Framework/Text/cAsset.h"
#include "Framework/Text/cTextLibrary.h"
#include "Framework/Text/cVorlAssetSystem.h"

namespace {

class FuzzGraphic : public cGraphicAsset {
public:
  void Draw(int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  if (!fuzz::write_file("Assets/Screens/Fuzz.xml", data, size)) return 0;
  cVorlAssetSystem::Open();
  for (const char* tag : {"bmp_frame", "bmp_button", "bmp_scroll", "bmp_list"}) {
    auto* graphic = new FuzzGraphic();
    graphic->m_Tag = tag;
    cVorlAssetSystem::GetInstance()->AddAsset(graphic);
  }
  {
    cVorlMenu menu;
    menu.Load("assets\\screens\\fuzz.xml");
  }
  cVorlAssetSystem::Close();
  cTextLibrary::DestroyInstance();
  return 0;
}
