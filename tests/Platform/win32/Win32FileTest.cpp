/*
 * Exercises the Windows file calls on a real temporary folder: opening, reading, seeking, copying,
 * moving, folders and searches. TempFolder prepares and inspects files through POSIX calls, so
 * results are judged independently of the layer being tested. Names are often given in another
 * case or with backslashes and must still reach the existing entry. The last error is read
 * directly after the call it belongs to, since a later call may replace it.
 */
#include "Platform/win32/Win32File.h"
#include "Platform/win32/Win32Path.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace QM_FILE_LOCAL {

// Each test gets its own fixture object and so its own folder, which is deleted with the object.
class Win32FileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // TempFolder has an empty path if it could not be created. P("x") would then be "/x", and the
    // tests would work in the root of the file system.
    ASSERT_FALSE(m_root.Path().empty());
    // Keeps path lookups remembered from an earlier test from influencing this one.
    win32::ClearPathCache();
  }
  std::string P(const char* relative) const { return m_root / relative; }
  HANDLE Open(const char* relative, DWORD access, DWORD disposition) const {
    return CreateFileA(P(relative).c_str(), access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  }
  TempFolder m_root;
};

TEST_F(Win32FileTest, WriteSeekReadSizeAndTime) {
  HANDLE file = Open("Save.dat", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The file is new, so CREATE_ALWAYS reports no error. Replacing an existing file also succeeds
  // but reports ERROR_ALREADY_EXISTS, as the next test shows.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(done, 10u);
  EXPECT_EQ(GetFileSize(file, nullptr), 10u);
  // Ten bytes minus four puts the position at 6. The read asks for 16 bytes and gets the remaining
  // four; the zeroed buffer terminates them.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &done, nullptr));
  EXPECT_EQ(done, 4u);
  EXPECT_STREQ(buffer, "6789");
  // At the end a read succeeds with nothing read.
  ASSERT_TRUE(ReadFile(file, buffer, 4, &done, nullptr));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
  // 5 - 6 would be -1, in front of the file.
  EXPECT_EQ(SetFilePointer(file, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LONG high = 0;
  // Moving by 0 from the current position only asks where it is.
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_CURRENT), 5u);  // a failed move leaves the position
  FILETIME created, accessed, written;
  ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
  // 100-ns ticks since 1601: any date after 2020 is above this.
  uint64_t ticks = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
  EXPECT_GT(ticks, 132223104000000000ull);
  EXPECT_TRUE(CloseHandle(file));
  // A closed handle must be recognised as invalid by a second close and by a read.
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
}

TEST_F(Win32FileTest, DispositionsAndTheirErrors) {
  m_root.MakeFile("Old.txt", "old contents");
  // "old.TXT" must be matched with "Old.txt", otherwise CREATE_NEW would put a second file beside
  // it.
  HANDLE file = Open("old.TXT", GENERIC_WRITE, CREATE_NEW);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));

  file = Open("missing.txt", GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A missing folder is reported differently from a missing file in an existing folder.
  file = Open("NoFolder/new.txt", GENERIC_WRITE, CREATE_ALWAYS);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // The open succeeds although the last error is set, so callers must judge by the handle. "old
  // contents" is 12 bytes long.
  file = Open("OLD.txt", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(file, nullptr), 12u);  // kept
  CloseHandle(file);

  file = Open("old.txt", GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);  // emptied
  char byte = 0;
  DWORD done = 0;
  EXPECT_FALSE(ReadFile(file, &byte, 1, &done, nullptr));  // opened for writing only
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(file);
  // Emptying the file under another spelling must reuse it and keep its stored name.
  EXPECT_TRUE(m_root.Exists("Old.txt"));
  EXPECT_FALSE(m_root.Exists("old.txt"));

  m_root.MakeFolders("Folder");
  // A folder cannot be opened as a file, even though the name is found.
  file = Open("folder", GENERIC_READ, OPEN_EXISTING);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(Win32FileTest, CopyAndMove) {
  m_root.MakeFile("Source.bin", "payload");
  // TRUE refuses to overwrite. The copy to "COPY.BIN" below therefore fails on the existing
  // "Copy.bin".
  ASSERT_TRUE(CopyFileA(P("source.BIN").c_str(), P("Copy.bin").c_str(), TRUE));
  EXPECT_EQ(m_root.Read("Copy.bin"), "payload");
  EXPECT_FALSE(CopyFileA(P("source.bin").c_str(), P("COPY.BIN").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  // Onto itself under another case: refused, and the file keeps its contents.
  EXPECT_FALSE(CopyFileA(P("source.bin").c_str(), P("SOURCE.BIN").c_str(), FALSE));
  EXPECT_EQ(m_root.Read("Source.bin"), "payload");
  EXPECT_FALSE(CopyFileA(P("absent.bin").c_str(), P("x.bin").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // An existing target gives ERROR_ALREADY_EXISTS here, while CopyFileA gives ERROR_FILE_EXISTS.
  EXPECT_FALSE(MoveFileA(P("copy.bin").c_str(), P("source.bin").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The target name finds the source itself, which must not count as an occupied target.
  ASSERT_TRUE(MoveFileA(P("copy.bin").c_str(), P("COPY.BIN").c_str()));  // a change of case only
  EXPECT_TRUE(m_root.Exists("COPY.BIN"));
  EXPECT_FALSE(m_root.Exists("Copy.bin"));
  m_root.MakeFolders("Sub");
  // The folder part is matched to the existing "Sub", while the new file name keeps the case it
  // was given.
  ASSERT_TRUE(MoveFileA(P("copy.bin").c_str(), P("sub\\Moved.bin").c_str()));
  EXPECT_EQ(m_root.Read("Sub/Moved.bin"), "payload");
}

TEST_F(Win32FileTest, FoldersAttributesAndCurrentFolder) {
  EXPECT_TRUE(CreateDirectoryA(P("Maps").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(P("MAPS").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryA(P("none/Maps").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // Gives the folder contents, so that RemoveDirectoryA must refuse until the file is deleted.
  m_root.MakeFile("Maps/a.map");

  EXPECT_EQ(GetFileAttributesA(P("maps").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA(P("maps\\A.MAP").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA(P("maps\\b.map").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  EXPECT_FALSE(RemoveDirectoryA(P("maps").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  // DeleteFileA removes files only; the folder has to survive for the calls below.
  EXPECT_FALSE(DeleteFileA(P("maps").c_str()));
  EXPECT_TRUE(DeleteFileA(P("MAPS/A.map").c_str()));
  EXPECT_FALSE(DeleteFileA(P("MAPS/A.map").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(RemoveDirectoryA(P("maps").c_str()));
  EXPECT_FALSE(m_root.Exists("Maps"));

  // A local object, so the old current folder is restored before the fixture deletes this one.
  CurrentFolder here(m_root.Path());
  ASSERT_TRUE(here.Ok());
  // With no buffer the result is the size needed including the terminator; a successful call
  // returns the length without it. The texts can be compared because TempFolder stores its path
  // with links resolved.
  DWORD needed = GetCurrentDirectoryA(0, nullptr);
  EXPECT_EQ(needed, m_root.Path().size() + 1);
  std::vector<char> buffer(needed);
  EXPECT_EQ(GetCurrentDirectoryA(needed, buffer.data()), m_root.Path().size());
  EXPECT_EQ(std::string(buffer.data()), m_root.Path());
}

// Adds a folder with five one-byte files and a subfolder. The mixed case makes a plain byte-wise
// sort give another order than the one expected.
class Win32FindTest : public Win32FileTest {
protected:
  void SetUp() override {
    Win32FileTest::SetUp();
    for (const char* name : {"b.txt", "A.txt", "c.XML", "noext", "a2.txt"})
      m_root.MakeFile(std::string("List/") + name);
    m_root.MakeFolders("List/Sub");
  }
  // Returns the names in the order found, or an empty list if the search could not start. It also
  // checks that a finished search ends with ERROR_NO_MORE_FILES and can be closed.
  std::vector<std::string> Find(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((m_root / pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already delivered the first match, so the name is stored before asking
    // for the next.
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(search));
    return names;
  }
};

struct FindCase {
  const char* pattern;
  std::vector<std::string> names;
};

TEST_F(Win32FindTest, PatternsMatchCaseInsensitivelyInAFixedOrder) {
  // "*.*" also takes names without a dot, while "*." takes only those without an extension. A '?'
  // before the dot may match nothing: "a?.txt" finds both "A.txt" and "a2.txt", but "?.txt" does
  // not find "a2.txt". The order ignores case: "A.txt" precedes "a2.txt" because '.' sorts below
  // '2'.
  const FindCase cases[] = {
      {"list/*", {".", "..", "A.txt", "a2.txt", "b.txt", "c.XML", "noext", "Sub"}},
      {"LIST\\*.*", {".", "..", "A.txt", "a2.txt", "b.txt", "c.XML", "noext", "Sub"}},
      {"list/*.TXT", {"A.txt", "a2.txt", "b.txt"}},
      {"list/?.txt", {"A.txt", "b.txt"}},
      {"list/a?.txt", {"A.txt", "a2.txt"}},
      {"list/*.", {".", "..", "noext", "Sub"}},
      {"list/A*", {"A.txt", "a2.txt"}},
      {"list/C.xml", {"c.XML"}},
      {"list/sub", {"Sub"}},
      {"list/nothing*", {}},
  };
  for (const FindCase& c : cases) EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
}

TEST_F(Win32FindTest, FindReportsWhatItFound) {
  WIN32_FIND_DATAA data;
  HANDLE search = FindFirstFileA(P("list/S*").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(search);
  search = FindFirstFileA(P("list/c.xml").c_str(), &data);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // MakeFile writes "x" by default, hence one byte.
  EXPECT_EQ(data.nFileSizeLow, 1u);
  EXPECT_FALSE(CloseHandle(search));  // a search ends with FindClose only
  EXPECT_TRUE(FindClose(search));

  // An existing folder without a match and a missing folder give different errors.
  EXPECT_EQ(FindFirstFileA(P("list/none*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(FindFirstFileA(P("nolist/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Win32FindTest, RuntimeSearchListsTheSameWay) {
  _finddata_t data;
  intptr_t search = _findfirst(P("List\\*").c_str(), &data);
  ASSERT_NE(search, -1);
  std::vector<std::string> names;
  std::vector<unsigned> attributes;
  // _findnext returns 0 for success, the reverse of FindNextFileA.
  do {
    names.push_back(data.name);
    attributes.push_back(data.attrib);
  } while (_findnext(search, &data) == 0);
  EXPECT_EQ(_findclose(search), 0);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.txt", "a2.txt", "b.txt", "c.XML", "noext", "Sub"}));
  // The last entry is "Sub". Index 2 below is "A.txt", after "." and "..".
  EXPECT_EQ(attributes.back() & _A_SUBDIR, static_cast<unsigned>(_A_SUBDIR));
  EXPECT_EQ(attributes[2] & _A_SUBDIR, 0u);
  EXPECT_EQ(_findclose(search), -1);

  // Cleared first, so ENOENT can only come from this search.
  errno = 0;
  EXPECT_EQ(_findfirst(P("list/*.plug").c_str(), &data), -1);
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace QM_FILE_LOCAL
