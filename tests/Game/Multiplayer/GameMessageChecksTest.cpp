// Every game message a machine takes from another is held against what it names and who sent
// it: a well-formed one changes the game, a forged one (an id no table holds, another side's
// object, a host's message from a client, a cell off the map, a float that is no number) is
// dropped with one line and changes nothing. The messages go through the real dispatcher of a
// host and a client over the loopback network, on one shared world.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../Armies/ArmyFixture.h"
#include "Framework/Text/cTextLibrary.h"
#include "Game/Armies/PathFinder.h"
#include "Game/Armies/UnitGroupManager.h"
#include "Game/Armies/cAttackOrder.h"
#include "Game/Armies/cMoveOrder.h"
#include "Game/GameData/cBuilding.h"
#include "Game/GameData/cTech.h"
#include "Game/GameData/cTechManager.h"
#include "Game/Multiplayer/DispatchNetMessage.h"
#include "Game/Multiplayer/LobbyResult.h"
#include "Game/Multiplayer/NetFrames.h"
#include "Game/Multiplayer/NetMachines.h"
#include "Game/Multiplayer/cNetContext.h"
#include "Game/Objects/GameStateChecksum.h"
#include "Game/Objects/cObjectListener.h"
#include "Game/GameData/SpellManager.h"
#include "Game/Rules/cCombat.h"
#include "Game/Rules/cVictoryConditions.h"
#include "Game/Scenario/cGameTimer.h"

namespace QM_FILE_LOCAL {

const int16_t kCity = 2020, kArmyType = 1;

// A city's fall as message 317 carries it: a client's request (1) or the host's word (0).
cDestroyBuildingMessage WordOfFall(const cBuildingInstance& city, int16_t side, uint8_t request) {
  cDestroyBuildingMessage m;
  m.request = request;
  m.kind = BK_CITY;
  m.building = city.m_id;
  m.parent = city.m_parent;
  m.type = kCity;
  m.side = side;
  m.cell = {city.m_gridPos.x, city.m_gridPos.y};
  return m;
}
const int16_t kHostSide = 1, kClientSide = 2;

// What a message could change, summed up: every object's id, kind, type, side, cell, life and
// state, and the sides' points, marks and techs.
uint64_t Digest() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) {
    h ^= static_cast<uint64_t>(v);
    h *= 1099511628211ull;
  };
  cActiveObjectInstanceManager* table = cActiveObjectInstanceManager::GetInstance();
  for (InstanceId id = 0; id <= table->m_highestId; ++id) {
    const cMapObjectActiveInstance* o = table->GetObject(id);
    if (!o) continue;
    mix(id);
    mix(o->m_activeKind);
    mix(o->m_typeId);
    mix(o->m_side);
    mix(o->m_gridPos.x);
    mix(o->m_gridPos.y);
    mix(static_cast<int64_t>(o->m_stats.m_life * 16));
    mix(o->m_stats.m_maxLife[0]);
    mix(o->m_alive);
    mix(o->GetAction().action);
    if (const cArmyInstance* a = dynamic_cast<const cArmyInstance*>(o)) {
      mix(a->m_remove);
      mix(a->m_garrisonBuildingId);
      mix(a->m_path.GetCount());
      mix(a->m_status.m_invisible);
      mix(a->m_animAction);
    }
  }
  for (int16_t s = 0; s < 8; ++s)
    if (const cGameSide* side = cGameScenarioData::GetInstance()->GetGameSide(s)) {
      mix(side->m_victoryPoints);
      mix(side->m_bossKilled);
    }
  for (uint8_t lost : cVictoryConditions::GetInstance()->m_sideLost) mix(lost);
  mix(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft);
  if (cTechManager::HasInstance())
    for (int16_t i = 0; i < cTechManager::GetInstance()->GetTechCount(); ++i)
      for (uint8_t r : cTechManager::GetInstance()->GetTechById(i)->m_researched) mix(r);
  return h;
}

enum Who { HOST, CLIENT };

// One well-formed message and its forgeries, each as the bytes on the wire.
struct Case {
  std::string what;
  int16_t id;
  Who on, from;
  std::vector<uint8_t> good;
  bool changes;  // the good one changes what the digest sees
  struct Forged {
    std::string what;
    Who from;
    std::vector<uint8_t> bytes;
  };
  std::vector<Forged> forged;
};

