/*
 * Checks a registry that is held in memory and stored as one text file per root in the user's
 * config folder. Each fixture test gets a home folder of its own and starts with nothing in
 * memory, so its first key access works on that folder. The tests write through the Reg calls,
 * flush at once or when due, and look at the text file, or they put a text there and see how it is
 * read. A fake clock stands in where the one-second write delay matters.
 */
#include "Platform/win32/Win32Registry.h"
#include "Platform/win32/Win32Shell.h"

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

const char kSettings[] = "Software\\Tessaly\\Quelmarch\\GameSettings";

// Moved by hand, so the test of the write delay needs no sleeping and can stop one millisecond
// short of the limit.
std::chrono::steady_clock::time_point g_now{std::chrono::hours(1)};
std::chrono::steady_clock::time_point FakeClock() { return g_now; }

class Win32RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(m_home.Path().empty());
    m_home.SetHome();
    win32::ForgetRegistry();
  }
  // Runs before m_home is destroyed, so the registry lets go of the store while its folder is
  // still there. The fake clock is taken out so that it does not reach later tests.
  void TearDown() override {
    win32::ForgetRegistry();
    win32::SetRegistryClockForTesting(nullptr);
  }

  // The handle is the caller's to close. A failure is recorded but does not end the test, since a
  // fatal gtest assertion cannot be used in a function that returns a value.
  HKEY Create(HKEY root, const char* path, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, disposition),
        ERROR_SUCCESS);
    return key;
  }
  // Asks twice: a null buffer yields only the size, then a buffer of that size takes the data. A
  // missing value gives an empty vector, just as a value of zero bytes does, so the result alone
  // does not tell them apart.
  std::vector<BYTE> Query(HKEY key, const char* name, DWORD* type) {
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS) return {};
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
    return data;
  }
  // A four-byte value of that stored type, read back as a T.
  template <class T>
  T QueryFourBytes(HKEY key, const char* name, DWORD storedType) {
    DWORD type = 0;
    const std::vector<BYTE> data = Query(key, name, &type);
    EXPECT_EQ(type, storedType) << name;
    T value{};
    // The size is checked before the copy, because memcpy would read past the end of a shorter
    // vector; on a mismatch the zero value is returned and the failure recorded.
    if (data.size() != sizeof value) {
      ADD_FAILURE() << name << " holds " << data.size() << " bytes";
      return value;
    }
    std::memcpy(&value, data.data(), sizeof value);
    return value;
  }
  void WriteStore(const std::string& text) {
    std::string folder = win32::GetUserConfigFolder();
    win32::MakeFolders(folder);
    FILE* file = std::fopen(win32::RegistryFilePath(HKEY_CURRENT_USER).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  TempFolder m_home;
};

TEST_F(Win32RegistryTest, EachTypeSurvivesAReopenFromDisk) {
  DWORD disposition = 0;
  HKEY key = Create(HKEY_CURRENT_USER, kSettings, &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // The quotes, backslash, newline and tab would upset a quoted one-line text form unless escaped.
  // sizeof counts the terminator, which is stored as well.
  const char text[] = "Alric \"the\" Bold\\\n\ttab";
  const DWORD number = 0xDEADBEEF;
  const float volume = 0.75f;
  const BYTE flag = 1;
  ASSERT_EQ(RegSetValueExA(key, "PlayerName", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&volume), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Flag", 0, REG_BINARY, &flag, 1), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  // A null name means the key's default value, read back below through an empty name. The 8 bytes
  // are seven letters and the terminator.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  ASSERT_EQ(win32::FlushRegistry(), ERROR_SUCCESS);

  // The store is readable text.
  std::string stored = m_home.Read("config/registry-current-user.txt");
  EXPECT_NE(stored.find("[Software\\Tessaly\\Quelmarch\\GameSettings]"), std::string::npos) << stored;
  EXPECT_NE(stored.find("\"Count\"=dword:deadbeef"), std::string::npos) << stored;
  // 0.75 as a float is 0x3F400000, which stored lowest byte first gives 00,00,40,3f. The dword
  // form above writes the number itself, highest digits first.
  EXPECT_NE(stored.find("\"Volume\"=hex:00,00,40,3f"), std::string::npos) << stored;

  // Without this the values could be answered from memory, and the file just written would go
  // unread.
  win32::ForgetRegistry();
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\tessaly\\quelmarch\\gamesettings", 0, KEY_READ, &reopened),
            ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data = Query(reopened, "playername", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string(text, sizeof(text)));
  EXPECT_EQ(QueryFourBytes<DWORD>(reopened, "COUNT", REG_DWORD), number);
  EXPECT_EQ(QueryFourBytes<float>(reopened, "Volume", REG_BINARY), volume);
  EXPECT_EQ(Query(reopened, "flag", &type), std::vector<BYTE>{1});
  EXPECT_TRUE(Query(reopened, "Empty", &type).empty());
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  data = Query(reopened, "", &type);
  EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), "default");

  // A buffer too small is refused and told the size needed.
  BYTE small[4];
  DWORD size = sizeof(small);
  EXPECT_EQ(RegQueryValueExA(reopened, "PlayerName", nullptr, &type, small, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof(text));
  EXPECT_EQ(RegQueryValueExA(reopened, "Missing", nullptr, &type, small, &size), ERROR_FILE_NOT_FOUND);
  // A key opened for reading cannot be written.
  EXPECT_EQ(RegSetValueExA(reopened, "Count", 0, REG_BINARY, small, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegCloseKey(reopened), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(reopened), ERROR_INVALID_HANDLE);
}

// Changes wait in memory: a burst is one write, by the pump once a second has passed since the
// store was read or last written, or at once by a flush; a reader in the same process sees them
// all along. The settings a program writes as it starts are not written before it is up.
TEST_F(Win32RegistryTest, ABurstOfChangesIsWrittenOnceWhenDue) {
  // The clock is replaced before the first access, because the store is read in Create and the
  // time of that reading starts the one-second wait.
  win32::SetRegistryClockForTesting(FakeClock);
  HKEY key = Create(HKEY_CURRENT_USER, kSettings);
  for (DWORD i = 0; i < 50; ++i) {
    const std::string name = "Value" + std::to_string(i);
    ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4), ERROR_SUCCESS);
  }
  EXPECT_FALSE(m_home.Exists("config/registry-current-user.txt")) << "nothing written value by value";
  DWORD type = 0;
  EXPECT_EQ(Query(key, "Value49", &type), (std::vector<BYTE>{49, 0, 0, 0}));

  // 999 milliseconds are still too few; the one added next makes exactly 1000, which already
  // counts as due. Value49 is then found as 00000031, since 49 is 0x31.
  g_now += std::chrono::milliseconds(999);
  win32::FlushRegistryIfDue();  // within a second of reading the store: it waits
  EXPECT_FALSE(m_home.Exists("config/registry-current-user.txt"));
  g_now += std::chrono::milliseconds(1);
  win32::FlushRegistryIfDue();
  std::string stored = m_home.Read("config/registry-current-user.txt");
  EXPECT_NE(stored.find("\"Value49\"=dword:00000031"), std::string::npos) << stored;

  const DWORD later = 7;
  ASSERT_EQ(RegSetValueExA(key, "Later", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&later), 4), ERROR_SUCCESS);
  // The clock has not moved since the write above, so nothing is due; the explicit flush that
  // follows writes regardless of the time.
  win32::FlushRegistryIfDue();  // within a second of the last write: it waits
  EXPECT_EQ(m_home.Read("config/registry-current-user.txt").find("\"Later\""), std::string::npos);
  ASSERT_EQ(win32::FlushRegistry(), ERROR_SUCCESS);
  EXPECT_NE(m_home.Read("config/registry-current-user.txt").find("\"Later\"=dword:00000007"), std::string::npos);
  RegCloseKey(key);
}

