// What the active objects show of their fights and fortunes: the attack's effects on the
// attacker's bones and on its target, blood on a hit, the resource particles of a reward, and the
// side's colours on the models.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ParticleEffect.h"
#include "Engine/ar3d/Actor.h"
#include "Engine/ar3d/ActorDef.h"
#include "Engine/ar3d/BoneTree.h"
#include "Engine/ar3d/Model.h"
#include "Engine/ar3d/Plane.h"
#include "Engine/ar3d/Texture2DImage.h"
#include "Engine/ar3d/TextureBase.h"
#include "Engine/ar3d/TextureManager.h"
#include "Framework/Services/cDice.h"
#include "Game/Rules/cStatisticsManager.h"
#include "Game/GameData/cMapObjectActive.h"
#include "Game/Displays/cMapObjectDisplay.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "Game/Settings/cGameSettings.h"
#include "Game/Scenario/cGameTimer.h"
#include "ObjectsFixture.h"

namespace QM_FILE_LOCAL {

// The expected playing time comes from the helper that supplies the test scripts, so the
// expectation follows the helper if that length changes.
constexpr uint32_t kSparksDuration = kFiniteParticleScriptMs;

// A model of three bones (the right hand is bone 1, "tail" bone 2) and two materials.
struct TestModel {
  // The skeleton must be complete before the actor is initialised from the definition. Bone 0
  // stays unnamed and there is no head, which the tests use to see what happens when a bone cannot
  // be found.
  TestModel() {
    // The game names the hands and the head by number.
    if (g_bone_names.count() < BONE_WELL_KNOWN_COUNT) g_bone_names.init(BONE_WELL_KNOWN_NAMES, BONE_WELL_KNOWN_COUNT);
    Plane* plane = new Plane();
    plane->init(1, 0);
    EXPECT_TRUE(plane->setup(6, 2, 2, 3));
    def.init_from_plane(plane, nullptr);
    def.model->bone_tree.reset(new BoneTree());
    def.model->bone_tree->init(3);
    def.model->bone_tree->set_name_id(1, BONE_ID_RIGHT_HAND);
    // "tail" is not among the well-known names, so it is interned to get an id. An attack can then
    // find this bone by its text.
    def.model->bone_tree->set_name_id(2, g_bone_names.intern("tail"));
    actor.def = &def;
    actor.init();
  }
  ~TestModel() { actor.deinit(); }
  // The definition is declared before the actor that points to it, so it is destroyed after it.
  // The destructor body has already deinitialised the actor by then.
  ActorDef def;
  Actor actor;
};

// The set-up order matters: the script names are written, then loaded, and only then can "Sparks"
// be looked up. Its id is its place in the list, counted from 0. The view is turned to the origin
// because an effect out of sight is not started.
class EffectTest : public ObjectsFixture {
protected:
  void SetUp() override {
    ObjectsFixture::SetUp();
    // The objects stand about the origin, in sight.
    LookAt(0.0f, 0.0f, 0.0f);
    // The game's particle scripts: "Smoke" and "Sparks" (script 1).
    ParticleScriptFolder::WriteNames({"Smoke", "Sparks"});
    ParticleScriptFolder::Load();
    sparks = ParticleSystemManager::LookupParticleSystemId("Sparks");
    ASSERT_EQ(sparks, 1);
    LoadDemo();
  }
  void TearDown() override {
    ParticleSystemManager::DestroyInstance();
    cGameTimer::DestroyInstance();
    ObjectsFixture::TearDown();
  }
  // Effect ids begin at 1, and ids without an effect are skipped. The result is in id order, which
  // the tests rely on when they index it.
  static std::vector<ParticleEffect*> Effects() {
    std::vector<ParticleEffect*> out;
    for (int32_t id = 1; id <= ParticleEffectList::count(); ++id)
      if (ParticleEffect* e = ParticleEffectList::get(id)) out.push_back(e);
    return out;
  }
  static uint32_t Duration(const ParticleEffect* e) { return e->end_time - e->start_time; }

  // Of a playing effect.
  static int32_t Script(const ParticleEffect* e) { return ParticleSystemManager::GetParticleEffectSystem(e->id); }

