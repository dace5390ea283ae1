// A plain image widget: one list of pieces drawn in order, and a hover callback.
#pragma once

#include "Game/Hud/cFloatingObject.h"

class cFloatingGraphic : public cFloatingObject {
public:
  cFloatingGraphic(int32_t position, int16_t width, int16_t height);
  ~cFloatingGraphic() override;

  using cFloatingObject::AddImage;
  using cFloatingObject::SetImage;
  void Draw(int32_t offset, const int16_t* clip) override;
  bool OnMouse(int32_t position, int32_t button) override;
  void SetImage(const cFloatingImage& image, int32_t flags) override;
  void AddImage(const cFloatingImage& image, int32_t flags) override;
  void SetResolution(int16_t resolutionClass) override;
  // The record as the only piece; the stored record, or null when the list cannot grow.
  cFloatingImage* SetImage(const cFloatingImage& image);

  cFloatingImageList m_images{30};
  FloatingHoverCallback m_hoverCallback = nullptr;

protected:
  // An image list and the flag that names it in SetImage and AddImage.
  struct FlaggedList {
    int32_t flag;
    cFloatingImageList* list;
  };
  enum { kMostImageLists = 9 };
  // Every image list of the widget, its base class's first: setting, adding and changing the
  // resolution treat them all alike. Returns how many it wrote.
  virtual int ImageLists(FlaggedList* out);
  // Replace or append the record (converted from class 2) in each list the flags name.
  void PutImage(const cFloatingImage& image, int32_t flags, bool replace);
};
