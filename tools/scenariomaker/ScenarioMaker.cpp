/*
 * Builds a scenario in memory through the game's own editor singletons and saves it with
 * cScenarioFile, either as a small fixed demo map or from a parsed recipe. Both entry points hold
 * a cLevel, enter editor mode, build, save and tear the singletons down, in that order. The recipe
 * path first shapes heights in a Field of doubles, copies them to the map grid, and derives water
 * distance and terrain from them. Sides, buildings, armies, features, flags, emitters, sky and
 * preview follow, since later steps read what earlier ones left in the Field and the grid. A
 * failing step stops the build, but the teardown still runs.
 */
#include "tools/scenariomaker/ScenarioMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "Framework/Base/cFile.h"
#include "Game/Level/cLevel.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cStrategicPoint.h"
#include "Game/GameData/cVillage.h"
#include "Game/Map/cEnvSoundManager.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Map/cMapGrid.h"
#include "Game/MapDrawing/cMapSector.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cSkyManager.h"
#include "Game/Map/cTerrainSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Objects/cTerrainParticleInstanceManager.h"
#include "Game/Rules/ParticleSystemManager.h"
#include "Game/Scenario/StoredFields.h"
#include "Game/Scenario/cEditorScenarioData.h"
#include "Game/ScenarioFile/cScenarioFile.h"
#include "Game/Scenario/cSide.h"
#include "Game/VQRMain/ORVMain.h"
#include "Platform/win32/Win32Path.h"
#include "tools/common/SideColours.h"

namespace {
// The demo game data's types.
constexpr int16_t kFenTown = 2020;
constexpr int16_t kFenVillage = 2030;
constexpr int16_t kDrLair = 2001;
constexpr int16_t kStone = 2070;
// Given as the side of villages, stones and strategic points; it lies just past the side slots 0
// to 7 that Build clears.
constexpr int16_t kNeutral = 8;
// Cells along each edge of the fixed map; the positions written out in Build must stay below it.
constexpr int16_t kMapSize = 48;
// Dry land: above the water level every loaded map starts with.
constexpr int16_t kLandHeight = 400;

// The preset's values, as the editor's sky list gives them; the engine is not touched. False when
// the game data has no preset of that sky file.
bool ApplySkyPreset(const char* sky) {
  const cSkyManager* skies = cSkyManager::GetInstance();
  const SkyPreset* preset = nullptr;
  // The first preset with exactly this file name wins, case included. Presets without a file text
  // are skipped, because strcmp must not be given null.
  for (const SkyPreset& p : skies->m_presets)
    if (p.file.GetText() && std::strcmp(sky, p.file.GetText()) == 0) {
      preset = &p;
      break;
    }
  // Nothing has been written yet, so an unknown sky leaves the environment settings as they were.
  if (!preset) return false;
  cEnvironmentSettings* s = cEnvironmentSettings::GetInstance();
  s->m_skyName = preset->file;
  std::memcpy(s->m_ambientColor, preset->ambientColor, sizeof s->m_ambientColor);
  std::memcpy(s->m_directionalColor, preset->directionalColor, sizeof s->m_directionalColor);
  s->m_directionalHeading = preset->directionalHeading;
  s->m_directionalPitch = preset->directionalPitch;
  s->m_fogEnabled = preset->fogEnabled;
  std::memcpy(s->m_fogColor, preset->fogColor, sizeof s->m_fogColor);
  s->m_fogNear = preset->fogNear;
  s->m_fogFar = preset->fogFar;
  const cEnvSoundManager* sounds = cEnvSoundManager::GetInstance();
  // A negative index means that no sound has the preset's tag; the sound file already in the
  // settings then stays.
  const int16_t sound = sounds->FindByTag(preset->sound);
  if (sound >= 0) s->m_soundFile = sounds->m_entries[static_cast<size_t>(sound)].file;
  return true;
}

// Makes the fixed map in the order its parts depend on: cells, sectors, sides, buildings, the
// buildings' option records, and the sky last. It returns false at the first step that fails and
// leaves the clearing up to TearDownLevel.
bool Build() {
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(kMapSize, kMapSize)) return false;
  for (int16_t x = 0; x < kMapSize; ++x)
    for (int16_t y = 0; y < kMapSize; ++y) {
      // Grass everywhere: a cell without a terrain layer gives its sector no mesh to draw.
      map->GetGrid(x, y)->m_height = kLandHeight;
      map->GetGrid(x, y)->m_terrain.ResetToBase();
    }
  // Comes after the loop because a sector gets its mesh from the terrain layers of its cells.
  map->SetupMapSectors();

  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  data->SetDefaults();
  // Empties the slots after the defaults are set, so that exactly the two sides created below
  // remain.
  for (int16_t i = 0; i < 8; ++i) data->DeleteSide(i);
  data->CreateSide(0);
  data->CreateSide(1);
  data->GetSide(0)->m_race = cSide::kMortal;
  data->GetSide(0)->m_civilisation = 0;
  data->GetSide(1)->m_race = cSide::kDemon;
  data->GetSide(1)->m_civilisation = 1;
  // Each side starts at a home of its own race, as a recipe's start cities do: a player given
  // none would open on an empty map.
  cBuildingInstance* city = cScenarioObjects(*data).AddCity(kFenTown, 0, GridPos(10, 10));
  cBuildingInstance* lair = cScenarioObjects(*data).AddLair(kDrLair, 1, GridPos(34, 34));
  if (!city || !lair || !cScenarioObjects(*data).AddVillage(kFenVillage, kNeutral, GridPos(30, 12)) ||
      !cScenarioObjects(*data).AddDemonStone(kStone, kNeutral, GridPos(22, 30)))
    return false;
  // The options of a placed building are found in the scenario data under the instance's
  // m_editorIndex. The cast gives null when the record is of another kind, and the check below
  // then ends the build.
  auto* cityOptions =
      dynamic_cast<cCityOptions*>(data->m_buildingOptions[static_cast<size_t>(city->m_editorIndex)].get());
  auto* lairOptions =
      dynamic_cast<cLairOptions*>(data->m_buildingOptions[static_cast<size_t>(lair->m_editorIndex)].get());
  if (!cityOptions || !lairOptions) return false;
  cityOptions->m_owner = 0;
  cityOptions->m_aligned = 1;
  cityOptions->m_alignedSide = 0;
  cityOptions->m_startCandidate = 1;
  cityOptions->m_siteCount = 4;
  lairOptions->m_owner = 1;
  lairOptions->m_aligned = 1;
  lairOptions->m_alignedSide = 1;
  lairOptions->m_startCandidate = 1;
  lairOptions->m_portalCount = 4;
  // Lit and clear as Twin Fords is: a map without a sky would open black.
  return ApplySkyPreset("Clear Day");
}

