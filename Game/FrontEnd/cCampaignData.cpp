/*
 * Loads one campaign's definition from XML, keeps the player's progress through it in a small
 * binary file, and answers which episodes are open, which comes next and which is running. The
 * header's file name must be set before LoadCampaign; the definition then supplies the id text
 * that names the progress file. Done marks and scores sit in fixed arrays of 10 by 20 slots,
 * indexed chapter * 20 + episode, apart from the chapters the XML gave. The running episode is
 * held as plain indices and a campaign id, which a saved game stores and Reload turns back into a
 * loaded campaign.
 */
#include "Game/FrontEnd/cCampaignData.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "Framework/Base/cDirectorySupport.h"
#include "Framework/Base/cFile.h"
#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/cCampaignManager.h"
#include "Game/Scenario/SavedGameFile.h"
#include "Game/Scenario/StartupLogLine.h"

// "AB1" packs to 0x00314241. The step through uint8_t keeps a character above 127 from
// sign-extending over the higher bytes. Null or empty text gives 0, and characters after the
// fourth are ignored, so callers test the text with IsCampaignIdText first.
int32_t PackCampaignId(const char* idText) {
  uint32_t id = 0;
  for (int i = 0; i < 4 && idText && idText[i]; ++i)
    id |= static_cast<uint32_t>(static_cast<uint8_t>(idText[i])) << (8 * i);
  return static_cast<int32_t>(id);
}

// Because the text becomes part of a file name, dots, slashes and spaces are refused along with a
// fifth character. The cast matters: isalnum is undefined for a negative char.
bool IsCampaignIdText(const char* idText) {
  if (!idText || !*idText) return false;
  size_t n = 0;
  for (; idText[n]; ++n)
    if (n >= 4 || !std::isalnum(static_cast<unsigned char>(idText[n]))) return false;
  return true;
}

template <class F>
void cCampaignProgress::Fields(F& f, const StoredContext& at) {
  // One field list serves writing, reading and dumping, so the order of these calls is the order
  // in the file. Layout 1 is 4 + 4 + 4 + 200 + 800 = 1012 bytes; without version and scores it is
  // 4 + 4 + 200 = 208. Changing a field here changes both sums and must go with the size
  // constants.
  if (at.version >= kVersion) {
    f("version", version);
    f.Check(version == kVersion);
  }
  f("reserved", reserved);
  f("difficulty", difficulty);
  f.Check(difficulty >= 0 && difficulty < kDifficulties);
  f("done", done);
  if (at.version >= kVersion) f("scores", scores);
}

// The template's body is visible only in this source file, so the three visitors it can be linked
// with are instantiated here. A new kind of visitor needs its own line.
template void cCampaignProgress::Fields(FieldWriter&, const StoredContext&);
template void cCampaignProgress::Fields(FieldReader&, const StoredContext&);
template void cCampaignProgress::Fields(FieldDumper&, const StoredContext&);

int16_t cCampaignProgress::Save(cFile& stream) { return WriteRecord(stream, *this, StoredContext{kVersion}); }

int16_t cCampaignProgress::Load(cFile& stream, std::string* why) {
  // The size alone chooses the layout, since the older file carries no version to ask for.
  const int32_t size = stream.GetSize();
  if (size != kFileSize && size != kOldFileSize) {
    if (why) *why = "its size " + std::to_string(size) + " is neither 1012 nor 208 bytes";
    return kStoredBadValue;
  }
  // The older layout has no version and no scores: they start as a reset leaves them.
  cCampaignProgress read;
  // Reading goes into a separate record, so a failure halfway leaves the present progress as it
  // was.
  const int16_t status = ReadRecord(stream, read, StoredContext{size == kFileSize ? kVersion : 0});
  if (status != kStoredOk) {
    if (why) *why = status == kStoredTruncated ? "it ends early" : "its version or difficulty is out of range";
    return status;
  }
  *this = read;
  return kStoredOk;
}

