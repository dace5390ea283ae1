/*
 * Takes a snapshot of the machine when a cSystemInfo is constructed: processor, drives, memory,
 * system version, DirectX version and video memory. The constructor clears its fields and then
 * runs one gathering step per subject; a step that cannot read its source returns early and leaves
 * the cleared values. Processor data comes from GetCpuInfo, which does its work once per process
 * and shares the result between objects. The free functions hold the rules for turning raw values
 * into names, sizes and drive kinds, apart from the system calls that supply them.
 */
#include "Framework/Base/cSystemInfo.h"

#include <mntent.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
// Marks builds that can use the x86 identification instruction and time stamp counter; elsewhere
// the processor's name comes from the kernel.
#define QM_HAVE_CPUID 1
#endif

#include "Platform/d3d9/DDraw.h"
#include "Platform/win32/Win32Registry.h"

namespace {

// Cuts text that is too long, ends the result with a zero, and turns null into an empty string.
void CopyText(char* out, size_t size, const char* text) { snprintf(out, size, "%s", text ? text : ""); }

// The value of a "key : value" line of /proc/cpuinfo or "key: value" of /proc/meminfo.
bool ReadProcField(const char* file, const char* key, char* out, size_t size) {
  FILE* f = fopen(file, "r");
  if (!f) return false;
  char line[512];
  size_t keyLength = strlen(key);
  bool found = false;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, key, keyLength) != 0) continue;
    const char* p = line + keyLength;
    while (*p == ' ' || *p == '\t') ++p;
    // The colon must follow the key directly, so a key "model" does not match the line "model name
    // : ...".
    if (*p != ':') continue;
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    CopyText(out, size, p);
    size_t n = strlen(out);
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == ' ')) out[--n] = 0;
    // The first match wins; with several processors, the first one listed speaks for the rest.
    found = true;
    break;
  }
  fclose(f);
  return found;
}

#ifdef QM_HAVE_CPUID
struct Registers {
  unsigned int a, b, c, d;
};

// Does not check that the leaf exists, so callers compare it with the reported maximum first.
Registers Cpuid(unsigned int leaf) {
  Registers r{0, 0, 0, 0};
  __cpuid(leaf, r.a, r.b, r.c, r.d);
  return r;
}

// Expects info to be zeroed, since vendor 0 means unknown. The name comes from the processor's own
// brand string if it has one, otherwise from the tables for older Intel parts.
void IdentifyCpu(CpuInfo& info) {
  unsigned int maxLeaf = __get_cpuid_max(0, nullptr);
  if (maxLeaf == 0) {
    CopyText(info.name, sizeof info.name, "???");
    return;
  }
  Registers r = Cpuid(0);
  char vendor[13];
  // The vendor text lies in the registers in the order b, d, c: "Genu", "ineI", "ntel".
  memcpy(vendor + 0, &r.b, 4);
  memcpy(vendor + 4, &r.d, 4);
  memcpy(vendor + 8, &r.c, 4);
  vendor[12] = 0;
  // The vendor is told by the 1st, 5th and 9th characters.
  if (vendor[0] == 'G' && vendor[4] == 'i' && vendor[8] == 'n') {
    info.vendor = 1;
  } else if (vendor[0] == 'A' && vendor[4] == 'e' && vendor[8] == 'c') {
    info.vendor = 2;
  }

  Registers leaf1 = Cpuid(1);
  info.features = leaf1.d;
  // A signature of 0x0673 gives stepping 3, model 7, family 6 and type 0. Just these base fields
  // are taken; the extended family and model bits from 16 up are not added in.
  info.stepping = leaf1.a & 0xF;
  info.model = (leaf1.a >> 4) & 0xF;
  info.family = (leaf1.a >> 8) & 0xF;
  info.type = (leaf1.a >> 12) & 0x3;
  int brandIndex = leaf1.b & 0xFF;

  unsigned int maxExtended = __get_cpuid_max(0x80000000, nullptr);
  if (maxExtended >= 0x80000001) info.features = Cpuid(0x80000001).d;
  // The brand string takes up three leaves, 0x80000002 to 0x80000004, so the last must exist. Each
  // gives 16 characters, 48 in all, and the 49th byte ends the text even when they are all used.
  bool hasBrand = maxExtended >= 0x80000004;
  if (hasBrand && info.vendor != 0) {
    char brand[49];
    for (unsigned int i = 0; i < 3; ++i) {
      Registers b = Cpuid(0x80000002 + i);
      memcpy(brand + i * 16 + 0, &b.a, 4);
      memcpy(brand + i * 16 + 4, &b.b, 4);
      memcpy(brand + i * 16 + 8, &b.c, 4);
      memcpy(brand + i * 16 + 12, &b.d, 4);
    }
    brand[48] = 0;
    CopyText(info.name, sizeof info.name, brand);
  } else if (info.vendor == 1) {
    // Stays zero when leaf 2 does not exist, which CacheKind reports as 0.
    uint32_t descriptors[4] = {0, 0, 0, 0};
    if (maxLeaf >= 2) {
      Registers c = Cpuid(2);
      descriptors[0] = c.a;
      descriptors[1] = c.b;
      descriptors[2] = c.c;
      descriptors[3] = c.d;
    }
    CopyText(info.name, sizeof info.name,
             IntelCpuName(info.family, info.model, info.type, CacheKind(descriptors), brandIndex));
  } else if (info.vendor == 0) {
    CopyText(info.name, sizeof info.name, "???");
  }
}
#endif