// Everything a build made, so the next one (or the caller) starts from nothing.
void TearDownLevel() {
  // The instance managers go before cMapSystem, on whose cells their objects were placed, and
  // before cActiveObjectManager, from whose types buildings and armies were made. Keep that order
  // when adding a manager.
  cEditorScenarioData::DestroyInstance();
  cFlagInstanceManager::DestroyInstance();
  cTerrainParticleInstanceManager::DestroyInstance();
  cActiveObjectInstanceManager::DestroyInstance();
  cFeatureInstanceManager::DestroyInstance();
  cMapSystem::DestroyInstance();
  ParticleSystemManager::DestroyInstance();
  cEnvironmentSettings::DestroyInstance();
  cSkyManager::DestroyInstance();
  cEnvSoundManager::DestroyInstance();
  cActiveObjectManager::DestroyInstance();
  // Undoes the mode that EnterEditor set, whether the build succeeded or not.
  cGameMode::SetRunMode(ORVMain::MODE_FRONT_END);
}

// Must run before anything is placed: the building and army types that are later looked up by id
// or name come from LoadData.
void EnterEditor() {
  cGameMode::SetRunMode(ORVMain::MODE_EDITOR);
  cActiveObjectManager::GetInstance()->LoadData();
}

// ---------------------------------------------------------------------------------------------
// The recipe's map.

// Every loaded map's sectors lie at this water level: a cell at or below it is under water.
constexpr int kWaterLevel = 200;
// Water more than this deep is drawn in the deep-water colour, as the mini-map draws it.
constexpr int kDeepWater = 200;
// Radians in one degree: multiplying turns a recipe's degrees into radians (90 gives about
// 1.5708), dividing turns an angle back into degrees, as the slope in PaintTerrain does.
constexpr double kDegrees = 0.017453292;

// A small deterministic generator: the same seed gives the same map on every machine.
class Stream {
public:
  // A state of 0 would stay 0: that one seed takes another start.
  explicit Stream(uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {
    if (m_state == 0) m_state = 1;
  }
  // A xorshift step. The shifts and their order decide every scattered feature, so a change here
  // gives existing recipes other maps. A state that is not 0 never becomes 0.
  uint32_t Next() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
  }
  // 0 .. n - 1.
  int32_t Below(int32_t n) { return n <= 1 ? 0 : static_cast<int32_t>(Next() % static_cast<uint32_t>(n)); }

private:
  // Never 0: the constructor sees to the start, and Next keeps it so.
  uint32_t m_state;
};

// Turns a lattice point into a repeatable pseudo-random number without storing a table. The
// arithmetic is unsigned, so it wraps in a defined way, also for negative coordinates once they
// are cast.
uint32_t Hash(uint32_t seed, int32_t octave, int32_t x, int32_t y) {
  uint32_t h = seed ^ 0x85EBCA6Bu;
  for (uint32_t v : {static_cast<uint32_t>(octave), static_cast<uint32_t>(x), static_cast<uint32_t>(y)}) {
    // The running value takes part in each round, so the order of octave, x and y matters and a
    // point is not simply mirrored across the diagonal.
    h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2);
    h *= 0xC2B2AE35u;
    h ^= h >> 15;
  }
  return h;
}

// 0..1 at the lattice points, smoothly between them.
double ValueNoise(uint32_t seed, int32_t octave, double x, double y) {
  // Rounds down rather than toward zero, so the fractions below stay in 0 to 1 for negative
  // coordinates too.
  const int32_t x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  // Eases the fractions so that the slope is zero at lattice points and no creases show there:
  // 0.25 becomes 0.15625, while 0, 0.5 and 1 stay as they are.
  const double sx = fx * fx * (3.0 - 2.0 * fx), sy = fy * fy * (3.0 - 2.0 * fy);
  auto at = [&](int32_t dx, int32_t dy) { return (Hash(seed, octave, x0 + dx, y0 + dy) & 0xFFFF) / 65535.0; };
  // Blends along x on the lower and the upper lattice row, then between the two rows along y.
  const double a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const double b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return a + (b - a) * sy;
}

// Projects the point on the line through a and b and clamps the foot to the segment. For a segment
// from 0 0 to 10 0, the point 3 4 gives t = 0.3 and distance 4; the point 13 4 is clamped to t = 1
// and gives distance 5.
double DistanceToSegment(double px, double py, const recipe::Point& a, const recipe::Point& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // A segment whose ends coincide has length 0; t = 0 then measures to that single point instead
  // of dividing by zero.
  double t = length > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length : 0.0;
  t = std::min(1.0, std::max(0.0, t));
  const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

// The smallest distance to any leg of the course. A course of fewer than two points has no leg and
// gives 1e9, so in practice no cell counts as near it.
double DistanceToCourse(double px, double py, const std::vector<recipe::Point>& course) {
  double best = 1e9;
  for (size_t i = 0; i + 1 < course.size(); ++i)
    best = std::min(best, DistanceToSegment(px, py, course[i], course[i + 1]));
  return best;
}

// Prefix for an error that belongs to a recipe line, in the form "file:line: ".
std::string At(const recipe::Recipe& r, int line) { return r.file + ":" + std::to_string(line) + ": "; }

// The map's cells as the recipe shapes them, before the game's map holds them.
struct Field {
  int32_t width = 0, height = 0;
  // One value per cell, stored column by column: x picks the column and y runs inside it. The
  // other vectors share this layout.
  std::vector<double> heights;
  std::vector<uint8_t> road;  // cells nothing is strewn on
  // Terrain ids; -1 marks a cell that no paint rule has taken yet.
  std::vector<int16_t> terrain;
  // Filled by MeasureWater: 0 under water, otherwise steps to the nearest water, never more than
  // recipe::kMaxWaterDistance.
  std::vector<int32_t> waterDistance;
  double& H(int32_t x, int32_t y) { return heights[static_cast<size_t>(x) * height + y]; }
  // Cell 2 5 on a map 48 high has index 2 * 48 + 5 = 101. The cells handed to RenderRecipePreview
  // use the same layout, so both must change together. x is widened first so that the product is
  // formed in size_t.
  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x) * height + y; }
};

