/*
 * Fills fixed-capacity, pointer-owning lists of ages, civilisations and realms from the children
 * of a file's GameData root. ReadFile empties the list and hands each matching element to Append,
 * which checks the shared name and text, lets the kind's ReadExtra read the rest, and stores a
 * heap copy. Civilisations turn their age name into an index into the age list while they are
 * read, so the ages must be in place first.
 */
#include "Game/GameData/cAgeManager.h"

#include <cstring>

#include "Framework/Base/cXMLFile.h"
#include "Game/GameData/BoundedText.h"
#include "Game/GameData/GameDataXml.h"
#include "Game/GameData/GameDataFile.h"

template <class Definition, int Capacity>
int16_t cDefinitionList<Definition, Capacity>::GetIndex(const char* name) const {
  if (!name) return -1;
  for (int16_t i = 0; i < m_count; ++i)
    if (std::strcmp(m_entries[i]->name, name) == 0) return i;
  return -1;
}

template <class Definition, int Capacity>
void cDefinitionList<Definition, Capacity>::Clear() {
  // Pointers handed out by Get or GetCivsOfAge point at these objects and dangle once the list is
  // read again.
  for (int i = 0; i < m_count; ++i) delete m_entries[i];
  for (Definition*& entry : m_entries) entry = nullptr;
  m_count = 0;
}

template <class Definition, int Capacity>
void cDefinitionList<Definition, Capacity>::ReadFile(const char* path, const char* elementName) {
  // Emptied before the path is tested, so a null path or a failed load leaves no entries from the
  // earlier file.
  Clear();
  cXMLFile xml;
  if (!path || !xml.SetFileName(path) || !xml.Load()) return;
  XmlElement* root = xml.FindRoot("GameData");
  if (!root) return;
  int index = 0;
  // A refused element leaves m_count alone and the loop goes on to the next; elements after the
  // list is full are ignored.
  while (m_count < Capacity)
    if (XmlElement* child = gamedata::NextChild(root, elementName, &index))
      Append(xml, child, elementName);
    else
      break;
}

template <class Definition, int Capacity>
void cDefinitionList<Definition, Capacity>::Append(cXMLFile& xml, XmlElement* element, const char* elementName) {
  // Checked here too because ReadPassElement calls Append directly, outside ReadFile's loop.
  if (m_count >= Capacity) return;
  static const char* const kRequired[] = {"name", "text"};
  // One byte is kept for the terminator: a 50-byte field takes 49 characters.
  constexpr size_t kField = sizeof(Definition::name) - 1;
  if (!gamedata::Require(xml, element, kRequired, 2, elementName) ||
      !gamedata::Fits(xml, element, "name", kField, elementName) ||
      !gamedata::Fits(xml, element, "text", kField, elementName))
    return;
  Definition entry{};
  CopyBounded(entry.name, gamedata::Text(xml, element, "name"));
  CopyBounded(entry.text, gamedata::Text(xml, element, "text"));
  // Runs before the entry gets its index, so a refused element leaves no gap and index equals
  // position: with 3 entries stored, the next gets index 3.
  if (!ReadExtra(xml, element, entry)) return;
  entry.index = m_count;
  m_entries[m_count++] = new Definition(entry);
}

// The template bodies are visible only in this source file, so each list used elsewhere is
// instantiated here with the same capacity as its manager's base class.
template class cDefinitionList<AgeDefinition, 10>;
template class cDefinitionList<CivDefinition, 100>;
template class cDefinitionList<RealmDefinition, 100>;

namespace {

cString GameDataInEffect() {
  cString path("");
  GetGameDataPath(path);
  return path;
}

// The element's "UnitGroup" children. A group whose heading is missing or too long, or a unit
// without its type, is left out with an error line; the element itself stays.
void ReadUnitGroups(cXMLFile& xml, XmlElement* element, const char* what, std::vector<UnitGroupDefinition>& out) {
  static const char* const kHeading[] = {"heading"};
  static const char* const kType[] = {"type"};
  int index = 0;
  while (XmlElement* child = gamedata::NextChild(element, "UnitGroup", &index)) {
    if (!gamedata::Require(xml, child, kHeading, 1, what) ||
        !gamedata::Fits(xml, child, "heading", sizeof(UnitGroupDefinition::heading) - 1, what))
      continue;
    UnitGroupDefinition group{};
    CopyBounded(group.heading, gamedata::Text(xml, child, "heading"));
    group.value = gamedata::Short(xml, child, "value", 0);
    int unit = 0;
    while (XmlElement* type = gamedata::NextChild(child, "Unit", &unit))
      if (gamedata::Require(xml, type, kType, 1, what)) group.types.emplace_back(gamedata::Text(xml, type, "type"));
    // A group is kept even when none of its units had a type; the type names stay text and are not
    // looked up here.
    out.push_back(std::move(group));
  }
}

// The custom file when the chooser would accept it, else the demo's own.
cString ReloadPath(const char* customDataFile) {
  if (customDataFile && IsValidGameDataFile(customDataFile)) return cString(customDataFile);
  cString path("Assets");
  path.Append("\\GameData.xml");
  return path;
}

}  // namespace

// Ages.

void cAgeManager::ReadInEffect() { Load(GameDataInEffect().GetText()); }
void cAgeManager::Reload(const char* customDataFile) { Load(ReloadPath(customDataFile).GetText()); }
void cAgeManager::Load(const char* path) {
  // Set before reading, so it names the requested file even if the load fails.
  m_sourcePath.Assign(path ? path : "");
  ReadFile(path, "Age");
}

// Civilisations.

void cCivManager::ReadInEffect() {
  cAgeManager::GetInstance();
  ReadFile(GameDataInEffect().GetText(), "Civ");
}
// Does not reload the ages: when both change file, cAgeManager must be reloaded first, or the age
// names are matched against the earlier list.
void cCivManager::Reload(const char* customDataFile) { ReadFile(ReloadPath(customDataFile).GetText(), "Civ"); }

bool cCivManager::ReadExtra(cXMLFile& xml, XmlElement* element, CivDefinition& out) {
  static const char* const kRequired[] = {"age"};
  if (!gamedata::Require(xml, element, kRequired, 1, "Civ")) return false;
  // An unknown age name gives -1 but keeps the civilisation; only a missing attribute refuses it.
  out.age = cAgeManager::GetInstance()->GetIndex(gamedata::Text(xml, element, "age"));
  ReadUnitGroups(xml, element, "Civ", out.unitGroups);
  return true;
}

// Passing -1 collects the civilisations whose age name was not found. The list keeps ownership of
// what out receives.
int16_t cCivManager::GetCivsOfAge(int16_t age, CivDefinition** out, int16_t max) const {
  int16_t found = 0;
  for (int i = 0; i < m_count && found < max; ++i)
    if (m_entries[i]->age == age) out[found++] = m_entries[i];
  return found;
}

// Realms.

void cRealmManager::ReadInEffect() { ReadFile(GameDataInEffect().GetText(), "Realm"); }
void cRealmManager::Reload(const char* customDataFile) { ReadFile(ReloadPath(customDataFile).GetText(), "Realm"); }

bool cRealmManager::ReadExtra(cXMLFile& xml, XmlElement* element, RealmDefinition& out) {
  ReadUnitGroups(xml, element, "Realm", out.unitGroups);
  return true;
}
