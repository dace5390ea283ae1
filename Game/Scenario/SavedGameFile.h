// The ".sav" saved game on disk: a plain file of little-endian blocks one after another (the
// header of version, scenario name and date; the game's clock and random streams; the set-up
// screens' choices; the game scenario data; the campaign flag; the statistics; the scenario body
// in its saved-game form; the game managers' blocks; for a campaign game its data and its scripts' own values; the
// camera; the resource bar), closed by an end mark of 8 bytes: the int32 count of the bytes before it and the tag
// "QEND". The scripts' values stand as an int32 count followed by that many 4-byte values, so scripts that read back
// another number of values than they wrote shift nothing after them.
//
// A save is written whole to a temporary file beside the old one and renamed over it only when
// it is complete, so a crash while saving leaves the earlier save as it was.
#pragma once

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Game/Scenario/GameRandom.h"
#include "Game/Scenario/StoredFields.h"

class cFile;

namespace savedgame {

// The file's version counts the forms of the saved game itself; the records inside keep their
// own versions, of which kRecordVersion is the newest, and a reader hands them the smaller of
// the two. A block whose owner is not built yet is written in its empty form; when its owner
// comes to fill it, kVersion rises by one and the block's entry in kFilledFrom takes the new
// version, so that the files written before load with that block at its defaults.
enum : int32_t {
  kVersion = 94,
  kRecordVersion = 91,
  // Files from before this version hold nothing at all for the blocks of owners that were not
  // built when they were written; from it on such a block holds its empty form.
  kEmptyFormsFrom = 92,
  kNameSize = 260,
  kDateSize = 128,
  kDateMax = 79,
  kHeaderSize = 4 + kNameSize + kDateSize,
  kEndMarkSize = 8,
  // Far beyond any game's save; a bigger file is refused before it is read.
  kMaxFileSize = 64 << 20,
  kMaxScriptValues = 1 << 20,
  // The body's version from which the morale and the object type registry blocks exist, and
  // the header's from which the set-up screens' choices do.
  kMoraleFrom = 83,
  kRegistryFrom = 54,
  kSetupFrom = 63,
  // The file's version from which the game's clock and random streams follow the header (before
  // it a loaded game's clock starts again at 0 and its draws go on wherever the streams stand).
  kRunningStateFrom = 94,
};

// The blocks of the game's managers whose owners may not be built yet, in no particular order.
enum SavedBlock : int32_t {
  kStatisticsBlock,
  kDemonstoneBlock,
  kMoraleBlock,
  kMissileBlock,
  kEventBlock,
  kResourceBarBlock,
  kSavedBlockCount
};
// The file version from which each block holds its owner's own state; 0 while its owner is not
// built and the block holds its empty form.
constexpr int32_t kFilledFrom[kSavedBlockCount] = {
    92,  // statistics
    92,  // demonstones: its empty form is the form of no stones and no essence
    92,  // morale and commanders: its empty form is the form of no commanders
    93,  // missiles in flight
    92,  // events and triggers: its empty form is the form of no events
    92,  // resource bar: its empty form is the form of both timers off and no quick spells
};
constexpr bool Filled(SavedBlock block) { return kFilledFrom[block] != 0; }

// The block's form with nothing in it: no stones, commanders, missiles or events, zeroed
// statistics, a resource bar with both timers off and no quick spells. Its fields hold the
// only values a reader takes.
struct EmptyBlock {
  SavedBlock block = kStatisticsBlock;

  template <class F>
  void Fields(F& f, const StoredContext& at);
};
std::vector<uint8_t> EmptyForm(SavedBlock block);
// The owner's state when it fills the block, else the empty form. `at` is the file's own
// version. Both give the stored status.
int16_t WriteBlock(SavedBlock block, cFile& stream, const StoredContext& at);
// The block as a file of that version holds it: the owner reads its state when the file has
// it; otherwise the empty form is read (anything else is refused) or, in a file from before
// the empty forms, nothing, and the owner keeps the defaults of the load's reset.
int16_t ReadBlock(SavedBlock block, cFile& stream, const StoredContext& at);

// The header every save opens with: the file's version, the scenario's name and the date.
struct Header {
  int32_t version = kVersion;
  char scenarioName[kNameSize] = {};
  char date[kDateSize] = {};

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("version", version);
    f("scenarioName", scenarioName);
    f("date", date);
  }
};

// What the game has run on since it started: its clock (game milliseconds) and where its random
// streams stand. A game loaded with them times and draws as the saved game would have gone on.
struct RunningState {
  int32_t gameTime = 0;
  GameRandomState random;

  template <class F>
  void Fields(F& f, const StoredContext& at) {
    f("gameTime", gameTime);
    f.Check(gameTime >= 0);
    f.Record("random", random, at);
  }
};

// The values a campaign's scripts keep across a save, in the order they gave them.
struct ScriptValueBlock {
  std::vector<uint32_t> values;

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f.template List<int32_t>("values", values, kMaxScriptValues, [&](uint32_t& v) { f("value", v); });
  }
};

// The mark that ends every complete save: the count of the bytes before it, then a tag. A file
// cut short or grown after it was written no longer ends in its mark.
struct EndMark {
  int32_t bodySize = 0;
  uint8_t tag[4] = {'Q', 'E', 'N', 'D'};

  // Whether this mark, read from the end of a file of `fileSize` bytes, is the one written there.
  bool Ends(int32_t fileSize) const {
    const EndMark written;
    return std::memcmp(tag, written.tag, sizeof tag) == 0 && bodySize == fileSize - kEndMarkSize;
  }

  template <class F>
  void Fields(F& f, const StoredContext&) {
    f("bodySize", bodySize);
    f("tag", tag);
  }
};

// The date text of a save: with day and month names in English (language 0), in figures for
// every other language; at most kDateMax characters, always terminated.
void FormatDate(const std::tm& when, int16_t language, char (&out)[kDateSize]);

// The name a save has while it is written.
std::string TempPath(const char* path);

// Where a block of a save begins: its name as a load names it when it is damaged, and its
// offset from the start of the file.
struct BlockStart {
  const char* name;
  int32_t offset;
};

// Writes the running game into the file itself (no temporary file) as a campaign game or not:
// 0, -1 when the file cannot be created, another status when a block could not be written.
// With blocks, the start of every block written, in file order (saves are compared block by
// block with it).
int16_t WriteFile(const char* path, bool campaignGame, std::vector<BlockStart>* blocks = nullptr);
// Puts the complete file in place of path in one step, through the path layer; false (path
// unchanged) when that cannot be done.
bool ReplaceFile(const char* tempPath, const char* path);
// WriteFile into the temporary name, then ReplaceFile; the temporary file is removed when the
// write fails.
int16_t Save(const char* path, bool campaignGame, std::vector<BlockStart>* blocks = nullptr);

// The file read whole and checked before anything of the game changes: -1 when it cannot be
// opened; a file cut short, without its end mark or with a header this program cannot read is
// refused with the error logged (file, field, offset). The bytes before the end mark go into
// rows.
int16_t ReadChecked(const char* path, std::vector<uint8_t>* rows);
}  // namespace savedgame
