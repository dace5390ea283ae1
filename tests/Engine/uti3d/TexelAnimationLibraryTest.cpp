/*
 * Checks how the texel animation library reads text entries from textran.res and finds models and
 * sets again. An entry becomes a model with curves and sets; the sets live in a list shared by the
 * whole library, are numbered from 1 and point to the curves of their model. The library is static
 * state, so it has to be released between tests. Bad input ends in two ways: an entry with missing
 * or unfit values is refused with a message box and loading goes on, while a wrong closing tag or
 * an unknown curve word ends the program.
 */
#include "Engine/uti3d/TexelAnimationLibrary.h"

#include "Engine/ilib/ErrorBoxRecorder.h"
#include "Engine/ilib/FileTxt.h"
#include "Engine/ilib/Mem.h"
#include "Platform/d3d9/D3D9Types.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"
#include "tools/ResArchive/ResArchiveWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Version 1.0 entry lines hold four numbers: material, stage, u curve and v curve. Thus { 2 0 3 7
// } is material 2, stage 0, curve 3 for u and a v index past the four curves. A texture line
// starts a new set. The sections stand out of the usual order and the letter case is mixed so that
// the parser has to cope with both.
const char kWater[] =
    "; a lake\n"
    "[MODEL]\n"
    "name Lake\n"
    "kind Static\n"
    "[HEADER]\n"
    "version 1.0\n"
    "[CURVE]\n"
    "; drift\n"
    "{ LINEAR 0.0 0.0 1.0 4000 }\n"
    "{ const 0.5 0.25 }\n"
    "{ SIN 0.0 1.0 0.1 2000 0 }\n"
    "{ Cos 0.0 1.0 0.1 2000 0 }\n"
    "[/curve]\n"
    "[ANIMUV]\n"
    "( texture Water_B )\n"
    "{ 0 1 0 1 }\n"
    "{ 2 0 3 7 }\n"
    "; the second set has no texture name\n"
    "{ 1 0 -1 2 }\n"
    "( texture water_a )\n"
    "[/ANIMUV]\n";

// Version 1.1 adds four values to each entry line: u loop, v loop, u address and v address. The
// sections carry no texture line, so both entries fall into one set without a texture name.
const char kRune[] =
    "[HEADER]\n"
    "version 1.1\n"
    "[MODEL]\n"
    "name rune\n"
    "kind unit\n"
    "[CURVE]\n"
    "{ CONST 0 0 }\n"
    "{ CONST 0 1 }\n"
    "{ CONST 0 2 }\n"
    "{ CONST 0 3 }\n"
    "[/CURVE]\n"
    "[ANIMUV]\n"
    "{ 0 1 2 3 0 1 CLAMP mirror }\n"
    "{ 4 2 0 0 2 -1 border SOMETHING }\n"
    "[/ANIMUV]\n";

// A library loaded from an archive of the given entries, in a folder of its own.
class TexelAnimationLibraryTest : public ::testing::Test {
protected:
  void TearDown() override { TexelAnimationLibrary::release(); }

  // Writes the entries to RESOURCE/textran.res in the temporary folder and loads them from there.
  // load takes no path, so the folder must be the current one during the call. Entry numbers
  // follow the order given, from 1. A failed ASSERT leaves only this helper; the calling test goes
  // on.
  void load(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<res_archive::Item> items;
    for (const auto& e : entries)
      items.push_back({e.first, std::vector<unsigned char>(e.second.begin(), e.second.end())});
    mkdir((folder_.Path() + "/RESOURCE").c_str(), 0755);
    std::string error;
    ASSERT_TRUE(
        res_archive::write_file(res_archive::Format::Reslx, items, folder_.Path() + "/RESOURCE/textran.res", &error))
        << error;
    ASSERT_TRUE(folder_.Enter());
    TexelAnimationLibrary::load();
    ASSERT_TRUE(folder_.Leave());
  }

