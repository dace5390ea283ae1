// The whole game as a player reaches it: the program started headless, the skirmish screens
// clicked through to Twin Fords, the world run; and a running game saved, loaded and saved again
// to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/PlaneMaterial.h"
#include "Engine/ar3d/Sysar.h"
#include "Engine/ar3d/TextureBase.h"
#include "Game/WholeGame/GameDriver.h"
#include "Game/Map/cMapSystem.h"
#include "Game/Armies/cArmyInstance.h"
#include "Game/Objects/cActiveObjectInstanceManager.h"
#include "Game/Objects/cBuildingInstance.h"
#include "Game/Objects/SideAttitudes.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/cGameScenarioData.h"
#include "Game/Scenario/cGameSide.h"
#include "Game/Scenario/GameMode.h"
#include "Game/GameData/cResourceAmounts.h"
#include "Game/Scenario/cGameTimer.h"
#include "Game/Session/cSaveGameFiles.h"
#include "Game/Session/cScenarioLoader.h"
#include "Game/VQRMain/ORVMain.h"

#ifdef QM_GAME_DIR

namespace QM_FILE_LOCAL {

const int16_t kSpearman = 1;

int32_t CountObjects(int32_t kind) {
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int32_t n = 0;
  for (InstanceId id = 0; id < kMaxInstances; ++id) {
    const cMapObjectActiveInstance* object = table->GetObject(id);
    if (object && object->m_activeKind == kind) ++n;
  }
  return n;
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class WholeGame : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start()) << game.Error();
    ASSERT_TRUE(game.StartSkirmish(choices)) << game.Error();
  }
  void TearDown() override { game.Stop(); }

  GameDriver::Skirmish choices;
  GameDriver game;
};

TEST_F(WholeGame, TheSkirmishReachesTwinFordsAndItsWorldRunsWithThePlayersCityInHisColour) {
  ORVMain* app = game.App();
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME);
  EXPECT_STREQ(app->m_mapName.GetText(), "Twin Fords");
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, 120);

  const cGameSide* player = game.LocalSide();
  ASSERT_NE(player, nullptr);
  EXPECT_STREQ(player->m_name.GetText(), choices.playerName.c_str());
  EXPECT_EQ(player->m_controller, cSide::kHuman);
  EXPECT_EQ(player->m_race, cSide::kMortal);
  EXPECT_EQ(player->m_colour, choices.colour);
  EXPECT_NE(actor_game_hooks.remove_actor_particle_systems, nullptr)
      << "the game's particle systems hook into the actors while a game runs";

  // The neutral villages have rolled their attitudes: the mortal player is welcome or not by
  // chance, the demon computer side is hated.
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  int villages = 0;
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cBuildingInstance* village = dynamic_cast<const cBuildingInstance*>(table->GetObject(id));
    if (!village || village->m_side != 8 || village->m_kind != BK_VILLAGE) continue;
    ++villages;
    EXPECT_GE(village->m_disposition[0], -2) << "village " << id;
    EXPECT_LE(village->m_disposition[0], 5) << "village " << id;
    EXPECT_EQ(village->m_disposition[1], kHostileAttitude) << "village " << id;
  }
  EXPECT_GE(villages, 2) << "the map's neutral villages";

  const int32_t clockBefore = cGameTimer::GetInstance()->m_total;
  const uint32_t drawnBefore = sys.frame_count;
  ASSERT_TRUE(game.RunFrames(50)) << game.Error();
  EXPECT_EQ(cGameMode::Get().GetRunMode(), ORVMain::MODE_GAME) << "nothing ended the game";
  EXPECT_EQ(cGameTimer::GetInstance()->m_total - clockBefore, 50 * int32_t(GameDriver::kStep))
      << "the game clock follows the frames at normal speed";
  EXPECT_GE(sys.frame_count - drawnBefore, 50u) << "every frame drew the level";

  // The start city stands on the player's side, its side-coloured material in his colour.
  const cBuildingInstance* city = game.StartBuilding();
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->m_side, int16_t(player->m_index));
  ASSERT_NE(city->m_actor, nullptr);
  const cMapObjectDisplay* display = city->m_display;
  ASSERT_NE(display, nullptr);
  const char* wanted = display->m_sideColourTexture[choices.colour].GetText();
  ASSERT_TRUE(wanted && *wanted) << "the city's model has side colours";
  const Plane* plane = city->m_actor->plane;
  ASSERT_NE(plane, nullptr);
  ASSERT_LT(display->m_sideColourMaterial, plane->material_count);
  const TextureBase* texture = plane->materials[display->m_sideColourMaterial].textures[display->m_sideColourSlot];
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(std::string(texture->name).find(wanted) != std::string::npos ||
                std::string(wanted).find(texture->name) != std::string::npos,
            true)
      << texture->name << " is not " << wanted;
}

