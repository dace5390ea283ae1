/*
 * Implements the byte buffer as one class that owns a zeroed DWORD array, with a creator and a
 * text helper built on that creator.
 */
#include "Platform/d3dx/D3DX9Core.h"

#include "Platform/d3dx/D3DXObject.h"

#include <cstring>
#include <new>

namespace {

class Buffer : public d3dx::RefCounted<ID3DXBuffer> {
public:
  explicit Buffer(DWORD size) : size_(size) {}
  // The extra word gives size 0 a real pointer too; size 5 takes (5 + 3) / 4 + 1 = 3 words.
  bool allocate() {
    // Whole DWORDs, so that compiled fragments can be read as a token stream.
    words_ = new (std::nothrow) DWORD[(size_ + 3) / 4 + 1]();
    return words_ != nullptr;
  }
  void* GetBufferPointer() override { return words_; }
  DWORD GetBufferSize() override { return size_; }

private:
  ~Buffer() override { delete[] words_; }
  DWORD size_;
  DWORD* words_ = nullptr;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  Buffer* b = new (std::nothrow) Buffer(size);
  if (!b) return E_OUTOFMEMORY;
  if (!b->allocate()) {
    b->Release();
    return E_OUTOFMEMORY;
  }
  *buffer = b;
  return D3D_OK;
}

namespace d3dx {

ID3DXBuffer* make_text_buffer(const char* text, size_t length) {
  // The cap keeps length + 1, and the rounding up in allocate, from wrapping a DWORD.
  if (length >= 0xFFFFFFF0u) length = 0xFFFFFFF0u - 1;
  ID3DXBuffer* b = nullptr;
  if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(length + 1), &b))) return nullptr;
  // The zero fill has already put the terminator after the text.
  if (length) std::memcpy(b->GetBufferPointer(), text, length);
  return b;
}

}  // namespace d3dx