// Layers the land: base and noise, then hills, then level patches for buildings, then rivers. Each
// layer works on the heights the ones before it left, so another order gives another map.
void ShapeHeights(const recipe::Recipe& r, Field& f) {
  f.heights.assign(static_cast<size_t>(f.width) * f.height, r.noise.base);
  if (r.noise.present && r.noise.amplitude > 0) {
    for (int32_t x = 0; x < f.width; ++x)
      for (int32_t y = 0; y < f.height; ++y) {
        double sum = 0.0, amplitude = r.noise.amplitude, scale = r.noise.scale;
        // Each octave adds finer and weaker detail. The noise is stretched from 0..1 to -1..1, so
        // an amplitude of 100 with three octaves moves a cell by at most 100 + 50 + 25 = 175 up or
        // down.
        for (int32_t o = 0; o < r.noise.octaves; ++o) {
          sum += amplitude * (2.0 * ValueNoise(r.seed, o, x / scale, y / scale) - 1.0);
          amplitude *= 0.5;
          // Halving stops at a scale of 1, where each cell falls right on a lattice point; a finer
          // grid would add nothing between the cells.
          scale = std::max(1.0, scale * 0.5);
        }
        f.H(x, y) += sum;
      }
  }
  for (const recipe::Hill& hill : r.hills)
    for (int32_t x = 0; x < f.width; ++x)
      for (int32_t y = 0; y < f.height; ++y) {
        // Distance from the hill's centre as a fraction of its radius, so 1 is the rim.
        const double d = std::hypot(x - hill.centre.x, y - hill.centre.y) / hill.radius;
        // The square of 1 - d * d flattens out at both the top and the rim, so the hill meets the
        // land without an edge. A hill of 800 adds 800 at its centre, 450 at half its radius and
        // nothing at the rim. Overlapping hills add up.
        if (d < 1.0) f.H(x, y) += hill.height * (1.0 - d * d) * (1.0 - d * d);
      }
  // Each building stands on a level patch at the height of its cell, eased into the land.
  const int32_t flat = std::max<int32_t>(r.keepClear, 3);
  for (const recipe::Building& b : r.buildings) {
    // Read after the hills and after the patches of earlier buildings. Where two patches overlap,
    // the later building in the recipe therefore has the last word.
    const double level = f.H(b.cell.x, b.cell.y);
    for (int32_t x = std::max(0, b.cell.x - flat - 3); x <= std::min(f.width - 1, b.cell.x + flat + 3); ++x)
      for (int32_t y = std::max(0, b.cell.y - flat - 3); y <= std::min(f.height - 1, b.cell.y + flat + 3); ++y) {
        const double d = std::hypot(x - b.cell.x, y - b.cell.y);
        // Weight of the level patch: 1 up to flat cells away, then falling to 0 over three more.
        // With flat = 3, a distance of 4 gives 2/3 and a distance of 5 gives 1/3.
        const double t = d <= flat ? 1.0 : d >= flat + 3 ? 0.0 : 1.0 - (d - flat) / 3.0;
        f.H(x, y) += (level - f.H(x, y)) * t;
      }
  }
  // Rivers last, so nothing raises their beds again; a ford keeps the bed shallow.
  for (const recipe::River& river : r.rivers)
    for (int32_t x = 0; x < f.width; ++x)
      for (int32_t y = 0; y < f.height; ++y) {
        const double d = DistanceToCourse(x, y, river.course);
        if (d > river.width + river.bank) continue;
        double& h = f.H(x, y);
        if (d <= river.width) {
          // The bed is a shallow bowl: a depth of 300 is 300 in the middle, 255 at half the width
          // and 120 at the water's edge.
          double depth = river.depth * (1.0 - 0.6 * (d / river.width) * (d / river.width));
          bool dry = false;
          // Fords are not tied to a river: any ford whose circle holds the cell counts, for
          // whichever river is being cut. Where several overlap, the shallowest depth wins, and
          // one of depth 0 makes the cell dry.
          for (const recipe::Ford& ford : r.fords)
            if (std::hypot(x - ford.centre.x, y - ford.centre.y) <= ford.radius) {
              depth = std::min(depth, double(ford.depth));
              dry = dry || ford.depth == 0;
            }
          // Armies on foot never enter a cell under water: a ford they cross is a bar of gravel
          // just above it.
          h = dry ? kWaterLevel + 2.0 : std::min(h, kWaterLevel - std::max(1.0, depth));
        } else {
          // Eases the bank from just above the water level up to the untouched land. With width 2,
          // bank 4 and land at 404, a cell at distance 4 has t = 0.5 and ends at 204 + 200 * 0.5 =
          // 304.
          const double t = (d - river.width) / std::max(1, river.bank);
          const double shore = kWaterLevel + 4.0;
          // Taking the smaller value means a bank only ever lowers the land; ground already below
          // the shore height is not raised.
          h = std::min(h, shore + (h - shore) * t * t * (3.0 - 2.0 * t));
        }
      }
}

// Cells from the nearest cell under water, counted as the king moves; 0 under water.
void MeasureWater(Field& f) {
  // Searches outward from all water cells at once. The queue hands cells out in rising distance,
  // so the first value a cell receives is its shortest. Cells farther away than this limit, or all
  // cells of a map without water, keep the limit.
  const int32_t far = recipe::kMaxWaterDistance;
  f.waterDistance.assign(f.heights.size(), far);
  std::deque<std::pair<int32_t, int32_t>> open;
  for (int32_t x = 0; x < f.width; ++x)
    for (int32_t y = 0; y < f.height; ++y)
      if (static_cast<int16_t>(std::lround(f.H(x, y))) <= kWaterLevel) {
        // The test rounds the height just as BuildMap does for the grid, so both agree on which
        // cells are under water. BuildMap has also clamped the heights by then, before they are
        // cast to int16_t.
        f.waterDistance[f.Index(x, y)] = 0;
        open.emplace_back(x, y);
      }
  while (!open.empty()) {
    const auto [x, y] = open.front();
    open.pop_front();
    const int32_t next = f.waterDistance[f.Index(x, y)] + 1;
    // Without this stop the search would go on past the limit, although no cell can take a larger
    // value.
    if (next > far) continue;
    for (int32_t dx = -1; dx <= 1; ++dx)
      for (int32_t dy = -1; dy <= 1; ++dy) {
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= f.width || ny >= f.height) continue;
        int32_t& d = f.waterDistance[f.Index(nx, ny)];
        // Strictly greater, so a cell already reached at the same distance is not queued again and
        // the loop ends.
        if (d > next) {
          d = next;
          open.emplace_back(nx, ny);
        }
      }
  }
}

// The terrain id of a catalogue name; an unknown name is the recipe's fault.
bool TerrainOf(const recipe::Recipe& r, const std::string& name, int line, int16_t* id, std::string* error) {
  // The lookup returns an id or kNoTerrain; the id is written out only when the name was found.
  const uint8_t found = cTerrainSystem::GetInstance()->GetTerrainId(name.c_str());
  if (found == cTerrainSystem::kNoTerrain) {
    *error = At(r, line) + "no terrain named '" + name + "' in the terrain catalogue";
    return false;
  }
  *id = found;
  return true;
}