// A case of record R: the good record, then forgeries made by changing a copy of it.
template <class R>
struct CaseOf {
  Case c;
  R good;
  CaseOf(const char* what, int16_t id, Who on, Who from, const R& r, bool changes = true) : good(r) {
    c = Case{what, id, on, from, Framed(id, r), changes, {}};
  }
  CaseOf& Forge(const char* what, const std::function<void(R&)>& change, Who from) {
    R r = good;
    change(r);
    c.forged.push_back({what, from, Framed(c.id, r)});
    return *this;
  }
  CaseOf& Forge(const char* what, const std::function<void(R&)>& change) { return Forge(what, change, c.from); }
  // The same message from the other machine: a client's word where only the host's counts.
  CaseOf& FromClient(const char* what = "the host's message from a client") {
    return Forge(
        what, [](R&) {}, CLIENT);
  }
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A swing's word: the attacker began it on its own machine at game time `time`.
cAttackMessage SwingWord(const cMapObjectActiveInstance& attacker, const cMapObjectActiveInstance& victim,
                         int32_t time) {
  cAttackMessage swing;
  swing.attacker = attacker.m_id;
  swing.victim = victim.m_id;
  swing.time = time;
  return swing;
}

// The host's word of a hit dealt at its game time `time`; `regrown` says the victim had grown its
// life in that update pass before the hit. The hit falls on the life the victim has here now,
// unless the case sets the host's.
cDamageMessage HostsHit(const cMapObjectActiveInstance& victim, const cMapObjectActiveInstance& attacker,
                        int32_t damage, int32_t time, uint8_t regrown = 0) {
  cDamageMessage hit;
  hit.victim = victim.m_id;
  hit.attacker = attacker.m_id;
  hit.damage = damage;
  hit.time = time;
  hit.regrown = regrown;
  hit.life = victim.m_stats.m_life;
  return hit;
}

// The host's word that its army killed a client's army.
cArmyDieMessage HostsWordOfDeath(const cMapObjectActiveInstance& army, const cMapObjectActiveInstance& killer,
                                 int32_t time) {
  cArmyDieMessage death;
  death.army = army.m_id;
  death.side = kClientSide;
  death.attacker = killer.m_id;
  death.attackerSide = kHostSide;
  death.time = time;
  return death;
}

class GameMessageChecksTest : public ArmyFixture {
protected:
  void SetUp() override {
    ArmyFixture::SetUp();
    PathFinder::GetInstance()->InitPathfinder(*cMapSystem::GetInstance());
    ASSERT_NO_FATAL_FAILURE(HostAndJoin(h, "Hal", c, "Cy"));
    for (auto [side, machine] : {std::pair<int16_t, NetMachine*>{kHostSide, &h}, {kClientSide, &c}}) {
      cGameSide* record = cGameScenarioData::GetInstance()->GetGameSide(side);
      record->m_controller = cSide::kHuman;
      record->m_playerId = static_cast<int32_t>(machine->Id());
    }
  }
  void TearDown() override {
    cGameMode::SetSessionRunning(false);
    PathFinder::DestroyInstance();
    ArmyFixture::TearDown();
  }
  NetMachine& On(Who who) { return who == HOST ? h : c; }
  // Cities that take seven seconds to build, so that the life one gains in a frame is no round
  // number; this machine a client whose frames are 300 game ms long, its clock at 400. False
  // without the city's type.
  bool ClientBuildingSlowCities() {
    auto* type =
        dynamic_cast<cBuilding*>(const_cast<cMapObject*>(cActiveObjectManager::GetInstance()->GetTypeById(kCity)));
    if (!type) return false;
    type->m_stats.m_time = 7;
    Be(CLIENT);
    cGameTimer::GetInstance()->m_scaledDelta = 300;
    Tick(400);
    return true;
  }
  // The host's word of game time 1000 on `inTime` taken at this machine's clock of 1000, and
  // the same word on `late` taken two frames later: the two end with one life, between two
  // frames and in the frames after.
  void ExpectALateWordEndsAlike(const std::vector<uint8_t>& inTimeWord, const std::vector<uint8_t>& lateWord,
                                const cBuildingInstance& inTime, const cBuildingInstance& late) {
    Deliver(CLIENT, HOST, inTimeWord);
    Tick(1300);
    Tick(1600);
    Deliver(CLIENT, HOST, lateWord);
    for (int32_t t : {1600, 1900, 2200}) {
      if (t > 1600) Tick(t);
      EXPECT_EQ(late.m_stats.m_life, inTime.m_stats.m_life) << "at " << t;
    }
  }
  // The host's city and an army of the client's to strike it, acting as the client.
  bool HostsCityAndClientsStriker(cBuildingInstance*& city, cArmyInstance*& striker) {
    Be(HOST);
    city = Table()->CreateCity(kCity, kHostSide, 1);
    Be(CLIENT);
    striker = PlacedArmy(kClientSide, 20, 20);
    return city && striker && city->PlaceAt(40, 10);
  }
  // The host's army and a client's army beside it, each placed on its own machine; the client's acts.
  bool HostsArmyBesideClients(cArmyInstance*& hosts, cArmyInstance*& clients) {
    Be(HOST);
    hosts = PlacedArmy(kHostSide, 10, 10);
    Be(CLIENT);
    clients = PlacedArmy(kClientSide, 11, 10);
    return hosts && clients;
  }
  // Acts as the machine in a running network game, playing its own side.
  NetMachine& Be(Who who) {
    NetMachine& m = On(who);
    m.Use();
    PlayNetworkGame();
    cGameMode::SetSessionRunning(!ended_);
    cGameMode::SetLocalSide(who == HOST ? kHostSide : kClientSide);
    return m;
  }
  void Deliver(Who on, Who from, const std::vector<uint8_t>& bytes) {
    // Asking a machine its id makes it the acting one: the sender's first.
    const uint32_t sender = On(from).Id();
    Be(on);
    DispatchNetMessage(sender, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
  // Every forgery first, each dropped with one line and nothing changed; then the good message,
  // which runs without a refusal and, where it should, changes the game.
  void Run(const Case& k) {
    SCOPED_TRACE(k.what);
    for (const Case::Forged& f : k.forged) {
      SCOPED_TRACE(f.what);
      NetMachine& m = On(k.on);
      const uint64_t before = Digest();
      m.log.clear();
      Deliver(k.on, f.from, f.bytes);
      EXPECT_EQ(Digest(), before);
      ASSERT_EQ(m.log.size(), 1u) << (m.log.empty() ? std::string("no line") : m.log.back());
    }
    NetMachine& m = On(k.on);
    const uint64_t before = Digest();
    m.log.clear();
    Deliver(k.on, k.from, k.good);
    for (const std::string& line : m.log) EXPECT_EQ(line.find(" dropped: "), std::string::npos) << line;
    if (k.changes) {
      EXPECT_NE(Digest(), before);
    }
  }

  NetMachine h, c;
  bool ended_ = false;  // the game has ended on every machine
};

TEST_F(GameMessageChecksTest, EachMessageRefusesWhatItMustAndAppliesAGoodOne) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  cBuildingInstance* hostCity = Table()->CreateCity(kCity, kHostSide, 1);
  Be(CLIENT);
  cArmyInstance* clients = PlacedArmy(kClientSide, 20, 20);
  cArmyInstance* clients2 = PlacedArmy(kClientSide, 24, 20);
  cBuildingInstance* clientCity = Table()->CreateCity(kCity, kClientSide, 1);
  ASSERT_TRUE(hosts && clients && clients2 && hostCity && clientCity);
  ASSERT_TRUE(hostCity->PlaceAt(40, 10));
  ASSERT_TRUE(clientCity->PlaceAt(40, 40));
  cTech* tech = cTechManager::GetInstance()->GetTechById(0);
  ASSERT_NE(tech, nullptr);

  const auto hostOnly = [](auto& k) { k.FromClient(); };
  std::vector<Case> cases;

  {  // 300: a client's path for its own army, to the host.
    cPathMessage m;
    m.army = clients->m_id;
    m.count = 1;
    m.at = {20, 20};
    m.first = {20, 20};
    m.goal = {20, 23};
    m.entries[0] = 0x0302;
    CaseOf<cPathMessage> k("a client's path", 300, HOST, CLIENT, m);
    k.Forge("id 100000", [](cPathMessage& r) { r.army = 100000; })
        .Forge("id -2", [](cPathMessage& r) { r.army = -2; })
        .Forge("another side's army", [&](cPathMessage& r) { r.army = hosts->m_id; })
        .Forge("a goal off the map", [](cPathMessage& r) {
          r.goal = {60, 3};
        });
    cases.push_back(k.c);
  }
  {  // 302: the host's step of its army, on the client.
    cPathTickMessage m;
    m.army = hosts->m_id;
    m.from = {10, 10};
    m.to = {11, 10};
    CaseOf<cPathTickMessage> k("the host's step", 302, CLIENT, HOST, m);
    k.Forge("id 100000", [](cPathTickMessage& r) { r.army = 100000; })
        .Forge("id -2", [](cPathTickMessage& r) { r.army = -2; })
        .Forge("a cell off the map", [](cPathTickMessage& r) {
          r.to = {-1, 10};
        });
    hostOnly(k);
    cases.push_back(k.c);
  }
  {  // 303: the host's stop.
    cStopMessage m;
    m.army = hosts->m_id;
    m.cell = {12, 10};
    CaseOf<cStopMessage> k("the host's stop", 303, CLIENT, HOST, m);
    k.Forge("id 100000", [](cStopMessage& r) { r.army = 100000; }).Forge("a cell off the map", [](cStopMessage& r) {
      r.cell = {12, 600};
    });
    cases.push_back(k.c);
  }
  {  // 304, 305: a client asks the host to let its own army go in and come out.
    cGarrisonMessage m;
    m.army = clients2->m_id;
    m.building = clientCity->m_id;
    CaseOf<cGarrisonMessage> k("a client's garrison", 304, HOST, CLIENT, m);
    k.Forge("id -2", [](cGarrisonMessage& r) { r.army = -2; })
        .Forge("building 100000", [](cGarrisonMessage& r) { r.building = 100000; })
        .Forge("another side's army", [&](cGarrisonMessage& r) { r.army = hosts->m_id; })
        .Forge("a date of its own", [](cGarrisonMessage& r) { r.time = 0; });
    cases.push_back(k.c);
    cUngarrisonMessage u;
    u.army = clients2->m_id;
    CaseOf<cUngarrisonMessage> ku("a client's ungarrison", 305, HOST, CLIENT, u);
    ku.Forge("id 100000", [](cUngarrisonMessage& r) { r.army = 100000; })
        .Forge("another side's army", [&](cUngarrisonMessage& r) { r.army = hosts->m_id; })
        .Forge("a cell of its own",
               [](cUngarrisonMessage& r) {
                 r.cell = {24, 21};
               })
        .Forge("a date of its own", [](cUngarrisonMessage& r) { r.time = 0; });
    cases.push_back(ku.c);
  }
  {  // 304, 305: the host's words that an army went in and where it came out, on the client.
    cGarrisonMessage m;
    m.army = hosts->m_id;
    m.building = hostCity->m_id;
    m.time = 0;
    CaseOf<cGarrisonMessage> k("the host's garrison", 304, CLIENT, HOST, m);
    k.Forge("id 100000", [](cGarrisonMessage& r) {
       r.army = 100000;
     }).Forge("a time far past any peer's clock", [](cGarrisonMessage& r) { r.time = INT32_MAX; });
    hostOnly(k);
    cases.push_back(k.c);
    cUngarrisonMessage u;
    u.army = hosts->m_id;
    u.cell = {12, 14};
    u.time = 0;
    CaseOf<cUngarrisonMessage> ku("the host's leaving", 305, CLIENT, HOST, u);
    ku.Forge("id 100000", [](cUngarrisonMessage& r) { r.army = 100000; })
        .Forge("a cell off the map",
               [](cUngarrisonMessage& r) {
                 r.cell = {12, 600};
               })
        .Forge("a time far past any peer's clock", [](cUngarrisonMessage& r) { r.time = INT32_MAX; });
    hostOnly(ku);
    cases.push_back(ku.c);
  }
  {  // 306: the host's concealment.
    cConcealMessage m;
    m.army = hosts->m_id;
    m.concealed = 1;
    m.cell = {12, 10};
    CaseOf<cConcealMessage> k("the host's concealment", 306, CLIENT, HOST, m);
    k.Forge("id -2", [](cConcealMessage& r) { r.army = -2; })
        .Forge("a cell off the map",
               [](cConcealMessage& r) {
                 r.cell = {-7, 2};
               })
        .Forge("a flag of 2", [](cConcealMessage& r) { r.concealed = 2; });
    hostOnly(k);
    cases.push_back(k.c);
  }
  {  // 310: a client's new army, under its own side.
    cCreateArmyMessage m;
    m.army = 4000;
    m.type = kArmyType;
    m.side = kClientSide;
    m.cell = {30, 30};
    CaseOf<cCreateArmyMessage> k("a client's new army", 310, HOST, CLIENT, m);
    k.Forge("id 100000", [](cCreateArmyMessage& r) { r.army = 100000; })
        .Forge("id -2", [](cCreateArmyMessage& r) { r.army = -2; })
        .Forge("another side's army", [](cCreateArmyMessage& r) { r.side = kHostSide; })
        .Forge("a cell off the map",
               [](cCreateArmyMessage& r) {
                 r.cell = {60, 60};
               })
        .Forge("side 9", [](cCreateArmyMessage& r) { r.side = 9; })
        .Forge("no army type", [](cCreateArmyMessage& r) { r.type = kCity; });
    cases.push_back(k.c);
  }
  {  // 311: the host's new building, on the client.
    cCreateBuildingMessage m;
    m.kind = BK_CITY;
    m.building = 4010;
    m.type = kCity;
    m.side = kHostSide;
    m.cell = {10, 40};
    m.time = cGameTimer::GameTime();
    CaseOf<cCreateBuildingMessage> k("the host's new building", 311, CLIENT, HOST, m);
    k.Forge("id 100000", [](cCreateBuildingMessage& r) { r.building = 100000; })
        .Forge("a time before the level's start", [](cCreateBuildingMessage& r) { r.time = -2; })
        .Forge("the greatest time", [](cCreateBuildingMessage& r) { r.time = std::numeric_limits<int32_t>::max(); })
        .Forge("id -2", [](cCreateBuildingMessage& r) { r.building = -2; })
        .Forge("a heading that is no number", [](cCreateBuildingMessage& r) { r.heading = kNaN; })
        .Forge("a cell off the map",
               [](cCreateBuildingMessage& r) {
                 r.cell = {10, -40};
               })
        .Forge(
            "another side's building from a client", [](cCreateBuildingMessage&) {}, CLIENT);
    cases.push_back(k.c);
  }
  {  // 315: a client's research.
    cAddTechMessage m;
    m.side = kClientSide;
    m.tech = static_cast<int16_t>(tech->m_id);
    CaseOf<cAddTechMessage> k("a client's research", 315, HOST, CLIENT, m);
    k.Forge("another side's research", [](cAddTechMessage& r) { r.side = kHostSide; })
        .Forge("side -2", [](cAddTechMessage& r) { r.side = -2; })
        .Forge("no such tech", [](cAddTechMessage& r) { r.tech = 32000; });
    cases.push_back(k.c);
  }
  {  // 322: a client's summon, to the host.
    cSummonUnitMessage m;
    m.type = kArmyType;
    m.side = kClientSide;
    m.cell = {30, 35};
    CaseOf<cSummonUnitMessage> k("a client's summon", 322, HOST, CLIENT, m);
    k.Forge("id -2", [](cSummonUnitMessage& r) { r.army = -2; })
        .Forge("another side's summon", [](cSummonUnitMessage& r) { r.side = kHostSide; })
        .Forge("a cell off the map",
               [](cSummonUnitMessage& r) {
                 r.cell = {300, 3};
               })
        .Forge("more essence than the side holds", [](cSummonUnitMessage& r) { r.cost = 30000; })
        .Forge("a unit made already, as the host's result", [](cSummonUnitMessage& r) { r.army = 5000; });
    cases.push_back(k.c);
  }
  {  // 323: a life from the host only.
    cSetLifeMessage m;
    m.army = hosts->m_id;
    m.kind = 1;
    m.value = 77;
    CaseOf<cSetLifeMessage> k("the host's life value", 323, CLIENT, HOST, m);
    k.Forge("id 100000", [](cSetLifeMessage& r) { r.army = 100000; }).Forge("kind 3", [](cSetLifeMessage& r) {
      r.kind = 3;
    });
    hostOnly(k);
    cases.push_back(k.c);
  }
  {  // 330, 331, 335: combat, decided on the host.
    cAttackMessage a;
    a.attacker = hosts->m_id;
    a.victim = clients->m_id;
    CaseOf<cAttackMessage> k("the host's attack", 330, CLIENT, HOST, a);
    k.Forge("id 100000", [](cAttackMessage& r) { r.attacker = 100000; })
        .Forge("victim -2", [](cAttackMessage& r) { r.victim = -2; })
        .Forge("no such attack", [](cAttackMessage& r) { r.attack = 200; })
        .Forge("a chest flag on an army", [](cAttackMessage& r) { r.chest = 1; });
    cases.push_back(k.c);
    CaseOf<cAttackMessage> own("a client's attack with another side's army", 330, HOST, CLIENT, a, false);
    own.c.forged.push_back({"another side's attacker", CLIENT, own.c.good});
    own.c.good = Framed(330, [&] {
      cAttackMessage r = a;
      r.attacker = clients->m_id;
      r.victim = hosts->m_id;
      return r;
    }());
    cases.push_back(own.c);

    cDamageMessage d;
    d.victim = clients->m_id;
    d.attacker = hosts->m_id;
    d.damage = 3;
    d.time = 0;
    CaseOf<cDamageMessage> kd("the host's damage", 331, CLIENT, HOST, d);
    kd.Forge("victim 100000", [](cDamageMessage& r) { r.victim = 100000; })
        .Forge("attacker -2", [](cDamageMessage& r) { r.attacker = -2; })
        .Forge("a chest flag of 2", [](cDamageMessage& r) { r.chest = 2; })
        .Forge("a regrowth flag of 2", [](cDamageMessage& r) { r.regrown = 2; })
        .Forge("a life below none", [](cDamageMessage& r) { r.life = -0.5f; })
        .Forge("a life that is no number", [](cDamageMessage& r) { r.life = std::nanf(""); })
        .Forge("no game time", [](cDamageMessage& r) { r.time = -1; })
        .Forge("a time far past any peer's clock", [](cDamageMessage& r) { r.time = INT32_MAX; });
    hostOnly(kd);
    cases.push_back(kd.c);

    cKnockdownMessage n;
    n.victim = clients->m_id;
    n.level = 1;
    n.velocity[2] = 1.0f;
    CaseOf<cKnockdownMessage> kn("the host's knockdown", 335, CLIENT, HOST, n);
    kn.Forge("a velocity that is no number", [](cKnockdownMessage& r) {
        r.velocity[0] = kNaN;
      }).Forge("victim -2", [](cKnockdownMessage& r) { r.victim = -2; });
    hostOnly(kn);
    cases.push_back(kn.c);
  }
  {  // 372, 450, 371: time, points and a defeat from the host.
    cTimeExtendedMessage t;
    t.remaining = 654321;
    CaseOf<cTimeExtendedMessage> k("the host's time", 372, CLIENT, HOST, t);
    k.Forge("a time below 0", [](cTimeExtendedMessage& r) { r.remaining = -1; });
    hostOnly(k);
    cases.push_back(k.c);
    cSidePointsMessage p;
    p.points[kHostSide] = 5;
    p.any = 1;
    CaseOf<cSidePointsMessage> kp("the host's points", 450, CLIENT, HOST, p);
    kp.Forge("points below -1", [](cSidePointsMessage& r) { r.points[0] = -9; });
    hostOnly(kp);
    cases.push_back(kp.c);
    cDefeatMessage f;
    f.side = 3;
    CaseOf<cDefeatMessage> kf("the host's word of a side's defeat", 371, CLIENT, HOST, f);
    kf.Forge("side 9", [](cDefeatMessage& r) { r.side = 9; }).Forge("side -2", [](cDefeatMessage& r) { r.side = -2; });
    hostOnly(kf);
    cases.push_back(kf.c);
  }
  {  // 317, 325, 327: a client asks the host about its own objects only.
    CaseOf<cDestroyBuildingMessage> k("a client's destroy request", 317, HOST, CLIENT,
                                      WordOfFall(*clientCity, kClientSide, 1));
    k.Forge("another side's building", [&](cDestroyBuildingMessage& r) { r.building = hostCity->m_id; })
        .Forge("id 100000", [](cDestroyBuildingMessage& r) { r.building = 100000; })
        .Forge("a cell off the map",
               [](cDestroyBuildingMessage& r) {
                 r.cell = {-3, -3};
               })
        .Forge("a building it does not match", [](cDestroyBuildingMessage& r) { r.cell.x += 1; })
        .Forge("the host's word of the fall", [](cDestroyBuildingMessage& r) {
          r.request = 0;
          r.time = 100;
        });
    cases.push_back(k.c);

    cDismissUnitMessage d;
    d.unit = clients2->m_id;
    d.side = kClientSide;
    CaseOf<cDismissUnitMessage> kd("a client's dismissal", 325, HOST, CLIENT, d);
    kd.Forge("another side's unit", [&](cDismissUnitMessage& r) {
        r.unit = hosts->m_id;
        r.side = kHostSide;
      }).Forge("a side that is not the unit's", [](cDismissUnitMessage& r) { r.side = kHostSide; });
    cases.push_back(kd.c);

    cArmyDieMessage a;
    a.army = clients->m_id;
    a.side = kClientSide;
    CaseOf<cArmyDieMessage> ka("a client's army death", 327, HOST, CLIENT, a);
    ka.Forge("another side's army", [&](cArmyDieMessage& r) {
        r.army = hosts->m_id;
        r.side = kHostSide;
      }).Forge("id -2", [](cArmyDieMessage& r) { r.army = -2; });
    cases.push_back(ka.c);
  }

  for (const Case& k : cases) ASSERT_NO_FATAL_FAILURE(Run(k));
}

// The words that carry a game time (a cast, dated from the caster's machine; a building's fall,
// dated from the host's) refuse a time below 0, a time further ahead of the receiver's clock than
// a living peer's clock can be, and every other value out of range; the good ones date what they
// start from the time they carry, not from their arrival.
TEST_F(GameMessageChecksTest, TimedWordsRefuseTimesBelowZeroAndDateFromTheirOwnTime) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  cBuildingInstance* hostCity = Table()->CreateCity(kCity, kHostSide, 1);
  Be(CLIENT);
  cArmyInstance* clients = PlacedArmy(kClientSide, 20, 20);
  ASSERT_TRUE(hosts && clients && hostCity && hostCity->PlaceAt(40, 10));
  // Past the peer time-out ahead of the receiver's clock, no machine still in the session made it.
  const int32_t pastReach = cGameTimer::GameTime() + static_cast<int32_t>(c.context.Machine().peerTimeoutMs) + 1;
  cSpellDefinition spell;
  spell.SetName("Mire Bloom");
  spell.CoolDown = 2000;
  const int32_t spellId = SpellManager::GetInstance()->AddSpell(spell);
  ASSERT_GE(spellId, 0);

