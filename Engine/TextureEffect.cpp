/*
 * Turns the text entries of an archive into a table of texture stage programs and writes one pass
 * of a program to the Direct3D device on request. Each entry passes through a reader that stops at
 * its first fault, and a record becomes valid only when its whole entry was read. The table is
 * static state, so it has to be loaded before a lookup can succeed. Programs are known by their
 * 1-based archive position: a name is looked up once for its number, and drawing then uses number
 * and pass.
 */
#include "Engine/TextureEffect.h"

#include "Engine/ar3d/GameNeeds.h"
#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/RenderState.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/VectorLib.h"
#include "Engine/ilib/ErrorHandler.h"
#include "Engine/ilib/FileTxt.h"
#include "Engine/ilib/Mem.h"
#include "Engine/ilib/ResLx.h"
#include "Engine/ilib/Util.h"

#include <strings.h>

#include <cstdarg>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kTag[] = "Engine\\texteff";
const char kArchive[] = "RESOURCE\\texteff.res";

struct Word {
  const char* text;
  int32_t value;
};

// Operations and arguments share this one list, so a number can appear twice: "disable" and
// "current" are both 1, and "complement" is 2 | 0x10 = 18, the same as "modulatealpha_addcolor".
// The field a word is read into decides which meaning applies.
const Word kWords[] = {
    {"disable", 1},
    {"arg1", 2},
    {"arg2", 3},
    {"modulate", 4},
    {"modulate2", 5},
    {"modulate4", 6},
    {"add", 7},
    {"addsigned", 8},
    {"addsigned2", 9},
    {"subtract", 10},
    {"addsmooth", 11},
    {"blenddiffusealpha", 12},
    {"blendtexturealpha", 13},
    {"blendfactoralpha", 14},
    {"blendtexturealphapm", 15},
    {"blendcurrentalpha", 16},
    {"premodulate", 17},
    {"modulatealpha_addcolor", 18},
    {"modulatecolor_addalpha", 19},
    {"modulateinvalpha_addcolor", 20},
    {"modulateinvcolor_addalpha", 21},
    {"bumpenvmap", 22},
    {"bumpenvmapluminance", 23},
    {"dotproduct3", 24},
    {"multiplyadd", 25},
    {"lerp", 26},
    {"force_dword", 0x7FFFFFFF},
    {"current", 1},
    {"diffuse", 0},
    {"selectmask", 15},
    {"specular", 4},
    {"temp", 5},
    {"texture", 2},
    {"tfactor", 3},
    // The complemented texture, not the bare modifier.
    {"complement", 2 | 0x10},
    {"alphareplicate", 32},
};

// Key and value pairs: every value follows a key that is read and ignored. The first fault
// stops the reading; `why` keeps it.
class EntryReader {
public:
  EntryReader(const void* text, int bytes, char* why, int why_size)
      : txt_(text, bytes), why_(why), why_size_(why_size) {}

  bool ok() const { return ok_; }

  // Two tokens are taken per call, the key and then its value; only the second is returned. It is
  // the tokenizer's own token, not a copy, so the callers here finish with it before reading on.
  // After a fault nothing more is consumed.
  const char* value() {
    if (!ok_) return nullptr;
    if (!txt_.get_token(1) || !txt_.get_token(1)) {
      fail("it ends before all its values");
      return nullptr;
    }
    return txt_.token;
  }

  int32_t integer() {
    const char* t = value();
    if (!t) return 0;
    int64_t v = 0;
    // Parsing in 64 bits first lets a number such as 3000000000 be refused here instead of
    // wrapping in the cast below.
    if (!filetxt_whole_integer(t, &v) || v < INT32_MIN || v > INT32_MAX) {
      fail_value(t);
      return 0;
    }
    return static_cast<int32_t>(v);
  }

  float real() {
    const char* t = value();
    if (!t) return 0.0f;
    float v = 0.0f;
    if (!filetxt_whole_real(t, &v)) {
      fail_value(t);
      return 0.0f;
    }
    return v;
  }

  // An unknown word is no fault: it reads as 0, which is also the value of "diffuse".
  int32_t word() {
    const char* t = value();
    return t ? texture_effect_word(t) : 0;
  }

  // Exactly "true" (case matters).
  bool flag() {
    const char* t = value();
    return t && std::strcmp(t, "true") == 0;
  }