// Gives each cell the terrain of the first paint rule it fits, then lays the roads over that. It
// reads heights from the map grid and distances from the Field, so BuildMap must have stored the
// heights and run MeasureWater before.
bool PaintTerrain(const recipe::Recipe& r, Field& f, std::string* error) {
  // All names are resolved before any cell is painted, so an unknown terrain is reported with its
  // own line even if no cell would use it.
  std::vector<int16_t> ids(r.paint.size());
  for (size_t i = 0; i < r.paint.size(); ++i)
    if (!TerrainOf(r, r.paint[i].terrain, r.paint[i].line, &ids[i], error)) return false;
  f.terrain.assign(f.heights.size(), -1);
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t x = 0; x < f.width; ++x)
    for (int16_t y = 0; y < f.height; ++y) {
      const cMapGrid* cell = map->GetGrid(x, y);
      // The slope as the game's own terrain scheme measures it.
      int difference = 0;
      // Takes the largest height difference to the neighbouring cells, up or down; diagonal
      // neighbours count as if they were just as near. Positions for which the map has no cell are
      // left out, so edge cells look only inward.
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const cMapGrid* n = map->GetGrid(static_cast<int16_t>(x + dx), static_cast<int16_t>(y + dy));
          if (n) difference = std::max(difference, std::abs(n->m_height - cell->m_height));
        }
      // Whole degrees, cut off rather than rounded. A neighbour that differs by one cell size
      // gives 45, level ground gives 0.
      const int slope = static_cast<int>(std::atan(static_cast<double>(difference) / kCellSize) / kDegrees);
      const int32_t water = f.waterDistance[f.Index(x, y)];
      // The order of the rules matters: the first that fits ends the search, so a narrow rule must
      // stand before a broad one that also covers it. The bounds are inclusive.
      for (size_t i = 0; i < r.paint.size(); ++i) {
        const recipe::PaintRule& rule = r.paint[i];
        if (cell->m_height < rule.height.low || cell->m_height > rule.height.high) continue;
        if (slope < rule.slope.low || slope > rule.slope.high) continue;
        if (water < rule.water.low || water > rule.water.high) continue;
        f.terrain[f.Index(x, y)] = ids[i];
        break;
      }
      // Each cell must be held by some rule. The message carries the three measured values, so the
      // recipe's ranges can be corrected from it.
      if (f.terrain[f.Index(x, y)] < 0) {
        *error = r.file + ": no 'paint' rule holds cell " + std::to_string(x) + " " + std::to_string(y) + " (height " +
                 std::to_string(cell->m_height) + ", slope " + std::to_string(slope) + ", water " +
                 std::to_string(water) + ")";
        return false;
      }
    }
  f.road.assign(f.heights.size(), 0);
  for (const recipe::Road& road : r.roads) {
    int16_t id = 0;
    if (!TerrainOf(r, road.terrain, road.line, &id, error)) return false;
    for (int32_t x = 0; x < f.width; ++x)
      for (int32_t y = 0; y < f.height; ++y) {
        // A road of width 3 paints cells up to 2 away from its course and keeps cells up to 4 away
        // free of scattered features. Where roads cross, the later one's terrain stays.
        const double d = DistanceToCourse(x, y, road.course);
        // The road's verge is kept clear too, so that no tree stands on its edge.
        if (d <= road.width + 1.0) f.road[f.Index(x, y)] = 1;
        // Cells under water keep their painted terrain, so a road breaks off at a river. A dry
        // ford lies above the water level and does carry the road.
        if (d <= road.width * 0.5 + 0.5 && f.waterDistance[f.Index(x, y)] > 0) f.terrain[f.Index(x, y)] = id;
      }
  }
  return true;
}

