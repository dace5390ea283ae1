/*
 * Checks the helpers behind cSystemInfo with tables of inputs and expected results, then the
 * snapshot that a cSystemInfo object takes when it is constructed. The first tests call free
 * functions that need nothing from the machine. The cSystemInfoHome tests go through the registry,
 * which is kept in a temporary home, so the fixture must set that home before a cSystemInfo is
 * built. The last test reads the real machine and therefore checks relations and ranges more than
 * fixed values.
 */
#include "Framework/Base/cSystemInfo.h"

#include <gtest/gtest.h>

#include "Platform/d3d9/DDraw.h"
#include "TempFolder.h"
#include "Platform/win32/Win32Registry.h"

#include <cstring>
#include <string>

namespace QM_FILE_LOCAL {

// A bound belongs to the label above it: 54 still reads 50 MHz while 55 already reads 66 MHz, and
// 874 gives 866 where 875 gives 900. From 975 on the text changes to GHz with one decimal, so 1024
// is 1.0 and 1025 is 1.1.
TEST(cSystemInfo, SpeedTextBoundsAreExclusive) {
  struct Case {
    int mhz;
    const char* text;
  } cases[] = {
      {0, "50 MHz"},     {54, "50 MHz"},    {55, "66 MHz"},    {866, "866 MHz"},  {874, "866 MHz"},  {875, "900 MHz"},
      {974, "966 MHz"},  {975, "1.0 GHz"},  {1024, "1.0 GHz"}, {1025, "1.1 GHz"}, {1924, "1.9 GHz"}, {1999, "2.0 GHz"},
      {2024, "2.0 GHz"}, {2394, "2.4 GHz"}, {3050, "3.0 GHz"}, {3999, "4.0 GHz"},
  };
  for (const Case& c : cases) EXPECT_STREQ(SpeedText(c.mhz).GetText(), c.text) << c.mhz;
}

// Part megabytes are dropped before the rounding, which is why one byte short of a megabyte gives
// 0 and not 16. Whole megabytes then go up to the next multiple of 16: 1000 / 16 is 62.5, so 63 *
// 16 = 1008. A result too large for int32_t stops at INT32_MAX; 2^62 bytes would be 2^42
// megabytes.
TEST(cSystemInfo, MemoryRoundsUpToSixteenMegabytes) {
  const uint64_t mb = 1048576u;
  struct Case {
    uint64_t bytes;
    int32_t reported;
  } cases[] = {
      {1000 * mb, 1008}, {1024 * mb, 1024}, {1025 * mb, 1040}, {1000 * mb + mb - 1, 1008},     {0, 0},
      {mb - 1, 0},       {16 * mb, 16},     {17 * mb, 32},     {uint64_t(1) << 62, INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundedMegabytes(c.bytes), c.reported) << c.bytes;
}

// The second part is the major version, so 4.09.00.0904 yields 9, 0 and 904. A false result does
// not mean that the outputs are untouched: 4.09.00 still stores 9 and 0, and a fifth part gives
// false after three numbers were stored. Of the part 12345 only the first four digits count.
TEST(cSystemInfo, DirectXVersionNeedsFourParts) {
  struct Case {
    const char* value;
    bool text;
    int major, minor, revision;
  } cases[] = {
      {"4.09.00.0904", true, 9, 0, 904}, {"4.08.01.0881", true, 8, 1, 881}, {"4.09.00", false, 9, 0, -1},
      {"4", false, -1, -1, -1},          {"", false, -1, -1, -1},           {"4.09.00.0904.1", false, 9, 0, 904},
      {"4.12345.0.1", true, 1234, 0, 1},
  };
  for (const Case& c : cases) {
    // Starting at -1, a value the parser cannot have read here, shows which outputs it left alone.
    int32_t major = -1, minor = -1, revision = -1;
    EXPECT_EQ(ParseDirectXVersion(c.value, &major, &minor, &revision), c.text) << c.value;
    EXPECT_EQ(major, c.major) << c.value;
    EXPECT_EQ(minor, c.minor) << c.value;
    EXPECT_EQ(revision, c.revision) << c.value;
  }
  EXPECT_FALSE(ParseDirectXVersion(nullptr, nullptr, nullptr, nullptr));
}

TEST(cSystemInfo, IntelNamesWithoutBrandString) {
  struct Case {
    int family, model, type, cacheKind, brandIndex;
    const char* name;
  } cases[] = {
      {4, 4, 0, 0, 0, "486(TM) SL processor"},
      {4, 8, 1, 0, 0, "DX4(TM) OverDrive(R) processor"},
      {4, 8, 0, 0, 0, "DX4(TM) processor"},
      {5, 3, 1, 0, 0, "Pentium(R) OverDrive(R) processor"},
      {5, 3, 0, 0, 0, "CPU ???"},
      {5, 4, 0, 0, 0, "Pentium(R) processor with MMX"},
      {6, 3, 0, 0, 0, "Pentium(R) II processor"},
      {6, 5, 0, 2, 0, "Pentium(R) II Xeon(TM) processor"},
      {6, 7, 0, 1, 0, "Celeron(TM) processor"},
      {6, 7, 0, 0, 0, "Pentium(R) III processor"},
      {6, 8, 0, 0, 2, "Pentium(R) III processor"},
      {6, 11, 0, 0, 0, "CPU ???"},
      {15, 2, 0, 0, 0, "CPU ???"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(IntelCpuName(c.family, c.model, c.type, c.cacheKind, c.brandIndex), c.name)
        << c.family << "/" << c.model;
  }
  // A family 6 model 7 part whose cache descriptors hold 0x40 is a Celeron.
  const uint32_t celeron[4] = {0x00000001u, 0x00004000u, 0, 0x0C000000u};
  EXPECT_EQ(CacheKind(celeron), 1);
  EXPECT_STREQ(IntelCpuName(6, 7, 0, CacheKind(celeron), 0), "Celeron(TM) processor");
  // 0x45 in the second word comes before 0x40 in the third, so the answer is 2 although 0x40 alone
  // would make it 1.
  const uint32_t xeon[4] = {0x03020101u, 0x45000000u, 0x40u, 0};
  EXPECT_EQ(CacheKind(xeon), 2);  // the first deciding byte wins
  const uint32_t plain[4] = {0x03020101u, 0x0C080443u, 0, 0};
  EXPECT_EQ(CacheKind(plain), 0);
}

// The file system type is not enough by itself: under /media a vfat mount is removable, yet
// iso9660 is a CD-ROM. A null type gives the unknown kind.
TEST(cSystemInfo, DriveKindsOfMounts) {
  struct Case {
    const char* type;
    const char* dir;
    int kind;
  } cases[] = {
      {"ext4", "/", cSystemInfo::DRIVE_KIND_FIXED},
      {"overlay", "/", cSystemInfo::DRIVE_KIND_FIXED},
      {"vfat", "/media/usb", cSystemInfo::DRIVE_KIND_REMOVABLE},
      {"exfat", "/run/media/me/stick", cSystemInfo::DRIVE_KIND_REMOVABLE},
      {"iso9660", "/media/cdrom", cSystemInfo::DRIVE_KIND_CDROM},
      {"nfs4", "/home", cSystemInfo::DRIVE_KIND_REMOTE},
      {"tmpfs", "/tmp", cSystemInfo::DRIVE_KIND_RAMDISK},
      {nullptr, "/", cSystemInfo::DRIVE_KIND_UNKNOWN},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveKindOfMount(c.type, c.dir), c.kind) << c.dir;
}

// The registry lives in a temporary user home for these.
class cSystemInfoHome : public ::testing::Test {
protected:
  // The home is changed first and the registry forgotten afterwards, so that the next access works
  // with the new home and not with keys of an earlier test. TearDown forgets it again while home_
  // still exists.
  void SetUp() override {
    home_.SetHome();
    win32::ForgetRegistry();
  }
  void TearDown() override { win32::ForgetRegistry(); }

  // Returns void because the ASSERT macros need that; a failure leaves this helper but not the
  // calling test. The stored length includes the terminating zero.
  static void SetVersion(const char* version) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                             static_cast<DWORD>(std::strlen(version) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  TempFolder home_;
};

// The order of the cases matters. The one without a key must come first, since SetVersion leaves
// its key behind and later cases only overwrite the value. An incomplete version keeps 9 and 0 but
// has no text, and its revision is 0 here because the object starts from zeros.
TEST_F(cSystemInfoHome, DirectXFromTheRegistry) {
  struct Case {
    const char* version;  // null: no key at all
    const char* text;
    int major, minor, revision;
  } cases[] = {
      {nullptr, "", 0, 0, 0},
      {"4.09.00.0904", "DirectX 9.0", 9, 0, 904},
      {"4.09.00", "", 9, 0, 0},
      // Longer than the 64 bytes read: as good as missing.
      {"4.09.00.0904.00000000000000000000000000000000000000000000000000000000000000", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.version) SetVersion(c.version);
    cSystemInfo info;
    SCOPED_TRACE(c.version ? c.version : "(no key)");
    // GetText may give null for an empty text, and EXPECT_STREQ treats null and "" as different.
    EXPECT_STREQ(info.m_DirectXText.GetText() ? info.m_DirectXText.GetText() : "", c.text);
    EXPECT_EQ(info.m_DirectXMajor, c.major);
    EXPECT_EQ(info.m_DirectXMinor, c.minor);
    EXPECT_EQ(info.m_DirectXRevision, c.revision);
  }
}

// Drive arrays are indexed from A, so 2 is C and 25 is Z.
TEST_F(cSystemInfoHome, SnapshotOfThisMachine) {
  cSystemInfo info;
  EXPECT_GT(info.m_Memory, 0);
  EXPECT_EQ(info.m_Memory % 16, 0);
  EXPECT_GT(std::strlen(info.m_CpuName), 0u);
  EXPECT_GT(std::strlen(info.m_CpuSpeedText), 0u);
  EXPECT_EQ(std::string(info.m_OsName.GetText()).rfind("Linux ", 0), 0u);
  // The root file system is drive C:.
  EXPECT_EQ(info.m_DrivePresent[2], 1);
  EXPECT_STREQ(info.m_DriveRoots[2], "C:\\");
  EXPECT_EQ(info.m_DriveLetters[25], 'Z');
  EXPECT_GE(info.m_DriveCount, 1);
  // The primary display's video memory, the same figure the render device reads.
  EXPECT_EQ(info.m_VideoMemory, display_video_memory().total_mb);
  EXPECT_EQ(info.m_VideoMemory % 16, 0);
  EXPECT_GT(info.m_VideoMemory, 0);
  EXPECT_GT(info.m_FreeVideoMemory, 0);

  // The processor is measured once per process.
  cSystemInfo again;
  EXPECT_EQ(again.m_MHz, info.m_MHz);
  EXPECT_STREQ(again.m_CpuName, info.m_CpuName);
}

}  // namespace QM_FILE_LOCAL
