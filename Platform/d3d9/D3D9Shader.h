// The shader function that CreateVertexShader and CreatePixelShader take, and that
// GetFunction gives back. Our shaders are text in our own shading language, not byte
// code; the function wraps that text so it still travels as the DWORD stream the
// Direct3D interfaces pass around:
//   token 0   version token (D3DVS_VERSION / D3DPS_VERSION)
//   token 1   D3D9_SHADER_TEXT_TAG
//   token 2   length of the text in bytes
//   tokens    the text, zero-padded to whole tokens
//   last      D3D9_SHADER_END_TOKEN
// Loaders that read a function from a file check it with d3d9_parse_shader_function and
// the file's size before handing it to the device.
#pragma once

#include "Platform/d3d9/D3D9Types.h"

#include <cstddef>
#include <vector>

#define D3D9_SHADER_TEXT_TAG 0x4C534D51u  // "QMSL"
#define D3D9_SHADER_END_TOKEN 0x0000FFFFu
// Longest shader text a function may carry.
#define D3D9_SHADER_MAX_TEXT (4u * 1024u * 1024u)

struct D3D9ShaderFunction {
  DWORD version;
  const char* text;  // not terminated; text_length bytes
  size_t text_length;
  size_t size_bytes;  // size of the whole function
};

bool d3d9_is_vertex_shader_version(DWORD version);
bool d3d9_is_pixel_shader_version(DWORD version);

// Builds a function from shader text. False for a bad version or an over-long text.
bool d3d9_build_shader_function(DWORD version, const char* text, size_t length, std::vector<DWORD>* out);

// Reads a function of at most available_bytes bytes; false when it is malformed or does
// not fit.
bool d3d9_parse_shader_function(const void* data, size_t available_bytes, D3D9ShaderFunction* out);