// Takes the land from the recipe to finished map sectors. Everything placed later relies on its
// results: the grid for positions, and the Field for water distances and roads.
bool BuildMap(const recipe::Recipe& r, Field& f, std::string* error) {
  f.width = r.width;
  f.height = r.height;
  ShapeHeights(r, f);
  cMapSystem* map = cMapSystem::GetInstance();
  if (!map->Initialize(static_cast<int16_t>(f.width), static_cast<int16_t>(f.height))) {
    *error = r.file + ": the map cannot be made " + std::to_string(f.width) + " x " + std::to_string(f.height);
    return false;
  }
  for (int16_t x = 0; x < f.width; ++x)
    for (int16_t y = 0; y < f.height; ++y) {
      // The limited height goes back into the Field too, so that MeasureWater, which reads the
      // Field, works from the same land as the grid.
      const double h = std::min<double>(recipe::kMaxHeight, std::max<double>(recipe::kMinHeight, f.H(x, y)));
      f.H(x, y) = h;
      cMapGrid* cell = map->GetGrid(x, y);
      cell->m_height = static_cast<int16_t>(std::lround(h));
      // Called once the new height is stored, so that the position is worked out from the final
      // value.
      cell->UpdateWorldPosition();
    }
  // Must come before PaintTerrain, whose rules and roads test the water distance.
  MeasureWater(f);
  if (!PaintTerrain(r, f, error)) return false;
  for (int16_t x = 0; x < f.width; ++x)
    for (int16_t y = 0; y < f.height; ++y) map->GetGrid(x, y)->SetTerrain(f.terrain[f.Index(x, y)]);
  // A pass of its own: every cell has its final terrain before the first blend is computed, so a
  // blend that looks at neighbours finds them painted.
  for (int16_t x = 0; x < f.width; ++x)
    for (int16_t y = 0; y < f.height; ++y) map->GetGrid(x, y)->m_terrain.ComputeBlend();
  map->SetupMapSectors();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Sides, buildings and what stands on the map.

bool MakeSides(const recipe::Recipe& r, cEditorScenarioData* data) {
  // Defaults come first, because the optional recipe values further down replace only what the
  // recipe gives.
  data->SetDefaults();
  for (int16_t i = 0; i < cScenarioData::kSideSlots; ++i) data->DeleteSide(i);
  for (const recipe::Side& s : r.sides) {
    data->CreateSide(static_cast<int16_t>(s.slot));
    cSide* side = data->GetSide(static_cast<int16_t>(s.slot));
    if (!side) return false;
    // Every race value other than kDemon is taken as mortal.
    side->m_race = s.race == recipe::kDemon ? cSide::kDemon : cSide::kMortal;
    side->m_civilisation = static_cast<int16_t>(s.civilisation);
  }
  data->SetDescription(r.description.c_str());
  // kVictoryDefault, and negative numbers for the time and the points, mean that the recipe is
  // silent; the value from SetDefaults then stays.
  if (r.victory != recipe::kVictoryDefault) data->m_victoryType = static_cast<uint8_t>(r.victory);
  // The recipe counts in seconds and the scenario in thousandths, so 600 becomes 600000. The total
  // and the time left start out equal.
  if (r.timeLimitSeconds >= 0)
    data->m_kingOfTheHillTime = data->m_kingOfTheHillTimeLeft = static_cast<uint32_t>(r.timeLimitSeconds) * 1000u;
  if (r.dominationGoal >= 0) data->m_dominationPoints = static_cast<uint32_t>(r.dominationGoal);
  return true;
}

// For each building: look up the type, refuse water, let the recipe's kind choose the call that
// adds it, then fill in its options record. The first failure ends the work; buildings already
// placed are left for TearDownLevel.
bool PlaceBuildings(const recipe::Recipe& r, const Field& f, cEditorScenarioData* data, std::string* error) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (const recipe::Building& b : r.buildings) {
    const cMapObject* type = types->GetType(b.type.c_str());
    if (!type) {
      *error = At(r, b.line) + "no building type named '" + b.type + "' in the game data";
      return false;
    }
    // Needed although buildings have level patches: rivers are cut after the patches and can put a
    // building's cell under water.
    if (f.waterDistance[f.Index(b.cell.x, b.cell.y)] == 0) {
      *error = At(r, b.line) + "'" + b.type + "' would stand in water";
      return false;
    }
    const GridPos cell(static_cast<int16_t>(b.cell.x), static_cast<int16_t>(b.cell.y));
    const int16_t id = type->m_id;
    // Two results tell the failures apart: wanted is set when the type does not suit the recipe's
    // kind, while placed stays null without it when the cell was refused.
    cBuildingInstance* placed = nullptr;
    const char* wanted = nullptr;
    switch (b.kind) {
      case recipe::kStartCity:
        // The game type decides between city and lair, not the race of the side, so either may be
        // the start of either race.
        if (dynamic_cast<const cCity*>(type))
          placed = cScenarioObjects(*data).AddCity(id, static_cast<int16_t>(b.side), cell);
        else if (dynamic_cast<const cLair*>(type))
          placed = cScenarioObjects(*data).AddLair(id, static_cast<int16_t>(b.side), cell);
        else
          wanted = "a city or lair";
        break;
      case recipe::kVillage:
      case recipe::kCamp: {
        // Villages and camps share one class and differ only in isCamp. The flag must agree with
        // the recipe's word, so a camp type listed as a village is refused, and the other way
        // round.
        const cVillage* village = dynamic_cast<const cVillage*>(type);
        const bool camp = village && village->m_own.isCamp;
        if (!village || camp != (b.kind == recipe::kCamp))
          wanted = b.kind == recipe::kCamp ? "a camp" : "a village";
        else
          placed = cScenarioObjects(*data).AddVillage(id, kNeutral, cell);
        break;
      }
      case recipe::kStrategicPoint:
        if (dynamic_cast<const cStrategicPoint*>(type))
          placed = cScenarioObjects(*data).AddStrategicPoint(id, kNeutral, cell);
        else
          wanted = "a strategic point";
        break;
      case recipe::kDemonStone:
        if (dynamic_cast<const cDemonStone*>(type))
          placed = cScenarioObjects(*data).AddDemonStone(id, kNeutral, cell);
        else
          wanted = "a demonstone";
        break;
    }
    if (wanted) {
      *error = At(r, b.line) + "'" + b.type + "' is not " + wanted;
      return false;
    }
    if (!placed) {
      *error = At(r, b.line) + "'" + b.type + "' cannot stand at " + std::to_string(b.cell.x) + " " +
               std::to_string(b.cell.y);
      return false;
    }
    cBuildingOptions& record = *data->m_buildingOptions[static_cast<size_t>(placed->m_editorIndex)];
    // Set in the stored record as well as on the placed instance, so that the two agree.
    record.m_heading = 0.0f;
    placed->m_heading = 0.0f;
    if (b.kind != recipe::kStartCity) continue;
    // A start city is tied to its side: a game gives the side a city or a lair here, whichever
    // race the side is played as.
    record.m_owner = static_cast<int16_t>(b.side);
    // One recipe number serves both kinds: it becomes the count of building sites for a city and
    // the count of portals for a lair.
    if (auto* city = dynamic_cast<cCityOptions*>(&record)) {
      city->m_aligned = 1;
      city->m_alignedSide = static_cast<uint8_t>(b.side);
      city->m_startCandidate = 1;
      city->m_siteCount = static_cast<int16_t>(b.sites);
    } else if (auto* lair = dynamic_cast<cLairOptions*>(&record)) {
      lair->m_aligned = 1;
      lair->m_alignedSide = static_cast<uint8_t>(b.side);
      lair->m_startCandidate = 1;
      lair->m_portalCount = static_cast<int16_t>(b.sites);
    }
  }
  return true;
}

// Armies stand where the recipe puts them, on dry land, one to a cell; they are placed before
// the features are strewn, so that no tree takes their cell.
bool PlaceArmies(const recipe::Recipe& r, const Field& f, cEditorScenarioData* data, std::string* error) {
  cActiveObjectManager* types = cActiveObjectManager::GetInstance();
  for (const recipe::Army& a : r.armies) {
    const cMapObject* type = types->GetType(a.type.c_str());
    // The cast of a null pointer is null, so an unknown name and the name of something that is not
    // an army end in the same message.
    if (!dynamic_cast<const cArmy*>(type)) {
      *error = At(r, a.line) + "no army type named '" + a.type + "' in the game data";
      return false;
    }
    // Water gives null without asking the game, so a flooded cell and a cell the game refuses
    // share the error below.
    cArmyInstance* army =
        f.waterDistance[f.Index(a.cell.x, a.cell.y)] == 0
            ? nullptr
            : cScenarioObjects(*data).AddArmy(type->m_id, static_cast<int16_t>(a.side),
                                              GridPos(static_cast<int16_t>(a.cell.x), static_cast<int16_t>(a.cell.y)));
    if (!army) {
      *error = At(r, a.line) + "'" + a.type + "' cannot stand at " + std::to_string(a.cell.x) + " " +
               std::to_string(a.cell.y);
      return false;
    }
    army->m_heading = static_cast<float>(a.headingDegrees * kDegrees);
  }
  return true;
}

// Tests a square, not a circle: keepClear = 2 blocks the 5 by 5 cells around each building. With 0
// the building's own cell is still blocked.
bool NearBuilding(const recipe::Recipe& r, int32_t x, int32_t y) {
  for (const recipe::Building& b : r.buildings)
    if (std::abs(x - b.cell.x) <= r.keepClear && std::abs(y - b.cell.y) <= r.keepClear) return true;
  return false;
}

