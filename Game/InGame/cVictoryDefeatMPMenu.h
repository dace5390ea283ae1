// The result table of a network game with a ranked victory type (king of the hill, the boss
// kill, domination): a column per side in ranking order with its place, name, ranking value,
// army and building counters, resources, spells, clicks and play time. What only a side's own
// machine counts arrives in that side's end statistics (message 500).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

class cAssetFont;
struct cEndStatsMessage;

class cVictoryDefeatMPMenu : public cVorlMenu, public SingletonBase<cVictoryDefeatMPMenu> {
public:
  enum { kDoneId = 0, kNameSize = 32 };
  // The counters of the end statistics after the side, in the message's order.
  enum Counter {
    SPELLS,
    CLICKS,
    PLAY_MS,
    GOLD_GAINED,
    GOLD_SPENT,
    BLOOD_GAINED,
    BLOOD_SPENT,
    FOOD_GAINED,
    FOOD_SPENT,
    SOULS_GAINED,
    SOULS_SPENT,
    STONE_GAINED,
    STONE_SPENT,
    REP_GAINED,
    REP_SPENT,
    kCounters
  };

  struct Entry {
    int16_t side = -1;
    int32_t points = 0;
    int32_t bossValue = 0;
    char name[kNameSize] = {};
    bool computer = false;
    int32_t counters[kCounters] = {};
    bool received = false;
  };
  // One text of the table as it is drawn.
  struct Cell {
    int16_t x, y, width;
    uint32_t justify;
    std::string text;
  };

  // The end statistics of a side this machine plays; false when it plays none of them.
  static bool FillEndStats(int16_t side, cEndStatsMessage* out);
  // The play time as the table shows it: mm:ss, and h:mm:ss from one hour on.
  static std::string PlayTime(int32_t ms);

  ~cVictoryDefeatMPMenu() override;
  // While the level is loaded: the table of the sides, the local statistics sent, the entries
  // ranked and the screen's texts filled.
  void Setup(bool victory, int32_t victoryType);
  // A side's end statistics; the table is built first when it is not yet.
  void TakeEndStats(const cEndStatsMessage& message);
  void OpenScreen() { Open(-1, -1); }
  // The table's texts, labels and columns, as Draw shows them.
  void Layout(std::vector<Cell>& out) const;

  int16_t Close() override;
  int16_t Update(uint32_t time) override;
  int16_t Draw(uint32_t time) override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;

  bool m_built = false;
  bool m_victory = false;
  int32_t m_race = 0;
  int16_t m_finishCountdown = 0;
  int32_t m_victoryType = 0;
  std::vector<Entry> m_entries;

private:
  friend class Singleton<cVictoryDefeatMPMenu>;
  cVictoryDefeatMPMenu();
  void Build();
  void SendEndStats() const;
  void Finish();

  cAssetFont* m_font = nullptr;
  std::vector<Cell> m_cells;
};
