/*
 * Checks how requested render states become device writes. The cases set requests on the static
 * device record, call apply_render_modes and compare either the resolved modes in applied_states
 * or the exact list of writes that the null device logged. Because an apply sends differences from
 * what was applied before, most tables first bring the record to a known starting mode and then
 * measure a single change. The requests, the applied states and the device caps are all static and
 * shared, so the order of calls within a case is part of what it tests.
 */
#include "RenderStateFixture.h"

#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/View.h"

#include <algorithm>

#include <cstring>

namespace QM_FILE_LOCAL {

using Writes = std::vector<std::string>;

// Any colour other than white will do here, since a white factor makes the engine drop the tint.
constexpr uint32_t FACTOR = 0x80112233;

// Sets six requests in one go, so that a table row does not inherit them from the row before.
// Nothing reaches the device until apply_render_modes runs; the sampler, stencil and glow requests
// are not touched.
void request(int8_t vt, int32_t rm, int32_t tm, uint32_t flags, D3DCOLOR factor = FACTOR, uint32_t cull = 0) {
  RenderDevice::set_vertex_type(vt);
  RenderDevice::set_render_mode(rm);
  RenderDevice::set_texture_mode(tm);
  RenderDevice::set_render_flags(flags);
  RenderDevice::set_texture_factor(factor);
  RenderDevice::set_cull_mode(cull);
}

class RenderStateTest : public RenderStateFixture {
protected:
  // These values live in static members and would outlast the case, so they are put back before
  // the base class takes the engine down.
  void TearDown() override {
    RenderDevice::bump_mapping = 0;
    RenderDevice::set_mirror(0);
    RenderDevice::set_stencil_priority(0);
    RenderDevice::clear_stencil_marks();
    RenderStateFixture::TearDown();
  }
};

TEST_F(RenderStateTest, TheFirstApplyOfANewDeviceSendsEveryApplier) {
  // A second device asks for what the record already holds as its requests: the requests must
  // still reach the new device.
  DeInitAM3();
  // Starting the engine a second time keeps the static record. If the first apply compared
  // requests with the old applied values, it would find them equal and leave the new device at its
  // defaults.
  ASSERT_TRUE(InitEngine(nullptr));
  // The writes looked for below come from different groups: render mode, samplers, cull word and
  // stencil. Finding them all shows that no group was skipped as unchanged.
  const Writes w = apply();
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_LIGHTING, 1)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), S(3, D3DSAMP_MAXANISOTROPY, 4)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_CULLMODE, D3DCULL_CW)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_STENCILENABLE, 0)), w.end());
  EXPECT_EQ(RenderDevice::get_applied_render_mode(), 0);
  EXPECT_EQ(RenderDevice::get_texture_mode(), 1);
  EXPECT_FALSE(RenderDevice::states_dirty);
}

