// The race book: one page about a mortal age or a demon realm, with its heading, its text and
// its picture, opened from the main menu.
#pragma once

#include <cstdint>

#include "Framework/Base/Singleton.h"
#include "Framework/Core/cVorlMenu.h"

struct UserDrawRecord;
class cVorlTexture;
template <class T>
class Singleton;

class cRaceBookMenu : public cVorlMenu, public SingletonBase<cRaceBookMenu> {
public:
  enum { kDone = 0, kPages = 7, kPathSize = 260 };
  // Where the picture stands in the 1024 x 768 screen, and its size.
  enum { kPictureX = 253, kPictureY = 293, kPictureWidth = 250, kPictureHeight = 300 };

  // Opens page 0..6 of the ages (mortal non-zero) or the realms, centred; a page outside them
  // opens nothing. True when the page opened.
  static bool OpenPage(int page, int mortal);
  // The heading's tag and the picture's file of a page; null outside the book.
  static const char* HeadingTag(int page, bool mortal);
  static const char* PictureFile(int page, bool mortal);

  ~cRaceBookMenu() override;
  int16_t Close() override;
  int16_t OnClick(int32_t source, int16_t x, int16_t y) override;
  int16_t OnOpen() override;
  void DrawPicture();

  int16_t m_page = 0;
  uint8_t m_mortal = 1;
  char m_pictureFile[kPathSize] = {};
  cVorlTexture* m_picture = nullptr;  // owned; none while the book is shut

private:
  friend class Singleton<cRaceBookMenu>;
  cRaceBookMenu();
  void ReleasePicture();
};

// The book's picture, drawn into its widget's rectangle.
void RaceBookPictureCallback(int32_t value, UserDrawRecord* record);