TEST_F(Win32RegistryTest, TheTwoRootsAreSeparateStores) {
  HKEY user = Create(HKEY_CURRENT_USER, "Software\\Shared");
  HKEY machine = Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX");
  ASSERT_EQ(RegSetValueExA(machine, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("4.09.00.0904"), 13),
            ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_TRUE(Query(user, "Version", &type).empty());
  EXPECT_NE(win32::RegistryFilePath(HKEY_CURRENT_USER), win32::RegistryFilePath(HKEY_LOCAL_MACHINE));
  ASSERT_EQ(win32::FlushRegistry(), ERROR_SUCCESS);
  EXPECT_TRUE(m_home.Exists("config/registry-local-machine.txt"));
  RegCloseKey(user);
  RegCloseKey(machine);
  HKEY other = nullptr;
  // HKEY_USERS is not served as a root, so it is refused as a bad handle and not as a missing key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_USERS, "x", 0, KEY_READ, &other), ERROR_INVALID_HANDLE);
}

TEST_F(Win32RegistryTest, KeysAndValuesAreCreatedCountedAndDeleted) {
  HKEY parent = Create(HKEY_CURRENT_USER, "Software\\Tessaly");
  DWORD disposition = 0;
  // A path may go down several levels from an open key, and missing levels are made on the way:
  // Quelmarch is created here along with EditorSettings.
  HKEY child = Create(parent, "Quelmarch\\EditorSettings", &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  RegCloseKey(Create(HKEY_CURRENT_USER, "software\\TESSALY\\quelmarch\\editorsettings", &disposition));
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  const char shortcut[] = "0,0,0";
  ASSERT_EQ(RegSetValueExA(child, "Shortcut0", 0, REG_SZ, reinterpret_cast<const BYTE*>(shortcut), 6), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(child, "Shortcut10", 0, REG_SZ, reinterpret_cast<const BYTE*>(shortcut), 6), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(child, "SHORTCUT0", 0, REG_SZ, reinterpret_cast<const BYTE*>("1,2"), 4), ERROR_SUCCESS);
  DWORD subKeys = 9, values = 9, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(child, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &longestName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 2u);  // the third write replaced the first, names being case-insensitive
  // The longest name is Shortcut10, ten characters without a terminator. The longest data is the
  // six bytes of "0,0,0" with its terminator, still held by Shortcut10; Shortcut0 is down to four.
  EXPECT_EQ(longestName, 10u);
  EXPECT_EQ(longestData, 6u);
  EXPECT_EQ(RegFlushKey(child), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValueA(child, "shortcut10"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(child, "shortcut10"), ERROR_FILE_NOT_FOUND);
  // A key with sub-keys stays; a leaf goes, and handles to it see it gone.
  EXPECT_EQ(RegDeleteKeyA(parent, "quelmarch"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(parent, "QUELMARCH\\EDITORSETTINGS"), ERROR_SUCCESS);
  // The handle outlives its key: it is still recognised, so the answer is ERROR_KEY_DELETED and
  // not ERROR_INVALID_HANDLE, and it is still closed below.
  EXPECT_EQ(RegSetValueExA(child, "Shortcut1", 0, REG_SZ, reinterpret_cast<const BYTE*>(shortcut), 6),
            ERROR_KEY_DELETED);
  EXPECT_EQ(RegDeleteKeyA(parent, "Quelmarch\\EditorSettings"), ERROR_FILE_NOT_FOUND);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tessaly\\Quelmarch\\EditorSettings", 0, KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(gone, nullptr);
  ASSERT_EQ(RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  RegCloseKey(child);
  RegCloseKey(parent);

  // Writes leave no temporary file behind.
  std::vector<std::string> names;
  for (const char* name : {"config/registry-current-user.txt", "config/registry-current-user.txt.tmp"}) {
    if (m_home.Exists(name)) names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"config/registry-current-user.txt"});
}

TEST_F(Win32RegistryTest, ValuesThatCannotBeStoredAreRefused) {
  HKEY key = Create(HKEY_CURRENT_USER, kSettings);
  const BYTE two[2] = {1, 2};
  // Two bytes do not make a REG_DWORD, and a null pointer cannot stand for two bytes of data; with
  // a size of zero it is accepted, as the Empty value shows.
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, two, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_BINARY, nullptr, 2), ERROR_INVALID_PARAMETER);
  HKEY bad = nullptr;
  // The store keeps each key on one bracketed line, which a newline inside the name would split.
  std::string control = std::string("Software\\Bad") + '\n' + "Name";
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, control.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &bad, nullptr),
            ERROR_INVALID_PARAMETER);
  // A text written without its terminator is stored terminated.
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(Query(key, "Name", &type), (std::vector<BYTE>{'a', 'b', 'c', 0}));
  RegCloseKey(key);
}

