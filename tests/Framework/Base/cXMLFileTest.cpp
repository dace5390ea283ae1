/*
 * Exercises cXMLFile from loading through searching, reading and changing to saving, with real
 * files in a temporary folder. A document holds one file name, one tree and one error. Load fills
 * the tree from the named file, FindRoot turns a path into an element, and the getters accept that
 * element even when it is null. Order matters: SetFileName drops the tree and Create drops the
 * name, so a document that is to be saved is first loaded under its name.
 */
#include "Framework/Base/cXMLFile.h"

#include <gtest/gtest.h>

#include <string>

#include "TempFolder.h"

namespace QM_FILE_LOCAL {

// The text packs the odd cases together: a number with letters behind it, an attribute without a
// value, one without quotes, names that differ only in case, and a Unit hidden one level deeper in
// Group.
const char kUnits[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<UnitsList>\r\n"
    "  <Unit name=\"Knight\" cost=\"12abc\" speed=\"1.5\" hero>Brave</Unit>\r\n"
    "  <unit name=\"Imp\"/>\r\n"
    "  <Unit NAME=\"Orc\" cost=7/>\r\n"
    "  <Group><Unit name=\"Inner\"/></Group>\r\n"
    "</UnitsList>\r\n";

class cXMLFileTest : public ::testing::Test {
protected:
  // Writes the file before naming it, then loads it. SetFileName also clears the tree and error
  // left by an earlier load, so a test can call this repeatedly on one document.
  bool LoadText(const std::string& text, const std::string& name = "units.xml") {
    m_Folder.MakeFile(name, text);
    m_Xml.SetFileName((m_Folder / name).c_str());
    return m_Xml.Load();
  }

  TempFolder m_Folder;
  cXMLFile m_Xml;
};

// Loading without a name and loading a missing file report the same error. An empty file is no
// failure: Load succeeds and the document simply has no root to find.
TEST_F(cXMLFileTest, LoadFailures) {
  EXPECT_FALSE(m_Xml.Load());
  EXPECT_EQ(m_Xml.GetError(), kXmlFileNotFound);
  EXPECT_STREQ(m_Xml.GetErrorText(), "File not found");

  m_Xml.SetFileName((m_Folder / "missing.xml").c_str());
  EXPECT_EQ(m_Xml.GetError(), 0) << "SetFileName clears the error";
  EXPECT_FALSE(m_Xml.Load());
  EXPECT_EQ(m_Xml.GetError(), kXmlFileNotFound);

  EXPECT_FALSE(LoadText("<a></b></a>\n<c>"));
  EXPECT_FALSE(LoadText("<Unit><UnitType/></Unit>"));
  EXPECT_EQ(m_Xml.GetError(), kXmlUnmatchedEndTag);
  EXPECT_STREQ(m_Xml.GetErrorText(), "Unmatched end tag");
  // After a failed load nothing of the text can be found, not even the Unit element that came
  // before the error.
  EXPECT_EQ(m_Xml.FindRoot("Unit"), nullptr);

  EXPECT_TRUE(LoadText(""));
  EXPECT_EQ(m_Xml.FindRoot("UnitsList"), nullptr);
}

TEST_F(cXMLFileTest, FindsThroughThePathLayerAndByPrefix) {
  m_Folder.MakeFolders("Assets/Screens");
  ASSERT_TRUE(LoadText(kUnits, "Assets/Screens/Units.xml"));
  // The file was made as Assets/Screens/Units.xml and is asked for with backslashes and other
  // case. Since SetFileName dropped the first tree, the Load below has to find the file again by
  // that spelling.
  m_Xml.SetFileName((m_Folder.Path() + "\\ASSETS\\screens\\units.XML").c_str());
  ASSERT_TRUE(m_Xml.Load());
  // A path step matches by the start of a name, so Units finds UnitsList. With several matches the
  // first in the file is taken, which makes Units/Unit the Knight and not the Orc.
  XmlElement* list = m_Xml.FindRoot("Units");
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->name, "UnitsList");
  XmlElement* first = m_Xml.FindRoot("Units/Unit");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(m_Xml.GetAttribute(first, "name"), "Knight");
  XmlElement* inner = m_Xml.FindRoot("UnitsList/Group/Unit");
  ASSERT_NE(inner, nullptr);
  EXPECT_STREQ(m_Xml.GetAttribute(inner, "name"), "Inner");
  EXPECT_EQ(m_Xml.FindRoot("UnitsList/Nothing"), nullptr);
}

TEST_F(cXMLFileTest, ChildIterations) {
  ASSERT_TRUE(LoadText(kUnits));
  XmlElement* list = m_Xml.FindRoot("UnitsList");
  // Counts direct children only: Knight, Imp, Orc and Group make 4, and the Unit inside Group is
  // left out. By name, Unit gives 2 and unit gives 1.
  EXPECT_EQ(m_Xml.CountChildren(list), 4);
  EXPECT_EQ(m_Xml.CountChildrenNamed(list, "Unit"), 2);
  EXPECT_EQ(m_Xml.CountChildrenNamed(list, "unit"), 1);

  std::string names;
  // NextChildNamed and NextChild take no arguments, so the document itself remembers where each
  // loop stands. There is one position for each kind, which lets these two loops be nested.
  for (XmlElement* e = m_Xml.FirstChildNamed(list, "Unit"); e; e = m_Xml.NextChildNamed()) {
    names += m_Xml.GetAttribute(e, "name");
    names += ";";
    // An inner loop of the other kind does not disturb the named iteration.
    int children = 0;
    for (XmlElement* c = m_Xml.FirstChild(list); c; c = m_Xml.NextChild()) ++children;
    EXPECT_EQ(children, 4);
  }
  EXPECT_EQ(names, "Knight;Orc;");
  XmlElement* imp = m_Xml.FirstChildNamed(list, "unit");
  ASSERT_NE(imp, nullptr);
  EXPECT_STREQ(m_Xml.GetAttribute(imp, "name"), "Imp") << "names compare with their case";
  EXPECT_EQ(m_Xml.NextChildNamed(), nullptr);
  EXPECT_EQ(m_Xml.FirstChild(nullptr), nullptr);
  EXPECT_EQ(m_Xml.FirstChildNamed(nullptr, "Unit"), nullptr);
  EXPECT_EQ(m_Xml.CountChildren(nullptr), 0);
}

TEST_F(cXMLFileTest, GettersGiveDefaultsForWhatIsMissing) {
  ASSERT_TRUE(LoadText(kUnits));
  XmlElement* knight = m_Xml.FindRoot("UnitsList/Unit");
  ASSERT_NE(knight, nullptr);
  // This null is wanted: it is passed to the getters below to show that a failed search needs no
  // check before reading.
  XmlElement* missing = m_Xml.FindRoot("UnitsList/Dragon");
  ASSERT_EQ(missing, nullptr);

  // Reading stops at the first character that is no digit, so 12abc gives 12.
  EXPECT_EQ(m_Xml.GetAttributeInt(knight, "cost"), 12);
  EXPECT_FLOAT_EQ(m_Xml.GetAttributeFloat(knight, "speed"), 1.5f);
  EXPECT_STREQ(m_Xml.GetText(knight), "Brave");
  EXPECT_TRUE(m_Xml.HasAttribute(knight, "NAME"));
  EXPECT_TRUE(m_Xml.HasAttribute(knight, "hero"));
  EXPECT_EQ(m_Xml.GetAttribute(knight, "hero"), nullptr) << "an attribute without value";
  EXPECT_EQ(m_Xml.GetAttributeInt(knight, "hero"), 0);
  // Attribute names ignore case but must match in full, unlike the steps of a path.
  EXPECT_FALSE(m_Xml.HasAttribute(knight, "nam"));

  struct Getter {
    const char* what;
    XmlElement* element;
    const char* attribute;
  } cases[] = {
      {"missing attribute", knight, "armour"},
      {"missing element", missing, "name"},
      {"null name", knight, nullptr},
  };
  // The defaults are null for a string and 0 for a number. A stored 0 looks the same as a missing
  // attribute, so only HasAttribute can tell them apart.
  for (const Getter& g : cases) {
    SCOPED_TRACE(g.what);
    EXPECT_FALSE(m_Xml.HasAttribute(g.element, g.attribute));
    EXPECT_EQ(m_Xml.GetAttribute(g.element, g.attribute), nullptr);
    EXPECT_EQ(m_Xml.GetAttributeInt(g.element, g.attribute), 0);
    EXPECT_EQ(m_Xml.GetAttributeFloat(g.element, g.attribute), 0.0f);
  }
  XmlElement* imp = m_Xml.FirstChildNamed(m_Xml.FindRoot("UnitsList"), "unit");
  EXPECT_EQ(m_Xml.GetText(imp), nullptr);
  EXPECT_EQ(m_Xml.GetTextInt(imp), 0);
  EXPECT_EQ(m_Xml.GetTextFloat(missing), 0.0f);
}

TEST_F(cXMLFileTest, LoadingAgainReplacesTheTree) {
  ASSERT_TRUE(LoadText(kUnits));
  ASSERT_TRUE(LoadText("<Other value=3/>", "other.xml"));
  EXPECT_EQ(m_Xml.FindRoot("UnitsList"), nullptr);
  EXPECT_EQ(m_Xml.GetAttributeInt(m_Xml.FindRoot("Other"), "value"), 3);
  // The file name outlives a load, so Load can be repeated without SetFileName and reads the file
  // anew.
  ASSERT_TRUE(m_Xml.Load()) << "the same file again";
  EXPECT_NE(m_Xml.FindRoot("Other"), nullptr);
}

TEST_F(cXMLFileTest, BuildSaveAndLoadAgain) {
  ASSERT_TRUE(m_Xml.Create());
  EXPECT_FALSE(m_Xml.Save()) << "no file name";
  m_Xml.SetFileName((m_Folder / "saved.xml").c_str());
  EXPECT_FALSE(m_Xml.Save()) << "SetFileName dropped the tree";
  ASSERT_TRUE(m_Xml.Create());
  // Create clears the name as well.
  EXPECT_FALSE(m_Xml.Save());

  cXMLFile doc;
  ASSERT_TRUE(doc.Create());
  ASSERT_TRUE(doc.AddPath("Settings/Video"));
  ASSERT_TRUE(doc.AddPath("Settings/Sound"));
  EXPECT_TRUE(doc.SetAttribute("Settings/Video", "width", 1024));
  EXPECT_TRUE(doc.SetAttribute("Settings/Video", "gamma", 1.25f));
  // The setter decodes entities: the value passed with &amp; is read back below as a plain
  // ampersand.
  EXPECT_TRUE(doc.SetAttribute("Settings/Video", "mode", "a &amp; b"));
  EXPECT_TRUE(doc.SetAttribute("Settings/Video", "WIDTH", 800)) << "replaces, any case";
  EXPECT_TRUE(doc.SetText("Settings/Sound", "loud"));
  EXPECT_TRUE(doc.SetText("Settings/Sound", 7));
  EXPECT_FALSE(doc.SetAttribute("Settings/None", "x", 1)) << "no element: nothing changes";
  EXPECT_FALSE(doc.SetText("Settings/None", "x"));

  XmlElement* video = doc.FindRoot("Settings/Video");
  EXPECT_EQ(doc.GetAttributeInt(video, "width"), 800);
  // A float is stored as text with six decimals, so 1.25 becomes 1.250000.
  EXPECT_STREQ(doc.GetAttribute(video, "gamma"), "1.250000");
  EXPECT_STREQ(doc.GetAttribute(video, "mode"), "a & b");
  EXPECT_EQ(doc.GetTextInt(doc.FindRoot("Settings/Sound")), 7);

  // Build on a named document: Create would clear the name.
  ASSERT_TRUE(LoadText("<Settings><Video/><Sound/></Settings>", "saved.xml"));
  // Shows what becomes of special characters by the time they are in the file. The ampersand is
  // written as &amp; while angle brackets are left out, so "a & <b>" ends as "a &amp; b" and "x<y"
  // as "xy".
  m_Xml.SetAttribute("Settings/Video", "width", 800);
  m_Xml.SetAttribute("Settings/Video", "mode", "a & <b>");
  m_Xml.SetText("Settings/Video", "x<y");
  m_Xml.SetText("Settings/Sound", 7);
  ASSERT_TRUE(m_Xml.Save());
  EXPECT_EQ(m_Folder.Read("saved.xml"),
            "<?xml version=\"1.0\"?>\r\n"
            "<Settings>\r\n"
            "\t<Video width=\"800\" mode=\"a &amp; b\">xy</Video>\r\n"
            "\t<Sound>7</Sound>\r\n"
            "</Settings>\r\n");

  // A second document reads the file, so the values must come from the disk and not from the tree
  // that was saved.
  cXMLFile again;
  again.SetFileName((m_Folder / "saved.xml").c_str());
  ASSERT_TRUE(again.Load());
  XmlElement* v = again.FindRoot("Settings/Video");
  EXPECT_EQ(again.GetAttributeInt(v, "width"), 800);
  EXPECT_STREQ(again.GetAttribute(v, "mode"), "a & b");
  EXPECT_EQ(again.GetTextInt(again.FindRoot("Settings/Sound")), 7);
}

// Removal takes away the name and not the element. CountChildren therefore still says 2, while
// FindRoot no longer finds A and Save skips it together with its child B.
TEST_F(cXMLFileTest, RemovePathLeavesAnUnnamedElement) {
  ASSERT_TRUE(LoadText("<Root><A x=1><B/></A><C/></Root>"));
  EXPECT_TRUE(m_Xml.RemovePath("Root/A"));
  XmlElement* root = m_Xml.FindRoot("Root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(m_Xml.CountChildren(root), 2) << "still in place";
  EXPECT_EQ(m_Xml.FindRoot("Root/A"), nullptr);
  EXPECT_NE(m_Xml.FindRoot("Root/C"), nullptr);
  // Removing something that is not there also counts as success.
  EXPECT_TRUE(m_Xml.RemovePath("Root/Nothing"));
  ASSERT_TRUE(m_Xml.Save());
  EXPECT_EQ(m_Folder.Read("units.xml"), "<?xml version=\"1.0\"?>\r\n<Root>\r\n\t<C/>\r\n</Root>\r\n");
}

}  // namespace QM_FILE_LOCAL
