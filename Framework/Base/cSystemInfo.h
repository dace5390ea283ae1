// A snapshot of the machine taken at construction: processor, drives, memory, operating
// system, DirectX version and video memory. The log headers print it; the game reads the
// amount of video memory from it. The first construction in a process measures the processor
// speed for a second; later ones reuse the measurement.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

class cSystemInfo {
public:
  // Drive kinds, as the system reports them.
  enum {
    DRIVE_KIND_UNKNOWN = 0,
    DRIVE_KIND_NO_ROOT = 1,
    DRIVE_KIND_REMOVABLE = 2,
    DRIVE_KIND_FIXED = 3,
    DRIVE_KIND_REMOTE = 4,
    DRIVE_KIND_CDROM = 5,
    DRIVE_KIND_RAMDISK = 6,
  };

  cSystemInfo();
  virtual ~cSystemInfo();

  void GatherCpu();
  void GatherDrives();
  void GatherMemory();
  void GatherOs();
  void GatherDirectX();
  void GatherVideoMemory();

  char m_DriveLetters[26];
  char m_DriveRoots[26][4];
  int32_t m_DriveKinds[26];
  char m_DriveExamined[26];
  char m_DrivePresent[26];
  int32_t m_DriveTotal[26];  // MB, fixed and RAM drives only
  int32_t m_DriveFree[26];   // MB available to the user, fixed and RAM drives only
  int16_t m_DriveCount;
  int32_t m_Memory;  // MB, rounded up to a multiple of 16
  char m_CpuName[128];
  char m_CpuSpeedText[128];
  bool m_Dual;
  bool m_MMX;
  int32_t m_MHz;
  int32_t m_Family;
  int32_t m_OsMajor;
  int32_t m_OsMinor;
  cString m_OsName;
  int32_t m_DirectXMajor;
  int32_t m_DirectXMinor;
  int32_t m_DirectXRevision;
  cString m_DirectXText;
  int32_t m_VideoMemory;      // MB, rounded up to a multiple of 16
  int32_t m_FreeVideoMemory;  // bytes
};

// The processor record, gathered once per process.
struct CpuInfo {
  int vendor;  // 0 other, 1 Intel, 2 AMD
  char name[128];
  uint32_t features;
  int stepping;
  int model;
  int family;
  int type;
  double mhz;
};
const CpuInfo& GetCpuInfo();

// The speed rounded to the marketed figure, e.g. "866 MHz" or "2.4 GHz".
cString SpeedText(int mhz);

// The name of an Intel processor that offers no brand string.
const char* IntelCpuName(int family, int model, int type, int cacheKind, int brandIndex);

// 1 for a descriptor byte 0x40, 2 for one of 0x44 or more, else 0; the first deciding byte,
// from the low end of the four registers of the cache descriptor leaf, wins.
int CacheKind(const uint32_t registers[4]);

// Bytes to MB, rounded up to a multiple of 16.
int32_t RoundedMegabytes(uint64_t bytes);

// The "Version" value of the DirectX key: parts two to four become major, minor and revision;
// true when the value has exactly four parts.
bool ParseDirectXVersion(const char* value, int32_t* major, int32_t* minor, int32_t* revision);

// The drive kind of a mounted file system, from its type and mount point.
int DriveKindOfMount(const char* fsType, const char* mountPoint);
