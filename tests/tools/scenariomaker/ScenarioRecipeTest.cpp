// The scenario recipe reader: a whole recipe read into its parts, Twin Fords' own recipe read
// as it stands in the tree, and malformed recipes refused with the file and line at fault.
#include "tools/scenariomaker/ScenarioRecipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace QM_FILE_LOCAL {

// Feeds recipe text to the reader and checks either the parts it fills in or the message it
// refuses with. This sample is valid and gives the first test a line for each part it examines;
// the next test reads a real recipe from the source tree, and the table of malformed texts covers
// the refusals. Order matters in a recipe: the size comes before anything placed on the map, a
// river before its ford, and a side before whatever it owns.
const char kSmall[] =
    "# a comment line\n"
    "title \"Small Vale\"   # and a comment after\n"
    "description \"A vale.\"\n"
    "size 40 32\n"
    "seed 12\n"
    "keep_clear 3\n"
    "noise 420 50 10 2\n"
    "hill 5 6 4 -30\n"
    "river 2 120 3 0 10 39 12 39 20\n"
    "ford 20 11 3 20\n"
    "paint \"Mud\" water=0..0\n"
    "paint \"Grey Rock\" slope=30..90 height=0..4000\n"
    "paint \"Short Grass hi\"\n"
    "road \"Dry Dirt\" 1 0 0 39 31\n"
    "side 0 mortal 0\n"
    "side 3 demon 1\n"
    "start_city 3 dr_lair 30 25 6\n"
    "village fen_village 8 20\n"
    "camp mc_camp 20 20\n"
    "strategic_point strategic_point 20 28\n"
    "demonstone stone_wrath 2 2\n"
    "army 3 dr_sleepwalker 28 23 180\n"
    "scatter fen_willow,marsh_pine 12 10 25 5\n"
    "feature campfire 21 22 90\n"
    "flag \"Gate\" 20 11 5 neutral\n"
    "flag \"Hold\" 30 25 3 3\n"
    "emitter Campfire 21 22 45\n"
    "sky \"Clear Day\"\n"
    "fog on 10 20 30 100 900\n"
    "ambient 200 190 180 90\n"
    "sun 250 240 230 120 45 110\n"
    "victory king_of_the_hill\n"
    "time_limit 90\n"
    "domination_goal 450\n";

// Passes the length along with the text, so a zero byte inside it reaches the reader instead of
// ending the input. The fixed name is what the expected messages start with.
bool ReadText(const std::string& text, recipe::Recipe* out, std::string* error) {
  return recipe::Read(text.data(), text.size(), "Test.recipe", out, error);
}

TEST(ScenarioRecipe, AWholeRecipeIsReadIntoItsParts) {
  recipe::Recipe r;
  std::string error;
  ASSERT_TRUE(ReadText(kSmall, &r, &error)) << error;
  EXPECT_EQ(r.title, "Small Vale");
  EXPECT_EQ(r.description, "A vale.");
  EXPECT_EQ(r.width, 40);
  EXPECT_EQ(r.height, 32);
  EXPECT_EQ(r.seed, 12u);
  EXPECT_EQ(r.keepClear, 3);
  EXPECT_EQ(r.victory, 1);
  EXPECT_EQ(r.timeLimitSeconds, 90);
  EXPECT_EQ(r.dominationGoal, 450);
  EXPECT_TRUE(r.noise.present);
  EXPECT_EQ(r.noise.octaves, 2);
  // The last of the hill's four values is its height, and it may be negative: "hill 5 6 4 -30"
  // reads back as -30.
  ASSERT_EQ(r.hills.size(), 1u);
  EXPECT_EQ(r.hills[0].height, -30);
  ASSERT_EQ(r.rivers.size(), 1u);
  // The first three values of a river are its own settings and the rest are x y pairs. The
  // sample's remaining 0 10 39 12 39 20 make three points, the last of them (39, 20).
  EXPECT_EQ(r.rivers[0].course.size(), 3u);
  EXPECT_EQ(r.rivers[0].course[2].y, 20);
  ASSERT_EQ(r.paint.size(), 3u);
  EXPECT_EQ(r.paint[1].terrain, "Grey Rock");
  EXPECT_EQ(r.paint[1].slope.low, 30);
  EXPECT_EQ(r.paint[2].height.high, recipe::kMaxHeight) << "a rule without a range holds every cell";
  ASSERT_EQ(r.sides.size(), 2u);
  // Slots need not follow one another: the second side listed has slot 3, and armies, cities and
  // flags refer to it by that slot, not by its place in the list.
  EXPECT_EQ(r.sides[1].slot, 3);
  EXPECT_EQ(r.sides[1].race, recipe::kDemon);
  // Start cities, villages, camps, strategic points and demonstones share one list in the order of
  // their lines, which is why the camp, third of the five, is at index 2.
  ASSERT_EQ(r.buildings.size(), 5u);
  EXPECT_EQ(r.buildings[0].kind, recipe::kStartCity);
  EXPECT_EQ(r.buildings[0].sites, 6);
  EXPECT_EQ(r.buildings[2].kind, recipe::kCamp);
  ASSERT_EQ(r.armies.size(), 1u);
  EXPECT_EQ(r.armies[0].type, "dr_sleepwalker");
  EXPECT_EQ(r.armies[0].side, 3);
  EXPECT_EQ(r.armies[0].cell.x, 28);
  EXPECT_EQ(r.armies[0].headingDegrees, 180);
  ASSERT_EQ(r.scatters.size(), 1u);
  // The comma-separated names become separate entries, in the order written.
  EXPECT_EQ(r.scatters[0].displays, (std::vector<std::string>{"fen_willow", "marsh_pine"}));
  ASSERT_EQ(r.flags.size(), 2u);
  EXPECT_EQ(r.flags[0].side, 8) << "neutral is the game's side 8";
  EXPECT_EQ(r.emitters[0].headingDegrees, 45);
  EXPECT_EQ(r.environment.sky, "Clear Day");
  EXPECT_TRUE(r.environment.fogOn);
  // The fog line ends with near and far, so "fog on 10 20 30 100 900" gives a far distance of 900
  // after the three colour values.
  EXPECT_EQ(r.environment.fogFar, 900);
  EXPECT_EQ(r.environment.sunBrightness, 110);
}

