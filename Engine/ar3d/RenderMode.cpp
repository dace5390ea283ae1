// The render-mode applier: a render mode number becomes lighting, depth, blending, alpha-test
// and addressing states.
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/View.h"

namespace {

// Which stages write_row sets to wrap or clamp. ADDR_WRAP and ADDR_CLAMP touch stage 0 alone, the
// numbered forms wrap the stages in their names, and ADDR_NONE leaves whatever an earlier mode put
// there.
enum Addressing : uint8_t { ADDR_NONE, ADDR_WRAP, ADDR_CLAMP, ADDR_WRAP_012, ADDR_WRAP_01 };

// Bits that may be combined in a Row's extra; EX_NOTHING makes write_row return before it looks at
// the other fields.
enum Extra : uint8_t {
  EX_NOTHING = 1,         // the mode sets no state at all
  EX_NO_LV_SPEC = 2,      // leaves LOCALVIEWER and SPECULARENABLE alone
  EX_LOCAL_VIEWER = 4,    // LOCALVIEWER true
  EX_AMBIENT_FIRST = 8,   // AMBIENTMATERIALSOURCE COLOR1 before the rest
  EX_AMBIENT = 16,        // AMBIENTMATERIALSOURCE COLOR1 after the rest
  EX_POINT = 32,          // stage 0 filters POINT
  EX_NO_COLOR_MASK = 64,  // blending ZERO / ONE only where colour writes cannot be masked
};

// -1: the state is not set.
struct Row {
  // For these four, 0 writes the state off, 1 writes it on, and -1 writes nothing, so the value of
  // the previous mode stays in force.
  int8_t lighting, z, z_write, blend;  // blend 1: on with src / dst
  // Direct3D blend factors, read only when blending is switched on; a row with blend 0 can leave
  // them 0.
  uint8_t src, dst;
  int8_t alpha_test;
  uint8_t addressing, extra;
};

constexpr uint8_t SA = D3DBLEND_SRCALPHA, ISA = D3DBLEND_INVSRCALPHA, ONE = D3DBLEND_ONE, ZERO = D3DBLEND_ZERO;

// Indexed directly by the render mode number, so a row's position is its meaning and inserting one
// would renumber those after it. The size must agree with the upper bound of 50 in
// apply_render_mode. Mode 6, for example, turns lighting, depth test and depth writes off, blends
// SRCALPHA / INVSRCALPHA and clamps stage 0.
const Row kRows[51] = {
    {1, 1, 1, 0, 0, 0, 0, ADDR_WRAP, 0},                                 // 0
    {1, 1, 1, 1, SA, ISA, 1, ADDR_WRAP, 0},                              // 1
    {-1, -1, -1, -1, 0, 0, -1, ADDR_NONE, EX_NOTHING},                   // 2
    {-1, -1, -1, -1, 0, 0, -1, ADDR_NONE, EX_NOTHING},                   // 3
    {1, 1, 1, 0, 0, 0, 1, ADDR_WRAP, 0},                                 // 4
    {0, 0, 0, 0, 0, 0, 0, ADDR_WRAP, 0},                                 // 5
    {0, 0, 0, 1, SA, ISA, 0, ADDR_CLAMP, 0},                             // 6
    {0, -1, -1, 1, SA, ISA, 0, ADDR_CLAMP, 0},                           // 7
    {0, 0, 0, 1, SA, ONE, 0, ADDR_CLAMP, 0},                             // 8
    {0, 0, 0, 1, ONE, ONE, 0, ADDR_CLAMP, 0},                            // 9
    {0, 0, 0, 1, ZERO, D3DBLEND_INVSRCCOLOR, 0, ADDR_CLAMP, 0},          // 10
    {0, 0, 0, 1, D3DBLEND_INVDESTCOLOR, ONE, 0, ADDR_CLAMP, 0},          // 11
    {0, 1, 1, 0, 0, 0, 0, ADDR_WRAP, 0},                                 // 12
    {0, 1, 1, 1, SA, ISA, 1, ADDR_WRAP, 0},                              // 13
    {0, 1, 1, 1, SA, ONE, 1, ADDR_WRAP, 0},                              // 14
    {1, 1, 1, 1, SA, ISA, 1, ADDR_WRAP_012, 0},                          // 15
    {0, 1, 1, 1, SA, ISA, 1, ADDR_WRAP_012, 0},                          // 16
    {1, 1, 1, 1, SA, ZERO, -1, ADDR_WRAP_01, EX_NO_LV_SPEC},             // 17
    {0, 0, 0, 1, SA, ONE, 1, ADDR_WRAP, 0},                              // 18
    {0, 1, 0, -1, ZERO, ONE, 0, ADDR_NONE, EX_NO_COLOR_MASK},            // 19
    {0, 0, 0, 1, SA, ISA, 0, ADDR_NONE, 0},                              // 20
    {1, 1, 1, 1, D3DBLEND_SRCCOLOR, ZERO, 0, ADDR_WRAP, 0},              // 21
    {0, 0, 0, 1, D3DBLEND_INVDESTALPHA, ONE, 0, ADDR_WRAP, 0},           // 22
    {0, 0, 0, 1, SA, ONE, 1, ADDR_WRAP, 0},                              // 23
    {0, 1, 0, 1, ONE, ISA, 1, ADDR_WRAP, 0},                             // 24
    {1, 1, 1, 0, 0, 0, 0, ADDR_WRAP, 0},                                 // 25
    {1, 1, 1, 1, SA, ISA, 1, ADDR_WRAP, 0},                              // 26
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 27
    {0, 0, 0, 1, D3DBLEND_INVDESTCOLOR, ONE, 0, ADDR_CLAMP, 0},          // 28
    {0, 1, 0, 1, SA, ISA, 0, ADDR_WRAP, 0},                              // 29
    {0, 1, 1, 0, 0, 0, 1, ADDR_WRAP, 0},                                 // 30
    {0, 1, 1, 0, 0, 0, 1, ADDR_WRAP, 0},                                 // 31
    {1, 1, 1, 0, 0, 0, 0, ADDR_WRAP, EX_AMBIENT_FIRST},                  // 32
    {0, 1, 0, 1, SA, ISA, 1, ADDR_WRAP, EX_NO_LV_SPEC},                  // 33
    {1, 1, 0, 1, ONE, ONE, 1, ADDR_WRAP, EX_LOCAL_VIEWER | EX_AMBIENT},  // 34
    {1, 1, 0, 1, ONE, ONE, 1, ADDR_WRAP, EX_LOCAL_VIEWER | EX_AMBIENT},  // 35
    {-1, -1, -1, -1, 0, 0, -1, ADDR_NONE, EX_NOTHING},                   // 36
    {0, 1, 0, 1, SA, ISA, 0, ADDR_NONE, 0},                              // 37
    {0, 0, 0, 0, 0, 0, 0, ADDR_CLAMP, 0},                                // 38
    {0, 0, 0, 0, 0, 0, 0, ADDR_CLAMP, EX_POINT},                         // 39
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 40
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 41
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 42
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 43
    {0, 1, 1, 1, SA, ISA, 1, ADDR_WRAP, 0},                              // 44
    {1, 1, 1, 1, SA, ISA, 1, ADDR_WRAP, EX_AMBIENT},                     // 45
    {-1, -1, -1, -1, 0, 0, -1, ADDR_NONE, EX_NOTHING},                   // 46
    {0, 0, 0, 1, ONE, ONE, 0, ADDR_NONE, 0},                             // 47
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 48
    {0, 0, 0, 0, 0, 0, 0, ADDR_NONE, 0},                                 // 49
    {0, 0, 0, 1, SA, ONE, 0, ADDR_NONE, 0},                              // 50
};

// The glow alpha pass draws the few modes it keeps additively and unlit.
const Row kGlowRow = {0, 1, 0, 1, ONE, ONE, 0, ADDR_NONE, 0};

// The -1 test comes first because a plain conversion to bool would turn "not set" into TRUE.
void write_bool(D3DRENDERSTATETYPE state, int8_t value) {
  if (value >= 0) write_render_state(state, value ? TRUE : FALSE);
}

// Sends one row to the device, field by field. States the row marks as unset are skipped, so the
// result of a mode can depend on the one before it. With glow_addressing, stages 0 and 1 are
// wrapped ahead of the row's own addressing, which for kGlowRow adds nothing.
void write_row(const Row& row, bool glow_addressing) {
  if (row.extra & EX_NOTHING) return;
  if (row.extra & EX_AMBIENT_FIRST) write_render_state(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
  write_bool(D3DRS_LIGHTING, row.lighting);
  write_bool(D3DRS_ZENABLE, row.z);
  write_bool(D3DRS_ZWRITEENABLE, row.z_write);
  if (glow_addressing) {
    write_stage_addressing(0, D3DTADDRESS_WRAP);
    write_stage_addressing(1, D3DTADDRESS_WRAP);
  }
  // Mode 19 is the row with EX_NO_COLOR_MASK: its blend is -1, so a device that can mask colour
  // writes gets no blend state from it. On a device that cannot, ZERO / ONE blending gives 0 *
  // source + 1 * target, which leaves the colour unchanged while depth testing still runs.
  const bool blend = row.blend == 1 || ((row.extra & EX_NO_COLOR_MASK) &&
                                        !(RenderDevice::caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE));
  if (blend) {
    write_render_state(D3DRS_ALPHABLENDENABLE, TRUE);
    write_render_state(D3DRS_SRCBLEND, row.src);
    write_render_state(D3DRS_DESTBLEND, row.dst);
  } else {
    // Source and target factors are left as they were, since they have no effect while blending is
    // off.
    write_bool(D3DRS_ALPHABLENDENABLE, row.blend);
  }
  write_bool(D3DRS_ALPHATESTENABLE, row.alpha_test);
  switch (row.addressing) {
    case ADDR_WRAP: write_stage_addressing(0, D3DTADDRESS_WRAP); break;
    case ADDR_CLAMP: write_stage_addressing(0, D3DTADDRESS_CLAMP); break;
    case ADDR_WRAP_012:
      for (int s = 0; s < 3; ++s) write_stage_addressing(s, D3DTADDRESS_WRAP);
      break;
    case ADDR_WRAP_01:
      for (int s = 0; s < 2; ++s) write_stage_addressing(s, D3DTADDRESS_WRAP);
      break;
    default: break;
  }
  if (row.extra & EX_POINT) {
    write_sampler_state(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    write_sampler_state(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    write_sampler_state(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  }
  // Rows without EX_NO_LV_SPEC set both states on every change, so the local viewer that modes 34
  // and 35 turn on does not leak into the next such mode.
  if (!(row.extra & EX_NO_LV_SPEC)) {
    write_render_state(D3DRS_LOCALVIEWER, (row.extra & EX_LOCAL_VIEWER) ? TRUE : FALSE);
    write_render_state(D3DRS_SPECULARENABLE, FALSE);
  }
  if (row.extra & EX_AMBIENT) write_render_state(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
}

// Blend factor of a blend-family index: 0 is ZERO, 1 to 13 their own D3DBLEND value; 14 and
// 15 lie outside the table and are refused (0).
DWORD blend_factor(uint32_t index) {
  // D3DBLEND_ZERO has the value 1, which leaves 0 free to mean a refused index.
  if (index == 0) return D3DBLEND_ZERO;
  return index <= 13 ? index : 0;
}

}  // namespace

// Turns the requested mode into device states when the mode or the glow phase differs from the
// applied one. Numbers 0 to 50 come from the table and 0x10000 to 0x100FF carry their blend
// factors in the number itself; another number is recorded as applied but sets no mode states.
void RenderDevice::apply_render_mode() {
  const int32_t mode = requested_states.render_mode;
  const int32_t glow = requested_states.glow_phase;
  if (mode == applied_states.render_mode && glow == applied_states.glow_phase) return;
  write_render_state(D3DRS_FOGCOLOR, main_view.fog_colour);
  const int32_t previous = applied_states.render_mode;
  // These are the modes whose rows carry EX_AMBIENT_FIRST or EX_AMBIENT. The ambient source goes
  // back to the material before the new row is written, so that a new row of the same kind can
  // still set COLOR1. A row that gains one of those bits must be added to this test too.
  if (previous == 32 || previous == 34 || previous == 35 || previous == 45)
    write_render_state(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
  applied_states.render_mode = mode;

  const bool plain = mode >= 0 && mode <= 50;
  // In glow phase 2 the mode's own row is not used. Modes 0 to 3, 15, 16 and 46 get kGlowRow, even
  // those whose table row sets nothing, and the others leave the mode states untouched.
  if (glow == 2) {
    if (plain && (mode <= 3 || mode == 15 || mode == 16 || mode == 46)) write_row(kGlowRow, true);
    return;
  }
  if (plain) {
    write_row(kRows[mode], false);
    return;
  }
  // Blend family: the low four bits choose the source factor and the next four the target factor.
  // 0x10025 gives source 5 (SRCALPHA) and target 2 (ONE), an additive blend weighted by alpha.
  if ((static_cast<uint32_t>(mode) & ~0xFFu) == 0x10000u) {
    const DWORD src = blend_factor(mode & 0xF);
    const DWORD dst = blend_factor((mode >> 4) & 0xF);
    // A refused factor leaves the family's states unsent, though the mode already counts as
    // applied.
    if (!src || !dst) return;
    // The family differs only in its factors: unlit, depth tested without depth writes, no alpha
    // test. Addressing is not touched.
    write_render_state(D3DRS_LIGHTING, FALSE);
    write_render_state(D3DRS_ZENABLE, TRUE);
    write_render_state(D3DRS_ZWRITEENABLE, FALSE);
    write_render_state(D3DRS_ALPHABLENDENABLE, TRUE);
    write_render_state(D3DRS_SRCBLEND, src);
    write_render_state(D3DRS_DESTBLEND, dst);
    write_render_state(D3DRS_ALPHATESTENABLE, FALSE);
    write_render_state(D3DRS_LOCALVIEWER, FALSE);
    write_render_state(D3DRS_SPECULARENABLE, FALSE);
  }
}
