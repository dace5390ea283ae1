// The cast from an object to its kind's class after a test of its stored kind. The kind is a
// field a file or a message can set; should it ever disagree with the object's real class, the
// debug builds and the tests stop at the cast instead of reading past the object.
#pragma once

#include <cstdio>
#include <cstdlib>

template <class To, class From>
To* KindCast(From* object) {
#ifndef NDEBUG
  if (object && dynamic_cast<To*>(object) != object) {
    std::fprintf(stderr, "KindCast: an object's kind does not match its class\n");
    std::abort();
  }
#endif
  return static_cast<To*>(object);
}
