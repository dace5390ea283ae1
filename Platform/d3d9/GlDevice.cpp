// The device of the OpenGL backend: the null device's rules and bookkeeping, with GL doing
// the pixel work.
#include "Platform/d3d9/D3D9Format.h"
#include "Platform/d3d9/D3D9Shader.h"
#include "Platform/d3d9/GlD3D9.h"
#include "Platform/d3dx/D3DX9Math.h"
#include "Platform/win32/Win32Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

namespace d3d9gl {

using d3d9null::NullBufferCore;
using d3d9null::NullSurface;
using d3d9null::NullTextureBase;

namespace {

// A D3DCOLOR packs alpha, red, green and blue from the top byte down, while GL wants red first.
// 0x80FF0000 therefore comes out as {1, 0, 0, 0.502}. The alpha needs no mask because the unsigned
// shift leaves just its eight bits.
void color_floats(D3DCOLOR c, float* out) {
  out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(c & 0xFF) / 255.0f;
  out[3] = static_cast<float>(c >> 24) / 255.0f;
}

// Direct3D passes float states such as fog distances and depth bias through DWORD values as raw
// bits. The bits are copied, not converted: 0x3F800000 gives 1.0, where a cast would give about a
// billion.
float bits_float(DWORD d) {
  float f;
  std::memcpy(&f, &d, 4);
  return f;
}

// The formats listed have no alpha of their own; one not listed counts as having it. apply_clear
// uses this to store an alpha of one, and apply_state to mask alpha writes off afterwards, so
// blending by destination alpha keeps finding one in such a target.
bool has_alpha(D3DFORMAT f) {
  return !(f == D3DFMT_X8R8G8B8 || f == D3DFMT_X1R5G5B5 || f == D3DFMT_R5G6B5 || f == D3DFMT_X4R4G4B4 ||
           f == D3DFMT_R8G8B8 || f == D3DFMT_X8B8G8R8 || f == D3DFMT_R3G3B2 || f == D3DFMT_L8);
}

// D3DCMP_ALWAYS takes the default, and so does a value outside the enumeration such as zero, which
// lets the test pass.
GLenum compare_func(DWORD f) {
  switch (f) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

// The names cross over between the two APIs: Direct3D's INCR and DECR wrap around, which GL calls
// INCR_WRAP, and its INCRSAT and DECRSAT stop at the ends, which is GL's plain INCR. Keep and
// unknown values take the default.
GLenum stencil_op(DWORD op) {
  switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
  }
}

// D3DBLEND_ONE falls to the default. The two BLENDFACTOR cases read GL's constant colour, which
// apply_state sets from D3DRS_BLENDFACTOR whenever it enables blending.
GLenum blend_factor(DWORD b) {
  switch (b) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
  }
}

// The two "both" factors set source and destination together.
void blend_pair(DWORD src, DWORD dst, GLenum* s, GLenum* d) {
  // With either "both" factor as the source, the destination state is ignored entirely; otherwise
  // the two are translated one by one.
  if (src == D3DBLEND_BOTHSRCALPHA) {
    *s = GL_SRC_ALPHA;
    *d = GL_ONE_MINUS_SRC_ALPHA;
  } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
    *s = GL_ONE_MINUS_SRC_ALPHA;
    *d = GL_SRC_ALPHA;
  } else {
    *s = blend_factor(src);
    *d = blend_factor(dst);
  }
}

// Both APIs subtract in the same direction, source minus destination for SUBTRACT and the other
// way round for REVSUBTRACT, so no operands are swapped. ADD and unknown values take the default.
GLenum blend_op(DWORD op) {
  switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

// Wrap, and a value outside the enumeration, repeats the texture.
GLenum address_mode(DWORD a) {
  switch (a) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_CLAMP_TO_EDGE;  // nearest GL 3.3 has
    default: return GL_REPEAT;
  }
}

GLenum primitive_mode(D3DPRIMITIVETYPE t) {
  switch (t) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

// The product is built in a local, so out may be one of the inputs. With row vectors, the
// transform in a is applied before the one in b, which is why upload_uniforms passes world first
// and view second.
void multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  *out = r;
}

// The inverse of a matrix; the identity for one that has none.
void invert(const D3DMATRIX& m, D3DMATRIX* out) {
  // D3DXMatrixInverse returns null for a singular matrix. In the fallback the entries 0, 5, 10 and
  // 15 of the sixteen are the diagonal, hence the test for multiples of five.
  D3DXMATRIX in, inverse;
  std::memcpy(in.m, m.m, sizeof in.m);
  if (D3DXMatrixInverse(&inverse, nullptr, &in))
    std::memcpy(out->m, inverse.m, sizeof out->m);
  else
    for (int i = 0; i < 16; ++i) (&out->m[0][0])[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Entries are written straight into out while m is still being read, so the two must be different
// matrices, as they are in upload_uniforms.
void transpose(const D3DMATRIX& m, D3DMATRIX* out) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out->m[i][j] = m.m[j][i];
}

// A row vector times a matrix; w says whether the vector is a point or a direction.
void transform(const D3DVECTOR& v, float w, const D3DMATRIX& m, float* out) {
  // The fourth row holds the translation, so a w of zero leaves it out and a direction is turned
  // but not moved.
  for (int j = 0; j < 4; ++j) out[j] = v.x * m.m[0][j] + v.y * m.m[1][j] + v.z * m.m[2][j] + w * m.m[3][j];
}

void color_value(const D3DCOLORVALUE& c, float* out) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// A declaration type as GL attribute parameters.
bool decl_type(BYTE type, GLint* size, GLenum* gl_type, GLboolean* normalized) {
  *normalized = GL_FALSE;
  // False means the type has no GL equivalent here; layout then leaves that attribute disabled and
  // draw feeds it a constant. The plain integer types stay unnormalized, so a byte of 200 reaches
  // the shader as 200.0, while the types ending in N are scaled to the unit range.
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
      *size = 1;
      *gl_type = GL_FLOAT;
      return true;
    case D3DDECLTYPE_FLOAT2:
      *size = 2;
      *gl_type = GL_FLOAT;
      return true;
    case D3DDECLTYPE_FLOAT3:
      *size = 3;
      *gl_type = GL_FLOAT;
      return true;
    case D3DDECLTYPE_FLOAT4:
      *size = 4;
      *gl_type = GL_FLOAT;
      return true;
    // The colour lies in memory as blue, green, red, alpha. GL accepts GL_BGRA in place of a
    // component count to put red first, and demands normalized bytes with it. Code that needs the
    // number of components must treat this size as four, as layout does.
    case D3DDECLTYPE_D3DCOLOR:
      *size = GL_BGRA;
      *gl_type = GL_UNSIGNED_BYTE;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_UBYTE4:
      *size = 4;
      *gl_type = GL_UNSIGNED_BYTE;
      return true;
    case D3DDECLTYPE_SHORT2:
      *size = 2;
      *gl_type = GL_SHORT;
      return true;
    case D3DDECLTYPE_SHORT4:
      *size = 4;
      *gl_type = GL_SHORT;
      return true;
    case D3DDECLTYPE_UBYTE4N:
      *size = 4;
      *gl_type = GL_UNSIGNED_BYTE;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_SHORT2N:
      *size = 2;
      *gl_type = GL_SHORT;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_SHORT4N:
      *size = 4;
      *gl_type = GL_SHORT;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_USHORT2N:
      *size = 2;
      *gl_type = GL_UNSIGNED_SHORT;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_USHORT4N:
      *size = 4;
      *gl_type = GL_UNSIGNED_SHORT;
      *normalized = GL_TRUE;
      return true;
    // GL's packed 2_10_10_10 types are fetched as four components, so the size is four although
    // the type carries three values of ten bits.
    case D3DDECLTYPE_UDEC3:
      *size = 4;
      *gl_type = GL_UNSIGNED_INT_2_10_10_10_REV;
      return true;
    case D3DDECLTYPE_DEC3N:
      *size = 4;
      *gl_type = GL_INT_2_10_10_10_REV;
      *normalized = GL_TRUE;
      return true;
    case D3DDECLTYPE_FLOAT16_2:
      *size = 2;
      *gl_type = GL_HALF_FLOAT;
      return true;
    case D3DDECLTYPE_FLOAT16_4:
      *size = 4;
      *gl_type = GL_HALF_FLOAT;
      return true;
    default: return false;
  }
}

// One triangle with corners (-1,-1), (3,-1) and (-1,3) covers the whole viewport without a
// diagonal seam. The corners come from gl_VertexID, so it is drawn as three vertices with no
// attribute arrays. At the bottom left corner v_uv is (0,1), the last memory row, and it reaches 0
// at the top edge.
const char kPresentVertex[] =
    "#version 330 core\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);\n"
    "  v_uv = vec2((p.x + 1.0) * 0.5, 1.0 - (p.y + 1.0) * 0.5);\n"  // memory rows run down the window
    "  gl_Position = vec4(p, 0.0, 1.0);\n"
    "}\n";

// Copies a plain texture into a multisampled target of its size, texel for pixel.
const char kCopyFragment[] =
    "#version 330 core\n"
    "uniform sampler2D s_image;\n"
    "out vec4 o_color;\n"
    "void main() { o_color = texelFetch(s_image, ivec2(gl_FragCoord.xy), 0); }\n";

// Whether the ramp maps every 8-bit value to itself, as the window shows it: then presenting
// through it changes nothing.
bool gamma_ramp_is_identity(const D3DGAMMARAMP& ramp) {
  // Each 16-bit entry is rounded to the nearest 8-bit value. Entries of i * 257 pass, as 257 gives
  // (65535 + 32767) / 65535 = 1. Entries of i * 256 do not: 65280 at index 255 comes out as 254.
  // The largest product, 65535 * 255, stays well inside 32 bits.
  for (const WORD* channel : {ramp.red, ramp.green, ramp.blue})
    for (uint32_t i = 0; i < 256; ++i)
      if ((uint32_t{channel[i]} * 255u + 32767u) / 65535u != i) return false;
  return true;
}

// A pixel shader's text made for the draw's fog and alpha test: their numbers defined after
// the version line.
std::string pixel_shader_variant(const std::string& glsl, const GlProgramKey& key) {
  // The number becomes QM_FOG in the shader text: 0 for none, 1 for fog from the vertex, 2 for fog
  // from the specular alpha, and 3 plus the mode for table fog, so a mode of 3 gives 6.
  int fog = 0;
  if (key.fog == kGlFogVertex)
    fog = 1;
  else if (key.fog == kGlFogSpecularAlpha)
    fog = 2;
  else if (key.fog == kGlFogTable)
    fog = 3 + key.fog_mode;
  // GLSL requires the version directive ahead of other code, so the defines go in directly after
  // the first line and not at the very start.
  const size_t line = glsl.find('\n');
  // An alpha_func of zero in the key means there is no test, which is written as the comparison
  // that passes for every pixel.
  const std::string defines = "#define QM_FOG " + std::to_string(fog) + "\n#define QM_ALPHAFUNC " +
                              std::to_string(key.alpha_func ? int{key.alpha_func} : int{D3DCMP_ALWAYS}) + "\n";
  // Without a line break there is no place after the version line, and the text is returned
  // unchanged.
  if (line == std::string::npos) return glsl;
  return glsl.substr(0, line + 1) + defines + glsl.substr(line + 1);
}

// Each channel of the picture is rounded to an index from 0 to 255 and looked up on its own in the
// 256 by 1 table that upload_gamma fills: 0.5 * 255 + 0.5 = 128 reads entry 128. texelFetch keeps
// the lookup free of filtering between entries.
const char kPresentFragment[] =
    "#version 330 core\n"
    "in vec2 v_uv;\n"
    "uniform sampler2D s_image;\n"
    "uniform sampler2D s_gamma;\n"
    "out vec4 o_color;\n"
    "void main() {\n"
    "  ivec3 i = ivec3(clamp(texture(s_image, v_uv).rgb, 0.0, 1.0) * 255.0 + 0.5);\n"
    "  o_color = vec4(texelFetch(s_gamma, ivec2(i.r, 0), 0).r, texelFetch(s_gamma, ivec2(i.g, 0), 0).g,\n"
    "                 texelFetch(s_gamma, ivec2(i.b, 0), 0).b, 1.0);\n"
    "}\n";

}  // namespace

// ---------------------------------------------------------------------------
// GL copies of resources

GlImage::~GlImage() {
  // An image that failed before its GL name was made has nothing to free, which lets image_of
  // simply delete it. The device lets go of both names before the delete so that no framebuffer
  // keeps the storage alive. A ms_name of zero is ignored by forget_texture.
  if (owner && name) {
    owner->make_current();
    owner->forget_texture(name);
    owner->forget_texture(ms_name);
    owner->gl().glDeleteTextures(1, &name);
    if (ms_name) owner->gl().glDeleteTextures(1, &ms_name);
  }
}

// The id is given back even when the shader object is zero, since a shader that did not compile
// took an id too. Giving back the last use of an id deletes the programs linked with it, so the
// context has to be current first.
GlShader::~GlShader() {
  if (owner) {
    owner->make_current();
    owner->release_shader_id(id);
    if (shader) owner->gl().glDeleteShader(shader);
  }
}

// Without an owner or a GL name there is nothing to free. Otherwise the device's context is made
// current first, because a buffer can be released while another context is.
GlBuffer::~GlBuffer() {
  if (owner && name) {
    owner->make_current();
    owner->gl().glDeleteBuffers(1, &name);
  }
}

// ---------------------------------------------------------------------------
// Creation

