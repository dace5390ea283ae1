// A plane's own device buffers (buffer mode 0): made at the first draw, refilled when its
// vertices or triangles change, released around a device reset.
#include "Engine/ar3d/Plane.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ar3d/VertexType.h"
#include "Engine/ilib/ErrorHandler.h"

#include <cstring>

namespace {

// A failure while the device is lost is expected: the draw is skipped and the buffers are made
// at a later draw or by the reset. Any other failure is the engine's fatal report.
void report_failure(const char* format, HRESULT hr) {
  if (RenderDevice::check_lost() != 0) return;
  ErrorHandler::fatal(format, RenderDevice::error_string(hr));
}

void register_listener(Plane* p) {
  if (p->reset_listener.owner) return;
  if (!p->reset_listener.callback) p->reset_listener.init(&Plane::on_device_reset, reinterpret_cast<uintptr_t>(p), 0);
  RenderDevice::add_reset_listener(&p->reset_listener);
}

// Keeps the buffer while it holds `size` bytes of the format, else makes a new one (`make`
// creates it into `buffer`), then copies the bytes over it. A buffer that cannot be locked holds
// nothing worth drawing: it is released, and the draw is skipped.
template <class Desc, class Buffer, class Make>
bool refill(Plane* p, Buffer*& buffer, D3DFORMAT format, const void* bytes, UINT size, Make make,
            const char* create_failure, const char* lock_failure) {
  if (buffer) {
    Desc desc{};
    if (FAILED(buffer->GetDesc(&desc)) || desc.Size < size || desc.Format != format) {
      buffer->Release();
      buffer = nullptr;
    }
  }
  if (!buffer) {
    const HRESULT hr = make();
    if (FAILED(hr)) {
      buffer = nullptr;
      report_failure(create_failure, hr);
      return false;
    }
    register_listener(p);
  }
  void* data = nullptr;
  const HRESULT hr = buffer->Lock(0, 0, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  if (FAILED(hr)) {
    buffer->Release();
    buffer = nullptr;
    report_failure(lock_failure, hr);
    return false;
  }
  std::memcpy(data, bytes, size);
  buffer->Unlock();
  return true;
}

bool fill_vertex_buffer(Plane* p) {
  IDirect3DDevice9* device = RenderDevice::device;
  const int32_t stride = plane_vertex_stride(p->vertex_type);
  const UINT size = static_cast<UINT>(p->vertex_count) * static_cast<UINT>(stride);
  return refill<D3DVERTEXBUFFER_DESC>(
      p, p->vertex_buffer, D3DFMT_VERTEXDATA, p->vertices, size,
      [&] {
        const DWORD usage = RenderDevice::dynamic_vb_usage | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY |
                            (p->vertex_type == 6 ? D3DUSAGE_POINTS : 0);
        // Layout 5 is drawn through its vertex declaration.
        const DWORD fvf = p->vertex_type == 5 ? 0 : vertex_type_info(p->vertex_type)->fvf;
        return device->CreateVertexBuffer(size, usage, fvf, D3DPOOL_DEFAULT, &p->vertex_buffer, nullptr);
      },
      "Cannot create vertex buffer (%s)", "Cannot lock vertex buffer (%s)");
}

bool fill_index_buffer(Plane* p) {
  IDirect3DDevice9* device = RenderDevice::device;
  // Line and point entries go in as they are, with their 0xFFFF.
  const UINT size = static_cast<UINT>(p->triangle_count) * 6u;
  const DWORD usage = RenderDevice::dynamic_ib_usage | D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
  return refill<D3DINDEXBUFFER_DESC>(
      p, p->index_buffer, D3DFMT_INDEX16, p->triangles, size,
      [&] {
        return device->CreateIndexBuffer(size, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &p->index_buffer, nullptr);
      },
      "Cannot create index buffer (%s)", "Cannot lock index buffer (%s)");
}

}  // namespace

int Plane::update_buffers() {
  if (frames)
    for (int i = 0; i < frame_count; ++i) frames[i].update();
  if (is_shallow) return 0;
  const bool missing = buffer_mode == 0 && (!vertex_buffer || !index_buffer);
  if (!(change_flags & (PLANE_CHANGED_VERTICES | PLANE_CHANGED_TRIANGLES)) && !missing) return 0;
  update_opaque_flag();
  if (buffer_mode == 0) {
    // Nothing to hold: no buffer of size 0 is made, and the plane draws nothing.
    if (!RenderDevice::device || vertex_count <= 0 || triangle_count <= 0 || !vertices || !triangles) return 1;
    // Kept marked, so that a later draw tries again (a buffer refused while the device is lost).
    if (!fill_vertex_buffer(this) || !fill_index_buffer(this)) return 1;
  }
  change_flags = 0;
  return 1;
}

void Plane::on_device_reset(uintptr_t user_data, int mode, int32_t) {
  Plane* p = reinterpret_cast<Plane*>(user_data);
  if (mode == 0) {
    if (p->vertex_buffer) p->vertex_buffer->Release();
    if (p->index_buffer) p->index_buffer->Release();
    p->vertex_buffer = nullptr;
    p->index_buffer = nullptr;
    return;
  }
  // The missing buffers make the work due; the change flags (and the material groups that
  // marking triangles would drop) stay as they are.
  if (!p->is_shallow) p->update_buffers();
}