  // `out` must have room for TEXTURE_EFFECT_NAME_MAX + 1 characters. It is left empty after any
  // fault, and a name that is too long is refused, not cut.
  void name(char* out, const char* what) {
    const char* t = value();
    out[0] = 0;
    if (!t) return;
    if (std::strlen(t) > TEXTURE_EFFECT_NAME_MAX) {
      fail("the %s \"%.40s...\" is longer than %d characters", what, t, TEXTURE_EFFECT_NAME_MAX);
      return;
    }
    std::snprintf(out, TEXTURE_EFFECT_NAME_MAX + 1, "%s", t);
  }

  // Only the first call has an effect, so the reason kept is the original one and not a
  // consequence of it. The format attribute counts the hidden object pointer as argument 1, hence
  // 2 and 3.
  void fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (!ok_) return;
    ok_ = false;
    va_list args;
    va_start(args, format);
    if (why_ && why_size_ > 0) std::vsnprintf(why_, static_cast<size_t>(why_size_), format, args);
    va_end(args);
  }

private:
  void fail_value(const char* t) { fail("\"%.40s\" is not a number", t); }

  FileTxt txt_;
  char* why_;
  int why_size_;
  bool ok_ = true;
};

// The device takes stage states as DWORDs, so the float's bits are copied, not its value
// converted: 1.0 is passed as 0x3F800000.
void write_float_stage_state(int stage, D3DTEXTURESTAGESTATETYPE state, float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  ++RenderDevice::stats_current[STAT_STATE_CHANGES];
  RenderDevice::device->SetTextureStageState(static_cast<DWORD>(stage), state, bits);
}

// One axis of the scroll: the share of the texture passed at the clock, plus the offset,
// reduced to its fraction. A period that truncates to 0 ms (a speed above 1000 widths per
// second) has no steps to count: such an axis stands at its offset.
float scroll(uint32_t clock, float speed, float offset) {
  float u = 0.0f;
  if (speed != 0.0f) {
    // Reducing the clock to one period first keeps precision when the clock is large. With speed
    // 2, offset 0.25 and clock 1300 the period is 500 ms, the phase 300 and the result 0.6 + 0.25
    // = 0.85.
    const double period = std::fabs(1000.0 / static_cast<double>(speed));
    uint32_t phase = clock;
    // A longer period does not fit the 32-bit conversion, and the clock cannot reach its end
    // either, so the clock itself serves as the phase.
    if (period < 4294967296.0) {
      const uint32_t p = static_cast<uint32_t>(period);
      phase = p ? clock % p : 0;
    }
    u = static_cast<float>(phase) * speed / 1000.0f;
  }
  u += offset;
  // The floor also handles negative speeds: -0.35 has floor -1 and becomes 0.65.
  return u - std::floor(u);
}

}  // namespace

int32_t texture_effect_word(const char* word) {
  for (const Word& w : kWords)
    if (strcasecmp(word, w.text) == 0) return w.value;
  return 0;
}

// The reads follow the order of the entry's text, so moving one shifts every value after it. The
// record must come in zeroed, since values the entry does not give are not written, and after
// false it may be partly filled.
bool TextureEffect::parse(const void* text, int bytes, char* why, int why_size) {
  EntryReader in(text, bytes, why, why_size);
  in.value();  // a number of its own; the archive position counts
  const int32_t passes = in.integer();
  // The count is checked before the loop because it bounds the indices into the per-pass arrays;
  // the stage count below is checked for the same reason.
  if (in.ok() && (passes < 0 || passes > TEXTURE_EFFECT_PASSES))
    in.fail("the pass count %d is not 0 to %d", passes, TEXTURE_EFFECT_PASSES);
  in.name(name, "name");
  if (!in.ok()) return false;
  pass_count = static_cast<int16_t>(passes);
  for (int p = 0; p < passes && in.ok(); ++p) {
    pass_value_a[p] = static_cast<int16_t>(in.integer());
    const int32_t n_stages = in.integer();
    if (in.ok() && (n_stages < 0 || n_stages > TEXTURE_EFFECT_STAGES))
      in.fail("pass %d has %d stages, not 0 to %d", p, n_stages, TEXTURE_EFFECT_STAGES);
    if (!in.ok()) break;
    stage_count[p] = static_cast<int16_t>(n_stages);
    factor_alpha[p] = static_cast<int16_t>(in.integer());
    pass_value_b[p] = in.real();
    // Within a stage no read is checked singly: after a fault the rest yield zeros, and the loop
    // conditions then end both loops.
    for (int s = 0; s < n_stages && in.ok(); ++s) {
      Stage& st = stages[p][s];
      st.alpha_arg1 = in.word();
      st.alpha_arg2 = in.word();
      st.alpha_op = in.word();
      st.color_arg1 = in.word();
      st.color_arg2 = in.word();
      st.color_op = in.word();
      st.extra_op = in.word();
      st.frame_interval = in.real();
      st.frame_count = in.integer();
      in.name(st.frame_base, "frame name");
      st.u_speed = in.real();
      st.u_address = in.flag() ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
      st.v_speed = in.real();
      st.v_address = in.flag() ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
      st.bump = in.flag();
      // These six values are in the text only when the flag is true. Reading them for other stages
      // would swallow the values that follow.
      if (st.bump) {
        for (float& m : st.bump_matrix) m = in.real();
        st.bump_lscale = in.real();
        st.bump_loffset = in.real();
      }
      st.reflection = in.flag();
      st.projection = in.flag();
      st.u_offset = in.real();
      st.v_offset = in.real();
      st.u_scale = in.real();
      st.v_scale = in.real();
    }
  }
  return in.ok();
}

