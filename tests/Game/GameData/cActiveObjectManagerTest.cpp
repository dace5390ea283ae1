/*
 * Loads game data into the type registry and checks the resulting table: counts, ids, links
 * between types, defaults, limits and error lines. A test either uses the demo's data or writes a
 * small XML text, calls Load, then fetches types by id, name or table index. Most fetched types
 * are cast with static_cast, which checks nothing, so the id or name used must belong to an
 * element of that kind. Production and upgrade entries name other types, and those names are
 * resolved to ids whatever the order of the elements.
 */
#include "Game/GameData/cActiveObjectManager.h"

#include <gtest/gtest.h>

#include <string>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/cArmy.h"
#include "Game/GameData/cChest.h"
#include "Game/GameData/cCity.h"
#include "Game/GameData/cDemonStone.h"
#include "Game/GameData/cLair.h"
#include "Game/GameData/cMapObjectDisplayManager.h"
#include "Game/GameData/cSite.h"
#include "Game/GameData/cVillage.h"
#include "Game/Displays/cBuildingDisplay.h"
#include "GameDataLoadFixture.h"
#include "DebugLogFile.h"

namespace QM_FILE_LOCAL {

class TypeRegistryTest : public GameDataLoadFixture {};

// Order matters here, since tests below compare indexes: first, thorn and fen are 0, and second,
// rot and copper are 1.
const char* const kLists = R"(
  <Age name="first" text="[A1]"/><Age name="second" text="[A2]"/>
  <Realm name="thorn" text="[R1]"/><Realm name="rot" text="[R2]"/>
  <Civ name="fen" text="[C1]" age="first"/><Civ name="copper" text="[C2]" age="second"/>)";

// --- The demo game data ---------------------------------------------------------------------

