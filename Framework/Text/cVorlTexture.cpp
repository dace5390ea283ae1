/*
 * Holds a Direct3D texture that can be made, given back and made again at need, from an image file
 * or as a blank surface. A draw makes sure that the device texture exists, then passes a transform
 * to Submit, which scales virtual to output pixels and sends the sprite. Created textures marked
 * as listed enter one shared list, where the least recently used can be found; their size is
 * booked with the display on creation and taken back on release. Textures in the default pool also
 * follow device resets through a listener.
 */
#include "Framework/Text/cVorlTexture.h"

#include "Framework/Base/cFile.h"
#include "Framework/Text/VorlDisplayLink.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/d3dx/D3DX9Tex.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Virtual screen to output pixels, by display mode index. Mode 4's y factor is the float
// nearest 1.33333, not four thirds.
const float kResolutionScale[6][2] = {
    {0.625f, 0.625f}, {0.78125f, 0.78125f}, {1.0f, 1.0f}, {1.25f, 1.25f}, {1.25f, 1.33333f}, {1.5625f, 1.5625f},
};

const D3DCOLOR kWhite = 0xFFFFFFFFu;
// Multiplied into each pixel, 0x80 of 255 leaves about half: a channel of 200 comes out near 100,
// and alpha stays as it is.
const D3DCOLOR kHalfGrey = 0xFF808080u;

// The texture list: a slot array whose empty slots are null and reused.
struct TextureListData {
  // The slots borrow their textures: freeing the array deletes none of them. The count is the
  // number of slots in use, not the end of the used part, since Remove leaves gaps.
  cVorlTexture** slots;
  int capacity;
  int growth;
  int count = 0;
  // Capacity 100 and growth 20 before start-up.
  TextureListData()
      : slots(static_cast<cVorlTexture**>(std::calloc(100, sizeof(cVorlTexture*)))),
        capacity(slots ? 100 : 0),
        growth(20) {}
  ~TextureListData() {
    std::free(slots);
    slots = nullptr;
    capacity = 0;
  }
};
TextureListData& List() {
  static TextureListData list;
  return list;
}
// Made at static initialisation, so that the list and its first 100 slots exist before
// anything at start-up registers a texture.
TextureListData& g_list_at_start = List();

}  // namespace

// ---------------------------------------------------------------------------
// cTextureList

bool cTextureList::Init(int capacity, int growth) {
  TextureListData& l = List();
  // Textures listed before this call fall out of the list while their device textures live on, so
  // ReleaseAll and the search for the oldest no longer reach them. Call it before textures are
  // created.
  std::free(l.slots);
  l.slots = nullptr;
  l.count = 0;
  l.capacity = capacity > 0 ? capacity : 0;
  l.growth = growth > 0 ? growth : 1;
  if (l.capacity > 0) {
    l.slots = static_cast<cVorlTexture**>(std::calloc(static_cast<size_t>(l.capacity), sizeof(cVorlTexture*)));
    if (!l.slots) l.capacity = 0;
  }
  return l.slots != nullptr || l.capacity == 0;
}

void cTextureList::Free() {
  TextureListData& l = List();
  std::free(l.slots);
  l.slots = nullptr;
  l.capacity = 0;
  l.count = 0;
}

bool cTextureList::Add(cVorlTexture* texture) {
  TextureListData& l = List();
  if (!texture) return false;
  if (l.count >= l.capacity) {
    const int grown = l.capacity + l.growth;
    // calloc leaves the added slots null, which is how the loop below knows a free one; a full
    // list of 100 with growth 20 then uses slot 100. If the allocation fails, the old array is
    // untouched.
    cVorlTexture** slots = static_cast<cVorlTexture**>(std::calloc(static_cast<size_t>(grown), sizeof(cVorlTexture*)));
    if (!slots) return false;
    if (l.slots) std::memcpy(slots, l.slots, sizeof(cVorlTexture*) * static_cast<size_t>(l.capacity));
    std::free(l.slots);
    l.slots = slots;
    l.capacity = grown;
  }
  for (int i = 0; i < l.capacity; ++i) {
    if (l.slots[i]) continue;
    l.slots[i] = texture;
    texture->SetLastUse(VorlDisplayLink::GetFrameTime());
    ++l.count;
    return true;
  }
  return false;
}