CpuInfo GatherCpuInfo() {
  CpuInfo info;
  memset(&info, 0, sizeof info);
  bool counting = false;
  uint64_t startTicks = 0;
  auto startTime = std::chrono::steady_clock::now();
#ifdef QM_HAVE_CPUID
  // Bit 4 says that the time stamp counter exists. The clock is read right after the counter so
  // that both intervals start together, and the time spent in IdentifyCpu then counts towards the
  // wait below.
  if (__get_cpuid_max(0, nullptr) >= 1 && (Cpuid(1).d & (1u << 4))) {
    startTicks = __rdtsc();
    startTime = std::chrono::steady_clock::now();
    counting = true;
  }
  IdentifyCpu(info);
#else
  // Without the identification instruction the kernel's description stands in for it.
  if (!ReadProcField("/proc/cpuinfo", "model name", info.name, sizeof info.name))
    CopyText(info.name, sizeof info.name, "???");
#endif

  // The kernel's reported clock first: measuring the counter makes the start wait, so it is
  // measured only where nothing is reported, and briefly (a tenth of a second is close enough
  // for the log's rounded speed).
  char mhz[64];
  if (ReadProcField("/proc/cpuinfo", "cpu MHz", mhz, sizeof mhz)) info.mhz = atof(mhz);
  if (counting && info.mhz <= 0.0) {
    std::chrono::duration<double, std::milli> elapsed{};
    for (;;) {
      // The time is measured again after each sleep, because a sleep may overrun; the division
      // below uses the real interval, not the nominal 100 ms.
      elapsed = std::chrono::steady_clock::now() - startTime;
      if (elapsed.count() >= 100.0) break;
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(100.0 - elapsed.count()));
    }
#ifdef QM_HAVE_CPUID
    uint64_t ticks = __rdtsc() - startTicks;
    // Ticks per microsecond are megahertz: 300,000,000 ticks in 100 ms give 300,000,000 / 100,000
    // = 3000.
    info.mhz = static_cast<double>(ticks) / (elapsed.count() * 1000.0);
#endif
  }
  return info;
}

}  // namespace

// The static is filled on the first call, which may wait for the speed measurement; later calls
// return the same object.
const CpuInfo& GetCpuInfo() {
  static const CpuInfo info = GatherCpuInfo();
  return info;
}

