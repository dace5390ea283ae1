// The mini-map's object layers (armies, buildings, features, flags), the camera frame and the
// notification pings.
#include <algorithm>
#include <cmath>

#include "Engine/ar3d/View.h"
#include "Framework/Text/cVorlTexture.h"
#include "Game/Objects/KindCast.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cVillage.h"
#include "Game/Map/GlobalVisibilityMap.h"
#include "Game/MapDrawing/StratMap.h"
#include "Game/Armies/ArmyGarrisonBuilding.h"
#include "Game/Hud/cNotificationPanel.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Map/cUtility.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/ObjectsMessages.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/cChestInstance.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cDemonstoneManager.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cFeatureInstance.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cListManager.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/GameMode.h"
#include "Game/Input/cInputHandler.h"

namespace {

// Entry c + 1 for side colour index c; entry 0 is the black of the fog picture's frame.
constexpr uint32_t kMarkerColours[10] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u,
                                         0xFFFFB478u, 0xFFC800FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFF8C8C8Cu};
// The top byte is 0xB4 here and 0xFF in the marker colours, so features are stored less opaque
// than markers.
constexpr uint32_t kFeatureGreys[3] = {0xB48C8C8Cu, 0xB4808080u, 0xB4787878u};

struct Pattern {
  // dx and dy lead from the marker's anchor pixel to the pattern's top left corner. The first
  // `rows` strings are read, and a string's own length gives its width.
  int dx, dy, rows;
  const char* row[12];
};
// K opaque black, C the marker's colour, '.' left alone.
const Pattern kShapes[9] = {
    // 0 city
    {-6,
     -6,
     12,
     {"KKKKKKKKKKKK", "KKKKKKKKKKKK", "KKCCCCCCCCKK", "KKCCCCCCCCKK", "KKKKKKKKKKKK", ".KKCCCCCCKK.", ".KKCCCCCCKK.",
      ".KKCCKKCCKK.", ".KKCCKKCCKK.", ".KKCCKKCCKK.", ".KKKKKKKKKK.", ".KKKKKKKKKK."}},
    // 1 lair
    {-6,
     -6,
     12,
     {"....KKKK....", "..KKKKKKKK..", "..KKCCCCKK..", ".KKCCCCCCKK.", ".KKCCCCCCKK.", ".KKCCCCCCKK.", "KKCCCCCCCCKK",
      "KKCCCCCCCCKK", "KKCCCCCCCCKK", "KKCCCCCCCCKK", "KKKKKKKKKKKK", "KKKKKKKKKKKK"}},
    // 2 village
    {-5,
     -5,
     11,
     {"....KK....", "...KKKK...", "..KKCCKK..", ".KKCCCCKK.", "KKCCCCCCKK", "KKCCCCCCKK", "KKCCKKCCKK", "KKCCKKCCKK",
      "KKCCKKCCKK", "KKKKKKKKKK", "KKKKKKKKKK"}},
    // 3 camp
    {-5,
     -5,
     12,
     {"...K....K...", "..KCK..KCK..", ".KCCCKKCCCK.", "KCCCCCCCCCCK", ".KCCKKKKCCK.", ".KCCKCCKCCK.", ".KKKKCCKKKK.",
      "..KCCCCCCK..", "..KCCKKCCK..", "..KCCKKCCK..", "..KCCKKCCK..", "..KKKKKKKK.."}},
    // 4 portal and site
    {-4, -4, 8, {".KKKKKK.", "KKKKKKKK", "KKCCCCKK", "KKCCCCKK", "KKCCCCKK", "KKCCCCKK", "KKKKKKKK", ".KKKKKK."}},
    // 5 demon stone
    {-4,
     -5,
     9,
     {"...KK...", "..KKKK..", "..KKKK..", ".KKCCKK.", ".KKCCKK.", "KKCCCCKK", "KKCCCCKK", "KKKKKKKK", "KKKKKKKK"}},
    // 6 army
    {-2, -2, 6, {".KKK..", "KCCCK.", "KCCCKK", "KCCCKK", ".KKKKK", ".KKKK."}},
    // 7 flag: the village's pattern
    {-5,
     -5,
     11,
     {"....KK....", "...KKKK...", "..KKCCKK..", ".KKCCCCKK.", "KKCCCCCCKK", "KKCCCCCCKK", "KKCCKKCCKK", "KKCCKKCCKK",
      "KKCCKKCCKK", "KKKKKKKKKK", "KKKKKKKKKK"}},
    // 8 strategic point
    {-4,
     -5,
     9,
     {"KKKKCKKKK", "KKKCCCKKK", "KKCCCCCKK", "KCCCCCCCK", "CCCCCCCCC", "KCCCCCCCK", "KKCCCCCKK", "KKKCCCKKK",
      "KKKKCKKKK"}},
};

