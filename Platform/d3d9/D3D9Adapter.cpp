#include "Platform/d3d9/D3D9Adapter.h"

#include "Platform/d3d9/D3D9Format.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

std::atomic<int64_t> g_video_memory_in_use{0};

D3DCAPS9 make_caps() {
  D3DCAPS9 c;
  std::memset(&c, 0, sizeof(c));
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = 0;
  c.Caps = D3DCAPS_READ_SCANLINE;
  c.Caps2 =
      D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANCALIBRATEGAMMA | D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANMANAGERESOURCE;
  c.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_TWO;
  c.CursorCaps = D3DCURSORCAPS_COLOR;
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
              D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
              D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
              D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                        D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_SEPARATEALPHABLEND;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                 D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ANISOTROPY |
                 D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_COLORPERSPECTIVE |
                 D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
  c.ZCmpCaps = 0xFF;
  c.AlphaCmpCaps = 0xFF;
  c.SrcBlendCaps = 0x3FFF;
  c.DestBlendCaps = 0x3FFF;
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                D3DPSHADECAPS_FOGGOURAUD;
  // No power-of-two rule: the textures of our data and of videos come in any size.
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                  D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
  const DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                        D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                        D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c.TextureFilterCaps = filters;
  c.CubeTextureFilterCaps = filters;
  c.VolumeTextureFilterCaps = 0;
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                         D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
  c.MaxTextureWidth = 4096;
  c.MaxTextureHeight = 4096;
  c.MaxVolumeExtent = 0;
  c.MaxTextureRepeat = 8192;
  c.MaxTextureAspectRatio = 4096;
  c.MaxAnisotropy = 16;
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = -1e8f;
  c.GuardBandTop = -1e8f;
  c.GuardBandRight = 1e8f;
  c.GuardBandBottom = 1e8f;
  c.ExtentsAdjust = 0.0f;
  c.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                  D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR |
                  D3DSTENCILCAPS_TWOSIDED;
  c.FVFCaps = 8 | D3DFVFCAPS_PSIZE;
  c.TextureOpCaps = 0x03FFFFFF;  // every stage operation, dot3 and bump mapping among them
  c.MaxTextureBlendStages = 8;
  c.MaxSimultaneousTextures = 8;
  c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  c.MaxActiveLights = 8;
  c.MaxUserClipPlanes = 6;
  c.MaxVertexBlendMatrices = 4;
  c.MaxVertexBlendMatrixIndex = 0;
  c.MaxPointSize = 64.0f;
  c.MaxPrimitiveCount = 0x00FFFFFF;
  c.MaxVertexIndex = 0x00FFFFFF;
  c.MaxStreams = 16;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = D3DVS_VERSION(2, 0);
  c.MaxVertexShaderConst = 256;
  c.PixelShaderVersion = D3DPS_VERSION(2, 0);
  c.PixelShader1xMaxValue = 8.0f;
  c.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES |
               D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
  c.MaxNpatchTessellationLevel = 0.0f;
  c.MasterAdapterOrdinal = 0;
  c.AdapterOrdinalInGroup = 0;
  c.NumberOfAdaptersInGroup = 1;
  c.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
                D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
  c.NumSimultaneousRTs = 1;
  c.StretchRectFilterCaps =
      D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFLINEAR;
  c.VS20Caps.Caps = 0;
  c.VS20Caps.DynamicFlowControlDepth = 0;
  c.VS20Caps.NumTemps = 12;
  c.VS20Caps.StaticFlowControlDepth = 1;
  c.PS20Caps.Caps = 0;
  c.PS20Caps.DynamicFlowControlDepth = 0;
  c.PS20Caps.NumTemps = 12;
  c.PS20Caps.StaticFlowControlDepth = 0;
  c.PS20Caps.NumInstructionSlots = 96;
  c.VertexTextureFilterCaps = 0;
  c.MaxVShaderInstructionsExecuted = 65535;
  c.MaxPShaderInstructionsExecuted = 96;
  return c;
}

bool contains(const D3DFORMAT* list, size_t count, D3DFORMAT format) {
  for (size_t i = 0; i < count; ++i)
    if (list[i] == format) return true;
  return false;
}

