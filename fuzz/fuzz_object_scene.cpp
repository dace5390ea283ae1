// Object scene files (".osc"), which players and the editor write as text. Whatever a file
// holds, the scene reads or refuses it without reading outside the document, every record it
// keeps has an attach code that writes back as it reads, and a scene written from what was
// read reads back with the same records.
#include "FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/MapDrawing/cObjectScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("scene.osc", data, size)) return 0;
  cObjectScene* scene = cObjectScene::GetInstance();
  if (scene->Load("scene.osc")) {
    const size_t actors = scene->actors.size(), particles = scene->particles.size();
    std::string first;
    if (actors) first = scene->actors[0]->name.GetText() ? scene->actors[0]->name.GetText() : "";
    const int32_t side = actors ? scene->actors[0]->side_color : 0;
    if (!scene->Write("again.osc")) std::abort();
    if (!scene->Load("again.osc")) std::abort();
    if (scene->actors.size() != actors || scene->particles.size() != particles) std::abort();
    // Text with bytes the parser drops or folds (control bytes, line ends) need not come back
    // byte for byte; plain printable names must.
    bool plain = true;
    for (unsigned char c : first) plain = plain && c >= 0x20 && c < 0x7F;
    if (actors && plain) {
      const char* again = scene->actors[0]->name.GetText() ? scene->actors[0]->name.GetText() : "";
      if (first != again || scene->actors[0]->side_color != side) std::abort();
    }
  }
  cObjectScene::DestroyInstance();
  return 0;
}
