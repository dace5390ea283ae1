// The framework's stream: a named disk file opened in one of four modes. Every Load and
// Save function takes a cFile&, so the same code writes a plain file, a compressed stream
// or memory.
#pragma once

#include <cstdint>

#include "Platform/win32/Win32Types.h"

// Open modes, the same numbers for every stream kind.
enum : int16_t {
  kFileReadWrite = 0,  // opened or created
  kFileRead = 1,       // must exist, shared for reading
  kFileWrite = 2,      // created or emptied
  kFileAppend = 3,     // as read and write, positioned at the end
};

class cFile {
public:
  cFile();
  // Stores both without opening.
  cFile(const char* name, int16_t mode);
  virtual ~cFile();

  cFile(const cFile&) = delete;
  cFile& operator=(const cFile&) = delete;

  // Opens again with the stored name and mode.
  virtual bool Open();
  virtual bool Open(const char* name, int16_t mode);
  virtual bool Close();
  // Origin 0 start, 1 current, 2 end. The new position, or -1 (0xFFFFFFFF) when the move
  // failed; 0 when closed.
  virtual int32_t Seek(int32_t offset, int16_t origin);
  virtual bool SeekStart();
  virtual bool SeekEnd();
  // Whether the file opens for reading (it exists and may be read).
  static bool Opens(const char* path);
  // The position: Seek(0, 1).
  int32_t Tell() { return Seek(0, 1); }
  virtual int32_t Read(void* dst, int32_t n);
  virtual int32_t Write(const void* src, int32_t n);
  virtual int32_t GetSize();
  virtual bool IsOpen() const;
  virtual const char* GetName() const;
  // False when this file was last written before otherName; a missing otherName counts as
  // older than anything.
  virtual bool IsUpToDate(const char* otherName);

  static const int kMaxName = 255;

protected:
  // Copies a name that fits the name field; false (nothing stored) when it does not.
  bool StoreName(const char* name);

  char m_Name[kMaxName + 1];
  int16_t m_Mode;
  int32_t m_Open;
  HANDLE m_Handle;
};
