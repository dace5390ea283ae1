// The ages of the game data: named entries that civilisations and villages refer to by index.
// The lists of civilisations and realms (cCivManager, cRealmManager) are read the same way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Base/cString.h"
#include "Game/GameData/PassFilledList.h"

class cXMLFile;
struct XmlElement;

struct AgeDefinition {
  char name[50];
  char text[50];
  int16_t index;
};

// A group of army types that a side of the civilisation or realm may call onto the map for
// demonstone essence: a "UnitGroup" child of the "Civ" or "Realm" element, with its heading text
// tag ("heading"), a value kept with it ("value", 0 when absent) and its "Unit" children's type
// names ("type") in display order. A civilisation or realm without such children has none.
struct UnitGroupDefinition {
  char heading[48];
  int16_t value;
  std::vector<std::string> types;
};

struct CivDefinition {
  char name[50];
  char text[50];
  int16_t age;  // -1 when no age has the name the civilisation gives
  int16_t index;
  std::vector<UnitGroupDefinition> unitGroups;
};

struct RealmDefinition {
  char name[50];
  char text[50];
  int16_t index;
  std::vector<UnitGroupDefinition> unitGroups;
};

// An owned list of entries read from the "GameData" root's elements of one name. Entries whose
// name or text is missing or longer than its field are refused with an error line rather than
// cut: a cut name would no longer be the name other data refers to.
template <class Definition, int Capacity>
class cDefinitionList {
public:
  enum { CAPACITY = Capacity };
  cDefinitionList() : m_entries{}, m_count(0) {}
  virtual ~cDefinitionList() { Clear(); }
  cDefinitionList(const cDefinitionList&) = delete;
  cDefinitionList& operator=(const cDefinitionList&) = delete;

  // The position of the first entry of exactly that name; -1 when none.
  int16_t GetIndex(const char* name) const;
  int16_t GetCount() const { return m_count; }
  // Null outside 0..count-1.
  const Definition* Get(int index) const { return index >= 0 && index < m_count ? m_entries[index] : nullptr; }

protected:
  void Clear();
  // Reads the list from the file; a file that cannot be read gives an empty list.
  void ReadFile(const char* path, const char* elementName);
  // Appends one element unless the list is full or the element is damaged.
  void Append(cXMLFile& xml, XmlElement* element, const char* elementName);
  // The kind's own attributes beyond name and text; false refuses the element.
  virtual bool ReadExtra(cXMLFile&, XmlElement*, Definition&) { return true; }

  Definition* m_entries[Capacity];
  int16_t m_count;
};

class cAgeManager : public cDefinitionList<AgeDefinition, 10>, public cPassFilledList<cAgeManager> {
public:
  // Reads the list again from customDataFile when it is a valid game data file, else from
  // the demo's "Assets\GameData.xml".
  void Reload(const char* customDataFile);
  int GetAgeCount() const { return m_count; }

  cString m_sourcePath;

private:
  friend class cPassFilledList<cAgeManager>;
  void ReadInEffect();
  void ReadPassElement(cXMLFile& xml, XmlElement* element) { Append(xml, element, "Age"); }
  void Load(const char* path);
};

class cCivManager : public cDefinitionList<CivDefinition, 100>, public cPassFilledList<cCivManager> {
public:
  void Reload(const char* customDataFile);
  // The civilisations of that age in list order, at most max of them; returns how many.
  int16_t GetCivsOfAge(int16_t age, CivDefinition** out, int16_t max) const;

private:
  friend class cPassFilledList<cCivManager>;
  // Civilisations name their age, so the ages are read first.
  void ReadInEffect();
  void ReadPassElement(cXMLFile& xml, XmlElement* element) { Append(xml, element, "Civ"); }
  bool ReadExtra(cXMLFile& xml, XmlElement* element, CivDefinition& out) override;
};

class cRealmManager : public cDefinitionList<RealmDefinition, 100>, public cPassFilledList<cRealmManager> {
public:
  void Reload(const char* customDataFile);

private:
  friend class cPassFilledList<cRealmManager>;
  void ReadInEffect();
  void ReadPassElement(cXMLFile& xml, XmlElement* element) { Append(xml, element, "Realm"); }
  bool ReadExtra(cXMLFile& xml, XmlElement* element, RealmDefinition& out) override;
};
