/*
 * Turns textured rectangles given in screen pixels into quads in a dynamic Direct3D vertex buffer.
 * AddSprite gives each one a depth and either draws it at once through DrawNow or sorts it into
 * m_Queue. DrawQueue then writes quads until the texture changes or the buffer fills, and Flush
 * draws the batch. Create must succeed before anything is drawn. Drawing leaves the queue filled,
 * so call Clear before collecting a new set, or the old sprites are drawn again.
 */
#include "Framework/Widgets/cVorlSprite.h"

#include <cmath>
#include <cstring>

#include "Engine/ar3d/RenderDevice.h"
#include "Framework/Core/cVorl.h"
#include "Framework/Core/cVorlDisplay.h"
#include "Framework/Text/cVorlTexture.h"

namespace {

// The order of the fields is fixed by kSpriteFvf: position, diffuse colour, one pair of texture
// coordinates, 12 + 4 + 8 = 24 bytes.
struct SpriteVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SpriteVertex) == cVorlSprite::kVertexSize, "the vertex format is 24 bytes");

const DWORD kSpriteFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// A quad is two separate triangles without an index buffer: 6 vertices, 144 bytes.
const UINT kQuadBytes = 6 * cVorlSprite::kVertexSize;

IDirect3DDevice9* DisplayDevice() { return g_Vorl && g_Vorl->m_Display ? g_Vorl->m_Display->m_Device : nullptr; }

struct Camera {
  int width;
  float viewWidth, viewHeight;
};
// The view is the screen size divided by 100, with a 4:3 screen assumed: 800 wide means 600 high,
// hence 8 by 6. SetUpCamera looks for an exact width.
const Camera kCameras[] = {
    {640, 6.4f, 4.8f}, {800, 8.0f, 6.0f}, {1024, 10.24f, 7.68f}, {1280, 12.8f, 9.6f}, {1600, 16.0f, 12.0f},
};

}  // namespace

cVorlSprite::cVorlSprite()
    : m_Created(false),
      m_NextDepth(10.0f),
      m_ViewHeight(0.0f),
      m_Queued(false),
      m_CurrentTexture(nullptr),
      m_VertexBuffer(nullptr),
      m_VertexCount(0),
      m_Locked(false),
      m_Vertices(nullptr),
      m_TextureWidth(0.0f),
      m_TextureHeight(0.0f) {
  D3DXMatrixIdentity(&m_View);
  D3DXMatrixIdentity(&m_Projection);
}

cVorlSprite::~cVorlSprite() { Release(); }

bool cVorlSprite::Create() {
  if (m_Created) Release();
  // Set before the buffer is made, so Release does its work even after a failed Create. The
  // drawing methods test m_VertexBuffer instead.
  m_Created = true;
  IDirect3DDevice9* device = DisplayDevice();
  // Dynamic usage is what permits the discarding locks below. A buffer in the default pool does
  // not survive a device reset and must be released before it.
  if (!device ||
      device->CreateVertexBuffer(kBufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kSpriteFvf, D3DPOOL_DEFAULT,
                                 &m_VertexBuffer, nullptr) != D3D_OK ||
      !m_VertexBuffer) {
    m_VertexBuffer = nullptr;
    return false;
  }
  SetUpCamera();
  return true;
}

void cVorlSprite::Release() {
  if (!m_Created) return;
  m_Created = false;
  if (m_VertexBuffer) {
    // A pass that stopped early may have left the buffer locked.
    if (m_Locked) m_VertexBuffer->Unlock();
    m_VertexBuffer->Release();
    m_VertexBuffer = nullptr;
  }
  m_Locked = false;
  m_Vertices = nullptr;
  m_VertexCount = 0;
  cTextureList::ReleaseAll();
}

void cVorlSprite::OnDeviceLost() { Release(); }
void cVorlSprite::OnDeviceReset() { Create(); }

void cVorlSprite::Clear() {
  m_CurrentTexture = nullptr;
  m_NextDepth = 10.0f;
  m_Queue.clear();
}