void cTextureList::Remove(cVorlTexture* texture) {
  TextureListData& l = List();
  for (int i = 0; i < l.capacity; ++i) {
    // The null test matters because empty slots are null too: without it a null texture would
    // match one and lower the count. A texture that is not listed changes nothing.
    if (l.slots[i] != texture || !texture) continue;
    l.slots[i] = nullptr;
    --l.count;
    return;
  }
}

cVorlTexture* cTextureList::FindLeastRecentlyUsed() {
  TextureListData& l = List();
  cVorlTexture* oldest = nullptr;
  for (int i = 0; i < l.capacity; ++i) {
    cVorlTexture* t = l.slots[i];
    // The comparison is strict, so of equal times the lower slot wins: last uses 40, 15 and 15
    // give slot 1.
    if (t && (!oldest || t->GetLastUse() < oldest->GetLastUse())) oldest = t;
  }
  return oldest;
}

void cTextureList::ReleaseAll() {
  TextureListData& l = List();
  // Each release clears its own slot through Remove, but the array neither moves nor shrinks, so
  // the walk by index holds. The objects stay and are created again when next drawn.
  for (int i = 0; i < l.capacity; ++i)
    if (l.slots[i]) l.slots[i]->ReleaseDeviceTexture();
}

int cTextureList::GetCount() { return List().count; }
int cTextureList::GetCapacity() { return List().capacity; }

// ---------------------------------------------------------------------------
// cVorlTexture

cVorlTexture::cVorlTexture()
    : m_Width(0),
      m_Height(0),
      m_MipLevels(0),
      m_Dynamic(0),
      m_RenderTarget(0),
      m_Created(0),
      m_Alpha(1),
      m_Listed(1),
      m_Texture(nullptr),
      m_SizeKB(0),
      m_LastUse(VorlDisplayLink::GetFrameTime()),
      m_ResetListener(nullptr) {}

cVorlTexture::~cVorlTexture() {
  ReleaseDeviceTexture();
  // A reset may have released the texture and left the listener registered, and then
  // ReleaseDeviceTexture returns early. Without this removal a later reset event would call into a
  // deleted object.
  if (m_ResetListener) RenderDevice::remove_reset_listener(m_ResetListener);
  delete m_ResetListener;
  m_ResetListener = nullptr;
}

bool cVorlTexture::IsInDefaultPool() const {
  if (m_RenderTarget) return true;
  // A dynamic texture goes to the default pool only if the device reports support for it;
  // otherwise, and without a device, it counts as managed.
  if (!m_Dynamic) return false;
  IDirect3DDevice9* device = VorlDisplayLink::GetDevice();
  D3DCAPS9 caps;
  return device && SUCCEEDED(device->GetDeviceCaps(&caps)) && (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES);
}

void cVorlTexture::OnDeviceReset(uintptr_t texture, int event, int32_t) {
  cVorlTexture* self = reinterpret_cast<cVorlTexture*>(texture);
  if (event == 0) {
    // The listener stays registered, so that the texture is made again after the reset.
    ResetListener* listener = self->m_ResetListener;
    self->m_ResetListener = nullptr;
    self->ReleaseDeviceTexture();
    self->m_ResetListener = listener;
  } else if (event == 1) {
    self->CreateDeviceTexture();
  }
}

