// The mouse cursor: a picture with a hot spot, shown by the device cursor, or drawn by the
// framework at a frozen position while the game holds the pointer still. Also the pointer
// position in the 1024x768 virtual screen, both ways, and the hide count of loading screens.
#pragma once

#include <cstdint>

class cVorlTexture;

class cVorlCursor {
public:
  cVorlCursor();
  ~cVorlCursor();

  cVorlCursor(const cVorlCursor&) = delete;
  cVorlCursor& operator=(const cVorlCursor&) = delete;

  // 0, the texture's creation code (4 to 6), or 9 when the texture cannot be allocated.
  int16_t Load(const char* imageFile, int16_t hotX, int16_t hotY);
  void Activate(bool force);

  static cVorlCursor* GetCurrent();
  static cVorlTexture* GetCurrentTexture();
  static void Hide();
  static void Unhide();
  static void SetSoftwareCursor(bool on);
  // x in the low 16 bits, y in the high 16 bits, virtual-screen pixels.
  static void SetDrawnPosition(int32_t position);
  // Once per frame inside the display's sprite batch.
  static void Draw();

  static int16_t GetHideCount() { return s_HideCount; }
  static bool IsSoftwareCursor();
  static int16_t GetDrawnX();
  static int16_t GetDrawnY();

  cVorlTexture* GetImage() const { return m_Image; }

  // On; nothing changes it. The window procedure shows the device cursor only while it is on
  // and the hide count is 0.
  static bool s_HardwareCursor;
  static int16_t s_HideCount;
  int16_t GetHotX() const { return m_HotX; }
  int16_t GetHotY() const { return m_HotY; }

private:
  cVorlTexture* m_Image;
  int16_t m_HotX;
  int16_t m_HotY;
};

void GetMousePosition(int16_t position[2]);
void GetMousePositionXY(int16_t* x, int16_t* y);
void GetMousePositionFloat(float* x, float* y);
void SetMousePosition(float x, float y);
void SetMousePositionXY(int x, int y);
void SetMousePositionPoint(const int16_t position[2]);