  // As a member, the folder helper is constructed before SetUp writes into it and lasts until
  // after TearDown.
  ParticleScriptFolder scripts;
  int32_t sparks = 0;
};

// The attack's effect rides the attacker's bones; its secondary effect lands on the target.
class AttackEffectTest : public EffectTest {
protected:
  void SetUp() override {
    EffectTest::SetUp();
    attacker = Table()->CreateArmy(1, 1);
    target = Table()->CreateArmy(1, 2);
    ASSERT_TRUE(attacker && target);
    attacker->m_actor = &own.actor;
    target->m_actor = &struck.actor;
    // The attacker gets a heading and the target a scale of its own, so that the results show
    // which of the two models a value was taken from.
    own.actor.set_heading(0.5f);
    struck.actor.scale = 2.0f;
    attacks = &const_cast<cMapObjectActive*>(attacker->m_type)->m_attacks.attacks;
    ASSERT_FALSE(attacks->empty());
    cAttackDefinition& a = (*attacks)[0];
    a.effect = static_cast<int16_t>(sparks);
    // The lock flag of 2 differs from the attach mode of 1 expected on the target's effect, so the
    // two kinds cannot be mistaken for each other.
    a.effect_lockflag = 2;
    a.effect_attach = ATTACH_RIGHT_HAND;
    a.effect_attach2 = ATTACH_BONE;
    a.effect_attach2_bone.Assign("tail");
    a.use_effect_offset = 1;
    a.effect_offset[0] = 1.0f;
    a.effect_offset[1] = 2.0f;
    a.effect_offset[2] = 3.0f;
    a.secondary_effect = static_cast<int16_t>(sparks);
  }
  void TearDown() override {
    // The actors belong to the fixture's models and not to the armies, so the armies let go of
    // them before the base class tears down.
    attacker->m_actor = nullptr;
    target->m_actor = nullptr;
    EffectTest::TearDown();
  }
  // Strikes with attack 0 at time 0, its effect and secondary effect due at once.
  void Strike() {
    attacker->SetCurrentAttack(0);
    attacker->m_action.action = ACTION_ATTACK;
    attacker->m_action.targetId = target->m_id;
    // An event runs once its time has come and its done flag is 0. All three times are set to 0,
    // and clearing the flags lets one test strike more than once.
    attacker->m_strikeTime = attacker->m_effectTime = attacker->m_secondaryTime = 0;
    attacker->m_strikeDone = attacker->m_effectDone = attacker->m_secondaryDone = 0;
    attacker->AttackUpdate(0);
  }

  TestModel own, struck;
  cArmyInstance* attacker = nullptr;
  cArmyInstance* target = nullptr;
  std::vector<cAttackDefinition>* attacks = nullptr;
};

// One strike gives three effects: two for the attack's two attach points on the attacker and one
// secondary on the target. They are checked in that order.
TEST_F(AttackEffectTest, TheEffectStartsOnEachOfItsBonesAndTheSecondOnTheTarget) {
  Strike();
  const std::vector<ParticleEffect*> effects = Effects();
  ASSERT_EQ(effects.size(), 3u);
  for (const ParticleEffect* e : effects) {
    EXPECT_EQ(Script(e), sparks);
    EXPECT_EQ(Duration(e), kSparksDuration) << "the effect ends when its script has played";
  }
  EXPECT_EQ(effects[0]->attached_actor, &own.actor);
  EXPECT_EQ(effects[0]->bone_frame, own.actor.plane->get_frame(1)) << "the right hand";
  EXPECT_EQ(effects[1]->bone_frame, own.actor.plane->get_frame(2)) << "the bone the attack names";
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(effects[i]->emitter.attach_mode, 2) << "the attack's lock flag";
    EXPECT_FLOAT_EQ(effects[i]->heading, 0.5f);
    EXPECT_FLOAT_EQ(effects[i]->offset.z, 3.0f);
  }
  // An army target takes the attack's offset as it is, with the attacker's heading.
  EXPECT_EQ(effects[2]->attached_actor, &struck.actor);
  EXPECT_EQ(effects[2]->bone_frame, nullptr);
  EXPECT_EQ(effects[2]->emitter.attach_mode, 1);
  EXPECT_FLOAT_EQ(effects[2]->heading, 0.5f);
  EXPECT_FLOAT_EQ(effects[2]->offset.x, 1.0f);
  EXPECT_FLOAT_EQ(effects[2]->offset.y, 2.0f);

  // Each event runs once per attack.
  attacker->AttackUpdate(10);
  // The done flags were set by the strike at time 0, so a later update finds nothing left to start
  // and the count stays at 3.
  EXPECT_EQ(Effects().size(), 3u);
}