const D3DFORMAT kTextureFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,      D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,     D3DFMT_A1R5G5B5,
    D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,      D3DFMT_A8,          D3DFMT_L8,           D3DFMT_A8L8,
    D3DFMT_L16,      D3DFMT_V8U8,          D3DFMT_Q8W8V8U8,    D3DFMT_V16U16,       D3DFMT_X8L8V8U8,
    D3DFMT_L6V5U5,   D3DFMT_G16R16,        D3DFMT_A2R10G10B10, D3DFMT_A16B16G16R16, D3DFMT_DXT1,
    D3DFMT_DXT2,     D3DFMT_DXT3,          D3DFMT_DXT4,        D3DFMT_DXT5,         D3DFMT_R16F,
    D3DFMT_G16R16F,  D3DFMT_A16B16G16R16F, D3DFMT_R32F,        D3DFMT_G32R32F,      D3DFMT_A32B32G32R32F,
};
const D3DFORMAT kRenderTargetFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,      D3DFMT_R5G6B5,      D3DFMT_X1R5G5B5,      D3DFMT_A1R5G5B5,
    D3DFMT_A8,       D3DFMT_R16F,          D3DFMT_G16R16F,     D3DFMT_A16B16G16R16F, D3DFMT_R32F,
    D3DFMT_G32R32F,  D3DFMT_A32B32G32R32F, D3DFMT_A2R10G10B10, D3DFMT_G16R16,        D3DFMT_A16B16G16R16,
};
// Formats that filter when sampled: the 32-bit float ones do not, as on the cards of the time.
const D3DFORMAT kUnfilteredFormats[] = {D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
// Formats that blend as render targets.
const D3DFORMAT kBlendingFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                      D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A16B16G16R16F};
const D3DFORMAT kDepthSurfaceFormats[] = {D3DFMT_D16,   D3DFMT_D16_LOCKABLE, D3DFMT_D24X8,
                                          D3DFMT_D24S8, D3DFMT_D32,          D3DFMT_D32F_LOCKABLE};
// Depth formats that can be textures (shadow maps that are read back as depth).
const D3DFORMAT kDepthTextureFormats[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8};
const D3DFORMAT kCubeFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,      D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                  D3DFMT_A4R4G4B4, D3DFMT_DXT1,          D3DFMT_DXT3,   D3DFMT_DXT5,
                                  D3DFMT_R16F,     D3DFMT_A16B16G16R16F, D3DFMT_R32F};

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

}  // namespace

D3D9AdapterProfile d3d9_default_adapter_profile() {
  D3D9AdapterProfile p;
  std::memset(&p.identifier, 0, sizeof(p.identifier));
  std::snprintf(p.identifier.Driver, sizeof(p.identifier.Driver), "%s", "quelmarch_d3d9");
  std::snprintf(p.identifier.Description, sizeof(p.identifier.Description), "%s",
                "Quelmarch Direct3D 9 Device (Shader Model 2.0)");
  std::snprintf(p.identifier.DeviceName, sizeof(p.identifier.DeviceName), "%s", "\\\\.\\DISPLAY1");
  p.identifier.DriverVersion.QuadPart = (static_cast<LONGLONG>(6) << 48) | (static_cast<LONGLONG>(14) << 32) | 1;
  p.identifier.VendorId = 0;
  p.identifier.DeviceId = 0;
  p.identifier.SubSysId = 0;
  p.identifier.Revision = 0;
  p.identifier.WHQLLevel = 1;
  p.caps = make_caps();
  p.desktop = {1600, 1200, 60, D3DFMT_X8R8G8B8};
  static const UINT sizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                  {1280, 960}, {1280, 1024}, {1600, 1200}};
  static const D3DFORMAT formats[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
  for (D3DFORMAT f : formats)
    for (const auto& s : sizes) p.modes.push_back({s[0], s[1], 60, f});
  p.video_memory_bytes = 256u * 1024u * 1024u;
  p.max_multisample_quality_levels = 4;
  p.clip_planes_accepted = p.caps.MaxUserClipPlanes;
  return p;
}

bool d3d9_is_display_format(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
         format == D3DFMT_A2R10G10B10;
}