const cGameScenarioData* Game() { return cGameScenarioData::InGame(); }

// A coordinate of -1 stands for no cell. An army inside a building is in that state, and
// DrawNotifications then looks up the building's cell instead.
bool HasCell(GridPos cell) { return cell.x != -1 && cell.y != -1; }

// Every object layer is redrawn whole: lock, clear, draw, unlock. False when the lock fails.
struct LayerPaint {
  StratMapLayer* layer;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  bool locked = false;
  explicit LayerPaint(StratMapLayer* l) : layer(l) {
    // A null layer counts as a failed lock. `pixels` is usable after a successful lock, so callers
    // test `locked` before they draw.
    locked = layer && layer->Lock(&pixels, &pitch);
    if (locked) layer->FillRect(0.0f, 0.0f, 1.0f, 1.0f, 0, pixels, pitch);
  }
  // Runs on early returns too, so a drawing method that gives up halfway still unlocks its layer
  // and leaves it cleared.
  ~LayerPaint() {
    if (locked) layer->Unlock();
  }
};

// Each downcast relies on the kind test before it: KIND_BUILDING for cBuilding, then BK_VILLAGE
// for cVillage. Without them, isCamp would be read from an object of another class.
bool IsCampVillage(const cBuildingInstance* building) {
  const cMapObjectActive* type = building->m_type;
  if (!type || type->m_activeKind != KIND_BUILDING) return false;
  const cBuilding* buildingType = static_cast<const cBuilding*>(type);
  if (buildingType->m_buildingKind != BK_VILLAGE) return false;
  return static_cast<const cVillage*>(buildingType)->m_own.isCamp != 0;
}

}  // namespace

// Goes from side to colour index through m_sideColours, then to the table entry one higher. A side
// with index 2 gets kMarkerColours[3], 0xFFFF0000. A side or an index outside 0 to 8 gives black.
uint32_t StratMap::SideColour(int side) const {
  if (side < 0 || side > 8) return kMarkerColours[0];
  const int c = m_sideColours[side];
  return c >= 0 && c <= 8 ? kMarkerColours[c + 1] : kMarkerColours[0];
}

void StratMapLayer::DrawMarker(float u, float v, int shape, uint32_t colour, uint32_t* pixels, int pitch) {
  if (!pixels || shape < 0 || shape > 8) return;
  // Keeps the whole pattern in the picture for objects at the map's edge. On a layer 150 pixels
  // wide, u = 0 becomes 0.05, then pixel 7, then 8; the widest pattern reaches 6 pixels left of
  // its anchor, so it starts at pixel 2.
  u = std::min(0.95f, std::max(0.05f, u));
  v = std::min(0.95f, std::max(0.05f, v));
  const int w = static_cast<int>(m_width), h = static_cast<int>(m_height);
  const int ax = std::min(w - 8, std::max(8, static_cast<int>(static_cast<float>(w) * u)));
  const int ay = std::min(h - 8, std::max(8, static_cast<int>(static_cast<float>(h) * v)));
  const Pattern& p = kShapes[shape];
  for (int r = 0; r < p.rows; ++r) {
    const int y = ay + p.dy + r;
    // The anchor's margin of 8 pixels already holds every pattern on layers of 16 pixels and more.
    // This test and the one for x matter on smaller layers, where the anchor can end up nearer the
    // edge.
    if (y < 0 || y >= h) continue;
    // The pitch counts 32-bit pixels, not bytes, since it is added to a uint32_t pointer.
    uint32_t* line = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int i = 0; p.row[r][i]; ++i) {
      const int x = ax + p.dx + i;
      if (x < 0 || x >= w) continue;
      if (p.row[r][i] == 'K')
        line[x] = kMarkerColours[0];
      else if (p.row[r][i] == 'C')
        line[x] = colour;
    }
  }
}

