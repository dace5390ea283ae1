/*
 * Draws a widget from a list of image pieces and keeps its image lists in step with the current
 * resolution class. PutImage and SetResolution get the lists to work on from the virtual
 * ImageLists, so a subclass that reports more lists there has them filled and converted by the
 * same code. Draw works out the clip once, then sends the pieces of the base list through
 * DrawImage.
 */
#include "Game/Hud/cFloatingGraphic.h"

#include "Framework/Text/cVorlTexture.h"
#include "Game/Hud/cFloatingManager.h"

cFloatingGraphic::cFloatingGraphic(int32_t position, int16_t width, int16_t height)
    : cFloatingObject(position, width, height) {}

cFloatingGraphic::~cFloatingGraphic() { ClearFloatingImageList(m_images); }

int cFloatingGraphic::ImageLists(FlaggedList* out) {
  out[0] = {kImageBase, &m_images};
  return 1;
}

void cFloatingGraphic::PutImage(const cFloatingImage& image, int32_t flags, bool replace) {
  FlaggedList lists[kMostImageLists];
  const int count = ImageLists(lists);
  for (int l = 0; l < count; ++l) {
    // Flags may name several lists at once; a flag whose list ImageLists does not report is
    // ignored.
    if (!(flags & lists[l].flag)) continue;
    if (replace) ClearFloatingImageList(*lists[l].list);
    AppendFloatingImage(*lists[l].list, BuildFloatingImage(2, m_resolution, image));
  }
}

void cFloatingGraphic::SetImage(const cFloatingImage& image, int32_t flags) { PutImage(image, flags, true); }

void cFloatingGraphic::AddImage(const cFloatingImage& image, int32_t flags) { PutImage(image, flags, false); }

// The result points at the list's own element, so edits to it show in the next draw, and it must
// not be kept past the next change of the list.
cFloatingImage* cFloatingGraphic::SetImage(const cFloatingImage& image) {
  ClearFloatingImageList(m_images);
  if (!AppendFloatingImage(m_images, BuildFloatingImage(2, m_resolution, image))) return nullptr;
  return &m_images[0];
}

void cFloatingGraphic::SetResolution(int16_t resolutionClass) {
  FlaggedList lists[kMostImageLists];
  const int count = ImageLists(lists);
  for (int l = 0; l < count; ++l) {
    cFloatingImageList& list = *lists[l].list;
    for (int i = 0; i < list.size(); ++i) list[i] = BuildFloatingImage(m_resolution, resolutionClass, list[i]);
  }
  // Set last, because the loop still needs the old class to convert from.
  m_resolution = resolutionClass;
}

void cFloatingGraphic::Draw(int32_t offset, const int16_t* clip) {
  // A first piece without a texture hides the whole graphic; a later one is only skipped.
  if (!m_visible || m_images.size() == 0 || m_images[0].texture == -1) return;
  const int32_t x = PositionX(offset) + X(), y = PositionY(offset) + Y();
  ComputeClip(clip, PackPosition(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  cFloatingManager* manager = cFloatingManager::GetInstance();
  for (int i = 0; i < m_images.size(); ++i) {
    const cFloatingImage& image = m_images[i];
    if (image.texture == -1) continue;
    cVorlTexture* texture = manager->GetTexture(image.texture);
    if (!texture) continue;
    if (!texture->IsCreated()) texture->CreateDeviceTexture();
    // A plain graphic draws untinted.
    DrawImage(texture, image.sourceX, image.sourceY, image.sourceWidth, image.sourceHeight,
              static_cast<float>(x + image.destX), static_cast<float>(y + image.destY), image.destWidth,
              image.destHeight, image.alpha, 255, 255, 255);
  }
}

bool cFloatingGraphic::OnMouse(int32_t position, int32_t) { return HoverOnly(position, m_hoverCallback); }
