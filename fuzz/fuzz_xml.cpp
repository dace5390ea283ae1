// XML documents: the framework's parser on any text, the writer on whatever tree it gives and the
// parser again on what was written, and the document class's loading and lookups on a file.
// (The written text need not parse: the lenient parser drops quotes and angle brackets from
// texts, so a tree can hold names the writer cannot express.)
#include "FuzzSupport.h"

#include "Framework/Base/XmlParser.h"
#include "Framework/Base/cXMLFile.h"

#include <cstdlib>
#include <string>

namespace {

// Visits every entry the way readers of the game's documents do.
void walk(cXMLFile& doc, XmlElement* element, int depth) {
  if (!element || depth > 64) return;
  for (XmlElement* child = doc.FirstChild(element); child; child = doc.NextChild()) {
    (void)doc.GetAttribute(child, "name");
    (void)doc.GetAttributeInt(child, "x");
    (void)doc.GetAttributeFloat(child, "y");
    (void)doc.GetTextInt(child);
    (void)doc.CountChildren(child);
  }
  int index = 0;
  while (XmlElement* child = NextXmlChild(element, &index)) walk(doc, child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InFolder here;
  std::string text(reinterpret_cast<const char*>(data), size);  // the parser reads up to a zero
  XmlParseResult result = {};
  XmlElement* root = ParseXmlText(text.c_str(), &result);
  if (root) {
    int length = 0;
    char* written = WriteXmlText(root, 0, &length);
    if (written) {
      XmlParseResult again = {};
      if (XmlElement* reread = ParseXmlText(written, &again)) FreeXmlElement(reread);
      std::free(written);
    }
    (void)FindXmlChild(root, "Assets/Graphics");
    FreeXmlElement(root);
  } else if (result.code == kXmlNoError) {
    std::abort();  // a refusal always says why
  }

  if (!fuzz::write_file("doc.xml", data, size)) return 0;
  cXMLFile doc;
  if (doc.SetFileName("doc.xml") && doc.Load()) {
    walk(doc, doc.FindRoot(""), 0);
    (void)doc.FindRoot("Menu/Widget");
  }
  return 0;
}