void cVorlSprite::SetUpCamera() {
  const int width = g_Vorl ? g_Vorl->m_Width : g_ScreenWidth;
  for (const Camera& camera : kCameras) {
    if (camera.width != width) continue;
    // The eye looks at the middle of the view, so x runs from 0 at the left to viewWidth and y
    // from 0 at the bottom to viewHeight.
    const D3DXVECTOR3 eye(camera.viewWidth / 2, camera.viewHeight / 2, -10.0f);
    const D3DXVECTOR3 at(camera.viewWidth / 2, camera.viewHeight / 2, 0.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_View, &eye, &at, &up);
    // The eye stands at z -10, so the planes take in depths from -60 to 40. Starting at 10 and
    // falling by 0.1, about 700 sprites fit between two calls of Clear.
    D3DXMatrixOrthoLH(&m_Projection, camera.viewWidth, camera.viewHeight, -50.0f, 50.0f);
    m_ViewHeight = camera.viewHeight;
    return;
  }
}

void cVorlSprite::AddSprite(IDirect3DTexture9* texture, const RECT* source, const float* scale, const float* position,
                            const float* pivot, float angle, uint32_t colour) {
  // Rejected sprites return before a depth is used up.
  if (!texture || !source || !position || source->left >= source->right || source->top >= source->bottom) return;
  Sprite sprite;
  // The pointer is kept without adding a reference, so the texture must outlive the sprite's stay
  // in the queue.
  sprite.texture = texture;
  sprite.left = source->left;
  sprite.top = source->top;
  sprite.right = source->right;
  sprite.bottom = source->bottom;
  sprite.scaleX = scale ? scale[0] : 1.0f;
  sprite.scaleY = scale ? scale[1] : 1.0f;
  // Direct3D 9 puts pixel centres at whole coordinates; the half pixel lines texels up with
  // pixels.
  sprite.x = position[0] - 0.5f;
  sprite.y = position[1] - 0.5f;
  sprite.hasPivot = pivot != nullptr;
  sprite.pivotX = pivot ? pivot[0] : 0.0f;
  sprite.pivotY = pivot ? pivot[1] : 0.0f;
  sprite.angle = angle;
  sprite.colour = colour;
  sprite.depth = m_NextDepth;
  // A later sprite is nearer, so queued sprites overlap in the order they were added.
  m_NextDepth -= 0.1f;

  if (!m_Queued) {
    DrawNow(sprite);
    return;
  }
  // Farthest first; a sprite goes after every one at least as far, so equal depths keep
  // their order of adding.
  auto at = m_Queue.end();
  while (at != m_Queue.begin() && (at - 1)->depth < sprite.depth) --at;
  // Depths fall until Clear empties the queue, so the search normally stops at once and this
  // appends.
  m_Queue.insert(at, sprite);
}

void cVorlSprite::SetUpRender(IDirect3DDevice9* device) {
  device->SetTransform(D3DTS_VIEW, &m_View);
  device->SetTransform(D3DTS_PROJECTION, &m_Projection);
  device->SetStreamSource(0, m_VertexBuffer, 0, kVertexSize);
  device->SetFVF(kSpriteFvf);
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  // With the depth test off, the order of drawing alone decides what lies on top, which is why the
  // queue is sorted.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRS_FOGENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Texture times vertex colour, here and for alpha below: opaque white leaves the texture
  // unchanged, and a lower alpha fades the sprite.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// Must run before WriteQuad, which divides by the size stored here; a zero size is refused for
// that reason.
bool cVorlSprite::UseTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture) {
  RenderDevice::set_stage_texture(device, 0, texture);
  D3DSURFACE_DESC desc;
  if (texture->GetLevelDesc(0, &desc) != D3D_OK || desc.Width == 0 || desc.Height == 0) return false;
  m_TextureWidth = static_cast<float>(desc.Width);
  m_TextureHeight = static_cast<float>(desc.Height);
  return true;
}