  cCastSpellMessage cast;
  cast.caster = clients->m_id;
  cast.spell = spellId;
  cast.x = 22;
  cast.y = 21;
  cast.time = 600;
  CaseOf<cCastSpellMessage> k("a client's cast", 350, HOST, CLIENT, cast, false);
  k.Forge("time -1", [](cCastSpellMessage& r) { r.time = -1; })
      .Forge("the least time", [](cCastSpellMessage& r) { r.time = std::numeric_limits<int32_t>::min(); })
      .Forge("a time past a peer's clock", [&](cCastSpellMessage& r) { r.time = pastReach; })
      .Forge("the greatest time", [](cCastSpellMessage& r) { r.time = std::numeric_limits<int32_t>::max(); })
      .Forge("caster -2", [](cCastSpellMessage& r) { r.caster = -2; })
      .Forge("caster 100000", [](cCastSpellMessage& r) { r.caster = 100000; })
      .Forge("no such spell", [](cCastSpellMessage& r) { r.spell = 32000; })
      .Forge("a spell below 0", [](cCastSpellMessage& r) { r.spell = -5; })
      .Forge("a cell off the map", [](cCastSpellMessage& r) { r.x = 60; })
      .Forge("another side's caster", [&](cCastSpellMessage& r) { r.caster = hosts->m_id; });
  ASSERT_NO_FATAL_FAILURE(Run(k.c));
  ASSERT_EQ(clients->m_spellCooldowns.size(), 1u) << "only the good cast counts";
  EXPECT_EQ(clients->m_spellCooldowns[0].readyTime, 2600) << "the cool-down runs from the cast's own time";

  // A swing of the host's army is refused as far ahead; at the time-out's edge it waits.
  cAttackMessage swing = SwingWord(*hosts, *clients, pastReach);
  c.log.clear();
  Deliver(CLIENT, HOST, Framed(330, swing));
  EXPECT_TRUE(c.Logged("the swing is dated past any peer's clock"));
  swing.time = pastReach - 1;
  c.log.clear();
  Deliver(CLIENT, HOST, Framed(330, swing));
  EXPECT_FALSE(c.Logged(" dropped: "));
  EXPECT_NE(hosts->GetAction().action, ACTION_ATTACK) << "the swing waits for its time";

  cDestroyBuildingMessage fall = WordOfFall(*hostCity, kHostSide, 0);
  fall.time = 1234;
  CaseOf<cDestroyBuildingMessage> f("the host's word of a fall", 317, CLIENT, HOST, fall);
  f.Forge("time -1", [](cDestroyBuildingMessage& r) { r.time = -1; })
      .Forge("the least time", [](cDestroyBuildingMessage& r) { r.time = std::numeric_limits<int32_t>::min(); })
      .Forge("a request flag of 2", [](cDestroyBuildingMessage& r) { r.request = 2; })
      .Forge("parent -7", [](cDestroyBuildingMessage& r) { r.parent = -7; })
      .Forge("side 9", [](cDestroyBuildingMessage& r) { r.side = 9; })
      .Forge("an unknown kind", [](cDestroyBuildingMessage& r) { r.kind = 77; })
      .FromClient("the host's word of another side's fall from a client");
  ASSERT_NO_FATAL_FAILURE(Run(f.c));
  EXPECT_FALSE(hostCity->m_alive);
  EXPECT_EQ(hostCity->m_deathTime, 1234) << "the ruin goes on the host's clock";
}

// A building's word carries the time its maker counts the building's construction from. A word
// that comes late builds the building at once, through this machine's last step, as if it had
// stood here from that time, a frame's length at a time, to the last bit; one dated ahead of this
// machine's clock waits.
TEST_F(GameMessageChecksTest, AWordOfABuildingBuildsItFromItsMakersTime) {
  ASSERT_TRUE(ClientBuildingSlowCities());
  cBuildingInstance* madeHere = Table()->CreateCity(kCity, kHostSide, 0);
  ASSERT_TRUE(madeHere && madeHere->PlaceAt(10, 40));
  Tick(700);
  Tick(1000);
  cCreateBuildingMessage m;
  m.kind = BK_CITY;
  m.building = 4010;
  m.type = kCity;
  m.side = kHostSide;
  m.cell = {25, 40};
  m.time = 400;
  Deliver(CLIENT, HOST, Framed(311, m));
  const auto* late = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(4010));
  ASSERT_NE(late, nullptr);
  // Between two frames, where the machines' states are compared, and in the frames after.
  for (int32_t t : {1000, 1300, 1600}) {
    if (t > 1000) Tick(t);
    EXPECT_EQ(late->m_constructionLeft, madeHere->m_constructionLeft) << "at " << t;
    EXPECT_EQ(late->m_stats.m_life, madeHere->m_stats.m_life) << "at " << t;
  }
  EXPECT_LT(madeHere->m_constructionLeft, 7000) << "it is being built";
  EXPECT_GT(late->m_constructionLeft, 0) << "it is not yet built";

  m.building = 4011;
  m.cell = {40, 40};
  m.time = 1900;
  Deliver(CLIENT, HOST, Framed(311, m));
  EXPECT_EQ(Table()->GetObject(4011), nullptr) << "made ahead of this clock, it waits";
  Tick(1800);
  c.context.ReleaseHeld(1800);
  EXPECT_EQ(Table()->GetObject(4011), nullptr);
  Tick(1900);
  c.context.ReleaseHeld(1900);
  EXPECT_NE(Table()->GetObject(4011), nullptr) << "made once the clock reached its time";
}

// The host's hit that reaches a machine after its passes grew the building meanwhile (its work
// and its regrowth) falls on the life the host had, and those passes grow it again after the hit:
// the building ends with the life of a twin that took the hit at its time, to the last bit, and
// keeps it in the frames after. Taken in the other order, the sums part in their last bits.
TEST_F(GameMessageChecksTest, ALateHitOnABuildingAtWorkEndsWithTheLifeOfOneHitInTime) {
  ASSERT_TRUE(ClientBuildingSlowCities());
  cBuildingInstance* inTime = Table()->CreateCity(kCity, kHostSide, 0);
  cBuildingInstance* late = Table()->CreateCity(kCity, kHostSide, 0);
  cArmyInstance* striker = PlacedArmy(kClientSide, 40, 20);
  ASSERT_TRUE(inTime && late && striker && inTime->PlaceAt(10, 40) && late->PlaceAt(25, 40));
  Tick(700);
  Tick(1000);
  ASSERT_EQ(inTime->m_stats.m_life, late->m_stats.m_life);
  ASSERT_GT(inTime->m_stats.m_healthRegen[cObjectStats::FINAL], 0.0f) << "it regrows as it is built";
  // The host dealt both hits in its pass of 1000, after the buildings' own: each takes the life
  // far below a power of two, where the host's sums after it round finer than those of the late
  // machine's passes before it.
  ASSERT_GT(inTime->m_stats.m_life, 260.0f);
  const int32_t damage = static_cast<int32_t>(inTime->m_stats.m_life) - 30;
  ExpectALateWordEndsAlike(Framed(331, HostsHit(*inTime, *striker, damage, 1000, 1)),
                           Framed(331, HostsHit(*late, *striker, damage, 1000, 1)), *inTime, *late);
  EXPECT_GT(late->m_constructionLeft, 0) << "it is still being built";
}