// Reads the position from the game's map, so it may only be used once BuildMap has set the
// heights.
D3DVECTOR WorldAt(int32_t x, int32_t y) {
  return cMapSystem::GetInstance()->GetCellWorldPosition(GridPos(static_cast<int16_t>(x), static_cast<int16_t>(y)));
}

// Places the features named one by one first, then the scattered ones, which step aside for them
// by way of the cells' feature counts. The results depend only on the recipe and the game data,
// since all chance comes from the seeded stream.
bool PlaceFeatures(const recipe::Recipe& r, const Field& f, std::string* error) {
  cFeatureInstanceManager* features = cFeatureInstanceManager::GetInstance();
  const cMapObjectDisplayManager* displays = cMapObjectDisplayManager::GetInstance();
  for (const recipe::Feature& feature : r.features) {
    if (!displays->FindDisplay(feature.display.c_str())) {
      *error = At(r, feature.line) + "no feature display named '" + feature.display + "'";
      return false;
    }
    if (features->CreateFeatureByName(feature.display.c_str(), static_cast<int16_t>(feature.cell.x),
                                      static_cast<int16_t>(feature.cell.y), 1.0f,
                                      static_cast<float>(feature.headingDegrees * kDegrees)) < 0) {
      *error = At(r, feature.line) + "'" + feature.display + "' cannot stand at " + std::to_string(feature.cell.x) +
               " " + std::to_string(feature.cell.y);
      return false;
    }
  }
  // One stream serves all scatters in turn, so changing an earlier scatter also moves the features
  // of those after it.
  Stream dice(r.seed ^ 0x5CA77E12u);
  for (const recipe::Scatter& s : r.scatters) {
    // Every name is checked before the first throw, so a misspelt one is reported even if the dice
    // would never have picked it.
    for (const std::string& name : s.displays)
      if (!displays->FindDisplay(name.c_str())) {
        *error = At(r, s.line) + "no feature display named '" + name + "'";
        return false;
      }
    int32_t placed = 0;
    // A crowded circle takes what fits; the attempts are bounded, so a recipe always ends.
    for (int32_t attempt = 0; attempt < s.count * 30 && placed < s.count; ++attempt) {
      // Below gives 0 to 2 * radius, so a radius of 5 yields offsets from -5 to 5. All draws come
      // before the tests, so within a scatter a rejected attempt uses as many numbers as an
      // accepted one; moving a draw would change the maps of existing recipes.
      const int32_t x = s.centre.x + dice.Below(2 * s.radius + 1) - s.radius;
      const int32_t y = s.centre.y + dice.Below(2 * s.radius + 1) - s.radius;
      const std::string& name = s.displays[static_cast<size_t>(dice.Below(static_cast<int32_t>(s.displays.size())))];
      const float heading = static_cast<float>(dice.Below(360) * kDegrees);
      // A scale from 0.85 to 1.15 in steps of 0.01.
      const float scale = 0.85f + 0.01f * static_cast<float>(dice.Below(31));
      if (x < 0 || y < 0 || x >= f.width || y >= f.height) continue;
      // The draws fill a square; this cuts off its corners and leaves the circle.
      if (std::hypot(x - s.centre.x, y - s.centre.y) > s.radius) continue;
      // A distance of 1 is refused along with 0, so nothing is strewn on cells that touch water,
      // even at a corner.
      if (f.waterDistance[f.Index(x, y)] <= 1 || f.road[f.Index(x, y)] || NearBuilding(r, x, y)) continue;
      if (cMapSystem::GetInstance()->GetGrid(static_cast<int16_t>(x), static_cast<int16_t>(y))->m_featureCount > 0)
        continue;
      // A refused creation uses up an attempt but does not count as placed.
      if (features->CreateFeatureByName(name.c_str(), static_cast<int16_t>(x), static_cast<int16_t>(y), scale,
                                        heading) >= 0)
        ++placed;
    }
    // Fewer features than asked for are accepted, none at all is an error. A count of 0 ends here
    // too, because the loop never runs.
    if (placed == 0) {
      *error = At(r, s.line) + "no feature found room in the circle";
      return false;
    }
  }
  return true;
}

bool PlaceFlags(const recipe::Recipe& r, std::string* error) {
  cFlagInstanceManager* flags = cFlagInstanceManager::GetInstance();
  // Added in reverse, so that the list (newest first) holds them in the recipe's order.
  for (auto it = r.flags.rbegin(); it != r.flags.rend(); ++it) {
    cFlagInstance* flag = flags->AddFlag();
    if (!flag) {
      *error = At(r, it->line) + "the flag cannot be made";
      return false;
    }
    flag->m_flagName = cString(it->name.c_str());
    // The zone calls the map's script function of the flag's own name.
    flag->m_script = cString(it->name.c_str());
    flag->m_radius = static_cast<float>(it->radius);
    flag->m_owner = static_cast<int16_t>(it->side);
    const D3DVECTOR at = WorldAt(it->cell.x, it->cell.y);
    const float position[3] = {at.x, at.y, at.z};
    // The flag is already in the manager's list when its position is tried, so a refusal has to
    // take it out again.
    if (!flag->PlaceAtPosition(static_cast<int16_t>(it->cell.x), static_cast<int16_t>(it->cell.y), position)) {
      flags->RemoveFlag(flag);
      *error = At(r, it->line) + "flag '" + it->name + "' cannot stand there";
      return false;
    }
  }
  return true;
}

bool PlaceEmitters(const recipe::Recipe& r, std::string* error) {
  cTerrainParticleInstanceManager* emitters = cTerrainParticleInstanceManager::GetInstance();
  // The scripts of the game folder's "Assets\Particle", as the game reads them.
  if (!r.emitters.empty()) ParticleSystemManager::GetInstance();
  for (const recipe::Emitter& e : r.emitters) {
    // The lookup is static and takes no instance, which is why the manager is fetched above before
    // the first name is asked for.
    const int32_t script = ParticleSystemManager::LookupParticleSystemId(e.script.c_str());
    if (script < 0) {
      *error = At(r, e.line) + "no particle script named '" + e.script + "'";
      return false;
    }
    const D3DVECTOR at = WorldAt(e.cell.x, e.cell.y);
    const float position[3] = {at.x, at.y, at.z};
    if (emitters->Spawn(script, position, static_cast<float>(e.headingDegrees * kDegrees)) < 0) {
      *error = At(r, e.line) + "'" + e.script + "' cannot start";
      return false;
    }
  }
  return true;
}