TEST_F(RenderStateTest, RequestsResolveToTheAppliedModesFlagsAndStages) {
  // Each row holds the requests first and then, in the fields ending in _out and the two stages,
  // what they must resolve to. The requests are not taken literally: modes can be replaced, flags
  // dropped and the cull word rewritten, depending on each other and on the device.
  struct Case {
    const char* what;
    // Stands for the device's bump mapping ability. With 0 the request for modes 15 and 10 falls
    // back to render mode 0 and texture mode 1, and its flag 0x1 is dropped; with 1 both modes are
    // kept.
    int bump;
    // The bump modes also depend on the vertex type: modes 16 and 54 asked for with type 1 fall
    // back to 1 and 1 even though the ability is there.
    int8_t vt;
    int32_t rm, tm;
    uint32_t flags;
    // The tint multiplies by this colour, so opaque white would change nothing. That is why the
    // row with 0xFFFFFFFF loses flag 0x80 and gets no tint stage.
    D3DCOLOR factor;
    uint32_t cull;
    int32_t rm_out, tm_out;
    // The flags that survive. A shadow write reduces 0x2000 | 0xC | 0x80 to 0x2000, while the bump
    // path keeps 0x1 | 0xC | 0x80, which is 0x8D.
    uint32_t flags_out;
    // The texture stages that carry fog and tint, or -1 for none. Fog needs both 0x4 and 0x8: with
    // 0x4 alone the flag stays set but no stage is given. When both are wanted on the bump path,
    // fog takes stage 2 and the tint stage 3.
    int32_t fog, tint;
    // A shadow write keeps the low nibble of the cull word, sets the next one to 2 and clears the
    // rest: 0x1103 becomes 0x023 and 0x2001 becomes 0x021.
    uint32_t cull_out;
  } cases[] = {
      {"shadow write, alpha mode", 0, 1, 1, 5, 0x2000 | 0xC | 0x80, FACTOR, 0x1103, 31, 34, 0x2000, -1, -1, 0x023},
      {"shadow write, opaque mode", 0, 1, 13, 5, 0x2000, FACTOR, 0, 30, 33, 0x2000, -1, -1, 0x020},
      {"shadow write keeps a blend mode", 0, 1, 0x10065, 5, 0x2000, FACTOR, 0x2001, 0x10065, 5, 0x2000, -1, -1, 0x021},
      {"shadow receive 1", 0, 1, 0, 1, 0x4000, FACTOR, 0, 0, 35, 0x4000, -1, -1, 0},
      {"shadow receive 28", 0, 1, 0, 28, 0x4000, FACTOR, 0, 0, 37, 0x4000, -1, -1, 0},
      {"shadow receive 29", 0, 1, 0, 29, 0x4000, FACTOR, 0, 0, 36, 0x4000, -1, -1, 0},
      {"scattering keeps only itself", 0, 1, 0, 17, 0x40 | 0x4000 | 0x80 | 0x8, FACTOR, 0, 0, 17, 0x4040, -1, -1, 0},
      {"scattering needs its texture modes", 0, 1, 0, 1, 0x40 | 0x200, FACTOR, 0, 0, 1, 0x200, -1, -1, 0},
      {"white factor drops the tint", 0, 1, 0, 1, 0x80, 0xFFFFFFFF, 0, 0, 1, 0, -1, -1, 0},
      {"tint on mode 1", 0, 1, 0, 1, 0x80, FACTOR, 0, 0, 1, 0x80, -1, 1, 0},
      {"fog needs both bits", 0, 1, 0, 2, 0x4, FACTOR, 0, 0, 2, 0x4, -1, -1, 0},
      {"fog on mode 2", 0, 1, 0, 2, 0xC, FACTOR, 0, 0, 2, 0xC, 2, -1, 0},
      {"no fog on mode 16", 0, 1, 0, 16, 0xC, FACTOR, 0, 0, 16, 0, -1, -1, 0},
      {"flag 0x800 clears fog", 0, 1, 0, 2, 0xC | 0x800, FACTOR, 0, 0, 2, 0x800, -1, -1, 0},
      {"mode 21 without its flag", 0, 1, 21, 1, 0, FACTOR, 0, 0, 1, 0, -1, -1, 0},
      {"mode 21 with its flag", 0, 1, 21, 1, 0x20, FACTOR, 0, 21, 1, 0x20, -1, -1, 0},
      {"flag 0x20 only with mode 21", 0, 1, 0, 1, 0x20, FACTOR, 0, 0, 1, 0, -1, -1, 0},
      {"dot3 without the capability", 0, 5, 15, 10, 0x1, FACTOR, 0, 0, 1, 0, -1, -1, 0},
      {"dot3 path", 1, 5, 15, 10, 0x1 | 0xC | 0x80, FACTOR, 0, 15, 10, 0x8D, 2, 3, 0},
      {"dot3 needs its vertex type", 1, 1, 16, 54, 0x1, FACTOR, 0, 1, 1, 0, -1, -1, 0},
      {"mode 13 with a tint", 0, 1, 0, 13, 0x80, FACTOR, 0, 0, 1, 0x80, -1, 1, 0},
      {"pair family with 0x10000", 0, 1, 0, 0x10011, 0x80 | 0xC, FACTOR, 0, 0, 0x10011, 0x80, -1, 1, 0},
      {"pair family with 0x20000", 0, 1, 0, 0x20011, 0xC, FACTOR, 0, 0, 0x20011, 0xC, 1, -1, 0},
      {"blend render mode takes the fog", 0, 1, 9, 0x20011, 0xC, FACTOR, 0, 9, 0x20011, 0, -1, -1, 0},
      {"mode 31 keeps its tint stage", 0, 1, 0, 31, 0, FACTOR, 0, 0, 31, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    // Set before the requests are applied, because resolving reads it. The rows run one after
    // another on the same record without a reset, so a result must not depend on the row before.
    RenderDevice::bump_mapping = c.bump;
    request(c.vt, c.rm, c.tm, c.flags, c.factor, c.cull);
    RenderDevice::apply_render_modes(0);
    const RenderStates& a = RenderDevice::applied_states;
    EXPECT_EQ(a.render_mode, c.rm_out) << c.what;
    EXPECT_EQ(a.texture_mode, c.tm_out) << c.what;
    EXPECT_EQ(a.flags, c.flags_out) << c.what;
    EXPECT_EQ(a.fog_stage, c.fog) << c.what;
    EXPECT_EQ(a.tint_stage, c.tint) << c.what;
    EXPECT_EQ(a.cull, c.cull_out) << c.what;
    EXPECT_FALSE(RenderDevice::states_dirty) << c.what;
  }
}

TEST_F(RenderStateTest, EachRenderModeRowSetsExactlyItsStates) {
  // Every mode change carries the main view's fog colour to the fixed-function fog.
  const D3DCOLOR fog_before = main_view.fog_colour;
  // An unusual colour, so that the fog write in each expected list can only have come from the
  // view.
  main_view.fog_colour = 0xFF405060u;
  const std::string FOG = R(D3DRS_FOGCOLOR, 0xFF405060u);
  const std::string LV0 = R(D3DRS_LOCALVIEWER, 0), SPEC0 = R(D3DRS_SPECULARENABLE, 0);
  auto wrap = [](int s, uint32_t mode) { return Writes{S(s, D3DSAMP_ADDRESSU, mode), S(s, D3DSAMP_ADDRESSV, mode)}; };
  // Joins the pieces of an expected list. The comparison is exact, so the pieces must stand in the
  // order in which the engine sends the writes.
  auto cat = [](std::initializer_list<Writes> parts) {
    Writes out;
    for (const Writes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Mode 0x10065 ends in the same three writes as the plain alpha modes. In that family the two
  // low nibbles choose the blend factors: 0x10065 gives source alpha and inverse source alpha,
  // 0x10000 gives zero for both.
  const Writes blend_alpha = {R(D3DRS_ALPHABLENDENABLE, 1), R(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
                              R(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA)};
  struct Case {
    // The mode applied beforehand matters as well as the new one. Going from 34 to 12 first puts
    // the ambient source back to the material, which 34 had pointed at the vertex colour, and only
    // then sends the states of 12.
    int32_t from, to, glow;
    Writes expected;
  } cases[] = {
      {0, 1, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 1), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 1)},
            blend_alpha,
            {R(D3DRS_ALPHATESTENABLE, 1)},
            wrap(0, D3DTADDRESS_WRAP),
            {LV0, SPEC0}})},
      {0, 7, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 0)},
            blend_alpha,
            {R(D3DRS_ALPHATESTENABLE, 0)},
            wrap(0, D3DTADDRESS_CLAMP),
            {LV0, SPEC0}})},
      {0, 17, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 1), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 1), R(D3DRS_ALPHABLENDENABLE, 1),
             R(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), R(D3DRS_DESTBLEND, D3DBLEND_ZERO)},
            wrap(0, D3DTADDRESS_WRAP),
            wrap(1, D3DTADDRESS_WRAP)})},
      {0, 34, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 1), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 0), R(D3DRS_ALPHABLENDENABLE, 1),
             R(D3DRS_SRCBLEND, D3DBLEND_ONE), R(D3DRS_DESTBLEND, D3DBLEND_ONE), R(D3DRS_ALPHATESTENABLE, 1)},
            wrap(0, D3DTADDRESS_WRAP),
            {R(D3DRS_LOCALVIEWER, 1), SPEC0, R(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1)}})},
      {34, 12, 0,
       cat({{FOG, R(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL), R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 1),
             R(D3DRS_ZWRITEENABLE, 1), R(D3DRS_ALPHABLENDENABLE, 0), R(D3DRS_ALPHATESTENABLE, 0)},
            wrap(0, D3DTADDRESS_WRAP),
            {LV0, SPEC0}})},
      {0, 32, 0,
       cat({{FOG, R(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1), R(D3DRS_LIGHTING, 1), R(D3DRS_ZENABLE, 1),
             R(D3DRS_ZWRITEENABLE, 1), R(D3DRS_ALPHABLENDENABLE, 0), R(D3DRS_ALPHATESTENABLE, 0)},
            wrap(0, D3DTADDRESS_WRAP),
            {LV0, SPEC0}})},
      {0,
       19,
       0,
       {FOG, R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 0), R(D3DRS_ALPHATESTENABLE, 0), LV0,
        SPEC0}},
      {0, 39, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 0), R(D3DRS_ZWRITEENABLE, 0), R(D3DRS_ALPHABLENDENABLE, 0),
             R(D3DRS_ALPHATESTENABLE, 0)},
            wrap(0, D3DTADDRESS_CLAMP),
            {S(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), S(0, D3DSAMP_MINFILTER, D3DTEXF_POINT),
             S(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT), LV0, SPEC0}})},
      {0, 2, 0, {FOG}},
      {0, 46, 0, {FOG}},
      {0, 99, 0, {FOG}},
      {0, 0x10065, 0,
       cat({{FOG, R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 0)},
            blend_alpha,
            {R(D3DRS_ALPHATESTENABLE, 0), LV0, SPEC0}})},
      {0,
       0x10000,
       0,
       {FOG, R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 0), R(D3DRS_ALPHABLENDENABLE, 1),
        R(D3DRS_SRCBLEND, D3DBLEND_ZERO), R(D3DRS_DESTBLEND, D3DBLEND_ZERO), R(D3DRS_ALPHATESTENABLE, 0), LV0, SPEC0}},
      // Blend indices 14 and 15 lie outside the factor table: refused, nothing read past it.
      {0, 0x100E5, 0, {FOG}},
      {0, 0x1005F, 0, {FOG}},
      {0, 0x10165, 0, {FOG}},
      // The glow alpha pass: most modes set nothing, the few it keeps draw additively.
      {0, 13, 2, {FOG}},
      {0, 1, 2,
       cat({{FOG, R(D3DRS_LIGHTING, 0), R(D3DRS_ZENABLE, 1), R(D3DRS_ZWRITEENABLE, 0)},
            wrap(0, D3DTADDRESS_WRAP),
            wrap(1, D3DTADDRESS_WRAP),
            {R(D3DRS_ALPHABLENDENABLE, 1), R(D3DRS_SRCBLEND, D3DBLEND_ONE), R(D3DRS_DESTBLEND, D3DBLEND_ONE),
             R(D3DRS_ALPHATESTENABLE, 0), LV0, SPEC0}})},
      {0, 0x10065, 2, {FOG}},
  };
  for (const Case& c : cases) {
    // The starting mode is applied outside the glow phase, since within it most modes set nothing
    // and would not give a known starting point.
    RenderDevice::set_glow_phase(0);
    RenderDevice::set_render_mode(c.from);
    RenderDevice::apply_render_modes(0);
    RenderDevice::set_render_mode(c.to);
    // Set only after the starting mode has been applied, so the phase affects just the change that
    // is measured.
    RenderDevice::set_glow_phase(c.glow);
    EXPECT_EQ(apply(), c.expected) << c.from << " -> " << c.to << " glow " << c.glow;
    // Even a mode that sent only the fog colour, or was refused for its blend factors, counts as
    // applied afterwards. Asking for it again therefore does not repeat the attempt.
    EXPECT_EQ(RenderDevice::get_applied_render_mode(), c.to);
  }
  // The view is global, so its colour is put back for later cases. The checks in the loop do not
  // stop the function when they fail, so this line is reached in either case.
  main_view.fog_colour = fog_before;
}

