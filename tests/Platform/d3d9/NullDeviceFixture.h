// A small windowed device of the null backend, which records every call it is given; the
// device and the interface must both come back to no references at the end of a case.
#pragma once

#include "Platform/d3d9/D3D9.h"
#include "Platform/d3d9/NullD3D9.h"
#include "Platform/d3d9/WindowedPresent.h"

#include <gtest/gtest.h>

class NullDeviceFixture : public ::testing::Test {
protected:
  explicit NullDeviceFixture(UINT width = 320, UINT height = 240, bool depth = false)
      : pp(windowed_present(width, height, depth)) {}

  void SetUp() override {
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    null = d3d9null::device_of(device);
    ASSERT_NE(null, nullptr);
  }
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->Release(), 0u) << "objects left alive";
    }
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
  }

  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  d3d9null::NullDevice* null = nullptr;
  D3DPRESENT_PARAMETERS pp;  // what the device was made with
};