// ---------------------------------------------------------------------------
// The table

TextureEffect* TextureEffectTable::records = nullptr;
// Refused programs are counted too, since they keep their slots.
int16_t TextureEffectTable::count = 0;
int16_t TextureEffectTable::loaded = 0;

void TextureEffectTable::init() {
  load();
  loaded = 1;
}

// Leaving early for a missing or unreadable archive gives an empty table, in which every lookup
// finds nothing.
void TextureEffectTable::load() {
  if (records) release();
  if (!Util::file_exists(kArchive)) {
    startup_log("RESOURCE\\texteff.res is missing: no texture stage programs");
    return;
  }
  ResLx archive;
  if (!archive.init(kArchive, 1, 0)) return;
  // The count is 16-bit: programs past it could not be named by a texture mode anyway.
  int n = archive.count;
  if (n > 0x7FFF) {
    ErrorHandler::message_box("texteff.res holds %d programs; only the first %d are read", n, 0x7FFF);
    n = 0x7FFF;
  }
  if (n > 0) {
    // No constructor runs on this memory; all-zero bytes are the starting state of a record, with
    // `valid` 0.
    records =
        static_cast<TextureEffect*>(Mem::alloc_zeroed(sizeof(TextureEffect) * static_cast<size_t>(n), kTag, __LINE__));
    count = static_cast<int16_t>(n);
  }
  for (int i = 1; i <= n; ++i) {
    TextureEffect& r = records[i - 1];
    r.number = static_cast<int16_t>(i);
    const unsigned char* bytes = archive.read(i);
    char why[160] = {};
    if (bytes && r.parse(bytes, static_cast<int>(archive.size(i)), why, sizeof why)) {
      r.valid = 1;
      continue;
    }
    const char* entry = archive.entry_name(i);
    ErrorHandler::message_box("texteff.res: program %d (%s) is refused: %s", i, entry ? entry : "", why);
    // A failed parse may have left half a program behind. The slot itself stays, so that the
    // numbers of later programs do not shift: if entry 2 is refused, entry 3 is still program 3.
    std::memset(&r, 0, sizeof r);
    r.number = static_cast<int16_t>(i);
  }
  archive.deinit();
}

void TextureEffectTable::release() {
  if (!loaded && !records) return;
  if (records) Mem::del(records, kTag, __LINE__);
  records = nullptr;
  count = 0;
  loaded = 0;
}

// Forgets the table without freeing it; a table that is still held goes through release() instead.
void TextureEffectTable::clear() {
  records = nullptr;
  count = 0;
  loaded = 0;
}

// The result is a 1-based program number, 0 for none. Of several valid programs with one name, the
// first wins.
int TextureEffectTable::find(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < count; ++i)
    if (records[i].valid && strcasecmp(records[i].name, name) == 0) return i + 1;
  return 0;
}

// The pass is checked against the array size, not the program's own pass count. A pass beyond that
// count is still answered, and its stage count is the 0 of the zeroed record.
const TextureEffect* TextureEffectTable::get(int program, int pass) {
  if (program < 1 || program > count || pass < 0 || pass >= TEXTURE_EFFECT_PASSES) return nullptr;
  const TextureEffect& r = records[program - 1];
  return r.valid ? &r : nullptr;
}

// -1 means there is no such program, as distinct from 0 for a pass without stages.
int texture_program_stage_count(int program, int pass) {
  const TextureEffect* r = TextureEffectTable::get(program, pass);
  return r ? r->stage_count[pass] : -1;
}