TEST_F(RenderStateTest, ModeNineteenBlendsOnlyWhereColourWritesCannotBeMasked) {
  // Takes away the ability to mask colour writes. The row for mode 19 in the table above has no
  // blend states at all; here the mode must get the same effect from blending.
  RenderDevice::caps.PrimitiveMiscCaps &= ~static_cast<DWORD>(D3DPMISCCAPS_COLORWRITEENABLE);
  RenderDevice::set_render_mode(19);
  const Writes w = apply();
  // Source times zero plus destination times one leaves the target's colour as it was, while the
  // draw still takes part in the depth test.
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_SRCBLEND, D3DBLEND_ZERO)), w.end());
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_DESTBLEND, D3DBLEND_ONE)), w.end());
}

TEST_F(RenderStateTest, ARepeatedRequestSetsNothingAndAChangedSamplerModeOnlyItsStates) {
  request(1, 13, 2, 0x80 | 0xC, FACTOR, 0x1001);
  RenderDevice::set_sampler_mode(0);
  RenderDevice::apply_render_modes(0);
  // Exactly the same requests a second time. A setter that finds its value already requested does
  // not mark the states dirty, so the apply has nothing to do.
  request(1, 13, 2, 0x80 | 0xC, FACTOR, 0x1001);
  EXPECT_FALSE(RenderDevice::states_dirty);
  EXPECT_EQ(apply(), Writes{});
  EXPECT_EQ(null_device()->log().size(), 0u) << "not even the vertex format is sent again";

  // Asking for another value and then the applied one again leaves the flag set, and the
  // apply that finds nothing changed sets nothing.
  RenderDevice::set_render_mode(12);
  // The setters compare with the last request, not with the applied state, so going to 12 and back
  // marks the states dirty twice. Only the apply finds that request and applied mode agree. Code
  // that reads states_dirty may therefore take it as a sign that something could have changed, not
  // that something did.
  RenderDevice::set_render_mode(13);
  EXPECT_TRUE(RenderDevice::states_dirty);
  EXPECT_EQ(apply(), Writes{});
  EXPECT_TRUE(RenderDevice::states_dirty);

  RenderDevice::set_sampler_mode(1);
  // Stage 0 gets point sampling throughout; the seven others filter linearly but still take the
  // nearest mip level. No anisotropy level is written in this mode, which leaves three writes for
  // each stage, 24 in all.
  Writes expected = {S(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), S(0, D3DSAMP_MINFILTER, D3DTEXF_POINT),
                     S(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT)};
  for (int s = 1; s < 8; ++s) {
    expected.push_back(S(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
    expected.push_back(S(s, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
    expected.push_back(S(s, D3DSAMP_MIPFILTER, D3DTEXF_POINT));
  }
  EXPECT_EQ(apply(), expected);

  // Without anisotropic caps mode 0 filters linearly, still with the anisotropy level 4.
  RenderDevice::caps.TextureFilterCaps &=
      ~static_cast<DWORD>(D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MINFANISOTROPIC);
  RenderDevice::set_sampler_mode(0);
  const Writes w = apply();
  // Eight stages with four writes each: the anisotropy level and three filters. The level is still
  // sent here although the filters fall back to linear.
  ASSERT_EQ(w.size(), 32u);
  EXPECT_EQ(w[0], S(0, D3DSAMP_MAXANISOTROPY, 4));
  EXPECT_EQ(w[1], S(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR));
  EXPECT_EQ(w[2], S(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR));
  EXPECT_EQ(w[3], S(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR));

  // The level follows what the device reports: a device that reports none gets trilinear
  // filtering, one that reports 2x gets 2x, one that does not blend mip levels bilinear, and
  // one that does not filter minification either the nearest texel of
  // the nearest level where minified, still filtered where magnified.
  struct Case {
    // Each row describes a device and the outcome of sampler mode 0 on it. A maximum of 1 means no
    // anisotropy, so the level is not written and 8 * 3 = 24 writes remain; with 2 there are 8 * 4
    // = 32.
    DWORD max_anisotropy;
    bool mip_blending, min_filtering;
    size_t writes;
    // The expected filters for minification, between mip levels and for magnification. In the last
    // row only magnification stays linear, because the device offers neither linear minification
    // nor mip blending.
    DWORD filter, mip, mag;
  } cases[] = {{1, true, true, 24, D3DTEXF_LINEAR, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
               {2, true, true, 32, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC},
               {1, false, true, 24, D3DTEXF_LINEAR, D3DTEXF_POINT, D3DTEXF_LINEAR},
               {1, false, false, 24, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_LINEAR}};
  for (const Case& c : cases) {
    RenderDevice::caps.MaxAnisotropy = c.max_anisotropy;
    // The step before removed these two bits. They are set again so that the reported maximum
    // alone decides whether anisotropic filtering is used.
    RenderDevice::caps.TextureFilterCaps |= D3DPTFILTERCAPS_MAGFANISOTROPIC | D3DPTFILTERCAPS_MINFANISOTROPIC;
    // Adds or removes one capability bit and leaves the others alone. The rows share the caps, so
    // each bit has to be set either way instead of only being removed.
    const auto offer = [](DWORD cap, bool on) {
      if (on)
        RenderDevice::caps.TextureFilterCaps |= cap;
      else
        RenderDevice::caps.TextureFilterCaps &= ~cap;
    };
    offer(D3DPTFILTERCAPS_MIPFLINEAR, c.mip_blending);
    offer(D3DPTFILTERCAPS_MINFLINEAR, c.min_filtering);
    // Goes through mode 1 first so that the request for mode 0 is a change. Changing the caps
    // alone triggers nothing: with mode 0 still applied, asking for it again would send no writes.
    RenderDevice::set_sampler_mode(1);
    apply();
    RenderDevice::set_sampler_mode(0);
    const Writes v = apply();
    ASSERT_EQ(v.size(), c.writes) << c.max_anisotropy;
    if (c.max_anisotropy > 1) EXPECT_EQ(v[0], S(0, D3DSAMP_MAXANISOTROPY, c.max_anisotropy));
    EXPECT_NE(std::find(v.begin(), v.end(), S(0, D3DSAMP_MINFILTER, c.filter)), v.end()) << c.max_anisotropy;
    // Read from stage 7 to show that the setting reaches the last stage, not just the first.
    EXPECT_NE(std::find(v.begin(), v.end(), S(7, D3DSAMP_MIPFILTER, c.mip)), v.end()) << c.max_anisotropy;
    EXPECT_NE(std::find(v.begin(), v.end(), S(7, D3DSAMP_MAGFILTER, c.mag)), v.end()) << c.max_anisotropy;
  }
}

TEST_F(RenderStateTest, TextureModesSetTheirStagesAndCleanUpAfterThePreviousMode) {
  const int TCI = D3DTSS_TEXCOORDINDEX, TTF = D3DTSS_TEXTURETRANSFORMFLAGS;
  auto addr = [](int s, uint32_t mode) { return Writes{S(s, D3DSAMP_ADDRESSU, mode), S(s, D3DSAMP_ADDRESSV, mode)}; };
  // The neutral state of a stage: wrapped addressing, no coordinate transform and the coordinate
  // set with the stage's own number.
  auto stage_reset = [&](int s) {
    return Writes{S(s, D3DSAMP_ADDRESSU, 1), S(s, D3DSAMP_ADDRESSV, 1), T(s, TTF, 0), T(s, TCI, s)};
  };
  // The layered modes' state: clamped addressing, and two coordinates made from the camera-space
  // position (0x20000) and run through the stage's transform.
  auto projected = [&](int s) {
    return Writes{S(s, D3DSAMP_ADDRESSU, 3), S(s, D3DSAMP_ADDRESSV, 3), T(s, TTF, 2), T(s, TCI, 0x20000)};
  };
  auto cat = [](std::initializer_list<Writes> parts) {
    Writes out;
    for (const Writes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // Each row lists just the writes caused by the change from one mode to the other. In the layered
  // modes the low digits give the number of layers: going from five to three resets stages 3 and
  // 4, and going back sets up those two again without touching the first three.
  struct Case {
    int32_t from, to;
    Writes expected;
  } cases[] = {
      // The clean-up resets coordinates and addressing and leaves the operations.
      {52, 1, cat({{T(0, TCI, 0)}, addr(0, 1), {T(1, TCI, 1)}, addr(1, 1), {T(2, TCI, 2)}, addr(2, 1)})},
      // Colour choice 2, alpha choice 5 (none), stage 1 off.
      {1,
       0x10052,
       {T(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), T(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
        T(1, D3DTSS_COLOROP, D3DTOP_DISABLE), T(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}},
      {0x2000005, 0x2000003, cat({stage_reset(3), stage_reset(4)})},
      {0x2000003, 0x2000005, cat({projected(3), projected(4)})},
      {15, 1, {T(1, TCI, 1)}},
      {1, 26, {T(0, TCI, 0), T(1, TCI, 0)}},
      {1, 13, {}},
      // Layers beyond the eight stages are refused, not written past the stage table.
      {1, 0x2000009, {}},
      {1, 0x3000001, {}},
  };
  // Without fog and tint flags no extra stage is written, so the lists hold only what the texture
  // modes themselves send.
  RenderDevice::set_render_flags(0);
  for (const Case& c : cases) {
    RenderDevice::set_texture_mode(c.from);
    RenderDevice::apply_render_modes(0);
    RenderDevice::set_texture_mode(c.to);
    EXPECT_EQ(apply(), c.expected) << std::hex << c.from << " -> " << c.to;
    // The mode is recorded even when it was refused, so the next change starts from it.
    EXPECT_EQ(RenderDevice::get_texture_mode(), c.to);
  }
}

TEST_F(RenderStateTest, PlainModesWithoutARowSetNoStageOperations) {
  // Modes that bring no stage operations of their own. They are accepted and recorded, but the
  // operations of the mode before stay in force on the device.
  const int32_t modes[] = {0, 2, 16, 21, 22, 23, 25, 27, 28, 29, 30, 31, 32, 36, 37, 38, 41, 45, 63, 0xFFFF};
  for (int32_t tm : modes) {
    // Each mode is entered from mode 1, so that nothing left over from the previous number in the
    // list needs cleaning up and shows up as a stage write.
    RenderDevice::set_texture_mode(1);
    RenderDevice::apply_render_modes(0);
    RenderDevice::set_texture_mode(tm);
    const Writes w = apply();
    // Only texture stage writes, which start with T, are ruled out; sampler or render states would
    // be let through.
    for (const std::string& s : w) EXPECT_NE(s[0], 'T') << tm << ": " << s;
    EXPECT_EQ(RenderDevice::get_texture_mode(), tm);
  }
  // Their fog and tint rows still apply: mode 0 fogs stage 0 with the texture factor.
  RenderDevice::set_render_flags(0xC);
  RenderDevice::set_texture_mode(0);
  // Flag 0xC sets both fog bits, so mode 0 gets a fog stage although it has no operations of its
  // own.
  const Writes w = apply();
  EXPECT_EQ(RenderDevice::get_fog_stage(), 0);
  EXPECT_NE(std::find(w.begin(), w.end(), T(0, D3DTSS_COLORARG1, D3DTA_TFACTOR)), w.end());
}

TEST_F(RenderStateTest, TintStageAndTextureFactor) {
  RenderDevice::set_texture_mode(1);
  RenderDevice::set_render_flags(0x80);
  RenderDevice::set_texture_factor(FACTOR);
  RenderDevice::apply_render_modes(0);
  // The tint is already active on mode 1, so this shows it moving to another stage when the
  // texture mode changes.
  RenderDevice::set_texture_mode(62);
  Writes w = apply();
  EXPECT_EQ(RenderDevice::get_tint_stage(), 4);
  // The tint comes after the mode's own stages. Its six writes multiply colour and alpha of the
  // result so far by the texture factor, and stage 5 is then disabled so that the chain ends right
  // behind it.
  const Writes tail(w.end() - 8, w.end());
  EXPECT_EQ(tail, (Writes{T(4, D3DTSS_COLOROP, D3DTOP_MODULATE), T(4, D3DTSS_COLORARG1, D3DTA_TFACTOR),
                          T(4, D3DTSS_COLORARG2, D3DTA_CURRENT), T(4, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                          T(4, D3DTSS_ALPHAARG1, D3DTA_TFACTOR), T(4, D3DTSS_ALPHAARG2, D3DTA_CURRENT),
                          T(5, D3DTSS_COLOROP, D3DTOP_DISABLE), T(5, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}));
  EXPECT_EQ(device_state().render[D3DRS_TEXTUREFACTOR], FACTOR);

  RenderDevice::set_texture_mode(58);
  w = apply();
  // Looks for the prefix at position 0 only, so stage 4 must not be written at all in this change.
  for (const std::string& s : w) EXPECT_EQ(s.rfind("T4.", 0), std::string::npos) << s;

  // Without a tint stage a new factor is dropped and the applied one stays.
  RenderDevice::set_render_flags(0);
  RenderDevice::set_texture_mode(1);
  RenderDevice::set_texture_factor(0x01020304);
  w = apply();
  D3DCOLOR applied = 0;
  EXPECT_EQ(RenderDevice::get_texture_factor(applied), FACTOR);
  // The request itself is set back to the applied colour, not just held back. Turning the tint on
  // later would use the old factor, so a caller has to set the colour again together with the
  // flag.
  EXPECT_EQ(RenderDevice::requested_states.texture_factor, FACTOR);
  EXPECT_EQ(device_state().render[D3DRS_TEXTUREFACTOR], FACTOR);
}

TEST_F(RenderStateTest, FourTapOffsetsAndTheGlowPass) {
  // The middle part of the number carries the texture size, here 256, and its top part chooses the
  // four-tap family.
  RenderDevice::set_texture_mode(0x3000000 | (256 << 8) | 1);
  apply();
  // Measured in texels of a 256 wide texture these are -1.5, -0.5, 1.5 and 2.5, for example
  // -0.005859375 * 256 = -1.5. Passing another size in the mode would scale them.
  const float u[4] = {-0.005859375f, -0.001953125f, 0.005859375f, 0.009765625f};
  for (int s = 0; s < 4; ++s) {
    // With two-component coordinates Direct3D takes the shift from the third row of the texture
    // matrix, so the horizontal offset stands in _31.
    EXPECT_FLOAT_EQ(device_state().texture[s]._31, u[s]) << s;
    EXPECT_EQ(device_state().stage[s][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_COUNT2));
  }
  // Leaving the family puts all eight stages back.
  RenderDevice::set_texture_mode(1);
  apply();
  EXPECT_EQ(device_state().texture[0]._31, 0.0f);
  EXPECT_EQ(device_state().stage[3][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_DISABLE));

  // In the glow alpha pass a change from 15 to 13 only undoes 15's coordinate index.
  RenderDevice::set_render_mode(12);
  RenderDevice::set_texture_mode(15);
  apply();
  // Entered only after mode 15 has been applied normally, so its coordinate index is really on the
  // device and has to be undone.
  RenderDevice::set_glow_phase(2);
  RenderDevice::set_texture_mode(13);
  // Keeps only the stage writes. The new glow phase also makes the render mode send states, which
  // are not what this step checks.
  Writes stages;
  for (const std::string& s : apply())
    if (s[0] == 'T') stages.push_back(s);
  EXPECT_EQ(stages, Writes{T(1, D3DTSS_TEXCOORDINDEX, 1)});
}

TEST_F(RenderStateTest, CullWordsAndStencilModes) {
  struct Case {
    // The word is read nibble by nibble from the low end: culling, depth bias, alpha reference,
    // ambient source. For 0x1123 that means leave culling alone, bias 2, reference 1 and source 1.
    uint32_t cull;
    int mirrored;
    // Depth biases are floats passed as their bit pattern: 0x38800000 is 2 to the power of -14,
    // 0xB727C5AC about -0.00001 and 0x3951B717 about 0.0002. The word 0x35F1 sends neither a
    // reference nor an ambient source.
    Writes expected;
  } cull_cases[] = {
      // Cull nibble 3 leaves culling alone.
      {0x1123,
       0,
       {R(D3DRS_DEPTHBIAS, 0x38800000u), R(D3DRS_ALPHAREF, 4), R(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1)}},
      {0x0002,
       0,
       {R(D3DRS_CULLMODE, D3DCULL_NONE), R(D3DRS_DEPTHBIAS, 0), R(D3DRS_ALPHAREF, 128),
        R(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL)}},
      // The ambient source is written only when it changes.
      {0x0240, 0, {R(D3DRS_CULLMODE, D3DCULL_CW), R(D3DRS_DEPTHBIAS, 0xB727C5ACu), R(D3DRS_ALPHAREF, 0)}},
      {0x35F1, 1, {R(D3DRS_CULLMODE, D3DCULL_CW), R(D3DRS_DEPTHBIAS, 0x3951B717u)}},
  };
  for (const Case& c : cull_cases) {
    // Mirroring reverses the winding of triangles, so the cull side has to turn with it: the low
    // nibble 1 stands for counterclockwise, but in the mirrored row clockwise is sent.
    RenderDevice::set_mirror(c.mirrored);
    RenderDevice::set_cull_mode(c.cull);
    EXPECT_EQ(apply(), c.expected) << std::hex << c.cull;
  }

  RenderDevice::set_stencil_priority(1);
  // The second argument is the request's priority. With the threshold at 1 a request of 0 is
  // ignored and the mode stays 0, while the same request with 1 goes through.
  RenderDevice::set_stencil_mode(0x1000000, 0);
  EXPECT_EQ(apply(), Writes{}) << "below the threshold";
  EXPECT_EQ(RenderDevice::get_stencil_mode(), 0);
  RenderDevice::set_stencil_mode(0x1000000, 1);
  // Draws that pass the stencil test, which lets everything through, write the value 0x80 wherever
  // they go, even where the depth test fails. The write mask is 0x80 too, so the other bits of the
  // stencil buffer keep their contents.
  EXPECT_EQ(apply(), (Writes{R(D3DRS_STENCILENABLE, 1), R(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP),
                             R(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE), R(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE),
                             R(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), R(D3DRS_STENCILREF, 0x80),
                             R(D3DRS_STENCILMASK, 0xFFFFFFFF), R(D3DRS_STENCILWRITEMASK, 0x80)}));
  RenderDevice::set_stencil_mode(0x1000003, 1);
  apply();
  EXPECT_EQ(device_state().render[D3DRS_STENCILPASS], static_cast<DWORD>(D3DSTENCILOP_KEEP));
  // This mode may change only the low four bits, so the 0x80 written by the mode before survives
  // in the buffer.
  EXPECT_EQ(device_state().render[D3DRS_STENCILWRITEMASK], 0x0Fu);
  EXPECT_EQ(RenderDevice::get_stencil_marks(), 0x84u);
  RenderDevice::set_stencil_mode(0x2000002, 1);
  apply();
  EXPECT_EQ(device_state().render[D3DRS_STENCILFUNC], static_cast<DWORD>(D3DCMP_EQUAL));
  EXPECT_EQ(device_state().render[D3DRS_STENCILREF], 2u);
  // The test compares the low four bits and bit 0x80 together. A pixel holding 0x02 equals the
  // reference and passes; one holding 0x82 does not, because the high bit is compared too.
  EXPECT_EQ(device_state().render[D3DRS_STENCILMASK], 0x8Fu);
  RenderDevice::set_stencil_mode(0x2000010, 1);
  // The request is recorded, as the next check shows, but the device keeps the stencil states of
  // the mode before.
  EXPECT_EQ(apply(), Writes{}) << "no such mark";
  EXPECT_EQ(RenderDevice::get_stencil_mode(), 0x2000010);
  RenderDevice::set_stencil_mode(0, 1);
  // Turning the stencil off takes one write. The function, masks and operations stay on the
  // device, where they have no effect while the test is disabled.
  EXPECT_EQ(apply(), Writes{R(D3DRS_STENCILENABLE, 0)});
}

TEST_F(RenderStateTest, AResetAndForeignStatesMakeTheNextApplySendEverythingAgain) {
  request(1, 13, 1, 0, FACTOR, 0x0001);
  RenderDevice::apply_render_modes(0);
  // Loses the device, lets it be reset and has the engine notice. A reset returns the device to
  // its default states, so the applied record no longer describes it and the unchanged requests
  // must be sent once more.
  null_device()->lose_device();
  null_device()->allow_reset();
  sys.check_device();
  const Writes w = apply();
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_ALPHATESTENABLE, 1)), w.end()) << "render mode 13 again";
  // Cull word 1 means counterclockwise, and it is sent although no request was made since the
  // reset.
  EXPECT_NE(std::find(w.begin(), w.end(), R(D3DRS_CULLMODE, D3DCULL_CCW)), w.end());
  EXPECT_EQ(RenderDevice::get_applied_render_mode(), 13);
  EXPECT_EQ(RenderDevice::get_cull_mode(), 0x0001u);

  // The framework draws with its own states and names the modes it left; the engine's
  // unchanged requests must then be sent again.
  RenderDevice::note_applied_modes(36, 45, 2);
  // The very same values as at the start of the case: they count as changes only because the noted
  // modes differ from them.
  request(1, 13, 1, 0, FACTOR, 0x0001);
  const Writes again = apply();
  EXPECT_NE(std::find(again.begin(), again.end(), R(D3DRS_LIGHTING, 0)), again.end());
  EXPECT_NE(std::find(again.begin(), again.end(), R(D3DRS_CULLMODE, D3DCULL_CCW)), again.end());
  EXPECT_EQ(RenderDevice::get_render_flags(), 0u);
}

// The answers are worked out from caps each time they are asked for, so changing a bit in the
// record changes the next answer without a new device.
TEST_F(RenderStateTest, CapabilityQuestions) {
  EXPECT_TRUE(RenderDevice::supports_cube_maps());
  EXPECT_TRUE(RenderDevice::supports_add_signed());
  EXPECT_TRUE(RenderDevice::supports_bump_env());
  RenderDevice::caps.TextureCaps &= ~static_cast<DWORD>(D3DPTEXTURECAPS_CUBEMAP);
  EXPECT_FALSE(RenderDevice::supports_bump_env()) << "needs cube maps too";
  // Add-signed needs more than the operation itself: with a single blend stage the answer is no,
  // although the operation's own bit was not touched.
  RenderDevice::caps.MaxTextureBlendStages = 1;
  EXPECT_FALSE(RenderDevice::supports_add_signed());
}

}  // namespace QM_FILE_LOCAL