// Redraws the army layer from the object list. In a game, an army must pass both the visibility
// test and the concealment test; outside a game both are skipped and armies on the map with life
// left are drawn.
void StratMap::DrawArmies(StratMapLayer* layer) {
  LayerPaint paint(layer);
  if (!paint.locked) return;
  StratMapCoords c;
  c.FromMap();
  const bool game = cGameMode::Get().IsGame();
  const int16_t local = cGameMode::Get().GetLocalSide();
  const uint32_t mask = game ? GlobalVisibilityMap::GetVisionMask(local) : 0;
  const cGameScenarioData* scenario = Game();
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 1, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (o->m_activeKind != KIND_ARMY) continue;
    const cArmyInstance* army = KindCast<const cArmyInstance>(o);
    const GridPos cell = army->m_gridPos;
    // Written as a negated comparison so that a life that is not a number is rejected along with
    // zero and less.
    if (!HasCell(cell) || !(army->m_stats.m_life > 0.0f)) continue;
    // A visibility other than 0 hides the army: 0 is the value for a cell the local side's vision
    // mask can see.
    if (game && GlobalVisibilityMap::GetVisibility(cell, mask) != 0) continue;
    // A concealed army shows for the local side's allies. Without a scenario there is nobody to
    // ask about alliances, so it stays hidden.
    if (game && army->m_concealed != 0 && !(scenario && scenario->AreAllied(local, army->m_side))) continue;
    layer->DrawMarker(c.U(cell.x), c.V(cell.y), 6, SideColour(army->m_side), paint.pixels, paint.pitch);
  }
}

void StratMap::DrawBuildings(StratMapLayer* layer) {
  LayerPaint paint(layer);
  if (!paint.locked) return;
  StratMapCoords c;
  c.FromMap();
  const bool game = cGameMode::Get().IsGame();
  const cGameScenarioData* scenario = Game();
  // The fog counts for demon stones alone. The other building kinds below are drawn whether or not
  // their cell is in sight.
  const bool fog = game && scenario && (scenario->m_hiddenMap || scenario->m_fogOfWar);
  const uint32_t mask = game ? GlobalVisibilityMap::GetVisionMask(cGameMode::Get().GetLocalSide()) : 0;
  cListIterator it;
  it.Init(cListManager::LIST_ALL, 2, -1);
  for (cMapObjectActiveInstance* o = it.First(); o; o = it.Next()) {
    if (o->m_activeKind != KIND_BUILDING) continue;
    const cBuildingInstance* building = KindCast<const cBuildingInstance>(o);
    const GridPos cell = building->m_gridPos;
    if (!HasCell(cell)) continue;
    int shape;
    // `shape` has no starting value, so a new case must either set it or leave with `continue`,
    // which here moves the for loop on to the next object. Kinds without a pattern take the
    // default and get no marker.
    switch (building->m_kind) {
      case BK_LAIR: shape = 1; break;
      case BK_CITY: shape = 0; break;
      case BK_VILLAGE: shape = IsCampVillage(building) ? 3 : 2; break;
      case BK_PORTAL:
      case BK_SITE: shape = 4; break;
      case BK_DEMONSTONE:
        if (fog && GlobalVisibilityMap::GetVisibility(cell, mask) != 0) continue;
        shape = 5;
        break;
      case BK_MERCAMP: shape = 3; break;
      case BK_STRATEGIC_POINT: shape = 8; break;
      default: continue;
    }
    layer->DrawMarker(c.U(cell.x), c.V(cell.y), shape, SideColour(building->m_side), paint.pixels, paint.pitch);
  }
}