HRESULT d3d9_check_device_type(const D3D9AdapterProfile& profile, D3DFORMAT display_format,
                               D3DFORMAT back_buffer_format, BOOL windowed) {
  if (!d3d9_is_display_format(display_format)) return D3DERR_INVALIDCALL;
  if (back_buffer_format == D3DFMT_UNKNOWN) return windowed ? D3D_OK : D3DERR_INVALIDCALL;
  if (display_format == D3DFMT_A2R10G10B10 && windowed) return D3DERR_NOTAVAILABLE;
  bool mode_exists = windowed;
  for (const D3DDISPLAYMODE& m : profile.modes)
    if (m.Format == display_format) mode_exists = true;
  if (!mode_exists) return D3DERR_NOTAVAILABLE;
  // The back buffer keeps the display's channel layout, with or without alpha.
  switch (display_format) {
    case D3DFMT_X8R8G8B8:
      return back_buffer_format == D3DFMT_X8R8G8B8 || back_buffer_format == D3DFMT_A8R8G8B8 ? D3D_OK
                                                                                            : D3DERR_NOTAVAILABLE;
    case D3DFMT_X1R5G5B5:
      return back_buffer_format == D3DFMT_X1R5G5B5 || back_buffer_format == D3DFMT_A1R5G5B5 ? D3D_OK
                                                                                            : D3DERR_NOTAVAILABLE;
    default: return back_buffer_format == display_format ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
}

HRESULT d3d9_check_device_format(const D3D9AdapterProfile& profile, D3DFORMAT adapter_format, DWORD usage,
                                 D3DRESOURCETYPE resource_type, D3DFORMAT check_format) {
  (void)profile;
  if (!d3d9_is_display_format(adapter_format)) return D3DERR_INVALIDCALL;
  const bool rt = (usage & D3DUSAGE_RENDERTARGET) != 0;
  const bool ds = (usage & D3DUSAGE_DEPTHSTENCIL) != 0;
  if (rt && ds) return D3DERR_INVALIDCALL;
  bool ok = false;
  switch (resource_type) {
    case D3DRTYPE_SURFACE:
      if (ds)
        ok = contains(kDepthSurfaceFormats, COUNT(kDepthSurfaceFormats), check_format);
      else if (rt)
        ok = contains(kRenderTargetFormats, COUNT(kRenderTargetFormats), check_format);
      else
        ok = contains(kTextureFormats, COUNT(kTextureFormats), check_format) ||
             contains(kDepthSurfaceFormats, COUNT(kDepthSurfaceFormats), check_format);
      break;
    case D3DRTYPE_TEXTURE:
      if (ds)
        ok = contains(kDepthTextureFormats, COUNT(kDepthTextureFormats), check_format);
      else if (rt)
        ok = contains(kRenderTargetFormats, COUNT(kRenderTargetFormats), check_format);
      else
        ok = contains(kTextureFormats, COUNT(kTextureFormats), check_format);
      break;
    case D3DRTYPE_CUBETEXTURE:
      if (ds)
        ok = false;
      else if (rt)
        ok = contains(kRenderTargetFormats, COUNT(kRenderTargetFormats), check_format) &&
             contains(kCubeFormats, COUNT(kCubeFormats), check_format);
      else
        ok = contains(kCubeFormats, COUNT(kCubeFormats), check_format);
      break;
    case D3DRTYPE_VERTEXBUFFER: ok = check_format == D3DFMT_VERTEXDATA; break;
    case D3DRTYPE_INDEXBUFFER: ok = check_format == D3DFMT_INDEX16 || check_format == D3DFMT_INDEX32; break;
    default: ok = false; break;
  }
  if (!ok) return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_QUERY_FILTER) && contains(kUnfilteredFormats, COUNT(kUnfilteredFormats), check_format))
    return D3DERR_NOTAVAILABLE;
  if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) &&
      !contains(kBlendingFormats, COUNT(kBlendingFormats), check_format))
    return D3DERR_NOTAVAILABLE;
  if (usage & (D3DUSAGE_QUERY_VERTEXTEXTURE | D3DUSAGE_QUERY_SRGBREAD | D3DUSAGE_QUERY_SRGBWRITE | D3DUSAGE_DMAP))
    return D3DERR_NOTAVAILABLE;
  if (usage & D3DUSAGE_AUTOGENMIPMAP) return D3DOK_NOAUTOGEN;
  return D3D_OK;
}

HRESULT d3d9_check_depth_stencil_match(const D3D9AdapterProfile& profile, D3DFORMAT adapter_format,
                                       D3DFORMAT render_target_format, D3DFORMAT depth_stencil_format) {
  (void)profile;
  if (!d3d9_is_display_format(adapter_format)) return D3DERR_INVALIDCALL;
  if (!contains(kRenderTargetFormats, COUNT(kRenderTargetFormats), render_target_format)) return D3DERR_NOTAVAILABLE;
  if (!contains(kDepthSurfaceFormats, COUNT(kDepthSurfaceFormats), depth_stencil_format)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT d3d9_check_multisample(const D3D9AdapterProfile& profile, D3DFORMAT surface_format, BOOL windowed,
                               D3DMULTISAMPLE_TYPE type, DWORD* quality_levels) {
  (void)windowed;
  if (quality_levels) *quality_levels = 0;
  const bool colour = contains(kRenderTargetFormats, COUNT(kRenderTargetFormats), surface_format);
  const bool depth = contains(kDepthSurfaceFormats, COUNT(kDepthSurfaceFormats), surface_format);
  if (!colour && !depth) return D3DERR_NOTAVAILABLE;
  if (type == D3DMULTISAMPLE_NONE) {
    if (quality_levels) *quality_levels = 1;
    return D3D_OK;
  }
  // Multisampling of the 8-bit colour and the depth formats only; float targets do not.
  const bool multisamples = depth || surface_format == D3DFMT_A8R8G8B8 || surface_format == D3DFMT_X8R8G8B8 ||
                            surface_format == D3DFMT_R5G6B5 || surface_format == D3DFMT_X1R5G5B5;
  if (!multisamples) return D3DERR_NOTAVAILABLE;
  if (type == D3DMULTISAMPLE_NONMASKABLE) {
    if (quality_levels) *quality_levels = profile.max_multisample_quality_levels;
    return D3D_OK;
  }
  if (type == D3DMULTISAMPLE_2_SAMPLES || type == D3DMULTISAMPLE_4_SAMPLES) {
    if (quality_levels) *quality_levels = 1;
    return D3D_OK;
  }
  return D3DERR_NOTAVAILABLE;
}

void d3d9_video_memory_add(int64_t bytes) { g_video_memory_in_use += bytes; }

uint64_t d3d9_video_memory_in_use() {
  const int64_t v = g_video_memory_in_use.load();
  return v > 0 ? static_cast<uint64_t>(v) : 0;
}
