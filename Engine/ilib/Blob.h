// A block of memory with its size, copied and resized as a value.
#pragma once

class Blob {
public:
  unsigned char* data = nullptr;  // Mem block or null
  int size = 0;                   // bytes

  explicit Blob(int size = 0);
  Blob(const Blob& other);
  Blob& operator=(const Blob& other);
  ~Blob();

  // Keeps the first min(old, new) bytes.
  void resize(int bytes);
  void assign(const Blob& other);
};
