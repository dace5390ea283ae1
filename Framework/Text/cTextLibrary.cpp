/*
 * Looks up texts by tag for the chosen language. SetLanguage empties the list, so it must come
 * before LoadFile, which passes each tag and text of a file to SetText. The entries are owned
 * pointers kept sorted by tag, so that FindEntry can search by halves for GetText and SetText
 * alike. Several files can be loaded one after another; a repeated tag takes the later text.
 */
#include "Framework/Text/cTextLibrary.h"

#include <cstring>
#include <new>

#include "Framework/Base/cXMLFile.h"

namespace {

struct Language {
  const char* name;
  const char* code;
};

// The position is the language index. The codes are not all ISO ones: German is ge, not de.
const Language kLanguages[cTextLibrary::kLanguageCount] = {
    {"English", "en"}, {"French", "fr"},       {"German", "ge"},       {"Spanish", "sp"},
    {"Italian", "it"}, {"Polish", "po"},       {"Russian", "ru"},      {"Japanese", "ja"},
    {"Korean", "ko"},  {"ChineseTrad", "cht"}, {"ChineseSimp", "chs"}, {"Hungarian", "hu"},
};

const Language* LanguageOf(int16_t index) {
  static const Language kUndefined = {"undefined", "!!"};
  static const Language kInvalid = {"invalid!", "invalid!"};
  if (index == -1) return &kUndefined;
  if (index < 0 || index >= cTextLibrary::kLanguageCount) return &kInvalid;
  return &kLanguages[index];
}

}  // namespace

cTextLibrary::cTextLibrary() : m_Language(-1) {
  for (bool& available : m_Available) available = false;
}

cTextLibrary::~cTextLibrary() { Clear(); }

void cTextLibrary::Clear() {
  for (TextEntry* entry : m_Entries) delete entry;
  m_Entries.clear();
}

// Returns the match, or else the place where the tag belongs: for c among b and d it ends at 1,
// and SetText inserts there to keep the order.
int cTextLibrary::FindEntry(const char* tag, bool* found) const {
  *found = false;
  int low = 0;
  int high = int(m_Entries.size()) - 1;
  while (low <= high) {
    int middle = (low + high) / 2;
    int order = m_Entries[size_t(middle)]->tag.Compare(tag, false);
    if (order == 0) {
      *found = true;
      return middle;
    }
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

const char* cTextLibrary::Text(const char* tag) { return tag ? GetInstance()->GetText(tag) : ""; }

const char* cTextLibrary::GetText(const char* tag) {
  if (!tag) return tag;
  bool found = false;
  int index = FindEntry(tag, &found);
  // An unknown tag comes back as the caller's own pointer. A found text belongs to its entry and
  // must not be used after Clear.
  if (!found) return tag;
  const char* text = m_Entries[size_t(index)]->text.GetText();
  return text ? text : "";
}

void cTextLibrary::SetText(const char* tag, const char* text) {
  bool found = false;
  int index = FindEntry(tag ? tag : "", &found);
  if (found) {
    m_Entries[size_t(index)]->text = text ? text : "";
    return;
  }
  TextEntry* entry = new (std::nothrow) TextEntry();
  if (!entry) return;
  entry->tag = tag ? tag : "";
  entry->text = text ? text : "";
  m_Entries.insert(m_Entries.begin() + index, entry);
}

bool cTextLibrary::LoadFile(const cString& name) {
  cString path;
  int backslash = 0;
  // A name with a backslash is used as it stands; otherwise menu.xml in German becomes
  // German\menu.xml.
  if (name.Find("\\", &backslash, false)) {
    path = name;
  } else {
    GetLanguageName(path, -1);
    path.Append("\\");
    path.Append(name);
  }
  cXMLFile file;
  if (!file.SetFileName(path.GetText()) || !file.Load()) return false;
  XmlElement* root = file.FindRoot("TextLibrary");
  if (!root) return false;
  // The file object remembers the search, so NextChildNamed continues it without arguments.
  for (XmlElement* text = file.FirstChildNamed(root, "Text"); text; text = file.NextChildNamed()) {
    SetText(file.GetAttribute(text, "tag"), file.GetText(text));
  }
  return true;
}

void cTextLibrary::SetLanguage(int16_t index) {
  Clear();
  m_Language = index;
}

cString& cTextLibrary::GetLanguageName(cString& out, int16_t index) {
  // An index of -1 asks for the current language; when that is -1 too, the name is "undefined".
  out = LanguageOf(index == -1 ? m_Language : index)->name;
  return out;
}

cString& cTextLibrary::GetLanguageCode(cString& out, int16_t index) {
  out = LanguageOf(index == -1 ? m_Language : index)->code;
  return out;
}

void cTextLibrary::SetLanguageAvailable(int index) {
  if (index >= 0 && index < kLanguageCount) m_Available[index] = true;
}

bool cTextLibrary::IsLanguageAvailable(int index) const {
  return index >= 0 && index < kLanguageCount && m_Available[index];
}