// Draws each feature as a grey square reaching one cell to either side of its own, with no
// visibility test.
void StratMap::DrawFeatures(StratMapLayer* layer) {
  LayerPaint paint(layer);
  if (!paint.locked) return;
  StratMapCoords c;
  c.FromMap();
  for (cFeatureInstance* f = cFeatureInstanceManager::GetInstance()->m_head; f; f = f->m_next) {
    const float x = f->m_gridPos.x, y = f->m_gridPos.y;
    // Each feature keeps its grey, from its cell: a draw from the game's shared random source
    // here would make the game's state hang on when the mini-map happens to redraw (peers
    // would part), and every save would picture the map differently.
    const uint32_t mixed = (uint32_t(f->m_gridPos.x) * 73856093u) ^ (uint32_t(f->m_gridPos.y) * 19349663u);
    // The result depends on the cell alone, so redraws agree. Cell (1, 0) mixes to 73856093;
    // shifted right by 4 that is 4616005, whose remainder by 3 is 1, so it takes the middle grey.
    const uint32_t grey = kFeatureGreys[(mixed >> 4) % 3u];
    // y + 1 comes first because v falls as the map's y grows, as in the frame's formula in
    // DrawCameraFrame.
    layer->FillRect(c.U(x - 1), c.V(y + 1), c.U(x + 1), c.V(y - 1), grey, paint.pixels, paint.pitch);
  }
}

void StratMap::DrawFlags(StratMapLayer* layer) {
  LayerPaint paint(layer);
  if (!paint.locked) return;
  StratMapCoords c;
  c.FromMap();
  for (const cFlagInstance* flag = cFlagInstanceManager::GetInstance()->m_head; flag; flag = flag->m_next)
    layer->DrawMarker(c.U(flag->m_gridPos.x), c.V(flag->m_gridPos.y), 7, kRed, paint.pixels, paint.pitch);
}

// Outlines the ground in sight by finding the map cell under each screen corner and joining the
// four cells with lines. The early returns leave an empty layer, since LayerPaint has already
// cleared it.
void StratMap::DrawCameraFrame(StratMapLayer* layer) {
  LayerPaint paint(layer);
  if (!paint.locked) return;
  StratMapCoords c;
  if (!c.FromMap()) return;
  // Corners of a 1024 x 768 screen in the order top left, top right, bottom left, bottom right.
  // The lines at the end pair them as 0-1, 2-3, 0-2 and 1-3; another order here would draw
  // diagonals.
  static const int16_t kCorners[4][2] = {{0, 0}, {1023, 0}, {0, 767}, {1023, 767}};
  float u[4], v[4];
  const int m = std::max(c.W, c.H);
  for (int i = 0; i < 4; ++i) {
    float nearPoint[4], farPoint[4];
    // Without a view there is no ground in sight to outline.
    if (!cUtility::ScreenToWorld(kCorners[i][0], kCorners[i][1], nearPoint, farPoint)) return;
    int16_t cx = 0, cy = 0;
    // A ray that does not climb can meet the ground, so the input handler finds the cell. Without
    // a handler the corner stays at cell (0, 0).
    if (!(farPoint[2] > nearPoint[2])) {
      if (cInputHandler* handler = cInputHandler::GetCurrent())
        handler->ScreenToCell(kCorners[i][0], kCorners[i][1], &cx, &cy);
    } else {
      float d[3] = {farPoint[0] - nearPoint[0], farPoint[1] - nearPoint[1], farPoint[2] - nearPoint[2]};
      const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      // A climbing ray meets no ground, so the corner is placed on the ray at the far plane's
      // distance. `reach` is a multiple of the near-to-far vector: with a length of 250 and a far
      // plane of 1000 it is 4.
      const float reach = length > 0.0f ? main_view.far_plane / length : 0.0f;
      const float x = nearPoint[0] + d[0] * reach, y = nearPoint[1] + d[1] * reach;
      // Clamped before the cast, because converting a float outside the int16_t range is
      // undefined.
      cx = static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, std::trunc(x / kCellSize))));
      cy = static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, std::trunc(y / kCellSize))));
    }
    // The map is centred in a square of its longer side. For a map of 100 x 60 cells, m is 100 and
    // y is shifted by 20, so row 30 lands on v = 1 - 50 / 100 = 0.5.
    u[i] = static_cast<float>(cx + (m - c.W) / 2) / static_cast<float>(m);
    v[i] = 1.0f - static_cast<float>(cy + (m - c.H) / 2) / static_cast<float>(m);
  }
  layer->DrawLine(u[0], v[0], u[1], v[1], kRed, paint.pixels, paint.pitch);
  layer->DrawLine(u[2], v[2], u[3], v[3], kRed, paint.pixels, paint.pitch);
  layer->DrawLine(u[0], v[0], u[2], v[2], kRed, paint.pixels, paint.pitch);
  layer->DrawLine(u[1], v[1], u[3], v[3], kRed, paint.pixels, paint.pitch);
}