// The host's repair step reaches a client dated when the host took it, after that pass's
// regrowth, with the life it left. One that comes late takes that life and grows it again by the
// passes since, ending with the life of a twin that took the step in time, to the last bit; one
// dated ahead of this machine's clock waits for it.
TEST_F(GameMessageChecksTest, ALateRepairStepEndsWithTheLifeOfOneInTimeAndOneAheadWaits) {
  ASSERT_TRUE(ClientBuildingSlowCities());
  cBuildingInstance* inTime = Table()->CreateCity(kCity, kHostSide, 1);
  cBuildingInstance* late = Table()->CreateCity(kCity, kHostSide, 1);
  ASSERT_TRUE(inTime && late && inTime->PlaceAt(10, 40) && late->PlaceAt(25, 40));
  // Below a power of two that the step takes it past, regrowing by a step that is no round
  // number: the sums after the step round coarser than those before it.
  for (cBuildingInstance* b : {inTime, late}) {
    b->m_stats.m_life = 127.3f;
    for (float& r : b->m_stats.m_healthRegen) r = 0.37f;
  }
  Tick(700);
  Tick(1000);
  ASSERT_GT(inTime->m_stats.m_life, 127.3f) << "it regrows";
  ASSERT_EQ(inTime->m_stats.m_life, late->m_stats.m_life);
  auto step = [](const cBuildingInstance& b, int32_t at) {
    cRepairMessage m;
    m.building = b.m_id;
    m.amount = 3.3f;
    m.repairing = 1;
    m.time = at;
    m.life = b.m_stats.m_life + m.amount;
    return m;
  };
  ExpectALateWordEndsAlike(Framed(316, step(*inTime, 1000)), Framed(316, step(*late, 1000)), *inTime, *late);
  EXPECT_EQ(late->m_repairing, 1);

  const cRepairMessage ahead = step(*late, 2500);
  const float before = late->m_stats.m_life;
  Deliver(CLIENT, HOST, Framed(316, ahead));
  EXPECT_EQ(late->m_stats.m_life, before) << "dated ahead of this clock, it waits";
  cRepairMessage undated = ahead;
  undated.time = -1;
  Deliver(CLIENT, HOST, Framed(316, undated));
  Tick(2500);
  c.context.ReleaseHeld(2500);
  EXPECT_EQ(late->m_stats.m_life, ahead.life) << "taken once the clock reached its time; the undated word never";
}

// An army goes into a building and comes out where the host says and when: a client takes the
// host's cell at the host's time, not the cell its own map gives by the door. A client's own army
// comes out at once by its door and then stands where the host's word puts it, as it does where
// the host had it stop on its way in.
TEST_F(GameMessageChecksTest, AnArmyComesOutOfItsBuildingOntoTheHostsCellAtTheHostsTime) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  cBuildingInstance* hostCity = Table()->CreateCity(kCity, kHostSide, 1);
  ASSERT_TRUE(hosts && hostCity && hostCity->PlaceAt(16, 10));
  GridPos door;
  ASSERT_TRUE(hostCity->GetExitCell(static_cast<int16_t>(hosts->GetRadius() + 1), &door));
  const GridPos hostsCell(static_cast<int16_t>(door.x + 3), static_cast<int16_t>(door.y + 4));
  const cMapGrid* free = cMapSystem::GetInstance()->GetGrid(hostsCell);
  ASSERT_TRUE(free && free->IsFree());

  Be(CLIENT);
  cArmyInstance* clients = PlacedArmy(kClientSide, 20, 30);
  cBuildingInstance* clientCity = Table()->CreateCity(kCity, kClientSide, 1);
  ASSERT_TRUE(clients && clientCity && clientCity->PlaceAt(40, 40));
  int32_t now = 1000;
  Tick(now);
  cGarrisonMessage entry;
  entry.army = hosts->m_id;
  entry.building = hostCity->m_id;
  entry.time = now + 200;
  Deliver(CLIENT, HOST, Framed(304, entry));
  EXPECT_TRUE(hosts->IsOnMap()) << "in before the host's time";
  cUngarrisonMessage word;
  word.army = hosts->m_id;
  word.cell = {hostsCell.x, hostsCell.y};
  word.time = now + 300;
  Deliver(CLIENT, HOST, Framed(305, word));
  now += 200;
  Tick(now);
  c.context.ReleaseHeld(now);
  EXPECT_EQ(hosts->m_garrisonBuildingId, hostCity->m_id) << "in at the host's time, from across the map";
  EXPECT_FALSE(hosts->IsOnMap());
  now += 100;
  Tick(now);
  c.context.ReleaseHeld(now);
  EXPECT_EQ(hosts->m_garrisonBuildingId, kNoInstance);
  EXPECT_EQ(hosts->m_gridPos, hostsCell) << "on the host's cell, not by the door at " << door.x << "," << door.y;

  // The client's own army comes out by its door at once; the host's word moves it to the host's
  // cell, and so does the word of an army the host had stop on its way in.
  clients->StartGarrison(clientCity);
  ASSERT_EQ(clients->m_garrisonBuildingId, clientCity->m_id);
  clients->RunOnUnGarrisonScripts();
  ASSERT_EQ(clients->m_garrisonBuildingId, kNoInstance);
  ASSERT_TRUE(clients->IsOnMap());
  for (const GridPos at : {GridPos(44, 30), GridPos(46, 31)}) {
    word.army = clients->m_id;
    word.cell = {at.x, at.y};
    word.time = now;
    Deliver(CLIENT, HOST, Framed(305, word));
    EXPECT_EQ(clients->m_gridPos, at);
  }
}

// The host's words that carry no time (a concealment, a finished research) reach a client behind a dated word of the
// host's that still waits for the client's clock: each waits behind it and acts once that word has, as on the host;
// with nothing waiting each acts at once.
TEST_F(GameMessageChecksTest, TheHostsUntimedWordsWaitBehindItsHeldDatedWords) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  ASSERT_TRUE(hosts);
  cTech* tech = cTechManager::GetInstance()->GetTechById(0);
  ASSERT_NE(tech, nullptr);
  cConcealMessage conceal;
  conceal.army = hosts->m_id;
  conceal.concealed = 1;
  conceal.cell = {10, 10};
  cAddTechMessage research;
  research.side = kHostSide;
  research.tech = static_cast<int16_t>(tech->m_id);
  cChestResourceMessage gift;
  gift.side = kHostSide;
  gift.resource = cResourceAmounts::GOLD;
  gift.amount = 50;
  const float& gold = cGameScenarioData::GetInstance()->GetGameSide(kHostSide)->m_resources.m_amount[gift.resource];
  const float goldBefore = gold;
  cArmyInstance* dismissed = PlacedArmy(kHostSide, 14, 10);
  ASSERT_TRUE(dismissed);
  cDismissUnitMessage dismissal;
  dismissal.unit = dismissed->m_id;
  dismissal.side = kHostSide;
  // Each word, and what shows it acted on the client.
  const struct {
    const char* what;
    std::vector<uint8_t> word;
    std::function<bool()> acted;
  } words[] = {{"a concealment", Framed(306, conceal), [&] { return hosts->m_status.m_invisible == 1; }},
               {"a finished research", Framed(315, research), [&] { return tech->m_researched[kHostSide] == 1; }},
               {"a chest's gift", Framed(320, gift), [&] { return gold == goldBefore + 50.0f; }},
               {"a unit let go", Framed(324, dismissal), [&] { return dismissed->m_remove == 1; }}};

  Be(CLIENT);
  int32_t now = 1000;
  Tick(now);
  cCreateBuildingMessage dated;
  dated.kind = BK_CITY;
  dated.type = kCity;
  dated.side = kHostSide;
  dated.building = 4100;
  for (const auto& w : words) {
    SCOPED_TRACE(w.what);
    dated.building = static_cast<int32_t>(dated.building + 1);
    dated.cell = {static_cast<int16_t>(20 + (dated.building - 4100) * 6), 40};
    dated.time = now + 300;
    Deliver(CLIENT, HOST, Framed(311, dated));
    ASSERT_EQ(Table()->GetObject(dated.building), nullptr) << "the dated word waits";
    Deliver(CLIENT, HOST, w.word);
    EXPECT_FALSE(w.acted()) << "it acted ahead of the word before it";
    now += 300;
    Tick(now);
    c.context.ReleaseHeld(now);
    EXPECT_NE(Table()->GetObject(dated.building), nullptr);
    EXPECT_TRUE(w.acted()) << "it waits on once the word before it acted";
  }
  // With nothing waiting, a word acts at once.
  hosts->m_status.m_invisible = 0;
  Deliver(CLIENT, HOST, words[0].word);
  EXPECT_TRUE(words[0].acted());
}

// The host's hit reaches a client dated when the host dealt it. One dealt before the client's
// last update pass applies at that time (the building's tally and the time of combat), and a
// building whole before it gets back the regrowth those passes gave the host's; one dealt ahead of
// the client's clock waits for it.
TEST_F(GameMessageChecksTest, TheHostsHitAppliesAtItsOwnTimeBehindAndWaitsAhead) {
  cBuildingInstance* city = nullptr;
  cArmyInstance* striker = nullptr;
  ASSERT_TRUE(HostsCityAndClientsStriker(city, striker));
  const int32_t fin = cObjectStats::FINAL;
  city->m_stats.m_healthRegen[fin] = 3.0f;
  const float maxLife = city->m_stats.m_maxLife[fin];
  city->m_stats.m_life = maxLife;
  const int32_t kStep = 50;
  Clock(10000);
  cGameTimer::GetInstance()->m_scaledDelta = kStep;
  Table()->m_previousTickTime = 10000;

  cDamageMessage hit = HostsHit(*city, *striker, 100, 9800);
  Deliver(CLIENT, HOST, Framed(331, hit));
  // The host's city grew back in its passes of 9800 to 10000, a step at a time.
  float expected = maxLife - 100.0f;
  for (int pass = 0; pass < 5; ++pass)
    expected = std::min(maxLife, expected + static_cast<float>(kStep) * 3.0f / 1000.0f);
  EXPECT_EQ(city->m_stats.m_life, expected);
  EXPECT_EQ(city->m_lastHitBySide[kClientSide], 9800);
  EXPECT_EQ(city->m_damageBySide[kClientSide], 100);
  EXPECT_EQ(city->m_lastCombatTime, 9800);
  EXPECT_EQ(striker->m_lastCombatTime, 9800);

  hit.damage = 40;
  hit.time = 10500;
  hit.life = expected;
  Deliver(CLIENT, HOST, Framed(331, hit));
  EXPECT_EQ(city->m_stats.m_life, expected) << "a hit ahead of the clock waits for it";
  cNetContext::GetCurrent()->ReleaseHeld(10450);
  EXPECT_EQ(city->m_stats.m_life, expected);
  Clock(10500);
  cNetContext::GetCurrent()->ReleaseHeld(10500);
  EXPECT_EQ(city->m_stats.m_life, expected - 40.0f) << "a city not whole before the hit gets nothing back";
  EXPECT_EQ(city->m_lastHitBySide[kClientSide], 10500);
  EXPECT_EQ(city->m_damageBySide[kClientSide], 140) << "hits of one side within the window add up";
  EXPECT_EQ(city->m_lastCombatTime, 10500);
}