template <class F>
void CampaignGameBlock::Fields(F& f, const StoredContext&) {
  f("chapter", chapter);
  // The same limits apply when writing and reading, and keep chapter * 20 + episode within the 200
  // slots.
  f.Check(chapter >= 0 && chapter < cCampaignProgress::kChapters);
  f("episode", episode);
  f.Check(episode >= 0 && episode < cCampaignProgress::kEpisodes);
  f("campaignId", campaignId);
}

template void CampaignGameBlock::Fields(FieldWriter&, const StoredContext&);
template void CampaignGameBlock::Fields(FieldReader&, const StoredContext&);
template void CampaignGameBlock::Fields(FieldDumper&, const StoredContext&);

namespace {

// An absent attribute comes back as null, from which a std::string must not be built; it becomes
// an empty string.
std::string Attribute(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* v = xml.GetAttribute(e, name);
  return v ? v : "";
}

// An attribute that names a text-library tag; the library hands an unknown tag back unchanged.
std::string Tag(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* v = xml.GetAttribute(e, name);
  if (!v) return "";
  const char* text = cTextLibrary::GetInstance()->GetText(v);
  return text ? text : "";
}

// Only the first argument may be null: an absent attribute then matches no word.
bool Equals(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

uint8_t OnFlag(cXMLFile& xml, XmlElement* e, const char* name) {
  const char* v = xml.GetAttribute(e, name);
  return Equals(v, "yes") || Equals(v, "on") ? 1 : 0;
}

// The value whose word the attribute holds, or `otherwise`.
struct Word {
  const char* word;
  int16_t value;
};
// N is deduced from the table, so a word can be added without touching a count. The first match
// wins and the comparison is case-sensitive.
template <size_t N>
int16_t WordValue(const char* v, const Word (&words)[N], int16_t otherwise) {
  for (const Word& w : words)
    if (Equals(v, w.word)) return w.value;
  return otherwise;
}

const Word kResources[] = {{"low", 0}, {"medium", 1}, {"high", 2}};
// Two words may share a value, as "closed" and "off" do. "unchange" has the same -1 that
// ReadEpisode uses for a missing or unknown word, so the two cases read alike afterwards.
const Word kAiLevels[] = {{"closed", -2}, {"off", -2},   {"player", -3}, {"unchange", -1},
                          {"easy", 0},    {"medium", 1}, {"hard", 2},    {"veryhard", 3}};
const Word kVictories[] = {{"annihilation", 0}, {"kingofhill", 1}, {"diediablo", 2}, {"domination", 3}};

cCampaignEpisode ReadEpisode(cXMLFile& xml, XmlElement* e) {
  cCampaignEpisode ep;
  ep.id = static_cast<int16_t>(xml.GetAttributeInt(e, "id"));
  ep.file = Attribute(xml, e, "file");
  ep.group = static_cast<int16_t>(xml.GetAttributeInt(e, "group"));
  ep.name = Tag(xml, e, "name");
  // Anything but "cinematic", a missing type included, makes a battle. The kind must be settled
  // here because it decides below which texts are read; those of the other kind stay empty.
  ep.kind = Equals(xml.GetAttribute(e, "type"), "cinematic") ? cCampaignEpisode::kCinematic : cCampaignEpisode::kBattle;
  ep.quote = Tag(xml, e, "quote");
  if (ep.kind == cCampaignEpisode::kBattle) {
    ep.author = Tag(xml, e, "author");
    ep.info[0] = Attribute(xml, e, "info0");
    ep.info[1] = Attribute(xml, e, "info1");
  } else {
    ep.scene = Tag(xml, e, "scene");
  }
  ep.fog = OnFlag(xml, e, "fog");
  ep.hidden = OnFlag(xml, e, "hidden");
  ep.fogLocked = OnFlag(xml, e, "fog_locked");
  ep.hiddenLocked = OnFlag(xml, e, "hidden_locked");
  ep.image = Attribute(xml, e, "image");
  ep.resourceLevel = WordValue(xml.GetAttribute(e, "resource"), kResources, -1);
  for (int side = 0; side < 8; ++side) {
    char name[16];
    // Gives "ai_level0" to "ai_level7", ten bytes with the terminator.
    std::snprintf(name, sizeof name, "ai_level%d", side);
    ep.aiLevels[side] = WordValue(xml.GetAttribute(e, name), kAiLevels, -1);
  }
  ep.victoryType = WordValue(xml.GetAttribute(e, "victory"), kVictories, -1);
  // Minutes to milliseconds, held inside the field rather than wrapped.
  const int64_t limit = static_cast<int64_t>(xml.GetAttributeInt(e, "time_limit")) * 60000;
  // 30 minutes become 1800000. The last whole minute that fits is 35791 (2147460000); 35792 is
  // held at INT32_MAX. The product is formed in 64 bits because a 32-bit one could overflow before
  // this comparison.
  ep.timeLimit = static_cast<int32_t>(limit > INT32_MAX ? INT32_MAX : limit < INT32_MIN ? INT32_MIN : limit);
  ep.targetPoint = xml.GetAttributeInt(e, "target_point");
  return ep;
}

}  // namespace

bool ReadCampaignHeader(cXMLFile& xml, XmlElement* root, cCampaignInfo* info) {
  const std::string idText = Attribute(xml, root, "id");
  // Tested before the first write, so a refused id leaves the caller's info untouched. The file
  // name is not filled here: it stays as the caller set it.
  if (!IsCampaignIdText(idText.c_str())) return false;
  info->idText = idText;
  info->id = PackCampaignId(idText.c_str());
  info->name = Tag(xml, root, "name");
  info->subtitle = Tag(xml, root, "subtitle");
  info->description = Tag(xml, root, "description");
  info->video = Tag(xml, root, "video");
  return true;
}

bool cCampaignData::LoadDefinition() {
  const std::string path = "Assets\\Campaign\\" + m_header.fileName + ".xml";
  cXMLFile xml;
  XmlElement* root = nullptr;
  // Each step needs the one before it, and the short circuit stops at the first that fails.
  if (!xml.SetFileName(path.c_str()) || !xml.Load() || !(root = xml.FindRoot("Campaign"))) {
    StartupLogLine("ERROR: campaign \"%s\" could not be read\n", path.c_str());
    return false;
  }
  // Starting from a copy carries the file name over, and m_header changes only once the id has
  // been accepted.
  cCampaignInfo header = m_header;
  if (!ReadCampaignHeader(xml, root, &header)) {
    StartupLogLine("ERROR: campaign \"%s\": its id is not 1 to 4 letters or digits\n", path.c_str());
    return false;
  }
  m_header = header;
  if (XmlElement* text = xml.FirstChildNamed(root, "Text")) {
    m_labels[0] = Tag(xml, text, "battle");
    m_labels[1] = Tag(xml, text, "chapter");
    m_labels[2] = Tag(xml, text, "cinematic");
    m_labels[3] = Tag(xml, text, "description");
  }
  // Children are walked by index: the document's one running iteration serves the episodes.
  for (int32_t i = 0; i < root->count; ++i) {
    if (root->entries[i].kind != kXmlElement) continue;
    XmlElement* c = root->entries[i].element;
    if (!Equals(c->name, "Chapter")) continue;
    // A chapter's position in m_chapters is also its row in the progress arrays, so an eleventh
    // would index past them. Chapters are appended, which is why LoadCampaign clears the list
    // first.
    if (m_chapters.size() >= cCampaignProgress::kChapters) {
      StartupLogLine("ERROR: campaign \"%s\": chapters after the tenth are left out\n", path.c_str());
      break;
    }
    cCampaignChapter chapter;
    chapter.picture = Attribute(xml, c, "picture");
    chapter.name = Tag(xml, c, "name");
    chapter.subtitle = Tag(xml, c, "subtitle");
    chapter.video = Tag(xml, c, "video");
    for (XmlElement* e = xml.FirstChild(c); e; e = xml.NextChild()) {
      if (!Equals(e->name, "Episode")) continue;
      cCampaignEpisode episode = ReadEpisode(xml, e);
      // An episode left out takes no slot: if the third is dropped, the fourth gets index 2.
      // Indices therefore follow the kept episodes, not the XML.
      if (episode.group < 0 || episode.group > 9) {
        StartupLogLine("ERROR: campaign \"%s\": an episode of group %d is left out\n", path.c_str(), episode.group);
        continue;
      }
      if (chapter.episodes.size() >= cCampaignProgress::kEpisodes) {
        StartupLogLine("ERROR: campaign \"%s\": episodes after the twentieth of a chapter are left out\n",
                       path.c_str());
        // Ends only this chapter's episodes; the chapter is still added with its twenty, and the
        // next chapters are read.
        break;
      }
      chapter.episodes.push_back(std::move(episode));
    }
    // A chapter without episodes has no buttons.
    chapter.groupCount = chapter.episodes.empty() ? 0 : chapter.episodes.back().group;
    m_chapters.push_back(std::move(chapter));
  }
  return true;
}

std::string cCampaignData::ProgressPath(const std::string& idText) {
  // An id text "AB1" gives the file name "Campaign_AB1.dat".
  return std::string(cDirectorySupport::FolderText(cDirectorySupport::kSavedGames)) + "Campaign_" + idText + ".dat";
}

void cCampaignData::LoadProgress() {
  if (!IsCampaignIdText(m_header.idText.c_str())) return;
  const std::string path = ProgressPath(m_header.idText);
  cFile file;
  // No file is the normal state of a campaign not yet played, so it is not logged; the progress
  // stays as LoadCampaign reset it.
  if (!file.Open(path.c_str(), kFileRead)) return;
  std::string why;
  if (m_progress.Load(file, &why) != kStoredOk)
    StartupLogLine("ERROR: campaign progress \"%s\" is refused: %s\n", path.c_str(), why.c_str());
  file.Close();
}

// Clearing comes first because LoadDefinition appends chapters and LoadProgress leaves the record
// alone when there is no file; without it, the previous campaign's data would remain. The
// definition precedes the progress because it sets the id text.
void cCampaignData::LoadCampaign() {
  ClearChapters();
  m_progress.Reset();
  LoadDefinition();
  LoadProgress();
}

bool cCampaignData::SaveProgress() {
  if (!IsCampaignIdText(m_header.idText.c_str())) return false;
  const std::string path = ProgressPath(m_header.idText);
  const std::string temp = savedgame::TempPath(path.c_str());
  cFile file;
  bool ok = file.Open(temp.c_str(), kFileWrite);
  if (ok) {
    ok = m_progress.Save(file) == kStoredOk;
    // Close stands first in the expression so that it runs even after a failed Save. The file has
    // to be closed before it is moved or deleted, and a failed close also keeps the old file.
    ok = file.Close() && ok;
    ok = ok && savedgame::ReplaceFile(temp.c_str(), path.c_str());
    if (!ok) DeleteFileA(temp.c_str());
  }
  if (!ok) StartupLogLine("ERROR: campaign progress \"%s\" could not be written; the old file is kept\n", path.c_str());
  return ok;
}

// Tells only that the file can be opened; one that Load would refuse still counts.
bool cCampaignData::HasProgressFile() const {
  if (!IsCampaignIdText(m_header.idText.c_str())) return false;
  cFile file;
  const bool found = file.Open(ProgressPath(m_header.idText).c_str(), kFileRead);
  if (found) file.Close();
  return found;
}

// Tests against the record's size, not the loaded campaign: chapter 9 passes even when three are
// loaded. FindEpisode is the test for episodes that exist.
bool cCampaignData::ValidSlot(int32_t chapter, int32_t episode) {
  return chapter >= 0 && chapter < cCampaignProgress::kChapters && episode >= 0 &&
         episode < cCampaignProgress::kEpisodes;
}

bool cCampaignData::IsChapterOpen(int32_t chapter) const {
  if (chapter == 0) return true;
  return ValidSlot(chapter, 0) && m_progress.done[chapter * cCampaignProgress::kEpisodes] != 0;
}

bool cCampaignData::IsEpisodeOpen(int32_t chapter, int32_t episode) const {
  if (!ValidSlot(chapter, episode) || !IsChapterOpen(chapter)) return false;
  // Past the first, an episode opens through its predecessor's mark: chapter 2, episode 3 looks at
  // slot 2 * 20 + 3 - 1 = 42.
  return episode == 0 || m_progress.done[chapter * cCampaignProgress::kEpisodes + episode - 1] != 0;
}

// Finds the end of the unbroken run of open chapters from the start. Chapter 0 is always open, so
// -1 comes back only when no chapter is loaded.
int32_t cCampaignData::CurrentChapter() const {
  const int32_t count = ChapterCount();
  for (int32_t i = 0; i < count; ++i)
    if (!IsChapterOpen(i)) return i - 1;
  return count - 1;
}

// With episodes 0 and 1 of five done, episode 3 is the first closed one and the result is 2. When
// all are open it is the last; a chapter without episodes gives -1.
int32_t cCampaignData::CurrentEpisode() const {
  const int32_t chapter = CurrentChapter();
  if (chapter < 0) return -1;
  const int32_t count = static_cast<int32_t>(m_chapters[static_cast<size_t>(chapter)].episodes.size());
  for (int32_t j = 0; j < count; ++j)
    if (!IsEpisodeOpen(chapter, j)) return j - 1;
  return count - 1;
}

bool cCampaignData::SetEpisodeDone(int32_t chapter, int32_t episode) {
  if (!ValidSlot(chapter, episode)) return false;
  m_progress.done[chapter * cCampaignProgress::kEpisodes + episode] = 1;
  // The result speaks for the indices alone: a failed write is logged by SaveProgress, and the
  // mark stays set in memory.
  SaveProgress();
  return true;
}

// Marks just the slots the loaded campaign fills, and saves once at the end. The limits in
// LoadDefinition keep the index inside the array.
void cCampaignData::SetAllEpisodesDone() {
  for (size_t c = 0; c < m_chapters.size(); ++c)
    for (size_t e = 0; e < m_chapters[c].episodes.size(); ++e)
      m_progress.done[c * cCampaignProgress::kEpisodes + e] = 1;
  SaveProgress();
}

// Keeps the best score, in memory only: it reaches the file with the next SaveProgress, for
// instance through SetEpisodeDone. Scores start at 0, so a negative one is not kept.
void cCampaignData::RecordScore(int32_t chapter, int32_t episode, int32_t score) {
  if (!ValidSlot(chapter, episode)) return;
  int32_t& best = m_progress.scores[chapter * cCampaignProgress::kEpisodes + episode];
  if (score > best) best = score;
}

int64_t cCampaignData::GetTotalScore() const {
  // 64 bits, since 200 scores of 32 bits can add up beyond INT32_MAX.
  int64_t total = 0;
  for (int32_t s : m_progress.scores) total += s;
  return total;
}

cCampaignChapter cCampaignData::GetChapter(int32_t index) const {
  if (index < 0 || index >= ChapterCount()) return cCampaignChapter();
  return m_chapters[static_cast<size_t>(index)];
}

// The pointer leads into m_chapters and is invalid once the campaign is cleared or loaded again.
// The default running indices of -1 end in null here.
const cCampaignEpisode* cCampaignData::FindEpisode(int32_t chapter, int32_t episode) const {
  if (chapter < 0 || chapter >= ChapterCount()) return nullptr;
  const std::vector<cCampaignEpisode>& list = m_chapters[static_cast<size_t>(chapter)].episodes;
  if (episode < 0 || episode >= static_cast<int32_t>(list.size())) return nullptr;
  return &list[static_cast<size_t>(episode)];
}

bool cCampaignData::NextEpisode(int32_t chapter, int32_t episode, int32_t* outChapter, int32_t* outEpisode) const {
  *outChapter = -1;
  *outEpisode = -1;
  // Negative indices mean "before the start", so (-1, -1) yields the first episode. 64 bits let
  // episode + 1 exceed INT32_MAX without overflow.
  int64_t c = chapter >= 0 ? chapter : 0;
  int64_t e = episode >= 0 ? static_cast<int64_t>(episode) + 1 : 0;
  if (c >= ChapterCount()) return false;
  if (e >= static_cast<int64_t>(m_chapters[static_cast<size_t>(c)].episodes.size())) {
    e = 0;
    ++c;
  }
  // A chapter without episodes has no first episode to give: the walk goes on past it.
  while (c < ChapterCount() && m_chapters[static_cast<size_t>(c)].episodes.empty()) ++c;
  // With chapters of 3, 0 and 2 episodes, the one after (0, 2) is (2, 0). The walk moves on only
  // when e is already 0, as an empty chapter was left by the step above.
  if (c >= ChapterCount()) return false;
  *outChapter = static_cast<int32_t>(c);
  *outEpisode = static_cast<int32_t>(e);
  return true;
}

// Stored unchecked; the indices are tested where they are used, so the campaign may be loaded
// afterwards.
void cCampaignData::SetRunningEpisode(int32_t campaignId, int32_t chapter, int32_t episode) {
  m_runningCampaign = campaignId;
  m_runningChapter = chapter;
  m_runningEpisode = episode;
}

const cCampaignEpisode* cCampaignData::RunningEpisode() const {
  return FindEpisode(m_runningChapter, m_runningEpisode);
}

int16_t cCampaignData::SaveGameBlock(cFile& stream, const StoredContext& at) {
  // Without a running episode there is no campaign game to save, and no reader would take it.
  if (!ValidSlot(m_runningChapter, m_runningEpisode)) return kStoredBadValue;
  // The braces follow the member order: chapter, episode, id. All three are int32_t, so a swapped
  // pair would still compile.
  CampaignGameBlock block{m_runningChapter, m_runningEpisode, m_runningCampaign};
  return WriteRecord(stream, block, at);
}

int16_t cCampaignData::LoadGameBlock(cFile& stream, const StoredContext& at) {
  CampaignGameBlock block;
  const int16_t status = ReadRecord(stream, block, at);
  if (status != kStoredOk) return status;
  // The three are taken over together, after the whole block was read and checked. The chapters in
  // memory are not changed: Reload must follow to fetch the campaign named here.
  m_runningChapter = block.chapter;
  m_runningEpisode = block.episode;
  m_runningCampaign = block.campaignId;
  return kStoredOk;
}

std::string cCampaignData::GetCurrentEpisodePath() {
  if (!HasInstance()) return std::string();
  const cCampaignData* data = GetInstance();
  const cCampaignEpisode* episode = data->FindEpisode(data->m_runningChapter, data->m_runningEpisode);
  // A cinematic has no battle to start, so its file is not handed out.
  if (!episode || episode->kind != cCampaignEpisode::kBattle) return std::string();
  return episode->file;
}

int16_t cCampaignData::Save(cFile& stream, const StoredContext& at) { return GetInstance()->SaveGameBlock(stream, at); }
int16_t cCampaignData::Load(cFile& stream, const StoredContext& at) { return GetInstance()->LoadGameBlock(stream, at); }

void cCampaignData::Reload() {
  cCampaignData* data = GetInstance();
  data->ClearChapters();
  data->m_progress.Reset();
  // The id must already be set, by LoadGameBlock or SetRunningEpisode. For an id the catalogue
  // lacks, the name becomes "undefined" and that definition is looked for.
  data->m_header.fileName = cCampaignManager::GetInstance()->FileNameOf(data->m_runningCampaign);
  data->LoadCampaign();
}