// Snaps a measured speed to the nominal one it was sold as: 448 is below 460 and gives "450 MHz".
// From 2025 up the number itself is shown, so 3400 gives "3.4 GHz".
cString SpeedText(int mhz) {
  struct Bound {
    int below;
    const char* text;
  };
  static const Bound bounds[] = {
      {55, "50 MHz"},    {70, "66 MHz"},    {80, "75 MHz"},    {95, "90 MHz"},    {110, "100 MHz"},  {140, "133 MHz"},
      {160, "150 MHz"},  {175, "166 MHz"},  {210, "200 MHz"},  {240, "233 MHz"},  {260, "250 MHz"},  {275, "266 MHz"},
      {310, "300 MHz"},  {340, "333 MHz"},  {360, "350 MHz"},  {375, "366 MHz"},  {410, "400 MHz"},  {440, "433 MHz"},
      {460, "450 MHz"},  {475, "466 MHz"},  {510, "500 MHz"},  {540, "533 MHz"},  {560, "550 MHz"},  {575, "566 MHz"},
      {610, "600 MHz"},  {640, "633 MHz"},  {660, "650 MHz"},  {675, "666 MHz"},  {710, "700 MHz"},  {740, "733 MHz"},
      {760, "750 MHz"},  {775, "766 MHz"},  {810, "800 MHz"},  {840, "833 MHz"},  {860, "850 MHz"},  {875, "866 MHz"},
      {910, "900 MHz"},  {940, "933 MHz"},  {960, "950 MHz"},  {975, "966 MHz"},  {1025, "1.0 GHz"}, {1125, "1.1 GHz"},
      {1225, "1.2 GHz"}, {1325, "1.3 GHz"}, {1425, "1.4 GHz"}, {1525, "1.5 GHz"}, {1625, "1.6 GHz"}, {1725, "1.7 GHz"},
      {1825, "1.8 GHz"}, {1925, "1.9 GHz"}, {2025, "2.0 GHz"},
  };
  // The first bound above the speed decides, so the table must stay in ascending order.
  for (const Bound& b : bounds) {
    if (mhz < b.below) return cString(b.text);
  }
  cString text;
  text.Format("%.1f GHz", mhz / 1000.0);
  return text;
}

const char* IntelCpuName(int family, int model, int type, int cacheKind, int brandIndex) {
  const bool overdrive = type == 1;
  if (family == 4) {
    if (model == 4) return "486(TM) SL processor";
    if (model == 7) return "Write-Back Enhanced DX2(TM) processor";
    if (model == 8) return overdrive ? "DX4(TM) OverDrive(R) processor" : "DX4(TM) processor";
  } else if (family == 5) {
    if (overdrive) {
      if (model >= 1 && model <= 3) return "Pentium(R) OverDrive(R) processor";
      if (model == 4) return "Pentium(R) OverDrive(R) processor with MMX";
    } else {
      if (model == 1 || model == 2) return "Pentium(R) processor";
      if (model == 4) return "Pentium(R) processor with MMX";
    }
  } else if (family == 6) {
    if (model == 1) return "Pentium(R) Pro processor";
    if (model == 3) return overdrive ? "Pentium(R) II OverDrive(R) processor" : "Pentium(R) II processor";
    // These models were sold under several names, so the cache kind decides: family 6, model 5
    // with kind 1 is a Celeron.
    if (model == 5 || model == 6) {
      if (cacheKind == 0) return "Pentium(R) II processor";
      if (cacheKind == 1) return "Celeron(TM) processor";
      if (cacheKind == 2) return "Pentium(R) II Xeon(TM) processor";
    }
    if (model == 7) {
      if (cacheKind == 0) return "Pentium(R) III processor";
      if (cacheKind == 1) return "Celeron(TM) processor";
      if (cacheKind == 2) return "Pentium(R) III Xeon(TM) processor";
    }
    // From model 8 the brand index takes over from the cache kind.
    if (model >= 8) {
      if (brandIndex == 1) return "Celeron(TM) processor";
      if (brandIndex == 2) return "Pentium(R) III processor";
      if (brandIndex == 3) return "Pentium(R) III Xeon(TM) processor";
    }
  }
  return "CPU ???";
}

