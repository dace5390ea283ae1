/*
 * Checks how a graphics card becomes a quality tier. A description and a pixel-shader version give
 * a rating, the rating gives a tier from 0 to 3, and the tier sets the graphic quality. The table
 * tries the two plain functions without a device, and the later tests run cVideoSettings against a
 * null Direct3D device with a made-up card.
 */
#include "tests/Game/Settings/SettingsFixture.h"

#include "Engine/ar3d/RenderDeviceNeeds.h"
#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/D3D9Backend.h"
#include "Platform/d3d9/NullD3D9.h"

namespace QM_FILE_LOCAL {

// ps holds the shader version as two digits: the FX 5700 gets 45 with 20 here, and 45 again from a
// device reporting D3DPS_VERSION(2, 0).
struct Rating {
  const char* description;
  int32_t ps;
  int32_t rating;
  int32_t tier;
};

// The rows place the tier changes between 25 and 33, 50 and 62, and 68 and 80. An unknown card
// goes by its shader version, 50 at 20 and 80 at 30.
const Rating kRatings[] = {
    {"NVIDIA GeForce FX 5700", 20, 45, 1},
    {"NVIDIA GeForce FX 5200", 20, 25, 0},
    {"NVIDIA GeForce FX 5950 Ultra", 20, 68, 2},
    {"NVIDIA GeForce 6800", 20, 80, 3},  // no "fx": the number follows "geforce"
    {"NVIDIA GeForce FX 5900", 20, 62, 2},
    {"NVIDIA GeForce4 Ti 4600", 14, 25, 0},
    {"RADEON 9600 XT", 20, 33, 1},
    {"RADEON 9800 PRO", 20, 80, 3},
    {"RADEON X600", 20, 80, 3},
    {"Radeon 9200", 14, 42, 1},
    {"RADEON 9000", 14, 37, 1},
    {"RADEON 7500", 14, 0, 0},
    {"Some Other Card", 20, 50, 1},
    {"NVIDIA GeForce FX 5700", 11, 0, 0},
    {"NVIDIA GeForce FX 5700", 13, 10, 0},
    {"Some Other Card", 30, 80, 3},
    {"", 20, 50, 1},
};

class AdapterRatingTest : public SettingsFixture {
protected:
  // Device and card profile are global and outlive a test. The null checks serve the test that
  // makes no device.
  void TearDown() override {
    if (RenderDevice::device) RenderDevice::device->Release();
    if (RenderDevice::d3d) RenderDevice::d3d->Release();
    RenderDevice::device = nullptr;
    RenderDevice::d3d = nullptr;
    d3d9null::reset_adapter_profile();
    SettingsFixture::TearDown();
  }

  // A null device whose card reports the given description and pixel-shader version.
  void MakeDevice(const char* description, DWORD psVersion) {
    d3d9_set_backend("null");
    D3D9AdapterProfile& profile = d3d9null::adapter_profile();
    std::snprintf(profile.identifier.Description, sizeof(profile.identifier.Description), "%s", description);
    profile.caps.PixelShaderVersion = psVersion;
    RenderDevice::d3d = Direct3DCreate9(D3D_SDK_VERSION);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_NE(RenderDevice::d3d, nullptr);
    D3DPRESENT_PARAMETERS pp;
    std::memset(&pp, 0, sizeof(pp));
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    ASSERT_EQ(RenderDevice::d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                              &RenderDevice::device),
              D3D_OK);
  }
};

TEST_F(AdapterRatingTest, RatingsAndTiersByDescriptionAndShaderVersion) {
  for (const Rating& r : kRatings) {
    EXPECT_EQ(RateAdapterDescription(r.description, r.ps), r.rating) << r.description << " " << r.ps;
    EXPECT_EQ(TierOfAdapterRating(r.rating), r.tier) << r.description << " " << r.ps;
  }
  EXPECT_EQ(TierOfAdapterRating(-5), 0);
}

TEST_F(AdapterRatingTest, TheDevicesCardChoosesTheTier) {
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_EQ(v->RateAdapter(), 0);  // no device yet
  MakeDevice("NVIDIA GeForce FX 5700", D3DPS_VERSION(2, 0));
  // An empty store gives tier 1 anyway, so the quality is moved away first and the 1 below must
  // come from the rating.
  v->SetGraphicQuality(3);
  EXPECT_EQ(v->RateAdapter(), 45);
  v->ApplyAdapterRating(v->RateAdapter());
  EXPECT_EQ(v->GetAdapterRating(), 45);
  EXPECT_EQ(v->GetGraphicQuality(), 1);
  EXPECT_EQ(v->GetShadows(), 1);
  v->ApplyAdapterRating(-3);
  EXPECT_EQ(v->GetAdapterRating(), 0);
  EXPECT_EQ(v->GetGraphicQuality(), 0);
}

TEST_F(AdapterRatingTest, LoadDetectsWhileTheCountIsNotPositive) {
  // The device must exist before GetInstance, which loads the settings as it creates them.
  MakeDevice("RADEON 9800 PRO", D3DPS_VERSION(2, 0));
  const int32_t minusThree = -3, contrast = 40;
  WriteRaw("VideoSettings", "AutoDetectCount", REG_BINARY, &minusThree, 4);
  WriteRaw("VideoSettings", "Contrast", REG_BINARY, &contrast, 4);
  cVideoSettings* v = cVideoSettings::GetInstance();
  EXPECT_EQ(v->GetAdapterRating(), 80);
  EXPECT_EQ(v->GetGraphicQuality(), 3);
  EXPECT_EQ(v->GetShadows(), 3);
  EXPECT_EQ(v->GetAutoDetectCount(), 0);  // runs again next start
  EXPECT_EQ(v->GetContrast(), 40);
  v->Save();
  v->Load();  // a stored 0 runs it too, and counts it
  EXPECT_EQ(v->GetAutoDetectCount(), 1);
  v->Save();
  // Set after Save, so only memory holds 0 and the 3 must come from the store.
  v->SetGraphicQuality(0);
  v->Load();  // a positive count: no detection, the stored tier
  EXPECT_EQ(v->GetGraphicQuality(), 3);
}

}  // namespace QM_FILE_LOCAL
