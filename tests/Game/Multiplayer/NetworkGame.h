// The test's end of a network game between three programs on this computer: each player a
// process of its own (NetworkPlayer.cpp) running the whole game on the null device, worked
// through its window's message queue as a player works it. The driver (NetworkGameDriver.h)
// gives the players their orders, meets them in the host's lobby and holds them to the same game
// time; the fixture tells its failures as the test's, and compares the machines' states: every
// machine runs the same frames, then all stop while what each sent before arrives everywhere,
// and only then are their states compared.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Game/Multiplayer/NetworkGameDriver.h"
#include "Game/Objects/GameStateChecksum.h"

namespace netgame {

class NetworkGame : public ::testing::Test, protected NetworkGameDriver {
protected:
  // A failure of the driver's is the test's; the first ends the play.
  void Failed(const std::string& why) override { ADD_FAILURE() << why; }
  bool Stopped() const override { return HasFailure(); }
  void Check(bool holds, const std::string& what) override { EXPECT_TRUE(holds) << what; }
  using NetworkGameDriver::Run;

  // The players started and met in the host's lobby, each on its row, the game started.
  void Meet(Line line = kDirect, int32_t victory = 0) { ASSERT_TRUE(NetworkGameDriver::Meet(line, victory)); }

  // Every machine at the same game time with all that was sent before arrived everywhere: two
  // rounds of markers, as a request that reaches the host in the first may be answered in it.
  std::vector<uint32_t> Checksums(const std::vector<int>& who = {0, 1, 2}) {
    All({kDrain, 0, 0}, Running());
    All({kDrain, 0, 0}, Running());
    return All({kChecksum, 0, 0}, who);
  }

  // The state of every machine named (all by default: one whose game has ended no longer follows
  // the others) the same as the others'; where not, the objects that differ, named with what
  // each machine holds under the id.
  static bool AllSame(const std::vector<uint32_t>& values) {
    return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<uint32_t>()) == values.end();
  }
  void ExpectInStep(const std::string& when, const std::vector<int>& who = {0, 1, 2}) {
    if (AllSame(Checksums(who))) return;
    // A word that came in the drain was taken outside any frame; what it sets going by the
    // machine's clock (a late death's body that leaves the table) plays out in the next pass, as
    // in any frame in which a word arrives. The machines are judged after one more frame each.
    All({kRun, 1, 0}, who);
    if (AllSame(Checksums(who))) return;
    const std::vector<uint32_t> highest = All({kHighestId, 0, 0}, who);
    std::string differing;
    std::set<int32_t> holders;
    int shown = 0;
    for (int32_t id = 0; id <= int32_t(*std::max_element(highest.begin(), highest.end())) && shown < 8; ++id) {
      const std::vector<uint32_t> object = All({kObjectSum, id, 0}, who);
      if (AllSame(object)) continue;
      ++shown;
      differing += "\n  object " + std::to_string(id) + ":";
      for (uint32_t is : All({kObjectIs, id, 0}, who))
        differing +=
            is == kNoObject ? " none" : " type " + std::to_string(is >> 8) + " side " + std::to_string(is & 0xFF) + ";";
      differing += DifferingFields(id, who);
      differing += Walks(id, who, &holders);
    }
    // The armies that stood where the host's word put an army that differs, on a machine that
    // could not follow it.
    int holdersShown = 0;
    for (const int32_t holder : holders)
      if (holder >= 0 && ++holdersShown <= 4)
        differing +=
            "\n  object " + std::to_string(holder) + ", which held a cell of one:" + Walks(holder, who, nullptr);
    std::string columns;
    for (int i : who)
      columns += std::string(columns.empty() ? "" : ", ") + (i == 0 ? "host" : "client " + std::to_string(i));
    // The game time each machine compared at: a machine behind the others by less than a frame
    // would hold the host's last words back until its next frame.
    std::string clocks;
    for (uint32_t clock : All({kClock, 0, 0}, who)) clocks += (clocks.empty() ? "" : ", ") + std::to_string(clock);
    ADD_FAILURE() << when << ": the machines' states differ (in the order " << columns << "; at game ms " << clocks
                  << ")" << differing;
  }

  // The fields of an object's shared record in which the machines differ, each with what every
  // machine holds there: the game's own desync report over each machine's record.
  std::string DifferingFields(int32_t id, const std::vector<int>& who) {
    const std::vector<uint32_t> counts = All({kDumpLine, id, 0}, who);
    std::vector<std::string> machines, dumps;
    for (size_t m = 0; m < who.size() && !HasFatalFailure(); ++m) {
      machines.push_back(who[m] == 0 ? "host" : "client " + std::to_string(who[m]));
      std::string dump;
      for (int32_t line = 0; line < int32_t(counts[m]) && !HasFatalFailure(); ++line)
        dump += TextOf(who[m], {kDumpLine, id, line}) + "\n";
      dumps.push_back(dump);
    }
    const std::string report = DesyncReport(id, machines, dumps);
    return report.empty() ? "\n    (no printed field differs: a kind's own fields do)" : "\n" + report;
  }