// The host's update pass at a hit's time may have grown the victim's life before the hit (a
// town updated before its attacker, a hit dealt between frames) or after it: the hit tells which,
// and a client gives a victim whole before it the regrowth of the host's passes from that of the
// hit or from the next, whether it applies the hit late or holds it for its time.
TEST_F(GameMessageChecksTest, TheHostsHitSaysWhetherItsVictimHadGrownInThatPass) {
  cBuildingInstance* city = nullptr;
  cArmyInstance* striker = nullptr;
  ASSERT_TRUE(HostsCityAndClientsStriker(city, striker));
  const int32_t fin = cObjectStats::FINAL, kStep = 50;
  const float maxLife = city->m_stats.m_maxLife[fin];
  cGameTimer::GetInstance()->m_scaledDelta = kStep;

  // The host: the city's pass before the hit, or none yet at the hit's time.
  for (const bool updated : {false, true}) {
    Be(HOST);
    Clock(10000);
    Table()->m_previousTickTime = 9950;
    city->m_stats.m_life = maxLife;
    if (updated) city->Update(10000, 10000);
    c.got.clear();
    cCombat::Deal(striker->m_id, city->m_id, 5);
    ASSERT_TRUE(Flushed(h, c, {&h, &c}));
    cDamageMessage told;
    for (const NetMachine::Got& got : c.got)
      if (got.id == 331) ASSERT_TRUE(DecodeNet(&told, got.bytes.data() + 2, cDamageMessage::SIZE));
    EXPECT_EQ(told.time, 10000);
    EXPECT_EQ(told.regrown, updated ? 1 : 0) << (updated ? "updated before the hit" : "not yet updated");
  }
  city->m_stats.m_healthRegen[fin] = 3.0f;

  const struct {
    const char* what;
    int32_t time;
    uint8_t regrown;
    int passes;  // the host's passes at 10000, 10050, ... that grew the city after the hit
  } kCases[] = {
      {"dealt before this machine's last pass, the city updated after it", 9800, 0, 5},
      {"dealt before this machine's last pass, the city updated before it", 9800, 1, 4},
      {"dealt in this machine's last pass, the city updated after it", 10000, 0, 1},
      {"dealt in this machine's last pass, the city updated before it", 10000, 1, 0},
      {"held for its time, the city updated after it", 10100, 0, 1},
      {"held for its time, the city updated before it", 10100, 1, 0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Be(CLIENT);
    Clock(10000);
    Table()->m_previousTickTime = 10000;
    city->m_stats.m_life = maxLife;
    const cDamageMessage hit = HostsHit(*city, *striker, 100, k.time, k.regrown);
    Deliver(CLIENT, HOST, Framed(331, hit));
    if (k.time > 10000) {
      EXPECT_EQ(city->m_stats.m_life, maxLife) << "it waits for its time";
      // The frame at the hit's time: its pass, then what waited for it.
      Clock(k.time);
      Table()->m_previousTickTime = k.time;
      cNetContext::GetCurrent()->ReleaseHeld(k.time);
    }
    float expected = maxLife - 100.0f;
    for (int pass = 0; pass < k.passes; ++pass)
      expected = std::min(maxLife, expected + static_cast<float>(kStep) * 3.0f / 1000.0f);
    EXPECT_EQ(city->m_stats.m_life, expected);
  }

  // Here the city grew whole in its pass of 9850, after the host's hit of 9800 that fell there on
  // the life it had before: the host's grew a whole step in each pass from 9850.
  SCOPED_TRACE("whole here only since a pass after the hit");
  Be(CLIENT);
  // A pass settles the city's statistics, its type's regrowth among them.
  Clock(9750);
  city->Update(9750, 9750);
  const float grown = static_cast<float>(kStep) * city->m_stats.m_healthRegen[fin] / 1000.0f;
  ASSERT_GT(grown, 0.0f);
  ASSERT_EQ(city->m_stats.m_maxLife[fin], maxLife);
  city->m_stats.m_life = maxLife - grown * 4.0f / 3.0f;
  for (int32_t pass = 9800; pass <= 10000; pass += kStep) {
    Clock(pass);
    Table()->m_previousTickTime = pass - kStep;
    city->Update(pass, pass);
  }
  ASSERT_EQ(city->m_stats.m_life, maxLife);
  const float before = maxLife - grown * 4.0f / 3.0f + grown;
  Table()->m_previousTickTime = 10000;
  cDamageMessage late = HostsHit(*city, *striker, 100, 9800, 1);
  late.life = before;
  Deliver(CLIENT, HOST, Framed(331, late));
  float expected = before - 100.0f;
  for (int pass = 0; pass < 4; ++pass) expected = std::min(maxLife, expected + grown);
  EXPECT_EQ(city->m_stats.m_life, expected);

  // Not whole, the city grew in its passes of 9850 to 10000 here before the host's hit of 9800
  // came, which there took its life below 256 first: below, each pass there added its step at
  // the finer precision.
  SCOPED_TRACE("not whole, the hit takes the life below a power of two");
  const float high = 260.3f;
  city->m_stats.m_life = high;
  for (int32_t pass = 9850; pass <= 10000; pass += kStep) {
    Clock(pass);
    Table()->m_previousTickTime = pass - kStep;
    city->Update(pass, pass);
  }
  const float step = static_cast<float>(kStep) * city->m_stats.m_healthRegen[fin] / 1000.0f;
  ASSERT_EQ(city->m_stats.m_life, high + step + step + step + step);
  Table()->m_previousTickTime = 10000;
  late.life = high;
  Deliver(CLIENT, HOST, Framed(331, late));
  EXPECT_EQ(city->m_stats.m_life, high - 100.0f + step + step + step + step);
}

// A city that falls to the host's hit is captured on the host within that hit: the capture
// clears its tally before the hit is counted, and its life starts again from then. A client
// ahead of the host gets both late and one behind holds both: either way the city falls and
// changes hands at the host's time, keeps the felling hit in its tally and grows its life at
// once from the host's pass at that time or the next, as the host's grew.
TEST_F(GameMessageChecksTest, ACityFallenToTheHostsHitIsTakenAtTheHostsTime) {
  const int32_t fin = cObjectStats::FINAL, kStep = 50;
  const struct {
    const char* what;
    int32_t time;
    uint8_t regrown;
    int passes;  // the host's passes that grew the city from its fall to this machine's last (10000 or the hit's)
    float life;  // here before the hit: above 40 + 1 the hit leaves it standing here
  } kCases[] = {
      {"late, the city updated after the hit", 9800, 0, 5, 30.0f},
      {"held for its time, the city updated before the hit", 10100, 1, 0, 30.0f},
      {"late, the city grew above the fall here while the hit travelled", 9800, 0, 5, 41.5f},
  };
  int16_t row = 10;
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Be(CLIENT);
    cBuildingInstance* city = Table()->CreateCity(kCity, kHostSide, 1);
    cArmyInstance* striker = PlacedArmy(kClientSide, 20, row);
    ASSERT_TRUE(city && striker && city->PlaceAt(40, row));
    row = static_cast<int16_t>(row + 10);
    const float regen = city->m_stats.m_healthRegen[fin];
    ASSERT_GT(regen, 0.0f);
    city->m_stats.m_life = k.life;
    city->m_damageBySide[kClientSide] = 500;
    city->m_lastHitBySide[kClientSide] = 9000;
    cGameTimer::GetInstance()->m_scaledDelta = kStep;
    Clock(10000);
    Table()->m_previousTickTime = 10000;

    cDamageMessage hit = HostsHit(*city, *striker, 40, k.time, k.regrown);
    hit.life = 30.0f;  // the host's, which the hit fells
    cCaptureMessage capture;
    capture.building = city->m_id;
    capture.capturer = striker->m_id;
    capture.side = kClientSide;
    capture.time = k.time;
    capture.regrown = k.regrown;
    Deliver(CLIENT, HOST, Framed(331, hit));
    Deliver(CLIENT, HOST, Framed(332, capture));
    int32_t frame = 10000;
    if (k.time > frame) {
      EXPECT_EQ(city->m_side, kHostSide) << "the capture waits behind the hit";
      EXPECT_EQ(city->m_stats.m_life, k.life);
      frame = k.time;
      Clock(frame);
      Table()->m_previousTickTime = frame;
      cNetContext::GetCurrent()->ReleaseHeld(frame);
    }
    EXPECT_EQ(city->m_side, kClientSide);
    EXPECT_TRUE(city->m_alive);
    EXPECT_EQ(city->m_deathTime, k.time) << "it fell when the host's did";
    EXPECT_EQ(city->m_damageBySide[kClientSide], 40) << "the felling hit counted after the capture";
    EXPECT_EQ(city->m_lastHitBySide[kClientSide], k.time);

    // Between two frames, where the machines' states are compared, the city holds the life the
    // host's passes grew since the fall up to this machine's last pass; the next frame's pass
    // grows a step more, as the host's did.
    const float step = static_cast<float>(kStep) * regen / 1000.0f;
    float expected = city->m_stats.m_maxLife[fin] * 0.25f;
    for (int pass = 0; pass < k.passes; ++pass) expected += step;
    EXPECT_EQ(city->m_stats.m_life, expected);
    Clock(frame + kStep);
    city->Update(frame + kStep, frame + kStep);
    EXPECT_EQ(city->m_stats.m_life, expected + step);
  }
}

// The host's word of a death dated ahead of a client's clock waits behind the hit that killed,
// which waits too: carried out at once, it left the hit a dead army and the army its life. The
// army's owner may have swung before the word came, a swing the other machines dropped from a
// dead army: its refire clock goes with the death.
TEST_F(GameMessageChecksTest, TheHostsWordOfADeathAheadWaitsBehindItsHitAndEndsTheSwing) {
  Be(HOST);
  cArmyInstance* killer = PlacedArmy(kHostSide, 21, 20);
  Be(CLIENT);
  cArmyInstance* victim = PlacedArmy(kClientSide, 20, 20);
  ASSERT_TRUE(killer && victim);
  victim->m_invincible = 0;
  Clock(10000);
  victim->m_lastAttackTime = 9990;
  victim->m_refireDelay = 0;

  const cDamageMessage hit = HostsHit(*victim, *killer, static_cast<int32_t>(victim->m_stats.m_life) + 5, 10100);
  const cArmyDieMessage death = HostsWordOfDeath(*victim, *killer, 10100);
  const float life = victim->m_stats.m_life;
  Deliver(CLIENT, HOST, Framed(331, hit));
  Deliver(CLIENT, HOST, Framed(326, death));
  EXPECT_TRUE(victim->m_alive);
  EXPECT_EQ(victim->m_stats.m_life, life);

  Clock(10100);
  cNetContext::GetCurrent()->ReleaseHeld(10100);
  EXPECT_FALSE(victim->m_alive);
  EXPECT_EQ(victim->m_stats.m_life, 0.0f) << "the hit fell before the death";
  EXPECT_EQ(victim->m_deathTime, 10100);
  EXPECT_EQ(victim->m_lastCombatTime, 10100);
  EXPECT_EQ(victim->m_lastAttackTime, -1);
  EXPECT_EQ(victim->m_refireDelay, -1);
}

// The host's word of a death reaches a client ahead of the host's clock late: the body plays its
// death from the host's time of it, as a body that died here in time does, and so clears its
// cells, fades and leaves the table in the same pass on every machine.
TEST_F(GameMessageChecksTest, ADeathToldLatePlaysFromTheHostsTimeOfIt) {
  Be(HOST);
  cArmyInstance* killer = PlacedArmy(kHostSide, 21, 20);
  Be(CLIENT);
  cArmyInstance* inTime = PlacedArmy(kClientSide, 20, 20);
  cArmyInstance* late = PlacedArmy(kClientSide, 20, 24);
  ASSERT_TRUE(killer && inTime && late);
  Clock(9800);
  Deliver(CLIENT, HOST, Framed(326, HostsWordOfDeath(*inTime, *killer, 9800)));
  Clock(10000);
  Deliver(CLIENT, HOST, Framed(326, HostsWordOfDeath(*late, *killer, 9800)));
  ASSERT_FALSE(inTime->m_alive);
  ASSERT_FALSE(late->m_alive);
  ASSERT_EQ(late->m_animAction, ACTION_DYING);
  EXPECT_EQ(late->m_deathTime, 9800);
  EXPECT_EQ(late->m_animStart, 9800);
  EXPECT_EQ(late->m_animEnd, inTime->m_animEnd);
  EXPECT_EQ(late->m_dyingMark, inTime->m_dyingMark);
}

