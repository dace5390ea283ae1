// The base of every entry of the asset library. Widgets hold assets by pointer and draw or
// play them through the virtual operations without knowing the kind; callers that need a
// kind's own members test the kind number first.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"

enum AssetKind : int32_t {
  kAssetNone = 0,
  kAssetAnimation = 1,
  kAssetBitmap = 2,
  kAssetBitmapImage = 3,
  kAssetColor = 4,
  kAssetCursor = 5,
  kAssetFont = 6,
  kAssetSound = 7,
  kAssetUserGraphic = 8,
  kAssetUserSound = 9,
};

// What a user graphic or user sound hands to the game's function.
struct UserDrawRecord {
  int32_t x;
  int32_t y;
  int32_t value;  // the third draw value
  int32_t width;
  int32_t height;
  uint8_t stop;  // user sounds: 0 play, 1 stop
};

// The game's drawing or sound code, registered by name.
typedef void (*UserAssetFunction)(int32_t userValue, UserDrawRecord* record);

class cAsset {
public:
  cAsset();
  virtual ~cAsset();

  cAsset(const cAsset&) = delete;
  cAsset& operator=(const cAsset&) = delete;

  virtual bool IsGraphic() { return false; }
  virtual bool IsAudio() { return false; }
  virtual bool IsFont() { return false; }
  virtual bool IsColor() { return false; }
  virtual bool IsUserDefined() { return false; }
  // Follows the references to other assets; false when one is missing or of the wrong kind.
  virtual bool Resolve() { return true; }
  virtual void Preload() {}

  void Init(const char* tag, int32_t kind);
  const cString& GetTag() const { return m_Tag; }
  int32_t GetKind() const { return m_Kind; }

  cString m_Tag;
  int32_t m_Kind;
  // Links owned by the asset system: the list and the search tree.
  cAsset* m_Next;
  cAsset* m_Left;
  cAsset* m_Right;
};

// Draws into a rectangle of the 1024x768 virtual screen.
class cGraphicAsset : public cAsset {
public:
  bool IsGraphic() override { return true; }
  // The third value is passed on to user graphics only; widgets pass 0.
  virtual void Draw(int32_t x, int32_t y, int32_t value, int32_t width, int32_t height) = 0;
  virtual int32_t GetWidth() { return 0; }
  virtual int32_t GetHeight() { return 0; }
};

// Animations and cursors draw other graphics, which a library may point back at them. A
// draw nested deeper than any sensible chain draws nothing instead of recursing without end.
class AssetDrawNesting {
public:
  enum { kLimit = 16 };
  AssetDrawNesting() { ++s_Depth; }
  ~AssetDrawNesting() { --s_Depth; }
  bool TooDeep() const { return s_Depth > kLimit; }

private:
  static int s_Depth;
};

class cAudioAsset : public cAsset {
public:
  bool IsAudio() override { return true; }
  virtual void Play() = 0;
  virtual void Stop() = 0;
  // 0 to 1.
  virtual void SetVolume(float) {}
};