GlDevice::GlDevice(d3d9null::NullDirect3D* direct3d, const D3D9AdapterProfile& profile,
                   const D3DDEVICE_CREATION_PARAMETERS& params, SDL_Window* window, void* context,
                   const GlFunctions& gl, bool s3tc)
    : NullDevice(direct3d, profile, params), window_(window), context_(context), gl_(gl), s3tc_(s3tc) {
  // The engine may destroy its window before it releases the device; the context still needs it.
  win32::HoldSdlWindow(window_);
  // The log would only grow with every draw of a real game.
  set_log_limit(0);
  // The context has to be current before the first GL call below.
  make_current();
  // A core profile draws nothing without a vertex array object. This one serves all the drawing
  // here, so attribute setup left by one draw is still there at the next and each user sets or
  // disables what it needs.
  gl_.glGenVertexArrays(1, &vao_);
  gl_.glBindVertexArray(vao_);
  gl_.glGenBuffers(1, &up_vertices_);
  gl_.glGenBuffers(1, &up_indices_);
  // The three framebuffers have separate roles. The draw one keeps its attachments between draws,
  // recorded in the attached_ fields; the read one holds a single source, recorded in
  // read_attached_; the fill one is attached for one operation and emptied straight after, since
  // nothing records what it holds.
  gl_.glGenFramebuffers(1, &draw_fbo_);
  gl_.glGenFramebuffers(1, &read_fbo_);
  gl_.glGenFramebuffers(1, &fill_fbo_);
  gl_.glGenSamplers(kGlSamplers, samplers_);
  // Sizes come from the programs; Direct3D's flat shading takes the first vertex.
  gl_.glEnable(GL_PROGRAM_POINT_SIZE);
  gl_.glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Rows are passed without padding. At GL's default alignment of four, a row of three 16-bit
  // texels, 6 bytes, would be taken as 8 and the following rows would shift.
  gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Direct3D's front faces wind clockwise on screen; with rows running down, that is GL's
  // counter-clockwise.
  gl_.glFrontFace(GL_CCW);

  // These one-texel textures stand in when a program samples a unit that has no texture, or one of
  // the wrong kind, so the shader reads opaque white.
  const BYTE white[4] = {255, 255, 255, 255};
  gl_.glGenTextures(1, &white_2d_);
  gl_.glBindTexture(GL_TEXTURE_2D, white_2d_);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
  // With GL's default maximum level, a mipmapping filter would call a one-level texture incomplete
  // and sample black. Limiting it to level 0 keeps it complete under whatever sampler is bound.
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.glGenTextures(1, &white_cube_);
  gl_.glBindTexture(GL_TEXTURE_CUBE_MAP, white_cube_);
  for (GLenum f = 0; f < 6; ++f)
    gl_.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, white);
  gl_.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.glGenTextures(1, &gamma_texture_);
  gl_.glBindTexture(GL_TEXTURE_2D, gamma_texture_);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  {
    GLint colour = 0, depth = 0;
    gl_.glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colour);
    gl_.glGetIntegerv(GL_MAX_DEPTH_TEXTURE_SAMPLES, &depth);
    // Colour and depth in one framebuffer need the same sample count, so the limit is the smaller
    // of the two: 8 for colour and 4 for depth give 4.
    max_samples_ = colour < depth ? colour : depth;
  }
  if (gl_.has_extension("GL_EXT_texture_filter_anisotropic") ||
      gl_.has_extension("GL_ARB_texture_filter_anisotropic")) {
    // The query is valid just with the extension present. A value above one is what makes
    // apply_sampler set the anisotropy parameter at all.
    gl_.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &max_anisotropy_);
    if (max_anisotropy_ < 1.0f) max_anisotropy_ = 1.0f;
  }
}

// The two programs of the device's own drawing are made at their first use: most runs never
// need them (the gamma program only for a ramp that changes something, the copy only for a
// multisampled target), and each costs a software driver tens of milliseconds at start.
GLuint GlDevice::copy_program() {
  // A failed compile is remembered, so zero is returned at once from then on and the error is not
  // printed for every copy. Callers have to be ready for that zero.
  if (copy_program_ || copy_program_failed_) return copy_program_;
  copy_program_ = compile(kPresentVertex, kCopyFragment, false);
  copy_program_failed_ = copy_program_ == 0;
  if (copy_program_) {
    // The sampler's unit belongs to the program and is set once here; glUniform works on the
    // program in use. The remembered draw program is dropped because GL now has another one
    // active.
    gl_.glUseProgram(copy_program_);
    gl_.glUniform1i(gl_.glGetUniformLocation(copy_program_, "s_image"), 0);
    last_program_ = nullptr;
  }
  return copy_program_;
}

// Made and remembered like copy_program. The picture is read from unit 0 and the ramp from unit 1,
// and present_with_gamma must bind them in that arrangement.
GLuint GlDevice::present_program() {
  if (present_program_ || present_program_failed_) return present_program_;
  present_program_ = compile(kPresentVertex, kPresentFragment, false);
  present_program_failed_ = present_program_ == 0;
  if (present_program_) {
    gl_.glUseProgram(present_program_);
    gl_.glUniform1i(gl_.glGetUniformLocation(present_program_, "s_image"), 0);
    gl_.glUniform1i(gl_.glGetUniformLocation(present_program_, "s_gamma"), 1);
    last_program_ = nullptr;
  }
  return present_program_;
}

GlDevice::~GlDevice() {
  // Everything up to the context's own deletion issues GL calls, and another device's context may
  // be the current one.
  make_current();
  // The GL copies go while the context still exists; the null device then frees the rest.
  for (d3d9null::DeviceChild* child : children_) child->backend_data.reset();
  // Resetting the shaders above has already deleted the programs linked with them, by way of
  // release_shader_id. What is left in the map, such as programs generated for the fixed-function
  // states, goes here. Entries with id zero are remembered failures and own nothing.
  for (auto& p : programs_)
    if (p.second.id) gl_.glDeleteProgram(p.second.id);
  if (present_program_) gl_.glDeleteProgram(present_program_);
  if (copy_program_) gl_.glDeleteProgram(copy_program_);
  gl_.glDeleteTextures(1, &white_2d_);
  gl_.glDeleteTextures(1, &white_cube_);
  gl_.glDeleteTextures(1, &gamma_texture_);
  gl_.glDeleteSamplers(kGlSamplers, samplers_);
  gl_.glDeleteFramebuffers(1, &draw_fbo_);
  gl_.glDeleteFramebuffers(1, &read_fbo_);
  gl_.glDeleteFramebuffers(1, &fill_fbo_);
  gl_.glDeleteBuffers(1, &up_vertices_);
  gl_.glDeleteBuffers(1, &up_indices_);
  gl_.glDeleteVertexArrays(1, &vao_);
  if (cursor_) SDL_FreeCursor(cursor_);
  // A non-zero width means apply_present put the screen in a mode of its own; a size of zero by
  // zero takes it out again.
  if (mode_width_)
    win32::SetFullScreenMode(present_.hDeviceWindow ? present_.hDeviceWindow : creation_.hFocusWindow, 0, 0);
  // The context is detached before it is deleted, and the hold on the window taken in the
  // constructor is released last because the context depends on the window.
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  win32::ReleaseSdlWindow(window_);
}

// Asking first avoids a context switch, which can be costly, when this device's context is already
// current.
void GlDevice::make_current() {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
}

void GlDevice::forget_texture(GLuint name) {
  // GL takes a deleted texture out of the bound framebuffers only: one that is not bound keeps
  // it alive, and the driver lets go of it (its surface) at that framebuffer's next attachment.
  // Ours let go of it before the delete. Only a framebuffer that holds the name is touched, so
  // releasing a texture nothing draws into costs no GL call and the draw framebuffer keeps its
  // targets attached.
  if (!name) return;
  if (attached_color_ == name || attached_depth_ == name) {
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_fbo_);
    if (attached_color_ == name) {
      gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
      attached_color_ = 0;
      // A target of 0 and a level of -1 match nothing that bind_targets computes. Clearing the
      // name alone would not do: a following pass without colour also asks for name 0, would find
      // nothing changed, and would leave the draw buffer pointing at the emptied attachment.
      attached_color_target_ = 0;
      attached_color_level_ = -1;
    }
    if (attached_depth_ == name) {
      gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
      attached_depth_ = 0;
    }
  }
  // read_attached_ does not say which attachment the texture sits in, colour or depth, so both are
  // emptied.
  if (read_attached_ == name) {
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    read_attached_ = 0;
  }
}

// GL itself is asked here, not the device's own record in attached_color_ and its fellows, so the
// answer also shows whether that record is right. Binding to the read point leaves the draw
// binding as it was, and read_fbo_ is put back there at the end.
bool GlDevice::framebuffers_hold(GLuint texture) {
  make_current();
  bool held = false;
  for (GLuint fbo : {draw_fbo_, read_fbo_, fill_fbo_}) {
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
      GLint type = GL_NONE, name = 0;
      gl_.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                &type);
      // The name can be a texture's just where the attachment's type says so; an empty attachment
      // is passed over.
      if (type != GL_TEXTURE) continue;
      gl_.glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                &name);
      held = held || static_cast<GLuint>(name) == texture;
    }
  }
  gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
  return held;
}

// The new shader object belongs to the caller. Zero means failure, with the driver's log and the
// full source already printed and the object deleted. The log buffer is one byte longer than GL is
// told, so it ends in a zero.
GLuint GlDevice::compile_stage(GLenum kind, const std::string& text) {
  GLuint s = gl_.glCreateShader(kind);
  const char* src = text.c_str();
  gl_.glShaderSource(s, 1, &src, nullptr);
  gl_.glCompileShader(s);
  GLint ok = 0;
  gl_.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl_.glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
    std::fprintf(stderr, "d3d9 gl: shader does not compile: %s\n%s", log, text.c_str());
    gl_.glDeleteShader(s);
    return 0;
  }
  return s;
}

// The shaders stay the caller's to delete. The output's location is bound ahead of linking because
// it takes effect at the link. The compile counter rises even when linking fails; the device's own
// copy and present programs pass false to stay out of it.
GLuint GlDevice::link(GLuint vs, GLuint fs, bool count) {
  const GLuint p = gl_.glCreateProgram();
  gl_.glAttachShader(p, vs);
  gl_.glAttachShader(p, fs);
  gl_.glBindFragDataLocation(p, 0, "o_color");
  gl_.glLinkProgram(p);
  if (count) ++program_compiles_;
  GLint ok = 0;
  gl_.glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl_.glGetProgramInfoLog(p, sizeof(log) - 1, nullptr, log);
    std::fprintf(stderr, "d3d9 gl: program does not link: %s\n", log);
    gl_.glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The fragment stage is not tried when the vertex stage failed. Both stage objects can be deleted
// right after linking, since a linked program no longer needs them, and a failure at any step
// returns zero with nothing left behind.
GLuint GlDevice::compile(const std::string& vertex, const std::string& fragment, bool count) {
  const GLuint vs = compile_stage(GL_VERTEX_SHADER, vertex);
  const GLuint fs = vs ? compile_stage(GL_FRAGMENT_SHADER, fragment) : 0;
  GLuint p = 0;
  if (vs && fs) p = link(vs, fs, count);
  if (vs) gl_.glDeleteShader(vs);
  if (fs) gl_.glDeleteShader(fs);
  return p;
}

// Shaders created from the same text share one id, and with it the programs cached under that id.
// The letter in front keeps a vertex and a pixel shader apart even if their texts were equal. If
// two vertex shaders have the same text, the second raises the user count and gets the first one's
// id.
uint32_t GlDevice::share_shader_id(bool vertex, const std::string& text) {
  std::string key = (vertex ? "v" : "p") + text;
  SharedShader& shared = shader_ids_[key];
  if (shared.users++ == 0) {
    shared.id = next_shader_id_++;
    shader_texts_[shared.id] = std::move(key);
  }
  return shared.id;
}

// The programs go when the last user of the text does. With two users the first release brings the
// count to 1 and returns; the second removes both map entries and then the programs. An id without
// a recorded text goes straight to its programs.
void GlDevice::release_shader_id(uint32_t id) {
  auto text = shader_texts_.find(id);
  if (text == shader_texts_.end()) return forget_shader(id);
  auto shared = shader_ids_.find(text->second);
  if (shared != shader_ids_.end() && --shared->second.users > 0) return;
  if (shared != shader_ids_.end()) shader_ids_.erase(shared);
  shader_texts_.erase(text);
  forget_shader(id);
}

// A program is dropped if either of its stages used the id. last_program_ points into this map, so
// it is cleared too; otherwise the next draw with an unchanged key could return an entry that has
// been erased.
void GlDevice::forget_shader(uint32_t id) {
  for (auto it = programs_.begin(); it != programs_.end();) {
    if (it->first.vertex_shader == id || it->first.pixel_shader == id) {
      if (it->second.id) gl_.glDeleteProgram(it->second.id);
      it = programs_.erase(it);
    } else {
      ++it;
    }
  }
  last_program_ = nullptr;
}

// Runs after the null device has checked the function and created the object. Trouble in
// translating or compiling is printed but not returned: the game gets a valid shader whose GL
// object is zero, program_for refuses it, and draws with it do nothing.
template <class Shader, class Interface>
HRESULT GlDevice::create_gl_shader(HRESULT hr, Interface** shader) {
  if (FAILED(hr)) return hr;
  Shader* object = static_cast<Shader*>(*shader);
  GlShader* data = new (std::nothrow) GlShader;
  if (!data) return D3D_OK;  // draws with it draw nothing, as with a shader that does not compile
  make_current();
  const std::string text = object->text();
  std::string error;
  const bool vertex = d3d9_is_vertex_shader_version(object->version());
  data->id = share_shader_id(vertex, text);
  const bool made = gl_shader_stage(text.data(), text.size(), &data->stage, &error);
  // The text and the version token each say which stage the shader is for. Where they disagree
  // nothing is compiled, as the stage would be created under the wrong GL kind.
  if (made && data->stage.vertex == vertex)
    data->shader = compile_stage(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, data->stage.glsl);
  else if (made)
    std::fprintf(stderr, "d3d9 gl: shader not made: its text is a %s shader\n", vertex ? "pixel" : "vertex");
  else
    std::fprintf(stderr, "d3d9 gl: shader not made: %s\n", error.c_str());
  // The owner is set once the id has been taken, because the destructor gives the id back whenever
  // there is an owner. The reset then hands the data to the shader object.
  data->owner = this;
  object->backend_data.reset(data);
  return D3D_OK;
}

HRESULT GlDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) {
  return create_gl_shader<d3d9null::NullVertexShader>(NullDevice::CreateVertexShader(function, shader), shader);
}