// Unlike the layer methods, this draws textures straight to the screen, over a map picture of 150
// x 150 pixels centred in the given rectangle.
void StratMap::DrawNotifications(int x, int y, int width, int height) {
  if (!cGameMode::Get().IsRunningGame() || !m_notifyTexture) return;
  cNotificationPanel* panel = cNotificationPanel::GetInstance();
  if (!panel || (panel->m_notices.empty() && panel->m_pings.empty())) return;
  StratMapCoords c;
  c.FromMap();
  const uint32_t now = s_clock();
  const int16_t local = cGameMode::Get().GetLocalSide();

  auto draw = [&](GridPos cell, uint32_t start) {
    // Subtracting as unsigned and then reading the result as signed gives the right age even when
    // the clock has wrapped past zero since the start.
    const int32_t age = static_cast<int32_t>(now - start);
    if (age > kPingLifetime) return;
    // The ping shrinks from double to normal size over the first 400 of age: 2.0 at 0, 1.5 at 200,
    // 1.0 from 400 on.
    const float scale = std::min(2.0f, std::max(1.0f, 2.0f * (1.0f - static_cast<float>(age) / 800.0f)));
    // The first frame holds until age 900, since earlier ages give zero or a negative value that
    // is raised to 0. Then the five frames cycle, 100 each: age 1000 shows frame 2, and age 1300
    // is back at frame 0.
    const int frame = scale > 1.0f ? 0 : std::max(0, std::min(4, ((age - 800) / 100) % 5));
    const float size = kPingSize * scale;
    const float X = static_cast<float>(x + (width - 150) / 2) + 150.0f * c.U(cell.x);
    const float Y = static_cast<float>(y + (height - 150) / 2) + 150.0f * c.V(cell.y);
    const int16_t side = static_cast<int16_t>(size);
    // The frames lie side by side in the texture, so the frame number sets the left edge of the
    // source square.
    m_notifyTexture->Draw(static_cast<int16_t>(kPingSize * frame), 0, kPingSize, kPingSize, X - size / 2.0f,
                          Y - size / 2.0f, side, side, 0.0f, true);
  };

  for (const cNotificationPanel::Notice& notice : panel->m_notices) {
    if (notice.hasCell) {
      draw(notice.cell, notice.startTime);
      continue;
    }
    // A notice tied to an object is looked up by id at every draw, so its ping follows the object
    // and disappears once the object is gone, inactive or owned by another side.
    if (!notice.hasObject) continue;
    const cMapObjectActiveInstance* object = cActiveObjectInstanceManager::GetInstance()->GetObject(notice.objectId);
    if (!object || !object->m_isActive || object->m_side != local) continue;
    GridPos cell = object->m_gridPos;
    if (!HasCell(cell)) {
      // An army without a cell may be garrisoned, so the ping goes to the building that holds it.
      // Other objects without a cell get none.
      if (object->m_activeKind != KIND_ARMY) continue;
      const cMapObjectActiveInstance* holder = cActiveObjectInstanceManager::GetInstance()->GetObject(
          ArmyGarrisonBuilding(KindCast<const cArmyInstance>(object)));
      if (!holder || !HasCell(holder->m_gridPos)) continue;
      cell = holder->m_gridPos;
    }
    draw(cell, notice.startTime);
  }
  for (const cNotificationPanel::Ping& ping : panel->m_pings) draw(ping.cell, ping.startTime);
}
