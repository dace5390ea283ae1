// Texture animations: the input as one model's text, then as the whole archive
// "RESOURCE\\textran.res" loaded into the library, every model and set looked up and every
// curve evaluated.
#include "FuzzSupport.h"

#include "Engine/ilib/FileTxt.h"
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Checks everything the library currently holds. A broken promise aborts (a name too long, a model
// that cannot be found by its own name, a set that does not resolve), while the results cast to
// void are computed only to show that no input makes those calls fault.
void walk() {
  for (int m = 0; m < TexelAnimationLibrary::models.count; ++m) {
    const TexelAnimationModel& model = TexelAnimationLibrary::models[m];
    if (std::strlen(model.model_name) > TEXEL_MODEL_NAME_MAX) std::abort();
    if (TexelAnimationLibrary::find_model(model.model_name) == nullptr) std::abort();
    for (int c = 0; c < model.curves.count; ++c)
      for (uint32_t t : {0u, 1u, 999u, 0xFFFFFFFFu}) (void)model.curves[c]->value(t);
    for (int s = 0; s < model.sets.count; ++s) {
      // A model does not own its sets here; it holds references that the library must be able to
      // resolve.
      const TexelAnimationSet* set = TexelAnimationLibrary::set(model.sets[s]);
      if (!set) std::abort();
      (void)model.find_set(set->kind, set->texture_name);
      (void)TexelAnimationLibrary::find_set(set->model_name, 0, set->texture_name);
      for (int e = 0; e < set->entries.count; ++e) {
        // Either curve of an entry may be null, so each is tested before it is evaluated at its
        // own period.
        const StageTexelAnimation& a = set->entries[e].animation;
        for (const TexelTimeCurve* curve : {a.u_curve, a.v_curve})
          if (curve) (void)curve->value(curve->period);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  {
    FileTxt text(data, static_cast<int>(size));
    TexelAnimationModel model{};
    // walk() reads only the library's shared list, so a parsed model has to be appended there
    // before it can be checked.
    if (TexelAnimationLibrary::parse_file(&model, &text, 1, "input")) {
      *TexelAnimationLibrary::models.append() = model;
      walk();
    }
    // Runs after a refused parse too, so the archive below never loads on top of this model.
    TexelAnimationLibrary::release();
  }
  if (fuzz::write_file("RESOURCE/textran.res", data, size)) {
    TexelAnimationLibrary::load();
    walk();
    TexelAnimationLibrary::release();
  }
  fuzz::clear_folder();
  return 0;
}
