/*
 * Packs shader text into a DWORD stream and checks and unpacks such a stream again. Both
 * directions compute the size from the text length in the header, so the end token is checked at
 * that place and never searched for.
 */
#include "Platform/d3d9/D3D9Shader.h"

#include <cstring>

bool d3d9_is_vertex_shader_version(DWORD version) { return (version & 0xFFFF0000u) == 0xFFFE0000u; }
bool d3d9_is_pixel_shader_version(DWORD version) { return (version & 0xFFFF0000u) == 0xFFFF0000u; }

bool d3d9_build_shader_function(DWORD version, const char* text, size_t length, std::vector<DWORD>* out) {
  if (!out || (!text && length) || length > D3D9_SHADER_MAX_TEXT) return false;
  if (!d3d9_is_vertex_shader_version(version) && !d3d9_is_pixel_shader_version(version)) return false;
  const size_t text_tokens = (length + 3) / 4;
  // The zero fill supplies the padding after the text: 5 bytes take 2 tokens, 6 with header and
  // end.
  out->assign(3 + text_tokens + 1, 0);
  (*out)[0] = version;
  (*out)[1] = D3D9_SHADER_TEXT_TAG;
  (*out)[2] = static_cast<DWORD>(length);
  if (length) std::memcpy(out->data() + 3, text, length);
  out->back() = D3D9_SHADER_END_TOKEN;
  return true;
}

bool d3d9_parse_shader_function(const void* data, size_t available_bytes, D3D9ShaderFunction* out) {
  // The smallest function is 16 bytes: three header tokens, no text and the end token.
  if (!data || available_bytes < 16) return false;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  DWORD header[3];
  std::memcpy(header, bytes, sizeof(header));
  if (!d3d9_is_vertex_shader_version(header[0]) && !d3d9_is_pixel_shader_version(header[0])) return false;
  if (header[1] != D3D9_SHADER_TEXT_TAG || header[2] > D3D9_SHADER_MAX_TEXT) return false;
  const size_t text_tokens = (static_cast<size_t>(header[2]) + 3) / 4;
  const size_t size = (3 + text_tokens + 1) * 4;
  if (size > available_bytes) return false;
  DWORD end;
  std::memcpy(&end, bytes + size - 4, 4);
  if (end != D3D9_SHADER_END_TOKEN) return false;
  if (out) {
    out->version = header[0];
    // Points into the caller's data without copying, so that memory must outlive the result.
    out->text = reinterpret_cast<const char*>(bytes + 12);
    out->text_length = header[2];
    out->size_bytes = size;
  }
  return true;
}