int16_t cVorlTexture::Load(const char* fileName, int16_t mipLevels, bool createNow, int) {
  // On a texture that is already created the new name is only stored, as CreateDeviceTexture then
  // returns at once; Reload releases first and so reads the new file.
  m_FileName = fileName ? fileName : "";
  m_MipLevels = mipLevels;
  return createNow ? CreateDeviceTexture() : kTextureOk;
}

int16_t cVorlTexture::Create(int16_t width, int16_t height, int16_t mipLevels, bool createNow, int, bool alpha) {
  m_FileName.Clear();
  m_Width = width;
  m_Height = height;
  m_MipLevels = mipLevels;
  m_Alpha = alpha ? 1 : 0;
  return createNow ? CreateDeviceTexture() : kTextureOk;
}

int16_t cVorlTexture::Reload(const char* fileName) {
  ReleaseDeviceTexture();
  m_FileName = fileName ? fileName : "";
  return CreateDeviceTexture();
}

int16_t cVorlTexture::Resize(int16_t width, int16_t height) {
  ReleaseDeviceTexture();
  // For a texture with a file name the size read from the image replaces these values, so a new
  // size takes lasting effect only on a blank surface.
  m_Width = width;
  m_Height = height;
  return CreateDeviceTexture();
}

void cVorlTexture::Release() { ReleaseDeviceTexture(); }

int16_t cVorlTexture::CreateDeviceTexture() {
  if (m_Created) return kTextureOk;
  IDirect3DDevice9* device = VorlDisplayLink::GetDevice();
  // The default pool does not survive a device reset: such a texture is released before one
  // and made again after it. A render target cannot be managed, so it goes there whatever
  // the dynamic flag says.
  const bool default_pool = IsInDefaultPool();
  DWORD usage = 0;
  if (default_pool && m_Dynamic && !m_RenderTarget) usage |= D3DUSAGE_DYNAMIC;
  if (m_RenderTarget) usage |= D3DUSAGE_RENDERTARGET;
  const D3DPOOL pool = default_pool ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  IDirect3DTexture9* texture = nullptr;
  int32_t sizeKB = 0;
  if (!m_FileName.IsEmpty()) {
    cFile file;
    if (!file.Open(m_FileName.GetText(), kFileRead)) return kTextureOpenFailed;
    const int32_t size = file.GetSize();
    if (size < 0) return kTextureOpenFailed;
    void* block = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
    if (!block) return kTextureNoMemory;
    // A short read is a failed read: the image would be cut.
    const bool read = file.Read(block, size) == size;
    file.Close();
    if (!read) {
      std::free(block);
      return kTextureOpenFailed;
    }
    // Starts as a failure, so a missing device is reported as a failed image after the block has
    // been freed.
    HRESULT hr = D3DERR_INVALIDCALL;
    if (device)
      hr = D3DXCreateTextureFromFileInMemoryEx(device, block, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT,
                                               static_cast<UINT>(m_MipLevels), usage, D3DFMT_UNKNOWN, pool,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FFu, nullptr, nullptr, &texture);
    std::free(block);
    if (FAILED(hr) || !texture) return kTextureImageFailed;
    D3DSURFACE_DESC desc;
    // D3DX_DEFAULT rounds the size up to powers of two, so an image 100 wide gives a texture 128
    // wide. The real size is stored because DrawAll and DrawAt take the whole texture as their
    // source.
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
      m_Width = static_cast<int16_t>(desc.Width);
      m_Height = static_cast<int16_t>(desc.Height);
    }
    // For a file the booked size is that of the file, not of the decoded pixels: 100,000 bytes
    // count as 97 KB.
    sizeKB = size >> 10;
  } else {
    if (!device || m_Width <= 0 || m_Height <= 0) return kTextureCreateFailed;
    const HRESULT hr =
        device->CreateTexture(static_cast<UINT>(m_Width), static_cast<UINT>(m_Height), static_cast<UINT>(m_MipLevels),
                              usage, m_Alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8, pool, &texture, nullptr);
    if (FAILED(hr) || !texture) return kTextureCreateFailed;
    // Four bytes a pixel: 256 by 128 gives 128 KB, and a result under 1 KB is booked as 0.
    sizeKB = static_cast<int32_t>(m_Width) * m_Height * 4 / 1024;
  }
  m_SizeKB = sizeKB;
  // Room is made before this texture is listed, so it never evicts itself.
  if (VorlDisplayLink::DisplayExists()) VorlDisplayLink::ReserveTextureMemory(m_SizeKB);
  m_Texture = texture;
  if (m_Listed) cTextureList::Add(this);
  m_Created = 1;
  m_LastUse = VorlDisplayLink::GetFrameTime();
  if (default_pool) {
    if (!m_ResetListener) m_ResetListener = new (std::nothrow) ResetListener;
    if (m_ResetListener && !m_ResetListener->owner) {
      m_ResetListener->init(&cVorlTexture::OnDeviceReset, reinterpret_cast<uintptr_t>(this), 0);
      RenderDevice::add_reset_listener(m_ResetListener);
    }
  }
  return kTextureOk;
}