HRESULT GlDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
  return create_gl_shader<d3d9null::NullPixelShader>(NullDevice::CreatePixelShader(function, shader), shader);
}

// ---------------------------------------------------------------------------
// Surfaces: the GL copy and the memory copy

bool GlDevice::gl_backed(NullSurface* s) const {
  // Textures in the default and managed pools have GL copies; those in other pools stay in memory.
  // A surface without a texture has one just as a render target or depth buffer, so a plain
  // off-screen surface is worked on by the null device's memory code.
  if (NullTextureBase* t = s->container()) return t->pool() == D3DPOOL_DEFAULT || t->pool() == D3DPOOL_MANAGED;
  return (s->usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
}

// The inverse of the index image_of computes, face times levels plus level. In a cube of 4 levels,
// index 9 is face 2, level 1. A surface without a texture is its own single level.
NullSurface* GlDevice::surface_at(NullSurface* any_level, UINT index) {
  NullTextureBase* t = any_level->container();
  if (!t) return any_level;
  return t->surface(index / t->levels(), index % t->levels());
}

// One image serves a whole texture and hangs on the texture, not on the level asked for; index
// tells which of its levels s is. Null means no GL copy: the surface lives in memory, the format
// is not supported, allocation failed, or create is false and none exists yet. Creating one binds
// it on the active texture unit.
GlImage* GlDevice::image_of(NullSurface* s, UINT* index, bool create) {
  if (!gl_backed(s)) return nullptr;
  NullTextureBase* t = s->container();
  d3d9null::DeviceChild* holder = t ? static_cast<d3d9null::DeviceChild*>(t) : s;
  *index = t ? s->face() * t->levels() + s->level() : 0;
  if (holder->backend_data) return static_cast<GlImage*>(holder->backend_data.get());
  if (!create) return nullptr;
  GlImage* image = new (std::nothrow) GlImage;
  if (!image) return nullptr;
  image->owner = this;
  image->d3d_format = s->format();
  // Deleting the image here is harmless although its owner is set, because its GL name is still
  // zero.
  if (!gl_format_of(s->format(), s3tc_, &image->format)) {
    delete image;
    return nullptr;
  }
  image->width = t ? t->width() : s->width();
  image->height = t ? t->height() : s->height();
  image->levels = t ? t->levels() : 1;
  image->faces = t ? t->faces() : 1;
  image->target = image->faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
  image->state.resize(static_cast<size_t>(image->levels) * image->faces);
  if (image->format.transfer == GlTransfer::Depth)
    for (GlLevelState& l : image->state) l.memory_newer = false;  // depth lives in GL alone
  // A render target's content is undefined until drawn, and GL's copy starts as cleared as
  // memory's: a target nothing has written through memory goes over only once it is (a shadow
  // map's colour target, bound for a depth-only pass, would otherwise copy megabytes of zeros).
  if ((s->usage() & D3DUSAGE_RENDERTARGET) && image->format.transfer != GlTransfer::Compressed)
    for (UINT i = 0; i < image->state.size(); ++i) image->state[i].memory_newer = surface_at(s, i)->memory_written();
  gl_.glGenTextures(1, &image->name);
  gl_.glBindTexture(image->target, image->name);
  gl_.glTexParameteri(image->target, GL_TEXTURE_BASE_LEVEL, 0);
  // GL would otherwise expect a chain down to one texel and treat a texture with fewer levels as
  // incomplete under a mipmapping filter.
  gl_.glTexParameteri(image->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(image->levels - 1));
  gl_.glTexParameteriv(image->target, GL_TEXTURE_SWIZZLE_RGBA, image->format.swizzle);
  // Storage is made now, without data, so the image can be attached or partly updated. A
  // compressed level gets its storage together with its data in upload.
  if (image->format.transfer != GlTransfer::Compressed) {
    for (UINT f = 0; f < image->faces; ++f) {
      for (UINT l = 0; l < image->levels; ++l) {
        // GL numbers the cube faces one after another from positive X, in the same order as
        // Direct3D, so the face number is simply added.
        const GLenum target = image->faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D;
        gl_.glTexImage2D(target, static_cast<GLint>(l), static_cast<GLint>(image->format.internal_format),
                         static_cast<GLsizei>(d3d9_level_size(image->width, l)),
                         static_cast<GLsizei>(d3d9_level_size(image->height, l)), 0, image->format.format,
                         image->format.type, nullptr);
        image->state[f * image->levels + l].allocated = true;
      }
    }
  }
  // Just surfaces that belong to no texture get a second, multisampled copy. Drawing goes to that
  // copy, while reading, copying and presenting use the single-sampled one; ms_newer and
  // single_newer record which of them is ahead.
  if (!t && s->multisample() != D3DMULTISAMPLE_NONE && image->format.transfer != GlTransfer::Compressed &&
      max_samples_ > 1) {
    // Non-maskable multisampling leaves the count to the driver: four where it can.
    GLsizei samples = s->multisample() == D3DMULTISAMPLE_NONMASKABLE ? 4 : static_cast<GLsizei>(s->multisample());
    // The other multisample types have their sample count as their value. The request is lowered
    // to the driver's limit, so 8 samples become 4 where the limit is 4.
    if (samples > max_samples_) samples = max_samples_;
    gl_.glGenTextures(1, &image->ms_name);
    gl_.glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, image->ms_name);
    gl_.glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, image->format.internal_format,
                                static_cast<GLsizei>(image->width), static_cast<GLsizei>(image->height), GL_TRUE);
    image->single_newer = true;  // what memory holds goes over at the first draw
  }
  // The surface or texture owns the image from here on and releases it through GlImage's
  // destructor.
  holder->backend_data.reset(image);
  ++images_made_;
  return image;
}

GLenum GlDevice::face_target(const GlImage* image, UINT index) const {
  return image->faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + index / image->levels : GL_TEXTURE_2D;
}

// Copies one level from memory to GL and marks the two as equal. The caller has decided that
// memory is the newer side. It binds the image on the active texture unit, and for a managed
// texture it may let the memory copy go at the end.
void GlDevice::upload(GlImage* image, UINT index, NullSurface* s) {
  // Memory laid out as GL takes it goes as it is; only other layouts are packed first.
  const BYTE* data = s->bits();
  size_t bytes = gl_packed_bytes(s->format(), image->format, s->width(), s->height());
  if (!gl_level_in_place(s->format(), image->format, s->pitch(), s->width())) {
    gl_pack_level(s->format(), image->format, s->bits(), s->pitch(), s->width(), s->height(), &scratch_);
    data = scratch_.data();
    bytes = scratch_.size();
  }
  const GLenum target = face_target(image, index);
  const GLint level = static_cast<GLint>(index % image->levels);
  gl_.glBindTexture(image->target, image->name);
  GlLevelState& st = image->state[index];
  if (image->format.transfer == GlTransfer::Compressed) {
    // A compressed level is specified anew on each upload, as its size in bytes depends on its
    // blocks and no empty storage was made for it.
    gl_.glCompressedTexImage2D(target, level, image->format.internal_format, static_cast<GLsizei>(s->width()),
                               static_cast<GLsizei>(s->height()), 0, static_cast<GLsizei>(bytes), data);
  } else if (st.allocated) {
    // Replacing the contents of storage that exists spares the driver a new allocation.
    gl_.glTexSubImage2D(target, level, 0, 0, static_cast<GLsizei>(s->width()), static_cast<GLsizei>(s->height()),
                        image->format.format, image->format.type, data);
  } else {
    gl_.glTexImage2D(target, level, static_cast<GLint>(image->format.internal_format), static_cast<GLsizei>(s->width()),
                     static_cast<GLsizei>(s->height()), 0, image->format.format, image->format.type, data);
  }
  st.allocated = true;
  st.memory_newer = false;
  ++uploads_;
  // A managed texture's level that GL now holds keeps no copy in memory until it is locked (a
  // loaded texture seldom is): the copy stood beside GL's for as long as the texture lived. Only
  // the formats GL holds byte for byte as memory does are let go, so that a lock reads back
  // exactly what was written.
  const bool exact = (s->format() == D3DFMT_A8R8G8B8 || s->format() == D3DFMT_X8R8G8B8) &&
                     gl_level_in_place(s->format(), image->format, s->pitch(), s->width());
  // kept is set by sync_memory once a dropped level has been read back, so a texture the game
  // locks again and again does not lose and regain its memory each time. Dynamic textures and
  // targets are left out because their content is expected to change.
  if (!st.kept && exact && s->container() && s->pool() == D3DPOOL_MANAGED && !image->ms_name &&
      !(s->usage() & (D3DUSAGE_DYNAMIC | D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
    s->drop_memory();
}

// Brings a surface's GL copy up to date from wherever its newest content lies: the picture owed to
// the back buffer, memory, or the other of the two sample copies. draw_target asks for the copy
// that drawing uses. False means there is no GL copy and the caller must work in memory or give
// up.
bool GlDevice::gl_current(NullSurface* s, GlImage** image_out, UINT* index_out, bool draw_target) {
  settle_back(s, false);
  UINT index = 0;
  GlImage* image = image_of(s, &index, true);
  if (!image) return false;
  if (image->ms_name) {
    if (draw_target) {
      // Memory reaches the multisampled copy in two steps, first into the single-sampled texture
      // and from there by unresolve. The upload sets the flag that starts the second step.
      if (image->state[index].memory_newer) {
        upload(image, index, s);
        image->single_newer = true;
      }
      if (image->single_newer) unresolve(image);
    } else {
      // For reading, the samples are resolved first and a newer memory copy is then laid over the
      // result. Depth is resolved each time because gl_wrote does not track writes to it.
      if (image->ms_newer || image->format.transfer == GlTransfer::Depth) resolve(image);
      if (image->state[index].memory_newer) {
        upload(image, index, s);
        image->single_newer = true;
      }
    }
  } else if (image->state[index].memory_newer) {
    upload(image, index, s);
  }
  if (image_out) *image_out = image;
  if (index_out) *index_out = index;
  return true;
}

// Call this after GL has changed a surface, or a later lock would return old memory. single tells
// which copy was written: true for fills and blits, false for draws and clears, which go to the
// multisampled copy if there is one. Depth is not marked, as it has no copy in memory to go stale.
void GlDevice::gl_wrote(NullSurface* s, bool single) {
  UINT index = 0;
  GlImage* image = image_of(s, &index, false);
  if (!image || image->format.transfer == GlTransfer::Depth) return;
  image->state[index].gl_newer = true;
  image->state[index].memory_newer = false;
  if (image->ms_name) {
    if (single) {
      image->single_newer = true;
      image->ms_newer = false;
    } else {
      image->ms_newer = true;
      image->single_newer = false;
    }
  }
}

// Blits the multisampled copy into the single-sampled one. Source and destination cover the same
// rectangle, as GL requires of a resolve, and the filter is nearest, the one filter allowed for
// depth.
void GlDevice::resolve(GlImage* image) {
  const bool depth = image->format.transfer == GlTransfer::Depth;
  const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
  gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  read_attached_ = 0;  // and emptied again once the copy is made
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D_MULTISAMPLE, image->ms_name, 0);
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fill_fbo_);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, image->name, 0);
  // A scissor left over from the last draw would cut the blit.
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLint w = static_cast<GLint>(image->width), h = static_cast<GLint>(image->height);
  gl_.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h,
                        depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Both attachments are emptied again. forget_texture looks at the recorded attachments alone,
  // and nothing records these, so a deleted texture would otherwise stay alive in them.
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  image->ms_newer = false;
}

// Draws the single-sampled copy over the multisampled one with a full-size triangle. It runs from
// bind_targets by way of gl_current, before apply_state, so the state it changes is set again by
// the draw that follows.
void GlDevice::unresolve(GlImage* image) {
  image->single_newer = false;
  // Depth goes over only by drawing; a depth surface's multisampled copy is the one used.
  if (image->format.transfer == GlTransfer::Depth || !copy_program()) return;
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fill_fbo_);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, image->ms_name, 0);
  gl_.glViewport(0, 0, static_cast<GLsizei>(image->width), static_cast<GLsizei>(image->height));
  gl_.glDisable(GL_SCISSOR_TEST);
  // Whatever an earlier draw left on, such as blending, depth test, culling, clip planes or
  // wireframe, could drop or alter pixels of a plain copy, so it is switched off.
  gl_.glDisable(GL_BLEND);
  gl_.glDisable(GL_DEPTH_TEST);
  gl_.glDisable(GL_STENCIL_TEST);
  gl_.glDisable(GL_CULL_FACE);
  for (unsigned i = 0; i < 6; ++i) gl_.glDisable(GL_CLIP_DISTANCE0 + i);
  gl_.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.glUseProgram(copy_program_);
  gl_.glActiveTexture(GL_TEXTURE0);
  gl_.glBindTexture(GL_TEXTURE_2D, image->name);
  gl_.glBindVertexArray(vao_);
  // The shader makes its corners from the vertex number. Arrays left enabled by an earlier draw
  // might point into buffers that are gone or too short for three vertices.
  for (GLuint a = 0; a < kGlAttributeCount; ++a) gl_.glDisableVertexAttribArray(a);
  gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  last_program_ = nullptr;
}