  TempFolder folder_;
};

TEST_F(TexelAnimationLibraryTest, FixtureEntriesParseToTheirModelsSetsAndAnimations) {
  load({{"lake", kWater}, {"rune", kRune}});
  ASSERT_EQ(TexelAnimationLibrary::models.count, 2);
  const TexelAnimationModel& lake = TexelAnimationLibrary::models[0];
  EXPECT_STREQ(lake.model_name, "Lake");
  EXPECT_EQ(lake.kind, 0);
  EXPECT_EQ(lake.version, 1.0f);
  EXPECT_EQ(lake.entry_number, 1);
  ASSERT_EQ(lake.curves.count, 4) << "sections are found wherever they stand, and comments skipped";
  // A constant curve gives the sum of its two numbers, 0.5 + 0.25.
  EXPECT_EQ(lake.curves[1]->value(0), 0.75f);
  EXPECT_EQ(lake.curves[0]->period, 4000u);
  EXPECT_NEAR(lake.curves[3]->value(0), 0.1f, 1e-6f) << "a cosine curve";

  // Three sets: "Water_B" with two entries, a set without texture name (after the comment),
  // and "water_a" without entries. The model lists them by texture name.
  ASSERT_EQ(TexelAnimationLibrary::sets.count, 4);
  ASSERT_EQ(lake.sets.count, 3);
  // The library's four sets are lake's three and rune's one, and set() takes the number counted
  // from 1, not a list index.
  const TexelAnimationSet* b = TexelAnimationLibrary::set(1);
  EXPECT_EQ(b->number, 1);
  EXPECT_STREQ(b->texture_name, "Water_B");
  EXPECT_STREQ(b->model_name, "Lake");
  EXPECT_EQ(b->kind, 0);
  ASSERT_EQ(b->entries.count, 2);
  const TexelAnimationEntry& e0 = b->entries[0];
  EXPECT_EQ(e0.material, 0);
  EXPECT_EQ(e0.stage, 1);
  // The entry points to the model's own curve object, not to a copy, so the curves must live as
  // long as the set is used.
  EXPECT_EQ(e0.animation.u_curve, lake.curves[0]);
  EXPECT_EQ(e0.animation.v_curve, lake.curves[1]);
  EXPECT_EQ(e0.animation.u_loop, 1) << "version 1.0 loops both axes";
  EXPECT_EQ(e0.animation.v_loop, 1);
  EXPECT_EQ(e0.animation.u_address, D3DTADDRESS_WRAP);
  EXPECT_EQ(e0.animation.v_address, D3DTADDRESS_WRAP);
  EXPECT_EQ(b->entries[1].animation.u_curve, lake.curves[3]);
  EXPECT_EQ(b->entries[1].animation.v_curve, nullptr) << "index 7 is past the curves";
  const TexelAnimationSet* plain = TexelAnimationLibrary::set(2);
  EXPECT_STREQ(plain->texture_name, "");
  ASSERT_EQ(plain->entries.count, 1);
  EXPECT_EQ(plain->entries[0].animation.u_curve, nullptr) << "a negative index gives no curve";
  EXPECT_EQ(plain->entries[0].animation.v_curve, lake.curves[2]);
  const TexelAnimationSet* a = TexelAnimationLibrary::set(3);
  EXPECT_EQ(a->entries.count, 0);
  EXPECT_EQ(a->kind, -1) << "a set without entries takes nothing of its model";
  // The model keeps library set numbers to pass to set(), and here they run against the file
  // order, so sets[0] is not the first set read.
  EXPECT_EQ(lake.sets[0], 3);
  EXPECT_EQ(lake.sets[1], 2);
  EXPECT_EQ(lake.sets[2], 1);

  const TexelAnimationModel& rune = TexelAnimationLibrary::models[1];
  EXPECT_EQ(rune.kind, 1);
  ASSERT_EQ(rune.sets.count, 1);
  const TexelAnimationSet* r = TexelAnimationLibrary::set(rune.sets[0]);
  ASSERT_EQ(r->entries.count, 2);
  const StageTexelAnimation& x = r->entries[0].animation;
  EXPECT_EQ(r->entries[0].material, 0);
  EXPECT_EQ(r->entries[0].stage, 1);
  EXPECT_EQ(x.u_curve, rune.curves[2]);
  EXPECT_EQ(x.v_curve, rune.curves[3]);
  EXPECT_EQ(x.u_loop, 0);
  EXPECT_EQ(x.v_loop, 1);
  EXPECT_EQ(x.u_address, D3DTADDRESS_CLAMP);
  EXPECT_EQ(x.v_address, D3DTADDRESS_MIRROR);
  const StageTexelAnimation& y = r->entries[1].animation;
  // The loop values are reduced to flags: 2 is stored as 1 and -1 as 0.
  EXPECT_EQ(y.u_loop, 1);
  EXPECT_EQ(y.v_loop, 0);
  EXPECT_EQ(y.u_address, D3DTADDRESS_BORDER);
  EXPECT_EQ(y.v_address, D3DTADDRESS_WRAP) << "an unknown address word wraps";
}

