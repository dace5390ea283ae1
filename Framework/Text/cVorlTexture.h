// The framework's 2D picture: a Direct3D texture made from an image file or created empty,
// drawn into the 1024x768 virtual screen through the display's sprite batch. It is created when
// first used, listed with its last-use time and charged to the display's texture budget, which
// releases the least recently used textures when it is full; the next draw creates them again.
#pragma once

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Base/cString.h"
#include "Platform/d3d9/D3D9.h"

#include <cstdint>

// Creation results.
constexpr int16_t kTextureOk = 0;
constexpr int16_t kTextureImageFailed = 4;
constexpr int16_t kTextureOpenFailed = 5;
constexpr int16_t kTextureNoMemory = 6;
constexpr int16_t kTextureCreateFailed = 7;

class cVorlTexture {
public:
  cVorlTexture();
  ~cVorlTexture();

  cVorlTexture(const cVorlTexture&) = delete;
  cVorlTexture& operator=(const cVorlTexture&) = delete;

  int16_t Load(const char* fileName, int16_t mipLevels, bool createNow, int unused = 0);
  int16_t Create(int16_t width, int16_t height, int16_t mipLevels, bool createNow, int unused, bool alpha);
  int16_t Reload(const char* fileName);
  int16_t Resize(int16_t width, int16_t height);
  void Release();

  // 0 also when already created; else one of the codes above.
  int16_t CreateDeviceTexture();
  void ReleaseDeviceTexture();

  // Virtual-screen coordinates; angles in radians; a positive angle turns counter-clockwise.
  int16_t Draw(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw, int16_t dh, float angle,
               bool rotate);
  int16_t DrawAll(float dx, float dy, int16_t dw, int16_t dh, float angle, bool rotate);
  int16_t DrawOneToOne(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, float angle, bool rotate);
  int16_t DrawAt(float dx, float dy, float angle, bool rotate);
  // The centre, when given, is in output pixels after the stretch and is not scaled.
  int16_t DrawTinted(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw, int16_t dh,
                     D3DCOLOR colour, float angle, const int16_t* centre);
  int16_t DrawGreyed(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw, int16_t dh);
  int16_t DrawMirrored(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy);
  int16_t DrawMirroredTinted(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, D3DCOLOR colour);

  int16_t GetWidth() const { return m_Width; }
  int16_t GetHeight() const { return m_Height; }
  int16_t GetMipLevels() const { return m_MipLevels; }
  bool IsCreated() const { return m_Created != 0; }
  IDirect3DTexture9* GetTexture() const { return m_Texture; }
  int32_t GetSizeKB() const { return m_SizeKB; }
  uint32_t GetLastUse() const { return m_LastUse; }
  void SetLastUse(uint32_t time) { m_LastUse = time; }
  const cString& GetFileName() const { return m_FileName; }
  void SetListed(bool listed) { m_Listed = listed ? 1 : 0; }
  // A dynamic texture (when the device offers them) and a render target live in the default
  // pool and are made again after a device reset; they take effect at the next creation.
  void SetDynamic(bool dynamic) { m_Dynamic = dynamic ? 1 : 0; }
  void SetRenderTarget(bool target) { m_RenderTarget = target ? 1 : 0; }
  bool IsInDefaultPool() const;
  // The reset listener's callback: event 0 before a device reset, 1 after it.
  static void OnDeviceReset(uintptr_t texture, int event, int32_t value);

private:
  struct Transform {
    float scaleX, scaleY;
    float moveX, moveY;
    bool hasCentre;
    float centreX, centreY;
    bool scaleCentre;  // a computed centre scales with the resolution, a given one does not
  };
  int16_t Prepare();
  void Submit(int16_t sx, int16_t sy, int16_t sw, int16_t sh, Transform t, float angle, D3DCOLOR colour);

  int16_t m_Width;
  int16_t m_Height;
  int16_t m_MipLevels;
  uint8_t m_Dynamic;
  uint8_t m_RenderTarget;
  uint8_t m_Created;
  cString m_FileName;
  uint8_t m_Alpha;
  uint8_t m_Listed;
  IDirect3DTexture9* m_Texture;
  int32_t m_SizeKB;
  uint32_t m_LastUse;
  ResetListener* m_ResetListener;
};

// The registry of created, listed textures, searched for the least recently used one.
class cTextureList {
public:
  static bool Init(int capacity, int growth);
  static void Free();
  static bool Add(cVorlTexture* texture);
  static void Remove(cVorlTexture* texture);
  static cVorlTexture* FindLeastRecentlyUsed();
  static void ReleaseAll();

  static int GetCount();
  static int GetCapacity();
};
