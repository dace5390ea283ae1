/*
 * Checks texture programs from their text form to the device states they produce. Small builders
 * write entry text with keys and values, which the parse tests feed straight to the record's
 * parser, comparing fields or the exact reason for refusal. The fixture's tests pack the same kind
 * of text into an archive in a temporary folder, load the shared table from it, then request a
 * program and read back the writes recorded by the device. Programs are numbered from 1 by their
 * place in the archive, so the order of the items fixes the numbers the tests use. The table and
 * the render requests are shared state, so the tests put back what they change.
 */
#include "ar3d/RenderStateFixture.h"

#include "Engine/TextureEffect.h"
#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// One stage in the entry text's order, with every value behind its key.
std::string stage_text(const char* ops = "texture diffuse modulate texture diffuse modulate none",
                       const char* scroll = "0.0 true 0.0 true", const char* bump = "false",
                       const char* mapping = "false false", const char* offsets = "0.0 0.0 1.0 1.0",
                       const char* frames = "0.0 0 none") {
  // The value order is fixed by this line, not by the parameters: seven operation words, three
  // frame values, four scroll values, bump, two mapping flags, four offsets. The defaults give 21
  // words, k0 to k20; a bump of "true" brings six more values with it.
  std::istringstream words(std::string(ops) + " " + frames + " " + scroll + " " + bump + " " + mapping + " " + offsets);
  std::string out, w;
  int i = 0;
  while (words >> w) out += "k" + std::to_string(i++) + " = " + w + "\n";
  return out;
}

// Each pass is written as "pass = 0", even a second one. The two-pass entry below still fills
// stage_count[0] and stage_count[1], so a pass gets its index from its position and not from this
// number.
std::string pass_text(int stages, int alpha, const std::string& stage_lines) {
  return "pass = 0 stages = " + std::to_string(stages) + " tfactor = " + std::to_string(alpha) + " blend = 0.5\n" +
         stage_lines;
}

// The pass count is written as given and not compared with the body, which lets a test announce
// six passes and supply none.
std::string entry_text(const char* name, int passes, const std::string& body) {
  return "id = 7\npasses = " + std::to_string(passes) + "\nname = " + name + "\n" + body;
}

struct Parsed {
  bool ok;
  std::string why;
  TextureEffect record;
};

Parsed parse(const std::string& text) {
  // Value-initialised, so a record that is refused early still holds zeros and not leftover
  // memory.
  Parsed p{};
  char why[160] = {};
  p.ok = p.record.parse(text.data(), static_cast<int>(text.size()), why, sizeof why);
  p.why = why;
  return p;
}