// Looks at the bytes from the lowest of the first register upwards, and the first that is 0x40 or
// at least 0x44 settles the answer. 0x0C040843 holds 43, 08, 04 and 0C, so it decides nothing and
// the search goes on.
int CacheKind(const uint32_t registers[4]) {
  for (int r = 0; r < 4; ++r) {
    for (int shift = 0; shift < 32; shift += 8) {
      unsigned int byte = (registers[r] >> shift) & 0xFF;
      if (byte == 0x40) return 1;
      if (byte >= 0x44) return 2;
    }
  }
  return 0;
}

int32_t RoundedMegabytes(uint64_t bytes) {
  uint64_t mb = bytes / 1048576u;
  // Rounds up to a multiple of 16, as the kernel reports a little less than is installed: 1000
  // becomes 1015 / 16 * 16 = 1008, while 1024 stays 1024.
  mb = (mb + 15) / 16 * 16;
  return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
}

// The first number is dropped: "4.09.00.0904" gives major 9, minor 0 and revision 904. True needs
// exactly four parts, but the outputs are also written for the parts found when the result is
// false, as with "4.09", which sets major to 9.
bool ParseDirectXVersion(const char* value, int32_t* major, int32_t* minor, int32_t* revision) {
  if (!value) return false;
  int32_t numbers[4] = {0, 0, 0, 0};
  int parts = 1;
  const char* p = value;
  for (int part = 0;; ++part) {
    // Each part is read as a number of at most four digits.
    int32_t n = 0;
    for (int digits = 0; digits < 4 && *p >= '0' && *p <= '9'; ++digits, ++p) n = n * 10 + (*p - '0');
    if (part < 4) numbers[part] = n;
    // Skips whatever is left of the part, such as a fifth digit or letters.
    p = strchr(p, '.');
    if (!p) break;
    ++p;
    ++parts;
  }
  if (parts >= 2 && major) *major = numbers[1];
  if (parts >= 3 && minor) *minor = numbers[2];
  if (parts >= 4 && revision) *revision = numbers[3];
  return parts == 4;
}

// The file system type is tested before the place, so a CD mounted under /media/ is still a
// CD-ROM. Types must match exactly.
int DriveKindOfMount(const char* fsType, const char* mountPoint) {
  static const char* const remote[] = {"nfs", "nfs4", "cifs", "smb3",  "smbfs",      "fuse.sshfs",
                                       "9p",  "afs",  "ceph", "davfs", "fuse.rclone"};
  static const char* const ram[] = {"tmpfs", "ramfs"};
  if (!fsType) return cSystemInfo::DRIVE_KIND_UNKNOWN;
  if (strcmp(fsType, "iso9660") == 0 || strcmp(fsType, "udf") == 0) return cSystemInfo::DRIVE_KIND_CDROM;
  for (const char* t : remote) {
    if (strcmp(fsType, t) == 0) return cSystemInfo::DRIVE_KIND_REMOTE;
  }
  for (const char* t : ram) {
    if (strcmp(fsType, t) == 0) return cSystemInfo::DRIVE_KIND_RAMDISK;
  }
  if (mountPoint && (strncmp(mountPoint, "/media/", 7) == 0 || strncmp(mountPoint, "/run/media/", 11) == 0))
    return cSystemInfo::DRIVE_KIND_REMOVABLE;
  return cSystemInfo::DRIVE_KIND_FIXED;
}

