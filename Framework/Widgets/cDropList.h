// A closed box showing the selected item that, when pressed, opens a list of up to 24 items
// below it, or above it when the list would pass the bottom of the screen. A press, drag and
// release picks in one go; a click opens the list and leaves it open until the next click.
#pragma once

#include <cstdint>

#include "Framework/Base/cString.h"
#include "Framework/Core/cWindow.h"

class cAssetFont;
class cGraphicAsset;

class cDropList : public cWindow {
public:
  enum { kMaxItems = 24 };
  // The closed box's graphics ("top", "bottom", "center", "center_hi" of its set): active,
  // highlighted, pressed, disabled. The list's: top cap, bottom cap, row, highlighted row.
  enum { kGraphicCount = 4 };
  // Item under a point: none, or the closed box itself.
  enum { kItemNone = -1, kItemBox = -2 };

  cDropList();
  cDropList(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
            int16_t topHeight, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont,
            cGraphicAsset* const boxGraphics[kGraphicCount], cGraphicAsset* const listGraphics[kGraphicCount]);
  cDropList(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
            int16_t topHeight, int16_t lineHeight, const char* font, const char* highlightFont,
            const char* const boxGraphics[kGraphicCount], const char* const listGraphics[kGraphicCount]);
  ~cDropList() override;

  int16_t OnMove(int16_t x, int16_t y) override;
  int16_t OnLDown(int16_t x, int16_t y) override;
  int16_t OnLUp(int16_t x, int16_t y) override;
  int16_t OnLDrag(int16_t x, int16_t y) override;
  // Any key closes an open list.
  int16_t OnKey(int16_t code) override;
  int16_t Draw() override;
  int16_t OnHover(bool on) override;

  void Clear();
  // Beyond 24 items the text is dropped.
  void AddItem(const char* text);
  int16_t GetItemCount() const { return m_Count; }
  // -1 or an index of an item; else false and the selection stays. No event.
  bool SetSelection(int16_t index);
  int16_t GetSelection() const { return m_Selected; }
  // Case-sensitive; -1 when absent.
  int16_t FindItem(const char* text) const;
  void RemoveItem(int16_t index);
  void RemoveItemByText(const char* text);
  void SetItemText(int16_t index, const char* text);
  void SetHighlight(int16_t index);
  int16_t GetHighlight() const { return m_Highlighted; }

  // Whether the list opens below the box; else it opens above.
  bool OpensDown() const;
  // The list's height: the items and both caps.
  int ListHeight() const;
  // The item under a local point; kItemBox on the closed box, kItemNone elsewhere.
  int16_t ItemAt(int x, int y) const;

  cAssetFont* m_Font;
  cAssetFont* m_HighlightFont;
  cGraphicAsset* m_BoxGraphics[kGraphicCount];
  cGraphicAsset* m_ListGraphics[kGraphicCount];
  int16_t m_Id;
  int16_t m_Count;
  int16_t m_Highlighted;
  int16_t m_Selected;
  uint8_t m_Open;
  cString m_Items[kMaxItems];
  int16_t m_LineHeight;
  int16_t m_TopHeight;
  int16_t m_LeftEdge;
  int16_t m_TopEdge;
  int16_t m_PressX, m_PressY;
  uint8_t m_StayOpen;  // the release of the opening click has been seen

private:
  void Init(int16_t id, int16_t x, int16_t y, int16_t width, int16_t height, int16_t leftEdge, int16_t topEdge,
            int16_t topHeight, int16_t lineHeight, cAssetFont* font, cAssetFont* highlightFont,
            cGraphicAsset* const boxGraphics[kGraphicCount], cGraphicAsset* const listGraphics[kGraphicCount]);
  void Close();
  void Notify(int16_t kind, int32_t value);
  const char* ItemText(int index) const;
};