// Save, load that save into the running program, save again: every block of the two files is
// the same, byte for byte. The header's date is the time of each save and is left out.
TEST_F(WholeGame, SaveLoadAndSaveAgainGiveTheSameBytesInEveryBlock) {
  // Armies of both sides standing beside the player's city, so that the armies section holds
  // several records and the map's cells name them.
  // Every army stands: left to their own minds the sides would fight, and an army saved between
  // two cells is placed on its cell again when loaded. The city's guards may have moved already,
  // so each new army takes the free cell nearest its place.
  ASSERT_NE(game.StartBuilding(), nullptr);
  game.HoldAllArmies();
  ASSERT_TRUE(game.PlaceArmiesBelowStart(4, kSpearman));
  game.HoldAllArmies();
  ASSERT_TRUE(game.RunFrames(50)) << game.Error();
  const int32_t armies = CountObjects(KIND_ARMY), buildings = CountObjects(KIND_BUILDING);
  ASSERT_GE(armies, 4);
  ASSERT_GT(buildings, 1);
  const std::string first = game.Home() + "/first.sav", second = game.Home() + "/second.sav";
  std::vector<savedgame::BlockStart> firstBlocks, secondBlocks;
  ASSERT_EQ(savedgame::Save(first.c_str(), false, &firstBlocks), 0);
  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(first.c_str()));
  ASSERT_TRUE(cGameMode::Get().IsRunningGame()) << "the saved game did not load";
  EXPECT_EQ(cScenarioLoader::GetInstance()->m_loadedFromSave, 1);
  EXPECT_EQ(CountObjects(KIND_ARMY), armies);
  EXPECT_EQ(CountObjects(KIND_BUILDING), buildings);
  ASSERT_EQ(savedgame::Save(second.c_str(), false, &secondBlocks), 0);

  std::vector<uint8_t> a = Bytes(first), b = Bytes(second);
  ASSERT_GT(a.size(), size_t(savedgame::kHeaderSize));
  ASSERT_GT(b.size(), size_t(savedgame::kHeaderSize));
  const size_t date = 4 + savedgame::kNameSize;
  std::fill(a.begin() + date, a.begin() + date + savedgame::kDateSize, 0);
  std::fill(b.begin() + date, b.begin() + date + savedgame::kDateSize, 0);
  ASSERT_EQ(firstBlocks.size(), secondBlocks.size());

  // The first block that differs, and where.
  for (size_t i = 0; i < firstBlocks.size(); ++i) {
    const char* name = firstBlocks[i].name;
    ASSERT_STREQ(name, secondBlocks[i].name);
    const size_t endA =
        i + 1 < firstBlocks.size() ? size_t(firstBlocks[i + 1].offset) : a.size() - savedgame::kEndMarkSize;
    const size_t endB =
        i + 1 < secondBlocks.size() ? size_t(secondBlocks[i + 1].offset) : b.size() - savedgame::kEndMarkSize;
    const std::vector<uint8_t> blockA(a.begin() + firstBlocks[i].offset, a.begin() + endA);
    const std::vector<uint8_t> blockB(b.begin() + secondBlocks[i].offset, b.begin() + endB);
    if (blockA == blockB) continue;
    size_t at = 0;
    while (at < blockA.size() && at < blockB.size() && blockA[at] == blockB[at]) ++at;
    std::ostringstream where;
    where << "the " << name << " block differs at its byte " << at << " (file offset " << firstBlocks[i].offset + at
          << "): " << blockA.size() << " bytes saved first, " << blockB.size() << " after the load";
    FAIL() << where.str();
  }
  EXPECT_EQ(a, b);
}

// What a player sees of each army: its display and whether its actor has a model, a skeleton's
// animations and a plane to draw (without them it is drawn as the bare fallback shape).
struct ArmyLook {
  InstanceId id;
  int16_t display;
  bool drawn;
  bool operator==(const ArmyLook& o) const { return id == o.id && display == o.display && drawn == o.drawn; }
};