TEST_F(TypeRegistryTest, TheDemoGameDataLoadsItsWholeRosterWithoutErrors) {
  UseDemoGameData();
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  EXPECT_EQ(ReadWholeFile(DebugLogFile(kMissingFlagsFile).c_str()), "") << "every type has its flags";

  struct Kind {
    const char* name;
    int16_t count, start;
    int16_t firstId;
  };
  // The start value is the table index of the first type of its kind, so looking it up must give
  // the id of that kind's first element.
  const Kind kinds[] = {
      {"army", registry->m_armyCount, registry->m_armyStart, 1},
      {"lair", registry->m_lairCount, registry->m_lairStart, 2000},
      {"city", registry->m_cityCount, registry->m_cityStart, 2020},
      {"village", registry->m_villageCount, registry->m_villageStart, 2030},
      {"site", registry->m_siteCount, registry->m_siteStart, 2050},
      {"portal", registry->m_portalCount, registry->m_portalStart, 2140},
      {"demonstone", registry->m_demonstoneCount, registry->m_demonstoneStart, 2070},
      {"strategic point", registry->m_strategicPointCount, registry->m_strategicPointStart, 2080},
      {"chest", registry->m_chestCount, registry->m_chestStart, 2090},
  };
  // These counts run parallel to the kinds above; a kind added or moved there needs the same
  // change here.
  const int16_t expectedCounts[] = {33, 4, 4, 3, 9, 6, 8, 1, 1};
  int total = 0;
  for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
    EXPECT_EQ(kinds[i].count, expectedCounts[i]) << kinds[i].name;
    // This stops the test on a null entry, because the next line dereferences it.
    ASSERT_NE(registry->GetTypeAt(kinds[i].start), nullptr) << kinds[i].name;
    EXPECT_EQ(registry->GetTypeAt(kinds[i].start)->m_id, kinds[i].firstId) << kinds[i].name;
    total += kinds[i].count;
  }
  // The nine counts add up to 69, so a type in the table that belongs to no counted kind would
  // make the two sides differ.
  EXPECT_EQ(registry->GetTypeCount(), total);
  // Buildings are every kind except armies and chests: 69 - 33 - 1 = 35.
  EXPECT_EQ(registry->m_buildingCount, 4 + 4 + 3 + 9 + 6 + 8 + 1);

  for (int i = 0; i < registry->GetTypeCount(); ++i)
    EXPECT_NE(registry->GetTypeAt(i)->m_display, nullptr) << registry->GetTypeAt(i)->m_name.GetText();

  // Ages and realms stand in flag-bit order; cities and lairs find theirs by name.
  EXPECT_EQ(cAgeManager::GetInstance()->GetIndex("First Age"), 0);
  EXPECT_EQ(cAgeManager::GetInstance()->GetIndex("Second Age"), 1);
  EXPECT_EQ(cRealmManager::GetInstance()->GetIndex("Thornwild"), 0);
  EXPECT_EQ(cRealmManager::GetInstance()->GetIndex("Dreamrot"), 1);
  EXPECT_EQ(cCivManager::GetInstance()->Get(1)->age, 1);
  // The civilisation is stored as an index into the list of civilisations, not as a name or an id.
  EXPECT_EQ(static_cast<cCity*>(registry->GetTypeById(2022))->m_own.civ, 1);
  EXPECT_EQ(static_cast<cLair*>(registry->GetTypeById(2001))->m_own.realm, 1);
  EXPECT_EQ(static_cast<cSite*>(registry->GetTypeById(2058))->m_own.siteType, 8);
  EXPECT_EQ(static_cast<cVillage*>(registry->GetTypeById(2035))->m_own.isCamp, 1);
  EXPECT_EQ(static_cast<cArmy*>(registry->GetTypeById(612))->m_cloak, 2);

  // Cities come before the sites they build: the second pass finds them all the same.
  const cCity* town = static_cast<cCity*>(registry->GetTypeById(2020));
  // The first index is the race and the second the production kind: row 0, kind 1 holds what
  // mortals can build here. The assertion protects the element access that follows.
  ASSERT_EQ(town->m_production.count[0][1], 7);
  EXPECT_EQ(town->m_production.lists[0][1][0].id, 2050);
  // Ages are kept as flag bits rather than indexes, so 4 is the bit 0x4 that the flag word
  // "earlybronze" also gives.
  EXPECT_EQ(town->m_production.lists[0][0][0].ageBits, 4);
  ASSERT_EQ(town->m_upgradeRules.size(), 1);
  EXPECT_EQ(town->m_upgradeRules[0].targets[0], 2021);

  // The tower and the barracks face outward from their owner; the others shelter behind it.
  for (int i = 0; i < registry->m_siteCount; ++i) {
    // Adding i to the start index works because the demo data keeps its sites next to one another
    // in the table.
    const cBuilding* site = static_cast<const cBuilding*>(registry->GetTypeAt(registry->m_siteStart + i));
    const std::string name = site->m_name.GetText();
    // Comparing both truth values checks the two front sites and also that no other site claims to
    // be one.
    EXPECT_EQ(site->IsFrontAttachment(), name == "site_tower" || name == "site_barracks") << name;
  }
  // Towns face the way their gate does; a site has no offset, so its attachments centre on it.
  int32_t x = 0, y = 0;
  static_cast<const cBuildingDisplay*>(town->m_display)->GetAttachmentOffset(&x, &y);
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 90);
  // x and y still hold 60 and 90 from the town, so the zeros below prove that the call writes them
  // even when there is no offset.
  static_cast<const cBuildingDisplay*>(registry->GetTypeById(2050)->m_display)->GetAttachmentOffset(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// The roster keeps to what the issue asks of every type: a flags child, and an attack for
// every kind that reads attacks. Displays name the models that the model tool makes.
TEST_F(TypeRegistryTest, EveryDemoTypeHasFlagsAnAttackAndItsTextAndEveryDisplayAModel) {
  UseDemoGameData();
  cXMLFile xml;
  ASSERT_TRUE(xml.SetFileName("Assets/GameData.xml") && xml.Load());
  XmlElement* root = xml.FindRoot("GameData");
  ASSERT_NE(root, nullptr);
  const char* const kTypes[] = {"Army", "City", "Lair", "Village", "Portal", "Site", "Demonstone", "StrategicPoint"};
  const char* const kDisplays[] = {"ArmyDisplay", "ChestDisplay", "BuildingDisplay", "FeatureDisplay"};
  // The text library is looked up from the source tree; without the variable the current directory
  // stands in for it.
  const char* source = std::getenv("QM_SOURCE_DIR");
  const std::string texts = ReadWholeFile((std::string(source ? source : ".") + "/data/English/VQRText.xml").c_str());
  // An unreadable library would otherwise surface as one failure for each type instead of a single
  // clear one.
  ASSERT_FALSE(texts.empty());
  int types = 0, displays = 0;
  int index = 0;
  // NextXmlChild advances index itself, so it must start at 0 and be left alone in the loop.
  // Nested elements are reached through Child below, not by this walk.
  while (XmlElement* element = NextXmlChild(root, &index)) {
    const std::string name = element->name ? element->name : "";
    // A chest needs flags but no attack, which is why it is checked apart from the kinds in
    // kTypes.
    if (gamedata::NameIs(element, "TreasureChest")) {
      EXPECT_NE(gamedata::Child(element, "flags"), nullptr);
    }
    for (const char* type : kTypes) {
      if (name != type) continue;
      ++types;
      // The closing quote is part of the search text, so a tag that is merely the beginning of a
      // longer one does not count as found. The ?: operator, a GNU extension, replaces a null
      // attribute, from which a std::string must not be built.
      const std::string tag = std::string("tag=\"") + (xml.GetAttribute(element, "text") ?: "") + "\"";
      EXPECT_NE(texts.find(tag), std::string::npos) << "a display name from the text library: " << tag;
      EXPECT_NE(gamedata::Child(element, "flags"), nullptr) << xml.GetAttribute(element, "name");
      EXPECT_NE(gamedata::Child(element, "attack"), nullptr) << xml.GetAttribute(element, "name");
    }
    for (const char* display : kDisplays) {
      // The entry named Default is exempt from needing a model and a directory.
      if (name != display || std::string(xml.GetAttribute(element, "name") ?: "") == "Default") continue;
      ++displays;
      EXPECT_STRNE(xml.GetAttribute(element, "model") ?: "", "") << xml.GetAttribute(element, "name");
      EXPECT_STRNE(xml.GetAttribute(element, "dir") ?: "", "") << xml.GetAttribute(element, "name");
    }
  }
  // One less than the 69 types of the registry, since the chest is not in kTypes.
  EXPECT_EQ(types, 68);
  EXPECT_GT(displays, types);
}

// --- Loading --------------------------------------------------------------------------------

TEST_F(TypeRegistryTest, AProductionNamingALaterTypeResolvesAndTheSamePathLoadsOnce) {
  WriteGameData(std::string(kLists) + R"(
    <Army name="scout" id="3" race="mortal" size="small" cost_gold="40"><flags/></Army>
    <City name="town" id="2020" civ="fen">
      <flags/><population max="20"/>
      <production name="tower" type="building" race="mortal" age="iron"/>
      <production name="scout" type="army" race="mortal" age="modern" extra_text="[X]"/>
      <production name="husk" type="army" race="demon"/>
      <production name="fireball" type="spell" race="mortal"/>
    </City>
    <Site name="tower" id="2056" site_type="tower" cost_gold="100"><flags/><population/></Site>
    <Army name="husk" id="1700" race="demon" size="small"><flags/></Army>)");
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  const cCity* town = static_cast<cCity*>(registry->GetTypeById(2020));
  ASSERT_NE(town, nullptr);
  const cProductionLists& production = town->m_production;
  ASSERT_EQ(production.count[0][PRODUCTION_BUILDING], 1);
  EXPECT_EQ(production.lists[0][PRODUCTION_BUILDING][0].id, 2056);
  // The price comes from the tower's own cost_gold; the production element carries none, so this
  // also depends on the later type having been read.
  EXPECT_EQ(production.lists[0][PRODUCTION_BUILDING][0].cost.m_amount[cResourceAmounts::GOLD], 100.0f);
  // Iron is the bit 0x10, which is 16, the same value the flag word "iron" gives.
  EXPECT_EQ(production.lists[0][PRODUCTION_BUILDING][0].ageBits, 16);
  // Husk is an army too, but its race puts it in row 1, so this row holds just the scout.
  ASSERT_EQ(production.count[0][PRODUCTION_ARMY], 1);
  // "modern" is a flag word with a bit of its own, yet as a production age it gives 0 and the
  // entry is still kept.
  EXPECT_EQ(production.lists[0][PRODUCTION_ARMY][0].ageBits, 0) << "an age the table lacks";
  EXPECT_STREQ(production.lists[0][PRODUCTION_ARMY][0].extraText.GetText(), "[X]");
  ASSERT_EQ(production.count[1][PRODUCTION_ARMY], 1) << "the demon row";
  EXPECT_EQ(production.lists[1][PRODUCTION_ARMY][0].id, 1700);
  EXPECT_EQ(production.count[0][PRODUCTION_SPELL], 0) << "a spell no one knows is skipped";

  const int16_t count = registry->GetTypeCount();
  registry->LoadData();
  EXPECT_EQ(registry->GetTypeCount(), count);
  // An equal count could also follow a complete reload; the unchanged pointer together with it is
  // the stronger sign that the table was left alone.
  EXPECT_EQ(registry->GetTypeById(2020), town) << "the same file is not read again";

  // Another file's types go before the next file is read: the table never holds both.
  registry->m_typesFile.Assign("Scenario\\Other\\GameData.xml");
  registry->LoadData();
  EXPECT_EQ(registry->GetTypeCount(), count);
  // Indexes follow file order: scout is 0 and town is 1. Had the first four types stayed in front,
  // the new town would be at 5.
  EXPECT_EQ(registry->m_cityStart, 1);
}

// An empty flags element is enough to count as present. The whole file is compared, so a line for
// the second army, or a repeated line for the first, would fail.
TEST_F(TypeRegistryTest, ATypeWithoutFlagsWritesOneLineToTheMissingFlagsList) {
  WriteGameData(R"(<Army name="bare" id="1" race="mortal" size="small"/>
                   <Army name="flagged" id="2" race="mortal" size="small"><flags/></Army>)");
  Load();
  EXPECT_EQ(ReadWholeFile(DebugLogFile(kMissingFlagsFile).c_str()), "WARNING: bare is missing flags\n");
}

TEST_F(TypeRegistryTest, AnUnknownIdIsNotFoundAndIsNotAdded) {
  WriteGameData(R"(<Army name="first" id="5" race="mortal" size="small"><flags/></Army>)");
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(registry->GetTypeIndex(999), -1);
  EXPECT_EQ(registry->GetTypeById(999), nullptr);
  // This has to come after the lookups: one that inserts a default entry for an absent key, as
  // operator[] of the standard maps does, would have made the size 2.
  EXPECT_EQ(registry->m_typeIndexById.size(), 1u);
  EXPECT_EQ(registry->GetTypeById(5)->m_name.GetText(), std::string("first"));
}

// No data file is written here. The path is remembered even though nothing was read, and a
// remembered path is what keeps LoadData from reading again. The chest limit shows the value the
// registry holds when no Globals element sets it.
TEST_F(TypeRegistryTest, AMissingFileLoadsNothingAndIsNotRetried) {
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(registry->GetTypeCount(), 0);
  EXPECT_STREQ(registry->m_typesFile.GetText(), "Assets\\GameData.xml");
  EXPECT_EQ(registry->m_chestGuardHpMax, 600);
}

// Damaged elements are refused whole, with one error line, and the rest of the file loads;
// the second pass still gives each building its own lists, past the refused element, the
// globals and the elements that are not types.
TEST_F(TypeRegistryTest, DamagedTypeElementsAreRefusedWholeWithTheirError) {
  // Well past the limit of 255 characters for a type name.
  const std::string longName(300, 'n');
  struct Case {
    const char* what;
    std::string element;
    const char* error;
  };
  // Every element has a single flaw, and error is a part of the line expected for it. The sound
  // and callback names are one character over their limits, 50 against 49 and 35 against 34. The
  // last case is well formed by itself and is refused because "good" comes first and holds id
  // 2020. A flaw in a child element, such as a production without a type, costs the entire parent.
  const Case cases[] = {
      {"unknown element", R"(<Army name="bad" id="9" race="mortal" size="small"><flags/><flagz/></Army>)",
       "unknown element \"flagz\""},
      {"army without race", R"(<Army name="bad" id="9" size="small"><flags/></Army>)",
       "lacks the required attribute \"race\""},
      {"type without id", R"(<Army name="bad" race="mortal" size="small"><flags/></Army>)",
       "lacks the required attribute \"id\""},
      {"city without civ", R"(<City name="bad" id="9"><flags/><population/></City>)",
       "lacks the required attribute \"civ\""},
      {"city without population", R"(<City name="bad" id="9" civ="fen"><flags/></City>)",
       "lacks its \"population\" element"},
      {"demonstone without stats",
       R"(<Demonstone name="bad" id="9" hu_cooldown="1" de_cooldown="1"><flags/></Demonstone>)",
       "lacks its \"stats\" element"},
      {"resource event without side",
       R"(<Lair name="bad" id="9" realm="thorn"><flags/><resource_event type="on_create" race="demon"/></Lair>)",
       "lacks the required attribute \"side\""},
      {"production without type",
       R"(<Lair name="bad" id="9" realm="thorn"><flags/><production name="x" race="demon"/></Lair>)",
       "lacks the required attribute \"type\""},
      {"overlong name", "<Army name=\"" + longName + "\" id=\"9\" race=\"mortal\" size=\"small\"><flags/></Army>",
       "\"name\" longer than 255 characters"},
      {"overlong sound",
       "<Army name=\"bad\" id=\"9\" race=\"mortal\" size=\"small\" soundfile=\"" + std::string(50, 's') +
           "\"><flags/></Army>",
       "\"soundfile\" longer than 49 characters"},
      {"overlong callback",
       "<Demonstone name=\"bad\" id=\"9\" hu_cooldown=\"1\" de_cooldown=\"1\" hu_callback=\"" + std::string(35, 'c') +
           "\"><flags/><stats/></Demonstone>",
       "\"hu_callback\" longer than 34 characters"},
      {"duplicate id", R"(<Army name="bad" id="2020" race="mortal" size="small"><flags/></Army>)",
       "repeats the id 2020 of \"good\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases use the same path, and a path already loaded is not read again, so the previous
    // case must be torn down before Load.
    DestroyAll();
    // Good and tower name each other, with the damaged element and three non-types between them. A
    // second pass that matched elements to types by bare position would give tower's list to the
    // wrong type or to none.
    WriteGameData(std::string(kLists) + R"(
      <City name="good" id="2020" civ="fen"><flags/><population/><production name="tower" type="building" race="mortal"/></City>
      <Globals chest_max="3"/><Promotion name="veteran"/><Terrain name="grass"/>
      )" + c.element +
                  R"(
      <Site name="tower" id="2056"><flags/><population/><production name="good" type="building" race="mortal"/></Site>)");
    cActiveObjectManager* registry = Load();
    // Exactly one line: the second pass meets the refused element again and must not report it
    // twice.
    EXPECT_EQ(gamedata::ErrorCount(), 1);
    EXPECT_NE(std::string(gamedata::LastError()).find(c.error), std::string::npos) << gamedata::LastError();
    EXPECT_EQ(registry->GetType("bad"), nullptr);
    EXPECT_EQ(registry->GetTypeCount(), 2);
    const cBuilding* good = static_cast<cBuilding*>(registry->GetTypeById(2020));
    const cBuilding* tower = static_cast<cBuilding*>(registry->GetTypeById(2056));
    ASSERT_NE(good, nullptr);
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(good->m_production.count[0][PRODUCTION_BUILDING], 1);
    // Each of the two lists leads to the other building, so a list that was swapped or left empty
    // shows up here or in the last check.
    EXPECT_EQ(good->m_production.lists[0][PRODUCTION_BUILDING][0].id, 2056);
    ASSERT_EQ(tower->m_production.count[0][PRODUCTION_BUILDING], 1);
    EXPECT_EQ(tower->m_production.lists[0][PRODUCTION_BUILDING][0].id, 2020);
  }
}

// --- The lists of a type element -------------------------------------------------------------

TEST_F(TypeRegistryTest, UpgradeRulesRequirementsEventsAndAiDataAreReadAsWritten) {
  WriteGameData(std::string(kLists) + R"(
    <Lair name="den" id="2000" realm="rot" texthelp="[HELP]" OnCreate="DenBuilt" OnRaze="">
      <flags/>
      <requirement text="[NEEDS]" tech="masonry"/><requirement building="den"/><requirement/>
      <upgrade race="mortal" civ="copper" realm="thorn" target="den" target2="nothing" action="raze" reputation="5" fear="9" time="100"/>
      <upgrade race="demon" realm="thorn" target="den" action="sideways"/>
      <resource_event type="on_destroy" race="demon" side="Me" souls="3" per_level="on"/>
      <resource_event type="later" race="mortal" side="enemy" gold="7"/>
      <AiData farm_id="2050" gate4_id="9"/><AiData mine_id="1"/>
    </Lair>)");
  cActiveObjectManager* registry = Load();
  const cLair* den = static_cast<cLair*>(registry->GetTypeById(2000));
  ASSERT_NE(den, nullptr);
  EXPECT_EQ(den->m_own.realm, 1);
  // The element has no race attribute; a lair counts as demon by itself.
  EXPECT_EQ(den->m_stats.m_race, 1);

  ASSERT_EQ(den->m_upgradeRules.size(), 2);
  const cUpgradeRule& raze = den->m_upgradeRules[0];
  EXPECT_EQ(raze.race, 0);
  // Copper is index 1 and thorn is index 0, so the value tells which attribute was used. The next
  // rule has no civ, and there thorn's 0 comes through.
  EXPECT_EQ(raze.civOrRealm, 1) << "the civilisation wins over the realm";
  ASSERT_EQ(raze.targetCount, 2);
  EXPECT_EQ(raze.targets[0], 2000);
  // A target name that matches no type keeps its place as -1 and still counts, so code that walks
  // the targets must expect -1.
  EXPECT_EQ(raze.targets[1], -1);
  EXPECT_EQ(raze.action, UPGRADE_RAZE);
  EXPECT_EQ(raze.cost.m_amount[cResourceAmounts::REPUTATION], 9.0f) << "fear replaces reputation";
  EXPECT_EQ(raze.time, 100);
  EXPECT_EQ(den->m_upgradeRules[1].civOrRealm, 0);
  // An unrecognised action does not drop the rule; it is kept with no action.
  EXPECT_EQ(den->m_upgradeRules[1].action, UPGRADE_NONE);
  EXPECT_EQ(den->m_upgradeRules[1].index, 1);

  const cTypeRequirements& needs = den->m_requirements;
  EXPECT_EQ(needs.count[cTypeRequirements::TEXT], 1);
  EXPECT_EQ(needs.count[cTypeRequirements::TECH], 0) << "a text and a tech land only in the text list";
  // The requirement without attributes adds nothing, so each of these lists has at most the one
  // entry written for it.
  EXPECT_EQ(needs.count[cTypeRequirements::BUILDING], 1);
  EXPECT_STREQ(needs.texthelp.GetText(), "[HELP]");

  ASSERT_EQ(den->m_resourceEventCount, 2);
  EXPECT_EQ(den->m_resourceEvents[0].trigger, RESOURCE_EVENT_DESTROY);
  // The side compares exactly, and text that matches no keyword falls to "other" instead of
  // raising an error.
  EXPECT_EQ(den->m_resourceEvents[0].sides, RESOURCE_SIDE_OTHER) << "\"Me\" is not \"me\"";
  EXPECT_EQ(den->m_resourceEvents[0].race, 1);
  EXPECT_EQ(den->m_resourceEvents[0].perLevel, 1);
  EXPECT_EQ(den->m_resourceEvents[0].amounts.m_amount[cResourceAmounts::SOULS], 3.0f);
  // "later" is no known trigger, and such a word is read as capture.
  EXPECT_EQ(den->m_resourceEvents[1].trigger, RESOURCE_EVENT_CAPTURE);
  EXPECT_EQ(den->m_resourceEvents[1].sides, RESOURCE_SIDE_ENEMY);

  EXPECT_EQ(den->m_aiIds.farm, 2050);
  EXPECT_EQ(den->m_aiIds.gate4, 9);
  // An id that is not given stays at -1. The second element does set mine to 1, which is how the
  // test notices if it is read.
  EXPECT_EQ(den->m_aiIds.mine, -1) << "only the first AiData is read";
  EXPECT_STREQ(den->m_values.scripts.m_slots[cBuildingEventScripts::ON_CREATE].GetFunction().GetText(), "DenBuilt");
}

TEST_F(TypeRegistryTest, KindValuesGlobalsAndChestEffects) {
  // The values are chosen to separate defaults from parsed input: chest_max is far beyond 16 bits,
  // chest_guard_hp_max is left out, one race is capitalised and one id attribute is in upper case.
  WriteGameData(std::string(kLists) + R"(
    <Globals army_hu_life_multi="2" chest_guard_hp_min="300" search_spies_cost="4" chest_max="1e9"/>
    <Army name="demon" id="1" race="Mortal" size="large" upkeep_food="2" OnCreate="Born"><flags/>
      <effects_army effect="cloak" type="spy"/></Army>
    <Army name="man" ID="2" race="mortal" size="small"><flags/></Army>
    <City name="c1" id="10" civ="fen"><flags/><population max="30"/></City>
    <City name="c2" id="11" civ="copper"><flags/><population max="30" start="5"/></City>
    <City name="c3" id="12" civ="fen"><flags/><population/></City>
    <City name="c4" id="13" civ="nobody"><flags/><population/></City>
    <TreasureChest name="chest" id="2090"><flags/>
      <Particle type="activate" name="first"/><Particle type="activate" name="second" yoffset="4"/></TreasureChest>)");
  cActiveObjectManager* registry = Load();
  EXPECT_EQ(gamedata::ErrorCount(), 0) << gamedata::LastError();
  EXPECT_EQ(registry->m_armyHuLifeMulti, 2.0f);
  EXPECT_EQ(registry->m_chestGuardHpMin, 300);
  // Setting the minimum leaves the maximum at its default of 600.
  EXPECT_EQ(registry->m_chestGuardHpMax, 600);
  EXPECT_EQ(registry->m_chestMax, INT16_MAX) << "a number beyond the field takes its limit";
  EXPECT_EQ(registry->m_searchSpiesCost, 4.0f);

  const cArmy* demon = static_cast<cArmy*>(registry->GetType("demon"));
  // "Mortal" with a capital fails the exact comparison, and a race that is not "mortal" becomes 1,
  // the demon side, without an error.
  EXPECT_EQ(demon->m_stats.m_race, 1) << "the race keyword compares exactly";
  EXPECT_EQ(demon->m_large, 1);
  EXPECT_EQ(demon->m_upkeepFood, 2.0f);
  // The element gives no blood upkeep, so this is the default of 1, not 0.
  EXPECT_EQ(demon->m_upkeepBlood, 1.0f);
  EXPECT_EQ(demon->m_cloak, 2);
  // The flags element is empty, so the army bit 0x1 comes from the kind of the element.
  EXPECT_EQ(demon->m_stats.m_flags & 1u, 1u);
  EXPECT_STREQ(demon->m_scripts.m_slots[cArmyEventScripts::ON_CREATE].GetFunction().GetText(), "Born");
  EXPECT_EQ(static_cast<cArmy*>(registry->GetType("man"))->m_stats.m_race, 0);
  EXPECT_EQ(registry->GetType("man")->m_id, 2) << "attribute names in any letter case";

  EXPECT_EQ(static_cast<cCity*>(registry->GetType("c1"))->m_own.start, 30) << "start defaults to max";
  EXPECT_EQ(static_cast<cCity*>(registry->GetType("c2"))->m_own.start, 5);
  // An unknown civilisation is no error; the city loads with -1 and belongs to no list by
  // civilisation.
  EXPECT_EQ(static_cast<cCity*>(registry->GetType("c4"))->m_own.civ, -1);
  // Zeroed first, so that a slot the call does not write can be recognised as null.
  cMapObject* found[3] = {};
  // The last argument is the room in the array. Two cities belong to civilisation 0, but with room
  // for one the call returns 1 and leaves the second slot alone.
  EXPECT_EQ(registry->GetCityTypes(0, found, 1), 1);
  EXPECT_EQ(found[1], nullptr);
  EXPECT_EQ(registry->GetCityTypes(0, found, 3), 2);
  // The matches are c1 and c3 in table order, with c2 passed over because it belongs to copper.
  EXPECT_EQ(found[1], registry->GetType("c3"));
  EXPECT_EQ(registry->GetCityTypes(5, found, 3), 0);

  const cChest* chest = static_cast<cChest*>(registry->GetTypeById(2090));
  // When two particles have the same type the later one replaces the earlier, and its offset comes
  // with it.
  EXPECT_STREQ(chest->m_openEffect.effect.GetText(), "second");
  EXPECT_EQ(chest->m_openEffect.offsetY, 4);
}

}  // namespace QM_FILE_LOCAL
