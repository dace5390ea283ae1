// A device of the null backend for the D3DX tests: every call it is given is recorded.
#pragma once

#include "Platform/d3d9/NullDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using D3DXDeviceTest = NullDeviceFixture;