// A building covers several cells, so the secondary effect is placed on the cell where the attack
// meets it. Coming from (2, 5) along row 5, the line reaches cell 6 before 7 and 8.
TEST_F(AttackEffectTest, ABuildingIsHitOnTheFirstOfItsCellsOnTheLineFromTheAttacker) {
  cMapSystem* map = cMapSystem::GetInstance();
  ASSERT_TRUE(map->Initialize(20, 20));
  cLairInstance* lair = Table()->CreateLair(2000, 2, 1);
  ASSERT_NE(lair, nullptr);
  TestModel walls;
  lair->m_actor = &walls.actor;
  lair->m_gridPos = GridPos(8, 5);
  lair->m_scale = 2.0f;
  walls.actor.set_position(D3DVECTOR{480.0f, 300.0f, 0.0f});
  for (int16_t x = 6; x <= 8; ++x) map->GetGrid(x, 5)->m_building = lair;
  attacker->m_gridPos = GridPos(2, 5);
  attacker->m_position[2] = 100.0f;
  cAttackDefinition& a = (*attacks)[0];
  // Without a main effect only the secondary one can appear, which is why exactly one is expected.
  a.effect = -1;
  a.use_effect_offset = 0;
  a.secondary_effect_x = 1.0f;
  attacker->SetCurrentAttack(0);
  attacker->m_action.action = ACTION_ATTACK;
  attacker->m_action.targetId = lair->m_id;
  attacker->m_secondaryTime = 0;
  attacker->m_secondaryDone = 0;
  attacker->AttackUpdate(0);
  ASSERT_EQ(Effects().size(), 1u);
  const ParticleEffect* e = Effects()[0];
  EXPECT_EQ(e->attached_actor, &walls.actor);
  // Cell (6, 5) at the attacker's height, from the building's centre, in its own scale.
  EXPECT_FLOAT_EQ(e->offset.x, -120.0f / 2.0f + 1.0f);
  EXPECT_NEAR(e->offset.y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(e->offset.z, 100.0f / 2.0f);
  // The grid cells hold plain pointers to the lair, so they are emptied before the lair goes. Its
  // actor is dropped as well because `walls` is a local.
  for (int16_t x = 6; x <= 8; ++x) map->GetGrid(x, 5)->m_building = nullptr;
  lair->m_actor = nullptr;
}

// An effect of -1 in the table means the script set up by the fixture is kept. Off screen nothing
// starts at all. With the missing script 40 only the secondary effect remains, and with no second
// bone the first instance and the secondary make two.
TEST_F(AttackEffectTest, NothingStartsUnseenOrWithoutAScriptOrABone) {
  const struct {
    const char* what;
    bool seen;
    int16_t effect;
    int32_t attach2;
    const char* bone2;
    size_t effects;
  } kCases[] = {
      {"off screen", false, -1, ATTACH_BONE, "tail", 0},
      {"no such script: neither instance", true, 40, ATTACH_HEAD, "", 1},
      {"no second bone: one instance", true, -1, ATTACH_BONE, "", 2},
  };
  for (const auto& k : kCases) {
    if (k.seen)
      LookAt(0.0f, 0.0f, 0.0f);
    else
      LookAt(100000.0f, 100000.0f, 0.0f);
    // Effects from the previous case would still be in the list and would be counted, so it is
    // cleared before each strike.
    ParticleEffectList::clear();
    cAttackDefinition& a = (*attacks)[0];
    if (k.effect != -1) a.effect = k.effect;
    a.effect_attach2 = k.attach2;
    a.effect_attach2_bone.Assign(k.bone2);
    Strike();
    EXPECT_EQ(Effects().size(), k.effects) << k.what;
    // The event counts as done even when it started nothing, so an attack does not try again on
    // later updates.
    EXPECT_EQ(attacker->m_effectDone, 1) << k.what;
    // A case may have replaced the script id, and a -1 in the next one means "leave it", so the
    // usual script is put back here.
    a.effect = static_cast<int16_t>(sparks);
  }
  // A head the model does not have leaves the effect on the body.
  ParticleEffectList::clear();
  (*attacks)[0].effect_attach = ATTACH_HEAD;
  (*attacks)[0].secondary_effect = -1;
  (*attacks)[0].effect_attach2_bone.Assign("");
  Strike();
  // The secondary effect and the second bone are switched off, so the one remaining effect is the
  // one meant for the head. It is tied to the actor but to no bone.
  ASSERT_EQ(Effects().size(), 1u);
  EXPECT_EQ(Effects()[0]->attached_actor, &own.actor);
  EXPECT_EQ(Effects()[0]->bone_frame, nullptr);
}

// Probabilities of 0 and 1.1 lie at or beyond the ends of the roll, which makes the outcome
// certain. The damage is 10, so a life of 100 survives and a life of 5 does not. The blood setting
// comes first: at 0 even a kill sheds none.
TEST_F(EffectTest, AHitBleedsByChanceAndAKillAlways) {
  cArmyInstance* victim = Table()->CreateArmy(1, 2);
  ASSERT_NE(victim, nullptr);
  TestModel model;
  model.actor.set_heading(1.0f);
  victim->m_actor = &model.actor;
  cObjectTypeStats& type = const_cast<cMapObjectActive*>(victim->m_type)->m_stats;
  type.m_bloodParticle = sparks;
  type.m_bloodOffset[2] = 40.0f;
  const struct {
    const char* what;
    int32_t blood;
    float probability;
    float life;
    size_t effects;
  } kCases[] = {
      {"a hit that rolls above the chance", 1, 0.0f, 100.0f, 0},
      {"a hit that rolls below it", 1, 1.1f, 100.0f, 1},
      {"a killing blow", 1, 0.0f, 5.0f, 1},
      {"blood switched off", 0, 1.1f, 5.0f, 0},
  };
  for (const auto& k : kCases) {
    ParticleEffectList::clear();
    cGameSettings::GetInstance()->m_blood = k.blood;
    type.m_bloodProbability = k.probability;
    // The killing cases leave the victim dead, and a dead object takes no damage, so it is revived
    // with fresh life each time.
    victim->m_alive = 1;
    victim->m_stats.m_life = k.life;
    victim->TakeDamage(-1, 10);
    ASSERT_EQ(Effects().size(), k.effects) << k.what;
    if (k.effects) {
      EXPECT_EQ(Script(Effects()[0]), sparks);
      EXPECT_FLOAT_EQ(Effects()[0]->offset.z, 40.0f);
      EXPECT_FLOAT_EQ(Effects()[0]->heading, 1.0f);
      EXPECT_EQ(Effects()[0]->attached_actor, nullptr) << "blood stays where it was shed";
    }
  }
  // A type without a blood effect sprays its blood script (a game particle system, not an engine
  // effect) toward a point above the actor.
  ParticleEffectList::clear();
  cGameSettings::GetInstance()->m_blood = 1;
  // With no effect id, the blood goes by the name in m_bloodType. What is checked is that the
  // engine's effect list stays empty even for a killing blow.
  type.m_bloodParticle = -1;
  type.m_bloodType.Assign("RedBlood");
  model.actor.set_position(D3DVECTOR{100.0f, 200.0f, 10.0f});
  victim->m_alive = 1;
  victim->m_stats.m_life = 5.0f;
  victim->TakeDamage(-1, 10);
  EXPECT_TRUE(Effects().empty());
  victim->m_actor = nullptr;
}

// The particles are shown only when the side that gets the reward is the local one. The same event
// is therefore granted twice, first with side 2 as the local side and then with side 1.
TEST_F(EffectTest, ARewardRisesAsParticlesOnlyForTheLocalSide) {
  // The rewards rise as the scripts of their resources.
  ParticleScriptFolder::WriteNames({"Plus1GoldSmall", "Plus1BloodSmall", "Plus1SoulsSmall", "Plus1StoneSmall"});
  // Loading again replaces the fixture's two scripts. The ids follow the order of the names, so
  // gold is 0 and stone is 3.
  ParticleScriptFolder::Load();
  cGameScenarioData* scenario = cGameScenarioData::GetInstance();
  ASSERT_TRUE(scenario->CreateSide(1));
  ASSERT_TRUE(scenario->CreateSide(2));
  cLairInstance* lair = Table()->CreateLair(2000, 2, 1);
  ASSERT_NE(lair, nullptr);
  TestModel model;
  lair->m_actor = &model.actor;
  lair->m_position[0] = 300.0f;
  lair->m_position[1] = 420.0f;
  auto& events = const_cast<cMapObjectActive*>(lair->m_type)->m_resourceEvents;
  events.clear();
  cResourceEvent e = {};
  e.trigger = RESOURCE_EVENT_DESTROY;
  e.sides = RESOURCE_SIDE_ENEMY;
  e.amounts.m_amount[cResourceAmounts::GOLD] = 3.0f;
  e.amounts.m_amount[cResourceAmounts::SOULS] = 0.5f;  // not above a half: no particle
  e.amounts.m_amount[cResourceAmounts::STONE] = 2.0f;
  e.amounts.m_amount[cResourceAmounts::REPUTATION] = 9.0f;  // has none
  events.push_back(e);

  cGameMode::SetLocalSide(2);
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 1);
  EXPECT_TRUE(Effects().empty()) << "another side's reward is not shown";
  cGameMode::SetLocalSide(1);
  lair->GrantResourceEvent(RESOURCE_EVENT_DESTROY, 1);
  // There is one effect for each resource and not one for each unit: 3 gold and 2 stone give two
  // effects. Souls at 0.5 stay below the limit, and reputation has no particle.
  ASSERT_EQ(Effects().size(), 2u);
  EXPECT_EQ(Script(Effects()[0]), 0) << "gold";
  EXPECT_EQ(Script(Effects()[1]), 3) << "stone";
  // The effect starts from the lair's own map position, not from its actor, whose position was
  // never set here.
  EXPECT_FLOAT_EQ(Effects()[0]->emitter.position.x, 300.0f);
  EXPECT_FLOAT_EQ(Effects()[0]->emitter.position.y, 420.0f);
  EXPECT_EQ(Duration(Effects()[0]), kSparksDuration);
  events.clear();
  lair->m_actor = nullptr;
}