// The host's hit that kills a player's army and its word of the death reach the player's machine
// just as the army begins a swing there, which it tells the host: they wait for the machine's
// next frame. Taken within the swing's own send they would kill the army halfway through the
// start of its swing, the swing would then take the place of its death, and at the swing's end
// the body would leave the table while every other machine keeps it until it has faded.
TEST_F(GameMessageChecksTest, TheHostsWordArrivingAsAPlayersArmySwingsWaitsForTheFrame) {
  Be(HOST);
  cArmyInstance* killer = PlacedArmy(kHostSide, 21, 20);
  Be(CLIENT);
  cArmyInstance* army = PlacedArmy(kClientSide, 20, 20);
  ASSERT_TRUE(killer && army);
  army->m_invincible = 0;
  Clock(10000);
  const InstanceId id = army->m_id;
  const uint32_t client = c.Id();
  Be(HOST);
  for (const std::vector<uint8_t>& word :
       {Framed(331, HostsHit(*army, *killer, static_cast<int32_t>(army->m_stats.m_life) + 5, 10000)),
        Framed(326, HostsWordOfDeath(*army, *killer, 10000))})
    ASSERT_EQ(h.Use()->Send(client, le_i16(word.data()), word.data() + 2, static_cast<int32_t>(word.size() - 2),
                            &DispatchNetMessage, true, true, false),
              0);
  // Both reach the client's end of the session, which hands nothing to the game meanwhile.
  Be(CLIENT);
  c.Peer()->SetNetworkWorkSuspended(true);
  for (int i = 0; i < 20; ++i) {
    c.Use()->Update(&DispatchNetMessage, false);
    usleep(1000);
  }
  c.Peer()->SetNetworkWorkSuspended(false);
  ASSERT_TRUE(army->m_alive);

  army->QueueAttackOrder(killer->m_id, cOrderQueue::ADD_REPLACE, false, false);
  army->ProcessAction();
  ASSERT_EQ(army->m_animAction, ACTION_ATTACK) << "the swing began and was sent";
  EXPECT_TRUE(army->m_alive) << "the host's word waits for the frame";

  ASSERT_TRUE(PumpUntil([&] { return !army->m_alive; }, [&] { c.Use()->Update(&DispatchNetMessage, false); }));
  EXPECT_EQ(army->m_animAction, ACTION_DYING);
  for (int32_t t = 10050; t <= 12000 && Exists(id); t += 50) Tick(t);
  EXPECT_TRUE(Exists(id)) << "the body lies until it has faded";
}

// A player's machine ahead of the host's clock swings at a victim the host has already killed,
// before the word of the death reaches it: the host plays the swing all the same and relays it,
// so that the attacker's refire clock is the same on every machine.
TEST_F(GameMessageChecksTest, APlayersSwingAtAVictimDeadOnTheHostStillPlaysThere) {
  Be(HOST);
  cArmyInstance* victim = PlacedArmy(kHostSide, 11, 10);
  Be(CLIENT);
  cArmyInstance* attacker = PlacedArmy(kClientSide, 10, 10);
  ASSERT_TRUE(victim && attacker);
  Be(HOST);
  Clock(1000);
  victim->ActualDie(attacker, 1000);
  ASSERT_FALSE(victim->m_alive);
  const cAttackMessage swing = SwingWord(*attacker, *victim, 1000);
  h.log.clear();
  c.got.clear();
  Deliver(HOST, CLIENT, Framed(330, swing));
  EXPECT_FALSE(h.Logged("non existant victim"));
  EXPECT_EQ(attacker->m_animAction, ACTION_ATTACK);
  EXPECT_EQ(attacker->m_animStart, 1000);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(330), 1) << "relayed";
}

// A player's move order reaches the host while his army swings there: the host gives the swing
// up for the walk, struck or not by then, and tells its path and step at that time. A third
// machine plays the same army's swing from its start and gets the path and step with its clock
// behind the host's (it holds them, and its frame may pass the strike before it takes them) or
// ahead (it struck already): either way the swing ends as it ended on the host. Two armies alike
// stand for the one army on the two machines, since the machines here share one world.
TEST_F(GameMessageChecksTest, AMoveOrderThatCutsASwingOnTheHostEndsItAlikeOnAnotherMachine) {
  const int16_t kThirdSide = 3;
  Be(HOST);
  const struct {
    const char* what;
    bool afterStrike;  // the order comes after the swing's strike, before its end
    bool ahead;        // the third machine's clock runs ahead of the host's
  } kCases[] = {
      {"before the strike, behind; the next frame passes the strike", false, false},
      {"before the strike, ahead", false, true},
      {"after the strike, behind", true, false},
      {"after the strike, ahead", true, true},
  };
  int16_t row = 10;
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    Be(HOST);
    cArmyInstance* onHost = PlacedArmy(kClientSide, 10, row);
    cArmyInstance* onThird = PlacedArmy(kClientSide, 30, row);
    cArmyInstance* victim = PlacedArmy(kHostSide, 11, row);
    cArmyInstance* victim2 = PlacedArmy(kHostSide, 31, row);
    ASSERT_TRUE(onHost && onThird && victim && victim2);
    Clock(1000);
    const cAttackMessage swing = SwingWord(*onHost, *victim, 1000);
    Deliver(HOST, CLIENT, Framed(330, swing));
    ASSERT_EQ(onHost->m_animAction, ACTION_ATTACK);
    const int32_t strike = onHost->m_strikeTime;
    ASSERT_GT(strike, 1030);
    const int32_t order = k.afterStrike ? strike + 10 : 1020;
    // The fixture's swing has no length past its strike: one of a real animation's.
    onHost->m_animEnd = strike + 500;

    // The host: the client's path request for his army, as his move order sends it.
    Clock(order);
    cPathMessage request;
    request.army = onHost->m_id;
    request.at = request.first = {10, row};
    request.goal = {10, static_cast<int16_t>(row + 3)};
    request.count = 1;
    request.entries[0] = 0x0302;
    c.got.clear();
    Deliver(HOST, CLIENT, Framed(300, request));
    ASSERT_NE(onHost->m_animAction, ACTION_ATTACK) << "the walk took the swing's place";
    const uint8_t struck = onHost->m_strikeDone;
    const int32_t lastAttack = onHost->m_lastAttackTime, refire = onHost->m_refireDelay;
    EXPECT_EQ(struck, k.afterStrike ? 1 : 0);
    // The host's frames walk the army into its first cell, and the step goes with it.
    for (int32_t t = order + 50; t < order + 5000 && onHost->m_gridPos == GridPos(10, row); t += 50) {
      Clock(t);
      onHost->Update(t, t);
    }
    ASSERT_NE(onHost->m_gridPos, GridPos(10, row));
    EXPECT_EQ(onHost->m_lastAttackTime, lastAttack);
    ASSERT_TRUE(Flushed(h, c, {&h, &c}));
    cPathMessage path;
    cPathTickMessage step;
    for (const NetMachine::Got& got : c.got) {
      if (got.id == 300) ASSERT_TRUE(DecodeNet(&path, got.bytes.data() + 2, uint16_t(got.bytes.size() - 2)));
      if (got.id == 302) ASSERT_TRUE(DecodeNet(&step, got.bytes.data() + 2, cPathTickMessage::SIZE));
    }
    ASSERT_EQ(path.army, onHost->m_id);
    ASSERT_EQ(step.army, onHost->m_id);
    EXPECT_EQ(path.time, order) << "the host dates its path";
    EXPECT_GT(step.time, order) << "and its step, which the frame after took";

    // The third machine, whose player the army is not: the same swing, then the host's word.
    const uint32_t host = h.Id();
    Be(CLIENT);
    cGameMode::SetLocalSide(kThirdSide);
    auto toThird = [&](const std::vector<uint8_t>& bytes) {
      DispatchNetMessage(host, bytes.data(), static_cast<uint16_t>(bytes.size()));
    };
    Clock(1000);
    toThird(Framed(330, SwingWord(*onThird, *victim2, 1000)));
    ASSERT_EQ(onThird->m_strikeTime, strike);
    onThird->m_animEnd = strike + 500;
    // Its frames: the object step first, then what waited for the clock.
    auto frame = [&](int32_t now) {
      Clock(now);
      onThird->AttackUpdate(now);
      cNetContext::GetCurrent()->ReleaseHeld(now);
    };
    frame(k.ahead ? std::max(step.time, strike) + 5 : order - 10);
    path.army = step.army = onThird->m_id;
    path.at.x = static_cast<int16_t>(path.at.x + 20);
    path.first.x = static_cast<int16_t>(path.first.x + 20);
    path.goal.x = static_cast<int16_t>(path.goal.x + 20);
    step.from.x = static_cast<int16_t>(step.from.x + 20);
    step.to.x = static_cast<int16_t>(step.to.x + 20);
    uint8_t bytes[2 + cPathMessage::MAX_SIZE];
    put_le16(bytes, 300);
    const uint16_t size = EncodeNet(path, bytes + 2);
    toThird(std::vector<uint8_t>(bytes, bytes + 2 + size));
    toThird(Framed(302, step));
    if (!k.ahead) {
      EXPECT_EQ(onThird->m_gridPos, GridPos(30, row)) << "the path and step wait for the clock";
      frame(std::max(order, strike + 5));
      frame(step.time);
    }
    EXPECT_EQ(GridPos(onThird->m_gridPos.x - 20, onThird->m_gridPos.y), onHost->m_gridPos) << "the step was taken";
    EXPECT_NE(onThird->m_animAction, ACTION_ATTACK);
    EXPECT_EQ(onThird->m_strikeDone, struck);
    EXPECT_EQ(onThird->m_lastAttackTime, lastAttack);
    EXPECT_EQ(onThird->m_refireDelay, refire);
    row = static_cast<int16_t>(row + 6);
  }
}

// The host's word of the end comes behind its last steps; on a client whose clock is behind it
// waits behind them, so the game ends there with every army where the host's steps put it. After
// the end a host's step dated before it still counts: it was on its way when the end came.
TEST_F(GameMessageChecksTest, TheGameEndsOnAClientBehindTheHostsLastSteps) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  ASSERT_TRUE(hosts);
  Be(CLIENT);
  int32_t now = 1000;
  Tick(now);
  cStopMessage stop;
  stop.army = hosts->m_id;
  stop.cell = {11, 10};
  stop.time = now + 300;
  Deliver(CLIENT, HOST, Framed(303, stop));
  cVictoryMessage victory;
  victory.side = kHostSide;
  Deliver(CLIENT, HOST, Framed(370, victory));
  EXPECT_FALSE(cVictoryConditions::IsDecided()) << "the end waits behind the host's stop";
  now += 300;
  Tick(now);
  c.context.ReleaseHeld(now);
  EXPECT_EQ(hosts->m_gridPos, GridPos(11, 10));
  ASSERT_TRUE(cVictoryConditions::IsDecided());
  ended_ = true;

  cPathTickMessage step;
  step.army = hosts->m_id;
  step.from = {11, 10};
  step.to = {12, 10};
  step.time = now;
  Deliver(CLIENT, HOST, Framed(302, step));
  EXPECT_EQ(hosts->m_gridPos, GridPos(12, 10)) << "dated at the end, it is part of the game";
  step.from = {12, 10};
  step.to = {13, 10};
  step.time = now + 20;
  Deliver(CLIENT, HOST, Framed(302, step));
  EXPECT_EQ(hosts->m_gridPos, GridPos(12, 10)) << "dated after the end, it is dropped";
  const std::string dropped = "Receive pathtick army (" + std::to_string(hosts->m_id) +
                              ") but the game has ended, therefore this msg can be ignored";
  EXPECT_TRUE(c.Logged(dropped.c_str()));
}