TEST(ScenarioRecipe, TwinFordsRecipeReadsAsItStandsInTheTree) {
  const char* source = std::getenv("QM_SOURCE_DIR");
  recipe::Recipe r;
  std::string error;
  // Without QM_SOURCE_DIR the path starts at the working directory, so the test then has to be run
  // from the root of the source tree.
  ASSERT_TRUE(
      recipe::ReadFile((std::string(source ? source : ".") + "/data/Scenarios/TwinFords.recipe").c_str(), &r, &error))
      << error;
  EXPECT_EQ(r.title, "Twin Fords");
  EXPECT_EQ(r.width, 120);
  EXPECT_EQ(r.height, 120);
  EXPECT_EQ(r.sides.size(), 2u);
  EXPECT_EQ(r.fords.size(), 2u);
  EXPECT_EQ(r.flags.size(), 2u);
  EXPECT_EQ(r.environment.sky, "Clear Day");
}

TEST(ScenarioRecipe, MalformedRecipesAreRefusedWithTheirLineAndChangeNothing) {
  const std::string head = "title \"T\"\nsize 40 32\n";  // lines 1 and 2
  const std::string tail = "paint \"Sand\"\nside 0 mortal 0\nside 1 demon 1\nsky \"Clear Day\"\n";
  // Each text has one thing wrong, and many sit just past a limit: on a map 40 wide the cells run
  // from 0 to 39, so x 40 is refused. Faults of the whole recipe, such as no sky, name the file
  // without a line. The text with a zero byte is built with its length of 10, since a plain
  // literal would stop at the zero.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      {head + "sizes 3 3\n" + tail, "Test.recipe:3: unknown keyword 'sizes'"},
      {head + "seed -1\n" + tail, "Test.recipe:3: seed -1 is outside 0..2147483647"},
      {head + "seed 99999999999999999999\n" + tail, "Test.recipe:3: seed '99999999999999999999' is not a whole number"},
      {head + "seed 12x\n" + tail, "Test.recipe:3: seed '12x' is not a whole number"},
      {head + "hill 40 3 5 10\n" + tail, "Test.recipe:3: x 40 is outside 0..39"},
      {head + "hill 3 32 5 10\n" + tail, "Test.recipe:3: y 32 is outside 0..31"},
      {head + "hill 3 3 5\n" + tail, "Test.recipe:3: 'hill' takes 4 values, not 3"},
      {head + "noise 400 20 0 2\n" + tail, "Test.recipe:3: cell scale 0 is outside 1..512"},
      {head + "noise 400 20 8 9\n" + tail, "Test.recipe:3: octaves 9 is outside 1..8"},
      {head + "river 3 100 2 5 5\n" + tail, "Test.recipe:3: a course wants at least two x y points"},
      {head + "river 3 100 2 5 5 6\n" + tail, "Test.recipe:3: a course wants at least two x y points"},
      {head + "ford 5 5 2 10\n" + tail, "Test.recipe:3: a 'ford' before any 'river'"},
      {head + "paint \"Sand\" height=300\n" + tail, "Test.recipe:3: height wants low..high, not '300'"},
      {head + "paint \"Sand\" height=500..300\n" + tail, "Test.recipe:3: height range 500..300 runs backwards"},
      {head + "paint \"Sand\" slope=0..91\n" + tail, "Test.recipe:3: slope 91 is outside 0..90"},
      {head + "paint \"Sand\" depth=0..3\n" + tail, "Test.recipe:3: 'depth=0..3' is none of height=, slope=, water="},
      {head + "paint \"Sand\" water=0..1 water=2..3\n" + tail, "Test.recipe:3: 'water=2..3' repeats a range"},
      {head + "paint \"Sand\n" + tail, "Test.recipe:3: a quoted text has no closing quote"},
      {head + "side 0 elf 0\n" + tail, "Test.recipe:3: race 'elf' is neither mortal nor demon"},
      {head + "side 8 mortal 0\n" + tail, "Test.recipe:3: side 8 is outside 0..7"},
      {head + "victory conquest\n" + tail, "Test.recipe:3: no victory type named 'conquest'"},
      {head + "victory custom\nvictory domination\n" + tail, "Test.recipe:4: a second 'victory'"},
      {head + "time_limit -5\n" + tail, "Test.recipe:3: seconds -5 is outside 0..86400"},
      {head + "domination_goal 5 6\n" + tail, "Test.recipe:3: 'domination_goal' takes 1 values, not 2"},
      {head + tail + "side 1 mortal 0\n", "Test.recipe:7: side 1 is given twice"},
      {head + "start_city 0 fen_town 5 5 6\n" + tail, "Test.recipe:3: side 0 has no 'side' line before it"},
      {head + tail + "start_city 0 fen_town 5 5 13\n", "Test.recipe:7: site slots 13 is outside 0..12"},
      {head + tail + "army 2 fen_spearman 5 5 0\n", "Test.recipe:7: side 2 has no 'side' line before it"},
      {head + tail + "army 0 fen_spearman 5 5 360\n", "Test.recipe:7: heading 360 is outside 0..359"},
      {head + tail + "army 0 fen_spearman 5 5\n", "Test.recipe:7: 'army' takes 5 values, not 4"},
      {head + "scatter fen_willow,,marsh_pine 4 5 5 3\n" + tail, "Test.recipe:3: a display name in"},
      {head + "scatter fen_willow 0 5 5 3\n" + tail, "Test.recipe:3: count 0 is outside 1..2000"},
      {head + "flag \"A\" 5 5 3 neutral\nflag \"A\" 6 6 3 0\n" + tail, "Test.recipe:4: flag 'A' is named twice"},
      {head + "flag \"A\" 5 5 3 9\n" + tail, "Test.recipe:3: side 9 is outside 0..7"},
      {head + "fog on 1 2 3 500 400\n" + tail, "Test.recipe:3: fog far must lie beyond fog near"},
      {head + "fog dense\n" + tail, "Test.recipe:3: 'fog' wants 'off' or 'on red green blue near far'"},
      {head + "sun 255 255 256 0 45 100\n" + tail, "Test.recipe:3: blue 256 is outside 0..255"},
      {head + "title \"U\"\n" + tail, "Test.recipe:3: a second 'title'"},
      {"title \"\"\nsize 40 32\n" + tail, "Test.recipe:1: title must hold 1 to 99 characters"},
      {"title \"T\"\nhill 3 3 5 10\nsize 40 32\n" + tail, "Test.recipe:2: 'hill' comes before 'size'"},
      {head + "size 40 32\n" + tail, "Test.recipe:3: a second 'size'"},
      {"title \"T\"\nsize 15 32\n" + tail, "Test.recipe:2: width 15 is outside 16..512"},
      {"title \"T\"\nsize 40 513\n" + tail, "Test.recipe:2: height 513 is outside 16..512"},
      {head + "description \"" + std::string(100, 'x') + "\"\n" + tail,
       "Test.recipe:3: description must hold 1 to 99 characters"},
      {head + "description \"a\tb\"\n" + tail, "Test.recipe:3: description holds a control character"},
      {head + std::string("seed 1\0 2\n", 10) + tail, "Test.recipe:3: a zero byte"},
      {head + "side 0 mortal 0\nside 1 demon 1\nsky \"Clear Day\"\n", "Test.recipe: no 'paint' rule"},
      {head + "paint \"Sand\"\nside 0 mortal 0\nsky \"Clear Day\"\n", "Test.recipe: fewer than two sides"},
      {head + "paint \"Sand\"\nside 0 mortal 0\nside 1 demon 1\n", "Test.recipe: no 'sky'"},
      {"size 40 32\n" + tail, "Test.recipe: no 'title'"},
      {"", "Test.recipe: no 'size'"},
  };
  for (const Case& c : cases) {
    recipe::Recipe r;
    // A marker value that a reader filling the output as it went would overwrite before it met the
    // fault.
    r.title = "kept";
    std::string error;
    EXPECT_FALSE(ReadText(c.text, &r, &error)) << c.text;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the message must begin with the expected words but may go on after them.
    EXPECT_EQ(error.rfind(c.expected, 0), 0u) << "expected: " << c.expected << "\n     got: " << error;
    EXPECT_EQ(r.title, "kept") << "a refused recipe leaves the output as it was";
  }
}

TEST(ScenarioRecipe, AMissingFileIsNamed) {
  recipe::Recipe r;
  std::string error;
  // Opening fails before any line is read, so the message carries the path as given and no line
  // number.
  EXPECT_FALSE(recipe::ReadFile("/nonexistent/Nowhere.recipe", &r, &error));
  EXPECT_EQ(error, "/nonexistent/Nowhere.recipe: cannot be opened");
}

}  // namespace QM_FILE_LOCAL
