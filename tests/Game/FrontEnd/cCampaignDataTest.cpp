/*
 * Checks how a campaign definition, its progress file and the running episode of a saved game are
 * read, kept and written. The fixture gives each test a scratch game folder and a startup log,
 * then destroys the singletons so that no campaign carries over. Tests write XML definitions
 * there, load them through Open and look at the shared cCampaignData object directly. Progress
 * files and saved blocks are built and compared as raw bytes, which pins their layout. Done flags
 * and scores lie in one flat array, where chapter c and episode e have index c * 20 + e.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cLogger.h"
#include "Framework/Base/cMemoryFile.h"
#include "Framework/Core/CoreNeeds.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cCampaignData.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Platform/win32/Win32Path.h"
#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// A campaign of chapters with the given numbers of episodes, each chapter's first a cinematic.
std::string Definition(const std::vector<int>& episodes, const char* id = "ICHU") {
  // For a count of 3 the chapter holds cinematic 0, then Ep1.qsc in group 1 and Ep2.qsc in group
  // 2. A count of 0 gives a chapter without episodes.
  std::string xml = std::string("<Campaign id=\"") + id + "\" name=\"[HUMAN]\" video=\"[HUMANVIDEO]\">\n";
  xml += "<Text chapter=\"Chapter\" battle=\"Battle\" cinematic=\"Cinematic\" description=\"About\"/>\n";
  for (int count : episodes) {
    xml += "<Chapter name=\"[CH]\" picture=\"ch.tga\">\n";
    for (int e = 0; e < count; ++e)
      xml += e == 0 ? "<Episode id=\"0\" type=\"cinematic\" file=\"Intro.xml\" scene=\"Intro.wmv\" group=\"0\"/>\n"
                    : "<Episode id=\"" + std::to_string(e) + "\" file=\"Scenario\\Ep" + std::to_string(e) +
                          ".qsc\" group=\"" + std::to_string(e % 10) + "\"/>\n";
    xml += "</Chapter>\n";
  }
  return xml + "</Campaign>\n";
}

std::string Bytes(const void* data, size_t n) { return std::string(static_cast<const char*>(data), n); }
// The four bytes are in the machine's own order, so expected files can be joined together with +
// and compared as strings.
std::string I32(int32_t v) { return Bytes(&v, 4); }

class cCampaignDataTest : public ::testing::Test {
protected:
  void SetUp() override {
    temp_.SetHome();
    ASSERT_TRUE(folder_.Ok());
    // Paths resolved for an earlier test's folder must not be found again in this one.
    win32::ClearPathCache();
    ASSERT_TRUE(cDirectorySupport::GetInstance()->Init(true));
    log_.reset(new cLogger("Startup.log", cLogger::FLAG_TITLE_FOLDER, 3, true));
    // Messages from the campaign code land in this log, where Log() reads them back.
    g_StartupLog = log_.get();
  }
  void TearDown() override {
    // The global pointer is cleared before the logger is freed, so that nothing can write through
    // a dangling pointer during the rest of the teardown.
    g_StartupLog = nullptr;
    log_.reset();
    cCampaignData::DestroyInstance();
    cCampaignManager::DestroyInstance();
    cTextLibrary::DestroyInstance();
    cDirectorySupport::DestroyInstance();
    win32::ClearPathCache();
  }

  // Every call works on the same singleton, so a pointer from an earlier call sees the new
  // campaign. Chapters and progress are cleared first, which means that whatever a test finds
  // afterwards came from disk. The header is not cleared apart from its file name, so a refused
  // definition leaves the previous id in place.
  cCampaignData* Open(const std::string& fileName) {
    cCampaignData* data = cCampaignData::GetInstance();
    data->ClearChapters();
    data->m_progress.Reset();
    data->m_header.fileName = fileName;
    data->LoadCampaign();
    return data;
  }
  void WriteProgress(const std::string& idText, const std::string& bytes) {
    // The ofstream is a temporary that closes at the end of this statement, so the bytes are on
    // disk before the path cache is dropped.
    std::ofstream(win32::ResolvePath(cCampaignData::ProgressPath(idText).c_str()), std::ios::binary) << bytes;
    win32::ClearPathCache();
  }
  std::string ReadProgress(const std::string& idText) {
    std::ifstream in(win32::ResolvePath(cCampaignData::ProgressPath(idText).c_str()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Gives the resolved path, for tests that look at the disk directly or put something in the way
  // of a save.
  static std::string ProgressOnDisk(const std::string& idText) {
    return win32::ResolvePath(cCampaignData::ProgressPath(idText).c_str());
  }
  static bool FileOnDisk(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
  }
  std::string Log() {
    std::ifstream in(win32::ResolvePath(log_->GetPath()));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  TempFolder temp_;
  // Must stay declared after temp_: it is built from temp_.Path(), and members are destroyed in
  // reverse order, so it goes before the folder it refers to.
  CurrentFolder folder_{temp_.Path()};
  std::unique_ptr<cLogger> log_;
};

TEST(CampaignId, PacksItsCharactersFromTheLowestByteAndNamesAFileOnlyWhenPlain) {
  // I, C, H and U are 0x49, 0x43, 0x48 and 0x55, so the first character ends up in the lowest byte
  // and the last in the highest.
  EXPECT_EQ(PackCampaignId("ICHU"), 0x55484349);
  EXPECT_EQ(PackCampaignId("AB"), 0x00004241);
  // Packing ignores characters after the fourth, while IsCampaignIdText refuses such a text
  // outright.
  EXPECT_EQ(PackCampaignId("IQSCX"), PackCampaignId("IQSC"));
  const struct {
    const char* text;
    bool ok;
  } cases[] = {{"ICHU", true}, {"A1", true}, {"", false}, {"ABCDE", false}, {"..", false}, {"A/B", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCampaignIdText(c.text), c.ok) << c.text;
}

TEST_F(cCampaignDataTest, AnOlderProgressFileIsReadAndTheNextWriteHasTheCurrentLayout) {
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({3, 4}));
  uint8_t done[200] = {};
  // Flags 0 and 1 are the first two episodes of chapter 0, and flag 20 is the first episode of
  // chapter 1.
  done[0] = done[1] = done[20] = 1;
  // The older layout has no version field: 4 bytes reserved, 4 bytes difficulty and 200 flags, 208
  // bytes in all.
  WriteProgress("ICHU", I32(7) + I32(3) + Bytes(done, sizeof done));

  cCampaignData* data = Open("Human");
  EXPECT_EQ(data->m_header.id, PackCampaignId("ICHU"));
  EXPECT_EQ(data->m_header.name, "[HUMAN]") << "a tag the library lacks reads as itself";
  EXPECT_EQ(data->m_labels[1], "Chapter");
  EXPECT_EQ(data->m_progress.reserved, 7);
  EXPECT_EQ(data->m_progress.difficulty, 3);
  EXPECT_EQ(data->m_progress.version, 1);
  EXPECT_EQ(data->GetTotalScore(), 0);
  EXPECT_EQ(std::memcmp(data->m_progress.done, done, sizeof done), 0);

  data->RecordScore(1, 2, 500);
  // The lower second score must not replace the 500 already stored at index 1 * 20 + 2 = 22.
  data->RecordScore(1, 2, 300);
  ASSERT_TRUE(data->SetEpisodeDone(1, 1));
  const std::string file = ReadProgress("ICHU");
  // Three 4-byte fields, 200 one-byte flags and 200 four-byte scores: 12 + 200 + 800 = 1012.
  ASSERT_EQ(file.size(), 1012u);
  EXPECT_EQ(file.substr(0, 12), I32(1) + I32(7) + I32(3));
  EXPECT_EQ(file[12 + 21], 1) << "done flags from offset 12";
  EXPECT_EQ(file.substr(212 + 22 * 4, 4), I32(500)) << "best scores from offset 212";
  // A finished save leaves no temporary file beside the progress file.
  EXPECT_FALSE(FileOnDisk(ProgressOnDisk("ICHU") + ".tmp"));

  // And it reads back whole.
  cCampaignData* again = Open("Human");
  EXPECT_EQ(again->m_progress.scores[22], 500);
  EXPECT_EQ(again->m_progress.done[21], 1);
}

TEST_F(cCampaignDataTest, ADamagedProgressFileIsRefusedWithALineAndTheResetRecordKept) {
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({3}));
  // Every flag is set, so a record taken over by mistake shows as done[0] being 1. The later
  // version case depends on this, because its difficulty equals the reset value of 1.
  const std::string flags(200, '\1');
  const std::string scores(800, '\0');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an unknown size", std::string(500, '\1')},
      {"a later version", I32(2) + I32(0) + I32(1) + flags + scores},
      {"a difficulty beyond 4", I32(1) + I32(0) + I32(5) + flags + scores},
      {"a negative difficulty in the older layout", I32(0) + I32(-1) + flags},
  };
  // Apart from the first case, the sizes are right for their layout, 1012 or 208 bytes, so the
  // refusal must come from the field named.
  for (const auto& c : cases) {
    WriteProgress("ICHU", c.bytes);
    cCampaignData* data = Open("Human");
    EXPECT_EQ(data->m_progress.difficulty, 1) << c.what;
    EXPECT_EQ(data->m_progress.done[0], 0) << c.what;
    EXPECT_EQ(data->m_progress.version, 1) << c.what;
  }
  EXPECT_NE(Log().find("ERROR: campaign progress"), std::string::npos) << Log();
}

TEST_F(cCampaignDataTest, AProgressFileThatCannotBeWrittenLeavesTheOldOne) {
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({3}));
  cCampaignData* data = Open("Human");
  // This first save provides the old file that the failed one has to leave untouched.
  ASSERT_TRUE(data->SaveProgress());
  const std::string before = ReadProgress("ICHU");
  // The temporary name is taken by a folder, so the new file cannot be made.
  ASSERT_EQ(mkdir((ProgressOnDisk("ICHU") + ".tmp").c_str(), 0777), 0);
  win32::ClearPathCache();
  // The record now differs from the file, so a save that got through would change the bytes
  // compared below.
  data->m_progress.difficulty = 4;
  EXPECT_FALSE(data->SaveProgress());
  EXPECT_EQ(ReadProgress("ICHU"), before);
  EXPECT_NE(Log().find("could not be written; the old file is kept"), std::string::npos) << Log();
}

TEST_F(cCampaignDataTest, OpeningRulesFollowTheDoneFlags) {
  // With 5, 4 and 2 episodes the chapters start at flags 0, 20 and 40; the slots between a
  // chapter's last episode and the next start stay unused.
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({5, 4, 2}));
  cCampaignData* data = Open("Human");
  EXPECT_EQ(data->CurrentChapter(), 0);
  EXPECT_EQ(data->CurrentEpisode(), 0);
  EXPECT_FALSE(data->IsEpisodeOpen(0, 3));
  data->m_progress.done[0] = data->m_progress.done[1] = 1;
  EXPECT_FALSE(data->IsEpisodeOpen(0, 3)) << "episode 3 waits for episode 2 alone";
  data->m_progress.done[0] = data->m_progress.done[1] = 0;
  data->m_progress.done[2] = 1;
  EXPECT_TRUE(data->IsEpisodeOpen(0, 3));
  // Chapter 0 is open although its first episode is not done, while chapter 1 still keeps its
  // first episode shut.
  EXPECT_TRUE(data->IsEpisodeOpen(1, 0) == false && data->IsChapterOpen(0));

  for (int e = 0; e < 5; ++e) data->m_progress.done[e] = 1;
  // Chapter 0 is now complete and chapter 1 has its first episode done, so the current place is
  // chapter 1, episode 1.
  data->m_progress.done[20] = 1;
  EXPECT_EQ(data->CurrentChapter(), 1);
  EXPECT_EQ(data->CurrentEpisode(), 1);
  // Flag 40 is the first episode of chapter 2. Setting it moves the current chapter on although
  // chapter 1 still has three episodes undone.
  data->m_progress.done[40] = 1;
  EXPECT_EQ(data->CurrentChapter(), 2) << "with every chapter open, the last";

  // Indices outside the record change nothing and open nothing.
  for (int32_t bad : {-1, 10, 1 << 30}) {
    EXPECT_FALSE(data->SetEpisodeDone(bad, 0));
    // 10 is a valid episode index, so for that pass 20, the first one out of range, is used
    // instead. The value 1 << 30 would overflow 32 bits if it were multiplied by 20 before being
    // checked.
    EXPECT_FALSE(data->SetEpisodeDone(0, bad == 10 ? 20 : bad));
    EXPECT_FALSE(data->IsChapterOpen(bad));
    data->RecordScore(bad, bad, 99);
  }
  EXPECT_EQ(data->GetTotalScore(), 0);

  const struct {
    // The pair -1, -1 asks for the first episode. From 0, 4, the last of five, the step leads to
    // 1, 0. After the last episode, or from a chapter that does not exist, both results are -1.
    // The episode 0x7fffffff must not wrap round when one is added.
    int32_t chapter, episode, nextChapter, nextEpisode;
  } next[] = {{-1, -1, 0, 0},          {0, 0, 0, 1},  {0, 4, 1, 0}, {1, 3, 2, 0}, {2, 1, -1, -1},
              {2, 0x7fffffff, -1, -1}, {9, 0, -1, -1}};
  for (const auto& n : next) {
    // Starting from 0 rather than -1 shows that a failed call really writes -1 to both results.
    int32_t c = 0, e = 0;
    EXPECT_EQ(data->NextEpisode(n.chapter, n.episode, &c, &e), n.nextChapter >= 0) << n.chapter << "," << n.episode;
    EXPECT_EQ(c, n.nextChapter) << n.chapter << "," << n.episode;
    EXPECT_EQ(e, n.nextEpisode) << n.chapter << "," << n.episode;
  }

  // Chapters without episodes are passed over.
  temp_.MakeFile("Assets/Campaign/Gaps.xml", Definition({0, 2, 0, 0, 1}, "GAPS"));
  data = Open("Gaps");
  int32_t c = -1, e = -1;
  std::string walk;
  while (data->NextEpisode(c, e, &c, &e)) walk += std::to_string(c) + "." + std::to_string(e) + " ";
  // Chapters 0, 2 and 3 are empty, so the walk gives both episodes of chapter 1 and then the only
  // one of chapter 4.
  EXPECT_EQ(walk, "1.0 1.1 4.0 ");

  temp_.MakeFile("Assets/Campaign/Empty.xml", Definition({}, "EMPT"));
  EXPECT_EQ(Open("Empty")->CurrentChapter(), -1);
  EXPECT_EQ(Open("Empty")->CurrentEpisode(), -1);
}

TEST_F(cCampaignDataTest, ADefinitionIsKeptWithinWhatTheProgressRecordHolds) {
  std::string xml = "<Campaign id=\"BIG\">";
  for (int c = 0; c < 11; ++c) {
    xml += "<Chapter>";
    // Episode 1 gets group 10, one beyond the accepted 0 to 9, and the others get their number
    // modulo 10. Of the 21 that remain, the first twenty are kept, ending with number 20.
    for (int e = 0; e < 22; ++e) xml += "<Episode group=\"" + std::to_string(e == 1 ? 10 : e % 10) + "\"/>";
    xml += "<Note/></Chapter>";
  }
  xml += "</Campaign>";
  temp_.MakeFile("Assets/Campaign/Big.xml", xml);
  cCampaignData* data = Open("Big");
  ASSERT_EQ(data->ChapterCount(), 10);
  EXPECT_EQ(data->GetChapter(0).episodes.size(), 20u) << "the group-10 episode and those after the twentieth go";
  // With number 1 dropped, number 2 moves up into its place.
  EXPECT_EQ(data->GetChapter(0).episodes[1].group, 2);
  EXPECT_EQ(data->GetChapter(0).groupCount, data->GetChapter(0).episodes.back().group);
  // Asking for a chapter beyond the last gives an empty one, so callers need no check of their own
  // here.
  EXPECT_TRUE(data->GetChapter(10).episodes.empty());
  EXPECT_NE(Log().find("chapters after the tenth"), std::string::npos);

  // An id that cannot name a file skips the definition; the previous header stays.
  temp_.MakeFile("Assets/Campaign/Bad.xml", "<Campaign id=\"../x\"><Chapter><Episode/></Chapter></Campaign>");
  data = Open("Bad");
  EXPECT_EQ(data->ChapterCount(), 0);
  EXPECT_EQ(data->m_header.idText, "BIG");
}

TEST_F(cCampaignDataTest, EpisodeAttributesReadAsTheirWords) {
  temp_.MakeFile("Assets/Campaign/Words.xml",
                 "<Campaign id=\"WRD\"><Chapter><Episode file=\"Scenario\\A.qsc\" fog=\"yes\" hidden=\"on\" "
                 "fog_locked=\"no\" resource=\"high\" ai_level0=\"player\" ai_level1=\"off\" ai_level2=\"veryhard\" "
                 "ai_level3=\"Easy\" victory=\"diediablo\" time_limit=\"100000\" target_point=\"12\" info0=\"i0\" "
                 "author=\"Au\" scene=\"ignored\"/>"
                 "<Episode type=\"cinematic\" file=\"Cut.xml\" scene=\"Movie.wmv\" author=\"ignored\" "
                 "time_limit=\"-100000\"/></Chapter></Campaign>");
  cCampaignData* data = Open("Words");
  const cCampaignEpisode* battle = data->FindEpisode(0, 0);
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(battle->kind, cCampaignEpisode::kBattle);
  // Packs the three switches into one number: fog 1 plus hidden 2 plus fog_locked 0 makes 3.
  EXPECT_EQ(battle->fog + battle->hidden * 2 + battle->fogLocked * 4, 3);
  EXPECT_EQ(battle->resourceLevel, 2);
  // "Easy" with a capital comes out as -1, the same as the four slots that have no attribute at
  // all.
  const int16_t ai[8] = {-3, -2, 3, -1, -1, -1, -1, -1};
  for (int s = 0; s < 8; ++s) EXPECT_EQ(battle->aiLevels[s], ai[s]) << s;
  EXPECT_EQ(battle->victoryType, 2);
  EXPECT_EQ(battle->timeLimit, 0x7fffffff) << "minutes beyond the field saturate";
  EXPECT_EQ(battle->targetPoint, 12);
  EXPECT_EQ(battle->author, "Au");
  // A battle drops the scene attribute and a cinematic drops the author, though both stand in the
  // file.
  EXPECT_EQ(battle->scene, "");
  const cCampaignEpisode* cinematic = data->FindEpisode(0, 1);
  ASSERT_NE(cinematic, nullptr);
  EXPECT_EQ(cinematic->kind, cCampaignEpisode::kCinematic);
  EXPECT_EQ(cinematic->scene, "Movie.wmv");
  EXPECT_EQ(cinematic->author, "");
  // The lower end saturates too. The value is written as a subtraction because 2147483648 does not
  // fit an int before the minus sign is applied.
  EXPECT_EQ(cinematic->timeLimit, -0x7fffffff - 1);

  data->m_runningChapter = 0;
  data->m_runningEpisode = 0;
  EXPECT_EQ(cCampaignData::GetCurrentEpisodePath(), "Scenario\\A.qsc");
  data->m_runningEpisode = 1;
  EXPECT_EQ(cCampaignData::GetCurrentEpisodePath(), "") << "a cinematic is no scenario";
}

TEST_F(cCampaignDataTest, TheSavedGameBlockRoundTripsAndABadOneIsRefused) {
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({3, 4}));
  // A second campaign is present so that the lookup by id has to choose between two definitions.
  temp_.MakeFile("Assets/Campaign/Series.xml", Definition({2}, "IQSC"));
  cCampaignData* data = cCampaignData::GetInstance();
  cMemoryFile none;
  none.Open("None", kFileWrite);
  EXPECT_NE(cCampaignData::Save(none, SavedGameAt(91)), kStoredOk) << "no running episode, no block";
  EXPECT_EQ(none.GetSize(), 0);
  data->m_runningChapter = 1;
  data->m_runningEpisode = 3;
  data->m_runningCampaign = PackCampaignId("ICHU");
  cMemoryFile out;
  out.Open("Block", kFileWrite);
  ASSERT_EQ(cCampaignData::Save(out, SavedGameAt(91)), kStoredOk);
  ASSERT_EQ(out.GetSize(), 12);
  std::vector<char> bytes(12);
  out.Seek(0, 0);
  out.Read(bytes.data(), 12);
  // The block holds chapter, episode and campaign id in that order, four bytes each.
  EXPECT_EQ(std::string(bytes.data(), 12), I32(1) + I32(3) + I32(PackCampaignId("ICHU")));

  // The object is destroyed so that the running place found afterwards can only come from the
  // twelve bytes.
  cCampaignData::DestroyInstance();
  cMemoryFile in;
  in.Open("Block", kFileWrite);
  in.Write(bytes.data(), 12);
  // The file is opened for writing and filled, so it must be rewound before Load can read from its
  // start.
  in.Seek(0, 0);
  ASSERT_EQ(cCampaignData::Load(in, SavedGameAt(91)), kStoredOk);
  // The block carries only numbers; the file name and the chapters expected below have to be found
  // from the campaign id.
  cCampaignData::Reload();
  data = cCampaignData::GetInstance();
  EXPECT_EQ(data->m_runningEpisode, 3);
  EXPECT_EQ(data->m_header.fileName, "Human") << "the campaign is found again by its id";
  EXPECT_EQ(data->ChapterCount(), 2);
  EXPECT_EQ(cCampaignData::GetCurrentEpisodePath(), "Scenario\\Ep3.qsc");

  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {{"chapter 10", I32(10) + I32(0) + I32(1)},
             {"episode 20", I32(0) + I32(20) + I32(1)},
             {"episode -1", I32(0) + I32(-1) + I32(1)},
             {"cut short", I32(0) + I32(0)}};
  // The accepted ranges are chapters 0 to 9 and episodes 0 to 19. A refused block must leave the
  // running place at 1 and 3, so the short one, whose eight bytes read as 0 and 0, may not be
  // stored halfway.
  for (const auto& b : bad) {
    cMemoryFile file;
    file.Open("Block", kFileWrite);
    file.Write(b.bytes.data(), static_cast<int32_t>(b.bytes.size()));
    file.Seek(0, 0);
    EXPECT_NE(cCampaignData::Load(file, SavedGameAt(91)), kStoredOk) << b.what;
    EXPECT_EQ(data->m_runningChapter, 1) << b.what;
    EXPECT_EQ(data->m_runningEpisode, 3) << b.what;
  }
}

TEST_F(cCampaignDataTest, TheCatalogueListsEveryReadableDefinition) {
  temp_.MakeFile("Assets/Campaign/Human.xml", Definition({1}));
  temp_.MakeFile("Assets/Campaign/Series.xml", Definition({1}, "IQSC"));
  // Three of the five files must be left out: this one breaks off in its first tag, the next has a
  // different root element, and the last has an id of seven characters.
  temp_.MakeFile("Assets/Campaign/Broken.xml", "<Campaign id=\"BRK\"");
  temp_.MakeFile("Assets/Campaign/Other.xml", "<Scenario id=\"OTH\"/>");
  temp_.MakeFile("Assets/Campaign/TooLong.xml", Definition({1}, "TOOLONG"));
  // The text file takes its name from the definition, "Human" followed by " Text.xml", and lies in
  // the language's folder.
  temp_.MakeFile("English/Human Text.xml",
                 "<TextLibrary><Text tag=\"[HUMAN]\">The Mortal Campaign</Text></TextLibrary>");
  cCampaignManager* catalogue = cCampaignManager::GetInstance();
  EXPECT_EQ(catalogue->m_campaigns.size(), 2u);
  EXPECT_EQ(catalogue->FindCampaignId("IQSC"), PackCampaignId("IQSC"));
  // An unknown id gives 0, while an unknown campaign's file name reads "undefined".
  EXPECT_EQ(catalogue->FindCampaignId("iqsc"), 0) << "id texts compare exactly";
  EXPECT_STREQ(catalogue->FileNameOf(PackCampaignId("ICHU")), "Human");
  EXPECT_EQ(catalogue->FindCampaign(PackCampaignId("ICHU"))->name, "The Mortal Campaign")
      << "the definition's own text file is read before its tags";
  EXPECT_STREQ(catalogue->FileNameOf(PackCampaignId("NONE")), "undefined");
}

}  // namespace QM_FILE_LOCAL
