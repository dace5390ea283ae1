// A "TipOfTheDay.xml" of the current language. Whatever it holds, the loading screen's tip is
// read without fault, is never longer than the screen holds, and the screen's own random stream
// keeps the shared dice untouched.
#include "FuzzSupport.h"

#include <cstdlib>
#include <string>

#include "Framework/Base/cString.h"
#include "Framework/Services/cDice.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cProgressScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  cString language;
  cTextLibrary::GetInstance()->GetLanguageName(language, -1);
  std::string folder = language.GetText() ? language.GetText() : "";
  if (!fuzz::only_file(folder.empty() ? "TipOfTheDay.xml" : folder + "/TipOfTheDay.xml", data, size)) return 0;
  cProgressScreen* screen = cProgressScreen::GetInstance();
  if (!screen) return 0;
  cDice* dice = cDice::GetInstance();
  dice->Seed(7);
  const uint32_t expected = dice->Next16();
  dice->Seed(7);
  for (int i = 0; i < 3; ++i)
    if (screen->PickTip().size() > cProgressScreen::kMaxTip) std::abort();
  if (dice->Next16() != expected) std::abort();
  return 0;
}