// Brings a surface's memory copy up to date before the processor reads it. It returns without a GL
// read when memory is not behind, so callers need not check first.
void GlDevice::sync_memory(NullSurface* s) {
  // Settling the back buffer may copy in GL, which must go to this device's context.
  make_current();
  settle_back(s, false);
  UINT index = 0;
  GlImage* image = image_of(s, &index, false);
  if (s->memory_dropped()) {
    // The level let go of its memory after its upload: it is read back from GL, once.
    if (!image || !s->restore_memory()) return;
    // From now on upload leaves this level's memory alone.
    image->state[index].kept = true;
    attach_read(GL_COLOR_ATTACHMENT0, image, index);
    gl_.glReadBuffer(GL_COLOR_ATTACHMENT0);
    // No unpacking is needed, because upload drops just those levels that GL holds in the same
    // layout as memory.
    gl_.glReadPixels(0, 0, static_cast<GLsizei>(s->width()), static_cast<GLsizei>(s->height()), image->format.format,
                     image->format.type, s->bits());
    image->state[index].gl_newer = false;
    return;
  }
  if (!image || !image->state[index].gl_newer) return;
  // Pixels are read from the single-sampled texture, so the samples have to be gathered into it
  // first.
  if (image->ms_newer) resolve(image);
  attach_read(GL_COLOR_ATTACHMENT0, image, index);
  gl_.glReadBuffer(GL_COLOR_ATTACHMENT0);
  const GLsizei w = static_cast<GLsizei>(s->width()), h = static_cast<GLsizei>(s->height());
  // A level whose layout matches is read straight into the surface. Other layouts pass through
  // scratch_, and gl_unpack_level spreads the tight rows out to the surface's pitch.
  if (gl_level_in_place(s->format(), image->format, s->pitch(), s->width())) {
    gl_.glReadPixels(0, 0, w, h, image->format.format, image->format.type, s->bits());
  } else {
    scratch_.resize(gl_packed_bytes(s->format(), image->format, s->width(), s->height()));
    gl_.glReadPixels(0, 0, w, h, image->format.format, image->format.type, scratch_.data());
    gl_unpack_level(s->format(), image->format, scratch_.data(), s->width(), s->height(), s->bits(), s->pitch());
  }
  image->state[index].gl_newer = false;
}

// Called once memory has been changed. If no image exists yet there is nothing to mark here.
void GlDevice::memory_written(NullSurface* s) {
  NullDevice::memory_written(s);
  make_current();  // as in sync_memory
  // This has to come before the flags are set. Settling marks GL's copy as the newer one, so done
  // afterwards it would hide the write that was just made.
  settle_back(s, false);
  UINT index = 0;
  GlImage* image = image_of(s, &index, false);
  if (!image || image->format.transfer == GlTransfer::Depth) return;
  image->state[index].memory_newer = true;
  image->state[index].gl_newer = false;
}

// Puts one face and level of an image on the read framebuffer, or empties it when image is null.
// The name is recorded so that forget_texture can detach it before a delete. The single-sampled
// texture is the one attached, so a multisampled surface must have been resolved beforehand.
void GlDevice::attach_read(GLenum attachment, const GlImage* image, UINT index) {
  gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
  // The read framebuffer holds one thing at a time.
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
  gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, image ? face_target(image, index) : GL_TEXTURE_2D,
                             image ? image->name : 0, image ? static_cast<GLint>(index % image->levels) : 0);
  read_attached_ = image ? image->name : 0;
}

// Attaches the current render target and depth surface and leaves draw_fbo_ bound. colour_written
// tells whether the coming work can change colour at all. False means there is nothing to draw
// into, and draw and apply_clear then stop.
bool GlDevice::bind_targets(bool colour_written) {
  NullSurface* rt = render_targets_[0];
  if (!rt) return false;
  GlImage* depth = nullptr;
  UINT di = 0;
  // GL draws only where every attachment reaches; a depth surface smaller than the target (the
  // window's own, under an off-screen target larger than the window) would cut the drawing to
  // its size, so it stays off and the whole target is drawn on, untested by depth and stencil.
  if (depth_stencil_ && depth_stencil_->width() >= rt->width() && depth_stencil_->height() >= rt->height())
    gl_current(depth_stencil_, &depth, &di, true);
  GlImage* colour = nullptr;
  UINT ci = 0;
  // A target that GL has no copy of and that this work leaves alone (a clear of depth alone, a
  // pass with colour writes off, as a shadow map of depth is drawn) gets none: a software
  // renderer fills new storage with zeros, megabytes for a target that is never looked at.
  const bool colourless = !colour_written && depth && gl_backed(rt) && !image_of(rt, &ci, false);
  if (!colourless && !gl_current(rt, &colour, &ci, true)) return false;
  // The bind comes after the gl_current calls because bringing a surface up to date can leave
  // fill_fbo_ bound for drawing.
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_fbo_);
  const GLenum target = colour && colour->ms_name ? GL_TEXTURE_2D_MULTISAMPLE
                        : colour                  ? face_target(colour, ci)
                                                  : GL_TEXTURE_2D;
  const GLuint colour_name = !colour ? 0 : colour->ms_name ? colour->ms_name : colour->name;
  const GLint level = colour ? static_cast<GLint>(ci % colour->levels) : 0;
  // Attaching costs the driver a fresh check of the framebuffer, so it is skipped while name,
  // target and level are unchanged. Name alone is not enough, since the faces and levels of one
  // texture share it.
  if (attached_color_ != colour_name || attached_color_target_ != target || attached_color_level_ != level) {
    gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, colour_name, level);
    // With no colour attached the framebuffer draws into none, which keeps it complete.
    gl_.glDrawBuffer(colour_name ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    attached_color_ = colour_name;
    attached_color_target_ = target;
    attached_color_level_ = level;
  }
  const GLuint depth_name = depth ? (depth->ms_name ? depth->ms_name : depth->name) : 0;
  // No target is compared for depth, because the single-sampled and the multisampled copy have
  // different names.
  if (attached_depth_ != depth_name) {
    gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                               depth && depth->ms_name ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D, depth_name, 0);
    attached_depth_ = depth_name;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Clear, ColorFill, StretchRect, Present

void GlDevice::apply_clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil,
                           const RECT& area) {
  make_current();
  NullSurface* rt = render_targets_[0];
  // No rectangles and an area reaching past all four edges mean that no old pixel survives. This
  // runs before bind_targets, which would otherwise copy the old content over first.
  if (rt && (flags & D3DCLEAR_TARGET) && count == 0 && area.left <= 0 && area.top <= 0 &&
      area.right >= static_cast<LONG>(rt->width()) && area.bottom >= static_cast<LONG>(rt->height()))
    overwritten_whole(rt);  // cleared whole: what it held before is not needed
  if (!bind_targets((flags & D3DCLEAR_TARGET) != 0)) return;
  GLbitfield bits = 0;
  if (flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    // The colour as the target's format keeps it.
    BYTE pixel[16] = {};
    D3DCOLOR stored = color;
    if (d3d9_encode_color(rt->format(), color, pixel)) d3d9_decode_color(rt->format(), pixel, &stored);
    float c[4];
    color_floats(stored, c);
    // Storage in GL may carry an alpha channel the Direct3D format lacks; it is filled with one,
    // as has_alpha explains.
    if (!has_alpha(rt->format())) c[3] = 1.0f;
    gl_.glClearColor(c[0], c[1], c[2], c[3]);
    // glClear obeys the write masks, and those still hold whatever the last draw set, so the mask
    // of each buffer to be cleared is opened first. apply_state sets them again for the next draw.
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  }
  if (depth_stencil_ && (flags & D3DCLEAR_ZBUFFER)) {
    bits |= GL_DEPTH_BUFFER_BIT;
    gl_.glClearDepth(z);
    gl_.glDepthMask(GL_TRUE);
  }
  if (depth_stencil_ && (flags & D3DCLEAR_STENCIL)) {
    bits |= GL_STENCIL_BUFFER_BIT;
    gl_.glClearStencil(static_cast<GLint>(stencil & 0xFF));
    gl_.glStencilMask(0xFF);
  }
  // The scissor is what limits a clear in GL; the viewport has no effect on it.
  gl_.glEnable(GL_SCISSOR_TEST);
  const DWORD pieces = count ? count : 1;
  for (DWORD i = 0; i < pieces; ++i) {
    // Each rectangle is cut to the area. With an area of 0 to 640, a rectangle from 600 to 700
    // clears 600 to 640. An empty result is skipped, because a negative size would be a GL error.
    RECT r = area;
    if (count) {
      if (rects[i].x1 > r.left) r.left = rects[i].x1;
      if (rects[i].y1 > r.top) r.top = rects[i].y1;
      if (rects[i].x2 < r.right) r.right = rects[i].x2;
      if (rects[i].y2 < r.bottom) r.bottom = rects[i].y2;
    }
    if (r.left >= r.right || r.top >= r.bottom) continue;
    gl_.glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    gl_.glClear(bits);
  }
  if (flags & D3DCLEAR_TARGET) gl_wrote(rt);
}

// Fills by clearing through a scissor, which needs no program. Surfaces without a usable GL copy,
// and compressed ones, which cannot be attached to a framebuffer, are filled in memory by the null
// device.
void GlDevice::apply_color_fill(NullSurface* s, const RECT& r, D3DCOLOR color) {
  make_current();
  GlImage* image = nullptr;
  UINT index = 0;
  if (!gl_current(s, &image, &index) || image->format.transfer == GlTransfer::Compressed) {
    // Memory is brought up to date first because the fill may cover just part of the surface.
    // memory_written afterwards tells GL's side that it is behind.
    sync_memory(s);
    NullDevice::apply_color_fill(s, r, color);
    memory_written(s);
    return;
  }
  BYTE pixel[16] = {};
  D3DCOLOR stored = color;
  if (d3d9_encode_color(s->format(), color, pixel)) d3d9_decode_color(s->format(), pixel, &stored);
  float c[4];
  color_floats(stored, c);
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fill_fbo_);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(image, index), image->name,
                             static_cast<GLint>(index % image->levels));
  gl_.glEnable(GL_SCISSOR_TEST);
  gl_.glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_.glClearColor(c[0], c[1], c[2], c[3]);
  gl_.glClear(GL_COLOR_BUFFER_BIT);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  // The fill went into the single-sampled texture, so a multisampled copy has to follow at the
  // next draw.
  gl_wrote(s, true);
}

bool GlDevice::apply_stretch(NullSurface* src, const RECT& s, NullSurface* dst, const RECT& d,
                             D3DTEXTUREFILTERTYPE filter) {
  make_current();
  // A destination that is written whole needs none of its old content. A surface copied onto
  // itself is excluded, since its old content is the source.
  if (d.left <= 0 && d.top <= 0 && d.right >= static_cast<LONG>(dst->width()) &&
      d.bottom >= static_cast<LONG>(dst->height()) && dst != src)
    overwritten_whole(dst);
  GlImage *from = nullptr, *to = nullptr;
  UINT fi = 0, ti = 0;
  const bool gpu = gl_backed(src) && gl_backed(dst) && gl_current(src, &from, &fi) && gl_current(dst, &to, &ti) &&
                   from->format.transfer != GlTransfer::Compressed && to->format.transfer != GlTransfer::Compressed;
  if (!gpu) {
    // The destination is synced as well as the source, as the pixels outside the rectangle stay
    // and have to be the current ones when the whole level later goes back to GL.
    sync_memory(src);
    sync_memory(dst);
    if (!NullDevice::apply_stretch(src, s, dst, d, filter)) return false;
    memory_written(dst);
    return true;
  }
  const bool depth = from->format.transfer == GlTransfer::Depth;
  const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
  // gl_current has left the newest content in both single-sampled textures, and the blit goes from
  // one to the other through the read and fill framebuffers.
  attach_read(attachment, from, fi);
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fill_fbo_);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, face_target(to, ti), to->name,
                             static_cast<GLint>(ti % to->levels));
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // GL allows linear filtering for colour alone; depth and stencil are copied with nearest
  // whatever filter was asked for.
  gl_.glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                        depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                        (filter == D3DTEXF_LINEAR && !depth) ? GL_LINEAR : GL_NEAREST);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
  gl_wrote(dst, true);
  return true;
}

void GlDevice::upload_gamma() {
  // Each entry as the 8-bit window shows it, so the program reads bytes and not 16-bit values.
  BYTE rows[256 * 4];
  // The rounding is the same as in gamma_ramp_is_identity, so a ramp judged to change nothing
  // would also give a table that changes nothing.
  for (int i = 0; i < 256; ++i) {
    rows[i * 4] = static_cast<BYTE>((uint32_t{gamma_.red[i]} * 255u + 32767u) / 65535u);
    rows[i * 4 + 1] = static_cast<BYTE>((uint32_t{gamma_.green[i]} * 255u + 32767u) / 65535u);
    rows[i * 4 + 2] = static_cast<BYTE>((uint32_t{gamma_.blue[i]} * 255u + 32767u) / 65535u);
    rows[i * 4 + 3] = 255;
  }
  gl_.glBindTexture(GL_TEXTURE_2D, gamma_texture_);
  gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows);
  gamma_identity_ = gamma_ramp_is_identity(gamma_);
  gamma_dirty_ = false;
}