void cVorlSprite::WriteQuad(const Sprite& sprite, bool turned, void* out) const {
  const float x0 = sprite.x / 100.0f;
  // Screen y runs down and the view's y runs up, hence the subtraction and the negative height
  // below. With a view height of 6, a sprite.y of 99.5 becomes 5.005.
  const float y0 = m_ViewHeight - sprite.y / 100.0f;
  const float w = (sprite.right - sprite.left) * sprite.scaleX / 100.0f;
  const float h = -(sprite.bottom - sprite.top) * sprite.scaleY / 100.0f;
  // The rectangle is drawn in by 0.4 texel on each side so that linear filtering takes in less of
  // its neighbours. Texels 0 to 64 of a 256 wide texture are sampled from 0.4 / 256 to 63.6 / 256.
  const float tu = (sprite.left + 0.4f) / m_TextureWidth;
  const float tv = (sprite.top + 0.4f) / m_TextureHeight;
  const float du = (sprite.right - sprite.left - 0.8f) / m_TextureWidth;
  const float dv = (sprite.bottom - sprite.top - 0.8f) / m_TextureHeight;

  SpriteVertex v[6] = {
      {x0, y0, sprite.depth, sprite.colour, tu, tv},
      {x0, y0 + h, sprite.depth, sprite.colour, tu, tv + dv},
      {x0 + w, y0 + h, sprite.depth, sprite.colour, tu + du, tv + dv},
      {x0, y0, sprite.depth, sprite.colour, tu, tv},
      {x0 + w, y0 + h, sprite.depth, sprite.colour, tu + du, tv + dv},
      {x0 + w, y0, sprite.depth, sprite.colour, tu + du, tv},
  };
  // DrawNow passes false, so angle and pivot take effect in the queued pass; without a pivot the
  // angle is ignored there too.
  if (turned && sprite.hasPivot) {
    // The quad turns about the pivot (screen pixels), clockwise on the screen for a
    // positive angle; the view's y axis points up, hence the signs.
    const float px = sprite.pivotX / 100.0f;
    const float py = m_ViewHeight - sprite.pivotY / 100.0f;
    const float c = std::cos(sprite.angle), s = std::sin(sprite.angle);
    for (SpriteVertex& vertex : v) {
      // Both differences are taken first because vertex.x is overwritten before y is worked out.
      // At a quarter turn c is 0 and s is 1, so a corner one unit right of the pivot ends one unit
      // below it.
      const float dx = vertex.x - px, dy = vertex.y - py;
      vertex.x = px + dx * c + dy * s;
      vertex.y = py - dx * s + dy * c;
    }
  }
  // Built in a local array and copied in one go, since the buffer is write-only.
  std::memcpy(out, v, sizeof(v));
}

void cVorlSprite::DrawNow(const Sprite& sprite) {
  IDirect3DDevice9* device = DisplayDevice();
  if (!m_VertexBuffer || !device) return;
  SetUpRender(device);
  if (!UseTexture(device, sprite.texture)) return;
  void* data = nullptr;
  // Discarding hands out fresh memory, so the device can still be reading the previous quad.
  if (m_VertexBuffer->Lock(0, kQuadBytes, &data, D3DLOCK_DISCARD) != D3D_OK || !data) return;
  WriteQuad(sprite, false, data);
  m_VertexBuffer->Unlock();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
}

// Ends a batch: the buffer has to be unlocked before it can be drawn from. With nothing written it
// draws nothing, so calling it before the first sprite is harmless.
void cVorlSprite::Flush(IDirect3DDevice9* device) {
  if (m_Locked) {
    m_VertexBuffer->Unlock();
    m_Locked = false;
    m_Vertices = nullptr;
  }
  if (m_VertexCount) device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, m_VertexCount / 3);
  m_VertexCount = 0;
}

void cVorlSprite::DrawQueue() {
  IDirect3DDevice9* device = DisplayDevice();
  if (!m_VertexBuffer || !device) return;
  // Forgetting the last texture makes the first sprite set its own, whatever was bound since the
  // previous pass.
  m_CurrentTexture = nullptr;
  m_VertexCount = 0;
  SetUpRender(device);
  for (const Sprite& sprite : m_Queue) {
    if (sprite.texture != m_CurrentTexture) {
      // The waiting quads belong to the old texture and must be drawn before the new one is set.
      Flush(device);
      if (!UseTexture(device, sprite.texture)) return;
      m_CurrentTexture = sprite.texture;
    }
    // Locked again after each Flush. Each batch starts at vertex 0 of fresh memory, matching the
    // start vertex in Flush.
    if (!m_Locked) {
      void* data = nullptr;
      if (m_VertexBuffer->Lock(0, kBufferSize, &data, D3DLOCK_DISCARD) != D3D_OK || !data) return;
      m_Locked = true;
      m_Vertices = static_cast<uint8_t*>(data);
      m_VertexCount = 0;
    }
    WriteQuad(sprite, true, m_Vertices + m_VertexCount * kVertexSize);
    m_VertexCount += 6;
    // The count grows by 6: at 4086 another quad still fits in the 4096 vertices, and at 4092,
    // after 682 quads, the batch is drawn.
    if (m_VertexCount > kDrawThreshold) Flush(device);
  }
  // Draws the last batch, which no change of texture has ended, and leaves the buffer unlocked.
  Flush(device);
}