std::vector<ArmyLook> ArmyLooks() {
  std::vector<ArmyLook> looks;
  const cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* o = table->GetObject(id);
    if (!o || o->m_activeKind != KIND_ARMY || !o->m_alive) continue;
    const Actor* actor = o->m_actor;
    looks.push_back({id, o->m_displayId, actor && actor->def && actor->anim && actor->plane});
  }
  return looks;
}

std::ostream& operator<<(std::ostream& out, const ArmyLook& look) {
  return out << "army " << look.id << " display " << look.display << (look.drawn ? " drawn" : " not drawn");
}

// Both sides' stocks.
struct Stocks {
  float amount[2][cResourceAmounts::COUNT];
};

Stocks TakeStocks() {
  Stocks s{};
  for (int16_t side = 0; side < 2; ++side) {
    const cGameSide* record = cGameScenarioData::SideInGame(side);
    for (int r = 0; r < cResourceAmounts::COUNT; ++r) s.amount[side][r] = record ? record->m_resources.m_amount[r] : -1;
  }
  return s;
}

// A game played a while, saved, run on; then the save loaded and run as long. The sides' stocks
// come back as they were saved, and the player's, whom no computer spends for, gains what the game
// that went on gained, give or take the second an income step spans: the first step after the
// load pays for the time since the save, not since the game's start. A load followed at once by
// another save never reaches that step, which is why the byte-for-byte test above cannot see it.
TEST_F(WholeGame, ALoadedGameKeepsTheStocksAndFiguresItWasSavedWith) {
  constexpr int kPlayed = 1000, kAfter = 100;
  constexpr double kAfterSeconds = kAfter * GameDriver::kStep / 1000.0;
  ASSERT_NE(game.LocalSide(), nullptr);
  const int16_t player = game.LocalSide()->m_index;
  ASSERT_TRUE(game.RunFrames(kPlayed - kAfter)) << game.Error();
  const Stocks before = TakeStocks();
  ASSERT_TRUE(game.RunFrames(kAfter)) << game.Error();
  const Stocks saved = TakeStocks();
  const std::vector<ArmyLook> looks = ArmyLooks();
  ASSERT_GE(looks.size(), 4u) << "the two start cities' guards";
  for (const ArmyLook& look : looks) ASSERT_TRUE(look.drawn) << look;
  ASSERT_GT(saved.amount[player][cResourceAmounts::GOLD], before.amount[player][cResourceAmounts::GOLD])
      << "the player's city brings no gold";

  const std::string path = game.Home() + "/stocks.sav";
  ASSERT_EQ(savedgame::Save(path.c_str(), false, nullptr), 0);
  ASSERT_TRUE(game.RunFrames(kAfter)) << game.Error();
  const Stocks wentOn = TakeStocks();

  ASSERT_TRUE(cSaveGameFiles::GetInstance()->Load(path.c_str()));
  ASSERT_TRUE(cGameMode::Get().IsRunningGame()) << "the saved game did not load";
  const Stocks loaded = TakeStocks();
  for (int16_t side = 0; side < 2; ++side)
    for (int r = 0; r < cResourceAmounts::COUNT; ++r)
      EXPECT_EQ(loaded.amount[side][r], saved.amount[side][r]) << "side " << side << ", resource " << r;
  ASSERT_TRUE(game.RunFrames(kAfter)) << game.Error();
  const Stocks ranOn = TakeStocks();
  for (int r : {cResourceAmounts::GOLD, cResourceAmounts::FOOD}) {
    // The player's change over a second, from the seconds before the save: no army of his is
    // bought or paid off meanwhile.
    const double perSecond = std::abs(saved.amount[player][r] - before.amount[player][r]) / kAfterSeconds;
    EXPECT_NEAR(ranOn.amount[player][r], wentOn.amount[player][r], perSecond + 0.5)
        << "resource " << r << ": saved with " << saved.amount[player][r];
  }
  // Every army saved stands again with its figure.
  const std::vector<ArmyLook> now = ArmyLooks();
  for (const ArmyLook& look : looks) {
    const auto found = std::find_if(now.begin(), now.end(), [&](const ArmyLook& o) { return o.id == look.id; });
    ASSERT_NE(found, now.end()) << look << " is gone";
    EXPECT_EQ(*found, look);
  }
}

}  // namespace QM_FILE_LOCAL

#endif  // QM_GAME_DIR
