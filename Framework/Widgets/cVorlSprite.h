// A batcher of two-dimensional textured rectangles drawn straight through the device with an
// orthographic camera in which one unit is 100 screen pixels. Sprites are drawn as they are
// added, or queued and drawn together from the farthest to the nearest, one draw call per run
// of one texture.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3dx/D3DX9Math.h"

class cVorlSprite {
public:
  enum {
    kVertexSize = 24,
    kBufferVertices = 4096,
    kBufferSize = kVertexSize * kBufferVertices,
    // A queued pass draws once it has written more vertices than this, while a whole
    // further quad still fits in the buffer.
    kDrawThreshold = 4089,
  };

  struct Sprite {
    IDirect3DTexture9* texture;
    int32_t left, top, right, bottom;
    float scaleX, scaleY;
    float x, y;  // top-left corner in screen pixels, less half a pixel
    // The caller's pivot is copied: a queued sprite outlives the call that added it.
    bool hasPivot;
    float pivotX, pivotY;
    float angle;  // radians
    uint32_t colour;
    float depth;
  };

  cVorlSprite();
  virtual ~cVorlSprite();

  // Makes the vertex buffer on the framework display's device and sets up the camera for
  // the current display width; false when the buffer cannot be made.
  bool Create();
  // Frees the vertex buffer and the device textures of every framework texture.
  void Release();
  void OnDeviceLost();
  void OnDeviceReset();

  // Empties the queue and starts depths again at 10.
  void Clear();
  void SetQueued(bool queued) { m_Queued = queued; }
  bool IsQueued() const { return m_Queued; }

  // A rectangle of the texture (in texels) at a screen position in pixels. Ignored without a
  // texture or with an empty rectangle. `scale` and `pivot` point to two floats, or are null.
  void AddSprite(IDirect3DTexture9* texture, const RECT* source, const float* scale, const float* position,
                 const float* pivot, float angle, uint32_t colour);
  // Draws every queued sprite, farthest first; the queue stays filled.
  void DrawQueue();

  bool IsCreated() const { return m_Created; }
  float GetNextDepth() const { return m_NextDepth; }
  float GetViewHeight() const { return m_ViewHeight; }
  const std::vector<Sprite>& GetQueue() const { return m_Queue; }
  const D3DXMATRIX& GetView() const { return m_View; }
  const D3DXMATRIX& GetProjection() const { return m_Projection; }

private:
  void SetUpCamera();
  void SetUpRender(IDirect3DDevice9* device);
  // Sets the texture on stage 0 and reads its size; false when the size cannot be read.
  bool UseTexture(IDirect3DDevice9* device, IDirect3DTexture9* texture);
  void WriteQuad(const Sprite& sprite, bool turned, void* vertices) const;
  void Flush(IDirect3DDevice9* device);
  void DrawNow(const Sprite& sprite);

  bool m_Created;
  float m_NextDepth;
  D3DXMATRIX m_View;
  D3DXMATRIX m_Projection;
  float m_ViewHeight;
  std::vector<Sprite> m_Queue;
  bool m_Queued;
  IDirect3DTexture9* m_CurrentTexture;
  IDirect3DVertexBuffer9* m_VertexBuffer;
  uint32_t m_VertexCount;
  bool m_Locked;
  uint8_t* m_Vertices;
  float m_TextureWidth, m_TextureHeight;
};
