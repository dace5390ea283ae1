// What a side's resources tell the game's statistics: every change of an owned amount is booked
// there, and the side's record says whether it pays as a demon. The statistics implement this
// and register themselves while they exist, so that the resource type names no simulation
// header; without statistics nothing is booked and every side pays as a mortal.
#pragma once

#include <cstdint>

class cResourceBook {
public:
  // The change of one resource of a side: gained or spent, its whole part and its fraction in
  // 8192ths, each at most what 16 bits hold.
  virtual void BookResource(int side, int resource, bool gained, int32_t whole, int32_t fraction) = 0;
  virtual bool PaysAsDemon(int side) const = 0;

  // The book in effect; null: none.
  static void Register(cResourceBook* book);
  static cResourceBook* Get();

protected:
  ~cResourceBook() = default;
};