TEST_F(TexelAnimationLibraryTest, LookupsIgnoreCaseAndCompareFiftyCharactersOfATextureName) {
  const std::string long_texture = std::string(50, 't');
  // The first word of a header, model or texture line is just a label: v and t serve here where
  // the other fixtures write version and texture. The texture name is 53 characters long and is
  // stored as its first 50.
  const std::string entry =
      std::string("[HEADER]\nv 1.0\n[MODEL]\nname Keep\nkind s\n[CURVE]\n{ CONST 0 1 }\n[/CURVE]\n") +
      "[ANIMUV]\n( t " + long_texture + "xyz )\n{ 0 0 0 0 }\n( t short )\n{ 1 0 0 0 }\n[/ANIMUV]\n";
  // The load order fixes the set numbers: rune has set 1, lake sets 2 to 4 and keep sets 5 and 6.
  load({{"rune", kRune}, {"lake", kWater}, {"keep", entry}});
  EXPECT_EQ(TexelAnimationLibrary::find_model("LAKE"), &TexelAnimationLibrary::models[1]);
  EXPECT_EQ(TexelAnimationLibrary::find_model("Rune"), &TexelAnimationLibrary::models[0]);
  EXPECT_EQ(TexelAnimationLibrary::find_model("pond"), nullptr);

  EXPECT_EQ(TexelAnimationLibrary::find_set("lake", 7, "WATER_b"), TexelAnimationLibrary::set(2))
      << "kind not compared";
  // A null texture name finds the set that has none, which is lake's second, number 3.
  EXPECT_EQ(TexelAnimationLibrary::find_set("LAKE", 0, nullptr), TexelAnimationLibrary::set(3));
  EXPECT_EQ(TexelAnimationLibrary::find_set("lake", 0, "water_c"), nullptr);
  EXPECT_EQ(TexelAnimationLibrary::find_set("rune", 0, nullptr), TexelAnimationLibrary::set(1));

  // 60 characters find the set whose stored name is their first 50; the caller's text stays.
  std::string sixty = long_texture + "0123456789";
  const std::string before = sixty;
  const TexelAnimationSet* kept = TexelAnimationLibrary::find_set("keep", 0, sixty.c_str());
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->texture_name, long_texture);
  EXPECT_EQ(sixty, before);
  const TexelAnimationModel* keep = TexelAnimationLibrary::find_model("keep");
  ASSERT_NE(keep, nullptr);
  // Asked on the model itself, the 60-character name is cut in the same way and kind 5 does not
  // get in the way.
  EXPECT_EQ(keep->find_set(5, sixty.c_str()), kept) << "several sets: by name, kind aside";
  EXPECT_EQ(keep->find_set(0, "SHORT")->entries[0].material, 1);

  // A model with one set gives it for kinds 0 and 1 whatever the name, and nothing for others.
  const TexelAnimationModel* rune = TexelAnimationLibrary::find_model("rune");
  // The model's own kind is 1, yet 0 finds the set too; only 2 and -1 are turned away.
  for (int16_t kind : {0, 1, 2, -1}) {
    const TexelAnimationSet* s = rune->find_set(kind, "anything");
    EXPECT_EQ(s, kind == 0 || kind == 1 ? TexelAnimationLibrary::set(1) : nullptr) << kind;
  }
}

