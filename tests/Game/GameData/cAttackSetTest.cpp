/*
 * Turns small XML documents into cAttackSet values and checks the result field by field. Most
 * tests go through Read, which writes a one-type document, loads it and runs the two readers of
 * cActiveObjectManager on the same element; One narrows that to a single attack. The last two
 * tests instead load complete game data through the registry, to see which types receive attacks
 * and what a refused attack costs. Effect names resolve against the particle scripts that SetUp
 * writes, so their order there fixes the expected numbers.
 */
#include "Game/GameData/cAttackSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cActiveObjectManager.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cChest.h"
#include "Game/Rules/ParticleScriptFolder.h"
#include "GameDataLoadFixture.h"

namespace QM_FILE_LOCAL {

class AttackSetTest : public GameDataLoadFixture {
protected:
  ParticleScriptFolder scripts;
  // The base fixture is set up first, then the script names are written and loaded, since Load can
  // find only names already written. A script's number is its place in the list counted from 0.
  void SetUp() override {
    GameDataLoadFixture::SetUp();
    // "sparks" is script 2, "splash" script 5.
    ParticleScriptFolder::WriteNames({"s0", "s1", "sparks", "s3", "s4", "splash"});
    ParticleScriptFolder::Load();
  }
  // The attacks and descriptions of the one type element of a document.
  cAttackSet Read(const std::string& children) {
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before the parser opens it.
    std::ofstream("type.xml") << "<GameData><Army>" << children << "</Army></GameData>";
    cXMLFile xml;
    cAttackSet set;
    EXPECT_TRUE(xml.SetFileName("type.xml") && xml.Load());
    XmlElement* root = xml.FindRoot("GameData");
    XmlElement* type = root ? xml.FirstChild(root) : nullptr;
    EXPECT_NE(type, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a missing element is
    // reported above and then left here by hand, with an empty set.
    if (!type) return set;
    set.attackCount = 99;  // the reader starts the count afresh
    cActiveObjectManager::ReadAttacks(xml, type, set);
    cActiveObjectManager::ReadAttackDescriptions(xml, type, set);
    return set;
  }
  // Reads the attributes as the second of two attacks. The first attack of a type has its chance
  // forced to 1, so chance="0.25" would be lost if the tested attack stood first.
  cAttackDefinition One(const std::string& attributes) {
    const cAttackSet set = Read("<attack/><attack " + attributes + "/>");
    EXPECT_EQ(set.attackCount, 2);
    // The size is checked before indexing because the EXPECT above does not stop the test; on a
    // wrong count the caller compares against a default definition.
    return set.attacks.size() == 2 ? set.attacks[1] : cAttackDefinition();
  }
};

// GetText can give null for a string without text, which std::string must not be built from. Null
// and "" become the same here, so these tests do not tell them apart.
std::string Str(const cString& s) { return s.GetText() ? s.GetText() : ""; }

TEST_F(AttackSetTest, AttachmentMasksSetTheListedBitsModuloThirtyTwo) {
  struct Case {
    const char* text;
    int32_t mask;
  };
  // An entry n sets bit n mod 32: "1,3" gives 2 + 8 = 10, and "33" gives bit 1, so 2. Entries that
  // are empty or do not start with a digit add nothing, which is why " 1,2" loses its 1 and gives
  // 4. A repeated entry sets its bit once: "1,,1," is 2. Bit 31 is the sign bit, hence INT32_MIN.
  const Case cases[] = {
      {"1,3", 10}, {"33", 2}, {"a,2", 4}, {"", 0}, {"0,2", 5}, {" 1,2", 4}, {"31", INT32_MIN}, {"1,,1,", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gamedata::ParseAttachmentMask(c.text), c.mask);
    // The same text must give the same mask through the attribute. The "" row matters here: a
    // present but empty attribute gives 0, while an absent one gives -1.
    EXPECT_EQ(One(std::string("attachment_show=\"") + c.text + "\"").attachment_show, c.mask);
  }
  // A number far beyond 32 bits still lands on its remainder: 10^20 mod 32 = 0.
  EXPECT_EQ(gamedata::ParseAttachmentMask("100000000000000000000"), 1);
  // Without the attribute all 32 bits are set, so the default shows every attachment rather than
  // none.
  EXPECT_EQ(One("").attachment_show, -1);
  EXPECT_EQ(One("").attachment_show_post_attack, -1);
  EXPECT_EQ(One(R"(attachment_show_post_attack="4")").attachment_show_post_attack, 16);
}

TEST_F(AttackSetTest, AttacksAreNumberedInDocumentOrderAndOnlyTheFirstIsAlwaysTaken) {
  const cAttackSet set = Read(R"(<attack chance="0.2" callback="First"/><attack chance="0.5"/><attack/>)"
                              R"(<flags/><attack_description/>)");
  // Five children, three of them attacks: the other elements neither count nor take a number.
  ASSERT_EQ(set.attackCount, 3);
  ASSERT_EQ(set.attacks.size(), 3u);
  EXPECT_EQ(Str(set.attacks[0].callback), "First");
  // The given 0.2 is overridden for the first attack, while the second keeps its 0.5 and the third
  // gets the default of 1.
  EXPECT_FLOAT_EQ(set.attacks[0].chance, 1.0f);
  EXPECT_FLOAT_EQ(set.attacks[1].chance, 0.5f);
  EXPECT_FLOAT_EQ(set.attacks[2].chance, 1.0f);
}

TEST_F(AttackSetTest, AnAttackWithoutAttributesIsAPlainMeleeAttack) {
  const cAttackDefinition a = Read("<attack/>").attacks.at(0);
  EXPECT_EQ(Str(a.callback), "");
  EXPECT_EQ(Str(a.anim), "");
  EXPECT_EQ(a.random_sound, 1);
  // -1 stands for no missile or effect. A name that cannot be resolved ends with the same value,
  // so the two cases look alike to a caller.
  EXPECT_EQ(a.missile, -1);
  EXPECT_EQ(a.effect, -1);
  EXPECT_EQ(a.secondary_effect, -1);
  EXPECT_EQ(a.effect_lockflag, 1);
  EXPECT_EQ(a.checkrange, -1);
  EXPECT_EQ(a.orient, 1);
  EXPECT_EQ(a.use_effect_offset, 0);
  EXPECT_EQ(a.allow_repeat_attack, 1);
  EXPECT_FLOAT_EQ(a.camera_shaking_magnitude, 0);
  EXPECT_EQ(a.camera_shaking_duration, -1);
}

TEST_F(AttackSetTest, EffectAttachmentsAreHandsTheHeadOrABoneOfEachAttacksOwn) {
  const cAttackSet set = Read(R"(<attack effect_attach="Bip01 Spine"/><attack effect_attach="right-hand"/>)"
                              R"(<attack/><attack effect_attach="Head" effect_attach2="head"/>)"
                              R"(<attack effect_attach="left-hand" effect_attach2=""/>)");
  ASSERT_EQ(set.attacks.size(), 5u);
  struct Expect {
    int32_t kind;
    const char* bone;
    int32_t kind2;
  };
  // Keywords are matched with their case: "head" is the head, but "Head" is taken as a bone of
  // that name. The two attributes differ when absent: the first falls back to ATTACH_BONE with an
  // empty name, the second stays 0. Given but empty, the second becomes ATTACH_BONE too, as the
  // last row shows.
  const Expect expected[] = {{ATTACH_BONE, "Bip01 Spine", 0},
                             {ATTACH_RIGHT_HAND, "", 0},
                             {ATTACH_BONE, "", 0},
                             {ATTACH_BONE, "Head", ATTACH_HEAD},
                             {ATTACH_LEFT_HAND, "", ATTACH_BONE}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(set.attacks[i].effect_attach, expected[i].kind);
    EXPECT_EQ(Str(set.attacks[i].effect_attach_bone), expected[i].bone);
    EXPECT_EQ(set.attacks[i].effect_attach2, expected[i].kind2);
    EXPECT_EQ(Str(set.attacks[i].effect_attach2_bone), "");
  }
}

TEST_F(AttackSetTest, GivenAttributesAreReadAndNamesResolvedThroughTheirManagers) {
  const cAttackDefinition a =
      One(R"(anim="swing" callback="Hit" invoke="Try" sound="clang" soundB="clong" random_sound="256" )"
          R"(activation="400" refire="900" effect_activation="120" effect_lockflag="0" chance="0.25" )"
          R"(require_level="3" orient="0" checkrange="7" missile="arrow" effect="sparks" )"
          R"(secondary_effect="splash" secondary_effect_activation="50" secondary_effect_z="2.5" )"
          R"(xoffset="1" zoffset="-3" use_effect_offset="2" allow_repeat_attack="0" )"
          R"(camera_shaking_magnitude="3" camera_shaking_duration="600")");
  EXPECT_EQ(Str(a.anim), "swing");
  EXPECT_EQ(Str(a.callback), "Hit");
  EXPECT_EQ(Str(a.invoke), "Try");
  EXPECT_EQ(Str(a.sound), "clang");
  EXPECT_EQ(Str(a.soundB), "clong");
  EXPECT_EQ(a.random_sound, 0);  // the low byte of 256
  EXPECT_EQ(a.activation, 400);
  EXPECT_EQ(a.refire, 900);
  EXPECT_EQ(a.effect_activation, 120);
  EXPECT_EQ(a.effect_lockflag, 0);
  EXPECT_FLOAT_EQ(a.chance, 0.25f);
  EXPECT_EQ(a.require_level, 3);
  EXPECT_EQ(a.orient, 0);
  EXPECT_EQ(a.checkrange, 7);
  EXPECT_EQ(a.effect, 2);
  EXPECT_EQ(a.secondary_effect, 5);
  EXPECT_EQ(a.secondary_effect_activation, 50);
  EXPECT_FLOAT_EQ(a.secondary_effect_z, 2.5f);
  EXPECT_FLOAT_EQ(a.effect_offset[0], 1.0f);
  // The middle component has no attribute in this document and stays 0 while its neighbours are
  // set.
  EXPECT_FLOAT_EQ(a.effect_offset[1], 0.0f);
  EXPECT_FLOAT_EQ(a.effect_offset[2], -3.0f);
  // The given 2 is stored as 1: this attribute is reduced to a flag, unlike random_sound, which
  // keeps its low byte.
  EXPECT_EQ(a.use_effect_offset, 1);
  EXPECT_EQ(a.allow_repeat_attack, 0);
  EXPECT_FLOAT_EQ(a.camera_shaking_magnitude, 3.0f);
  EXPECT_EQ(a.camera_shaking_duration, 600);

  // Names no manager knows give -1 and leave the rest of the attack readable.
  const cAttackDefinition unknown = One(R"(missile="bolt" effect="smoke" camera_shaking_duration="600")");
  EXPECT_EQ(unknown.missile, -1);
  EXPECT_EQ(unknown.effect, -1);
  EXPECT_EQ(unknown.camera_shaking_duration, -1);  // a lone duration shakes nothing
  // A magnitude without a duration also leaves -1, so a duration is stored when both are given, as
  // with 3 and 600 above.
  EXPECT_EQ(One(R"(camera_shaking_magnitude="2")").camera_shaking_duration, -1);
}

TEST_F(AttackSetTest, DescriptionsListIdsUpToTheFirstGapAndTakeOneKind) {
  const cAttackSet set =
      Read(R"(<attack_description attack_id0="0" attack_id1="2" attack_id3="5" name="[N]" text="[T]" chance="0.5" )"
           R"(iconX="3" iconY="4" require_level="2" type="melee" ranged="1"/>)"
           R"(<attack_description melee="1" ranged="1"/>)"
           R"(<attack_description type="spell" melee="1"/>)"
           R"(<attack_description ranged="1" melee="0"/>)");
  ASSERT_EQ(set.descriptions.size(), 4u);
  const cAttackDescription& d = set.descriptions[0];
  // attack_id2 is missing, so reading stops there and the 5 of attack_id3 is never reached.
  EXPECT_EQ(d.attackIds, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Str(d.name), "[N]");
  EXPECT_EQ(Str(d.text), "[T]");
  EXPECT_FLOAT_EQ(d.chance, 0.5f);
  EXPECT_EQ(d.iconX, 3);
  EXPECT_EQ(d.iconY, 4);
  EXPECT_EQ(d.require_level, 2);
  // A type attribute decides alone: "melee" wins and ranged="1" is ignored. Without it the melee
  // and ranged flags combine, as in the second description.
  EXPECT_EQ(d.flags, ATTACK_DESCRIPTION_MELEE);
  EXPECT_EQ(set.descriptions[1].flags, ATTACK_DESCRIPTION_MELEE | ATTACK_DESCRIPTION_RANGED);
  // An unknown type still counts as given, so melee="1" is not consulted and no flag is set.
  EXPECT_EQ(set.descriptions[2].flags, 0);
  EXPECT_EQ(set.descriptions[3].flags, ATTACK_DESCRIPTION_RANGED);
  EXPECT_TRUE(set.descriptions[1].attackIds.empty());
  EXPECT_EQ(set.descriptions[1].iconX, -1);
  // A description's chance defaults to 0, whereas an attack's defaults to 1.
  EXPECT_FLOAT_EQ(set.descriptions[1].chance, 0.0f);
}

TEST_F(AttackSetTest, TheRegistryGivesArmiesAndBuildingsTheirAttacksAndChestsNone) {
  WriteGameData(R"(<Army name="a" id="1" race="mortal" size="small"><flags/><attack callback="A0"/>)"
                R"(<attack callback="A1" chance="0.3"/><attack_description attack_id0="1"/></Army>)"
                R"(<StrategicPoint name="p" id="2"><flags/><attack missile="arrow"/></StrategicPoint>)"
                R"(<TreasureChest name="c" id="3"><flags/><attack/></TreasureChest>)");
  cActiveObjectManager* registry = Load();
  // The strategic point names a missile that this document does not define; that is not counted as
  // an error.
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  const auto* army = dynamic_cast<const cMapObjectActive*>(registry->GetType("a"));
  const auto* point = dynamic_cast<const cMapObjectActive*>(registry->GetType("p"));
  const auto* chest = dynamic_cast<const cMapObjectActive*>(registry->GetType("c"));
  // dynamic_cast gives null both for a type that was not loaded and for one of another class, so
  // this stops the test before the pointers are used.
  ASSERT_TRUE(army && point && chest);
  ASSERT_EQ(army->m_attacks.attackCount, 2);
  EXPECT_EQ(Str(army->m_attacks.attacks[1].callback), "A1");
  EXPECT_FLOAT_EQ(army->m_attacks.attacks[1].chance, 0.3f);
  ASSERT_EQ(army->m_attacks.descriptions.size(), 1u);
  ASSERT_EQ(point->m_attacks.attackCount, 1);
  // The chest's element does hold an attack, so a count of 0 shows that it was passed over.
  EXPECT_EQ(chest->m_attacks.attackCount, 0);
  EXPECT_TRUE(chest->m_attacks.attacks.empty());
}

TEST_F(AttackSetTest, AnOverlongAttackTextRefusesItsType) {
  // One text of 300 characters costs the army as a whole, not just the attack or its callback, and
  // is reported once.
  WriteGameData(R"(<Army name="a" id="1" race="mortal" size="small"><flags/><attack callback=")" +
                std::string(300, 'x') + R"("/></Army>)");
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(registry->GetType("a"), nullptr);
  EXPECT_EQ(gamedata::ErrorCount(), 1);
}

}  // namespace QM_FILE_LOCAL