TEST(TextureEffectParseTest, AFixtureEntryGivesItsRecord) {
  const std::string text = entry_text(
      "Water", 2,
      pass_text(2, 160,
                stage_text("tfactor diffuse MODULATE texture diffuse modulate2 none", "0.25 true -0.5 wrapped", "false",
                           "false false", "0.5 0.25 2.0 3.0", "100.0 4 ripple") +
                    stage_text("current diffuse arg1 complement current addsigned foo", "0.0 TRUE 0.0 true",
                               "true 1.0 0.5 -0.5 1.0 2.0 0.25", "true false")) +
          pass_text(0, 255, ""));
  // The seven operation words are read alpha first: two alpha arguments and the alpha operation,
  // two colour arguments and the colour operation, then one extra operation.
  const Parsed p = parse(text);
  ASSERT_TRUE(p.ok) << p.why;
  const TextureEffect& r = p.record;
  EXPECT_STREQ(r.name, "Water");
  EXPECT_EQ(r.pass_count, 2);
  EXPECT_EQ(r.stage_count[0], 2);
  EXPECT_EQ(r.stage_count[1], 0);
  EXPECT_EQ(r.factor_alpha[0], 160);
  // This is the "blend = 0.5" that pass_text writes into each pass.
  EXPECT_EQ(r.pass_value_b[0], 0.5f);
  const TextureEffect::Stage& a = r.stages[0][0];
  EXPECT_EQ(a.alpha_arg1, D3DTA_TFACTOR);
  EXPECT_EQ(a.alpha_op, D3DTOP_MODULATE) << "operation words ignore case";
  EXPECT_EQ(a.color_op, D3DTOP_MODULATE2X);
  EXPECT_EQ(a.frame_interval, 100.0f);
  EXPECT_EQ(a.frame_count, 4);
  EXPECT_STREQ(a.frame_base, "ripple");
  EXPECT_EQ(a.u_speed, 0.25f);
  EXPECT_EQ(a.u_address, D3DTADDRESS_WRAP);
  EXPECT_EQ(a.v_speed, -0.5f);
  EXPECT_EQ(a.v_address, D3DTADDRESS_CLAMP) << "only \"true\" wraps";
  EXPECT_EQ(a.bump, 0);
  EXPECT_EQ(a.u_offset, 0.5f);
  EXPECT_EQ(a.v_scale, 3.0f);
  const TextureEffect::Stage& b = r.stages[0][1];
  EXPECT_EQ(b.color_arg1, int32_t(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
  EXPECT_EQ(b.extra_op, 0) << "an unknown word is 0";
  EXPECT_EQ(b.u_address, D3DTADDRESS_CLAMP) << "\"TRUE\" is not \"true\"";
  EXPECT_EQ(b.bump, 1);
  // With bump on, the six numbers after "true" are the four matrix entries, then the scale and the
  // offset: 1.0 0.5 -0.5 1.0, 2.0, 0.25.
  EXPECT_EQ(b.bump_matrix[0], 1.0f);
  EXPECT_EQ(b.bump_matrix[3], 1.0f);
  EXPECT_EQ(b.bump_lscale, 2.0f);
  EXPECT_EQ(b.bump_loffset, 0.25f);
  EXPECT_EQ(b.reflection, 1);
  EXPECT_EQ(b.projection, 0);
  EXPECT_EQ(b.u_scale, 1.0f);

  // One lookup serves operations and arguments alike, so words of both kinds are mixed here, in
  // differing case.
  for (const auto& w : std::vector<std::pair<const char*, int32_t>>{{"disable", 1},
                                                                    {"LERP", 26},
                                                                    {"force_dword", 0x7FFFFFFF},
                                                                    {"selectmask", 15},
                                                                    {"alphareplicate", 32},
                                                                    {"Specular", 4},
                                                                    {"nonsense", 0}})
    EXPECT_EQ(texture_effect_word(w.first), w.second) << w.first;
}

TEST(TextureEffectParseTest, DamagedEntriesAreRefusedWithTheReason) {
  const std::string one = stage_text();
  // One character over the limit; the acceptance check at the end of this test uses 32. The
  // expected reason quotes all 33 characters before the dots.
  const std::string long_name(33, 'n');
  const struct {
    const char* what;
    std::string text;
    std::string why;
  } cases[] = {
      {"empty", "", "it ends before all its values"},
      {"ends in a stage", entry_text("cut", 1, pass_text(1, 255, one.substr(0, one.find("k9 ")))),
       "it ends before all its values"},
      {"six passes", entry_text("many", 6, ""), "the pass count 6 is not 0 to 5"},
      {"negative passes", entry_text("few", -1, ""), "the pass count -1 is not 0 to 5"},
      {"five stages", entry_text("wide", 1, pass_text(5, 255, one + one + one + one + one)),
       "pass 0 has 5 stages, not 0 to 4"},
      {"long name", entry_text(long_name.c_str(), 0, ""),
       ("the name \"" + long_name + "...\" is longer than 32 characters").c_str()},
      {"long frame name",
       entry_text("f", 1,
                  pass_text(1, 255,
                            stage_text("a a a a a a a", "0.0 true 0.0 true", "false", "false false", "0.0 0.0 1.0 1.0",
                                       "0.0 2 frame_name_that_is_far_too_long_x"))),
       "the frame name \"frame_name_that_is_far_too_long_x...\" is longer than 32 characters"},
      {"word for a count", entry_text("w", 1, "pass = 0 stages = two tfactor = 1 blend = 0\n"),
       "\"two\" is not a number"},
      {"speed not finite", entry_text("s", 1, pass_text(1, 255, stage_text("a a a a a a a", "inf true 0 true"))),
       "\"inf\" is not a number"},
  };
  // Reasons are compared whole, which also pins the order of the checks: "six passes" has no body,
  // yet must be refused for its count and not for ending early. In "ends in a stage" the text is
  // cut before k9, the third frame value.
  for (const auto& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_FALSE(p.ok) << c.what;
    EXPECT_EQ(p.why, c.why) << c.what;
  }
  // The bounds themselves are accepted.
  EXPECT_TRUE(parse(entry_text(std::string(32, 'n').c_str(), 5,
                               pass_text(4, 1, one + one + one + one) + pass_text(0, 1, "") + pass_text(0, 1, "") +
                                   pass_text(0, 1, "") + pass_text(0, 1, "")))
                  .ok);
}

// The table over the null device, loaded from an archive in a folder of its own.
class TextureProgramTest : public RenderStateFixture {
protected:
  // The table is shared by the whole process, so it is emptied here, before the base fixture takes
  // its own setup down.
  void TearDown() override {
    TextureEffectTable::release();
    RenderStateFixture::TearDown();
  }

  // Returns void because gtest's ASSERT macros need it; a failed one leaves this helper, not the
  // test that called it.
  void load(const std::vector<res_archive::Item>& items) {
    ASSERT_TRUE(folder_.Enter());
    std::string error;
    mkdir((folder_.Path() + "/RESOURCE").c_str(), 0755);
    ASSERT_TRUE(
        res_archive::write_file(res_archive::Format::Reslx, items, folder_.Path() + "/RESOURCE/texteff.res", &error))
        << error;
    // The table's load takes no path, so it has to run between Enter and Leave, while the
    // temporary folder is the working folder.
    TextureEffectTable::load();
    ASSERT_TRUE(folder_.Leave());
  }
  static res_archive::Item item(const char* name, const std::string& text) {
    return {name, std::vector<unsigned char>(text.begin(), text.end())};
  }

  // The mode packs the pass above the program number: program 2, pass 0 is requested as 0x1000002.
  // The clock is set first because scrolling is worked out from it, and mark() comes after the
  // requests so that the result holds just the writes made while applying them.
  std::vector<std::string> apply_program(int program, int pass, uint32_t clock = 0, uint32_t flags = 0) {
    sys.real_time = clock;
    RenderDevice::set_texture_mode(0x1000000 | (pass << 16) | program);
    RenderDevice::set_render_flags(flags);
    mark();
    RenderDevice::apply_render_modes(0);
    return writes();
  }
  // Finds a write at any position; where order matters the test uses std::search instead.
  static bool has(const std::vector<std::string>& w, const std::string& s) {
    return std::find(w.begin(), w.end(), s) != w.end();
  }

  TempFolder folder_;
};

TEST_F(TextureProgramTest, DamagedEntriesAreRefusedByNameAndTheOthersKeepTheirNumbers) {
  // Must exist before load, since the refusal is reported while the archive is being read.
  ErrorBoxRecorder boxes;
  load({item("plain", entry_text("plain", 1, pass_text(1, 255, stage_text()))),
        item("broken", entry_text("broken", 9, "")), item("empty", entry_text("empty", 1, pass_text(0, 128, "")))});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "texteff.res: program 2 (broken) is refused: the pass count 9 is not 0 to 5");
  // The refused entry still takes a number; otherwise "empty" would move from 3 to 2.
  EXPECT_EQ(TextureEffectTable::count, 3);
  EXPECT_EQ(TextureEffectTable::find("EMPTY"), 3);
  // A refused name gives 0, the same answer as a name that was never there.
  EXPECT_EQ(TextureEffectTable::find("broken"), 0);
  EXPECT_EQ(TextureEffectTable::find("none"), 0);
  // Program 3 has one pass, yet pass 4 gives 0 stages: a pass is refused from 5 up, not from the
  // entry's own pass count. Program 2 was refused, and 0 and 4 lie outside the table, so these
  // give -1.
  const struct {
    int program, pass, stages;
  } counts[] = {{1, 0, 1}, {2, 0, -1}, {3, 0, 0}, {3, 4, 0}, {3, 5, -1}, {0, 0, -1}, {4, 0, -1}};
  for (const auto& c : counts)
    EXPECT_EQ(texture_program_stage_count(c.program, c.pass), c.stages) << c.program << "/" << c.pass;
  for (int p : {2, 4, 0}) {
    mark();
    texture_program_apply(p, 0);
    EXPECT_TRUE(writes().empty()) << "program " << p << " names no record";
  }
}

TEST_F(TextureProgramTest, AProgramSetsItsStagesInOrder) {
  load({item("empty", entry_text("empty", 1, pass_text(0, 0x40, ""))),
        item("two", entry_text("two", 1,
                               pass_text(2, 255,
                                         stage_text("texture diffuse modulate texture diffuse add none",
                                                    "0.0 true 0.0 false") +
                                             stage_text("current diffuse arg1 texture current modulate none",
                                                        "0.0 false 0.0 false", "false", "false true"))))});

  // Pass count 1, stage count 0: the texture factor and stage 0 off, nothing else.
  std::vector<std::string> w = apply_program(1, 0);
  // The pass's alpha goes in the top byte over white: 0x40 gives 0x40FFFFFF.
  EXPECT_TRUE(has(w, R(D3DRS_TEXTUREFACTOR, 0x40FFFFFFu)));
  EXPECT_TRUE(has(w, T(0, D3DTSS_COLOROP, D3DTOP_DISABLE)));
  EXPECT_TRUE(has(w, T(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)));
  D3DCOLOR factor = 0;
  EXPECT_EQ(RenderDevice::get_texture_factor(factor), 0x40FFFFFFu);
  EXPECT_EQ(RenderDevice::get_fog_stage(), -1) << "no fog without the fog flags";

  w = apply_program(2, 0);
  const std::vector<std::string> stage0 = {T(0, D3DTSS_TEXCOORDINDEX, 0),
                                           T(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                                           T(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),
                                           T(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
                                           T(0, D3DTSS_COLOROP, D3DTOP_ADD),
                                           T(0, D3DTSS_COLORARG1, D3DTA_TEXTURE),
                                           T(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE),
                                           T(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
                                           S(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
                                           S(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP)};
  // The ten writes must follow one another without a gap; another write between them would fail
  // the search.
  auto at = std::search(w.begin(), w.end(), stage0.begin(), stage0.end());
  EXPECT_NE(at, w.end()) << "stage 0's writes in the program's order";
  // The projected stage keeps its transform flags and takes camera-space positions.
  EXPECT_TRUE(has(w, T(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED)));
  EXPECT_TRUE(has(w, T(1, D3DTSS_TEXCOORDINDEX, 1 | D3DTSS_TCI_CAMERASPACEPOSITION)));
  // Looks at the final state, because a later write in the same apply could have replaced the one
  // found above.
  EXPECT_EQ(device_state().stage[1][D3DTSS_TEXTURETRANSFORMFLAGS], DWORD(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED));
  // A disabled colour operation ends Direct3D's stage chain, so stages left on by an earlier
  // program cannot add to this one.
  EXPECT_TRUE(has(w, T(2, D3DTSS_COLOROP, D3DTOP_DISABLE)));

  // With a tint stage requested the program leaves the texture factor alone (the resolution
  // step never gives a program one, but the applier does not rely on that).
  RenderDevice::requested_states.tint_stage = 0;
  mark();
  // Called directly, so the tint stage set above reaches the applier without the resolution step
  // changing it. Compared with the first apply of program 1, the texture factor write is gone and
  // the two disables remain.
  texture_program_apply(1, 0);
  EXPECT_EQ(writes(),
            (std::vector<std::string>{T(0, D3DTSS_COLOROP, D3DTOP_DISABLE), T(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}));
  // The requests are static and outlive this call, so the tint stage goes back to none.
  RenderDevice::requested_states.tint_stage = -1;
}

TEST_F(TextureProgramTest, ScrollingFollowsTheClockAndSurvivesAnySpeed) {
  // The expected u and v are wrapped into 0 to 1. Quarter speed: 1000 / 4000 = 0.25, plus the
  // offset 0.5, gives 0.75. Backwards: -0.25 wraps to 0.75. Offsets 1.25 and -0.25 become 0.25 and
  // 0.75. At speed 2500 the period is 0.4 ms, which truncates to 0, so only the offset 0.5 is left
  // and no division by zero may happen. The reflection case has a 2000 ms period, and 500 ms gives
  // 0.25.
  const struct {
    const char* what;
    const char* scroll;
    const char* offsets;
    const char* mapping;
    uint32_t clock;
    float u, v;
    DWORD flags;
  } cases[] = {
      // A quarter width per second: P = 4000 ms, 5000 ms in is 1000 ms into the period.
      {"quarter speed", "0.25 true 0.0 true", "0.5 0.0 1.0 1.0", "false false", 5000, 0.75f, 0.0f, D3DTTFF_COUNT2},
      {"backwards", "-0.25 true 0.0 true", "0.0 0.0 1.0 1.0", "false false", 1000, 0.75f, 0.0f, D3DTTFF_COUNT2},
      {"offset only", "0.0 true 0.0 true", "1.25 -0.25 1.0 1.0", "false false", 777, 0.25f, 0.75f, D3DTTFF_COUNT2},
      // Periods that truncate to 0 ms, or are longer than the clock can count.
      {"above 1000", "2500.0 true 1e30 true", "0.5 0.0 1.0 1.0", "false false", 123457, 0.5f, 0.0f, D3DTTFF_COUNT2},
      {"tiny", "1e-30 true 0.0 true", "0.0 0.0 1.0 1.0", "false false", 4000000000u, 0.0f, 0.0f, D3DTTFF_COUNT2},
      {"reflection scrolls", "0.5 true 0.0 true", "0.0 0.0 1.0 1.0", "true false", 500, 0.25f, 0.0f, D3DTTFF_COUNT2},
  };
  int n = 0;
  std::vector<res_archive::Item> items;
  for (const auto& c : cases) {
    const std::string name = "p" + std::to_string(n++);
    items.push_back(
        item(name.c_str(), entry_text(name.c_str(), 1,
                                      pass_text(1, 255,
                                                stage_text("texture diffuse modulate texture diffuse modulate none",
                                                           c.scroll, "false", c.mapping, c.offsets)))));
  }
  load(items);
  for (int i = 0; i < n; ++i) {
    const auto& c = cases[i];
    // Names count from p0 but programs from 1, hence i + 1.
    apply_program(i + 1, 0, c.clock);
    // With two texture coordinates, Direct3D takes the translation from the third row, so the
    // scroll is found in _31 and _32 and not in the fourth row.
    const D3DMATRIX& m = device_state().texture[0];
    EXPECT_NEAR(m._31, c.u, 1e-6f) << c.what;
    EXPECT_NEAR(m._32, c.v, 1e-6f) << c.what;
    EXPECT_EQ(device_state().stage[0][D3DTSS_TEXTURETRANSFORMFLAGS], c.flags) << c.what;
    if (std::string(c.mapping) == "true false") {
      EXPECT_EQ(device_state().render[D3DRS_LOCALVIEWER], DWORD(TRUE));
      // The stage index is combined with this flag; for stage 0 it adds nothing, unlike stage 1 in
      // the test above.
      EXPECT_EQ(device_state().stage[0][D3DTSS_TEXCOORDINDEX], DWORD(D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR));
    }
    // Leave the program so that the next one is applied afresh.
    RenderDevice::set_texture_mode(1);
    // Setting the mode only records a request, so it takes this call to make the change happen.
    RenderDevice::apply_render_modes(0);
  }
}

// The demo folder's sources parse as the game will read them.
TEST(TextureEffectDataTest, TheDemoProgramsParse) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  for (const char* name : {"1_plain", "2_water", "3_lava", "4_shine"}) {
    // Opened as binary so that the parser gets the file's bytes unchanged, line endings included.
    std::ifstream in(std::string(source) + "/data/RESOURCE/texteff/" + name + ".txt", std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    const Parsed p = parse(text.str());
    EXPECT_TRUE(p.ok) << name << ": " << p.why;
    // The parser accepts an entry with 0 passes, so a successful parse alone would not show that
    // the program draws anything.
    EXPECT_GE(p.record.pass_count, 1) << name;
  }
}

}  // namespace QM_FILE_LOCAL
