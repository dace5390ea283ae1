/*
 * Describes the vertex layouts and streams geometry through one dynamic vertex buffer per type and
 * one shared index buffer. A lock reserves the next range at the buffer's cursor and records it in
 * the shared locked_ fields, an unlock binds the buffers, and the draw calls add the recorded
 * offsets to the caller's start. The order is therefore lock, fill, unlock, draw, and a draw
 * always refers to the latest locked ranges.
 */
#include "Engine/ar3d/VertexType.h"

#include "Engine/ar3d/RenderDevice.h"
#include "Engine/ilib/ErrorHandler.h"

#include <cstring>

namespace {

// Rows are looked up by position, so each row's first number must equal its index. The stride must
// match the layout: type 0 has 16 bytes of position, 4 of colour and 8 of coordinates, 28 in all.
// Rows with a zero FVF code rely on the hand-written lists in vertex_declaration_of.
const VertexType kVertexTypes[VERTEX_TYPE_COUNT] = {
    {0, 1, 1, 1, 28, 0, 0x144},      // screen space: XYZRHW, diffuse, one 2D coordinate
    {1, 1, 0, 0, 36, 12, 0x152},     // XYZ, normal, diffuse, one 2D coordinate
    {2, 4, 0, 0, 64, 12, 0x4D2},     // XYZ, normal, diffuse, specular, four 2D coordinates
    {3, 1, 0, 1, 28, 0, 0x10142},    // XYZ, diffuse, one 3D coordinate
    {4, 1, 0, 1, 24, 0, 0x142},      // XYZ, diffuse, one 2D coordinate
    {5, 1, 0, 0, 72, 12, 0x540452},  // bump-mapped: one 2D and three 3D coordinates
    {6, 0, 0, 1, 20, 0, 0x62},       // point sprites: XYZ, point size, diffuse
    {7, 1, 0, 0, 72, 24, 0},         // skinned
    {8, 1, 0, 0, 40, 16, 0x156},     // one blend weight
    {9, 1, 0, 1, 80, 0, 0},          // particle billboards
    {10, 1, 0, 0, 52, 24, 0},        // morphed
    {11, 1, 0, 0, 108, 24, 0},       // skinned bump-mapped
};

bool vertices_locked = false;
bool indices_locked = false;

}  // namespace

// Gives null outside the table, negative numbers included. The pointers stay valid for the whole
// run and may be compared by address.
const VertexType* vertex_type_info(int type) {
  return type >= 0 && type < VERTEX_TYPE_COUNT ? &kVertexTypes[type] : nullptr;
}

D3DPRIMITIVETYPE primitive_type(int code) {
  switch (code) {
    case 1: return D3DPT_POINTLIST;
    case 2: return D3DPT_LINELIST;
    case 3: return D3DPT_LINESTRIP;
    case 5: return D3DPT_TRIANGLESTRIP;
    case 6: return D3DPT_TRIANGLEFAN;
    // Code 4 lands here along with every unknown code.
    default: return D3DPT_TRIANGLELIST;
  }
}

IDirect3DVertexBuffer9* RenderDevice::dynamic_vbs[VERTEX_TYPE_COUNT] = {};
IDirect3DIndexBuffer9* RenderDevice::dynamic_ib = nullptr;
// Cursors count vertices, not bytes; the lock multiplies by the stride.
uint32_t RenderDevice::vb_cursors[VERTEX_TYPE_COUNT] = {};
uint32_t RenderDevice::ib_cursor = 0;
IDirect3DVertexBuffer9* RenderDevice::locked_vb = nullptr;
uint32_t RenderDevice::locked_type = VERTEX_TYPE_NONE;
uint32_t RenderDevice::locked_first_vertex = 0;
uint32_t RenderDevice::locked_stride = 0;
uint32_t RenderDevice::locked_vertex_count = 0;
uint32_t RenderDevice::locked_first_index = 0;
uint32_t RenderDevice::locked_index_count = 0;

void RenderDevice::create_dynamic_buffers() {
  if (!device) return;
  for (int t = 0; t < VERTEX_TYPE_COUNT; ++t) {
    const VertexType& vt = kVertexTypes[t];
    // Type 6 holds point sprites, and Direct3D wants buffers for those marked for points.
    const DWORD usage = dynamic_vb_usage | (t == 6 ? D3DUSAGE_POINTS : 0);
    const DWORD fvf = t == 5 ? 0 : vt.fvf;
    const HRESULT hr = device->CreateVertexBuffer(DYNAMIC_VB_VERTICES * vt.stride, usage, fvf, D3DPOOL_DEFAULT,
                                                  &dynamic_vbs[t], nullptr);
    if (FAILED(hr)) {
      // A null buffer makes lock_vertices refuse this type.
      dynamic_vbs[t] = nullptr;
      ErrorHandler::fatal("Cannot create vertex buffer (%s)", error_string(hr));
    }
    vb_cursors[t] = 0;
  }
  const HRESULT hr = device->CreateIndexBuffer(DYNAMIC_IB_INDICES * 2, dynamic_vb_usage, D3DFMT_INDEX16,
                                               D3DPOOL_DEFAULT, &dynamic_ib, nullptr);
  if (FAILED(hr)) {
    dynamic_ib = nullptr;
    ErrorHandler::fatal("Cannot create index buffer (%s)", error_string(hr));
  }
  ib_cursor = 0;
  locked_vb = nullptr;
  locked_type = VERTEX_TYPE_NONE;
  vertices_locked = indices_locked = false;
}

