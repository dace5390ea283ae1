/*
 * Checks how a bare texture name is turned into a file path through an index built by scanning the
 * registered folders. Cases create their files first and then call start(), because a lookup
 * consults the index and a file added later stays unknown until build() runs again.
 */
#include "TextureFixture.h"

namespace QM_FILE_LOCAL {

using texture_test::TextureFixture;

class TextureDirectoryTest : public TextureFixture {
protected:
  // Turns a null result into text, since a std::string must not be built from a null pointer.
  static std::string lookup(const char* name) {
    const char* path = TextureDirectory::lookup(name);
    return path ? path : "(none)";
  }
};

TEST_F(TextureDirectoryTest, ABaseNameIsFoundInASubFolderWhateverItsCaseOrExtension) {
  make("Ground/Summer/Grass01.tga", "x");
  make("Rock.png", "x");
  start();
  // The extension asked for is ignored, so a .jpg request finds the TGA. The path keeps the file's
  // own base name, with the extension in upper case.
  for (const char* name : {"Grass01", "grass01", "GRASS01", "Grass01.jpg", "grass01.DDS"})
    EXPECT_EQ(lookup(name), "Assets\\Ardune\\Ground\\Summer\\Grass01.TGA") << name;
  EXPECT_EQ(lookup("rock"), "Assets\\Ardune\\Rock.PNG");
}

TEST_F(TextureDirectoryTest, TheRegisteredExtensionOrderAndTheFirstFolderDecide) {
  make("Bark.tga", "x");
  make("Bark.dds", "x");
  make("Bark.png", "x");
  make("Leaf.tga", "x");
  make("Sub/Leaf.dds", "x");
  start();
  EXPECT_EQ(lookup("Bark"), "Assets\\Ardune\\Bark.DDS") << "DDS before TGA before PNG in one folder";
  // Folder order outranks extension order: Sub holds a DDS, yet the TGA one level up wins.
  EXPECT_EQ(lookup("Leaf"), "Assets\\Ardune\\Leaf.TGA") << "a folder's own files before its sub-folders";
}

TEST_F(TextureDirectoryTest, ARescanSeesANewFileAndForgetsAGoneOne) {
  make("Old01.bmp", "x");
  start();
  EXPECT_EQ(lookup("New01"), "(none)");
  make("Deep/New01.bmp", "x");
  EXPECT_EQ(lookup("New01"), "(none)") << "the index is not the disk";
  std::remove((folder.Path() + "/Assets/Ardune/Old01.bmp").c_str());
  TextureDirectory::build();
  EXPECT_EQ(lookup("New01"), "Assets\\Ardune\\Deep\\New01.BMP");
  EXPECT_EQ(lookup("Old01"), "(none)");
}

TEST_F(TextureDirectoryTest, NamesThatResolveToNothing) {
  const std::string long_name(33, 'a');
  make("Grass01.tga", "x");
  make("Ground/Moss.tga", "x");
  make("Photo.jpg", "x");
  make(long_name + ".tga", "x");
  make(std::string(32, 'b') + ".tga", "x");
  start();
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {
      {"ITEM\\Grass01", "a registered root without folders"},
      {"Ground\\Moss", "a folder part selects a root, not a folder"},
      {"Nowhere\\Grass01", "an unknown root"},
      {"Photo", "an unregistered extension is not indexed"},
      {long_name.c_str(), "a 33-character base name is never indexed"},
      {"Missing", "no such file"},
      {nullptr, "no name"},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(c.name), "(none)") << c.why;
  EXPECT_NE(lookup(std::string(32, 'b').c_str()), "(none)") << "32 characters still fit";
}

TEST_F(TextureDirectoryTest, RegistrationIgnoresRepeatsAndUnknownRoots) {
  start();
  const int32_t extensions = TextureDirectory::extension_count;
  TextureDirectory::add_extension(".dds");
  TextureDirectory::add_extension(".Tga");
  EXPECT_EQ(TextureDirectory::extension_count, extensions);
  // Roots are compared without regard to case, so this repeats ITEM and the count stays at 2.
  TextureDirectory::add_root("item");
  EXPECT_EQ(TextureDirectory::root_count, 2);
  EXPECT_EQ(TextureDirectory::add_folder("Elsewhere", true, "NoSuchRoot", false), -1);
}

TEST_F(TextureDirectoryTest, AnOnDemandFolderIsSearchedOnlyWhenTheIndexMisses) {
  // Created directly in the temporary folder, since make() would put it below Assets/Ardune, where
  // the normal index would find it.
  folder.MakeFile("Extra/Nested/Sky01.png", "x");
  start();
  EXPECT_EQ(lookup("Sky01"), "(none)");
  TextureDirectory::add_folder("Extra\\", true, nullptr, true);
  TextureDirectory::build();
  // The base name comes back as the caller spelled it, sky01, and not as the file's Sky01, unlike
  // the indexed lookups.
  EXPECT_EQ(lookup("sky01"), "Extra\\Nested\\sky01.PNG");
}

}  // namespace QM_FILE_LOCAL
