// A "SlideShow" file. Whatever it holds, the show loads (empty when unreadable), every display
// is placed and drawn without fault, and its clock stays within a loop's length.
#include "FuzzSupport.h"

#include <cstdlib>

#include "Game/FrontEnd/cSlideShow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder in;
  if (!fuzz::only_file("Show.xml", data, size)) return 0;
  cSlideShow show;
  show.SetFileName("Show.xml");
  if (!show.Load() || !show.m_loaded) std::abort();
  for (const cSlideShow::Display& d : show.m_displays) {
    for (int32_t t : {d.start, d.start + d.duration / 2, 0, 1 << 30}) {
      cSlideShow::Placement p;
      show.Place(d, t, &p);
    }
  }
  show.Start();
  show.Advance();
  if (show.m_loop && show.m_duration > 0 && show.m_elapsed > show.m_duration) std::abort();
  show.Draw();
  show.Stop();
  return 0;
}