// Applies the sky preset first and then the recipe's own fog, ambient and sun values over it; the
// other way round the preset would wipe out the fog and the colours.
bool SetEnvironment(const recipe::Recipe& r, std::string* error) {
  const recipe::Environment& e = r.environment;
  if (!ApplySkyPreset(e.sky.c_str())) {
    *error = At(r, e.skyLine) + "no sky preset '" + e.sky + "' in the game data";
    return false;
  }
  cEnvironmentSettings* s = cEnvironmentSettings::GetInstance();
  // Recipe colours run from 0 to 255 and the settings from 0 to 1, so 255 becomes 1.0 and 51
  // becomes 0.2.
  auto colour = [](const recipe::Colour& c, float* out) {
    out[0] = c.r / 255.0f;
    out[1] = c.g / 255.0f;
    out[2] = c.b / 255.0f;
  };
  if (e.fogGiven) {
    s->m_fogEnabled = e.fogOn ? 1 : 0;
    // With the fog off, the preset's fog colour and distances stay in the settings, and only the
    // switch changes.
    if (e.fogOn) {
      colour(e.fogColour, s->m_fogColor);
      s->m_fogNear = static_cast<float>(e.fogNear);
      s->m_fogFar = static_cast<float>(e.fogFar);
    }
  }
  if (e.ambientGiven) {
    colour(e.ambient, s->m_ambientColor);
    // Brightness is given in percent: 80 becomes 0.8.
    s->m_ambientBrightness = e.ambientBrightness / 100.0f;
  }
  if (e.sunGiven) {
    colour(e.sun, s->m_directionalColor);
    s->m_directionalHeading = static_cast<float>(e.sunHeading * kDegrees);
    s->m_directionalPitch = static_cast<float>(e.sunPitch * kDegrees);
    s->m_directionalBrightness = e.sunBrightness / 100.0f;
  }
  return true;
}

// Gathers what the picture needs from the grid into plain cells, so that RenderRecipePreview needs
// no map. It runs after the features are placed, because it reads their counts.
bool MakePreview(const recipe::Recipe& r, const Field& f, cEditorScenarioData* data, std::string* error) {
  const cTerrainSystem* catalogue = cTerrainSystem::GetInstance();
  auto colourOf = [&](int id) -> const uint8_t* {
    // The id is narrowed to a byte below; without this test 256 would wrap to 0 and show another
    // terrain's colour.
    if (id < 0 || id > 255) return nullptr;
    const TerrainType* terrain = catalogue->GetTerrain(catalogue->GetTerrainIndex(static_cast<uint8_t>(id)));
    return terrain ? terrain->stratColour : nullptr;
  };
  // Index 0 gives the shallow water terrain and 1 the deep one. Their colours are required, while
  // a land terrain without a colour merely leaves its cell's colour at the initial value.
  const uint8_t* shallow = colourOf(catalogue->GetWaterTerrainId(0));
  const uint8_t* deep = colourOf(catalogue->GetWaterTerrainId(1));
  if (!shallow || !deep) {
    *error = r.file + ": the terrain catalogue has no water colours for the preview";
    return false;
  }
  std::vector<PreviewCell> cells(f.heights.size());
  const cMapSystem* map = cMapSystem::GetInstance();
  for (int16_t x = 0; x < f.width; ++x)
    for (int16_t y = 0; y < f.height; ++y) {
      const cMapGrid* cell = map->GetGrid(x, y);
      PreviewCell& p = cells[f.Index(x, y)];
      p.height = cell->m_height;
      p.underWater = cell->m_height <= kWaterLevel;
      // Deep means more than 200 below a level of 200: a cell at height 0 is still shallow, one at
      // -1 is deep.
      p.deepWater = kWaterLevel - cell->m_height > kDeepWater;
      if (const uint8_t* c = colourOf(cell->m_terrain.m_baseTerrain)) std::memcpy(p.colour, c, 3);
      p.feature = cell->m_featureCount > 0;
    }
  for (const recipe::Building& b : r.buildings) {
    if (b.cell.x < 0 || b.cell.y < 0 || b.cell.x >= f.width || b.cell.y >= f.height) continue;
    PreviewCell& p = cells[f.Index(b.cell.x, b.cell.y)];
    p.building = true;
    // The last entry of the side colour table stands for neutral here, so a side outside the table
    // falls back to it.
    const int colour = b.side >= 0 && b.side < demo_art::kSideColourCount ? b.side : demo_art::kSideColourCount - 1;
    // Neutral buildings show light, so that they stand out from the ground.
    static const uint8_t kNeutral[3] = {225, 220, 205};
    // kNeutral is the light colour declared just above, which hides the side number of the same
    // name in this block.
    std::memcpy(p.buildingColour,
                colour == demo_art::kSideColourCount - 1 ? kNeutral : demo_art::kSideColourTable[colour], 3);
  }
  // Stored in the scenario data, so it has to be done before BuildRecipe saves the scenario.
  data->m_previewPixels = RenderRecipePreview(f.width, f.height, cells, shallow, deep);
  return true;
}

// Writes the title and description beside the scenario as two lines, "name=" and "desc=". A short
// write or a failed close counts as a failure just like a failed open.
bool WriteTextHeader(const recipe::Recipe& r, const char* scenarioPath, std::string* error) {
  const std::string text = "name=" + r.title + "\ndesc=" + r.description + "\n";
  const std::string path = TextHeaderPath(scenarioPath);
  cFile file;
  if (!file.Open(path.c_str(), kFileWrite) ||
      file.Write(text.data(), static_cast<int32_t>(text.size())) != static_cast<int32_t>(text.size()) ||
      !file.Close()) {
    *error = path + ": cannot be written";
    return false;
  }
  return true;
}

// A scenario without its header would be listed under its folder name: it is taken back.
void RemoveWritten(const char* path) {
  // std::remove needs the real path on disk, and the path layer is told of the removal only when
  // it succeeded.
  const std::string real = win32::ResolvePath(path);
  if (std::remove(real.c_str()) == 0) win32::NotePathRemoved(real);
}

// Runs the steps in the order their data requires and saves only when all have succeeded. The text
// header comes after the scenario; if it fails, the scenario file is removed again.
bool BuildRecipe(const recipe::Recipe& r, const char* scenarioPath, std::string* error) {
  Field field;
  cEditorScenarioData* data = cEditorScenarioData::GetInstance();
  if (!BuildMap(r, field, error)) return false;
  if (!MakeSides(r, data)) {
    *error = r.file + ": the sides cannot be made";
    return false;
  }
  if (!PlaceBuildings(r, field, data, error) || !PlaceArmies(r, field, data, error) ||
      !PlaceFeatures(r, field, error) || !PlaceFlags(r, error) || !PlaceEmitters(r, error) ||
      !SetEnvironment(r, error) || !MakePreview(r, field, data, error))
    return false;
  const int16_t status = cScenarioFile::SaveScenario(scenarioPath);
  if (status != kStoredOk) {
    *error = std::string(scenarioPath) + ": the scenario cannot be written (status " + std::to_string(status) + ")";
    return false;
  }
  if (!WriteTextHeader(r, scenarioPath, error)) {
    RemoveWritten(scenarioPath);
    return false;
  }
  return true;
}

}  // namespace

