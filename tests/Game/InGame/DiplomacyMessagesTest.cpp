// The diplomacy messages from their senders to their handlers: the spy search and its result,
// outcomes and alliance questions between a host and a client over 127.0.0.1, forged messages
// about another player's side, the scripted notices, broken alliances, traders and a player who
// leaves a running game. The machines share one world; each acts with its own local side.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DiplomacyFixture.h"
#include "Game/AI/SideManager.h"
#include "Framework/Core/cWindow.h"
#include "Framework/Services/cDice.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/FrontEnd/FrontEndWidgets.h"
#include "Game/FrontEnd/cMessageBoxMenu.h"
#include "Game/FrontEnd/cYesNoMenu.h"
#include "Game/Diplomacy/DiplomacyMessages.h"
#include "Game/InGame/SpySearch.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/NetMessageHandlers.h"

namespace QM_FILE_LOCAL {

std::string Notice(const char* widget) {
  if (!cDiplomacyActionNotify::HasInstance()) return "<none>";
  return frontend::WidgetText(cDiplomacyActionNotify::GetInstance(), widget);
}

// --- On one machine ----------------------------------------------------------------------------

class DiplomacyAloneTest : public DiplomacyFixture {
protected:
  void SetUp() override {
    DiplomacyFixture::SetUp();
    PlayAlone();
    cTextLibrary::GetInstance()->SetText("[SPY_FOUND]", "spy found");
    cTextLibrary::GetInstance()->SetText("[SPY_NOT_FOUND]", "nobody there");
  }
  // A seed whose first draw finds (true) or misses (false) at all.
  static uint32_t SeedThatLooks(bool looks) {
    // Tries seeds from 1 upward until the first draw falls on the wanted side: a remainder of 41
    // to 99 looks, 0 to 40 does not. The trial uses up that draw, so the caller has to seed the
    // dice again with the result.
    cDice* dice = cDice::GetInstance();
    for (uint32_t seed = 1;; ++seed) {
      dice->Seed(seed);
      if ((dice->Random32() % 100 > 40) == looks) return seed;
    }
  }
};

TEST_F(DiplomacyAloneTest, ASpySearchChargesTheSearcherAndTheHostSendsWhatItFound) {
  cBuildingInstance* site = Site(kTown, 2);
  // Above the limit on purpose: of these 15 the search must leave 10.
  site->m_spiesInside[2] = 15;
  Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
  cDice::GetInstance()->Seed(SeedThatLooks(true));
  SearchAgents(0, site->m_id);
  EXPECT_EQ(Side(0)->m_resources.m_amount[cResourceAmounts::GOLD], 90);
  EXPECT_GT(site->m_actionCooldown, 0);
  EXPECT_EQ(site->m_spiesInside[2], 10) << "at most ten stay";
  EXPECT_EQ(Notice("str_message"), "spy found");

  // The first box has to go, or its text could be mistaken for the second search's result.
  cDiplomacyActionNotify::DestroyInstance();
  cDice::GetInstance()->Seed(SeedThatLooks(false));
  // The cooldown left by the first search does not hold this one back: it still has to bring a
  // notice.
  SearchAgents(0, site->m_id);
  EXPECT_EQ(site->m_spiesInside[2], 10);
  EXPECT_EQ(Notice("str_message"), "nobody there");
}

TEST_F(DiplomacyAloneTest, ASearchThatCannotBePaidStopsBeforeAnyDraw) {
  cBuildingInstance* site = Site(kTown, 2);
  site->m_spiesInside[2] = 3;
  site->m_succubiInside[3] = 3;
  // This side pays for the search in blood, where side 0 pays in gold.
  Side(1)->m_race = cSide::kDemon;
  struct Case {
    int16_t side;
    int resource;  // the one paid with, set below the cost; the other is plenty
    int other;
  };
  const Case cases[] = {{0, cResourceAmounts::GOLD, cResourceAmounts::BLOOD},
                        {1, cResourceAmounts::BLOOD, cResourceAmounts::GOLD}};
  for (const Case& c : cases) {
    // The cost is 10, so 9 is just too little, and 500 of the other resource must not make up for
    // it.
    Side(c.side)->m_resources.m_amount[c.resource] = 9;
    Side(c.side)->m_resources.m_amount[c.other] = 500;
    // Records the first draw of seed 77, then seeds again. If the search drew even once, the draw
    // after it would be the second of the sequence and differ from the recorded one.
    cDice::GetInstance()->Seed(77);
    const uint32_t first = cDice::GetInstance()->Random32();
    cDice::GetInstance()->Seed(77);
    SearchAgents(c.side, site->m_id);
    EXPECT_EQ(cDice::GetInstance()->Random32(), first) << "side " << c.side;
    EXPECT_EQ(Side(c.side)->m_resources.m_amount[c.resource], 9);
    EXPECT_EQ(site->m_actionCooldown, 0);
    EXPECT_EQ(site->m_spiesInside[2], 3);
  }
  // An unknown site costs nothing.
  Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
  SearchAgents(0, 99999);
  EXPECT_EQ(Side(0)->m_resources.m_amount[cResourceAmounts::GOLD], 100);
}

TEST_F(DiplomacyAloneTest, ANoticeReachesItsTargetAndOthersOnlyWhenAsked) {
  cTextLibrary::GetInstance()->SetText("[N_HEAD]", "News");
  cTextLibrary::GetInstance()->SetText("[N_BODY]", "side %s paid %s at <%s>");
  struct Case {
    int16_t local;
    uint8_t toOthers;
    bool shown;
  };
  // Side 1 acts against side 2.
  const Case cases[] = {{2, 0, true}, {3, 0, false}, {1, 0, false}, {3, 1, true}, {1, 1, false}, {2, 1, true}};
  // The target, side 2, sees the notice whatever the flag says. Side 3 sees it only with the flag
  // set, and side 1, which acts, sees it in neither case.
  for (const Case& c : cases) {
    cDiplomacyActionNotify::DestroyInstance();
    cGameMode::SetLocalSide(c.local);
    cDiplomacyNoticeMessage notice;
    notice.side = 1;
    notice.target = 2;
    notice.value = 75;
    notice.toOthers = c.toOthers;
    std::snprintf(notice.heading, sizeof notice.heading, "[N_HEAD]");
    std::snprintf(notice.body, sizeof notice.body, "[N_BODY]");
    // The three words fill the body's places in order. MYSIDE is side 1 counted from one, so "2";
    // VALUE is 75; SOMETHING is no keyword and leaves its place empty, which gives "side 2 paid 75
    // at <>".
    std::snprintf(notice.text1, sizeof notice.text1, "MYSIDE");
    std::snprintf(notice.text2, sizeof notice.text2, "VALUE");
    std::snprintf(notice.text3, sizeof notice.text3, "SOMETHING");
    HandleNetMessage(365, 0, notice);
    EXPECT_EQ(Notice("str_message"), c.shown ? "side 2 paid 75 at <>" : "<none>") << "local side " << c.local;
    if (c.shown) EXPECT_EQ(Notice("str_heading"), "News");
  }
}

// The popup of an action script, on the acting side's machine: its keywords fill the format's
// places in turn, a word that is no keyword takes none, and agents lost add their kind's line.
TEST_F(DiplomacyAloneTest, AnActionsPopupShowsOnTheActingSideWithItsKeywordsAndCasualties) {
  cTextLibrary* texts = cTextLibrary::GetInstance();
  texts->SetText("[P_HEAD]", "Mission");
  texts->SetText("[P_BODY]", "%s|%s|%s");
  texts->SetText("[AMB_CASUALTIES]", "ambassadors lost");
  texts->SetText("[SPY_CASUALTIES]", "spies lost");
  texts->SetText("[SUC_CASUALTIES]", "succubi lost");
  // One flag each, because the action's kind picks the casualty line: ambassadors, spies or
  // succubi. Plain has a flag of none of these kinds and must add no line, just like an action
  // that was never registered.
  ASSERT_TRUE(Register("Talk", "Flag_Diplomacy = 1"));
  ASSERT_TRUE(Register("Sneak", "Flag_Espionage = 1"));
  ASSERT_TRUE(Register("Charm", "Flag_EspionageDemon = 1"));
  ASSERT_TRUE(Register("Plain", "Flag_City = 1"));
  const cBuildingInstance* site = Site(kTown, 2);
  struct Case {
    int16_t local;
    const char* action;
    int casualties;
    const char* keywords;
    const char* message;  // "<none>": no box
    const char* third;
  };
  // Side 1 acts on side 2's town, with the value 75; the second object is gone.
  const Case cases[] = {
      {1, "Talk", 0, "'VALUE', 'MYSIDE'", "75|2|", ""},
      {1, "Talk", 0, "'NOPE', 'TARGETSIDE', 'STRUCTURE'", "3||", ""},
      {1, "Talk", 0, "'myside', 'VALUE'", "75||", ""},  // case counts
      {1, "Talk", 0, "", "||", ""},
      {1, "Talk", 2, "'VALUE'", "75||", "ambassadors lost"},
      {1, "Sneak", 1, "'VALUE'", "75||", "spies lost"},
      {1, "Charm", 1, "'VALUE'", "75||", "succubi lost"},
      {1, "Plain", 1, "'VALUE'", "75||", ""},
      {1, "Unknown", 1, "'VALUE'", "75||", ""},
      {1, "Sneak", -1, "'VALUE'", "75||", ""},
      {2, "Talk", 1, "'VALUE'", "<none>", ""},  // the target's machine
      {0, "Talk", 1, "'VALUE'", "<none>", ""},
  };
  // In the second case NOPE takes no place, TARGETSIDE fills the first with side 2 counted from
  // one, and STRUCTURE yields no text, hence "3||". A casualty count of -1 adds no line, as 0
  // does.
  for (const Case& c : cases) {
    cDiplomacyActionNotify::DestroyInstance();
    cGameMode::SetLocalSide(c.local);
    // The keywords carry their own Lua quotes and follow as extra arguments; without any, the
    // comma has to go as well or the chunk would not parse.
    const std::string keywords = *c.keywords ? std::string(", ") + c.keywords : "";
    ASSERT_TRUE(Run("HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP(" + std::to_string(site->m_id) +
                    ", 99998, 1, 2, 75, '[P_HEAD]', '[P_BODY]', '" + c.action + "', " + std::to_string(c.casualties) +
                    keywords + ")"));
    SCOPED_TRACE(std::string(c.action) + " " + c.keywords + " on side " + std::to_string(c.local));
    EXPECT_EQ(Notice("str_message"), c.message);
    if (std::string(c.message) == "<none>") continue;
    EXPECT_EQ(Notice("str_heading"), "Mission");
    EXPECT_EQ(Notice("str_message2"), c.third);
    EXPECT_EQ(cDiplomacyActionNotify::GetInstance()->GetSite(), site->m_id);
    EXPECT_EQ(cDiplomacyActionNotify::GetInstance()->FindWidget("butt_site")->m_State, 3)
        << "no go-to-site button outside a multiplayer game";
  }
  // Arguments of the old form, or missing, show nothing.
  cDiplomacyActionNotify::DestroyInstance();
  cGameMode::SetLocalSide(1);
  // The heading stands where the current form expects the site's id.
  ASSERT_TRUE(Run("HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP('[P_HEAD]', '[P_BODY]', '', 1, 0)"));
  // The order is right, but the casualty count after the action's name is missing.
  ASSERT_TRUE(Run("HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP(-1, -1, 1, 2, 75, '[P_HEAD]', '[P_BODY]', 'Talk')"));
  EXPECT_EQ(Notice("str_message"), "<none>");
}

TEST_F(DiplomacyAloneTest, ABrokenAllianceIsBrokenOnBothSidesAndEachNoticeNamesTheOther) {
  Side(1)->m_controller = Side(2)->m_controller = cSide::kHuman;
  // Each text names the other side, counted from one: side 1 reads about side 2 as 3, and side 2
  // reads about side 1 as 2.
  cTextLibrary::GetInstance()->SetText("ALLIANCE_BROKEN_INCITE_DETAIL", "you left %d");
  cTextLibrary::GetInstance()->SetText("ALLIANCE_BROKEN_TARGET_DETAIL", "%d left you");
  const struct {
    int16_t local;
    const char* text;
  } cases[] = {{1, "you left 3"}, {2, "2 left you"}, {0, "<none>"}};
  for (const auto& c : cases) {
    cDiplomacyActionNotify::DestroyInstance();
    // The previous round broke the alliance, so both halves are made again; SetAlliance is called
    // once for each side.
    ASSERT_TRUE(Side(1)->SetAlliance(2) && Side(2)->SetAlliance(1));
    cGameMode::SetLocalSide(c.local);
    cAllianceBrokenMessage broken;
    broken.side = 1;
    broken.other = 2;
    ASSERT_TRUE(SendDiplomacyMessage(367, broken));
    // Checked for each local side, also for side 0, which gets no notice: the alliance ends on a
    // machine that has no part in it.
    EXPECT_FALSE(Side(1)->IsAlliedWith(2));
    EXPECT_FALSE(Side(2)->IsAlliedWith(1));
    EXPECT_EQ(Notice("str_message"), c.text) << "local side " << c.local;
  }
}

TEST_F(DiplomacyAloneTest, ATraderChargesItsSideOnceAndANeutralSiteKeepsThePayment) {
  cBuildingInstance* neutral = Site(kVillage, 8);
  cBuildingInstance* owned = Site(kTown, 2);
  cArmyInstance* trader = Table()->CreateArmy(1, 1);
  ASSERT_TRUE(neutral && owned && trader);
  // The trader is another machine's: this one applies the message.
  Side(1)->m_controller = cSide::kHuman;
  Side(1)->m_playerId = 4242;
  struct Case {
    cBuildingInstance* site;
    float paid, stockAfter;
  };
  const Case cases[] = {{neutral, 30.5f, 30.5f}, {owned, 30.5f, 0.0f}};
  for (const Case& c : cases) {
    // Both stores are reset for each case. Taking 30.5 from 100 leaves 69.5, yet the side is
    // expected to hold 69, without the half, while the neutral site's stock keeps the full 30.5.
    // The owned town's stock stays at 0.
    Side(1)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
    c.site->m_stock.m_amount[cResourceAmounts::GOLD] = 0;
    cAddTraderMessage message;
    message.building = c.site->m_id;
    message.side = 1;
    message.trader = trader->m_id;
    message.count = 2;
    message.resource = cResourceAmounts::GOLD;
    message.amount = c.paid;
    HandleNetMessage(369, session_->Id(), message);
    EXPECT_EQ(Side(1)->m_resources.m_amount[cResourceAmounts::GOLD], 69.0f);
    EXPECT_EQ(c.site->m_stock.m_amount[cResourceAmounts::GOLD], c.stockAfter);
    EXPECT_EQ(c.site->m_ambassadorsInside[1], 2);
  }
  // Out of range: nothing changes.
  const struct {
    int32_t count, resource;
    float amount;
  } bad[] = {{11, 1, 1.0f},         {-1, 1, 1.0f},    {1, 6, 1.0f},  {1, -1, 1.0f},
             {1, 1, std::nanf("")}, {1, 1, -2.6e38f}, {1, 1, 2.0e5f}};
  // The rows break one limit each: the count with 11 and -1, the resource with 6 and -1, the
  // amount with NaN, a huge negative number and 200000. NaN fails every ordered comparison, so a
  // check for "too small or too large" alone would let it pass. The expected 69 gold and 2
  // ambassadors are what the accepted payment to the owned town left behind.
  for (const auto& b : bad) {
    cAddTraderMessage message;
    message.building = owned->m_id;
    message.side = 1;
    message.trader = trader->m_id;
    message.count = b.count;
    message.resource = b.resource;
    message.amount = b.amount;
    HandleNetMessage(369, session_->Id(), message);
    EXPECT_EQ(Side(1)->m_resources.m_amount[cResourceAmounts::GOLD], 69.0f);
    EXPECT_EQ(owned->m_ambassadorsInside[1], 2);
  }
}

// --- Three players over 127.0.0.1: H hosts and plays side 0, A side 1, B side 2 -------------------

class DiplomacyNetTest : public DiplomacyFixture {
protected:
  void SetUp() override {
    DiplomacyFixture::SetUp();
    // A fatal assertion ends only the function it stands in; the wrapper makes a failed join stop
    // this set-up too.
    ASSERT_NO_FATAL_FAILURE(HostAndJoinTwo(h_, a_, b_));
    PlayNetworkGame();
    cGameMode::SetSessionRunning(true);
    const NetMachine* players[3] = {&h_, &a_, &b_};
    // Ties each side to the session id of its player. The test of messages about another player's
    // side rests on this link, since there a sender may speak only for the side he plays.
    for (int16_t side = 0; side < 3; ++side) {
      Side(side)->m_controller = cSide::kHuman;
      Side(side)->m_playerId = static_cast<int32_t>(const_cast<NetMachine*>(players[side])->Id());
    }
    ASSERT_TRUE(DefineCalls());
  }
  void TearDown() override {
    bob_.reset();
    ann_.reset();
    host_.reset();
    // The players' leaving handed their sides to computer players: none outlives the test.
    SideManager::DestroyInstance();
    cYesNoMenu::DestroyInstance();
    cMessageBoxMenu::DestroyInstance();
    // The mode is static and outlives the fixture, so the next test would otherwise start inside a
    // network game.
    cGameMode::SetRole(cGameMode::ROLE_SINGLE);
    cGameMode::SetSessionRunning(false);
    cGameMode::SetLocalSide(0);
    DiplomacyFixture::TearDown();
  }
  // Acts as the machine, whose player plays the side.
  static void As(NetMachine& m, int16_t side) {
    // The two belong together: Use picks the machine that sends and receives, and the local side
    // decides whom the game code takes for its own player.
    m.Use();
    cGameMode::SetLocalSide(side);
  }
  void Await(NetMachine& m, int16_t id, int count = 1) {
    // The count is a total and not the number of new arrivals, so waiting for a second message of
    // the same id takes 2. All machines are updated while waiting, because a message needs both
    // its ends to run. Callers wrap this in ASSERT_NO_FATAL_FAILURE to stop when it times out.
    ASSERT_TRUE(PumpUntil([&] { return m.Received(id) >= count; }, [&] { UpdateAll(all_); })) << id;
  }
  // Hands the machine's messages of the id, in order, to the game's dispatcher as that machine.
  static void Deliver(NetMachine& m, int16_t side, int16_t id) {
    As(m, side);
    // Iterates over a copy, as dispatching may bring in further messages and grow the list.
    // Nothing is removed from the list: a second Deliver of the same id repeats the earlier
    // messages unless the test has erased them.
    for (const NetMachine::Got& got : std::vector<NetMachine::Got>(m.got))
      if (got.id == id) DispatchNetMessage(got.sender, got.bytes.data(), static_cast<uint16_t>(got.bytes.size()));
  }
  // The outcome (363) reaches the two machines other than `from`, which apply it.
  void DeliverOutcome(NetMachine& from) {
    // The index in all_ is also the side the machine plays. The sender is skipped because it has
    // applied the outcome already.
    for (int16_t side = 0; side < 3; ++side) {
      NetMachine& m = *all_[static_cast<size_t>(side)];
      if (&m == &from) continue;
      ASSERT_NO_FATAL_FAILURE(Await(m, 363));
      Deliver(m, side, 363);
    }
  }
  // The script decided that many times, and the outcome with those arguments was accepted once
  // on each machine.
  static void ExpectAcceptedOnEach(int decisions, const std::string& arguments) {
    // Reading the calls empties the record, so both counts are taken from one copy. The machines
    // write into the same script state, hence 3 accepted calls for one on each.
    const std::string calls = Calls();
    EXPECT_EQ(Count(calls, "Decide("), decisions) << calls;
    EXPECT_EQ(Count(calls, "Accept(" + arguments + ")"), 3) << calls;
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  // Ended before the level's objects: their last polls may still deliver.
  std::unique_ptr<NetMachine> host_ = std::make_unique<NetMachine>(), ann_ = std::make_unique<NetMachine>(),
                              bob_ = std::make_unique<NetMachine>();
  // Members are initialised in the order they are declared, so these references must stay below
  // the pointers and above all_. Once a pointer is reset, its reference and its entry in all_
  // dangle.
  NetMachine& h_ = *host_;
  NetMachine& a_ = *ann_;
  NetMachine& b_ = *bob_;
  std::vector<NetMachine*> all_{&h_, &a_, &b_};
};

TEST_F(DiplomacyNetTest, AScriptDecidedAttemptIsAcceptedOnceOnEachMachine) {
  // Without Flag_HumanDecision the script function Decide settles the attempt, and its answer is 1
  // from DefineCalls.
  ASSERT_TRUE(Register("Gift", std::string("Flag_Diplomacy = 1, ") + kCalls));
  const InstanceId site = Site(kVillage, 8)->m_id;
  As(a_, 1);
  // Runs on A alone. A decides, accepts at once and sends 363; the other two only apply it, which
  // makes one Decide and three Accept calls.
  ASSERT_TRUE(Run("HOST_DIPLOMATIC_RESPONSE('Gift', 5, " + std::to_string(site) + ", 1)"));
  ASSERT_NO_FATAL_FAILURE(DeliverOutcome(a_));
  ExpectAcceptedOnEach(1, "5," + std::to_string(site) + ",1");
}

TEST_F(DiplomacyNetTest, TheOwnersAnswerIsBroadcastByTheHost) {
  ASSERT_TRUE(Register("Ask", std::string("Flag_Diplomacy = 1, Flag_HumanDecision = 1, ") + kCalls));
  const InstanceId town = Site(kTown, 2)->m_id;
  // A's side asks for B's player's town; only B's machine asks its player.
  As(a_, 1);
  Registry()->PerformAction("Ask", 7, town, 1);
  // The question passes through the host's machine as well, which must not open a box for a side
  // that is not its own.
  ASSERT_NO_FATAL_FAILURE(Await(h_, 366));
  Deliver(h_, 0, 366);
  EXPECT_FALSE(cYesNoMenu::HasInstance() && cYesNoMenu::GetInstance()->m_Open) << "not the host's question";
  ASSERT_NO_FATAL_FAILURE(Await(b_, 366));
  Deliver(b_, 2, 366);
  ASSERT_TRUE(cYesNoMenu::HasInstance() && cYesNoMenu::GetInstance()->m_Open);
  // Here 1 is the click that agrees, since the outcome expected below is an accepted one.
  cYesNoMenu::GetInstance()->OnClick(1, 0, 0);
  EXPECT_EQ(Calls(), "") << "B's own machine decides nothing";
  // The host turns the answer into the outcome for everyone.
  ASSERT_NO_FATAL_FAILURE(Await(h_, 366, 2));
  // Deliver would dispatch each stored 366 again, so the list is cut first: everything before the
  // first 366 with a zero at byte 2 + 48 = 50 goes.
  h_.got.erase(h_.got.begin(), std::find_if(h_.got.begin(), h_.got.end(), [](const NetMachine::Got& g) {
                 return g.id == 366 && g.bytes[2 + 48] == 0;
               }));
  Deliver(h_, 0, 366);
  ASSERT_NO_FATAL_FAILURE(DeliverOutcome(h_));
  // No Decide call at all: the owner's answer took the place of the script's decision.
  ExpectAcceptedOnEach(0, "7," + std::to_string(town) + ",1");
}

TEST_F(DiplomacyNetTest, AMessageAboutAnotherPlayersSideIsDropped) {
  ASSERT_TRUE(Register("Gift", std::string("Flag_Diplomacy = 1, ") + kCalls));
  ASSERT_TRUE(Side(0)->SetAlliance(2) && Side(2)->SetAlliance(0));
  cBuildingInstance* town = Site(kTown, 3);
  // A search carried out in side 2's name would bring this down to 90.
  Side(2)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
  // A speaks for B's side 2 (and, as the last, for its own).
  cDiplomaticOutcomeMessage outcome;
  std::snprintf(outcome.action, sizeof outcome.action, "Gift");
  outcome.side = 2;
  outcome.site = town->m_id;
  outcome.accepted = 1;
  cAllianceBrokenMessage broken;
  broken.side = 2;
  broken.other = 0;
  cSearchAgentsMessage search;
  search.side = 2;
  search.site = town->m_id;
  cAllianceRequestMessage answer;
  std::snprintf(answer.action, sizeof answer.action, "Gift");
  // The acting side is A's own, but the answer belongs to the target, side 2, and only that side's
  // player may give it.
  answer.side = 1;
  answer.target = 2;
  answer.site = town->m_id;
  answer.accepted = 1;
  uint8_t bytes[64];
  const auto send = [&](int16_t id, uint16_t size) {
    // Sends the raw bytes instead of going through the game's own functions. Those could apply the
    // change on A first, and in the shared world that would look as if the host had accepted it.
    ASSERT_EQ(a_.Use()->Send(cMultiplayerManager::TARGET_HOST, id, bytes, size, nullptr, true, false, false), 0);
  };
  send(363, EncodeNet(outcome, bytes));
  send(367, EncodeNet(broken, bytes));
  send(361, EncodeNet(search, bytes));
  send(366, EncodeNet(answer, bytes));
  // The same outcome again, now for the side A really plays, to show that the host drops by sender
  // and side and not by message id.
  outcome.side = 1;
  send(363, EncodeNet(outcome, bytes));
  for (int16_t id : {367, 361, 366}) ASSERT_NO_FATAL_FAILURE(Await(h_, id));
  ASSERT_NO_FATAL_FAILURE(Await(h_, 363, 2));
  // Only the lines written while delivering are to be counted.
  h_.log.clear();
  for (int16_t id : {361, 363, 366, 367}) Deliver(h_, 0, id);
  EXPECT_EQ(Calls(), "Accept(0," + std::to_string(town->m_id) + ",1)") << "only A's own side's outcome";
  EXPECT_TRUE(Side(0)->IsAlliedWith(2));
  EXPECT_EQ(Side(2)->m_resources.m_amount[cResourceAmounts::GOLD], 100);
  EXPECT_EQ(town->m_actionCooldown, 0);
  int dropped = 0;
  for (const std::string& line : h_.log) dropped += Count(line, "dropped");
  // Of the five messages four are refused, one each of 361, 363, 366 and 367, and each leaves one
  // line in the log.
  EXPECT_EQ(dropped, 4);
}

TEST_F(DiplomacyNetTest, ANoticeWithTheFlagClearReachesOnlyItsTarget) {
  cTextLibrary::GetInstance()->SetText("[N_BODY]", "notice");
  for (int32_t toOthers : {0, 1}) {
    As(h_, 0);
    ASSERT_TRUE(Run("HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_FEEDBACK_POPUP(-1, -1, 1, 2, 0, '[N_HEAD]', '[N_BODY]', " +
                    std::to_string(toOthers) + ")"));
    const bool shownOnHost = cDiplomacyActionNotify::HasInstance() && cDiplomacyActionNotify::GetInstance()->m_Open;
    EXPECT_EQ(shownOnHost, toOthers == 1) << "the host is neither acting nor asked";
    cDiplomacyActionNotify::DestroyInstance();
    const struct {
      NetMachine* m;
      int16_t side;
      bool shown;
    } others[] = {{&a_, 1, false}, {&b_, 2, true}};
    for (const auto& o : others) {
      // Both rounds send 365 to both clients, so the running total is 1 in the first round and 2
      // in the second.
      ASSERT_NO_FATAL_FAILURE(Await(*o.m, 365, toOthers + 1));
      // In the second round the list still holds the first round's notice. Keeping only messages
      // whose byte 2 + 148 = 150 equals this round's flag prevents the old one from being shown
      // again.
      o.m->got.erase(
          std::remove_if(o.m->got.begin(), o.m->got.end(),
                         [&](const NetMachine::Got& g) { return g.id == 365 && g.bytes[2 + 148] != toOthers; }),
          o.m->got.end());
      Deliver(*o.m, o.side, 365);
      // A receives the message in both rounds and still shows nothing: the choice is made on
      // arrival, and the acting side is left out even with the flag set.
      EXPECT_EQ(Notice("str_message"), o.shown ? "notice" : "<none>")
          << "side " << o.side << ", to others " << toOthers;
      cDiplomacyActionNotify::DestroyInstance();
    }
  }
}

TEST_F(DiplomacyNetTest, AnActionsPopupInAMultiplayerGameOffersTheWayToItsSiteAndSendsNothing) {
  cTextLibrary::GetInstance()->SetText("[N_BODY]", "side %s");
  As(a_, 1);
  ASSERT_TRUE(
      Run("HOST_DIPLOMACY_ACTION_NOTIFY_MESSAGE_POPUP(-1, -1, 1, 2, 0, '[N_HEAD]', '[N_BODY]', 'x', 0, 'MYSIDE')"));
  // MYSIDE is the acting side 1 counted from one, not the target, whose number happens to be 2.
  EXPECT_EQ(Notice("str_message"), "side 2");
  // The same button has state 3 in the one-player test.
  EXPECT_EQ(cDiplomacyActionNotify::GetInstance()->FindWidget("butt_site")->m_State, 0);
  cDiplomacyActionNotify::DestroyInstance();
  UpdateAll(all_);
  for (NetMachine* m : {&h_, &a_, &b_}) EXPECT_EQ(m->Received(365), 0) << "each machine's script shows its own";
}

TEST_F(DiplomacyNetTest, OnlyTheHostRollsTheSpySearch) {
  cBuildingInstance* site = Site(kTown, 3);
  site->m_spiesInside[3] = 4;
  Side(1)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
  As(a_, 1);
  SearchAgents(1, site->m_id);
  EXPECT_EQ(Side(1)->m_resources.m_amount[cResourceAmounts::GOLD], 90) << "every machine charges";
  // Waits until what A has sent is through to the host. Without this, a 362 still under way would
  // also read as none received.
  ASSERT_TRUE(Flushed(a_, h_, all_));
  EXPECT_EQ(h_.Received(362), 0);

  // The host's search reaches every client, whatever it found.
  As(h_, 0);
  SearchAgents(1, site->m_id);
  ASSERT_NO_FATAL_FAILURE(Await(a_, 362));
  ASSERT_NO_FATAL_FAILURE(Await(b_, 362));
}

TEST_F(DiplomacyNetTest, APlayerWhoLeavesARunningGameLeavesHisSideToTheComputer) {
  cTextLibrary::GetInstance()->SetText("[SHASLEFTTHEGAME]", "%s has gone.");
  cTextLibrary::GetInstance()->SetText("[AITAKEOVER]", "The computer plays on.");
  As(h_, 0);
  // Only the host's machine is watched: the machines share the one world, and B's would hand the
  // same side over again.
  ann_.reset();
  // The host notices the departure while it is updated, and the count falls from three to two.
  // UpdateAll must not be used here, because all_ still holds the pointer to the machine just
  // destroyed.
  ASSERT_TRUE(PumpUntil([&] { return h_.Use()->GetTableCount() == 2; }, [&] { h_.Update(); }));
  As(h_, 0);
  EXPECT_EQ(Side(1)->m_controller, cSide::kComputer);
  // The player's id is cleared with the change of controller, so the side no longer belongs to a
  // session member.
  EXPECT_EQ(Side(1)->m_playerId, -1);
  EXPECT_EQ(Side(2)->m_controller, cSide::kHuman);
  ASSERT_TRUE(cMessageBoxMenu::HasInstance());
  // The box joins the two texts with a space, after the leaver's name has replaced the %s in the
  // first.
  EXPECT_STREQ(frontend::WidgetText(cMessageBoxMenu::GetInstance(), "str_message"),
               "Ann has gone. The computer plays on.");
}

}  // namespace QM_FILE_LOCAL
