/*
 * Reads ages, civilisations and realms and checks their capacity, name lookup, unit groups and
 * error handling. Most tests write a small file and let the first GetInstance call read it; the
 * level loader's path instead feeds elements one by one through ReadElement and closes with
 * EndElementPass. Civilisations depend on ages, since each stores its age as an index found by
 * name. All three lists read the same file, so data must be written before the first access.
 */
#include "Game/GameData/cAgeManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Base/cXMLFile.h"
#include "GameDataLoadFixture.h"

namespace QM_FILE_LOCAL {

class AgeCivRealmTest : public GameDataLoadFixture {};

// Names run from age0 to age(count - 1), so a name's number is also its expected index.
std::string Ages(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "<Age name=\"age" + std::to_string(i) + "\" text=\"[T]\"/>";
  return out;
}

TEST_F(AgeCivRealmTest, ListsStopAtTheirCapacityAndFindTheFirstExactName) {
  // Twelve ages are written and ten fit: age10 and the second age3 fall beyond the end and are
  // dropped without an error.
  WriteGameData(Ages(11) + R"(<Age name="age3" text="[again]"/>
    <Civ name="one" text="[1]" age="age2"/><Civ name="two" text="[2]" age="age2"/><Civ name="three" text="[3]" age="age2"/>
    <Civ name="lost" text="[4]" age="Age2"/><Realm name="r" text="[R]"/>)");
  cAgeManager* ages = cAgeManager::GetInstance();
  EXPECT_EQ(ages->GetCount(), 10);
  EXPECT_EQ(ages->GetIndex("age3"), 3);
  EXPECT_EQ(ages->GetIndex("AGE3"), -1);
  EXPECT_EQ(ages->GetIndex("age10"), -1);
  EXPECT_STREQ(ages->m_sourcePath.GetText(), "Assets\\GameData.xml");

  cCivManager* civs = cCivManager::GetInstance();
  ASSERT_EQ(civs->GetCount(), 4);
  // "Age2" matches no age because of its capital, but the civilisation itself stays in the list.
  EXPECT_EQ(civs->Get(3)->age, -1) << "the age name compares exactly";
  CivDefinition* found[3] = {};
  // Three civilisations belong to age 2, but the room given is 2, so the third is neither counted
  // nor written.
  EXPECT_EQ(civs->GetCivsOfAge(2, found, 2), 2);
  EXPECT_STREQ(found[1]->name, "two");
  EXPECT_EQ(found[2], nullptr);
  EXPECT_EQ(cRealmManager::GetInstance()->Get(0)->index, 0);
  EXPECT_EQ(gamedata::ErrorCount(), 0);
}

TEST_F(AgeCivRealmTest, DamagedEntriesAreRefusedWithAnError) {
  struct Case {
    const char* what;
    std::string element;
    const char* error;
  };
  // The long values have 50 characters where 49 fit.
  const Case cases[] = {
      {"a name longer than its field", "<Realm name=\"" + std::string(50, 'r') + "\" text=\"[R]\"/>",
       "\"name\" longer than 49 characters"},
      {"a text longer than its field", "<Realm name=\"r\" text=\"" + std::string(50, 't') + "\"/>",
       "\"text\" longer than 49 characters"},
      {"no text", R"(<Realm name="r"/>)", "lacks the required attribute \"text\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestroyAll();
    WriteGameData(c.element + R"(<Realm name="ok" text="[OK]"/>)");
    cRealmManager* realms = cRealmManager::GetInstance();
    EXPECT_EQ(realms->GetCount(), 1);
    // The refused realm comes first in the file and leaves no gap: the next one gets index 0.
    EXPECT_EQ(realms->GetIndex("ok"), 0);
    EXPECT_EQ(gamedata::ErrorCount(), 1);
    EXPECT_NE(std::string(gamedata::LastError()).find(c.error), std::string::npos) << gamedata::LastError();
  }
}

TEST_F(AgeCivRealmTest, UnitGroupsAreReadInOrderAndADamagedGroupIsLeftOut) {
  // The long heading consists of exactly 48 letters, which is already one too many to be kept.
  WriteGameData(R"(<Age name="a" text="[A]"/>
    <Civ name="c" text="[C]" age="a">
      <UnitGroup heading="[FOOT]" value="7"><Unit type="spear"/><Unit/><Unit type="bow"/></UnitGroup>
      <UnitGroup value="1"><Unit type="lost"/></UnitGroup>
      <UnitGroup heading=")" +
                std::string(48, 'h') + R"("><Unit type="lost"/></UnitGroup>
      <UnitGroup heading="[EMPTY]"/>
    </Civ>
    <Realm name="r" text="[R]"><UnitGroup heading="[BROOD]"><Unit type="thorn"/></UnitGroup></Realm>
    <Realm name="bare" text="[B]"/>)");
  const CivDefinition* civ = cCivManager::GetInstance()->Get(0);
  ASSERT_NE(civ, nullptr);
  ASSERT_EQ(civ->unitGroups.size(), 2u) << "the groups without a heading or with one too long are left out";
  EXPECT_STREQ(civ->unitGroups[0].heading, "[FOOT]");
  EXPECT_EQ(civ->unitGroups[0].value, 7);
  EXPECT_EQ(civ->unitGroups[0].types, (std::vector<std::string>{"spear", "bow"}))
      << "a unit without its type is left out";
  EXPECT_STREQ(civ->unitGroups[1].heading, "[EMPTY]");
  // A group without a value gets 0, and one without units is still kept.
  EXPECT_EQ(civ->unitGroups[1].value, 0);
  EXPECT_TRUE(civ->unitGroups[1].types.empty());
  // One error each for the unit without a type, the group without a heading and the group whose
  // heading is too long.
  EXPECT_EQ(gamedata::ErrorCount(), 3) << gamedata::LastError();

  const cRealmManager* realms = cRealmManager::GetInstance();
  ASSERT_EQ(realms->GetCount(), 2);
  ASSERT_EQ(realms->Get(0)->unitGroups.size(), 1u);
  EXPECT_EQ(realms->Get(0)->unitGroups[0].types, std::vector<std::string>{"thorn"});
  EXPECT_TRUE(realms->Get(1)->unitGroups.empty());
}

// The level loader's pass hands elements over in document order: a civilisation met before any
// age makes the age list read whole, and the pass's own ages are then ignored.
TEST_F(AgeCivRealmTest, TheLoadersPassResolvesAgesAsItMeetsThem) {
  // The civilisation "early" stands before both ages and names the second, so its age can be found
  // only if the whole age list is read at that moment.
  const char* const kBody = R"(<Civ name="early" text="[E]" age="late"/><Age name="first" text="[F]"/>
                               <Age name="late" text="[L]"/><Civ name="second" text="[S]" age="late"/>)";
  WriteGameData(kBody);
  cXMLFile xml;
  ASSERT_TRUE(xml.SetFileName("Assets/GameData.xml") && xml.Load());
  XmlElement* root = xml.FindRoot("GameData");
  int index = 0;
  while (XmlElement* element = NextXmlChild(root, &index)) {
    // Elements are handed over in file order, as the outcome depends on which ages have been met
    // before a civilisation.
    if (gamedata::NameIs(element, "Age")) cAgeManager::ReadElement(xml, element);
    if (gamedata::NameIs(element, "Civ")) cCivManager::ReadElement(xml, element);
  }
  // Both passes are closed before the lists are queried.
  cAgeManager::EndElementPass();
  cCivManager::EndElementPass();
  EXPECT_EQ(cAgeManager::GetInstance()->GetCount(), 2) << "read whole once, not again by the pass";
  EXPECT_EQ(cCivManager::GetInstance()->Get(0)->age, 1);
  EXPECT_EQ(cCivManager::GetInstance()->Get(1)->age, 1);

  // Ages that precede a civilisation in the pass are all it can see.
  DestroyAll();
  // Here one age has already been met when the civilisation arrives, so the list is not read whole
  // and "late" is still unknown. The result is -1, although both ages are present at the end.
  WriteGameData(R"(<Age name="first" text="[F]"/><Civ name="c" text="[C]" age="late"/><Age name="late" text="[L]"/>)");
  cXMLFile again;
  ASSERT_TRUE(again.SetFileName("Assets/GameData.xml") && again.Load());
  root = again.FindRoot("GameData");
  // The index belongs to the previous document and has to start at 0 again, or the walk would skip
  // elements of the new root.
  index = 0;
  while (XmlElement* element = NextXmlChild(root, &index)) {
    if (gamedata::NameIs(element, "Age")) cAgeManager::ReadElement(again, element);
    if (gamedata::NameIs(element, "Civ")) cCivManager::ReadElement(again, element);
  }
  cAgeManager::EndElementPass();
  cCivManager::EndElementPass();
  EXPECT_EQ(cCivManager::GetInstance()->Get(0)->age, -1);
  EXPECT_EQ(cAgeManager::GetInstance()->GetCount(), 2);
}

TEST_F(AgeCivRealmTest, ReloadReadsAValidCustomFileElseTheDemosOwn) {
  WriteGameData(R"(<Realm name="demo" text="[D]"/>)");
  cRealmManager* realms = cRealmManager::GetInstance();
  // GetInstance has already read the demo's list. The named file does not exist, so the demo's
  // file is read instead, and a count of 1 shows that the old entries were replaced and not added
  // to.
  realms->Reload("missing.xml");
  EXPECT_EQ(realms->GetIndex("demo"), 0);
  EXPECT_EQ(realms->GetCount(), 1);
}

}  // namespace QM_FILE_LOCAL
