#include "Engine/ilib/SharedReadBuffer.h"

// Stands in for the block that Sys will take from Mem in its constructor; Sys will fill this in.
unsigned char* shared_read_buffer() {
  alignas(16) static unsigned char block[SHARED_READ_BUFFER_SIZE];
  return block;
}
