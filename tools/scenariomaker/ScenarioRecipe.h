// A scenario recipe: the text from which the scenario tool makes a scenario (its map, sides,
// buildings, features, zone flags, emitters and environment). The format is described at the
// top of data/Scenarios/TwinFords.recipe. The reader checks every line and every number and
// names the file and line of the first fault; it needs nothing of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace recipe {

// Limits of what a recipe may ask for.
enum : int32_t {
  kMinMapSize = 16,
  kMaxMapSize = 512,
  kMinHeight = 0,
  kMaxHeight = 4000,
  kMaxOctaves = 8,
  kMaxSlope = 90,
  kMaxWaterDistance = 255,
  kMaxSides = 8,
  kMaxCivilisation = 15,
  kMaxSites = 12,
  kMaxScatter = 2000,
  kMaxRadius = 256,
  kMaxCoursePoints = 64,
  kMaxLines = 10000,
  kMaxTextLength = 99,
  kMaxNameLength = 31,
};

struct Point {
  int32_t x = 0, y = 0;
};

// Value noise over the map: base height plus the sum of octaves, each half the amplitude and
// half the cell scale of the one before.
struct Noise {
  bool present = false;
  int32_t base = 400;
  int32_t amplitude = 0;
  int32_t scale = 16;
  int32_t octaves = 1;
};

// A round rise (positive height) or hollow (negative) with a smooth falloff.
struct Hill {
  Point centre;
  int32_t radius = 0;
  int32_t height = 0;
};

// A river course: its bed lies `depth` below the water level on the course line and rises to
// the water level at `width` cells from it; its banks slope back up to the land over `bank`
// cells.
struct River {
  std::vector<Point> course;
  int32_t width = 0;
  int32_t depth = 0;
  int32_t bank = 0;
  int line = 0;
};

// Where a river crosses the circle, its bed is no deeper than `depth` below the water; at depth
// 0 it rises just above the water, where armies on foot cross.
struct Ford {
  Point centre;
  int32_t radius = 0;
  int32_t depth = 0;
};

struct Range {
  int32_t low = 0, high = 0;
};

// The first rule whose three ranges hold a cell gives it the terrain.
struct PaintRule {
  std::string terrain;
  Range height{kMinHeight, kMaxHeight};
  Range slope{0, kMaxSlope};
  Range water{0, kMaxWaterDistance};
  int line = 0;
};

// A road: painted with its terrain and kept clear of scattered features.
struct Road {
  std::string terrain;
  int32_t width = 0;
  std::vector<Point> course;
  int line = 0;
};

enum Race { kMortal = 0, kDemon = 1 };

struct Side {
  int32_t slot = 0;
  int32_t race = kMortal;
  int32_t civilisation = 0;
  int line = 0;
};

enum BuildingKind { kStartCity, kVillage, kCamp, kStrategicPoint, kDemonStone };

struct Building {
  BuildingKind kind = kVillage;
  std::string type;
  int32_t side = 8;  // 8 is neutral
  Point cell;
  int32_t sites = 0;  // start cities only
  int line = 0;
};

// An army of a side standing on a cell at the start, facing `headingDegrees`.
struct Army {
  std::string type;
  int32_t side = 0;
  Point cell;
  int32_t headingDegrees = 0;
  int line = 0;
};

// Features of the listed displays strewn by the seed over a circle.
struct Scatter {
  std::vector<std::string> displays;
  int32_t count = 0;
  Point centre;
  int32_t radius = 0;
  int line = 0;
};

struct Feature {
  std::string display;
  Point cell;
  int32_t headingDegrees = 0;
  int line = 0;
};

struct Flag {
  std::string name;
  Point cell;
  int32_t radius = 0;
  int32_t side = 0;
  int line = 0;
};

struct Emitter {
  std::string script;
  Point cell;
  int32_t headingDegrees = 0;
  int line = 0;
};

struct Colour {
  int32_t r = 0, g = 0, b = 0;
};

struct Environment {
  std::string sky;  // the sky preset's file name
  bool fogGiven = false;
  bool fogOn = false;
  Colour fogColour;
  int32_t fogNear = 0, fogFar = 0;
  bool ambientGiven = false;
  Colour ambient;
  int32_t ambientBrightness = 100;  // percent
  bool sunGiven = false;
  Colour sun;
  int32_t sunHeading = 0, sunPitch = 0;  // degrees
  int32_t sunBrightness = 100;           // percent
  int skyLine = 0;
};

// How the scenario's game is won; -1 leaves the scenario's default.
enum VictoryKind { kVictoryDefault = -1 };

struct Recipe {
  std::string file;  // for the maker's messages
  std::string title;
  std::string description;
  int32_t victory = kVictoryDefault;  // the scenario's victory type, 0..4
  int32_t timeLimitSeconds = -1;      // king of the hill; -1 the default
  int32_t dominationGoal = -1;        // domination's points; -1 the default
  int32_t width = 0, height = 0;
  uint32_t seed = 0;
  int32_t keepClear = 0;  // cells around a building where nothing is strewn
  Noise noise;
  std::vector<Hill> hills;
  std::vector<River> rivers;
  std::vector<Ford> fords;
  std::vector<PaintRule> paint;
  std::vector<Road> roads;
  std::vector<Side> sides;
  std::vector<Building> buildings;
  std::vector<Army> armies;
  std::vector<Scatter> scatters;
  std::vector<Feature> features;
  std::vector<Flag> flags;
  std::vector<Emitter> emitters;
  Environment environment;
};

// Reads a whole recipe. On a fault, false with "file:line: what" in *error and *out as it was.
bool Read(const char* text, size_t size, const char* fileName, Recipe* out, std::string* error);
// Reads the file at path (through the game's path layer).
bool ReadFile(const char* path, Recipe* out, std::string* error);

}  // namespace recipe