  // An army's walk as each machine noted it, from shortly before the moment their accounts parted
  // for good (had it on different cells, or dead on one, and never again alike), with the lines
  // of each machine's network log that name it. The armies that a log names as holding
  // a cell where the host's word put this one join `holders`.
  std::string Walks(int32_t id, const std::vector<int>& who, std::set<int32_t>* holders) {
    const std::vector<uint32_t> counts = All({kTraceLine, id, 0}, who);
    std::vector<std::vector<std::pair<int64_t, std::string>>> walks(who.size()), logs(who.size());
    for (size_t m = 0; m < who.size() && !HasFatalFailure(); ++m)
      for (int32_t line = 0; line < int32_t(counts[m]) && !HasFatalFailure(); ++line) {
        const std::string text = TextOf(who[m], {kTraceLine, id, line});
        const bool logged = text.rfind("log at ", 0) == 0;
        const size_t colon = text.find(": ");
        if (colon == std::string::npos) continue;
        const int64_t at = std::atoll(text.c_str() + (logged ? 7 : 3));
        (logged ? logs : walks)[m].emplace_back(at, text.substr(colon + 2));
        const size_t holds = text.find(" holds a cell there");
        const size_t unit = logged && holders ? text.rfind("unit ", holds) : std::string::npos;
        if (holds != std::string::npos && unit != std::string::npos)
          holders->insert(std::atoi(text.c_str() + unit + 5));
      }
    // The machines' accounts compared at every moment one of them noted a change, from the
    // latest of their first notes on (the earlier ones are no longer kept everywhere).
    int64_t from = INT64_MIN;
    std::vector<int64_t> moments;
    for (const auto& walk : walks) {
      if (walk.empty()) return "\n    (no machine noted a walk of it)";
      from = std::max(from, walk.front().first);
      for (const auto& note : walk) moments.push_back(note.first);
    }
    std::sort(moments.begin(), moments.end());
    const auto stateAt = [](const std::vector<std::pair<int64_t, std::string>>& walk, int64_t at) {
      std::string state;
      for (const auto& note : walk)
        if (note.first <= at) state = note.second;
      return state;
    };
    // Only where it stands and whether it lives are every machine's alike: the rest of a note (its
    // action, its path, its orders) is the host's to decide and the controller's to give.
    const auto shared = [](const std::string& state) {
      return state.substr(0, state.find(')') + 1) + (state.find(", dead") != std::string::npos ? " dead" : "");
    };
    // A client follows the host's steps as they reach it, a little behind, so the machines' cells
    // part and meet again all along the walk: the parting that lasts is the first difference
    // after the last moment at which all agreed.
    int64_t parted = -1;
    for (const int64_t at : moments) {
      if (at < from) continue;
      std::vector<std::string> states;
      for (const auto& walk : walks) states.push_back(shared(stateAt(walk, at)));
      const bool agree =
          std::adjacent_find(states.begin(), states.end(), std::not_equal_to<std::string>()) == states.end();
      if (agree)
        parted = -1;
      else if (parted < 0)
        parted = at;
    }
    std::string text = parted < 0 ? "\n    its walk: the notes kept since game ms " + std::to_string(from) +
                                        " end alike: it parted since the last note, or in what is not noted"
                                  : "\n    its walk parted for good at game ms " + std::to_string(parted);
    // Around the parting, as each machine noted it: where it stood a few game seconds before and
    // what changed since, and what its network log says of it then, with the first words of the
    // host's that it could not follow.
    const int64_t around = parted < 0 ? moments.back() : parted;
    const int64_t since = around - 3000, until = around + 3000;
    constexpr int kMostLines = 24;
    for (size_t m = 0; m < who.size(); ++m) {
      text += "\n    " + std::string(who[m] == 0 ? "host" : "client " + std::to_string(who[m])) + ":";
      const std::string before = stateAt(walks[m], since);
      if (!before.empty()) text += "\n      at " + std::to_string(since) + ": " + before;
      int lines = 0;
      for (const auto& note : walks[m])
        if (note.first > since && ++lines <= kMostLines)
          text += "\n      at " + std::to_string(note.first) + ": " + note.second;
      if (lines > kMostLines) text += "\n      (" + std::to_string(lines - kMostLines) + " later changes)";
      int missed = 0, near = 0;
      for (const auto& line : logs[m]) {
        const bool outOfStep = line.second.find("OUTOFSYNC") != std::string::npos;
        if ((outOfStep && ++missed <= kMostLines) ||
            (!outOfStep && line.first >= since && line.first <= until && ++near <= kMostLines))
          text += "\n      log at " + std::to_string(line.first) + ": " + line.second;
      }
      if (missed > kMostLines) text += "\n      (" + std::to_string(missed - kMostLines) + " later words it missed)";
    }
    return text;
  }

  // A third of a game minute at the driver's step.
  static constexpr int32_t kFrames = 1000;
};

}  // namespace netgame
