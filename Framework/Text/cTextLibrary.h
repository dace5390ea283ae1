// The texts the player sees, by tag ("[VICTORY]") in the chosen language. Texts come from
// XML files kept in one folder per language; a tag the library lacks comes back as itself,
// so a missing translation shows its tag instead of failing.
#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Base/Singleton.h"
#include "Framework/Base/cString.h"

template <class T>
class Singleton;

class cTextLibrary : public SingletonBase<cTextLibrary> {
public:
  static const int kLanguageCount = 12;

  // The game's shutdown names the same operation so.
  static void Destroy() { DestroyInstance(); }

  // A name with a backslash is a path; a bare name is read from the current language's
  // folder. A missing or broken file adds nothing and gives false.
  bool LoadFile(const cString& name);
  // The text of the tag, or the very pointer passed when the library lacks it.
  const char* GetText(const char* tag);
  // GetText of the one library, and "" for a null tag: the text a screen shows for a tag.
  static const char* Text(const char* tag);
  // Inserts the pair or replaces the text of the tag; a null text stores the empty text.
  void SetText(const char* tag, const char* text);

  // Empties the library; the caller loads its files again afterwards.
  void SetLanguage(int16_t index);
  int16_t GetLanguage() const { return m_Language; }
  // Index -1 is the current language.
  cString& GetLanguageName(cString& out, int16_t index);
  cString& GetLanguageCode(cString& out, int16_t index);
  void SetLanguageAvailable(int index);
  bool IsLanguageAvailable(int index) const;

  int GetCount() const { return int(m_Entries.size()); }

private:
  struct TextEntry {
    cString tag;
    cString text;
  };

  cTextLibrary();
  ~cTextLibrary();
  cTextLibrary(const cTextLibrary&) = delete;
  cTextLibrary& operator=(const cTextLibrary&) = delete;

  // The index of the equal tag (found set), or where the tag would be inserted.
  int FindEntry(const char* tag, bool* found) const;
  void Clear();

  std::vector<TextEntry*> m_Entries;
  int16_t m_Language;
  bool m_Available[kLanguageCount];

  friend class Singleton<cTextLibrary>;
};
