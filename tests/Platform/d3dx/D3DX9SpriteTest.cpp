/*
 * Draws sprites on the test device and reads its call log and render states to see what Begin,
 * Draw, Flush and End did. Draw only queues, and Flush or End turns the queue into DrawPrimitiveUP
 * calls, one for each run of the same texture. Draw and Flush are accepted only between Begin and
 * End, and the flags given to Begin decide whether the device state is set and put back.
 */
#include "Platform/d3dx/D3DX9Sprite.h"
#include "Platform/d3dx/D3DX9Tex.h"
#include "Platform/d3dx/D3DXTestDevice.h"

#include <vector>

using d3d9null::Call;
using d3d9null::CallRecord;

// Holds one sprite and two textures of different sizes; the tests swap between a and b to start a
// new run.
class D3DXSpriteTest : public D3DXDeviceTest {
protected:
  void SetUp() override {
    D3DXDeviceTest::SetUp();
    ASSERT_EQ(D3DXCreateTexture(device, 16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &a), D3D_OK);
    ASSERT_EQ(D3DXCreateTexture(device, 32, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &b), D3D_OK);
    ASSERT_EQ(D3DXCreateSprite(device, &sprite), D3D_OK);
  }
  // The sprite goes first, and a count of zero shows that nobody else kept a reference to it. A
  // test that gives up a texture itself must set the pointer to null, or it would be released
  // twice here.
  void TearDown() override {
    if (sprite) {
      EXPECT_EQ(sprite->Release(), 0u);
    }
    if (a) a->Release();
    if (b) b->Release();
    D3DXDeviceTest::TearDown();
  }
  // The pointers lead into the log itself, so use them before the log is cleared or more calls are
  // recorded.
  std::vector<const CallRecord*> draws() const {
    std::vector<const CallRecord*> out;
    for (const CallRecord& r : null->log())
      if (r.call == Call::DrawPrimitiveUP) out.push_back(&r);
    return out;
  }
  DWORD render_state(D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device->GetRenderState(s, &v);
    return v;
  }

  IDirect3DTexture9* a = nullptr;
  IDirect3DTexture9* b = nullptr;
  ID3DXSprite* sprite = nullptr;
};