TEST_F(Win32RegistryTest, AMalformedStoreIsRefusedKeptAsABackupAndReplacedByAFreshOne) {
  // Between them these texts break the rules of the format: the right first line, values only
  // below a key, closed brackets and quotes, eight digits for a dword, two hex digits between
  // commas and none left open at the end, known escapes and types, and nothing after a value.
  const char* broken[] = {
      "",
      "SOMETHING ELSE\n[Software]\n",
      "QUELMARCH-REGISTRY 2\n[Software]\n",
      "QUELMARCH-REGISTRY 1\n\"Orphan\"=dword:00000001\n",
      "QUELMARCH-REGISTRY 1\n[Software\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Count\"=dword:1\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Data\"=hex:0g,01\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Data\"=hex:01,\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Name\"=sz:\"unterminated\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Name\"=sz:\"bad \\q escape\"\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Name\"=float:1.0\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Name\"=sz:\"ok\" trailing\n",
      "QUELMARCH-REGISTRY 1\n[Software]\n\"Type\"=hex(zz):01\n",
  };
  int backups = 0;
  for (const char* text : broken) {
    // ForgetRegistry is not called between rounds, though the round before left a good store in
    // use, so the open below must notice the replaced file by itself.
    WriteStore(text);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB) << text;
    EXPECT_EQ(key, nullptr);
    // Nothing lost: the damaged text lies beside the store, each under a name of its own.
    const std::string backup =
        "config/registry-current-user.txt.damaged" + (backups == 0 ? std::string() : "-" + std::to_string(backups));
    // Raised only after the name is built: the first backup ends in .damaged, the second in
    // .damaged-1, the third in .damaged-2.
    ++backups;
    EXPECT_EQ(m_home.Read(backup), text);
    // The refusal is said once; the fresh store then takes changes and is written.
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS)
        << text;
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExA(key, "Kept", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(win32::FlushRegistry(), ERROR_SUCCESS);
    EXPECT_NE(m_home.Read("config/registry-current-user.txt").find("\"Kept\"=dword:00000001"), std::string::npos);
  }
  // A store that cannot be set aside (its folder is not writable) is refused and left alone.
  if (geteuid() != 0) {
    WriteStore(broken[1]);
    // 0500 takes away the write permission needed to rename a file in the folder. Root is not held
    // back by it, hence the check of the user id. 0700 is put back so that the folder can be
    // written and emptied again.
    chmod((m_home / "config").c_str(), 0500);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_BADDB);
    chmod((m_home / "config").c_str(), 0700);
    EXPECT_EQ(m_home.Read("config/registry-current-user.txt"), broken[1]);
  }
  // Mended by hand, it is read again; a REG_DWORD entered by hand reads back.
  WriteStore(
      "QUELMARCH-REGISTRY 1\r\n; hand-made\r\n[SOFTWARE\\Tessaly]\r\n\"Count\"=dword:0000002A\r\n"
      "\"Mixed\"=hex(2):41,00\r\n@=sz:\"tab\\there \\x01\"\r\n");
  HKEY key = nullptr;
  // This open succeeds only if the reader accepts CRLF line ends, a comment after a semicolon,
  // upper-case hex digits, a type given by number as in hex(2), and @ for the default value.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\tessaly", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD type = 0;
  EXPECT_EQ(Query(key, "count", &type), (std::vector<BYTE>{42, 0, 0, 0}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Query(key, "Mixed", &type), (std::vector<BYTE>{'A', 0}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  std::vector<BYTE> text = Query(key, nullptr, &type);
  // The length 11 is ten characters and the terminator, which the text in the store does not show.
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string("tab\there \x01", 11));
  RegCloseKey(key);
}

// A change still held when a test's user folder goes is written there first: the store is not
// written later into a folder made again for it, which would outlive the test run.
TEST(Win32RegistryTempFolder, AChangeHeldWhenTheUserFolderGoesDoesNotMakeItAgain) {
  std::string gone;
  {
    // The inner block ends the folder's life while the value is still unflushed. The fixture would
    // not do here, because its folder lasts until after the test body.
    TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    home.SetHome();
    win32::ForgetRegistry();
    gone = home.Path();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // If the change were still held, this flush would write it and make the folder again.
  win32::FlushRegistry();
  struct stat info;
  const bool madeAgain = lstat(gone.c_str(), &info) == 0;
  // Removed before the failure is reported, so that even a failing run leaves no folder behind.
  if (madeAgain) temp_folder_detail::RemoveTree(gone);
  EXPECT_FALSE(madeAgain) << gone << " was made again to hold the registry store";
}

}  // namespace QM_FILE_LOCAL