void cVorlTexture::ReleaseDeviceTexture() {
  if (!m_Created) return;
  // Out of the list and marked gone before the memory is given back, so that the budget can
  // never pick this texture again while it is being released.
  cTextureList::Remove(this);
  m_Created = 0;
  if (m_Texture) m_Texture->Release();
  m_Texture = nullptr;
  if (m_ResetListener) RenderDevice::remove_reset_listener(m_ResetListener);
  // Takes back the figure that was booked on creation, so m_SizeKB must not change while the
  // device texture exists.
  if (VorlDisplayLink::DisplayExists()) VorlDisplayLink::ReserveTextureMemory(-m_SizeKB);
}

int16_t cVorlTexture::Prepare() {
  if (!m_Created) {
    const int16_t code = CreateDeviceTexture();
    if (code != kTextureOk) return code;
  }
  return kTextureOk;
}

void cVorlTexture::Submit(int16_t sx, int16_t sy, int16_t sw, int16_t sh, Transform t, float angle, D3DCOLOR colour) {
  const int16_t mode = VorlDisplayLink::GetResolution();
  // A mode outside 0 to 5 leaves the virtual pixels unscaled. In mode 3 a scale of 2 becomes 2.5
  // and a move of 100 becomes 125.
  if (mode >= 0 && mode <= 5) {
    const float fx = kResolutionScale[mode][0], fy = kResolutionScale[mode][1];
    t.scaleX *= fx;
    t.scaleY *= fy;
    t.moveX *= fx;
    t.moveY *= fy;
    if (t.hasCentre && t.scaleCentre) {
      t.centreX *= fx;
      t.centreY *= fy;
    }
  }
  const RECT source = {sx, sy, sx + sw, sy + sh};
  const D3DXVECTOR2 scale(t.scaleX, t.scaleY);
  const D3DXVECTOR2 centre(t.centreX, t.centreY);
  const D3DXVECTOR2 move(t.moveX, t.moveY);
  D3DXMATRIX matrix;
  // The picture is scaled about its top left corner, then turned about the centre, then moved, so
  // the centre counts in scaled pixels from that corner. The angle is in radians; the minus sign
  // makes a positive one turn counter-clockwise on the screen.
  D3DXMatrixTransformation2D(&matrix, nullptr, 0.0f, &scale, t.hasCentre ? &centre : nullptr, -angle, &move);
  ID3DXSprite* sprite = VorlDisplayLink::GetSprite();
  if (sprite) {
    sprite->SetTransform(&matrix);
    sprite->Draw(m_Texture, &source, nullptr, nullptr, colour);
  }
  m_LastUse = VorlDisplayLink::GetFrameTime();
}