void texture_program_apply(int program, int pass) {
  const TextureEffect* r = TextureEffectTable::get(program, pass);
  if (!r) return;
  // The texture factor is written only while no tint stage is requested. The alpha goes into the
  // top byte over white, so 128 gives 0x80FFFFFF, and the applied copy is updated to match what
  // the device was given.
  if (RenderDevice::requested_states.tint_stage == -1) {
    const D3DCOLOR factor = (static_cast<uint32_t>(r->factor_alpha[pass] & 0xFF) << 24) | 0xFFFFFF;
    write_render_state(D3DRS_TEXTUREFACTOR, factor);
    RenderDevice::applied_states.texture_factor = factor;
  }
  const int stages = r->stage_count[pass];
  for (int s = 0; s < stages; ++s) {
    const TextureEffect::Stage& st = r->stages[pass][s];
    // The first flag set decides: bump goes before reflection, and reflection before projection.
    if (st.bump) {
      write_float_stage_state(s, D3DTSS_BUMPENVMAT00, st.bump_matrix[0]);
      write_float_stage_state(s, D3DTSS_BUMPENVMAT01, st.bump_matrix[1]);
      write_float_stage_state(s, D3DTSS_BUMPENVMAT10, st.bump_matrix[2]);
      write_float_stage_state(s, D3DTSS_BUMPENVMAT11, st.bump_matrix[3]);
      write_float_stage_state(s, D3DTSS_BUMPENVLSCALE, st.bump_lscale);
      write_float_stage_state(s, D3DTSS_BUMPENVLOFFSET, st.bump_loffset);
    } else if (st.reflection) {
      write_render_state(D3DRS_LOCALVIEWER, TRUE);
      D3DMATRIX view{};
      RenderDevice::device->GetTransform(D3DTS_VIEW, &view);
      // Without its translation the view matrix is a rotation, whose transpose is its inverse. It
      // turns the camera-space reflection vector back to world space, and the matrix below adds
      // 0.5 to each coordinate.
      view._41 = view._42 = view._43 = 0.0f;
      matrix_transpose(view);
      D3DMATRIX centre{};
      centre._11 = centre._22 = centre._33 = centre._44 = 1.0f;
      centre._41 = centre._42 = centre._43 = 0.5f;
      matrix_multiply(view, centre);
      write_texture_transform(s, view);
      write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_COUNT3);
      write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s) | D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    } else if (st.projection) {
      write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
      write_stage_state(s, STAGE_TEXCOORD, static_cast<DWORD>(s) | D3DTSS_TCI_CAMERASPACEPOSITION);
    } else {
      write_stage_state(s, STAGE_TEXCOORD, 0);
    }

    write_stage_alpha(s, static_cast<DWORD>(st.alpha_op), st.alpha_arg1, st.alpha_arg2);
    write_stage_color(s, static_cast<DWORD>(st.color_op), st.color_arg1, st.color_arg2);

    // Exact comparison is enough, as these are values read from the text, not computed ones.
    // Reflection and projection keep the transform flags set above, which disabling would undo.
    if (st.u_speed == 0.0f && st.v_speed == 0.0f && st.u_offset == 0.0f && st.v_offset == 0.0f && st.u_scale == 1.0f &&
        st.v_scale == 1.0f) {
      if (!st.reflection && !st.projection) write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_DISABLE);
    } else {
      // For two-dimensional coordinates Direct3D takes the translation from the third row, hence
      // _31 and _32. With scale 2 and scroll 0.25, u = 0.5 becomes 1.25.
      D3DMATRIX m{};
      m._11 = st.u_scale;
      m._22 = st.v_scale;
      m._33 = m._44 = 1.0f;
      m._31 = scroll(sys.real_time, st.u_speed, st.u_offset);
      m._32 = scroll(sys.real_time, st.v_speed, st.v_offset);
      write_texture_transform(s, m);
      write_stage_state(s, STAGE_TRANSFORM, D3DTTFF_COUNT2);
    }

    write_stage_state(s, STAGE_ADDRESS_U, static_cast<DWORD>(st.u_address));
    write_stage_state(s, STAGE_ADDRESS_V, static_cast<DWORD>(st.v_address));
  }
  // The index passed is the first one past the program's stages: 2 after stages 0 and 1, or 0 for
  // a pass without stages.
  write_stage_off(stages);
}
