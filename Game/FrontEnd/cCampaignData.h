// The campaign being played: its definition (chapters of episodes, each a battle or a
// cinematic), the player's progress through it and the episode that runs now.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Game/Scenario/StoredFields.h"

class cFile;
class cXMLFile;
struct XmlElement;

// A campaign id is its id text's first four characters, character 0 in the lowest byte.
int32_t PackCampaignId(const char* idText);
// An id text names a progress file: 1 to 4 letters or digits.
bool IsCampaignIdText(const char* idText);

struct cCampaignInfo {
  int32_t id = 0;
  std::string idText;
  std::string name;
  std::string subtitle;
  std::string description;
  // The definition's file name without folder and without ".xml".
  std::string fileName;
  std::string video;
};

// Fills the header fields from a definition's root, the catalogue's and the loaded campaign's
// alike; false when its id text names no file.
bool ReadCampaignHeader(cXMLFile& xml, XmlElement* root, cCampaignInfo* info);

struct cCampaignEpisode {
  enum { kBattle = 0, kCinematic = 1 };
  int32_t kind = kBattle;
  std::string name;
  std::string file;
  uint8_t fog = 0;
  uint8_t hidden = 0;
  uint8_t fogLocked = 0;
  uint8_t hiddenLocked = 0;
  std::string quote;
  std::string author;
  std::string info[2];
  int16_t id = 0;
  int16_t group = 0;
  std::string scene;
  std::string image;
  int16_t resourceLevel = -1;
  int16_t aiLevels[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int16_t victoryType = -1;
  int32_t timeLimit = 0;
  int32_t targetPoint = 0;
};

struct cCampaignChapter {
  std::string name;
  std::string subtitle;
  std::string picture;
  std::vector<cCampaignEpisode> episodes;
  int16_t groupCount = 0;
  std::string video;
};

// The progress file's record. Layout 1 (1012 bytes) is the only one written; layout 0 is the
// older 208-byte file, still read.
struct cCampaignProgress {
  enum { kChapters = 10, kEpisodes = 20, kSlots = kChapters * kEpisodes };
  enum { kVersion = 1, kFileSize = 1012, kOldFileSize = 208, kDifficulties = 5 };
  int32_t reserved = 0;
  int32_t difficulty = 1;
  uint8_t done[kSlots] = {};
  int32_t version = kVersion;
  int32_t scores[kSlots] = {};

  void Reset() { *this = cCampaignProgress(); }
  // Always the 1012-byte layout.
  int16_t Save(cFile& stream);
  // A file of another size than the two layouts, of another version or with a difficulty out of
  // range is refused (with the reason in `why`) and the record kept.
  int16_t Load(cFile& stream, std::string* why = nullptr);

  // The layout is `at.version`: 0 the older file, 1 the current one.
  template <class F>
  void Fields(F& f, const StoredContext& at);
};

// The running episode as a saved campaign game keeps it.
struct CampaignGameBlock {
  int32_t chapter = -1;
  int32_t episode = -1;
  int32_t campaignId = 0;
  template <class F>
  void Fields(F& f, const StoredContext& at);
};

class cCampaignData : public SingletonBase<cCampaignData> {
public:
  void ClearChapters() { m_chapters.clear(); }
  // Reads the definition named by the header's file name, then the progress file of its id.
  void LoadCampaign();
  // Written to a temporary file that then takes the old one's place; false (logged, the old file
  // kept) when that fails.
  bool SaveProgress();
  bool HasProgressFile() const;
  // The progress file of an id text, in the user's saved-games folder.
  static std::string ProgressPath(const std::string& idText);

  int32_t CurrentChapter() const;
  int32_t CurrentEpisode() const;
  bool IsChapterOpen(int32_t chapter) const;
  bool IsEpisodeOpen(int32_t chapter, int32_t episode) const;
  // False for indices outside the record.
  bool SetEpisodeDone(int32_t chapter, int32_t episode);
  void SetAllEpisodesDone();
  void RecordScore(int32_t chapter, int32_t episode, int32_t score);
  int64_t GetTotalScore() const;
  // A copy; an empty chapter for an index out of range.
  cCampaignChapter GetChapter(int32_t index) const;
  const cCampaignEpisode* FindEpisode(int32_t chapter, int32_t episode) const;
  int32_t ChapterCount() const { return static_cast<int32_t>(m_chapters.size()); }
  // The episode after (chapter, episode); false when there is none (outChapter -1).
  bool NextEpisode(int32_t chapter, int32_t episode, int32_t* outChapter, int32_t* outEpisode) const;

  // The episode a battle runs for, set when the battle is chosen; null when none is set or it
  // names no episode of the loaded campaign.
  void SetRunningEpisode(int32_t campaignId, int32_t chapter, int32_t episode);
  const cCampaignEpisode* RunningEpisode() const;

  int16_t SaveGameBlock(cFile& stream, const StoredContext& at);
  int16_t LoadGameBlock(cFile& stream, const StoredContext& at);

  // What the application and the saved games reach, through the instance.
  // The scenario file of the running episode when it is a battle; empty otherwise.
  static std::string GetCurrentEpisodePath();
  static int16_t Save(cFile& stream, const StoredContext& at);
  static int16_t Load(cFile& stream, const StoredContext& at);
  // Loads the campaign of the running campaign id again, after a saved game set it.
  static void Reload();

  cCampaignProgress m_progress;
  cCampaignInfo m_header;
  std::string m_labels[4];  // battle, chapter, cinematic, description
  std::vector<cCampaignChapter> m_chapters;
  int32_t m_runningChapter = -1;
  int32_t m_runningEpisode = -1;
  int32_t m_runningCampaign = 0;

private:
  bool LoadDefinition();
  void LoadProgress();
  static bool ValidSlot(int32_t chapter, int32_t episode);
};