// Buffers in the default pool must be gone before the device can be reset. Clearing locked_vb
// keeps a later unlock from binding a released buffer.
void RenderDevice::release_dynamic_buffers() {
  if (dynamic_ib) dynamic_ib->Release();
  dynamic_ib = nullptr;
  for (IDirect3DVertexBuffer9*& vb : dynamic_vbs) {
    if (vb) vb->Release();
    vb = nullptr;
  }
  locked_vb = nullptr;
  vertices_locked = indices_locked = false;
}

void* RenderDevice::lock_vertices(int type, uint32_t count) {
  const VertexType* vt = vertex_type_info(type);
  // The locked_ fields describe a single range, so only one vertex lock may be open at a time,
  // whatever the type.
  if (!vt || count == 0 || count > DYNAMIC_VB_VERTICES || !dynamic_vbs[type] || vertices_locked) return nullptr;
  IDirect3DVertexBuffer9* vb = dynamic_vbs[type];
  uint32_t& cursor = vb_cursors[type];
  void* data = nullptr;
  HRESULT hr;
  // Appending promises the driver that ranges already handed out are left alone, so it need not
  // wait for the GPU. With room left, 50 vertices at cursor 100 take 100 to 149 and move the
  // cursor to 150. A request past the end, or a cursor at 0, discards the old contents and starts
  // over.
  if (cursor != 0 && cursor + count <= DYNAMIC_VB_VERTICES) {
    hr = vb->Lock(cursor * vt->stride, count * vt->stride, &data, D3DLOCK_NOOVERWRITE);
  } else {
    cursor = 0;
    hr = vb->Lock(0, count * vt->stride, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  }
  if (FAILED(hr)) {
    ErrorHandler::fatal("Cannot lock vertex buffer (%s)", error_string(hr));
    return nullptr;
  }
  locked_first_vertex = cursor;
  cursor += count;
  locked_vb = vb;
  locked_type = static_cast<uint32_t>(type);
  locked_stride = vt->stride;
  locked_vertex_count = count;
  vertices_locked = true;
  return data;
}

uint32_t RenderDevice::unlock_vertices() {
  if (vertices_locked) {
    locked_vb->Unlock();
    vertices_locked = false;
  }
  // The binding happens even when no lock is open, so a repeated call binds the last buffer again.
  // The stream offset is 0 because the draw calls add the first vertex themselves.
  if (locked_vb) {
    device->SetStreamSource(0, locked_vb, 0, locked_stride);
    device->SetIndices(dynamic_ib);
    set_vertex_type(static_cast<int8_t>(locked_type));
  }
  return locked_first_vertex;
}

// Works like lock_vertices but with its own lock mark, so a vertex lock and an index lock can be
// open together.
uint16_t* RenderDevice::lock_indices(uint32_t count) {
  if (count == 0 || count > DYNAMIC_IB_INDICES || !dynamic_ib || indices_locked) return nullptr;
  void* data = nullptr;
  HRESULT hr;
  if (ib_cursor != 0 && ib_cursor + count <= DYNAMIC_IB_INDICES) {
    hr = dynamic_ib->Lock(ib_cursor * 2, count * 2, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
  } else {
    ib_cursor = 0;
    hr = dynamic_ib->Lock(0, count * 2, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  }
  if (FAILED(hr)) {
    ErrorHandler::fatal("Cannot lock index buffer (%s)", error_string(hr));
    return nullptr;
  }
  locked_first_index = ib_cursor;
  ib_cursor += count;
  locked_index_count = count;
  indices_locked = true;
  return static_cast<uint16_t*>(data);
}

uint32_t RenderDevice::unlock_indices() {
  if (indices_locked) {
    dynamic_ib->Unlock();
    indices_locked = false;
  }
  if (dynamic_ib) device->SetIndices(dynamic_ib);
  return locked_first_index;
}

// Returns the first vertex of the copy, or -1 when the lock is refused. The data must hold count
// vertices of the type's stride.
int32_t RenderDevice::upload_vertices(int type, const void* data, uint32_t count) {
  void* out = lock_vertices(type, count);
  if (!out) return -1;
  std::memcpy(out, data, static_cast<size_t>(count) * locked_stride);
  return static_cast<int32_t>(unlock_vertices());
}

int32_t RenderDevice::upload_indices(const uint16_t* data, uint32_t count, int32_t base) {
  uint16_t* out = lock_indices(count);
  if (!out) return -1;
  if (base == 0) {
    std::memcpy(out, data, static_cast<size_t>(count) * 2);
  } else {
    // The sum is stored in 16 bits, so index plus base must not exceed 65535.
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(data[i] + base);
  }
  return static_cast<int32_t>(unlock_indices());
}

// start counts from the first locked vertex: with a lock at 300, a start of 6 draws from vertex
// 306. count is in primitives, not vertices.
void RenderDevice::draw(int code, uint32_t start, uint32_t count) {
  device->DrawPrimitive(primitive_type(code), start + locked_first_vertex, count);
  ++stats_current[STAT_DRAW_CALLS];
  if (code == 4 || code == 5) stats_current[STAT_TRIANGLES] += count;
}

void RenderDevice::draw_indexed(int code, uint32_t start, uint32_t count) {
  // Direct3D adds the first locked vertex to each index, so indices are relative to the locked
  // range and must stay below its vertex count: index 2 with a lock at 300 reads vertex 302.
  device->DrawIndexedPrimitive(primitive_type(code), static_cast<INT>(locked_first_vertex), 0, locked_vertex_count,
                               start + locked_first_index, count);
  ++stats_current[STAT_DRAW_CALLS];
  if (code == 4 || code == 5) stats_current[STAT_TRIANGLES] += count;
}
