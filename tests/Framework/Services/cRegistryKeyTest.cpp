/*
 * Checks the typed wrapper round a registry key: round trips, defaults, size limits, roots and
 * deletion. The registry here is a store on disk beneath a home folder, so the fixture gives each
 * test a temporary home and forgets what is held in memory. Values that the wrapper would not
 * write itself are put in by raw registry calls and then read through it. Its reads return the
 * caller's default on failure, and the cause can be asked for afterwards.
 */
#include "Framework/Services/cRegistryKey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempFolder.h"

namespace QM_FILE_LOCAL {

class cRegistryKeyTest : public ::testing::Test {
protected:
  // The home is moved first, so that the forgotten registry is next loaded from the new, empty
  // folder.
  void SetUp() override {
    home_.SetHome();
    win32::ForgetRegistry();
  }
  // Runs while the temporary folder still exists, since the fixture's members are destroyed after
  // it.
  void TearDown() override { win32::ForgetRegistry(); }

  // Raw writes, to put values in that the class itself would never write.
  static void RawSet(const char* path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    // Opens the key if it already exists, so values can be added beside those the class has
    // written.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TempFolder home_;
};

const char kSettings[] = "Software\\Tessaly\\Quelmarch\\GameSettings";

TEST_F(cRegistryKeyTest, TypedValuesRoundTripAndSurviveReload) {
  {
    // The inner scope destroys this key before the registry is forgotten, so no handle from the
    // first half is used in the second.
    cRegistryKey key;
    ASSERT_TRUE(key.Open(kSettings, true));
    EXPECT_TRUE(key.SetInt("Width", -1024));
    EXPECT_TRUE(key.SetFloat("Gamma", 1.25f));
    EXPECT_TRUE(key.SetBool("Shadows", 1));
    EXPECT_TRUE(key.SetString("Name", "Player One"));
    EXPECT_TRUE(key.SetDword("Big", 0xFFFFFFF0u));
  }
  win32::ForgetRegistry();  // read back from the store on disk

  cRegistryKey key;
  // Opened without permission to create, so this succeeds only if the key itself was read back
  // from disk.
  ASSERT_TRUE(key.Open(kSettings, false));
  EXPECT_EQ(key.GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(key.GetInt("Width", 0), -1024);
  EXPECT_EQ(key.GetFloat("Gamma", 0.0f), 1.25f);
  EXPECT_EQ(key.GetBool("Shadows", 0), 1);
  EXPECT_STREQ(key.GetString("Name", "none").GetText(), "Player One");
  EXPECT_EQ(key.GetDword("Big", 0), 0xFFFFFFF0u);

  // The stored kinds: 4 and 1 bytes of binary, texts with their terminator.
  EXPECT_EQ(key.GetValueType("Width"), REG_BINARY);
  EXPECT_EQ(key.GetValueSize("Width"), 4);
  EXPECT_EQ(key.GetValueSize("Shadows"), 1);
  EXPECT_EQ(key.GetValueType("Name"), REG_SZ);
  EXPECT_EQ(key.GetValueSize("Name"), 11);
  EXPECT_EQ(key.GetValueCount(), 5);
  EXPECT_EQ(key.GetSubKeyCount(), 0);
}

TEST_F(cRegistryKeyTest, ReadsFallBackToTheirDefaults) {
  cRegistryKey key;
  ASSERT_TRUE(key.Open(kSettings, true));
  EXPECT_EQ(key.GetInt("Missing", 77), 77);
  EXPECT_EQ(key.GetFloat("Missing", 0.5f), 0.5f);
  EXPECT_EQ(key.GetBool("Missing", 1), 1);
  EXPECT_STREQ(key.GetString("Missing", "dflt").GetText(), "dflt");
  EXPECT_EQ(key.GetValueType("Missing"), 0u);
  // A missing value gives -1, so it cannot be mistaken for a value of size 0.
  EXPECT_EQ(key.GetValueSize("Missing"), -1);

  // Too long for the 4-byte read.
  const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  RawSet(kSettings, "Eight", REG_BINARY, eight, 8);
  // The eight bytes do not fit, and the default comes back rather than the first four of them.
  EXPECT_EQ(key.GetInt("Eight", -5), -5);

  // A text read only as a text.
  const uint32_t dword = 42;
  RawSet(kSettings, "Number", REG_DWORD, &dword, 4);
  EXPECT_STREQ(key.GetString("Number", "dflt").GetText(), "dflt");
  EXPECT_EQ(key.GetInt("Number", 0), 42) << "numeric reads do not check the type";

  // A text longer than the 255-byte read buffer.
  std::string longText(300, 'x');
  // The size counts the terminator, 301 bytes in all, which the read reports as ERROR_MORE_DATA.
  RawSet(kSettings, "Long", REG_SZ, longText.c_str(), DWORD(longText.size() + 1));
  EXPECT_STREQ(key.GetString("Long", "dflt").GetText(), "dflt");
  EXPECT_EQ(key.GetLastError(), ERROR_MORE_DATA);

  // A key that is gone.
  cRegistryKey missing;
  EXPECT_FALSE(missing.Open("Software\\Nowhere", false));
  EXPECT_EQ(missing.GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(cRegistryKeyTest, ReadsDoNotCheckTheType) {
  cRegistryKey key;
  ASSERT_TRUE(key.Open(kSettings, true));
  ASSERT_TRUE(key.SetFloat("F", 1.0f));
  // The four bytes of the float come back unconverted: 0x3F800000 is the bit pattern of 1.0f.
  EXPECT_EQ(uint32_t(key.GetInt("F", 0)), 0x3F800000u);
}

TEST_F(cRegistryKeyTest, TextLimitIs254Characters) {
  cRegistryKey key;
  ASSERT_TRUE(key.Open(kSettings, true));
  // 254 characters and the terminator make 255 bytes, exactly the read buffer. One character more
  // is refused on writing, so SetString stores no text that GetString could not return.
  std::string fits(254, 'a');
  EXPECT_TRUE(key.SetString("Fits", fits.c_str()));
  EXPECT_EQ(key.GetValueSize("Fits"), 255);
  EXPECT_EQ(key.GetString("Fits", "").GetText(), fits);

  std::string tooLong(255, 'b');
  EXPECT_FALSE(key.SetString("TooLong", tooLong.c_str()));
  EXPECT_FALSE(key.ValueExists("TooLong"));
  EXPECT_FALSE(key.SetString("Fits", tooLong.c_str()));
  EXPECT_EQ(key.GetString("Fits", "").GetText(), fits) << "a refused write changes nothing";
}

TEST_F(cRegistryKeyTest, EmptyPathWorksOnTheRoot) {
  cRegistryKey key;
  ASSERT_TRUE(key.Open(kSettings, true));
  // A second Open on the same object moves it to the new path; with an empty one, values are read
  // and written on the root itself.
  ASSERT_TRUE(key.Open("", false));
  EXPECT_TRUE(key.GetPath().IsEmpty());
  EXPECT_TRUE(key.SetInt("AtRoot", 9));
  EXPECT_EQ(key.GetInt("AtRoot", 0), 9);
  EXPECT_FALSE(key.ValueExists("Width"));
}

TEST_F(cRegistryKeyTest, RootsAndReset) {
  cRegistryKey key;
  EXPECT_FALSE(key.SetRoot(reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000005u))));
  // A refused root leaves the previous one in place.
  EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
  EXPECT_TRUE(key.SetRoot(HKEY_LOCAL_MACHINE));
  EXPECT_EQ(key.GetRoot(), HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(key.Open("Software\\Machine", true));
  EXPECT_TRUE(key.SetInt("V", 3));
  EXPECT_TRUE(key.Reset());
  EXPECT_EQ(key.GetRoot(), HKEY_CURRENT_USER);
  EXPECT_TRUE(key.GetPath().IsEmpty());
  // Reset changes where this object looks and deletes nothing: the key is gone from view under the
  // user root, yet is still found when the machine root is named.
  EXPECT_FALSE(key.KeyExists("Software\\Machine"));
  EXPECT_TRUE(key.KeyExists("Software\\Machine", HKEY_LOCAL_MACHINE));
}

TEST_F(cRegistryKeyTest, WritesNeverCreateTheKey) {
  cRegistryKey writer;
  ASSERT_TRUE(writer.Open("Software\\Tessaly\\Gone", true));
  cRegistryKey other;
  // Deleted through a second object while the first still has it open. The writes that follow must
  // fail and must not bring the key back.
  EXPECT_TRUE(other.DeleteKey("Software\\Tessaly\\Gone"));
  EXPECT_FALSE(writer.SetInt("V", 1));
  EXPECT_FALSE(writer.SetString("S", "text"));
  EXPECT_FALSE(other.KeyExists("Software\\Tessaly\\Gone"));
  EXPECT_TRUE(other.DeleteKey("Software\\Tessaly\\Gone")) << "deleting a missing key succeeds";
}

TEST_F(cRegistryKeyTest, ValuesAndKeysAreRemoved) {
  cRegistryKey key;
  ASSERT_TRUE(key.CreateKey("Software\\Tessaly\\Editor"));
  // CreateKey also opens the key, so its path is set and a value can be written without a call to
  // Open.
  EXPECT_STREQ(key.GetPath().GetText(), "Software\\Tessaly\\Editor");
  ASSERT_TRUE(key.SetString("Shortcut0", "0,0,0"));
  EXPECT_TRUE(key.HasValue("Shortcut0"));
  EXPECT_TRUE(key.DeleteValue("Shortcut0"));
  EXPECT_FALSE(key.ValueExists("Shortcut0"));
  // Unlike a missing key, a missing value makes the deletion fail.
  EXPECT_FALSE(key.DeleteValue("Shortcut0"));
  EXPECT_FALSE(key.DeleteKey("Software\\Tessaly")) << "a key with sub-keys stays";
  EXPECT_TRUE(key.DeleteKey("Software\\Tessaly\\Editor"));
  // Deleting the sub-key leaves its parent in place, even though the parent is now empty.
  EXPECT_TRUE(key.KeyExists("Software\\Tessaly"));
}

}  // namespace QM_FILE_LOCAL