void GlDevice::SetGammaRamp(UINT swap_chain, DWORD flags, const D3DGAMMARAMP* ramp) {
  NullDevice::SetGammaRamp(swap_chain, flags, ramp);
  // The table is not uploaded here. apply_present does it with the context current, and several
  // changes between two presents cost one upload.
  gamma_dirty_ = true;
}

// Holds presents to the display's rate when the driver does not wait for it. It first watches for
// a second or more whether presents come too fast, and from then on sleeps before each one. An
// interval of zero, or pacing turned off, starts the watch over.
void GlDevice::pace_present(int interval) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point now = Clock::now();
  if (interval <= 0 || !pacing_) {
    pace_window_presents_ = 0;
    return;
  }
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  if (rate <= 0) rate = 60;  // a display that does not say
  // An interval of 2 at 60 Hz makes a period of 33.3 ms.
  const Clock::duration period = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(interval)) / rate;
  if (!self_paced_) {
    // A driver that waits for the refresh never lets presents come much faster than it.
    if (pace_window_presents_ == 0) pace_window_start_ = now;
    ++pace_window_presents_;
    const Clock::duration spent = now - pace_window_start_;
    if (spent < std::chrono::seconds(1)) return;
    // Too fast means more than about a quarter above the expected number, with two to spare. Over
    // one second at 60 Hz, 77 presents give 308 against 5 * 60 + 8 = 308 and pass as normal; 78
    // give 312 and turn the device's own pacing on.
    self_paced_ = 4 * static_cast<int64_t>(pace_window_presents_) > 5 * static_cast<int64_t>(spent / period) + 8;
    // Whatever the verdict, the next watch starts from zero, so a driver that stops waiting later
    // is still noticed.
    pace_window_presents_ = 0;
    if (!self_paced_) return;
    next_present_ = now;
  }
  if (now < next_present_) {
    std::this_thread::sleep_until(next_present_);
  } else {
    next_present_ = now;  // late: no burst to catch up
  }
  // The next time is counted from the planned moment and not from when the sleep ended, so small
  // oversleeping does not add up to a lower rate.
  next_present_ += period;
}

// After a copying present the front buffer has taken the back buffer's GL image, and owed_back_
// names the back buffer whose picture went with it. This pays the debt before that surface is
// used: by copying the picture back, or, when the surface is about to be overwritten, by just
// cancelling it.
void GlDevice::settle_back(NullSurface* s, bool overwritten) {
  if (!owed_back_ || s != owed_back_) return;
  // Cleared before anything else so that the debt is paid once, and so that the calls below, which
  // can come back here through gl_current, find nothing to do.
  owed_back_ = nullptr;
  UINT bi = 0;
  // The back buffer may have no image left after the swap, in which case a new one is made here.
  GlImage* back = image_of(s, &bi, true);
  if (!back) return;
  GlLevelState& st = back->state[bi];
  st.memory_newer = false;
  st.gl_newer = true;  // GL holds the content from here; memory reads it back when asked
  if (overwritten) return;
  GlImage* shown = nullptr;
  UINT fi = 0;
  if (!gl_current(front_.get(), &shown, &fi)) return;
  attach_read(GL_COLOR_ATTACHMENT0, shown, fi);
  gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fill_fbo_);
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back->name, 0);
  gl_.glDisable(GL_SCISSOR_TEST);
  gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLint w = static_cast<GLint>(s->width()), h = static_cast<GLint>(s->height());
  gl_.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Emptied for the same reason as in resolve: no record is kept of what fill_fbo_ holds.
  gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  ++front_copies_;
}

// Call this just when every pixel of the surface is about to be replaced, and before gl_current or
// bind_targets sees it.
void GlDevice::overwritten_whole(NullSurface* s) {
  // Neither the shown picture owed to the back buffer nor what memory holds of a surface GL has
  // not seen yet is needed: a new shadow map or bloom target would otherwise be copied over as
  // megabytes of zeros just to be cleared.
  settle_back(s, true);
  UINT index = 0;
  if (GlImage* image = gl_backed(s) ? image_of(s, &index, true) : nullptr) image->state[index].memory_newer = false;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
  owed_back_ = nullptr;  // the swap chain is made anew: what it held is gone in any case
  gamma_dirty_ = true;
  return NullDevice::Reset(parameters);
}

void GlDevice::apply_present() {
  // Without a back buffer or a front buffer there is nothing to show.
  if (back_.empty() || !front_) return;
  make_current();
  // A full-screen swap chain puts the screen in its mode; a windowed one takes it out.
  const UINT mode_width = present_.Windowed ? 0 : back_[0]->width();
  const UINT mode_height = present_.Windowed ? 0 : back_[0]->height();
  HWND hwnd = present_.hDeviceWindow ? present_.hDeviceWindow : creation_.hFocusWindow;
  // The mode is set when the size differs from the last one applied, not at each present. Zero by
  // zero stands for windowed, so leaving full screen counts as a change as well.
  if (mode_width != mode_width_ || mode_height != mode_height_) {
    win32::SetFullScreenMode(hwnd, static_cast<int>(mode_width), static_cast<int>(mode_height));
    mode_width_ = mode_width;
    mode_height_ = mode_height;
  }
  int interval = 1;  // the default interval: once per refresh
  switch (present_.PresentationInterval) {
    case D3DPRESENT_INTERVAL_IMMEDIATE: interval = 0; break;
    case D3DPRESENT_INTERVAL_TWO: interval = 2; break;
    case D3DPRESENT_INTERVAL_THREE: interval = 3; break;
    case D3DPRESENT_INTERVAL_FOUR: interval = 4; break;
    default: break;
  }
  if (interval != swap_interval_) {
    SDL_GL_SetSwapInterval(interval);  // a driver without the choice keeps its own
    swap_interval_ = interval;
  }
  GlImage* image = nullptr;
  UINT index = 0;
  // Bringing the back buffer up to date resolves its samples and pays a picture still owed to it,
  // so the single-sampled texture read below is complete.
  const bool current = gl_current(back_[0].get(), &image, &index);
  // This must run before the test of gamma_identity_ below, as it is the place where that flag is
  // worked out.
  if (gamma_dirty_) upload_gamma();
  // A hidden window shows nothing, so nothing is copied to it: the engine clears and presents
  // once as its device is made, before the window is shown, and a software driver would make a
  // program for that copy alone.
  const bool shown = (SDL_GetWindowFlags(window_) & SDL_WINDOW_HIDDEN) == 0;
  if (current && !shown) pace_present(interval);  // kept to the refresh all the same
  // The order in the condition matters: with an identity ramp the gamma program is not even asked
  // for, and so not compiled.
  if (current && shown && (gamma_identity_ || present_program())) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glDisable(GL_BLEND);
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glDisable(GL_STENCIL_TEST);
    gl_.glDisable(GL_CULL_FACE);
    gl_.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Full screen, the picture keeps its shape on the desktop and the bars beside it are black.
    GLint vx = 0, vy = 0;
    GLsizei vw = w, vh = h;
    SDL_Rect picture;
    int sw = 0, sh = 0;
    SDL_GetWindowSize(window_, &sw, &sh);
    // The picture comes in window units, the viewport needs pixels, and the two differ on a
    // high-density display. With a window 720 high, a drawable of 1440, and a picture at y 90 of
    // height 540, vh is 1080 and vy is 1440 - 180 - 1080 = 180. The products are taken in 64 bits
    // so they cannot overflow.
    if (mode_width_ && sw > 0 && sh > 0 && win32::GetFullScreenPicture(hwnd, &picture)) {
      vx = static_cast<GLint>(int64_t{picture.x} * w / sw);
      vw = static_cast<GLsizei>(int64_t{picture.w} * w / sw);
      vh = static_cast<GLsizei>(int64_t{picture.h} * h / sh);
      vy = static_cast<GLint>(h - int64_t{picture.y} * h / sh - vh);  // GL counts rows from the bottom
      // The bars are cleared just when the picture leaves some of the window uncovered.
      if (vw != w || vh != h) {
        gl_.glViewport(0, 0, w, h);
        gl_.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl_.glClear(GL_COLOR_BUFFER_BIT);
      }
    }
    // When picture and back buffer have the same size, texels map one to one and nearest keeps
    // them exact; scaling uses linear.
    const bool same = static_cast<UINT>(vw) == back_[0]->width() && static_cast<UINT>(vh) == back_[0]->height();
    if (gamma_identity_) {
      // A ramp that changes no 8-bit value needs no program: a blit, rows turned upright.
      attach_read(GL_COLOR_ATTACHMENT0, image, index);
      gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // The destination's top and bottom are given in reverse, which turns the picture over: row 0
      // in memory is the top, while GL's row 0 in a window is the bottom.
      gl_.glBlitFramebuffer(0, 0, static_cast<GLint>(back_[0]->width()), static_cast<GLint>(back_[0]->height()), vx,
                            vy + vh, vx + vw, vy, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    } else {
      present_with_gamma(image, vx, vy, vw, vh, same);
    }
    pace_present(interval);
    SDL_GL_SwapWindow(window_);
  }
  if (present_.SwapEffect == D3DSWAPEFFECT_COPY) {
    // The front buffer keeps what was shown, for screenshots, by taking the back buffer's GL
    // copy: the back buffer gets its content back only if it is used before it is written
    // whole (settle_back), which a frame that starts with a clear never does. A hidden window
    // showed nothing, so its front keeps what it had and the back keeps its picture: taking it
    // would leave the back to be made anew, a whole target's memory written before the first
    // picture is shown.
    if (current && shown) {
      // The state travels with the image in the swap, so these flags describe the front buffer
      // from the next line on, and sync_memory will read the picture from GL when the front is
      // locked.
      GlLevelState& st = image->state[index];
      st.memory_newer = false;
      st.gl_newer = true;  // the front's memory copy is older than what was shown
      front_->backend_data.swap(back_[0]->backend_data);
      owed_back_ = back_[0].get();
    }
  } else {
    // Flip: the GL copies go round with the memory copies.
    NullDevice::apply_present();
    front_->backend_data.swap(back_[0]->backend_data);
    // With two back buffers, the front takes the first one's image, the first takes the second's,
    // and the second ends up with what the front had. The images are moved by swapping owners, so
    // no pixels are copied.
    for (size_t i = 0; i + 1 < back_.size(); ++i) back_[i]->backend_data.swap(back_[i + 1]->backend_data);
  }
}

// The caller has already made present_program_ and bound the window's framebuffer with the tests
// switched off.
void GlDevice::present_with_gamma(const GlImage* image, GLint vx, GLint vy, GLsizei vw, GLsizei vh, bool same) {
  gl_.glViewport(vx, vy, vw, vh);
  gl_.glUseProgram(present_program_);
  gl_.glActiveTexture(GL_TEXTURE0);
  gl_.glBindTexture(GL_TEXTURE_2D, image->name);
  // A sampler object left on the unit by a draw would override the texture's own filters set in
  // the next two lines. draw binds its samplers again for the units it uses.
  gl_.glBindSampler(0, 0);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, same ? GL_NEAREST : GL_LINEAR);
  gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, same ? GL_NEAREST : GL_LINEAR);
  gl_.glActiveTexture(GL_TEXTURE1);
  gl_.glBindTexture(GL_TEXTURE_2D, gamma_texture_);
  gl_.glBindSampler(1, 0);
  gl_.glBindVertexArray(vao_);
  for (GLuint a = 0; a < kGlAttributeCount; ++a) gl_.glDisableVertexAttribArray(a);
  gl_.glDrawArrays(GL_TRIANGLES, 0, 3);
  // Unit 0 is made active again so that later texture binds do not land on the gamma table's unit.
  gl_.glActiveTexture(GL_TEXTURE0);
}

// ---------------------------------------------------------------------------
// Cursor

