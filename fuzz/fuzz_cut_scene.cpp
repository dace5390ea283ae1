// A "CutScene" file in the language's folder. Whatever it holds, the player keeps at most twelve
// texts, each terminated within its 511 bytes, and the scene plays and stops without touching
// anything outside its record.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>

#include "Framework/Core/cVorl.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cCutScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("English/Cut.xml", data, size)) return 0;
  cTextLibrary::GetInstance()->SetLanguage(0);
  cCutScene* cut = cCutScene::GetInstance();
  const bool loaded = cut->Load("Cut.xml");
  if (cut->m_textCount < 0 || cut->m_textCount > cCutScene::kMaxTexts) std::abort();
  if (!loaded && cut->m_textCount != 0) std::abort();
  for (const cCutScene::Text& t : cut->m_texts)
    if (strnlen(t.text, sizeof t.text) > cCutScene::kTextBytes) std::abort();
  for (int32_t at : {0, 1000, 1 << 30}) {
    const int shown = cut->CurrentText(at);
    if (shown < -1 || shown >= cut->m_textCount) std::abort();
  }
  if (g_Vorl) g_Vorl->m_Rendering = true;
  cut->Start();
  cut->Update();
  cut->Stop();
  cTextLibrary::DestroyInstance();
  return 0;
}
