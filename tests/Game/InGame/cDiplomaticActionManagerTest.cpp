// The diplomatic action registry with the real interpreter: what a script's table becomes, the
// level's scripts loaded from a folder, the actions offered at a site, availability, forced and
// scripted outcomes as every machine applies them, and the cooldown an attempt starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DiplomacyFixture.h"
#include "Framework/Text/cTextLibrary.h"

namespace QM_FILE_LOCAL {

// Each test registers actions from short pieces of Lua table text with Register and reads them
// back through Registry(), or runs host functions in the interpreter and looks at the globals they
// leave. Where the script's own functions matter, DefineCalls gives the names in kCalls a body
// that records its call, and Calls() returns the record as text such as "Decide(10,7,0)". It has
// to run before anything that calls those functions. Action classes are numbers throughout: 0 for
// ambassadors, 1 for spies, 2 for succubi. Owner 8 stands for a site that belongs to no side.
class DiplomaticActionsTest : public DiplomacyFixture {
protected:
  void SetUp() override {
    DiplomacyFixture::SetUp();
    PlayAlone();
  }
};

TEST_F(DiplomaticActionsTest, ATableBecomesTheRecordItsKeysDescribe) {
  cTextLibrary::GetInstance()->SetText("[T_NAME]", "Gift of Gold");
  // Numbers lose their fraction before use: a Cost of 12.9 is stored as 12. A flag is set when the
  // whole number left is not zero, so 0.5 becomes 0 and leaves Flag_City clear, while -3 still
  // sets Flag_Lair. Only Name holds a tag the text library knows, which shows both ways a text can
  // go.
  ASSERT_TRUE(Register("Gift", std::string("Name = '[T_NAME]', Description = 'plain words', Cost = 12.9, "
                                           "NumAmbassadorsRequired = 2, Flag_Diplomacy = 1, Flag_City = 0.5, "
                                           "Flag_Lair = -3, ") +
                                   kCalls));
  const cDiplomaticAction* gift = Registry()->FindAction("Gift");
  ASSERT_NE(gift, nullptr);
  EXPECT_STREQ(gift->Name.GetText(), "Gift of Gold");
  EXPECT_STREQ(gift->Description.GetText(), "plain words") << "a text that is no tag stays as it is";
  EXPECT_EQ(gift->Cost, 12);
  EXPECT_EQ(gift->NumAmbassadorsRequired, 2);
  EXPECT_EQ(gift->m_flags, uint32_t(Flag_Diplomacy | Flag_Lair)) << "0.5 truncates to 0";
  EXPECT_STREQ(gift->DecisionFunc.GetFunction().GetText(), "Decide");
  // The decision function is called for an answer and so declares one result; the accept function
  // is called only for its effect and declares none.
  EXPECT_EQ(gift->DecisionFunc.GetResultCount(), 1);
  EXPECT_EQ(gift->AcceptFunc.GetResultCount(), 0);
  EXPECT_EQ(gift->GetClass(), 0);
  // A new action starts available to every side; scripts switch it off afterwards.
  for (uint8_t available : gift->m_availability) EXPECT_EQ(available, 1);
}

TEST_F(DiplomaticActionsTest, CostFlagsChargeEachRaceItsOwnResources) {
  // One table text with the flags it must set and the two prices it must give, as GetCost(true)
  // returns them for a mortal and GetCost(false) for a demon.
  struct Case {
    const char* fields;
    uint32_t flags;
    cResourceAmounts mortal, demon;  // food, gold, reputation, blood, souls, stone
  };
  // Gold and food are charged to mortals only, blood, souls and stone to demons only, and
  // reputation to both. In the third case one record gives two prices: a mortal pays 3 food, a
  // demon 4 blood, 6 souls and 7 stone.
  const Case cases[] = {
      {"Flag_CostsGold = 25", Flag_CostsGold, {0, 25, 0, 0, 0, 0}, {}},
      {"Flag_CostsReputation = 5", Flag_CostsReputation, {0, 0, 5, 0, 0, 0}, {0, 0, 5, 0, 0, 0}},
      {"Flag_CostsFood = 3, Flag_CostsBlood = 4, Flag_CostsSouls = 6, Flag_CostsStone = 7",
       Flag_CostsFood | Flag_CostsBlood | Flag_CostsSouls | Flag_CostsStone,
       {3, 0, 0, 0, 0, 0},
       {0, 0, 0, 4, 6, 7}},
      // A string is not a number, and a number no 32-bit amount holds is as good as absent.
      {"Flag_CostsGold = '25'", 0, {}, {}},
      {"Flag_CostsGold = 1e12, Flag_CostsStone = 0/0", 0, {}, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Every case needs an id of its own, Cost0 to Cost4, because a repeated id would find the
    // action registered first.
    const std::string id = "Cost" + std::to_string(n++);
    ASSERT_TRUE(Register(id, c.fields));
    const cDiplomaticAction* action = Registry()->FindAction(id.c_str());
    ASSERT_NE(action, nullptr) << c.fields;
    // A refused amount must leave its flag clear as well, so that no action claims a cost it has
    // no number for.
    EXPECT_EQ(action->m_flags, c.flags) << c.fields;
    EXPECT_TRUE(action->GetCost(true) == c.mortal) << c.fields;
    EXPECT_TRUE(action->GetCost(false) == c.demon) << c.fields;
  }
}

TEST_F(DiplomaticActionsTest, AnIdThatWouldNotFitAMessageIsNotRegistered) {
  // 31 characters is the longest id accepted and 32 the first refused, so the two strings sit on
  // either side of the limit.
  const std::string fits(31, 'a'), tooLong(32, 'b');
  ASSERT_TRUE(Register(fits, "Flag_Diplomacy = 1"));
  // Register succeeds here although the action is refused: its result says that the script ran
  // without an error, not that a record was made. Callers have to ask FindAction. The call with a
  // string in place of a table is dropped just as quietly.
  ASSERT_TRUE(Register(tooLong, "Flag_Diplomacy = 1"));
  ASSERT_TRUE(Run("HOST_REGISTER_DIPLOMATIC_ACTION('not a table')"));
  EXPECT_EQ(Registry()->GetActionCount(), 1);
  EXPECT_NE(Registry()->FindAction(fits.c_str()), nullptr);
  EXPECT_EQ(Registry()->FindAction(tooLong.c_str()), nullptr);
}

TEST_F(DiplomaticActionsTest, LoadingRunsEveryScriptOfTheFolderAndStartsAfresh) {
  const std::string folder = "DiplomacyLoad";
  // The names of the files matter: a.lua has to be read before d.lua for the first Twin to be the
  // one that answers.
  WriteFile(folder + "/a.lua",
            "function RegisterDiplomaticAction() HOST_REGISTER_DIPLOMATIC_ACTION({Id = 'Twin', Name = 'first', "
            "Flag_Diplomacy = 1}) end");
  // This file defines no registering function. If the one from a.lua were still defined when b.lua
  // or the unparsable c.lua had its turn, Twin would be registered again and the count below would
  // be too high.
  WriteFile(folder + "/b.lua", "function Helper() end");
  WriteFile(folder + "/c.lua", "function RegisterDiplomaticAction( this does not parse");
  WriteFile(folder + "/d.lua",
            "function RegisterDiplomaticAction() HOST_REGISTER_DIPLOMATIC_ACTION({Id = 'Twin', Name = 'second', "
            "Flag_Espionage = 1}) HOST_REGISTER_DIPLOMATIC_ACTION({Id = 'Other', Flag_Diplomacy = 1}) end");
  WriteFile(folder + "/notes.txt",
            "function RegisterDiplomaticAction() HOST_REGISTER_DIPLOMATIC_ACTION({Id = 'X'}) end");
  ASSERT_TRUE(Register("Old", "Flag_Diplomacy = 1"));
  // The arguments are the requesting side, the action, the site's owner, the outcome (1 accepts, 0
  // refuses) and the number of uses. This override and the action Old exist only to show that a
  // load clears both.
  Registry()->AddOverride(0, "Old", 8, 1, 3);
  const uint32_t generation = Registry()->GetGeneration();

  Registry()->LoadActions(folder.c_str());
  // Three records: Twin from a.lua, then Twin and Other from d.lua. A second action with a known
  // id is kept in the list, though a search by id stops at the first. The script that fails to
  // parse does not end the load.
  EXPECT_EQ(Registry()->GetActionCount(), 3);
  EXPECT_EQ(Registry()->FindAction("Old"), nullptr);
  EXPECT_EQ(Registry()->FindAction("X"), nullptr) << "only Lua files";
  EXPECT_EQ(Registry()->FindOverride(0, "Old", 8), nullptr);
  // The number changes with a load, so a value noted earlier tells that the list has been replaced
  // since.
  EXPECT_NE(Registry()->GetGeneration(), generation);
  ASSERT_NE(Registry()->FindAction("Twin"), nullptr);
  EXPECT_STREQ(Registry()->FindAction("Twin")->Name.GetText(), "first") << "the first registered answers";
  // The last script's function must not stay behind, or a later load could run it for a file that
  // defines none.
  EXPECT_FALSE(ScriptingEngine::GetInstance()->IsFunctionDefined("RegisterDiplomaticAction"));
}

TEST_F(DiplomaticActionsTest, TheDemosScriptsRegisterAnActionForEachKindOfAgent) {
  // The scripts are read from the source tree. Without the environment variable the parent of the
  // working directory is taken as its root, so the test then depends on where it is started.
  const char* source = std::getenv("QM_SOURCE_DIR");
  Registry()->LoadActions((std::string(source ? source : "..") + "/data/Assets/Scripts/Diplomacy").c_str());
  const struct {
    const char* id;
    int actionClass;
  } expected[] = {{"AmbassadorGift", 0}, {"AmbassadorAlliance", 0}, {"SpySteal", 1}, {"SuccubusBewitch", 2}};
  EXPECT_EQ(Registry()->GetActionCount(), 4);
  for (const auto& e : expected) {
    const cDiplomaticAction* action = Registry()->FindAction(e.id);
    ASSERT_NE(action, nullptr) << e.id;
    EXPECT_EQ(action->GetClass(), e.actionClass) << e.id;
    EXPECT_FALSE(action->RequestFunc.IsEmpty()) << e.id;
  }
  // A gift large enough to be sure of: paid, accepted, rewarded.
  cBuildingInstance* village = Site(kVillage, 8);
  // Both amounts are set outright, so the results do not depend on what the side starts with: the
  // gift takes 25 of the 100 gold and adds 5 reputation.
  Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = 100;
  Side(0)->m_resources.m_amount[cResourceAmounts::REPUTATION] = 0;
  ASSERT_TRUE(RequestDiplomaticAction(0, village, 60, true, Registry()->FindAction("AmbassadorGift")));
  EXPECT_EQ(Side(0)->m_resources.m_amount[cResourceAmounts::GOLD], 75);
  EXPECT_EQ(Side(0)->m_resources.m_amount[cResourceAmounts::REPUTATION], 5);
  // Too poor to pay: no outcome at all.
  Side(0)->m_resources.m_amount[cResourceAmounts::GOLD] = 10;
  // The request still returns true with 10 gold against a price of 25. The result says that the
  // request was run, not that the gift was paid for or accepted; only the unchanged reputation
  // shows that.
  ASSERT_TRUE(RequestDiplomaticAction(0, village, 60, true, Registry()->FindAction("AmbassadorGift")));
  EXPECT_EQ(Side(0)->m_resources.m_amount[cResourceAmounts::REPUTATION], 5);
}

TEST_F(DiplomaticActionsTest, TheOfferedListFollowsClassCampOwnerAndSite) {
  // The owners in the table differ by these two settings: side 1 is a human player, side 3 is a
  // demon, and side 2 is left as a mortal computer side.
  Side(1)->m_controller = cSide::kHuman;
  Side(3)->m_race = cSide::kDemon;
  const std::string any = "Flag_City = 1, Flag_Village = 1, Flag_Lair = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1";
  // Flag_Camp keeps two lists apart. At a camp only actions with the flag are offered, and an
  // action with it is left out at other sites, even at a village where it also has Flag_Village.
  ASSERT_TRUE(Register(
      "Camp", "Flag_Diplomacy = 1, Flag_Camp = 1, Flag_Village = 1, Flag_TargetMortal = 1, Flag_TargetDemon = 1"));
  ASSERT_TRUE(Register("Any", "Flag_Diplomacy = 1, " + any));
  // With Flag_HumanDecision a neutral-only action is offered at a human player's site too. That is
  // why Neutral appears for owners 8 and 1 but not for the computer side 2 or the demon side 3.
  ASSERT_TRUE(Register("Neutral", "Flag_Diplomacy = 1, Flag_NeutralOnly = 1, Flag_HumanDecision = 1, " + any));
  ASSERT_TRUE(Register("Owned", "Flag_Diplomacy = 1, Flag_NonNeutralOnly = 1, " + any));
  // A site of the wrong kind or race does not remove an action, it only makes the entry illegal.
  // MortalCity is therefore listed with 0 at a village, at a lair and at the demon's town, and
  // with 1 at the mortal towns.
  ASSERT_TRUE(Register("MortalCity", "Flag_Diplomacy = 1, Flag_City = 1, Flag_TargetMortal = 1"));
  ASSERT_TRUE(Register("Attached", "Flag_Diplomacy = 1, Flag_HasAttachedSite = 1, " + any));
  // An action may serve more than one kind of agent: Spy appears in the list of class 0 and in
  // that of class 1. The next action has no agent flag and must appear in no list.
  ASSERT_TRUE(Register("Spy", "Flag_Espionage = 1, Flag_Diplomacy = 1, " + any));
  ASSERT_TRUE(Register("Nothing", any));

  struct Case {
    int actionClass;
    int16_t type, owner;
    const char* listed;  // Id and legal byte of each entry, in order
  };
  // Entries come in the order of registration. Class, camp and ownership decide whether an action
  // is listed at all; site kind, race and the attached site decide only the digit after the colon.
  const Case cases[] = {
      {0, kCamp, 8, "Camp:1 "},
      {0, kVillage, 8, "Any:1 Neutral:1 MortalCity:0 Attached:0 Spy:1 "},
      {0, kTown, 2, "Any:1 Owned:1 MortalCity:1 Attached:0 Spy:1 "},
      {0, kTown, 1, "Any:1 Neutral:1 Owned:1 MortalCity:1 Attached:0 Spy:1 "},
      {0, kTown, 3, "Any:1 Owned:1 MortalCity:0 Attached:0 Spy:1 "},
      {0, kLair, 2, "Any:1 Owned:1 MortalCity:0 Attached:0 Spy:1 "},
      {1, kTown, 2, "Spy:1 "},
      {2, kTown, 2, ""},
  };
  for (const Case& c : cases) {
    cBuildingInstance* site = Site(c.type, c.owner);
    ASSERT_NE(site, nullptr);
    // The list starts with a leftover entry that has no action. GetLegalActions must empty the
    // list first, or the loop below would read the id of a null action.
    std::vector<cLegalActionEntry> list = {{nullptr, 1}};
    const int count = Registry()->GetLegalActions(c.actionClass, 0, site, &list);
    std::string listed;
    for (const cLegalActionEntry& e : list)
      listed += std::string(e.action->Id.GetText()) + ":" + char('0' + e.legal) + " ";
    EXPECT_EQ(listed, c.listed) << "class " << c.actionClass << " at type " << c.type << " of side " << c.owner;
    // The count includes the illegal entries, so it does not tell how many actions the player can
    // really choose.
    EXPECT_EQ(count, static_cast<int>(list.size()));
  }

  std::vector<cLegalActionEntry> list;
  cDemonStoneInstance* stone = Table()->CreateDemonStone(2070, 8, 1);
  ASSERT_NE(stone, nullptr);
  EXPECT_EQ(Registry()->GetLegalActions(0, 0, stone, &list), 0) << "a demonstone is no site";
  EXPECT_EQ(Registry()->GetLegalActions(0, 0, nullptr, &list), 0);
}

TEST_F(DiplomaticActionsTest, AvailabilityIsSwitchedPerSideAndUnknownIdsAnswerZero) {
  ASSERT_TRUE(Register("Gift", "Flag_Diplomacy = 1"));
  ASSERT_TRUE(Register("Bribe", "Flag_Diplomacy = 1"));
  // Sides 9 and -1 do not exist; setting them must neither fail nor reach another side. In
  // particular -1 does not mean all sides, which bribe0 shows by staying 1. gift1 is read before
  // side 1 loses everything, so it is still 1.
  ASSERT_TRUE(
      Run("HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY(2, 'Gift', 0)\n"
          "HOST_SET_DIPLOMATIC_OPTION_AVAILABILITY(9, 'Gift', 0)\n"
          "gift2 = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(2, 'Gift')\n"
          "gift1 = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(1, 'Gift')\n"
          "unknown = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(1, 'Nobody')\n"
          "HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY(1, 0)\n"
          "HOST_SET_ALL_DIPLOMATIC_OPTION_AVAILABILITY(-1, 0)\n"
          "bribe1 = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(1, 'Bribe')\n"
          "bribe0 = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY(0, 'Bribe')\n"
          "wrong = HOST_GET_DIPLOMATIC_OPTION_AVAILABILITY({}, 'Bribe')"));
  script_globals::ExpectNumbers({{"gift2", 0}, {"gift1", 1}, {"unknown", 0}, {"bribe1", 0}, {"bribe0", 1}});
  // A table where a side number belongs gives nil and no script error, whereas an unknown id gives
  // the number 0.
  EXPECT_EQ(script_globals::Tag("wrong"), LUA_TNIL);
}

TEST_F(DiplomaticActionsTest, ForcedOutcomesCountDownAndThenTheScriptDecides) {
  ASSERT_TRUE(DefineCalls());
  ASSERT_TRUE(Register("Gift", std::string("Flag_Diplomacy = 1, ") + kCalls));
  const cBuildingInstance* site = Site(kVillage, 8);
  const std::string s = std::to_string(site->m_id);
  // The second override for the same side, action and owner replaces the first, so two uses are
  // left and not five or seven. Three responses then give two refusals, and the third goes to the
  // script, whose Decide answers yes and is followed by Accept.
  ASSERT_TRUE(
      Run("HOST_ADD_DIPLOMATIC_OVERRIDE(0, 'Gift', 8, 0, 5)\n"
          "HOST_ADD_DIPLOMATIC_OVERRIDE(0, 'Gift', 8, 0, 2)\n"
          "for i = 1, 3 do HOST_DIPLOMATIC_RESPONSE('Gift', 10, " +
          s + ", 0) end"));
  const std::string at = "(10," + s + ",0)";
  EXPECT_EQ(Calls(), "Refuse" + at + "Refuse" + at + "Decide" + at + "Accept" + at);
  ASSERT_NE(Registry()->FindOverride(0, "Gift", 8), nullptr) << "a spent override stays until removed";
  EXPECT_EQ(Registry()->FindOverride(0, "Gift", 8)->uses, 0);
  ASSERT_TRUE(Run("HOST_REMOVE_DIPLOMATIC_OVERRIDE(0, 'Gift', 8)"));
  EXPECT_EQ(Registry()->FindOverride(0, "Gift", 8), nullptr);
  // Sides and owners outside the game's are refused.
  Registry()->AddOverride(8, "Gift", 8, 1, 1);
  Registry()->AddOverride(0, "Gift", 9, 1, 1);
  // Requesting sides end at 7, while owners go up to 8 because a site may be neutral. The two
  // calls use the first value beyond each range.
  EXPECT_EQ(Registry()->FindOverride(8, "Gift", 8), nullptr);
  EXPECT_EQ(Registry()->FindOverride(0, "Gift", 9), nullptr);
}

TEST_F(DiplomaticActionsTest, WhoDecidesFollowsTheSitesOwnerAndTheRequestingSide) {
  Side(1)->m_controller = cSide::kHuman;
  ASSERT_TRUE(DefineCalls());
  ASSERT_TRUE(Register("Ask", std::string("Flag_Diplomacy = 1, Flag_HumanDecision = 1, ") + kCalls));
  ASSERT_TRUE(Register("Talk", std::string("Flag_Diplomacy = 1, ") + kCalls));
  ASSERT_TRUE(Register("Spy", std::string("Flag_Espionage = 1, ") + kCalls));
  // The two towns differ only in their owner: side 2 is played by the computer, side 1 by a
  // person.
  const InstanceId computers = Site(kTown, 2)->m_id, players = Site(kTown, 1)->m_id;
  // An owner's forced outcome counts for script-decided attempts only.
  Registry()->AddOverride(0, "Talk", 2, 0, 5);
  // Both overrides hold a refusal with five uses, yet the table expects Talk to go to Decide and
  // only Spy to be refused. Ask has no override, so its refusal at the computer's town comes from
  // the rule for computer owners alone.
  Registry()->AddOverride(0, "Spy", 2, 0, 5);
  struct Case {
    const char* id;
    InstanceId site;
    int32_t side;
    const char* calls;  // the names called, in order
  };
  // Every case is one attempt. In the last three the side, the site or the action does not exist,
  // and no script function may be called.
  const Case cases[] = {
      {"Ask", computers, 0, "Refuse"},  // a computer owner is never asked
      {"Ask", players, 0, ""},          // the owner's player is asked (366)
      {"Talk", computers, 0, "DecideAccept"},
      {"Spy", computers, 0, "Refuse"},
      {"Ask", computers, 2, "DecideAccept"},  // a computer side's attempt is the script's
      {"Talk", computers, 9, ""},
      {"Talk", 99999, 0, ""},
      {"Nobody", computers, 0, ""},
  };
  for (const Case& c : cases) {
    Registry()->PerformAction(c.id, 4, c.site, c.side);
    std::string names = Calls();
    // Cuts the arguments out and leaves the names: "Decide(4,7,0)Accept(4,7,0)" becomes
    // "DecideAccept". This keeps the table free of site ids, which are known only once the sites
    // are made.
    for (size_t open = names.find('('); open != std::string::npos; open = names.find('('))
      names.erase(open, names.find(')', open) - open + 1);
    EXPECT_EQ(names, c.calls) << c.id << " by side " << c.side;
  }
}

TEST_F(DiplomaticActionsTest, AnAttemptStartsTheCooldownOfItsListAndRunsTheRequest) {
  ASSERT_TRUE(DefineCalls());
  // The action belongs to both lists, so the fourth argument of the request, not the action's
  // flags, decides which cooldown starts: true for the ambassadors' list, false for the spies'.
  ASSERT_TRUE(Register("Talk", std::string("Flag_Diplomacy = 1, Flag_Espionage = 1, ") + kCalls));
  cBuildingInstance* site = Site(kTown, 2);
  const cDiplomaticAction* talk = Registry()->FindAction("Talk");
  EXPECT_TRUE(RequestDiplomaticAction(0, site, 30, true, talk));
  // Cooldowns are kept by side and by list. Side 0's attempt with true leaves its other list free,
  // and side 1's attempt with false starts only that one.
  EXPECT_FALSE(site->IsCooldownOver(0, true));
  EXPECT_TRUE(site->IsCooldownOver(0, false));
  EXPECT_TRUE(RequestDiplomaticAction(1, site, 30, false, talk));
  EXPECT_FALSE(site->IsCooldownOver(1, false));
  // Only the request function has run, with the amount, the site and the side as its arguments.
  // Deciding and accepting are left to what the script does next.
  EXPECT_EQ(Calls(),
            "Request(30," + std::to_string(site->m_id) + ",0)Request(30," + std::to_string(site->m_id) + ",1)");
  EXPECT_FALSE(RequestDiplomaticAction(0, nullptr, 30, true, talk));
  EXPECT_FALSE(RequestDiplomaticAction(0, site, 30, true, nullptr));
}

// The scripts of the actions charge and refund their price by race, retire the agents an action
// used, and bring a trader into a building as one of its side's ambassadors.
TEST_F(DiplomaticActionsTest, ScriptsChargeRefundAndRetireByTheActionsRecord) {
  ASSERT_TRUE(Register("Bribe",
                       "Flag_Diplomacy = 1, Flag_CostsGold = 30, Flag_CostsBlood = 9, "
                       "NumAmbassadorsRequired = 3"));
  // As a mortal, side 1 pays the 30 gold of the record and its 9 blood do not count.
  Side(1)->m_race = cSide::kMortal;
  // Points into the side's own resources, so each check below sees what the scripts have just
  // taken or given back.
  float* gold = &Side(1)->m_resources.m_amount[cResourceAmounts::GOLD];
  *gold = 40.0f;
  // The check must take nothing, or the first deduction would already fail: 40 gold pass the
  // check, the first deduction leaves 10, and the second finds too little. An unknown action and a
  // side outside the game answer nil as well.
  ASSERT_TRUE(
      Run("c = HOST_CHECK_DIPLOMACY_ACTION_COST('Bribe', 1) d1 = HOST_DEDUCT_DIPLOMACY_ACTION_COST('Bribe', 1)\n"
          "d2 = HOST_DEDUCT_DIPLOMACY_ACTION_COST('Bribe', 1) u = HOST_CHECK_DIPLOMACY_ACTION_COST('None', 1)\n"
          "s = HOST_CHECK_DIPLOMACY_ACTION_COST('Bribe', 9)"));
  EXPECT_EQ(script_globals::Number("c"), 1.0);
  EXPECT_EQ(script_globals::Number("d1"), 1.0);
  EXPECT_EQ(script_globals::Tag("d2"), LUA_TNIL) << "10 gold left cannot pay 30, and nothing is taken";
  EXPECT_FLOAT_EQ(*gold, 10.0f);
  EXPECT_EQ(script_globals::Tag("u"), LUA_TNIL);
  EXPECT_EQ(script_globals::Tag("s"), LUA_TNIL);
  ASSERT_TRUE(Run("g = HOST_GAIN_DIPLOMACY_ACTION_COST('Bribe', 1)"));
  EXPECT_FLOAT_EQ(*gold, 40.0f) << "a mortal is refunded gold, not blood";

  cBuildingInstance* town = Site(kTown, 2);
  ASSERT_NE(town, nullptr);
  // The arrays are indexed by the side that sent the agents, not by the town's owner, which is
  // side 2 here.
  town->m_ambassadorsInside[1] = 2;
  town->m_spiesInside[1] = 5;
  // The number to retire, 3, comes from the action's NumAmbassadorsRequired; the script names only
  // the site, the side and the action.
  ASSERT_TRUE(Run("HOST_DIPLOMATIC_UNIT_RETIRE(" + std::to_string(town->m_id) + ", 1, 'Bribe')"));
  EXPECT_EQ(town->m_ambassadorsInside[1], 0) << "retiring 3 of 2 leaves none";
  EXPECT_EQ(town->m_spiesInside[1], 5) << "an ambassadors' action takes no spies";

  // The local player's trader: this machine controls it.
  cArmyInstance* trader = Table()->CreateArmy(1, 0);
  ASSERT_NE(trader, nullptr);
  // The building is already full, so the trader cannot add to the count. It is marked for removal
  // all the same.
  town->m_ambassadorsInside[0] = 10;
  ASSERT_TRUE(Run("HOST_ADD_TRADER_INTO_BUILDING(" + std::to_string(town->m_id) + ", 0, " +
                  std::to_string(trader->m_id) + ", 1, 5)"));
  EXPECT_EQ(town->m_ambassadorsInside[0], 10) << "ten ambassadors at the most";
  EXPECT_EQ(trader->m_remove, 1) << "the trader leaves the game";
}

}  // namespace QM_FILE_LOCAL
