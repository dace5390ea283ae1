// Texture stage programs: the input as one program's text, then as the whole archive
// "RESOURCE\\texteff.res" loaded into the table, every program's passes asked for.
#include "FuzzSupport.h"

#include "Engine/TextureEffect.h"

#include <cstdlib>
#include <cstring>

namespace {

// Aborts when a record breaks its limits. The loops cover every pass and stage slot, not just
// those counted by pass_count, so unused slots must also hold a count in range and a terminated
// name.
void check(const TextureEffect& r) {
  if (r.pass_count < 0 || r.pass_count > TEXTURE_EFFECT_PASSES) std::abort();
  if (std::strlen(r.name) > TEXTURE_EFFECT_NAME_MAX) std::abort();
  for (int p = 0; p < TEXTURE_EFFECT_PASSES; ++p) {
    if (r.stage_count[p] < 0 || r.stage_count[p] > TEXTURE_EFFECT_STAGES) std::abort();
    for (int s = 0; s < TEXTURE_EFFECT_STAGES; ++s)
      if (std::strlen(r.stages[p][s].frame_base) > TEXTURE_EFFECT_NAME_MAX) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  {
    TextureEffect* record = new TextureEffect();
    char why[160];
    // A refused text may leave the record half filled, so only an accepted one is checked.
    if (record->parse(data, static_cast<int>(size), why, sizeof why)) check(*record);
    delete record;
  }
  if (fuzz::write_file("RESOURCE/texteff.res", data, size)) {
    TextureEffectTable::load();
    // Both loops deliberately step outside the valid range: with 5 programs n runs from 0 to 6,
    // and p starts at -1 and ends one past the last pass.
    for (int n = 0; n <= TextureEffectTable::count + 1; ++n) {
      for (int p = -1; p <= TEXTURE_EFFECT_PASSES; ++p) {
        // A count of -1 is allowed as an answer; anything lower, or above the stage limit, aborts.
        const int stages = texture_program_stage_count(n, p);
        if (stages < -1 || stages > TEXTURE_EFFECT_STAGES) std::abort();
      }
      // Numbers without a program may give null, so the record is checked only when there is one.
      if (const TextureEffect* r = TextureEffectTable::get(n, 0)) {
        check(*r);
        (void)TextureEffectTable::find(r->name);
      }
    }
    TextureEffectTable::release();
  }
  fuzz::clear_folder();
  return 0;
}