TEST_F(D3DXSpriteTest, ABatchDrawsOneCallPerRunOfATexture) {
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  null->clear_log();
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(render_state(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(render_state(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  const RECT part = {4, 4, 12, 12};
  const D3DXVECTOR3 at(100, 50, 0);
  // Three runs: a twice, b once, a twice. At two triangles a sprite that makes 4, 2 and 4, and the
  // second run of a is not merged with the first because the order is kept.
  IDirect3DTexture9* order[] = {a, a, b, a, a};
  for (IDirect3DTexture9* t : order) ASSERT_EQ(sprite->Draw(t, &part, nullptr, &at, 0xFFFFFFFF), D3D_OK);
  EXPECT_TRUE(draws().empty());  // nothing reaches the device before the flush
  ASSERT_EQ(sprite->End(), D3D_OK);

  const auto d = draws();
  ASSERT_EQ(d.size(), 3u);
  // Cast to the base interface before becoming a plain address, so that the comparison uses the
  // same pointer type on both sides.
  const void* want_texture[] = {static_cast<IDirect3DBaseTexture9*>(a), static_cast<IDirect3DBaseTexture9*>(b),
                                static_cast<IDirect3DBaseTexture9*>(a)};
  const DWORD want_triangles[] = {4, 2, 4};
  for (size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(d[i]->a, static_cast<DWORD>(D3DPT_TRIANGLELIST));
    EXPECT_EQ(d[i]->c, want_triangles[i]) << "draw " << i;
    // Four floats of position are 16 bytes, the colour 4 and one pair of coordinates 8, which
    // makes 28.
    EXPECT_EQ(d[i]->e, 28u) << "pre-transformed position, colour, one coordinate pair";
    EXPECT_EQ(d[i]->fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(d[i]->textures[0], want_texture[i]) << "draw " << i;
    EXPECT_EQ(d[i]->vertex_shader, nullptr);
  }
  // End put the state back.
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(render_state(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));  // the device's own default here
  // A value that is not null, so the null below must have been written by GetTexture.
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);

  // Sorted by texture, the same five draws take two calls; Flush draws without ending.
  null->clear_log();
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE), D3D_OK);
  for (IDirect3DTexture9* t : order) sprite->Draw(t, nullptr, nullptr, nullptr, 0x80FFFFFF);
  ASSERT_EQ(sprite->Flush(), D3D_OK);
  // Sorting brings the four draws of a together and leaves one for b.
  EXPECT_EQ(draws().size(), 2u);
  sprite->Draw(a, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  ASSERT_EQ(sprite->End(), D3D_OK);
  // The log was not cleared after the flush, so this counts its two calls plus the one for the
  // sprite queued afterwards.
  EXPECT_EQ(draws().size(), 3u);
  device->EndScene();
}

TEST_F(D3DXSpriteTest, StateIsKeptOrLeftAsTheFlagsSay) {
  // Both values differ from what Begin(0) sets, so a state that is not restored shows up.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  // Without ALPHABLEND blending is off while drawing, and comes back at End.
  ASSERT_EQ(sprite->Begin(0), D3D_OK);
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(sprite->Begin(0), D3DERR_INVALIDCALL);  // already begun
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));

  // DONOTSAVESTATE leaves the sprite's state behind; DONOTMODIFY_RENDERSTATE never sets it.
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(sprite->End(), D3D_OK);
  EXPECT_EQ(render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  // Set again because the sprite's own value was left behind; otherwise the next check could not
  // tell whether Begin changed it.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_DONOTMODIFY_RENDERSTATE), D3D_OK);
  EXPECT_EQ(render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  ASSERT_EQ(sprite->End(), D3D_OK);

  // Misuse is refused.
  EXPECT_EQ(sprite->End(), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Draw(a, nullptr, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Flush(), D3DERR_INVALIDCALL);
  EXPECT_EQ(sprite->Begin(D3DXSPRITE_OBJECTSPACE), D3DERR_INVALIDCALL);
  // Succeeds only if the refused Begin above did not leave the sprite in its begun state.
  ASSERT_EQ(sprite->Begin(0), D3D_OK);
  EXPECT_EQ(sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(sprite->End(), D3D_OK);

  // The transform is kept until changed.
  D3DXMATRIX m, got;
  const D3DXVECTOR2 move(5, 6);
  D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, nullptr, 0, &move);
  ASSERT_EQ(sprite->SetTransform(&m), D3D_OK);
  ASSERT_EQ(sprite->GetTransform(&got), D3D_OK);
  EXPECT_EQ(got, m);
}

TEST_F(D3DXSpriteTest, QueuedTexturesStayAliveUntilDrawn) {
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(sprite->Begin(D3DXSPRITE_ALPHABLEND), D3D_OK);
  ASSERT_EQ(sprite->Draw(b, nullptr, nullptr, nullptr, 0xFFFFFFFF), D3D_OK);
  b->Release();  // the caller lets go before the flush
  // Stops TearDown from releasing the reference that was just given up.
  b = nullptr;
  null->clear_log();
  ASSERT_EQ(sprite->End(), D3D_OK);
  ASSERT_EQ(draws().size(), 1u);
  // The sprite's own reference has to carry the texture until the draw at End.
  EXPECT_NE(draws()[0]->textures[0], nullptr);
  device->EndScene();
}

// The one include gives the whole layer.
#include "Platform/d3dx/D3DX9.h"
// 16 floats of 4 bytes, without padding, so a matrix can be read as a plain float array.
static_assert(sizeof(D3DXMATRIX) == 64, "a matrix is sixteen floats");
static_assert(sizeof(D3DXVECTOR3) == 12, "a vector is three floats");