bool MakeDemoScenario(const char* path) {
  // The level the scenario is built in; its objects and map go first, in TearDownLevel.
  cLevel level;
  EnterEditor();
  // Nothing is saved when the build fails, yet the teardown on the next line runs either way.
  const bool ok = Build() && cScenarioFile::SaveScenario(path) == kStoredOk;
  TearDownLevel();
  return ok;
}

// Draws the map into a square picture in two passes: averaged ground first, then the buildings on
// top. It works from its arguments alone and touches no game state.
std::vector<uint32_t> RenderRecipePreview(int32_t width, int32_t height, const std::vector<PreviewCell>& cells,
                                          const uint8_t shallowColour[3], const uint8_t deepColour[3]) {
  enum { kSize = cEditorScenarioData::kPreviewSize };
  // Opaque black, which stays visible as the border beside a map that is not square.
  std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize, 0xFF000000u);
  // A cell count that does not match the size gives the black picture, because the indexing below
  // would run past the vector.
  if (width <= 0 || height <= 0 || cells.size() != static_cast<size_t>(width) * height) return pixels;
  // The map keeps its shape, centred in the square.
  const int M = std::max(width, height);
  // The longer edge fills the picture. A map of 48 by 96 cells gets half the picture's width, with
  // a quarter left black on either side.
  const int fw = kSize * width / M, x0 = (kSize - fw) / 2;
  const int fh = kSize * height / M, y0 = (kSize - fh) / 2;
  for (int py = y0; py < y0 + fh; ++py) {
    const int cy0 = (py - y0) * M / kSize;
    // Cells covered by this pixel row, with the end excluded. On a large map a pixel averages
    // several cells; on a small one, where the range would be empty, it still takes one, and
    // neighbouring pixels share that cell.
    const int cy1 = std::min(height, std::max(cy0 + 1, (py - y0 + 1) * M / kSize));
    for (int px = x0; px < x0 + fw; ++px) {
      const int cx0 = (px - x0) * M / kSize;
      const int cx1 = std::min(width, std::max(cx0 + 1, (px - x0 + 1) * M / kSize));
      int64_t sum = 0, rgb[3] = {0, 0, 0};
      int count = 0, land = 0, water = -1, features = 0;
      for (int cy = cy0; cy < cy1; ++cy)
        for (int cx = cx0; cx < cx1; ++cx) {
          // The picture's top row shows the highest y, so the row is mirrored here; the building
          // pass below mirrors it in the same way.
          const PreviewCell& c = cells[static_cast<size_t>(cx) * height + (height - 1 - cy)];
          sum += c.height;
          ++count;
          if (c.underWater) {
            // Stays -1 without water, is 0 for shallow and 1 for deep, so a single deep cell makes
            // the pixel's water deep.
            water = std::max(water, c.deepWater ? 1 : 0);
          } else {
            for (int k = 0; k < 3; ++k) rgb[k] += c.colour[k];
            ++land;
            features += c.feature;
          }
        }
      uint32_t r, g, b;
      // Water needs more than half of the cells; a pixel with two land cells out of four is drawn
      // as land. If no cell is land, all are water and this branch is taken, so the other one
      // never divides by a land count of 0.
      if (land * 2 < count && water >= 0) {
        const uint8_t* w = water ? deepColour : shallowColour;
        r = w[0], g = w[1], b = w[2];
      } else {
        // Higher ground is lighter, as on the mini-map.
        const double f = std::min(1.0, std::max(0.0, static_cast<double>(sum) / count / 2000.0 + 0.35));
        // The colour is the mean over land cells only, while the brightness uses the mean height
        // of all cells: 400 gives 0.55, and from 1300 upward the factor is capped at 1.
        r = static_cast<uint32_t>(rgb[0] / land * f);
        g = static_cast<uint32_t>(rgb[1] / land * f);
        b = static_cast<uint32_t>(rgb[2] / land * f);
      }
      // Darkens the pixel to three quarters when features stand on at least a third of its land
      // cells. Without the land > 0 test, pure water would pass as 0 >= 0 and be darkened too.
      if (features * 3 >= land && land > 0) r = r * 3 / 4, g = g * 3 / 4, b = b * 3 / 4;
      pixels[static_cast<size_t>(py) * kSize + px] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  // Buildings over the ground: a square of five pixels in a dark edge, so that a village reads.
  for (int cx = 0; cx < width; ++cx)
    for (int cy = 0; cy < height; ++cy) {
      const PreviewCell& c = cells[static_cast<size_t>(cx) * height + cy];
      if (!c.building) continue;
      // The middle of the cell in picture coordinates: where a cell is four pixels wide, cell 0 is
      // centred on pixel 2.
      const int px = x0 + (2 * cx + 1) * kSize / (2 * M), py = y0 + (2 * (height - 1 - cy) + 1) * kSize / (2 * M);
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int x = px + dx, y = py + dy;
          // Clipped to the map's own area rather than to the whole picture, so that a building at
          // the edge does not spill into the black border.
          if (x < x0 || y < y0 || x >= x0 + fw || y >= y0 + fh) continue;
          const bool edge = dx == -2 || dx == 2 || dy == -2 || dy == 2;
          const uint32_t colour = edge ? 0xFF281E14u
                                       : 0xFF000000u | static_cast<uint32_t>(c.buildingColour[0]) << 16 |
                                             static_cast<uint32_t>(c.buildingColour[1]) << 8 | c.buildingColour[2];
          pixels[static_cast<size_t>(y) * kSize + x] = colour;
        }
    }
  return pixels;
}

// Replaces the extension with ".en": "a/b.map" gives "a/b.en". A dot counts only after the last
// slash, so "a.x/b" becomes "a.x/b.en" and the folder name stays whole. A null path gives ".en".
std::string TextHeaderPath(const char* scenarioPath) {
  std::string path = scenarioPath ? scenarioPath : "";
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of("/\\");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.erase(dot);
  return path + ".en";
}

bool MakeRecipeScenario(const recipe::Recipe& recipe, const char* scenarioPath, std::string* error) {
  // The steps write their message without testing the pointer, so they get this local string. The
  // caller may then pass null, and its string is left alone on success.
  std::string fault;
  // The level the scenario is built in; its objects and map go first, in TearDownLevel.
  cLevel level;
  EnterEditor();
  const bool ok = BuildRecipe(recipe, scenarioPath, &fault);
  TearDownLevel();
  if (!ok && error) *error = fault;
  return ok;
}
