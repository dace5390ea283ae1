// Palette files: the input as "RESOURCE\\PAL_STD.RES", read by the display format and by a
// palette holder.
#include "FuzzSupport.h"

#include "Engine/ar3d/DisplaySurface.h"
#include "Engine/ar3d/RemapSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  if (fuzz::write_file("RESOURCE/PAL_STD.RES", data, size)) {
    (void)DisplayFormat::load_palette("RESOURCE\\PAL_STD.RES");
    PaletteHolder holder("RESOURCE\\PAL_STD.RES");
    RemapSet remap;
    uint8_t rgb[768];
    if (read_palette_file("RESOURCE\\PAL_STD.RES", rgb)) {
      remap.set_palette(rgb, nullptr);
      remap.build_argb(true);
    }
  }
  fuzz::clear_folder();
  return 0;
}