HRESULT GlDevice::SetCursorProperties(UINT hot_spot_x, UINT hot_spot_y, IDirect3DSurface9* bitmap) {
  // The null device checks the bitmap and keeps its pixels in cursor_image_; the system cursor is
  // made from that copy.
  const HRESULT hr = NullDevice::SetCursorProperties(hot_spot_x, hot_spot_y, bitmap);
  if (FAILED(hr)) return hr;
  const int w = static_cast<int>(cursor_width_);
  // The height follows from the number of pixels: 1024 pixels at a width of 32 make 32 rows. A
  // width of zero would divide by zero and gives no rows instead.
  const int h = w ? static_cast<int>(cursor_image_.size() / cursor_width_) : 0;
  SDL_Surface* image =
      SDL_CreateRGBSurfaceWithFormatFrom(cursor_image_.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  if (image) {
    SDL_Cursor* cursor = SDL_CreateColorCursor(image, static_cast<int>(hot_spot_x), static_cast<int>(hot_spot_y));
    SDL_FreeSurface(image);
    if (cursor) {
      // The new cursor is put in use before the old one is freed. If SDL cannot make one, the old
      // cursor stays and the call still succeeds.
      SDL_SetCursor(cursor);
      if (cursor_) SDL_FreeCursor(cursor_);
      cursor_ = cursor;
    }
  }
  return D3D_OK;
}

BOOL GlDevice::ShowCursor(BOOL show) {
  const BOOL previous = NullDevice::ShowCursor(show);
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  return previous;
}

// ---------------------------------------------------------------------------
// Drawing

GLuint GlDevice::buffer_of(NullBufferCore* b) {
  GlBuffer* data = static_cast<GlBuffer*>(b->backend_data.get());
  UINT first = 0, end = 0;
  bool fresh = false;
  const GLenum usage = (b->usage() & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
  if (!data) {
    data = new (std::nothrow) GlBuffer;
    if (!data) return 0;
    data->owner = this;
    gl_.glGenBuffers(1, &data->name);
    // The copy-write binding point is used because it touches neither the vertex binding of the
    // draw being set up nor the index binding stored in the vertex array object.
    gl_.glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
    gl_.glBufferData(GL_COPY_WRITE_BUFFER, b->length(), b->data(), usage);
    // The whole buffer has just gone over, so the range noted as written is taken and discarded;
    // otherwise the next draw would send it a second time.
    b->take_written(&first, &end, &fresh);
    b->backend_data.reset(data);
    return data->name;
  }
  if (b->take_written(&first, &end, &fresh)) {
    gl_.glBindBuffer(GL_COPY_WRITE_BUFFER, data->name);
    // A discarding lock gives GL fresh storage too, so draws in flight keep theirs.
    if (fresh) gl_.glBufferData(GL_COPY_WRITE_BUFFER, b->length(), nullptr, usage);
    if (end > first) gl_.glBufferSubData(GL_COPY_WRITE_BUFFER, first, end - first, b->data() + first);
  }
  return data->name;
}

// Works out where each attribute of the coming draw lies in its vertex, from the declaration if
// one is set and from the FVF code otherwise. False means there is no position to draw from. Slots
// nothing feeds stay disabled and get constants in draw.
bool GlDevice::layout(Layout* out) const {
  *out = Layout();
  if (declaration_) {
    // GL promises sixteen attributes and the slots take them all: a second normal (the second
    // bone's normal of a skinned vertex) rides the tangent's slot, which only a declaration
    // without a tangent can give it.
    bool tangent = false;
    // The search for a tangent is a pass of its own because a tangent may come after the second
    // normal in the declaration.
    for (const D3DVERTEXELEMENT9& e : declaration_->elements()) tangent = tangent || e.Usage == D3DDECLUSAGE_TANGENT;
    for (const D3DVERTEXELEMENT9& e : declaration_->elements()) {
      int slot = -1;
      switch (e.Usage) {
        case D3DDECLUSAGE_POSITION:
        case D3DDECLUSAGE_POSITIONT:
          if (e.UsageIndex == 0) slot = kGlPosition;
          if (e.Usage == D3DDECLUSAGE_POSITIONT) out->pretransformed = true;
          break;
        case D3DDECLUSAGE_BLENDWEIGHT: slot = kGlBlendWeight; break;
        case D3DDECLUSAGE_BLENDINDICES: slot = kGlBlendIndices; break;
        case D3DDECLUSAGE_TANGENT: slot = kGlTangent; break;
        case D3DDECLUSAGE_NORMAL:
          if (e.UsageIndex == 0) slot = kGlNormal;
          if (e.UsageIndex == 1 && !tangent) slot = kGlTangent;
          break;
        case D3DDECLUSAGE_PSIZE: slot = kGlPointSize; break;
        case D3DDECLUSAGE_COLOR:
          if (e.UsageIndex < 2) slot = e.UsageIndex == 0 ? kGlDiffuse : kGlSpecular;
          break;
        case D3DDECLUSAGE_TEXCOORD: slot = e.UsageIndex < 8 ? kGlTexCoord0 + e.UsageIndex : -1; break;
        default: break;
      }
      // Elements with no slot here, such as a third colour or a second position, are skipped and
      // do not spoil the rest of the declaration.
      if (slot < 0) continue;
      Attribute& a = out->attributes[slot];
      if (!decl_type(e.Type, &a.size, &a.type, &a.normalized)) continue;
      a.enabled = true;
      // GL_BGRA is an enumeration value and not a count, so it is recorded as four components.
      if (slot >= int{kGlTexCoord0} && slot < int{kGlTexCoord0} + 8)
        out->tex_sizes[slot - kGlTexCoord0] = static_cast<uint8_t>(a.size == GL_BGRA ? 4 : a.size);
      a.stream = e.Stream;
      a.offset = e.Offset;
    }
    return out->attributes[kGlPosition].enabled;
  }
  const DWORD fvf = state_.fvf;
  UINT offset = 0;
  // An FVF vertex is packed in a fixed order, so the running offset is right as long as the calls
  // below keep that order. Position, normal and one pair of texture coordinates give offsets 0, 12
  // and 24 and a size of 32.
  auto add = [&](unsigned slot, GLint size, GLenum type, GLboolean normalized, UINT bytes) {
    Attribute& a = out->attributes[slot];
    a.enabled = true;
    a.offset = offset;
    a.size = size;
    a.type = type;
    a.normalized = normalized;
    offset += bytes;
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) {
    add(kGlPosition, 4, GL_FLOAT, GL_FALSE, 16);
    out->pretransformed = true;
  } else if (position == D3DFVF_XYZW) {
    add(kGlPosition, 4, GL_FLOAT, GL_FALSE, 16);
  } else if (position == D3DFVF_XYZ) {
    add(kGlPosition, 3, GL_FLOAT, GL_FALSE, 12);
  } else if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
    add(kGlPosition, 3, GL_FLOAT, GL_FALSE, 12);
    // The codes go up in twos: XYZRHW is 4, XYZB1 is 6 and XYZB5 is 14, which makes (6 - 4) / 2 =
    // 1 and (14 - 4) / 2 = 5 weights.
    const UINT betas = (position - D3DFVF_XYZRHW) / 2;  // XYZB1 carries one
    // An attribute holds at most four floats, but the offset still moves past all five weights, 20
    // bytes, so that what follows is read from the right place.
    add(kGlBlendWeight, static_cast<GLint>(betas < 4 ? betas : 4), GL_FLOAT, GL_FALSE, betas * 4);
  } else {
    return false;
  }
  if (fvf & D3DFVF_NORMAL) add(kGlNormal, 3, GL_FLOAT, GL_FALSE, 12);
  if (fvf & D3DFVF_PSIZE) add(kGlPointSize, 1, GL_FLOAT, GL_FALSE, 4);
  if (fvf & D3DFVF_DIFFUSE) add(kGlDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  if (fvf & D3DFVF_SPECULAR) add(kGlSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (UINT i = 0; i < sets && i < 8; ++i) {
    // Two bits per coordinate set, from bit 16 up, give its size in this order: 0 means two
    // floats, 1 three, 2 four and 3 one. The common case of two floats is thus the one with no
    // bits set.
    static const GLint kSizes[4] = {2, 3, 4, 1};
    const GLint size = kSizes[(fvf >> (16 + i * 2)) & 3];
    add(kGlTexCoord0 + i, size, GL_FLOAT, GL_FALSE, static_cast<UINT>(size) * 4);
    out->tex_sizes[i] = static_cast<uint8_t>(size);
  }
  return true;
}

// Returns the linked program for a draw's key, making it at first use, or null if it cannot be
// made. vs and ps are null where the fixed-function stage is to be generated from the key.
const GlDevice::Program* GlDevice::program_for(const DrawKey& key, GlShader* vs, GlShader* ps) {
  // Successive draws often need the same program, and comparing the keys' bytes spares the map
  // lookup. It works because draw zeroes the key first, padding included.
  if (last_program_ && std::memcmp(&key, &last_key_, sizeof(key)) == 0) return last_program_;
  auto it = programs_.find(key);
  if (it == programs_.end()) {
    Program p;
    // GL reports -1 for a uniform the program does not have, and upload_uniforms skips those.
    // Starting from the same value keeps an unlinked program consistent.
    for (GLint& a : p.at) a = -1;
    std::memset(p.units, kNoUnit, sizeof(p.units));
    const bool shaders_ok = (!vs || vs->shader) && (!ps || ps->shader);
    if (shaders_ok) {
      const GLuint v = vs ? vs->shader : compile_stage(GL_VERTEX_SHADER, gl_vertex_source(key.ff));
      // A pixel shader is compiled here again for each key, since fog, alpha test and unbound
      // samplers change its text. ps->shader serves just as the check that the plain text
      // compiles.
      const GLuint f =
          !v   ? 0
          : ps ? compile_stage(GL_FRAGMENT_SHADER,
                               pixel_shader_variant(
                                   gl_fold_unbound_samplers(ps->stage, ps->stage.glsl, key.unbound_samplers), key.ff))
               : compile_stage(GL_FRAGMENT_SHADER, gl_fragment_source(key.ff));
      if (v && f) p.id = link(v, f, true);
      // A game's vertex shader object belongs to its GlShader and is left alone. The generated
      // vertex stage and the fragment stage were made for this link and are not needed after it.
      if (v && !vs) gl_.glDeleteShader(v);
      if (f) gl_.glDeleteShader(f);
    }
    if (p.id) {
      // These names are matched by position to the constants that index Program::at, such as
      // kViewport, so the list and that enumeration have to be changed together.
      static const char* const kNames[kUniformCount] = {
          "u_wv",         "u_wv_normal", "u_proj",        "u_viewport",
          "u_clip",       "u_ambient",   "u_material",    "u_light",
          "u_fog",        "u_point",     "u_point_scale", "u_texture",
          "u_tfactor",    "u_constant",  "u_bump",        "u_bump_luminance",
          "u_fog_color",  "u_alpharef",  "qm_c",          "qm_i",
          "qm_b",         "qm_pc",       "qm_pi",         "qm_pb",
          "qm_alphafunc", "qm_alpharef", "qm_clip",       "qm_fog"};
      for (unsigned u = 0; u < kUniformCount; ++u) p.at[u] = gl_.glGetUniformLocation(p.id, kNames[u]);
      gl_.glUseProgram(p.id);
      if (ps) {
        // Each sampler uniform is tied to its unit once, as the program keeps the value. The kind
        // goes into units, from which draw learns which units to fill and whether with a 2D, cube
        // or volume texture.
        for (const GlShaderSampler& smp : ps->stage.samplers) {
          p.units[smp.unit] = smp.kind;
          gl_.glUniform1i(gl_.glGetUniformLocation(p.id, smp.name.c_str()), static_cast<GLint>(smp.unit));
        }
        p.ps_floats = ps->stage.float_registers;
      } else {
        for (unsigned i = 0; i < key.ff.stage_count; ++i) {
          p.units[i] = key.ff.stages[i].cube;
          const std::string name = "s" + std::to_string(i);
          gl_.glUniform1i(gl_.glGetUniformLocation(p.id, name.c_str()), static_cast<GLint>(i));
        }
      }
      if (vs) {
        for (const GlShaderSampler& smp : vs->stage.samplers) {
          p.units[smp.unit] = smp.kind;
          gl_.glUniform1i(gl_.glGetUniformLocation(p.id, smp.name.c_str()), static_cast<GLint>(smp.unit));
        }
        p.vs_floats = vs->stage.float_registers;
      }
    }
    if (!p.id) ++program_failures_;
    // A program that failed is kept as failed, so it is not compiled again every draw.
    it = programs_.emplace(key, p).first;
  }
  // For a failed program the remembered pointer is null, so the next draw with the same key goes
  // to the map, finds the failure there and is refused without a compile.
  last_key_ = key;
  last_program_ = it->second.id ? &it->second : nullptr;
  return last_program_;
}

// Brings a unit's GL sampler object in line with the Direct3D sampler state. The values last
// applied are kept, and the GL calls are skipped when none has changed. Binding the object to its
// unit is left to draw.
void GlDevice::apply_sampler(UINT unit) {
  const DWORD* s = state_.sampler[unit];
  DWORD* applied = sampler_applied_[unit];
  if (sampler_known_[unit] && std::memcmp(s, applied, sizeof(DWORD) * D3DSAMP_COUNT) == 0) return;
  const GLuint id = samplers_[unit];
  gl_.glSamplerParameteri(id, GL_TEXTURE_WRAP_S, static_cast<GLint>(address_mode(s[D3DSAMP_ADDRESSU])));
  gl_.glSamplerParameteri(id, GL_TEXTURE_WRAP_T, static_cast<GLint>(address_mode(s[D3DSAMP_ADDRESSV])));
  gl_.glSamplerParameteri(id, GL_TEXTURE_WRAP_R, static_cast<GLint>(address_mode(s[D3DSAMP_ADDRESSW])));
  float border[4];
  color_floats(s[D3DSAMP_BORDERCOLOR], border);
  gl_.glSamplerParameterfv(id, GL_TEXTURE_BORDER_COLOR, border);
  // Filters from linear upward, anisotropic among them, count as linear.
  const bool mag_linear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
  const bool min_linear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
  // GL folds the minification and mip filters into one value. Linear with a mip filter of point
  // becomes GL_LINEAR_MIPMAP_NEAREST. With no mip filter the plain value stays and only the base
  // level is sampled.
  GLenum min = min_linear ? GL_LINEAR : GL_NEAREST;
  if (s[D3DSAMP_MIPFILTER] == D3DTEXF_POINT)
    min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  else if (s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR)
    min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  gl_.glSamplerParameteri(id, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
  gl_.glSamplerParameteri(id, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  gl_.glSamplerParameterf(id, GL_TEXTURE_LOD_BIAS, bits_float(s[D3DSAMP_MIPMAPLODBIAS]));
  // D3DSAMP_MAXMIPLEVEL names the most detailed level allowed, which is the lowest level number,
  // so it maps to GL's minimum: a value of 2 keeps levels 0 and 1 from being used.
  gl_.glSamplerParameterf(id, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
  if (max_anisotropy_ > 1.0f) {
    // Either anisotropic filter turns it on, up to the sampler's level and the driver's.
    const bool anisotropic = s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
    float level = anisotropic ? static_cast<float>(s[D3DSAMP_MAXANISOTROPY]) : 1.0f;
    if (level < 1.0f) level = 1.0f;
    if (level > max_anisotropy_) level = max_anisotropy_;
    gl_.glSamplerParameterf(id, GL_TEXTURE_MAX_ANISOTROPY, level);
  }
  std::memcpy(applied, s, sizeof(DWORD) * D3DSAMP_COUNT);
  sampler_known_[unit] = true;
}

// Sets the GL state from the render states at each draw, without looking at what is set already.
// Clears, blits and the device's own drawing change the same state freely and rely on this.
// bind_targets must have succeeded first, as the render target is read below.
void GlDevice::apply_state() {
  const DWORD* r = state_.render;
  const D3DVIEWPORT9& vp = state_.viewport;
  // The rectangle is passed without turning it over: targets are kept with row 0 as the top row,
  // so Direct3D's downward coordinates already fit.
  gl_.glViewport(static_cast<GLint>(vp.X), static_cast<GLint>(vp.Y), static_cast<GLsizei>(vp.Width),
                 static_cast<GLsizei>(vp.Height));
  gl_.glDepthRange(vp.MinZ, vp.MaxZ);
  if (r[D3DRS_SCISSORTESTENABLE]) {
    const RECT& s = state_.scissor;
    gl_.glEnable(GL_SCISSOR_TEST);
    // GL rejects a negative size, so an inverted rectangle becomes an empty one, and nothing is
    // drawn.
    gl_.glScissor(s.left, s.top, s.right > s.left ? s.right - s.left : 0, s.bottom > s.top ? s.bottom - s.top : 0);
  } else {
    gl_.glDisable(GL_SCISSOR_TEST);
  }
  if (r[D3DRS_CULLMODE] == D3DCULL_CW || r[D3DRS_CULLMODE] == D3DCULL_CCW) {
    gl_.glEnable(GL_CULL_FACE);
    // Clockwise faces are the front ones, so culling the counter-clockwise faces means culling
    // GL's back faces.
    gl_.glCullFace(r[D3DRS_CULLMODE] == D3DCULL_CCW ? GL_BACK : GL_FRONT);
  } else {
    gl_.glDisable(GL_CULL_FACE);
  }
  gl_.glPolygonMode(GL_FRONT_AND_BACK, r[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                                       : r[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                                : GL_FILL);
  const bool ds = depth_stencil_ != nullptr;
  if (ds && r[D3DRS_ZENABLE] != D3DZB_FALSE) {
    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(compare_func(r[D3DRS_ZFUNC]));
    gl_.glDepthMask(r[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
  } else {
    // With the depth test disabled GL writes no depth either, so the write mask needs no change
    // here.
    gl_.glDisable(GL_DEPTH_TEST);
  }
  if (ds && r[D3DRS_STENCILENABLE]) {
    gl_.glEnable(GL_STENCIL_TEST);
    const GLint ref = static_cast<GLint>(r[D3DRS_STENCILREF] & 0xFF);
    const GLuint mask = r[D3DRS_STENCILMASK] & 0xFF;
    gl_.glStencilMask(r[D3DRS_STENCILWRITEMASK] & 0xFF);
    gl_.glStencilFuncSeparate(GL_FRONT, compare_func(r[D3DRS_STENCILFUNC]), ref, mask);
    gl_.glStencilOpSeparate(GL_FRONT, stencil_op(r[D3DRS_STENCILFAIL]), stencil_op(r[D3DRS_STENCILZFAIL]),
                            stencil_op(r[D3DRS_STENCILPASS]));
    // Two-sided mode gives the counter-clockwise faces (GL's back faces) their own test.
    const bool two = r[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    gl_.glStencilFuncSeparate(GL_BACK, compare_func(r[two ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
    gl_.glStencilOpSeparate(GL_BACK, stencil_op(r[two ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                            stencil_op(r[two ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                            stencil_op(r[two ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
  } else {
    gl_.glDisable(GL_STENCIL_TEST);
  }
  if (r[D3DRS_ALPHABLENDENABLE]) {
    gl_.glEnable(GL_BLEND);
    GLenum src, dst, src_a, dst_a;
    blend_pair(r[D3DRS_SRCBLEND], r[D3DRS_DESTBLEND], &src, &dst);
    GLenum op = blend_op(r[D3DRS_BLENDOP]), op_a = op;
    if (r[D3DRS_SEPARATEALPHABLENDENABLE]) {
      blend_pair(r[D3DRS_SRCBLENDALPHA], r[D3DRS_DESTBLENDALPHA], &src_a, &dst_a);
      op_a = blend_op(r[D3DRS_BLENDOPALPHA]);
    } else {
      // Without separate alpha blending the alpha channel follows the colour's factors and
      // operation.
      src_a = src;
      dst_a = dst;
    }
    gl_.glBlendFuncSeparate(src, dst, src_a, dst_a);
    gl_.glBlendEquationSeparate(op, op_a);
    float f[4];
    color_floats(r[D3DRS_BLENDFACTOR], f);
    gl_.glBlendColor(f[0], f[1], f[2], f[3]);
  } else {
    gl_.glDisable(GL_BLEND);
  }
  if (r[D3DRS_MULTISAMPLEANTIALIAS])
    gl_.glEnable(GL_MULTISAMPLE);
  else
    gl_.glDisable(GL_MULTISAMPLE);
  const DWORD m = r[D3DRS_COLORWRITEENABLE];
  // For a target whose format has no alpha, alpha writes stay off whatever the state says, which
  // preserves the one that apply_clear stored.
  const bool alpha = has_alpha(render_targets_[0]->format());
  gl_.glColorMask((m & D3DCOLORWRITEENABLE_RED) ? GL_TRUE : GL_FALSE,
                  (m & D3DCOLORWRITEENABLE_GREEN) ? GL_TRUE : GL_FALSE,
                  (m & D3DCOLORWRITEENABLE_BLUE) ? GL_TRUE : GL_FALSE,
                  (alpha && (m & D3DCOLORWRITEENABLE_ALPHA)) ? GL_TRUE : GL_FALSE);
  const float bias = bits_float(r[D3DRS_DEPTHBIAS]), slope = bits_float(r[D3DRS_SLOPESCALEDEPTHBIAS]);
  if (bias != 0.0f || slope != 0.0f) {
    // Direct3D's bias is in depth units; GL's in steps of a 24-bit buffer.
    gl_.glEnable(GL_POLYGON_OFFSET_FILL);
    // 16777215 is the largest value of a 24-bit depth buffer, so a bias of 0.00001 becomes about
    // 168 steps. The slope factor means the same in both APIs and is passed as it is.
    gl_.glPolygonOffset(slope, bias * 16777215.0f);
  } else {
    gl_.glDisable(GL_POLYGON_OFFSET_FILL);
  }
}

// Sends the current states to the program in use. A location of -1 means the program does not use
// that value, and the work for it is skipped. Some groups also depend on the key, so the key has
// to be the one the program was made from.
void GlDevice::upload_uniforms(const Program& p, const GlProgramKey& key) {
  const GLint* at = p.at;
  const D3DVIEWPORT9& vp = state_.viewport;
  // A size of zero is replaced by one so that the shader can divide by it.
  if (at[kViewport] >= 0)
    gl_.glUniform4f(at[kViewport], static_cast<float>(vp.X), static_cast<float>(vp.Y),
                    static_cast<float>(vp.Width ? vp.Width : 1), static_cast<float>(vp.Height ? vp.Height : 1));
  const DWORD* r = state_.render;
  if (at[kWv] >= 0) {
    // Two world matrices are prepared, the second for vertex blending. Normals need the transposed
    // inverse, so that they stay at right angles to the surface under uneven scaling; for a matrix
    // without an inverse, invert gives the identity.
    D3DMATRIX wv[2], normal[2], inverse;
    for (int i = 0; i < 2; ++i) {
      multiply(state_.world[i], state_.view, &wv[i]);
      invert(wv[i], &inverse);
      transpose(inverse, &normal[i]);
    }
    // The matrices go over untransposed. Direct3D stores rows for row vectors and GL reads the
    // same sixteen floats as columns for column vectors, so both multiply to the same result.
    gl_.glUniformMatrix4fv(at[kWv], 2, GL_FALSE, &wv[0].m[0][0]);
    if (at[kWvNormal] >= 0) gl_.glUniformMatrix4fv(at[kWvNormal], 2, GL_FALSE, &normal[0].m[0][0]);
  }
  if (at[kProj] >= 0) gl_.glUniformMatrix4fv(at[kProj], 1, GL_FALSE, &state_.projection.m[0][0]);
  if (at[kClip] >= 0 && key.clip_planes) {
    // Planes are given in world space and tested in eye space: a plane goes over as the
    // inverse view times it.
    D3DMATRIX inverse;
    invert(state_.view, &inverse);
    float planes[6][4];
    // With a view that moves everything 5 along x, the plane (1, 0, 0, -2), which keeps x from 2
    // up, becomes (1, 0, 0, -7): the inverse's -5 is added to the distance, and eye-space x is
    // kept from 7 up.
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += inverse.m[j][k] * state_.clip_planes[i][k];
        planes[i][j] = sum;
      }
    gl_.glUniform4fv(at[kClip], 6, &planes[0][0]);
  }
  if (key.lighting) {
    float ambient[4];
    color_floats(r[D3DRS_AMBIENT], ambient);
    if (at[kAmbient] >= 0) gl_.glUniform4fv(at[kAmbient], 1, ambient);
    const D3DMATERIAL9& m = state_.material;
    float material[5][4] = {};
    color_value(m.Diffuse, material[0]);
    color_value(m.Ambient, material[1]);
    color_value(m.Specular, material[2]);
    color_value(m.Emissive, material[3]);
    material[4][0] = m.Power;
    if (at[kMaterial] >= 0) gl_.glUniform4fv(at[kMaterial], 5, &material[0][0]);
    // Each light takes seven vectors of four floats: diffuse, specular, ambient, position,
    // direction, attenuation with range, and the two cone cosines with the falloff. Unused
    // components stay zero.
    float lights[kGlLights * 7][4] = {};
    unsigned n = 0;
    for (const auto& entry : state_.lights) {
      // Enabled lights are taken in the same order as draw took them when it listed the light
      // types for the key, so light n here matches type n in the program.
      if (!entry.second.enabled || n >= key.light_count) continue;
      const D3DLIGHT9& l = entry.second.light;
      float* o = lights[n * 7];
      color_value(l.Diffuse, o);
      color_value(l.Specular, o + 4);
      color_value(l.Ambient, o + 8);
      transform(l.Position, 1.0f, state_.view, o + 12);
      transform(l.Direction, 0.0f, state_.view, o + 16);
      const float length = std::sqrt(o[16] * o[16] + o[17] * o[17] + o[18] * o[18]);
      // A direction of zero length is left as it is and not divided by zero.
      if (length > 0.0f)
        for (int k = 16; k < 19; ++k) o[k] /= length;
      o[20] = l.Attenuation0;
      o[21] = l.Attenuation1;
      o[22] = l.Attenuation2;
      o[23] = l.Range;
      // Theta and Phi are the full angles of the cones, and the shader compares cosines of half of
      // them: a Theta of 90 degrees gives cos 45, about 0.707.
      o[24] = std::cos(l.Theta * 0.5f);
      o[25] = std::cos(l.Phi * 0.5f);
      o[26] = l.Falloff;
      ++n;
    }
    // At least one vector is sent even when no light is on, so the count is not zero.
    if (at[kLight] >= 0) gl_.glUniform4fv(at[kLight], static_cast<GLsizei>(n > 0 ? n * 7 : 1), &lights[0][0]);
  }
  if (key.fog && (at[kFog] >= 0 || at[kFogColor] >= 0)) {
    // Table fog reads the eye distance where the projection gives one in w.
    const float fog[4] = {bits_float(r[D3DRS_FOGSTART]), bits_float(r[D3DRS_FOGEND]), bits_float(r[D3DRS_FOGDENSITY]),
                          (key.pretransformed || state_.projection._44 == 0.0f) ? 1.0f : 0.0f};
    if (at[kFog] >= 0) gl_.glUniform4fv(at[kFog], 1, fog);
    float colour[4];
    color_floats(r[D3DRS_FOGCOLOR], colour);
    if (at[kFogColor] >= 0) gl_.glUniform4fv(at[kFogColor], 1, colour);
  }
  if (at[kPoint] >= 0) {
    const float point[4] = {bits_float(r[D3DRS_POINTSIZE]), bits_float(r[D3DRS_POINTSIZE_MIN]),
                            bits_float(r[D3DRS_POINTSIZE_MAX]), static_cast<float>(vp.Height)};
    gl_.glUniform4fv(at[kPoint], 1, point);
    const float scale[4] = {bits_float(r[D3DRS_POINTSCALE_A]), bits_float(r[D3DRS_POINTSCALE_B]),
                            bits_float(r[D3DRS_POINTSCALE_C]), 0.0f};
    if (at[kPointScale] >= 0) gl_.glUniform4fv(at[kPointScale], 1, scale);
  }
  if (at[kTexture] >= 0) gl_.glUniformMatrix4fv(at[kTexture], 8, GL_FALSE, &state_.texture[0].m[0][0]);
  if (at[kTfactor] >= 0) {
    float tf[4];
    color_floats(r[D3DRS_TEXTUREFACTOR], tf);
    gl_.glUniform4fv(at[kTfactor], 1, tf);
  }
  if (at[kConstant] >= 0) {
    float constants[kGlStages * 4];
    for (unsigned i = 0; i < kGlStages; ++i) color_floats(state_.stage[i][D3DTSS_CONSTANT], constants + i * 4);
    gl_.glUniform4fv(at[kConstant], kGlStages, constants);
  }
  if (at[kBump] >= 0 || at[kBumpLuminance] >= 0) {
    float bump[kGlStages][4], luminance[kGlStages][4] = {};
    for (unsigned i = 0; i < kGlStages; ++i) {
      const DWORD* t = state_.stage[i];
      bump[i][0] = bits_float(t[D3DTSS_BUMPENVMAT00]);
      bump[i][1] = bits_float(t[D3DTSS_BUMPENVMAT01]);
      bump[i][2] = bits_float(t[D3DTSS_BUMPENVMAT10]);
      bump[i][3] = bits_float(t[D3DTSS_BUMPENVMAT11]);
      luminance[i][0] = bits_float(t[D3DTSS_BUMPENVLSCALE]);
      luminance[i][1] = bits_float(t[D3DTSS_BUMPENVLOFFSET]);
    }
    if (at[kBump] >= 0) gl_.glUniform4fv(at[kBump], kGlStages, &bump[0][0]);
    if (at[kBumpLuminance] >= 0) gl_.glUniform4fv(at[kBumpLuminance], kGlStages, &luminance[0][0]);
  }
  // The reference stays on the 0 to 255 scale and is not divided down to the unit range.
  if (at[kAlpharef] >= 0) gl_.glUniform1f(at[kAlpharef], static_cast<float>(r[D3DRS_ALPHAREF] & 0xFF));
  // Shader constants, by register.
  if (at[kVsFloat] >= 0)
    gl_.glUniform4fv(at[kVsFloat], static_cast<GLsizei>(p.vs_floats < 256 ? p.vs_floats : 256), &state_.vs_float[0][0]);
  if (at[kVsInt] >= 0) gl_.glUniform4iv(at[kVsInt], 16, &state_.vs_int[0][0]);
  if (at[kVsBool] >= 0) {
    // A Direct3D BOOL may be any non-zero number, so each is reduced to 0 or 1.
    GLint b[16];
    for (int i = 0; i < 16; ++i) b[i] = state_.vs_bool[i] ? 1 : 0;
    gl_.glUniform1iv(at[kVsBool], 16, b);
  }
  if (at[kPsFloat] >= 0)
    gl_.glUniform4fv(at[kPsFloat], static_cast<GLsizei>(p.ps_floats < 32 ? p.ps_floats : 32), &state_.ps_float[0][0]);
  if (at[kPsInt] >= 0) gl_.glUniform4iv(at[kPsInt], 16, &state_.ps_int[0][0]);
  if (at[kPsBool] >= 0) {
    GLint b[16];
    for (int i = 0; i < 16; ++i) b[i] = state_.ps_bool[i] ? 1 : 0;
    gl_.glUniform1iv(at[kPsBool], 16, b);
  }
  // The test itself is made into the program (pixel_shader_variant); its reference is not.
  if (at[kPsAlpharef] >= 0) gl_.glUniform1f(at[kPsAlpharef], static_cast<float>(r[D3DRS_ALPHAREF] & 0xFF));
}

// The one path all four draw calls end in. Targets are bound, then a key is built and its program
// fetched, then textures, uniforms, state and vertex attributes are set, and GL draws. False means
// nothing was drawn; the callers ignore it.
bool GlDevice::draw(D3DPRIMITIVETYPE type, UINT primitive_count, const Source& source, bool indexed, UINT first,
                    GLint base_vertex, UINT start_index, GLenum index_type, const void* up_indices,
                    size_t up_index_bytes) {
  // Primitives become vertices: two triangles are 6 in a list and 4 in a strip.
  const UINT count = d3d9_vertex_count(type, primitive_count);
  if (count == 0) return false;
  make_current();
  Layout lay;
  // The targets come before the textures below because bringing a target up to date binds textures
  // and may even draw, which would disturb the units already set up.
  if (!layout(&lay) || !bind_targets(state_.render[D3DRS_COLORWRITEENABLE] != 0)) return false;

  GlShader* vs = vertex_shader_ ? static_cast<GlShader*>(vertex_shader_->backend_data.get()) : nullptr;
  GlShader* ps = pixel_shader_ ? static_cast<GlShader*>(pixel_shader_->backend_data.get()) : nullptr;
  // A shader without GL data is one whose allocation failed; using the fixed function in its place
  // would draw something else.
  if ((vertex_shader_ && !vs) || (pixel_shader_ && !ps)) return false;

  GlKeyInputs in;
  in.render = state_.render;
  in.stage = state_.stage;
  in.pretransformed = lay.pretransformed;
  in.points = type == D3DPT_POINTLIST;
  in.has_normal = lay.attributes[kGlNormal].enabled;
  in.has_diffuse = lay.attributes[kGlDiffuse].enabled;
  in.has_specular = lay.attributes[kGlSpecular].enabled;
  in.has_weight = lay.attributes[kGlBlendWeight].enabled;
  in.has_psize = lay.attributes[kGlPointSize].enabled;
  std::memcpy(in.tex_sizes, lay.tex_sizes, sizeof(in.tex_sizes));
  for (unsigned i = 0; i < kGlStages; ++i) {
    in.bound[i] = textures_[i] != nullptr;
    in.cube[i] = in.bound[i] && textures_[i]->faces() == 6;
  }
  for (const auto& entry : state_.lights) {
    if (!entry.second.enabled || in.light_count >= kGlLights) continue;
    const D3DLIGHTTYPE t = entry.second.light.Type;
    in.light_types[in.light_count++] =
        static_cast<uint8_t>(t == D3DLIGHT_POINT || t == D3DLIGHT_SPOT ? t : D3DLIGHT_DIRECTIONAL);
  }
  in.vertex_shader = vs != nullptr;
  in.pixel_shader = ps != nullptr;
  DrawKey key;
  std::memset(&key, 0, sizeof(key));  // compared and hashed as bytes
  gl_make_program_key(in, &key.ff);
  key.vertex_shader = vs ? vs->id : 0;
  key.pixel_shader = ps ? ps->id : 0;
  if (ps)
    for (const GlShaderSampler& smp : ps->stage.samplers)
      if (smp.unit < kGlSamplers && !textures_[smp.unit]) key.unbound_samplers |= 1u << smp.unit;
  const Program* program = program_for(key, vs, ps);
  if (!program) return false;

  for (unsigned i = 0; i < kGlSamplers; ++i) {
    const uint8_t kind = program->units[i];
    if (kind == kNoUnit) continue;
    // The unit is made active before the levels are updated, because an upload binds its texture
    // on the active unit. That way it can disturb no unit but the one being filled.
    gl_.glActiveTexture(GL_TEXTURE0 + i);
    NullTextureBase* t = textures_[i];
    GlImage* image = nullptr;
    UINT index = 0;
    if (t) {
      // Every level the sampler may read is brought up to date.
      for (UINT f = 0; f < t->faces(); ++f)
        for (UINT l = 0; l < t->levels(); ++l) gl_current(t->surface(f, l), &image, &index);
    }
    const GLenum target = kind == 1 ? GL_TEXTURE_CUBE_MAP : kind == 2 ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    // A texture of another kind than the shader expects, or one without a GL copy, is replaced by
    // the white one. For a volume sampler no texture is bound.
    if (image && image->target == target) {
      gl_.glBindTexture(image->target, image->name);
    } else {
      gl_.glBindTexture(target, kind == 1 ? white_cube_ : kind == 2 ? 0 : white_2d_);
    }
    apply_sampler(i);
    gl_.glBindSampler(i, samplers_[i]);
  }
  gl_.glActiveTexture(GL_TEXTURE0);

  gl_.glUseProgram(program->id);
  if (program->id != counted_program_) {
    ++counters_.program_switches;
    counted_program_ = program->id;
  }
  upload_uniforms(*program, key.ff);
  // State is applied this late because bind_targets may have switched off blending, culling and
  // tests for its own copying.
  apply_state();
  // A vertex shader clips against every enabled plane as given; generated programs as keyed.
  const DWORD planes =
      vs ? (state_.render[D3DRS_CLIPPING] ? state_.render[D3DRS_CLIPPLANEENABLE] : 0) : key.ff.clip_planes;
  // A vertex shader gets the planes untransformed, unlike a generated program, whose planes
  // upload_uniforms takes to eye space.
  if (vs && program->at[kShaderClip] >= 0) gl_.glUniform4fv(program->at[kShaderClip], 6, &state_.clip_planes[0][0]);
  for (unsigned i = 0; i < 6; ++i) {
    if (planes & (1u << i))
      gl_.glEnable(GL_CLIP_DISTANCE0 + i);
    else
      gl_.glDisable(GL_CLIP_DISTANCE0 + i);
  }

  gl_.glBindVertexArray(vao_);
  // Names are kept per stream, so several attributes read from one stream ask buffer_of once per
  // draw.
  GLuint stream_names[16] = {};
  if (source.vertices) {
    gl_.glBindBuffer(GL_ARRAY_BUFFER, up_vertices_);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(source.vertex_bytes), source.vertices, GL_STREAM_DRAW);
  }
  for (unsigned slot = 0; slot < kGlAttributeCount; ++slot) {
    const Attribute& a = lay.attributes[slot];
    if (!a.enabled) {
      gl_.glDisableVertexAttribArray(slot);
      // A disabled attribute reads a constant: white for a missing diffuse colour, black with zero
      // alpha for specular, and (0, 0, 0, 1) for the rest. These are set at each draw because the
      // current value of an attribute can be lost when an array was used in its slot.
      if (slot == kGlDiffuse)
        gl_.glVertexAttrib4f(slot, 1.0f, 1.0f, 1.0f, 1.0f);
      else if (slot == kGlSpecular)
        gl_.glVertexAttrib4f(slot, 0.0f, 0.0f, 0.0f, 0.0f);
      else
        gl_.glVertexAttrib4f(slot, 0.0f, 0.0f, 0.0f, 1.0f);
      continue;
    }
    size_t base = 0;
    UINT stride = 0;
    if (source.vertices) {
      stride = source.stride;
    } else {
      d3d9null::StreamBinding& s = streams_[a.stream];
      // An attribute that needs a stream with no buffer set leaves nothing to read, so the draw is
      // dropped.
      if (!s.buffer) return false;
      if (!stream_names[a.stream]) stream_names[a.stream] = buffer_of(s.buffer);
      gl_.glBindBuffer(GL_ARRAY_BUFFER, stream_names[a.stream]);
      base = s.offset;
      stride = s.stride;
    }
    gl_.glEnableVertexAttribArray(slot);
    // With a buffer bound, the pointer argument is a byte offset into it: the stream's own offset
    // plus the element's place in the vertex.
    gl_.glVertexAttribPointer(slot, a.size, a.type, a.normalized, static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(base + a.offset));
  }

  const GLenum mode = primitive_mode(type);
  if (!indexed) {
    gl_.glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  } else if (up_indices) {
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, up_indices_);
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(up_index_bytes), up_indices, GL_STREAM_DRAW);
    gl_.glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), index_type, nullptr, 0);
  } else {
    // This binding is stored in the vertex array object, so vao_ has to be bound by now.
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer_of(indices_));
    // GL wants the start as bytes: a start index of 100 in a 16-bit buffer is offset 200.
    const size_t size = index_type == GL_UNSIGNED_INT ? 4 : 2;
    gl_.glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), index_type,
                                 reinterpret_cast<const void*>(start_index * size), base_vertex);
  }
  // The target's memory copy is now behind. For a target left without a GL copy, as bind_targets
  // may decide, this does nothing.
  gl_wrote(render_targets_[0]);
  return true;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  // The null device checks the arguments and states first, and its result is the one returned. GL
  // draws just after a success, and a drawing that fails there is not reported to the game. The
  // other three draw calls work the same way.
  const HRESULT hr = NullDevice::DrawPrimitive(type, start_vertex, primitive_count);
  if (SUCCEEDED(hr)) draw(type, primitive_count, Source(), false, start_vertex, 0, 0, 0, nullptr, 0);
  return hr;
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_index, UINT num_vertices,
                                       UINT start_index, UINT primitive_count) {
  const HRESULT hr =
      NullDevice::DrawIndexedPrimitive(type, base_vertex, min_index, num_vertices, start_index, primitive_count);
  if (SUCCEEDED(hr))
    draw(type, primitive_count, Source(), true, 0, base_vertex, start_index,
         indices_->format() == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr, 0);
  return hr;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) {
  const HRESULT hr = NullDevice::DrawPrimitiveUP(type, primitive_count, vertices, stride);
  if (SUCCEEDED(hr)) {
    Source source;
    source.vertices = vertices;
    source.stride = stride;
    // The caller's array has no stated length, so it is worked out from the vertices the
    // primitives use: two triangles in a list at a stride of 20 take 120 bytes.
    source.vertex_bytes = static_cast<size_t>(d3d9_vertex_count(type, primitive_count)) * stride;
    draw(type, primitive_count, source, false, 0, 0, 0, 0, nullptr, 0);
  }
  return hr;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT num_vertices, UINT primitive_count,
                                         const void* indices, D3DFORMAT index_format, const void* vertices,
                                         UINT stride) {
  const HRESULT hr = NullDevice::DrawIndexedPrimitiveUP(type, min_index, num_vertices, primitive_count, indices,
                                                        index_format, vertices, stride);
  if (SUCCEEDED(hr)) {
    Source source;
    source.vertices = vertices;
    source.stride = stride;
    // Indices were checked to fall below min_index + num_vertices.
    source.vertex_bytes = (static_cast<size_t>(min_index) + num_vertices) * stride;
    const size_t size = index_format == D3DFMT_INDEX32 ? 4 : 2;
    draw(type, primitive_count, source, true, 0, 0, 0,
         index_format == D3DFMT_INDEX32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices,
         size * d3d9_vertex_count(type, primitive_count));
  }
  return hr;
}

// Returns null for a device of another class, so callers can use it to ask whether the OpenGL
// backend is in use.
GlDevice* device_of(IDirect3DDevice9* device) { return dynamic_cast<GlDevice*>(device); }

}  // namespace d3d9gl