// After the end of the game the army messages are dropped with their line, while the end, the
// time, research and captures still run.
TEST_F(GameMessageChecksTest, AfterTheEndOnlyTheEndTimeResearchAndCapturesRun) {
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 10, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, 3, 1);
  ASSERT_TRUE(hosts && city && city->PlaceAt(40, 40));
  cTech* tech = cTechManager::GetInstance()->GetTechById(0);
  ASSERT_NE(tech, nullptr);
  ended_ = true;

  cPathTickMessage tick;
  tick.army = hosts->m_id;
  tick.from = {10, 10};
  tick.to = {11, 10};
  Deliver(CLIENT, HOST, Framed(302, tick));
  const std::string ended = "Receive pathtick army (" + std::to_string(hosts->m_id) +
                            ") but the game has ended, therefore this msg can be ignored";
  EXPECT_TRUE(c.Logged(ended.c_str()));
  EXPECT_EQ(hosts->m_gridPos, GridPos(10, 10));

  cTimeExtendedMessage time;
  time.remaining = 600000;
  Deliver(CLIENT, HOST, Framed(372, time));
  EXPECT_EQ(cGameScenarioData::GetInstance()->m_kingOfTheHillTimeLeft, 600000u);
  cDefeatMessage defeat;
  defeat.side = 3;
  Deliver(CLIENT, HOST, Framed(371, defeat));
  EXPECT_TRUE(cVictoryConditions::IsSideOut(3));
  cAddTechMessage research;
  research.side = kHostSide;
  research.tech = static_cast<int16_t>(tech->m_id);
  Deliver(CLIENT, HOST, Framed(315, research));
  EXPECT_EQ(tech->m_researched[kHostSide], 1);
  cCaptureMessage capture;
  capture.building = city->m_id;
  capture.side = kHostSide;
  capture.time = 0;
  Deliver(CLIENT, HOST, Framed(332, capture));
  EXPECT_EQ(city->m_side, kHostSide);
  cVictoryMessage victory;
  victory.side = kClientSide;
  Deliver(CLIENT, HOST, Framed(370, victory));
  EXPECT_TRUE(cVictoryConditions::IsDecided());
}

// The host never installs a client's path that is no walk for the army: it answers with a stop
// on the army's cell, so that the client does not wait for a path that will not come.
TEST_F(GameMessageChecksTest, TheHostAnswersAPathItCannotTrustWithAStop) {
  Be(CLIENT);
  cArmyInstance* army = PlacedArmy(kClientSide, 20, 20);
  // The army stands walled in: the host's own search finds no way out.
  for (int x = 19; x <= 21; ++x)
    for (int y = 19; y <= 21; ++y)
      if (x != 20 || y != 20) Cell(x, y)->m_blockerCount = 1;
  const struct {
    const char* what;
    NetCell first;
    std::vector<uint16_t> entries;
  } kCases[] = {
      {"through the wall", {20, 20}, {1 | 10 << 8}},
      {"from a cell the army is not on", {25, 20}, {2 | 3 << 8}},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.what);
    cPathMessage m;
    m.army = army->m_id;
    m.at = {20, 20};
    m.first = k.first;
    m.goal = {30, 30};
    m.count = static_cast<int16_t>(k.entries.size());
    for (size_t i = 0; i < k.entries.size(); ++i) m.entries[i] = k.entries[i];
    c.got.clear();
    Deliver(HOST, CLIENT, Framed(300, m));
    EXPECT_EQ(army->m_path.GetCount(), 0);
    EXPECT_NE(army->GetAction().action, ACTION_MOVE);
    ASSERT_TRUE(Flushed(h, c, {&h, &c}));
    EXPECT_EQ(c.Received(300), 0);
    ASSERT_EQ(c.Received(303), 1);
    cStopMessage stop;
    ASSERT_TRUE(DecodeNet(&stop, c.got.back().bytes.data() + 2, cStopMessage::SIZE));
    EXPECT_EQ(stop.army, army->m_id);
    EXPECT_EQ(GridPos(stop.cell.x, stop.cell.y), GridPos(20, 20));
  }
}

TEST_F(GameMessageChecksTest, PathsTicksAndNewArmiesOnAClient) {
  Be(HOST);
  cArmyInstance* army = PlacedArmy(kHostSide, 10, 10);
  // A path equal to the army's own changes nothing and is not sent on.
  cPathMessage same;
  same.army = army->m_id;
  same.at = {10, 10};
  same.first = {10, 10};
  same.goal = {10, 13};
  same.count = 1;
  same.entries[0] = 0x0302;
  Deliver(CLIENT, HOST, Framed(300, same));
  ASSERT_EQ(army->m_path.GetCount(), 4);
  army->m_action.action = ACTION_IDLE;
  const uint64_t before = Digest();
  Deliver(CLIENT, HOST, Framed(300, same));
  EXPECT_EQ(Digest(), before);
  ASSERT_TRUE(Flushed(c, h, {&h, &c}));
  EXPECT_EQ(h.Received(300), 0);

  // A step for an army without waypoints takes it straight to the cell.
  army->m_path.Clear();
  cPathTickMessage tick;
  tick.army = army->m_id;
  tick.from = {10, 10};
  tick.to = {11, 11};
  Deliver(CLIENT, HOST, Framed(302, tick));
  EXPECT_EQ(army->m_gridPos, GridPos(11, 11));

  // An army under a taken id is not made again.
  cCreateArmyMessage create;
  create.army = army->m_id;
  create.type = kArmyType;
  create.side = kHostSide;
  create.cell = {40, 40};
  c.log.clear();
  Deliver(CLIENT, HOST, Framed(310, create));
  EXPECT_TRUE(c.Logged("OUTOFSYNC: got create army message when army already exists!"));
  EXPECT_EQ(army->m_gridPos, GridPos(11, 11));
}

// A listener of the test's own for the notices the player would see.
struct Notices final : cObjectListener {
  Notices() { cObjectListeners::Add(this); }
  ~Notices() override { cObjectListeners::Remove(this); }
  void NoticePosted(const char* text, const GridPos*) override { seen.push_back(text); }
  std::vector<std::string> seen;
};

TEST_F(GameMessageChecksTest, CombatRelaysChestsAndTheBossNotices) {
  Be(CLIENT);
  cArmyInstance* clients = PlacedArmy(kClientSide, 20, 20);
  Be(HOST);
  cArmyInstance* hosts = PlacedArmy(kHostSide, 21, 20);
  // The client's own attack, relayed back by the host: logged and ignored.
  cAttackMessage attack;
  attack.attacker = clients->m_id;
  attack.victim = hosts->m_id;
  clients->m_action.action = ACTION_IDLE;
  Deliver(CLIENT, HOST, Framed(330, attack));
  EXPECT_TRUE(c.Logged("Got Attack for my unit"));
  EXPECT_EQ(clients->GetAction().action, ACTION_IDLE);

  // Chest damage whose attacker is gone applies all the same, without the out-of-step line.
  const float life = hosts->m_stats.m_life;
  cDamageMessage damage;
  damage.victim = hosts->m_id;
  damage.attacker = 7777;
  damage.damage = 2;
  damage.chest = 1;
  damage.time = 0;
  c.log.clear();
  Deliver(CLIENT, HOST, Framed(331, damage));
  EXPECT_FLOAT_EQ(hosts->m_stats.m_life, life - 2.0f);
  EXPECT_FALSE(c.Logged("OUTOFSYNC"));

  // The boss notices: a computer side by its number, a player by his name; 0 is the kill.
  Be(HOST);
  cArmyInstance* boss = PlacedArmy(8, 40, 40);
  boss->m_stats.m_class = CLASS_DIABLO;
  Notices notices;
  cTextLibrary* texts = cTextLibrary::GetInstance();
  texts->SetText("[AI_KILLED_DIABLO]", "Computer player %d has brought the boss down");
  texts->SetText("[AI_DIABLO_HP_PERCENTAGE]", "Computer player %d has the boss down to %d per cent");
  texts->SetText("[PLAYER_ATTACK_DIABLO]", "%s attacks the boss");
  cBossHealthMessage health;
  health.boss = boss->m_id;
  health.side = 3;
  health.percent = 0;
  Deliver(CLIENT, HOST, Framed(337, health));
  health.percent = 50;
  Deliver(CLIENT, HOST, Framed(337, health));
  cBossAttackedMessage attacked;
  attacked.boss = boss->m_id;
  attacked.side = kClientSide;
  Deliver(CLIENT, HOST, Framed(336, attacked));
  health.percent = 40;
  Deliver(CLIENT, HOST, Framed(337, health));
  EXPECT_EQ(notices.seen,
            (std::vector<std::string>{"Computer player 4 has brought the boss down",
                                      "Computer player 4 has the boss down to 50 per cent", "Cy attacks the boss"}))
      << "a percent that is no mark is refused";
}

// A client's upgrade reaches the host as a request for its own building alone; the host upgrades
// and tells everyone the new building's id.
TEST_F(GameMessageChecksTest, TheHostUpgradesAClientsOwnBuildingAndSendsTheNewId) {
  const int16_t kVillage = 2030;
  cBuilding* type =
      dynamic_cast<cBuilding*>(const_cast<cMapObject*>(cActiveObjectManager::GetInstance()->GetTypeById(kVillage)));
  ASSERT_NE(type, nullptr);
  cUpgradeRule rule = {};
  rule.civOrRealm = -1;
  rule.targetCount = 1;
  rule.targets[0] = kCity;
  rule.action = UPGRADE_POPULATE;
  rule.cost.m_owner = cResourceAmounts::NO_OWNER;
  rule.index = static_cast<int32_t>(type->m_upgradeRules.size());
  type->m_upgradeRules.push_back(rule);
  Be(HOST);
  cBuildingInstance* hosts = Table()->CreateVillage(kVillage, kHostSide, 1);
  Be(CLIENT);
  cBuildingInstance* clients = Table()->CreateVillage(kVillage, kClientSide, 1);
  ASSERT_TRUE(hosts && clients && hosts->PlaceAt(10, 40) && clients->PlaceAt(30, 40));
  const InstanceId hostsId = hosts->m_id, clientsId = clients->m_id;

  cUpgradeMessage ask;
  ask.building = hostsId;
  ask.rule = rule.index;
  h.log.clear();
  Deliver(HOST, CLIENT, Framed(380, ask));
  EXPECT_TRUE(h.Logged("the building is not the sender's"));
  EXPECT_EQ(Table()->GetObject(hostsId), hosts);

  c.got.clear();
  ask.building = clientsId;
  Deliver(HOST, CLIENT, Framed(380, ask));
  const cBuildingInstance* made = dynamic_cast<const cBuildingInstance*>(Table()->GetObject(clientsId));
  EXPECT_TRUE(made == nullptr || made->m_typeId == kCity) << "the village became a city";
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  ASSERT_EQ(c.Received(380), 1);
  cUpgradeMessage told;
  ASSERT_TRUE(DecodeNet(&told, c.got.back().bytes.data() + 2, cUpgradeMessage::SIZE));
  ASSERT_TRUE(IsValidInstanceId(told.upgraded));
  const cMapObjectActiveInstance* city = Table()->GetObject(told.upgraded);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->m_typeId, kCity);
  EXPECT_EQ(city->m_side, kClientSide);
}

TEST_F(GameMessageChecksTest, SidePointsGoOnlyWhenSomeSideHasPoints) {
  Be(HOST);
  int32_t scores[8] = {0, 0, -1, -1, -1, -1, -1, -1};
  ObjectsMessages::SendControlPointScores(scores, 0);
  scores[1] = 4;
  ObjectsMessages::SendControlPointScores(scores, 1);
  ASSERT_TRUE(Flushed(h, c, {&h, &c}));
  EXPECT_EQ(c.Received(450), 1);
}

