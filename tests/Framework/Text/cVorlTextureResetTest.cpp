/*
 * Checks that textures in the default pool are made again around a device reset, while managed
 * ones are left alone. A default pool texture joins a shared listener list when it is created and
 * leaves it when released or destroyed; each case walks that list as a reset would.
 */
#include "Framework/Text/TextTestDisplay.h"

namespace QM_FILE_LOCAL {

using cVorlTextureResetTest = TextDisplayTest;

// The render device's release and restore passes, as a device reset runs them.
void ResetPasses() {
  // Release runs from the last listener back, restore from the first on. The link is read after
  // the callback returns, so a callback must not free its own node.
  for (ResetListener* node = RenderDevice::last_listener; node; node = node->previous)
    node->callback(node->user_data, 0, node->value);
  for (ResetListener* node = RenderDevice::first_listener; node; node = node->next)
    node->callback(node->user_data, 1, node->value);
}

D3DSURFACE_DESC Level0(const cVorlTexture& t) {
  // D3DPOOL_DEFAULT is 0, so a zeroed description passes for the default pool; its width of 0
  // tells a missing texture apart.
  D3DSURFACE_DESC desc{};
  if (t.GetTexture()) t.GetTexture()->GetLevelDesc(0, &desc);
  return desc;
}

TEST_F(cVorlTextureResetTest, DefaultPoolTexturesAreMadeAgainAroundAReset) {
  struct Case {
    bool dynamic, target;
    D3DPOOL pool;
    DWORD usage;
    const char* why;
  } cases[] = {
      {false, false, D3DPOOL_MANAGED, 0, "a managed texture survives resets by itself"},
      {true, false, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, "dynamic, as the device offers it"},
      {false, true, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, "a render target cannot be managed"},
  };
  for (const Case& c : cases) {
    {
      cVorlTexture t;
      t.SetDynamic(c.dynamic);
      t.SetRenderTarget(c.target);
      ASSERT_EQ(t.Create(64, 32, 1, true, 0, true), kTextureOk) << c.why;
      D3DSURFACE_DESC desc = Level0(t);
      EXPECT_EQ(desc.Pool, c.pool) << c.why;
      EXPECT_EQ(desc.Usage, c.usage) << c.why;
      EXPECT_EQ(RenderDevice::first_listener != nullptr, c.pool == D3DPOOL_DEFAULT) << c.why;
      IDirect3DTexture9* before = t.GetTexture();
      // The extra reference keeps the old object alive, so its address cannot be given to the
      // replacement and make the two compare equal.
      before->AddRef();
      ResetPasses();
      EXPECT_TRUE(t.IsCreated()) << c.why;
      EXPECT_EQ(t.GetTexture() != before, c.pool == D3DPOOL_DEFAULT) << c.why;
      EXPECT_EQ(Level0(t).Width, 64u) << c.why;
      before->Release();
      // Released by the budget or the owner, it is no longer called around resets.
      t.Release();
      EXPECT_EQ(RenderDevice::first_listener, nullptr) << c.why;
      ResetPasses();
      EXPECT_FALSE(t.IsCreated()) << c.why;
      EXPECT_EQ(t.DrawAll(0, 0, 64, 32, 0, false), kTextureOk);
      EXPECT_EQ(RenderDevice::first_listener != nullptr, c.pool == D3DPOOL_DEFAULT) << c.why;
    }
    EXPECT_EQ(RenderDevice::first_listener, nullptr) << "destruction unregisters: " << c.why;
  }
}

}  // namespace QM_FILE_LOCAL