TEST_F(TexelAnimationLibraryTest, EntriesThatDoNotFitAreRefusedByNameAndTheRestLoads) {
  // A complete start of an entry, so that the cases built on it fail in the section added behind
  // it and not before.
  const std::string head = "[HEADER]\nversion 1.1\n[MODEL]\nname m\nkind s\n";
  // what serves as the entry's name in the archive and so comes back in the message. The texts
  // break off in different sections or carry one value that does not fit, such as a model name of
  // 33 characters, one over the limit.
  const struct {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"no header", "[MODEL]\nname m\nkind s\n", "it has no [HEADER]"},
      {"no model", "[HEADER]\nversion 1.0\n", "it has no [MODEL]"},
      {"model line cut", "[HEADER]\nversion 1.0\n[MODEL]\nname m\nkind", "it ends before all its values"},
      {"long model name", "[HEADER]\nversion 1.0\n[MODEL]\nname " + std::string(33, 'm') + "\nkind s\n",
       "the model name \"" + std::string(33, 'm') + "...\" is longer than 32 characters"},
      {"curve cut", head + "[CURVE]\n{ LINEAR 0 0 1", "it ends before all its values"},
      {"word for a period", head + "[CURVE]\n{ LINEAR 0 0 1 soon }\n[/CURVE]\n",
       "\"soon\" is not a number from 0 to 2147483647"},
      {"negative period", head + "[CURVE]\n{ SIN 0 1 1 -5 0 }\n[/CURVE]\n",
       "\"-5\" is not a number from 0 to 2147483647"},
      {"nan base", head + "[CURVE]\n{ CONST nan 1 }\n[/CURVE]\n", "\"nan\" is not a number"},
      {"entry line cut", head + "[ANIMUV]\n{ 0 1 2 3 1 1 WRAP", "it ends before all its values"},
  };
  // Good entries stand before and after the bad ones, to show that a refusal neither harms what
  // was loaded nor stops what follows.
  std::vector<std::pair<std::string, std::string>> entries = {{"lake", kWater}};
  for (const auto& c : cases) entries.push_back({c.what, c.text});
  entries.push_back({"rune", kRune});
  // The recorder has to exist before load, which raises one box for each refused entry.
  ErrorBoxRecorder boxes;
  load(entries);
  ASSERT_EQ(boxes.boxes.size(), std::size(cases));
  // lake is entry 1, so case i is entry i + 2. With nine cases the refused entries are 2 to 10,
  // and rune is 11.
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(boxes.boxes[i].text, "textran.res: entry " + std::to_string(i + 2) + " (" + cases[i].what +
                                       ") is refused: " + cases[i].message);
  ASSERT_EQ(TexelAnimationLibrary::models.count, 2);
  EXPECT_STREQ(TexelAnimationLibrary::models[1].model_name, "rune");
  EXPECT_EQ(TexelAnimationLibrary::models[1].entry_number, int(std::size(cases)) + 2);
  EXPECT_EQ(TexelAnimationLibrary::sets.count, 4) << "a refused entry leaves no set behind";
  // lake took sets 1 to 3 and rune gets 4: the entry cut off inside [ANIMUV] used up no number.
  EXPECT_EQ(TexelAnimationLibrary::find_set("rune", 0, nullptr), TexelAnimationLibrary::set(4));
}

