// INI files: sections, keys, values and comments in any shape, the typed lookups, and a changed
// file written back and read again.
#include "FuzzSupport.h"

#include "Framework/Base/cIniFile.h"
#include "Framework/Base/cStringArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  fuzz::clear_folder();  // the backups of earlier inputs
  std::string path;
  if (!fuzz::write_file("Font.ini", data, size, &path)) return 0;
  {
    cIniFile ini(4);
    if (!ini.Open(path.c_str(), true, false, true, true)) return 0;
    cStringArray sections;
    int count = ini.GetSectionNames(sections);
    for (int i = 0; i < count && i < 32; ++i) {
      cString section = sections.GetAt(i);
      cStringArray keys;
      ini.GetKeyNames(section, keys);
      for (int k = 0; k < keys.GetSize() && k < 32; ++k) {
        cString key = keys.GetAt(k);
        (void)ini.GetValue(section, key, "");
        (void)ini.GetInt(section, key, "0");
        (void)ini.GetFloat(section, key, "0");
      }
    }
    (void)ini.GetValue("Font");
    ini.SetValue("Fuzz", "Key", "Value");
    if (count > 0) ini.DeleteSection(sections.GetAt(0));
  }  // saved here, with a backup
  cIniFile again(4);
  again.Open(path.c_str(), false, false, true, false);
  return 0;
}
