// A growable byte buffer: records of any size are appended at the end and consumed from the
// front. The mesh-section readers build their variable-size data in it.
#pragma once

class VQueue {
public:
  unsigned char* data = nullptr;      // Mem block or null
  int capacity = 0;                   // bytes allocated
  int length = 0;                     // bytes held
  unsigned char* read_pos = nullptr;  // read position inside data, moved with it

  VQueue() = default;
  explicit VQueue(int capacity);
  VQueue(const VQueue& other);
  VQueue& operator=(const VQueue& other);
  ~VQueue();

  // Grows to the other's length and takes its bytes, length and read offset.
  void assign(const VQueue& other);
  // Empties the queue and puts the read position at the start; the block stays.
  void reset();
  // Ensures room for `bytes`: the block grows to the next multiple of 4096 above it.
  void reserve(int bytes);
  // Appends `bytes` uninitialised bytes and gives their address for the caller to fill.
  unsigned char* append_space(int bytes);
  void append_queue(const VQueue& other);
  // Removes up to `bytes` from the front; gives how many were removed.
  int consume(int bytes);
  void swap(VQueue& other);
  int get_length() const { return length; }
};