TEST_F(TexelAnimationLibraryTest, AMissingArchiveLeavesTheLibraryEmpty) {
  ASSERT_TRUE(folder_.Enter());
  // Called directly, because the fixture's helper would write an archive first. Lookups on the
  // empty library give null.
  TexelAnimationLibrary::load();
  ASSERT_TRUE(folder_.Leave());
  EXPECT_EQ(TexelAnimationLibrary::models.count, 0);
  EXPECT_EQ(TexelAnimationLibrary::find_model("lake"), nullptr);
  EXPECT_EQ(TexelAnimationLibrary::find_set("lake", 0, nullptr), nullptr);
}

// The format's own errors end the program, naming the entry.
TEST(TexelAnimationLibraryDeathTest, WrongClosingTagsAndUnknownCurvesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // message is a regular expression, so the parentheses around the entry name are escaped. The
  // first two texts close a section with the other section's tag; the third names a curve kind
  // that does not exist.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"[HEADER]\nv 1.0\n[MODEL]\nname m\nkind s\n[CURVE]\n{ CONST 0 1 }\n[/ANIMUV]\n",
       "syntax error in textran.res \\(bad\\)"},
      {"[HEADER]\nv 1.0\n[MODEL]\nname m\nkind s\n[ANIMUV]\n{ 0 0 0 0 }\n[/CURVE]\n",
       "syntax error in textran.res \\(bad\\)"},
      {"[HEADER]\nv 1.0\n[MODEL]\nname m\nkind s\n[CURVE]\n{ TRIANGLE 0 1 }\n[/CURVE]\n",
       "unknown token in textran.res \\(bad\\)"},
  };
  for (const auto& c : cases) {
    // parse_file is called without an archive; the entry name bad is passed in just for the
    // message. The exit happens in the child process, so the loop can go on to the next case.
    EXPECT_EXIT(
        {
          ErrorBoxRecorder boxes;
          const std::string text = c.text;
          FileTxt txt(text.data(), static_cast<int>(text.size()));
          TexelAnimationModel model{};
          TexelAnimationLibrary::parse_file(&model, &txt, 1, "bad");
        },
        ::testing::ExitedWithCode(kFatalExitStatus), c.message);
  }
}

// The demo folder's sources parse as the game will read them.
TEST(TexelAnimationDataTest, TheDemoAnimationsParse) {
  // The test needs QM_SOURCE_DIR in its environment to find the data folder, and stops here
  // without it.
  const char* source = std::getenv("QM_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  for (const char* name : {"water", "glow"}) {
    // Binary mode keeps the line endings as they are stored, so the parser sees the file's real
    // bytes.
    std::ifstream in(std::string(source) + "/data/RESOURCE/textran/" + name + ".txt", std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    ErrorBoxRecorder boxes;
    FileTxt txt(bytes.data(), static_cast<int>(bytes.size()));
    TexelAnimationModel model{};
    ASSERT_TRUE(TexelAnimationLibrary::parse_file(&model, &txt, 1, name)) << name;
    // A box would mean that something in the file was refused.
    EXPECT_TRUE(boxes.boxes.empty()) << name;
    EXPECT_STREQ(model.model_name, name);
    EXPECT_EQ(model.sets.count, 1) << name;
    EXPECT_GE(model.curves.count, 1) << name;
    // parse_file put the sets into the shared library although the model is a local one, so they
    // are released before the next file. The release does not reach the curves of this local
    // model; they are freed by hand below.
    TexelAnimationLibrary::release();
    for (int i = 0; i < model.curves.count; ++i) {
      // The destructor is called by hand because Mem::del is given only the memory. The pointer
      // array goes last, as the loop still reads the curves from it.
      model.curves[i]->~TexelTimeCurve();
      Mem::del(model.curves[i], "test", __LINE__);
    }
    model.curves.free();
    model.sets.free();
  }
}

}  // namespace QM_FILE_LOCAL
