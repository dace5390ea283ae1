// The one-player battle start the campaign screen, the scenario series and the tutorials share:
// a local session of this machine alone, the scenario's header and sides read, the rules and
// sides written into the running game, the scenario staged through the transfer, then the level.
// Every step that fails tells the player why, closes the session and leaves him on the screen
// he started from; nothing waits without end.
#pragma once

#include <cstdint>
#include <string>

class cEditorScenarioData;

namespace frontend {

// Who plays which side. Sides are taken in side order: the player's always, others while fewer
// computer sides than `opponents` are taken; a side marked closed (AI difficulty -2) is never
// taken when `skipClosed` is set.
struct BattleSides {
  int16_t playerSide = 0;
  int16_t opponents = 8;
  bool skipClosed = false;
  const char* playerName = "Campaign";
  int32_t aiLevel = 1;
};

// An episode's scenario file, used only when it is a plain name ("Name" or "Name.qsc": no
// separator, no ".."): its path in the campaign scenarios' folder and its name without ".qsc".
// False (and a log line) otherwise.
bool EpisodeScenarioPath(const std::string& file, std::string* path, std::string* stem);

// Initialises and hosts the local one-player session; false when either fails (box shown).
bool HostLocalBattle();
// Reads the scenario's header and sides into the editor scenario data; false when it cannot be
// read (box shown, session closed).
bool ReadBattleInfo(const std::string& path);
// Every rule the header stores into the running game's scenario data.
void CopyBattleRules(const cEditorScenarioData& info);
// The sides of the header into the running game's scenario data, as `sides` chooses; then the
// victory type is applied to the victory conditions, which give each side its objectives.
void WriteBattleSides(const cEditorScenarioData& info, const BattleSides& sides);
// Stages the scenario through the transfer (source kind: the transfer's), seeds the game's dice
// with its seed and loads the level; false when the transfer fails (box shown, session closed).
// A level that does not load reports itself.
bool LaunchBattle(const std::string& stem, int32_t kind);
// The failure box, the session closed.
void FailBattleStart(const char* why);

}  // namespace frontend