// Body and banner use different materials and slots, 1 and 0 for the body against 0 and 2 for the
// banner. A mix-up between the display's settings and those of its extra actor would therefore
// show.
TEST_F(EffectTest, ASideChangeDressesTheModelsInTheNewSidesColours) {
  cArmyInstance* army = Table()->CreateArmy(1, 2);
  ASSERT_NE(army, nullptr);
  cMapObjectDisplay display(1, "knight");
  display.m_sideColourMaterial = 1;
  display.m_sideColourSlot = 0;
  // The names are filled for all the colour indices, so the test does not depend on which index
  // SideColourIndex gives for side 3.
  for (int i = 0; i < SIDE_COLOURS; ++i)
    display.m_sideColourTexture[i].Assign(("knight-C" + std::to_string(i)).c_str());
  display.m_actors.resize(1);
  display.m_actors[0].sideColourMaterial = 0;
  display.m_actors[0].sideColourSlot = 2;
  for (int i = 0; i < SIDE_COLOURS; ++i)
    display.m_actors[0].sideColourTexture[i].Assign(("banner-C" + std::to_string(i)).c_str());
  TestModel body, banner;
  army->m_display = &display;
  army->m_actor = &body.actor;
  army->m_extraActors.push_back(&banner.actor);
  TextureManager::init();
  const int colour = SideColourIndex(3);
  // Only the two textures for side 3's colour are registered with the manager. The later change to
  // side 4 therefore finds no texture under its name.
  TextureBase* known = TextureManager::create_2d();
  known->set_name(("knight-C" + std::to_string(colour)).c_str());
  TextureBase* flag = TextureManager::create_2d();
  flag->set_name(("banner-C" + std::to_string(colour)).c_str());

  army->ChangeSide(3, 2, 0);
  EXPECT_EQ(army->m_side, 3);
  EXPECT_EQ(body.actor.plane->materials[1].textures[0], known) << "the display's material and slot";
  EXPECT_EQ(body.actor.plane->materials[0].textures[0], nullptr);
  EXPECT_EQ(body.actor.plane->changed, 1);
  EXPECT_EQ(banner.actor.plane->materials[0].textures[2], flag) << "the display actor's own material and slot";
  // A side whose texture cannot be had keeps the colours the model wears.
  army->ChangeSide(4, 3, 0);
  EXPECT_EQ(body.actor.plane->materials[1].textures[0], known);

  // The materials let go of the textures before these are released and the manager is freed. The
  // models are destroyed only at the end of the test and must not hold released textures then.
  body.actor.plane->materials[1].set_texture(0, nullptr);
  banner.actor.plane->materials[0].set_texture(2, nullptr);
  TextureManager::release(known);
  TextureManager::release(flag);
  TextureManager::free();
  // The display and both models are locals, so the army drops its pointers to them before the test
  // body ends.
  army->m_extraActors.clear();
  army->m_actor = nullptr;
  army->m_display = nullptr;
}

}  // namespace QM_FILE_LOCAL
