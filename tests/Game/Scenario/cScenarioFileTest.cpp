/*
 * Saves scenarios built by the fixture, damages or edits the files, and checks what the loader
 * makes of them. A stored file is a compressed stream around a body: FileBytes and WriteBytes work
 * on the outer bytes, Body and WriteCompressed on the inner ones, so a test chooses which layer it
 * damages. The level lives in process-wide singletons, so the tests call Unload between a save and
 * a load; what is found afterwards then came from the file. A refused load must leave the state
 * that NothingLoaded describes.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/Game/Scenario/EditorScenarioFixture.h"
#include "Game/Objects/cScenarioObjects.h"
#include "Game/Scenario/LevelScenarioName.h"
#include "Game/Map/cEnvironmentSettings.h"
#include "Game/Objects/LevelObjects.h"
#include "Game/Objects/cFeatureInstanceManager.h"
#include "Game/Objects/cFlagInstance.h"
#include "Game/Objects/cFlagInstanceManager.h"
#include "Game/Scenario/cBuildingOptions.h"
#include "Platform/win32/LittleEndian.h"

namespace QM_FILE_LOCAL {

using Bytes = std::vector<unsigned char>;

class ScenarioFileTest : public EditorScenarioFixture {
protected:
  static Bytes FileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const char* path, const Bytes& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens it again.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // A compressed file around any body.
  static void WriteCompressed(const char* path, const Bytes& body) {
    cCompressedFile file;
    ASSERT_TRUE(file.Open(path, kFileWrite));
    if (!body.empty()) {
      ASSERT_EQ(file.Write(body.data(), static_cast<int32_t>(body.size())), static_cast<int32_t>(body.size()));
    }
    ASSERT_TRUE(file.Close());
  }
  static Bytes Body(const char* path) {
    cCompressedFile file;
    EXPECT_TRUE(file.Open(path, kFileRead));
    Bytes out(static_cast<size_t>(file.GetSize()));
    if (!out.empty()) {
      EXPECT_EQ(file.Read(out.data(), static_cast<int32_t>(out.size())), static_cast<int32_t>(out.size()));
    }
    return out;
  }
  // Leaves no level: no editor data, no objects, no features, no flags, no map.
  static void Unload() {
    cEditorScenarioData::DestroyInstance();
    DestroyLevelObjects();
    cMapSystem::GetInstance()->Uninitialize();
  }
  static bool NothingLoaded() {
    return !cEditorScenarioData::HasInstance() && !cMapSystem::GetInstance()->m_initialised &&
           CountObjects(KIND_ARMY) == 0 && CountObjects(KIND_BUILDING) == 0 &&
           cFeatureInstanceManager::GetInstance()->m_count == 0;
  }
};

TEST_F(ScenarioFileTest, AScenarioWrittenAndReadBackGivesItsSectionsInOrder) {
  BuildScenario();
  cEnvironmentSettings::GetInstance()->m_skyName = "Dusk";
  cFlagInstance* gate = cFlagInstanceManager::GetInstance()->AddFlag();
  gate->m_script = "OnGate";
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes first = Body("Vale.qsc");

  Unload();
  // Unload leaves the environment settings alone, so they are dropped here; otherwise the sky name
  // Dusk could be the one set above rather than the one read.
  cEnvironmentSettings::DestroyInstance();
  ASSERT_EQ(cScenarioFile::LoadScenario("Vale.qsc"), kStoredOk);
  ASSERT_NE(cFlagInstanceManager::GetInstance()->m_head, nullptr) << "the zone flag section";
  EXPECT_STREQ(cFlagInstanceManager::GetInstance()->m_head->m_script.GetText(), "OnGate");
  EXPECT_STREQ(cEnvironmentSettings::GetInstance()->GetSkyName(), "Dusk") << "the environment section";
  EXPECT_EQ(cMapSystem::GetInstance()->m_width, kMapSize);
  EXPECT_EQ(Data()->CountSides(), 2);
  ASSERT_EQ(Data()->m_buildingOptions.size(), 4u);
  EXPECT_EQ(CountObjects(KIND_BUILDING), 0) << "the loader makes the buildings after the sections";

  DryMap();
  cScenarioObjects(*Data()).SetupEditorBuildings();
  EXPECT_EQ(CountObjects(KIND_BUILDING), 4);
  // The second save runs on loaded data with the buildings made again, so it tests the reader and
  // the writer together: a field that is lost on the way shows as a changed byte.
  ASSERT_EQ(cScenarioFile::SaveScenario("Again.qsc"), kStoredOk);
  const Bytes again = Body("Again.qsc");
  ASSERT_EQ(again.size(), first.size());
  // Finds the first differing byte, so a failure names its offset. The size assertion above keeps
  // again[at] within bounds.
  size_t at = 0;
  while (at < first.size() && again[at] == first[at]) ++at;
  EXPECT_EQ(at, first.size()) << "field for field; the first difference";
}

TEST_F(ScenarioFileTest, TheInfoOnlyReadTakesTheHeaderAloneAndRefusesNewerFiles) {
  BuildScenario();
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes info = StoredInfo(Data());
  Unload();
  ASSERT_EQ(cScenarioFile::ReadScenarioInfo("Vale.qsc"), kStoredOk);
  EXPECT_STREQ(LevelScenarioName().GetText(), "Vale.qsc");
  EXPECT_EQ(Data()->CountSides(), 2);
  EXPECT_EQ(Data()->m_buildingOptions.size(), 4u);
  EXPECT_FALSE(cMapSystem::GetInstance()->m_initialised) << "the body stays unread";
  EXPECT_EQ(CountObjects(KIND_ARMY), 0);

  Bytes newer = Body("Vale.qsc");
  // The body opens with its version, low byte first. 91 is the version written here, so 92 makes a
  // file one version newer.
  newer[0] = 92;
  WriteCompressed("Newer.qsc", newer);
  // A marker value that shows whether a refused read touched the editor data.
  Data()->m_ageFixed = 9;
  EXPECT_EQ(cScenarioFile::ReadScenarioInfo("Newer.qsc"), cScenarioFile::kCannotOpen);
  EXPECT_EQ(Data()->m_ageFixed, 9) << "nothing read";
  EXPECT_EQ(cScenarioFile::ReadScenarioInfo("Missing.qsc"), cScenarioFile::kCannotOpen);

  // A damaged information part is an error, not a success.
  Bytes cut(newer.begin(), newer.begin() + 200);
  // Back to version 91, so that the refusal comes from the missing bytes after the first 200 and
  // not from the version.
  cut[0] = 91;
  WriteCompressed("Cut.qsc", cut);
  EXPECT_EQ(cScenarioFile::ReadScenarioInfo("Cut.qsc"), kStoredTruncated);
  EXPECT_EQ(Data()->m_ageFixed, 9);
}

TEST_F(ScenarioFileTest, DamagedFilesAreRefusedWithNothingHalfLoaded) {
  BuildScenario();
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes file = FileBytes("Vale.qsc");
  const Bytes body = Body("Vale.qsc");
  ASSERT_GT(file.size(), 100u);
  Unload();

  Bytes longer = file;
  longer[8] = static_cast<unsigned char>(longer[8] + 100);  // the declared body length
  Bytes flipped = file;
  flipped[file.size() / 2] ^= 0x5A;
  Bytes newer = body;
  newer[0] = 92;
  const struct {
    const char* what;
    Bytes bytes;
    // Tells which layer is damaged: false writes the bytes as the file itself, true wraps them as
    // a body in an intact compressed stream, so the failure is met by the code that reads the
    // sections.
    bool compress;
  } cases[] = {
      {"not a compressed stream", Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'a', 'r', 'i', 'o'}, false},
      {"an empty file", Bytes(), false},
      {"the compressed data cut short",
       Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2)), false},
      {"a body shorter than its declared length", longer, false},
      {"a flipped byte in the compressed data", flipped, false},
      {"a body cut inside the map", Bytes(body.begin(), body.begin() + 100000), true},
      {"a body cut inside the armies", Bytes(body.begin(), body.end() - 3), true},
      {"a version the map does not know", newer, true},
      {"only a version", Bytes{91, 0, 0, 0}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.compress)
      WriteCompressed("Damaged.qsc", c.bytes);
    else
      WriteBytes("Damaged.qsc", c.bytes);
    EXPECT_NE(cScenarioFile::LoadScenario("Damaged.qsc"), kStoredOk);
    EXPECT_TRUE(NothingLoaded());
    Unload();
  }
}

// The game casts an object by its stored kind, and a host sends its scenario to every client: an
// army record that claims another kind is refused by name, and nothing of the level stays.
TEST_F(ScenarioFileTest, AnArmyRecordClaimingAnotherKindIsRefused) {
  StartupLogCapture capture;
  BuildScenario();
  // Armies cannot stand on cells until they are built; the table still lists and saves one.
  cArmyInstance* made = Table()->CreateArmy(kSpearman, 0);
  ASSERT_NE(made, nullptr);
  made->m_gridPos = GridPos(20, 20);
  const InstanceId army = made->m_id;
  // The name serves as a marker: KindFieldOf uses it to find this army's kind in the saved body.
  Table()->GetObject(army)->m_name = "Marked army";
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes body = Body("Vale.qsc");
  const long kind = KindFieldOf(body, "Marked army");
  ASSERT_GT(kind, 0);
  // Confirms that the offset points at the kind before it is overwritten; a wrong offset would
  // damage some other field and test nothing about kinds.
  ASSERT_EQ(le32(&body[static_cast<size_t>(kind)]), static_cast<uint32_t>(KIND_ARMY));
  Unload();
  for (int32_t claimed : {int32_t(KIND_BUILDING), int32_t(KIND_CHEST)}) {
    SCOPED_TRACE(claimed);
    Bytes crafted = body;
    put_le32(&crafted[static_cast<size_t>(kind)], static_cast<uint32_t>(claimed));
    WriteCompressed("Crafted.qsc", crafted);
    // The log keeps growing over both rounds, so the text is searched from its length before this
    // load.
    const size_t before = capture.Text().size();
    EXPECT_EQ(cScenarioFile::LoadScenario("Crafted.qsc"), kStoredBadValue);
    EXPECT_TRUE(NothingLoaded());
    const std::string log = capture.Text().substr(before);
    EXPECT_NE(log.find("couldn't load army " + std::to_string(army) + ". armies section damaged"), std::string::npos)
        << log;
    EXPECT_NE(log.find("the armies section is damaged"), std::string::npos) << log;
    Unload();
  }
}

// The writer leaves out a building option record whose cell is not on the map. The reader drops
// such a record once the map is known, saying which, and the written records are numbered as
// they are written: what is loaded saves back byte for byte.
TEST_F(ScenarioFileTest, OptionRecordsOffTheMapAreDroppedByNameAndLeaveNoGap) {
  StartupLogCapture capture;
  BuildScenario();
  for (const auto& record : Data()->m_buildingOptions)
    if (record->m_kind == cBuildingOptions::kVillage) record->m_heading = 1234.5f;
  // A record the writer skips, standing first in the list and in the first list written.
  auto city = std::make_unique<cCityOptions>();
  // Column and row 70 lie outside the 48-cell map, so the writer skips this record.
  city->m_position = GridPos(70, 70);
  Data()->m_buildingOptions.insert(Data()->m_buildingOptions.begin(), std::move(city));
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes body = Body("Vale.qsc");
  Unload();

  // A file that carries an off-map record: the village moved to column 60 of a 48-cell map.
  Bytes crafted = body;
  const unsigned char heading[] = {0x00, 0x50, 0x9A, 0x44};  // 1234.5f
  const auto at = std::search(crafted.begin(), crafted.end(), std::begin(heading), std::end(heading));
  ASSERT_NE(at, crafted.end());
  // The record's column is a 16-bit value six bytes before its heading. Row 12 stays as it was, so
  // the log below names (60,12).
  put_le16(&*(at - 6), 60);
  for (const auto& file : {std::make_pair("Plain.qsc", body), std::make_pair("Crafted.qsc", crafted)}) {
    SCOPED_TRACE(file.first);
    WriteCompressed(file.first, file.second);
    const size_t before = capture.Text().size();
    ASSERT_EQ(cScenarioFile::LoadScenario(file.first), kStoredOk);
    const std::string log = capture.Text().substr(before);
    // Only the crafted body differs from the saved one: it loads 3 records and logs the drop,
    // while the plain one loads 4 and must not log it.
    const bool offMap = file.second != body;
    EXPECT_EQ(Data()->m_buildingOptions.size(), offMap ? 3u : 4u);
    EXPECT_EQ(log.find("building option record 1 (kind 2) at (60,12) is off the map. (dropped)") != std::string::npos,
              offMap)
        << log;
    ASSERT_EQ(cScenarioFile::SaveScenario("Once.qsc"), kStoredOk);
    Unload();
    ASSERT_EQ(cScenarioFile::LoadScenario("Once.qsc"), kStoredOk);
    ASSERT_EQ(cScenarioFile::SaveScenario("Twice.qsc"), kStoredOk);
    // Holds for both files: after one load and save the off-map record is gone, so a further round
    // changes nothing. The plain file must in addition come back equal to the first body.
    EXPECT_EQ(Body("Twice.qsc"), Body("Once.qsc"));
    if (!offMap) {
      EXPECT_EQ(Body("Once.qsc"), body) << "the skipped record left no gap in the numbers";
    }
    Unload();
  }
}

TEST_F(ScenarioFileTest, AScenarioWithoutAMapIsNotWrittenAsASuccess) {
  Data()->SetDefaults();
  cMapSystem::GetInstance()->Uninitialize();
  EXPECT_NE(cScenarioFile::SaveScenario("NoMap.qsc"), kStoredOk);
  EXPECT_EQ(cScenarioFile::SaveScenario(nullptr), cScenarioFile::kCannotOpen);
}

TEST_F(ScenarioFileTest, CutAndFlippedCopiesOfARealFileNeverHalfLoad) {
  BuildScenario();
  ASSERT_EQ(cScenarioFile::SaveScenario("Vale.qsc"), kStoredOk);
  const Bytes file = FileBytes("Vale.qsc");
  Unload();
  int32_t refused = 0;
  // A copy that does load counts as no failure here, as a flipped bit may fall where it does no
  // harm; a refused one has to leave nothing behind.
  const auto run = [&](const Bytes& bytes) {
    WriteBytes("Copy.qsc", bytes);
    if (cScenarioFile::LoadScenario("Copy.qsc") != kStoredOk) {
      ++refused;
      EXPECT_TRUE(NothingLoaded());
    }
    Unload();
  };
  const size_t steps = 24;
  // Cuts at 1/24 to 23/24 of the length, 23 copies; the whole file is left out since it would
  // load.
  for (size_t i = 1; i < steps; ++i)
    run(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * i / steps)));
  for (size_t i = 0; i < steps; ++i) {
    Bytes flipped = file;
    // Spreads 24 flips evenly from the first byte (i = 0) to the last (i = 23) and walks through
    // the eight bit positions, so the first byte has bit 0 turned over and the last byte bit 7.
    flipped[(file.size() - 1) * i / (steps - 1)] ^= static_cast<unsigned char>(1u << (i % 8));
    run(flipped);
  }
  EXPECT_GE(refused, static_cast<int32_t>(steps - 1)) << "every cut copy at least";
}

TEST_F(ScenarioFileTest, AnUndoSnapshotRestoresTheEditorsScenario) {
  BuildScenario();
  cMemoryFile snapshot;
  snapshot.Open("UndoBuffer", kFileReadWrite);
  ASSERT_EQ(cScenarioFile::SaveScenarioBody(snapshot, StoredFile::kScenario), kStoredOk);
  const Bytes options = StoredOptions();
  const InstanceId town = Data()->m_buildingOptions[0]->m_instanceId;

  // Two edits of different sorts, a removed building and a raised cell, so the restore has to
  // bring back objects and the map alike.
  cScenarioObjects(*Data()).RemoveBuilding(town);
  cMapSystem::GetInstance()->GetGrid(5, 5)->m_height = 900;

  // Saving left the position behind the last byte written, and the reload has to read from the
  // start.
  snapshot.Seek(0, 0);
  ASSERT_EQ(cScenarioFile::ReloadSnapshot(snapshot), kStoredOk);
  EXPECT_EQ(StoredOptions(), options);
  EXPECT_EQ(TypeOfObject(town), kFenTown) << "made again from its record";
  EXPECT_EQ(CountObjects(KIND_BUILDING), 4);
  EXPECT_EQ(cMapSystem::GetInstance()->GetGrid(5, 5)->m_height, 100);
}

}  // namespace QM_FILE_LOCAL