cSystemInfo::cSystemInfo() {
  memset(m_DriveLetters, 0, sizeof m_DriveLetters);
  memset(m_DriveRoots, 0, sizeof m_DriveRoots);
  memset(m_DriveKinds, 0, sizeof m_DriveKinds);
  memset(m_DriveExamined, 0, sizeof m_DriveExamined);
  memset(m_DrivePresent, 0, sizeof m_DrivePresent);
  memset(m_DriveTotal, 0, sizeof m_DriveTotal);
  memset(m_DriveFree, 0, sizeof m_DriveFree);
  m_DriveCount = 0;
  m_Memory = 0;
  memset(m_CpuName, 0, sizeof m_CpuName);
  memset(m_CpuSpeedText, 0, sizeof m_CpuSpeedText);
  m_Dual = false;
  m_MMX = false;
  m_MHz = 0;
  m_Family = 0;
  m_OsMajor = 0;
  m_OsMinor = 0;
  m_DirectXMajor = 0;
  m_DirectXMinor = 0;
  m_DirectXRevision = 0;
  m_VideoMemory = 0;
  m_FreeVideoMemory = 0;

  // The steps come after the clearing above because they write just what they manage to read.
  GatherCpu();
  GatherDrives();
  GatherMemory();
  GatherOs();
  GatherDirectX();
  GatherVideoMemory();
}

cSystemInfo::~cSystemInfo() {}

void cSystemInfo::GatherCpu() {
  const CpuInfo& cpu = GetCpuInfo();
  CopyText(m_CpuName, sizeof m_CpuName, cpu.name);
  m_Dual = cpu.type == 2;
  m_MMX = (cpu.features & (1u << 23)) != 0;
  // The range is checked before the cast, since converting a double that does not fit is
  // undefined; such a speed becomes 0.
  m_MHz = cpu.mhz > 0 && cpu.mhz < INT32_MAX ? static_cast<int32_t>(cpu.mhz) : 0;
  m_Family = cpu.family;
  const char* prefix = cpu.vendor == 1 ? "Intel " : (cpu.vendor == 2 ? "AMD " : "");
  // The temporary from SpeedText lives until the call ends, so its text may be passed directly.
  snprintf(m_CpuSpeedText, sizeof m_CpuSpeedText, "%s%s", prefix, SpeedText(m_MHz).GetText());
}