// The record a lobby reads: a player's win and a computer's, byte for byte.
TEST_F(GameMessageChecksTest, TheLobbyResultRecordOfAPlayerAndOfAComputerWinner) {
  cDirectPlayPeer* peer = h.Peer();
  peer->FindPlayer(h.Id())->m_LobbyId = 0x11;
  peer->FindPlayer(c.Id())->m_LobbyId = 0x22;
  Be(HOST);
  const auto bytes = [](const LobbyResult& r) {
    std::vector<uint8_t> out(LobbyResult::SIZE);
    EncodeNet(r, out.data());
    return out;
  };
  const auto le = [](std::vector<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
    return out;
  };
  EXPECT_EQ(bytes(MakeLobbyResult(kClientSide)), le({0, 1, 0x22, 0x11, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(bytes(MakeLobbyResult(3)), le({0, 2, 0, 0x11, 0x22, 0, 0, 0, 0, 0, 0, 2}));

  // The record goes whole in one write; a write that fails says so.
  int pipes[2];
  ASSERT_EQ(pipe(pipes), 0);
  EXPECT_TRUE(WriteLobbyResult(MakeLobbyResult(3), pipes[1]));
  uint8_t got[LobbyResult::SIZE + 1];
  ASSERT_EQ(read(pipes[0], got, sizeof got), LobbyResult::SIZE);
  EXPECT_EQ(std::vector<uint8_t>(got, got + LobbyResult::SIZE), bytes(MakeLobbyResult(3)));
  close(pipes[0]);
  close(pipes[1]);
  h.log.clear();
  EXPECT_FALSE(WriteLobbyResult(MakeLobbyResult(3), pipes[1]));
  EXPECT_TRUE(h.Logged("The lobby result was not written"));
}

// The host's army swings; the host plays its strike, then its victim's blow back knocks it down.
// The client, behind, has begun the swing but not reached the strike when both words come: the
// hit waits for the client's clock, and so does the knock-back behind it, so that the client's
// frame plays the strike before the army is thrown. Taken at once, the throw would have cut the
// swing before its strike, and the army's refire clock would differ from the host's.
TEST_F(GameMessageChecksTest, AKnockBackBehindAWaitingHitWaitsWithItAndTheStrikeBeforeItPlays) {
  cArmyInstance *army = nullptr, *foe = nullptr;
  ASSERT_TRUE(HostsArmyBesideClients(army, foe));
  Clock(1000);
  const cAttackMessage swing = SwingWord(*army, *foe, 1000);
  Deliver(CLIENT, HOST, Framed(330, swing));
  ASSERT_EQ(army->m_animAction, ACTION_ATTACK);
  const int32_t strike = army->m_strikeTime;
  ASSERT_GT(strike, 1010);
  // The fixture's swing has no length past its strike: one of a real animation's.
  army->m_animEnd = strike + 500;

  cKnockdownMessage knock;
  knock.victim = army->m_id;
  knock.attacker = -1;
  knock.level = 500;
  // The client's frame: the object step, then what waited for the clock.
  auto frame = [&](int32_t now) {
    Clock(now);
    army->Update(now, now);
    cNetContext::GetCurrent()->ReleaseHeld(now);
  };
  frame(1010);
  Deliver(CLIENT, HOST, Framed(331, HostsHit(*army, *foe, 1, strike + 10)));
  Deliver(CLIENT, HOST, Framed(335, knock));
  EXPECT_EQ(army->m_animAction, ACTION_ATTACK) << "the knock-back waits behind the hit";

  frame(strike + 10);
  EXPECT_EQ(army->m_lastAttackTime, strike) << "struck, as on the host";
  EXPECT_EQ(army->m_animAction, ACTION_THROWN) << "then thrown";

  // With nothing waiting, a knock-back takes effect at once.
  Be(HOST);
  cArmyInstance* other = PlacedArmy(kHostSide, 20, 20);
  ASSERT_TRUE(other);
  knock.victim = other->m_id;
  Deliver(CLIENT, HOST, Framed(335, knock));
  EXPECT_EQ(other->m_animAction, ACTION_THROWN);
}

// A swing reaches a machine after its strike's moment and strikes there at once; its own machine
// may have given it up before the strike, for a word of the host's that came in the frame the
// swing began. Only that machine chooses the army's attacks, so the refire clock is its own: the
// shared fingerprint of the army leaves the clock out, the whole fingerprint keeps it.
TEST_F(GameMessageChecksTest, TheRefireClockIsNoPartOfTheSharedFingerprint) {
  cArmyInstance *army = nullptr, *foe = nullptr;
  ASSERT_TRUE(HostsArmyBesideClients(army, foe));
  Clock(2000);
  Deliver(CLIENT, HOST, Framed(330, SwingWord(*army, *foe, 1000)));
  ASSERT_EQ(army->m_strikeDone, 1) << "a late swing strikes at once";
  ASSERT_GE(army->m_lastAttackTime, 1000);
  const uint32_t shared = SharedObjectChecksum(army->m_id), whole = GameStateChecksum();
  army->m_lastAttackTime = army->m_refireDelay = -1;
  EXPECT_EQ(SharedObjectChecksum(army->m_id), shared);
  EXPECT_NE(GameStateChecksum(), whole);
}

// The host steps every army but strikes on the way only for one it controls: an attack order in
// its copy of a client's army, however it came there, once held the army on its cell under the
// host's steps for as long as the foe stood within reach, and no machine began the attack.
TEST_F(GameMessageChecksTest, TheHostWalksAClientsArmyOnWhateverOrderItsCopyHolds) {
  Be(HOST);
  const int16_t row = 30;
  cArmyInstance* army = PlacedArmy(kClientSide, 10, row);
  cArmyInstance* foe = PlacedArmy(kHostSide, 11, row);
  ASSERT_TRUE(army && foe);
  army->m_orders.Append(std::make_unique<cAttackOrder>(foe->m_id, kHostSide));
  Clock(1000);
  cPathMessage request;
  request.army = army->m_id;
  request.at = request.first = {10, row};
  request.goal = {10, static_cast<int16_t>(row + 3)};
  request.count = 1;
  request.entries[0] = 0x0302;
  Deliver(HOST, CLIENT, Framed(300, request));
  for (int32_t t = 1050; t < 6000 && army->m_gridPos == GridPos(10, row); t += 50) {
    Clock(t);
    army->Update(t, t);
  }
  EXPECT_NE(army->m_gridPos, GridPos(10, row)) << "the client's army stood under the host's steps";
  EXPECT_NE(army->m_animAction, ACTION_ATTACK);
}

// The fingerprints follow the marks in the records' field lists: a change to what the machine
// that controls an object holds alone leaves the shared fingerprint as it was and changes the
// whole one; a change to what a machine keeps for its own drawing or numbering changes neither;
// a change to a shared field changes both.
TEST_F(GameMessageChecksTest, TheFingerprintsReadWhatTheFieldListsMark) {
  Be(HOST);
  cArmyInstance* army = PlacedArmy(kHostSide, 10, 10);
  cBuildingInstance* city = Table()->CreateCity(kCity, kHostSide, 1);
  ASSERT_TRUE(army && city && city->PlaceAt(40, 10));
  city->m_garrisonGroup = UnitGroupManager::GetInstance()->NewGroup();
  enum Counts { kNeither, kWholeOnly, kBoth };
  const struct {
    const char* what;
    cMapObjectActiveInstance* object;
    std::function<void()> change;
    Counts counts;
  } cases[] = {
      {"the refire clock", army, [&] { army->m_lastAttackTime = 1234; }, kWholeOnly},
      {"an order", army, [&] { army->m_orders.Append(std::make_unique<cMoveOrder>()); }, kWholeOnly},
      {"a neutral army's home", army, [&] { army->m_homeBuildingId = city->m_id; }, kWholeOnly},
      {"the order lines shown", army, [&] { army->m_orders.m_linesShown = 1; }, kNeither},
      {"an army's facing", army, [&] { army->m_heading += 1.0f; }, kNeither},
      {"an army's life", army, [&] { army->m_stats.m_life -= 1.0f; }, kBoth},
      {"a building's stock", city, [&] { city->m_stock.m_amount[0] += 5.0f; }, kWholeOnly},
      {"a side's cooldown at a building", city, [&] { city->m_sideCooldowns[3][1] = 900; }, kWholeOnly},
      {"the garrison's group number", city,
       [&] { city->m_garrisonGroup = UnitGroupManager::GetInstance()->NewGroup(); }, kNeither},
      {"a building's facing", city, [&] { city->m_heading += 1.0f; }, kBoth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t shared = SharedObjectChecksum(c.object->m_id), whole = GameStateChecksum();
    const std::string dump = SharedObjectDump(c.object->m_id);
    c.change();
    EXPECT_EQ(SharedObjectChecksum(c.object->m_id) != shared, c.counts == kBoth);
    EXPECT_EQ(GameStateChecksum() != whole, c.counts != kNeither);
    EXPECT_EQ(SharedObjectDump(c.object->m_id) != dump, c.counts == kBoth) << "the report reads the same marks";
  }
}

// Where two machines part over an object, the report names the object, the field by its path in
// the record and what each machine holds; a field one machine's record lacks shows as absent.
TEST_F(GameMessageChecksTest, TheDesyncReportNamesTheObjectTheFieldAndBothValues) {
  cArmyInstance *hosts = nullptr, *clients = nullptr;
  ASSERT_TRUE(HostsArmyBesideClients(hosts, clients));
  Be(HOST);
  const std::string onHost = SharedObjectDump(clients->m_id);
  Be(CLIENT);
  EXPECT_EQ(DesyncReport(clients->m_id, {"host", "client 1"}, {onHost, SharedObjectDump(clients->m_id)}), "")
      << "both machines hold the army alike";
  clients->m_stats.m_life = 3.0f;
  clients->m_orders.Append(std::make_unique<cMoveOrder>());
  const std::string report =
      DesyncReport(clients->m_id, {"host", "client 1"}, {onHost, SharedObjectDump(clients->m_id)});
  const std::string id = std::to_string(clients->m_id);
  EXPECT_NE(report.find("object " + id + " stats.life: host "), std::string::npos) << report;
  EXPECT_NE(report.find("; client 1 3"), std::string::npos) << report;
  EXPECT_EQ(report.find("orders"), std::string::npos) << "the orders are the client's own: " << report;
  EXPECT_EQ(DesyncReport(7, {"host", "client 2"}, {"a = 1\nb.c = 2\n", "a = 1\n"}),
            "object 7 b.c: host 2; client 2 (absent)\n");
}

// A hit turns an army on its attacker on the machine that controls it, and only there: the host,
// which deals the hit to a client's army, gives that army no order. Its copy there would hold
// the order and never carry it out, and the host's steps, which obey it, stalled the army for as
// long as the foe stood within reach.
TEST_F(GameMessageChecksTest, AHitTurnsAnArmyOnItsAttackerOnlyWhereItsMachineControlsIt) {
  cArmyInstance *hosts = nullptr, *clients = nullptr;
  ASSERT_TRUE(HostsArmyBesideClients(hosts, clients));
  Be(HOST);
  cCombat::GetInstance()->ApplyDamage(hosts->m_id, clients->m_id, 1);
  EXPECT_EQ(clients->m_orders.GetCount(), 0) << "the host ordered the client's army";
  cCombat::GetInstance()->ApplyDamage(clients->m_id, hosts->m_id, 1);
  ASSERT_NE(hosts->m_orders.Front(), nullptr);
  EXPECT_EQ(hosts->m_orders.Front()->m_type, ORDER_ATTACK);
  EXPECT_EQ(hosts->m_orders.Front()->GetTargetId(), clients->m_id);
  hosts->m_orders.Clear();

  // On the client the same hits turn its own army, and not the host's.
  Be(CLIENT);
  cCombat::GetInstance()->ApplyDamage(clients->m_id, hosts->m_id, 1);
  EXPECT_EQ(hosts->m_orders.GetCount(), 0);
  cCombat::GetInstance()->ApplyDamage(hosts->m_id, clients->m_id, 1);
  ASSERT_NE(clients->m_orders.Front(), nullptr);
  EXPECT_EQ(clients->m_orders.Front()->GetTargetId(), hosts->m_id);
}

}  // namespace QM_FILE_LOCAL
