// The text library: a language file of <Text tag="...">text</Text> entries read into the
// library, and every tag looked up again.
#include "FuzzSupport.h"

#include "Framework/Base/cXMLFile.h"
#include "Framework/Text/cTextLibrary.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  if (!fuzz::write_file("English/VQRText.xml", data, size)) return 0;
  cTextLibrary* library = cTextLibrary::GetInstance();
  library->LoadFile("English\\VQRText.xml");
  library->LoadFile("VQRText.xml");  // the same file again, by the language folder
  cXMLFile file;
  if (file.SetFileName("English\\VQRText.xml") && file.Load()) {
    XmlElement* root = file.FindRoot("TextLibrary");
    for (XmlElement* text = root ? file.FirstChildNamed(root, "Text") : nullptr; text; text = file.NextChildNamed()) {
      const char* tag = file.GetAttribute(text, "tag");
      if (!tag) continue;
      const char* found = library->GetText(tag);
      if (!found) std::abort();
    }
  }
  (void)library->GetText("[VICTORY]");
  cTextLibrary::DestroyInstance();
  return 0;
}