// Linux has no drive letters: the root file system is C: and the other mounted disks, CDs and
// network shares follow from D: in mount order.
void cSystemInfo::GatherDrives() {
  // All 26 letters get a root such as "A:\", whether or not a drive exists; m_DrivePresent tells
  // which do.
  for (int i = 0; i < 26; ++i) {
    m_DriveLetters[i] = static_cast<char>('A' + i);
    m_DriveRoots[i][0] = static_cast<char>('A' + i);
    m_DriveRoots[i][1] = ':';
    m_DriveRoots[i][2] = '\\';
    m_DriveRoots[i][3] = 0;
  }
  FILE* mounts = setmntent("/proc/self/mounts", "r");
  if (!mounts) return;

  static const char* const skipped[] = {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"};
  char seen[24][256];
  int seenCount = 0;
  int next = 'D' - 'A';
  bool haveRoot = false;
  struct mntent entry;
  char buffer[4096];
  while (getmntent_r(mounts, &entry, buffer, sizeof buffer)) {
    bool root = strcmp(entry.mnt_dir, "/") == 0;
    int kind = DriveKindOfMount(entry.mnt_type, entry.mnt_dir);
    int index;
    if (root) {
      // The first entry for "/" becomes C:. The root skips the tests below, so it counts even when
      // no device backs it.
      if (haveRoot) continue;
      haveRoot = true;
      index = 'C' - 'A';
    } else {
      bool underSystem = false;
      for (const char* s : skipped) {
        size_t n = strlen(s);
        // The character after the prefix is checked so that "/dev" covers "/dev/shm" but not
        // "/devices".
        if (strncmp(entry.mnt_dir, s, n) == 0 && (entry.mnt_dir[n] == 0 || entry.mnt_dir[n] == '/')) underSystem = true;
      }
      if (strncmp(entry.mnt_dir, "/run/media/", 11) == 0) underSystem = false;
      if (underSystem) continue;
      bool device = strncmp(entry.mnt_fsname, "/dev/", 5) == 0;
      // Drops mounts with no disk behind them, while network shares and CDs pass without a device
      // name.
      if (!device && kind != DRIVE_KIND_REMOTE && kind != DRIVE_KIND_CDROM) continue;
      if (strcmp(entry.mnt_type, "squashfs") == 0) continue;
      // A device mounted again in more places (bind mounts) is one drive.
      bool again = false;
      for (int i = 0; i < seenCount; ++i) {
        if (strcmp(seen[i], entry.mnt_fsname) == 0) again = true;
      }
      if (again || next >= 26) continue;
      index = next++;
    }
    // 24 entries are enough: C: and the 23 letters from D: to Z:. The root is remembered too, so a
    // later mount of its device gets no second letter.
    if (seenCount < 24) CopyText(seen[seenCount++], sizeof seen[0], entry.mnt_fsname);

    m_DrivePresent[index] = 1;
    m_DriveExamined[index] = 1;
    m_DriveKinds[index] = kind;
    ++m_DriveCount;
    // Other kinds keep a size of 0; asking a network share whose server is gone could block.
    if (kind == DRIVE_KIND_FIXED || kind == DRIVE_KIND_RAMDISK) {
      struct statvfs fs;
      if (statvfs(entry.mnt_dir, &fs) == 0) {
        // Block counts are in units of f_frsize; the other size is used when that is 0. 26,214,400
        // blocks of 4096 bytes make 102,400 MB.
        uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
        uint64_t total = static_cast<uint64_t>(fs.f_blocks) * unit / 1048576u;
        // Counts the space open to ordinary users, without the blocks reserved for root.
        uint64_t avail = static_cast<uint64_t>(fs.f_bavail) * unit / 1048576u;
        m_DriveTotal[index] = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
        m_DriveFree[index] = avail > INT32_MAX ? INT32_MAX : static_cast<int32_t>(avail);
      }
    }
  }
  endmntent(mounts);
}

void cSystemInfo::GatherMemory() {
  char value[64];
  if (!ReadProcField("/proc/meminfo", "MemTotal", value, sizeof value)) return;
  // The kernel gives kB.
  uint64_t kb = strtoull(value, nullptr, 10);
  // "2000000 kB" is 1953 whole megabytes, which rounds up to 1968.
  m_Memory = RoundedMegabytes(kb * 1024u);
}

void cSystemInfo::GatherOs() {
  struct utsname name;
  if (uname(&name) != 0) return;
  int major = 0;
  int minor = 0;
  // A release "6.8.0-generic" gives 6 and 8. One number is enough, and the minor version then
  // stays 0.
  if (sscanf(name.release, "%d.%d", &major, &minor) >= 1) {
    m_OsMajor = major;
    m_OsMinor = minor;
  }
  m_OsName.Format("%s %s", name.sysname, name.release);
}

// The device layer records the DirectX version it stands in for under DirectX's own key,
// where the system information looks for it.
void cSystemInfo::GatherDirectX() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  char value[65];
  memset(value, 0, sizeof value);
  DWORD type = 0;
  // One byte less than the buffer, so the text ends with a zero even if the stored value has none.
  DWORD size = 64;
  LONG result = RegQueryValueExA(key, "Version", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  // Closed before the result is tested, so a failed query does not leak the key.
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return;
  value[64] = 0;
  // The numbers go straight into the members, but the text is made just for a full four-part
  // version: "4.09.00.0904" gives "DirectX 9.0".
  if (ParseDirectXVersion(value, &m_DirectXMajor, &m_DirectXMinor, &m_DirectXRevision))
    m_DirectXText.Format("DirectX %d.%d", m_DirectXMajor, m_DirectXMinor);
}

// Both amounts are taken over unconverted; going by the source fields, the total is in megabytes
// and the free amount in bytes, so convert before comparing them.
void cSystemInfo::GatherVideoMemory() {
  const DisplayVideoMemory memory = display_video_memory();
  m_VideoMemory = memory.total_mb;
  m_FreeVideoMemory = memory.free_bytes;
}