int16_t cVorlTexture::Draw(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw, int16_t dh,
                           float angle, bool rotate) {
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  // Zero sizes draw nothing and still count as success; the test also keeps the divisions below
  // from a zero source size.
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || !m_Texture) return kTextureOk;
  if (sw == dw && sh == dh) return DrawOneToOne(sx, sy, sw, sh, dx, dy, angle, rotate);
  const bool turn = rotate && angle != 0.0f;
  // A source 64 wide drawn 96 wide has scale 1.5 and turns about x 48, the middle of the drawn
  // picture.
  Transform t = {static_cast<float>(dw) / sw, static_cast<float>(dh) / sh, dx, dy, turn, dw / 2.0f, dh / 2.0f, true};
  Submit(sx, sy, sw, sh, t, turn ? angle : 0.0f, kWhite);
  return kTextureOk;
}

int16_t cVorlTexture::DrawAll(float dx, float dy, int16_t dw, int16_t dh, float angle, bool rotate) {
  // Prepare has to come before the width and height are read, because a texture from a file has no
  // size until it is first created.
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  return Draw(0, 0, m_Width, m_Height, dx, dy, dw, dh, angle, rotate);
}

int16_t cVorlTexture::DrawOneToOne(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, float angle,
                                   bool rotate) {
  if (sw == 0 || sh == 0) return kTextureOk;
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  if (!m_Texture) return kTextureOk;
  const bool turn = rotate && angle != 0.0f;
  Transform t = {1.0f, 1.0f, dx, dy, turn, sw / 2.0f, sh / 2.0f, true};
  Submit(sx, sy, sw, sh, t, turn ? angle : 0.0f, kWhite);
  return kTextureOk;
}

int16_t cVorlTexture::DrawAt(float dx, float dy, float angle, bool rotate) {
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  return DrawOneToOne(0, 0, m_Width, m_Height, dx, dy, angle, rotate);
}

int16_t cVorlTexture::DrawTinted(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw,
                                 int16_t dh, D3DCOLOR colour, float angle, const int16_t* centre) {
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || !m_Texture) return kTextureOk;
  // Without a centre the angle still applies and turns the picture about its top left corner. A
  // given centre is taken as output pixels, as the last field keeps Submit from scaling it.
  Transform t = {static_cast<float>(dw) / sw,
                 static_cast<float>(dh) / sh,
                 dx,
                 dy,
                 centre != nullptr,
                 centre ? static_cast<float>(centre[0]) : 0.0f,
                 centre ? static_cast<float>(centre[1]) : 0.0f,
                 false};
  Submit(sx, sy, sw, sh, t, angle, colour);
  return kTextureOk;
}

int16_t cVorlTexture::DrawGreyed(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy, int16_t dw,
                                 int16_t dh) {
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0 || !m_Texture) return kTextureOk;
  Transform t = {static_cast<float>(dw) / sw, static_cast<float>(dh) / sh, dx, dy, false, 0.0f, 0.0f, true};
  Submit(sx, sy, sw, sh, t, 0.0f, kHalfGrey);
  return kTextureOk;
}

int16_t cVorlTexture::DrawMirrored(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy) {
  return DrawMirroredTinted(sx, sy, sw, sh, dx, dy, kWhite);
}

int16_t cVorlTexture::DrawMirroredTinted(int16_t sx, int16_t sy, int16_t sw, int16_t sh, float dx, float dy,
                                         D3DCOLOR colour) {
  if (sw == 0 || sh == 0) return kTextureOk;
  const int16_t code = Prepare();
  if (code != kTextureOk) return code;
  if (!m_Texture) return kTextureOk;
  // A scale of -1 lays the picture to the left of the origin, so the move adds the width to bring
  // it back: with dx 100 and sw 64 the source's left edge lands at 164 and its right edge at 100.
  Transform t = {-1.0f, 1.0f, dx + sw, dy, false, 0.0f, 0.0f, true};
  Submit(sx, sy, sw, sh, t, 0.0f, colour);
  return kTextureOk;
}
